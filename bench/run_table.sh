#!/usr/bin/env bash
# Prints the speed tables: noise4 against its peers, the Windows build's noise4, the
# Noise texmap's evaluations, the utility material's Shade and the demo render; then the
# renderer's goals, each row against its goal (the BVH beside Embree at its default
# kernels and at AVX2, fresh builds on 1 and 4 threads, edge leaks, peak memory of a
# 1,000,000- and a 10,000,000-triangle scene and of a 4K demo render, the whole process's
# efficiency at 8 threads), and bench_bvh's own tables.
#   bench/run_table.sh            after building the default preset (and, for the
#                                 Windows row, the windows preset)
# Environment: DROX_BENCH_CPUS=8-11 runs the benchmark programs on those processors
# (taskset; give bench_bvh four, for its 4-thread builds); DROX_RENDER_CPUS=4-11 the
# renders (default: every processor; the 8-thread figure wants eight);
# DROX_RENDER_RUNS (default 9) renders per thread setting.
# Google Benchmark runs 9 repetitions, interleaved, one process per comparison, and the
# table shows medians of CPU time (the machine may be shared: ratios count, not times).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$root/build/default/bin
winbin=$root/build/windows/bin
runs=${DROX_RENDER_RUNS:-9}
pin=()
if [ -n "${DROX_BENCH_CPUS:-}" ]; then pin=(taskset -c "$DROX_BENCH_CPUS"); fi
rpin=()
if [ -n "${DROX_RENDER_CPUS:-}" ]; then rpin=(taskset -c "$DROX_RENDER_CPUS"); fi

for p in bench_noise4 bench_noise bench_utilmtl plughost make_bench_scene; do
  if [ ! -x "$bin/$p" ]; then
    echo "run_table: $bin/$p is missing; build the default preset first" >&2
    exit 1
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# bench PROGRAM FILTER: the medians as lines "name cpu_ns" in $tmp/PROGRAM.
bench() {
  "${pin[@]}" "$bin/$1" --benchmark_filter="$2" --benchmark_repetitions=9 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"$/ { n = $1; gsub(/"/, "", n); sub(/_median$/, "", n); print n, $4 }' \
      >"$tmp/$1"
}
# get PROGRAM NAME: one median in ns.
get() {
  local v
  v=$(awk -v n="$2" '$1 == n { printf "%.1f\n", $2 }' "$tmp/$1")
  if [ -z "$v" ]; then
    echo "run_table: no figure for $2 from $1" >&2
    exit 1
  fi
  echo "$v"
}
calc() { awk "BEGIN { printf \"$1\n\", $2 }"; }

flags=$(grep -m1 '^flags' /proc/cpuinfo)
isa=SSE2
case " $flags " in
  *" avx512f "*) isa="AVX-512 (avx512f, avx512bw, avx512vl: Embree's default kernels use it)" ;;
  *" avx2 "*) isa="AVX2" ;;
esac
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) threads; instruction set $isa"
echo

bench bench_noise4 'BM_noise4$|BM_noise4_chain|BM_stb_perlin_noise3|BM_glm_simplex_vec4|BM_libnoise'
n4=$(get bench_noise4 BM_noise4)
stb=$(get bench_noise4 BM_stb_perlin_noise3)
n4c=$(get bench_noise4 BM_noise4_chain)
stbc=$(get bench_noise4 BM_stb_perlin_noise3_chain)
simplex=$(get bench_noise4 BM_glm_simplex_vec4)
peers="glm::simplex(vec4) $simplex"
libnoise=$(awk '$1 == "BM_libnoise_gradient3" { printf "%.1f", $2 }' "$tmp/bench_noise4")
if [ -n "$libnoise" ]; then
  peers="$peers, libnoise GradientCoherentNoise3D $libnoise"
else
  peers="$peers; libnoise left out (Debian package libnoise-dev not installed)"
fi

windows="not measured (build the windows preset)"
if [ -f "$winbin/noise4_timing_windows.exe" ]; then
  exe=$winbin/noise4_timing_windows.exe
  "${pin[@]}" "$root/scripts/wine-run.sh" "$exe" >"$tmp/windows" 2>/dev/null
  w=$(awk -F, '$1 == "noise4" { printf "%.1f", $2 }' "$tmp/windows")
  wk=$(awk -F, '$1 != "noise4" { sub(/^noise4_kernel\//, "", $1); printf "%s%s %.1f", sep, $1, $2; sep = ", " }' "$tmp/windows")
  windows="$w ns as dispatched (kernels through the test hook: $wk)"
fi

bench bench_noise 'BM_noise4$|BM_noise4_octaves3|BM_EvalColor|BM_EvalNormalPerturb'
g4=$(get bench_noise BM_noise4)
reg=$(get bench_noise BM_EvalColor/type:0)
fra=$(get bench_noise BM_EvalColor/type:1)
tur=$(get bench_noise BM_EvalColor/type:2)
bump=$(get bench_noise BM_EvalNormalPerturb)
octaves3=$(get bench_noise BM_noise4_octaves3)
overhead=$(calc "%.1f" "$reg - $g4")

bench bench_utilmtl 'BM_StandardAlone|BM_UtilityOverStandard/ext:0$'
alone=$(get bench_utilmtl BM_StandardAlone)
wrapped=$(get bench_utilmtl BM_UtilityOverStandard/ext:0)

# The demo render's own timing line, alternating 1 thread and all threads.
for ((i = 0; i < runs; i++)); do
  for t in 1 0; do
    "${rpin[@]}" "$bin/plughost" render -t "$t" -o "$tmp/demo_$t.png" |
      sed -E 's/^.*: [0-9]+x[0-9]+, [0-9]+ threads?, ([0-9.]+) s, .*/\1/' >>"$tmp/render_$t"
  done
done
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
r1=$(median "$tmp/render_1")
rall=$(median "$tmp/render_0")
same=$(cmp -s "$tmp/demo_1.png" "$tmp/demo_0.png" && echo "the same bytes" || echo "DIFFERENT bytes")

echo "| What | Measured | Goal |"
echo "|---|---|---|"
echo "| \`noise4\` as dispatched, against \`stb_perlin_noise3\` (3-D) | $n4 against $stb ns: $(calc "%.2f" "$stb / $n4") × its throughput; dependent chain $n4c against $stbc ns | at least 1.0 ×, chain no slower |"
echo "| \`noise4\` on the Windows build (under Wine) | $windows | the AVX2 kernel there too, bit-identical |"
echo "| \`EvalColor\` Regular against one \`noise4\` | $reg ns against $g4: $(calc "%.2f" "$reg / $g4") × | at most 2.5 × |"
echo "| \`EvalColor\` Fractal 3 / Turbulence 3, \`EvalNormalPerturb\` | $fra / $tur / $bump ns | $(calc "%.1f" "3 * $g4 + $overhead") / $(calc "%.1f" "3 * $g4 + $overhead") / $(calc "%.1f" "4 * $g4 + $overhead") ns (calls × $g4 + $overhead) |"
echo "| \`NullMtl::Shade\` over the standard material with one light, against it alone | $wrapped against $alone ns: $(calc "%.3f" "$wrapped / $alone") × | at most 1.09 × |"
echo "| Demo render, 1 thread and all threads (render time plughost prints, median of $runs) | $r1 s and $rall s, $same | at least 2 × faster, the same bytes |"
echo
echo "Peers, ns a call on the same points: $peers"
echo "The octave sum's three noise4 calls alone, without the texmap: $octaves3 ns"

# peak COMMAND...: the command's peak resident memory in MB, or its refusal's last line.
peak() {
  if /usr/bin/time -f '%M' -o "$tmp/peak" "$@" >"$tmp/peak_out" 2>&1; then
    awk '{ printf "%.0f MB", $1 / 1024 }' "$tmp/peak"
  else
    echo "refused: $(grep -v 'Command exited' "$tmp/peak_out" | tail -n 1)"
  fi
}
# wall COMMAND...: the command's wall time in seconds.
wall() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$tmp/wall_err"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}

"$bin/make_bench_scene" 1000000 "$tmp/1m.drs" >/dev/null
"$bin/make_bench_scene" 10000000 "$tmp/10m.drs" >/dev/null
mem1m=$(peak "${rpin[@]}" "$bin/plughost" render "$tmp/1m.drs" -s 480x360 -o "$tmp/1m.png")
mem10m=$(peak "${rpin[@]}" "$bin/plughost" render "$tmp/10m.drs" -s 480x360 -o "$tmp/10m.png")
mem4k=$(peak "${rpin[@]}" "$bin/plughost" render -s 3840x2160 -o "$tmp/4k.png")
# Whole process, 1920 x 1080: wall time at 1 and 8 threads, alternating.
for ((i = 0; i < runs; i++)); do
  for t in 1 8; do
    wall "${rpin[@]}" "$bin/plughost" render -t "$t" -s 1920x1080 -o "$tmp/hd_$t.png" >>"$tmp/wall_$t"
  done
done
w1=$(median "$tmp/wall_1")
w8=$(median "$tmp/wall_8")
"${rpin[@]}" "$bin/plughost" render -t 8 -s 1920x1080 -o "$tmp/hd_8.png" >"$tmp/hd_line"
hdSame=$(cmp -s "$tmp/hd_1.png" "$tmp/hd_8.png" && echo "the same bytes" || echo "DIFFERENT bytes")

if [ -x "$bin/bench_bvh" ]; then
  "${pin[@]}" "$bin/bench_bvh" 9 "$tmp/bvh_goals" >"$tmp/bvh_tables"
fi

echo
echo "The renderer's goals ($isa; ours runs its AVX2 kernel against Embree at isa=avx2 and its widest against Embree's defaults):"
echo
echo "| Figure | Measured | Goal |"
echo "|---|---|---|"
if [ -f "$tmp/bvh_goals" ]; then cat "$tmp/bvh_goals"; fi
echo "| Peak memory, plughost rendering a 1,000,000-triangle scene at 480 × 360 | $mem1m | ≤ 150 MB |"
echo "| Peak memory, a 10,000,000-triangle scene | $mem10m | the triangle limit raised to 10,000,000, within 1.5 GB |"
echo "| Peak memory, the 4K demo render (3840 × 2160, PNG) | $mem4k | ≤ 100 MB |"
echo "| Whole-process efficiency at 8 threads, 1920 × 1080 demo (wall time, median of $runs: $w1 s at 1 thread, $w8 s at 8; $hdSame; plughost: $(sed 's/^[^:]*: //' "$tmp/hd_line")) | $(calc "%.0f %%" "100 * $w1 / (8 * $w8)") | ≥ 85 % |"
if [ -f "$tmp/bvh_tables" ]; then
  echo
  cat "$tmp/bvh_tables"
fi
