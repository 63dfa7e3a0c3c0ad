#!/usr/bin/env bash
# The layer check over a copy of the source with one probe file at a time:
# each probe is refused or passed as its name says.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts"; cp "$root/scripts/check_layers.sh" "$tmp/scripts/"
cp -r "$root/src" "$tmp/src"
fails=0
probe() {  # probe EXPECT FILE TEXT
  local expect=$1 file=$2 text=$3
  printf '%s\n' "$text" > "$tmp/src/$file"
  if "$tmp/scripts/check_layers.sh" > "$tmp/out" 2>&1; then got=pass; else got=refused; fi
  rm -f "$tmp/src/$file"
  if [ "$got" != "$expect" ]; then
    echo "FAIL: $file should be $expect, was $got: $text"; cat "$tmp/out"; fails=1
  elif [ "$got" = refused ] && ! grep -q "src/$file:1:" "$tmp/out"; then
    echo "FAIL: the refusal does not name src/$file:1"; cat "$tmp/out"; fails=1
  fi
}
probe pass    engine/probe.cpp 'void f(State& st) { st.RadMax = 1; }'
probe pass    engine/probe.cpp '// the edit EditAnzRep is read by ui: form.EditAnzRep'
probe refused engine/probe.cpp 'void f(TForm1& form) { form.EditAnzRep.SetText("1"); }'
probe refused grid/probe.cpp 'void f(TForm1& form) { form.ProgressBar.StepIt(); }'
probe refused cluster/probe.cpp 'void f(TForm1& form) { form.Series13.Clear(); }'
probe refused cluster/probe.cpp 'void f(Chart& c) { }'
probe refused grid/probe.cpp 'void f(App& app) { app.FormDensityDistribution->Show(); }'
probe pass    ui/probe.cpp 'void f(TForm1& form) { form.EditAnzRep.SetText("1"); }'
probe refused engine/probe.cpp '#include "ui/layouts.h"'
exit $fails
