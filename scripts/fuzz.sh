#!/usr/bin/env bash
# Fuzzes each reader for a given time with libFuzzer, ASan and UBSan (the
# sanitizer build in build-asan/, made by scripts/sanitize.sh when missing).
# Usage: scripts/fuzz.sh SECONDS [HARNESS...]   (default: every harness)
# New inputs go to build-asan/fuzz-work/<harness>/; every crash, leak or
# timeout found is copied into tests/fuzz/corpus/<harness>/ so that the test
# suite replays it from then on. The exit status is 1 when anything was found.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz.sh SECONDS [HARNESS...]}"
shift
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for source in "$top"/tests/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    harnesses+=("${name#fuzz_}")
  done
fi
build="$top/build-asan"
if [ ! -x "$build/tests/fuzz/fuzz_${harnesses[0]}" ]; then
  echo "Building the sanitizer tree first (scripts/sanitize.sh builds and tests it)."
  flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DTESSAVO_BENCH=OFF >/dev/null
fi
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
found=0
for h in "${harnesses[@]}"; do
  work="$build/fuzz-work/$h"
  artifacts="$build/fuzz-artifacts/$h"
  mkdir -p "$work" "$artifacts"
  corpus="$top/tests/fuzz/corpus/$h"
  echo "== $h: $seconds s"
  "$build/tests/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$corpus" >"$build/fuzz-work/$h.log" 2>&1 || true
  tail -n 12 "$build/fuzz-work/$h.log" | grep -E "stat::|SUMMARY|ERROR|Done" || true
  for a in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$a" ] || continue
    cp "$a" "$corpus/"
    echo "   found $(basename "$a"): copied into tests/fuzz/corpus/$h/ (log: build-asan/fuzz-work/$h.log)"
    rm "$a"
    found=1
  done
done
exit $found
