#!/usr/bin/env bash
# Bounded libFuzzer run of the scene loader: builds the target with clang (fuzz/build.sh)
# and runs it for DROX_FUZZ_SECONDS seconds (default 30) from the committed seed corpus.
# A crash leaves its input under build/fuzz/ and fails the stage.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/fuzz
seconds=${DROX_FUZZ_SECONDS:-30}
bash "$root/fuzz/build.sh" "$out"
mkdir -p "$out/work"
"$out/scene_loader_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/work" "$root/fuzz/corpus"
