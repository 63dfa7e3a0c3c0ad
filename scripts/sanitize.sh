#!/usr/bin/env bash
# Builds the project with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs the whole test suite under them, the fuzz harnesses
# over their committed corpus included. Usage: scripts/sanitize.sh [jobs]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${1:-$(nproc)}"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DTESSAVO_BENCH=OFF >/dev/null
cmake --build "$top/build-asan" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$top/build-asan"
ctest --output-on-failure -j "$jobs" --timeout 900
