#!/usr/bin/env bash
# Tessavo beside R's spatstat on the same generated data, in one run.
#
#   bench/peer_bench.sh            (from the source tree; BUILD=build, JOBS=4)
#
# Installs the peer when missing (R with Debian's r-cran-spatstat), builds the
# two bench programs it needs in $BUILD, writes the data (bench/peer_bench.R,
# fixed seed) and the 3045-point Thomas pattern of the fit bench into a
# temporary folder, then times every case on both sides: the program through
# its window (tessavo_peer_bench; the fit through the Qt window of
# tessavo_fit_bench) on all cores and on one (TESSAVO_THREADS=1), the peer
# on its one thread. Each time is the median of three runs; the ratio is the
# peer's time over the program's. Not part of ./test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build}"
jobs="${JOBS:-4}"

if ! command -v Rscript >/dev/null 2>&1 || ! Rscript -e 'library(spatstat)' >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: r-base-core r-cran-spatstat"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq r-base-core r-cran-spatstat >/dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$here/scripts/setup.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! out="$(cmake --build "$build" -j"$jobs" --target tessavo_peer_bench 2>&1)"; then
  echo "$out" >&2
  exit 1
fi
# The fit bench needs the Qt front end; without it the fit rows stay empty.
cmake --build "$build" -j"$jobs" --target tessavo_fit_bench >/dev/null 2>&1 || echo "no tessavo_fit_bench (Qt)" >&2

program="$build/bench/tessavo_peer_bench"
fitbench="$build/bench/tessavo_fit_bench"
peer="$here/bench/peer_bench.R"
data="$(mktemp -d "${TMPDIR:-/tmp}/tessavo_peer_bench.XXXXXX")"
trap 'rm -rf "$data"' EXIT
cd "$data"
Rscript "$peer" generate "$data"

status=0
# The median of a "seconds ... median M" line, or "-" when the side failed.
median() { sed -n 's/.*median \([0-9.]*\).*/\1/p' | tail -1; }
ours() {  # threads, then the arguments of tessavo_peer_bench
  local threads="$1"
  shift
  local out
  if out="$(TESSAVO_THREADS="$threads" "$program" "$@" 2>&1)"; then
    echo "$out" | median
  else
    echo "program failed: $* ($out)" >&2
    echo "-"
  fi
}
theirs() {
  local out
  if out="$(Rscript "$peer" "$@" 2>&1)"; then
    echo "$out" | median
  else
    echo "peer failed: $* ($(echo "$out" | tail -3))" >&2
    echo "-"
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.1fx", a / b }'; }
seconds() { awk -v s="$1" 'BEGIN { if (s == "-") print "-"; else if (s < 1) printf "%.0f ms", 1000 * s; else printf "%.2f s", s }'; }

rows=()
row() {  # case, simulations, all cores, one core, peer
  if [ "$3" = "-" ] || [ "$4" = "-" ] || [ "$5" = "-" ]; then status=1; fi
  rows+=("| $1 | $2 | $(seconds "$3") | $(seconds "$4") | $(seconds "$5") | $(ratio "$5" "$3") | $(ratio "$5" "$4") |")
  echo "${rows[-1]}" >&2
}
# One case on both sides: label, simulations, the program's arguments, "--", the peer's.
both() {
  local label="$1" sims="$2"
  shift 2
  local mine=()
  while [ "$1" != "--" ]; do mine+=("$1"); shift; done
  shift
  local all one them
  all="$(ours "" "${mine[@]}")"
  one="$(ours 1 "${mine[@]}")"
  them="$(theirs "$@")"
  row "$label" "$sims" "$all" "$one" "$them"
}

cores="$(nproc)"
load="$(uptime)"
echo "Running the cases (a few minutes; each line as it is done):" >&2

# Envelopes: pattern 1 only ("Pattern 1 and 2 random" with an empty pattern 2
# against CSR of the one pattern).
both "L(r) - r envelopes, 200 points, 100 x 100 cells, rmax 25" 99 \
  envelope uni_200.dat method=circle rmax=25 sims=99 -- L uni_200.dat rmax=25 sims=99
both "L(r) - r envelopes, 2000 points, 200 x 200 cells, rmax 50" 99 \
  envelope uni_2000.dat method=circle rmax=50 sims=99 -- L uni_2000.dat rmax=50 sims=99
both "L(r) - r envelopes, 20000 points, 1000 x 1000 cells, rmax 50" 99 \
  envelope uni_20000.dat method=circle rmax=50 sims=99 -- L uni_20000.dat rmax=50 sims=99
both "O-ring (g) envelopes, 200 points, 100 x 100 cells, rmax 25" 99 \
  envelope uni_200.dat method=ring rmax=25 sims=99 -- pcf uni_200.dat rmax=25 sims=99
both "O-ring (g) envelopes, 2000 points, 200 x 200 cells, rmax 50" 19 \
  envelope uni_2000.dat method=ring rmax=50 sims=19 -- pcf uni_2000.dat rmax=50 sims=19
both "O-ring (g) envelopes, 20000 points, 1000 x 1000 cells, rmax 50" 3 \
  envelope uni_20000.dat method=ring rmax=50 sims=3 -- pcf uni_20000.dat rmax=50 sims=3
both "random labelling (L12), 200 + 100 points, 100 x 100 cells, rmax 25" 99 \
  envelope bi_300.dat method=circle rmax=25 sims=99 labelling=1 -- rlabel bi_300.dat rmax=25 sims=99
both "random labelling (L12), 2000 + 1000 points, 200 x 200 cells, rmax 50" 99 \
  envelope bi_3000.dat method=circle rmax=50 sims=99 labelling=1 -- rlabel bi_3000.dat rmax=50 sims=99
both "random labelling (L12), 20000 + 10000 points, 1000 x 1000 cells, rmax 50" 19 \
  envelope bi_30000.dat method=circle rmax=50 sims=19 labelling=1 -- rlabel bi_30000.dat rmax=50 sims=19
both "dense: L(r) - r envelopes, 20000 points, 200 x 200 cells, rmax 50" 19 \
  envelope dense_20000.dat method=circle rmax=50 sims=19 -- L_border dense_20000.dat rmax=50 sims=19
for R in 5 10 20; do
  # One peer time for two rows: the test from the press (file, maps and
  # count distribution included) and the test alone.
  them="$(theirs disc bi_30000.dat R=$R)"
  row "homogeneity test from the press, 20000 + 10000 points, 1000 x 1000 cells, R = $R" - \
    "$(ours "" hom bi_30000.dat R=$R)" "$(ours 1 hom bi_30000.dat R=$R)" "$them"
  row "homogeneity test alone (window counts), the same, R = $R" - \
    "$(ours "" homtest bi_30000.dat R=$R)" "$(ours 1 homtest bi_30000.dat R=$R)" "$them"
done
for R in 5 10 20; do
  both "intensity estimate (Epanechnikov), the same, R = $R" - \
    intensity bi_30000.dat R=$R -- epanechnikov bi_30000.dat R=$R
done
both "spatial correlation, 100 x 100 cells, rmax 50" 99 \
  corr values_100.dat rmax=50 sims=99 -- corr values_100.dat rmax=50 sims=99
# Both sides compute the same correlograms: the program's result file against R's.
corr_check="$(Rscript "$peer" corr_check values_100.dat corr_values_100.res 2>&1 | tail -1)"

# The cluster fit: "fit" pressed in a new Qt window (offscreen), the first fit
# and the tenth in one window, as the fit bench times them (medians of three).
fit() {  # threads; prints the seconds of the first and of the tenth fit
  local out
  if out="$(TESSAVO_THREADS="$1" QT_QPA_PLATFORM=offscreen "$fitbench" --pattern-out="$data/thomas3045.dat" \
              --benchmark_filter='^BM_(First|Tenth)Fit/' --benchmark_color=false 2>&1 |
            sed 's/\x1b\[[0-9;]*m//g')" &&
     echo "$out" | grep -q '^fit in the window: first'; then
    echo "$out" | sed -n 's/^fit in the window: first \([0-9.]*\) ms, tenth \([0-9.]*\) ms.*/\1 \2/p' |
      awk '{ print $1 / 1000, $2 / 1000 }'
  else
    echo "fit bench failed: $(echo "$out" | tail -3)" >&2
    echo "- -"
  fi
}
read -r first_all tenth_all < <(fit "")
read -r first_one tenth_one < <(fit 1)
fit_peer="$(theirs fit thomas3045.dat rmax=50)"
row "cluster fit (Thomas, minimum contrast), 3045 points, 300 x 300 cells, rmax 50: first fit" - \
  "$first_all" "$first_one" "$fit_peer"
row "the same, tenth fit in one window" - "$tenth_all" "$tenth_one" "$fit_peer"

echo
echo "Tessavo beside spatstat $(Rscript -e 'cat(as.character(packageVersion("spatstat")))' 2>/dev/null) ($(Rscript --version 2>&1 | head -1)), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "nproc: $cores"
echo "load before: $load"
echo "load after:  $(uptime)"
echo "spatial correlation, observed correlograms of Tessavo's result file against R's: $corr_check"
echo
echo "| case | simulations | Tessavo, all cores | Tessavo, one core | spatstat | spatstat / all cores | spatstat / one core |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
exit $status
