#!/usr/bin/env bash
# Builds the native release, lists the three plug-ins as the host sees them and renders
# the demo scene with them to build/default/demo.png. DROX_JOBS sets how many compilers run
# at once (default: every core there is).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${DROX_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "demo: DROX_JOBS must be a whole number of at least 1, not \"$jobs\"" >&2
  exit 2
fi

scripts/deps.sh
cmake --preset default
cmake --build --preset default -j"$jobs"

bin=build/default/bin
plughost=$bin/plughost
if [ ! -x "$plughost" ]; then
  echo "demo: $plughost was not built" >&2
  exit 1
fi
# What the host reads from each library, then the demo scene rendered with all of them.
"$plughost" info
picture=build/default/demo.png
"$plughost" render -o "$picture"
echo "demo: picture written to $root/$picture"
