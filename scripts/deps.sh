#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing; quiet otherwise.
set -euo pipefail

packages=(
  cmake g++ clang clang-format libclang-rt-14-dev ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libtbb-dev libcli11-dev libglm-dev libstb-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "deps: missing packages and no sudo: ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
