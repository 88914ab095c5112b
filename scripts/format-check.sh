#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it.
# The resource compiler's input fixtures keep the layout their tests read.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z '*.cpp' '*.h' | grep -zv '^tests/host/resources/fixtures/' |
  xargs -0 clang-format --dry-run --Werror
