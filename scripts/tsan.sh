#!/usr/bin/env bash
# Builds the Qt-free tests with clang and ThreadSanitizer in build-tsan/ and
# runs those of the code that runs on several threads: the worker pool and the
# ordered pipeline, the ring counting core and engine, the simulations counted
# in parallel (points and shapes), the correlograms, the distance map, the
# running mean and the homogeneity windows. Usage: scripts/tsan.sh [jobs]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${1:-$(nproc)}"
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DTESSAVO_GUI=OFF -DTESSAVO_BENCH=OFF -DTESSAVO_LIBFUZZER=OFF >/dev/null
cmake --build "$top/build-tsan" -j "$jobs" --target tessavo_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# The threads of the parallel roads, also on a machine with few cores.
export TESSAVO_THREADS="${TESSAVO_THREADS:-4}"
cd "$top/build-tsan"
suites="WorkerPool|OrderedPipeline|RingCountingCore|EngineTest|MonteCarloTest|ParallelSimulationsTest|DenseSimulationsTest"
suites+="|ShapePipelineTest|CorrelationTest|PermutationTest|CorrelationRunTest|CorrelationFftTest|CorrelationFftWindowTest"
suites+="|DistanceMapGridTest|RunningMeanGridTest|HomogeneityWindowValuesTest"
ctest --output-on-failure -j "$jobs" --timeout 900 -R "^($suites)\."
