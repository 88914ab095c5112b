#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan):
#   scene_loader_fuzz   the scene loader with small test classes;
#   plugin_scene_fuzz   the loader and renderer with the host's and the real plug-ins'
#                       classes, the plug-in libraries loaded from the build's folder;
#   rc_script_fuzz      the resource compiler on any script text;
#   png_decode_fuzz     the PNG reader, the one decoder of both platforms;
#   plughost_args_fuzz  plughost's command line, with the real plug-ins;
#   font_fuzz           the panel pictures' font check and rasteriser;
# and the seed writers make_corpus, make_plugin_seeds, make_png_seeds and make_font_seeds. The host library and the
# plug-ins are built by CMake in <out-dir>/cmake with coverage instrumentation, so the
# fuzzer sees into them.
#   fuzz/build.sh [out-dir]            build (default: build/fuzz)
#   <out-dir>/cmake/bin/plugin_scene_fuzz -max_total_time=60 <work-corpus> <seeds>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out"
cxx="${CXX_FUZZ:-clang++}"
cc="${CC_FUZZ:-clang}"
# The sanitizers' runtime is shared, so that the host and plug-in libraries use the
# program's; vptr checks need type information the plug-ins keep hidden.
san=(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
     -shared-libasan)
runtime="$(dirname "$("$cc" -print-file-name=libclang_rt.asan-x86_64.so)")"
export LD_LIBRARY_PATH="$runtime${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROX_BENCH=OFF -DDROX_FUZZ=ON \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  "-DCMAKE_CXX_FLAGS=${san[*]} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer" \
  "-DCMAKE_SHARED_LINKER_FLAGS=${san[*]}" "-DCMAKE_EXE_LINKER_FLAGS=${san[*]}" \
  -DCMAKE_BUILD_RPATH="$runtime" >/dev/null
cmake --build "$out/cmake" -j"${DROX_FUZZ_JOBS:-6}" --target host Grainfield Overcoat Swatchbin \
  scene_loader_fuzz plugin_scene_fuzz png_decode_fuzz rc_script_fuzz make_corpus make_plugin_seeds \
  make_png_seeds plughost_args_fuzz font_fuzz make_font_seeds
echo "built the fuzz targets in $out/cmake/bin"
