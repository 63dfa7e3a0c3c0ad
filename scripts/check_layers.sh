#!/usr/bin/env bash
# Fails on an include from a lower layer's folder into a higher one (the
# layers and their order are those of src/layers.txt), on a window handler
# defined outside src/ui/*_handlers.cpp and on a window control used in the
# computing layers (engine, grid, cluster).
set -euo pipefail
src="$(cd "$(dirname "$0")/../src" && pwd)"
declare -A rank
order=()
n=0
while read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  for folder in $line; do rank[$folder]=$n; order+=("$folder"); done
  n=$((n + 1))
done < "$src/layers.txt"

allowed() {  # the folders that layer rank $1 may include, bottom up
  local out="" f
  for f in "${order[@]}"; do [ "${rank[$f]}" -le "$1" ] && out="$out${out:+, }$f"; done
  echo "$out"
}

bad=0
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}
  inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$rest")
  from=${file#"$src"/}; from=${from%%/*}
  to=${inc%%/*}
  [ "$to" = "$inc" ] && continue                 # same folder, no path
  [ -n "${rank[$from]+x}" ] || continue          # not a layered folder
  if [ -z "${rank[$to]+x}" ]; then
    echo "src/${file#"$src"/}:$line: includes \"$inc\": \"$to\" is not a layer of src/layers.txt"
    bad=1
  elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
    echo "src/${file#"$src"/}:$line: includes \"$inc\": $from is below $to and may include only: $(allowed "${rank[$from]}")"
    bad=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.cpp' --include='*.h' --include='*.def' || true)

# Window handlers (the names of model/form1_handlers.def, and the density and
# help windows' Click handlers) are defined only in src/ui/*_handlers.cpp.
handlers=$(sed -nE 's/^HANDLER\(([A-Za-z0-9_]+)\).*/\1/p' "$src/model/form1_handlers.def" | paste -sd'|')
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}
  case "${file#"$src"/}" in ui/*_handlers.cpp) continue ;; esac
  echo "src/${file#"$src"/}:$line: defines a window handler; handler bodies live in src/ui/*_handlers.cpp and forward to the layer that does the work"
  bad=1
done < <(grep -rnE "^[^/]*\bvoid (TForm1::($handlers)|TFormDensityDistribution::[A-Za-z0-9_]+Click|THelpWindow::[A-Za-z0-9_]+Click)\(\)" "$src" --include='*.cpp' || true)

# The computing layers (engine, grid, cluster) use no control of the window
# models: they take settings as values and talk to the window through the
# engine hooks (model/engine_hooks.def).
controls=$( {
  sed -nE 's/^CTL\([A-Za-z]+, *([A-Za-z0-9_]+),.*/\1/p' "$src/model/form1_controls.def"
  sed -nE 's/^SER\([A-Za-z0-9_]+, *([A-Za-z0-9_]+),.*/\1/p' "$src/model/form1_series.def"
  sed -nE 's/^[[:space:]]+[A-Z][A-Za-z]+[[:space:]]+([A-Za-z0-9_]+)\{\*this.*/\1/p' "$src/model/density_window.h" "$src/model/help_window.h"
  echo FormDensityDistribution; echo HelpWindow
} | sort -u | paste -sd'|')
controls="$controls|Control|Chart|Series|Edit|Label|Memo|Button|Panel|GroupBox|CheckBox|RadioButton|Image|Shape|TrackBar|ProgressBar|FileListBox|DriveComboBox|Canvas"
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; code=${rest#*:}
  code=${code%%//*}
  used=$(grep -oE "((\.|->)($controls)\b|\b($controls)[[:space:]]*[&*])" <<<"$code" | head -1 | sed -E 's/^(\.|->)//; s/[[:space:]]*[&*]$//') || true
  [ -n "$used" ] || continue
  echo "src/${file#"$src"/}:$line: uses the control $used; the computing layers take settings as values and reach the window through the engine hooks"
  bad=1
done < <(grep -rnE "((\.|->)($controls)\b|\b($controls)[[:space:]]*[&*])" "$src/engine" "$src/grid" "$src/cluster" --include='*.cpp' --include='*.h' || true)

if [ "$bad" -ne 0 ]; then
  echo "Layer check failed: a folder includes only its own layer and those below it (src/layers.txt); reach up through EngineHooks (model/engine_hooks.def); handlers live in src/ui/*_handlers.cpp; the computing layers use no window control." >&2
  exit 1
fi
echo "Layer check passed."
