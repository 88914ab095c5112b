#!/usr/bin/env bash
# The guide as a plug-in author follows it: the commands of docs/writing-a-plugin.md's code
# blocks marked <!-- sdk-test: PLATFORM --> run in order as one script, from the tree's top
# folder with HOME a scratch folder (the guide keeps everything it makes below HOME), the
# guide's build folder standing for this build's; then what they made and printed is checked.
#   run_guide.sh GUIDE PLATFORM SOURCE_DIR BUILD_DIR WORK_DIR [EMULATOR]
# PLATFORM: linux or windows. EMULATOR: "|"-separated command that runs a Windows program,
# which the guide's commands reach as $WINE. CXX, CXXFLAGS and CMAKE_GENERATOR, when set,
# reach the guide's cmake as they would an author's.
set -euo pipefail
guide=$1 platform=$2 source=$3 build=$4 work=$5 emulator=${6:-}

fail() {
  echo "sdk test: $*" >&2
  [ -f "$work/guide.log" ] && { echo "--- what the guide's commands printed:" >&2; cat "$work/guide.log" >&2; }
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
script=$work/guide.sh
awk -v want="<!-- sdk-test: $platform -->" '
  $0 == want { armed = 1; next }
  armed && /^```/ { if (inside) { inside = 0; armed = 0 } else { inside = 1 }; next }
  inside { print }
' "$guide" >"$script"
[ -s "$script" ] || fail "no code block of $guide is marked <!-- sdk-test: $platform -->"
case "$platform" in
  linux) guide_build=build/default ;;
  windows) guide_build=build/windows ;;
  *) fail "no platform $platform" ;;
esac
sed -i "s|$guide_build|$build|g" "$script"

if [ -n "$emulator" ]; then
  # Wine's own scripts read WINE too: the wrapper leaves it to them.
  printf '#!/bin/sh\nunset WINE\nexec %s "$@"\n' "${emulator//|/ }" >"$work/run-windows-program"
  chmod +x "$work/run-windows-program"
  export WINE=$work/run-windows-program
fi
export HOME=$work
cd "$source"
bash -euo pipefail -x "$script" >"$work/guide.log" 2>&1 || fail "the guide's commands failed"

expect() {
  grep -qF -- "$1" "$work/guide.log" || fail "the guide's commands did not print: $1"
}
picture() {
  [ -s "$work/$1" ] || fail "the guide's commands wrote no $1"
}
# Solid Color: loaded, rendered, set by index.
expect "description:          Solid Color, an example plug-in"
expect "    name:               Solid Color"
expect "Solid Color (texture map): parameter block entries by index"
picture solid.png
picture solid_blue.png
# Checker: set by name through its description, a value past its range clamped with a
# warning, a map in its slot, keys.
expect "Checker (texture map)"
expect "  Size    float   0.001 to 1000000  10           yes"
expect "map slots (--map SLOT=...): Color 2"
expect "warning: Size=-5 is outside the panel's range 0.001 to 1000000: using 0.001"
picture checker.png
picture checker_clamped.png
picture checker_mapped.png
picture checker_0000.png
picture checker_0001.png
cmp -s "$work/checker_0000.png" "$work/checker_0001.png" && fail "the keyed frames are alike"
cmp -s "$work/checker.png" "$work/checker_mapped.png" && fail "the map in Color 2 changed nothing"
echo "sdk test: the guide's $platform commands built, loaded and rendered both examples"
