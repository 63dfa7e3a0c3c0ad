#!/usr/bin/env bash
# record_outputs.sh BUILD OUT: runs every scenario of tests/scenarios in its own
# folder beside copies of the examples and writes OUT/<scenario>/ with every
# file the run wrote or changed (written files, chart, control and geometry
# dumps, PNGs) and its log. Two records compare with `diff -r`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"; out="$2"
bin="$build/tests/tessavo_scenario"
[ -x "$bin" ] || { echo "no $bin: build the tests first" >&2; exit 2; }
rm -rf "$out"; mkdir -p "$out"; out="$(cd "$out" && pwd)"
export LC_ALL=C QT_QPA_PLATFORM=offscreen TESSAVO_THREADS="${TESSAVO_THREADS:-4}"
for script in "$root"/tests/scenarios/*.txt; do
  name=$(basename "$script" .txt)
  work=$(mktemp -d); mkdir -p "$out/$name"
  for f in "$root"/examples/*.dat "$root"/examples/*.asc "$root"/examples/*.shp "$root"/examples/*.int; do
    case "$(basename "$f")" in temp*) ;; *) cp "$f" "$work/" ;; esac
  done
  # the points of the homogeneity test with a range of counts, as the window
  # coverage test writes them
  awk 'BEGIN { print "0 20 0 20 40"; for (i = 1; i <= 40; ++i) {
    x = i * 7.31; y = i * 3.77 + 1.3; printf "%g %g 1 0\n", x - 20 * int(x / 20), y - 20 * int(y / 20) } }' \
    > "$work/hpts.dat"
  (cd "$work" && find . -type f -exec md5sum {} + | sort) > "$work/.before"
  code=0; "$bin" "$script" "$work" > "$out/$name/log.txt" 2>&1 || code=$?
  echo "exit $code" >> "$out/$name/log.txt"
  (cd "$work" && find . -type f ! -name .before ! -name .after -exec md5sum {} + | sort) > "$work/.after"
  comm -13 "$work/.before" "$work/.after" | awk '{print $2}' | while read -r f; do
    mkdir -p "$out/$name/$(dirname "$f")"; cp "$work/$f" "$out/$name/$f"
  done
  rm -rf "$work"
done
echo "recorded $(ls "$out" | wc -l) scenarios in $out"
