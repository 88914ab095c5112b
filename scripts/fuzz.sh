#!/usr/bin/env bash
# Stage hook for the bounded libFuzzer runs: every fuzz target built under
# build/fuzz/bin (programs named *_fuzz) runs for DROX_FUZZ_SECONDS seconds
# against its corpus (fuzz/<target>/corpus when present). No targets: nothing to do.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${DROX_FUZZ_SECONDS:-60}
dir=$root/build/fuzz/bin
shopt -s nullglob
targets=("$dir"/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $dir"
  exit 0
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=$root/build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/$name/corpus" ] && seeds=("$root/fuzz/$name/corpus")
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}"
done
