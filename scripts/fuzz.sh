#!/usr/bin/env bash
# Bounded libFuzzer runs: builds the targets with clang (fuzz/build.sh), runs clang-tidy over
# their sources, and runs each for DROX_FUZZ_SECONDS seconds (default 30):
#   scene_loader_fuzz  from the committed seed corpus (fuzz/corpus);
#   plugin_scene_fuzz  from material-editor previews of the plug-ins' classes, saved by
#                      make_plugin_seeds at the start of the run;
#   rc_script_fuzz     from every resource script in the tree;
#   png_decode_fuzz    from the generated PNG corpus (make_png_seeds), each kept case then
#                      run once more in a process of its own;
#   plughost_args_fuzz from nothing: plughost's command line, its outputs in a scratch folder;
#   font_fuzz          from the tests' font (make_font_seeds), for at most 15 seconds.
# plugin_scene_fuzz fails on any input that takes more than a second (its render is 8 x 6).
# A crash leaves its input under build/fuzz/ and fails the stage. A find of plughost_args_fuzz
# becomes a test case with
#   DROX_PRINT_ARGS=1 build/fuzz/cmake/bin/plughost_args_fuzz CRASH-FILE \
#     > tests/tools/plughost/fuzz_finds/NAME.args
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/fuzz
bin=$out/cmake/bin
seconds=${DROX_FUZZ_SECONDS:-30}
bash "$root/fuzz/build.sh" "$out"
# The targets' own sources, through the fuzz build's compilation database (the default
# build does not compile them).
find "$root/fuzz" -maxdepth 1 -name '*.cpp' -print0 |
  xargs -0 -P "${DROX_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$out/cmake" --quiet 2>&1 |
  { grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; }
# The host library and the plug-ins bring the sanitizers' shared runtime in after the
# program's own libraries.
export ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0}
export DROX_PLUGIN_DIR=$bin/plugins
export DROX_SOURCE_ROOT=$root
mkdir -p "$out/work" "$out/plugin_work" "$out/plugin_seeds" "$out/rc_work" "$out/rc_seeds" \
  "$out/png_work" "$out/png_seeds" "$out/args_work" "$out/font_work" "$out/font_seeds"
# Every resource script in the tree, named by its folder so equal names do not collide.
while IFS= read -r script; do
  rel=${script#"$root"/}
  cp "$script" "$out/rc_seeds/${rel//\//_}"
done < <(find "$root" -name '*.rc' -not -path "$root/build/*" -not -path "$root/.git/*")
"$bin/make_plugin_seeds" "$out/plugin_seeds"
"$bin/make_png_seeds" "$out/png_seeds"
"$bin/make_font_seeds" "$out/font_seeds"
"$bin/scene_loader_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/work" "$root/fuzz/corpus"
"$bin/plugin_scene_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=1 \
  -artifact_prefix="$out/plugin_" "$out/plugin_work" "$out/plugin_seeds"
"$bin/rc_script_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -artifact_prefix="$out/rc_" "$out/rc_work" "$out/rc_seeds"
"$bin/png_decode_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -artifact_prefix="$out/png_" "$out/png_work" "$out/png_seeds"
# Each kept case alone, so nothing one decode leaves behind can mask another's fault.
for case in "$out"/png_work/* "$out"/png_seeds/*; do
  "$bin/png_decode_fuzz" -runs=1 "$case" >/dev/null 2>&1 || {
    echo "fuzz: $case fails in a process of its own" >&2
    exit 1
  }
done
"$bin/plughost_args_fuzz" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -timeout=30 -close_fd_mask=3 -artifact_prefix="$out/args_" "$out/args_work"
# Bounded below the others: the font path is small and its inputs short.
"$bin/font_fuzz" -max_total_time="$((seconds < 15 ? seconds : 15))" -print_final_stats=1 \
  -rss_limit_mb=2048 -timeout=2 -artifact_prefix="$out/font_" "$out/font_work" "$out/font_seeds"
