#!/usr/bin/env bash
# Runs a cross-built Windows program under headless Wine; ctest's emulator.
#   wine-run.sh [--wineprefix DIR] program.exe [arguments...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${DROX_WINEPREFIX:-$here/../build/windows/wineprefix}
if [ "${1:-}" = "--wineprefix" ]; then
  prefix=$2
  shift 2
fi
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"
drox_wine_env "$prefix"
exec "$WINE" "$@"
