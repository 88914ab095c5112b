#!/usr/bin/env bash
# Builds the scene-loader fuzzer with clang (libFuzzer + ASan + UBSan) from the host
# sources it needs, and the seed-corpus writer.
#   fuzz/build.sh [out-dir]            build (default: build/fuzz)
#   <out-dir>/scene_loader_fuzz -max_total_time=60 <work-corpus> fuzz/corpus
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out"
cxx="${CXX_FUZZ:-clang++}"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -ffp-contract=off
       -I"$root/host/include" -I"$root/host/include/linux" -I"$root/fuzz")
sources=("$root"/host/src/core/*.cpp "$root"/host/src/paramblock/*.cpp
         "$root"/host/src/undo/*.cpp "$root"/host/src/scenefile/*.cpp)
"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "${sources[@]}" "$root/fuzz/scene_loader_fuzz.cpp" -o "$out/scene_loader_fuzz"
"$cxx" "${flags[@]}" -fsanitize=address,undefined \
  "${sources[@]}" "$root/fuzz/make_corpus.cpp" -o "$out/make_corpus"
echo "built $out/scene_loader_fuzz"
