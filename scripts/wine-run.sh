#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: headless (ctest's emulator), or with
# --screen on the X display in DISPLAY, inside a Wine desktop window (see wine-env.sh).
#   wine-run.sh [--wineprefix DIR] [--screen] program.exe [arguments...]
# e.g. scripts/wine-run.sh --screen build/windows/bin/plughost.exe edit Grainfield
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=
screen=
while [ $# -gt 0 ]; do
  case "$1" in
    --wineprefix) prefix=$2; shift 2 ;;
    --screen) screen=screen; shift ;;
    *) break ;;
  esac
done
if [ -z "$prefix" ]; then
  prefix=${DROX_WINEPREFIX:-$here/../build/windows/wineprefix${screen:+-screen}}
fi
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"
drox_wine_env "$prefix" $screen
# As drox_wine, in place of this shell.
exec "${drox_fixed_layout[@]}" "$WINE" "$@"
