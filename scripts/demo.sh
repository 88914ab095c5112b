#!/usr/bin/env bash
# Builds the native release and runs the command-line host on the three plug-ins.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/deps.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)"

bin=build/default/bin
plughost=$bin/plughost
if [ ! -x "$plughost" ]; then
  echo "demo: $plughost was not built" >&2
  exit 1
fi
shopt -s nullglob
plugins=("$bin"/plugins/*.so)
if [ ${#plugins[@]} -eq 0 ]; then
  echo "demo: no plug-ins in $bin/plugins" >&2
  exit 1
fi
"$plughost" info "${plugins[@]}"
