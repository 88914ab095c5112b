#!/usr/bin/env bash
# Prints the speed table: noise4 against its peers, the Windows build's noise4, the
# Noise texmap's evaluations, the utility material's Shade, the demo render, and the
# renderer's BVH beside Embree (bench_bvh, its own table).
#   bench/run_table.sh            after building the default preset (and, for the
#                                 Windows row, the windows preset)
# Environment: DROX_BENCH_CPUS=12,13 runs the benchmark programs on those processors
# (taskset; the renders keep every processor);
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

for p in bench_noise4 bench_noise bench_utilmtl plughost; do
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

echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) threads"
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
    "$bin/plughost" render -t "$t" -o "$tmp/demo_$t.png" |
      sed -E 's/.* ([0-9.]+) s,.*/\1/' >>"$tmp/render_$t"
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
if [ -x "$bin/bench_bvh" ]; then
  echo
  "${pin[@]}" "$bin/bench_bvh" 9
fi
