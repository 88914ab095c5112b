#!/usr/bin/env bash
# Installs the Debian 12 (bookworm) packages the build needs, if any are missing; quiet
# otherwise. Each package is named, so nothing rests on recommended packages or on what a
# machine happens to have: make for the presets' generator, the compilers, python3 for the
# host's export lists, the libraries the host and tests link, the cross compiler and Wine
# for the Windows build, and Slurm's controller, node daemon and client programs for the
# farm stage (no daemon starts on install).
set -euo pipefail

packages=(
  cmake make python3 g++ clang clang-format clang-tidy libclang-rt-14-dev ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libtbb-dev libcli11-dev libglm-dev libstb-dev libnoise-dev libembree-dev
  fonts-wine xvfb xdotool imagemagick x11-utils
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  slurmctld slurmd slurm-client
)

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "deps: this setup installs Debian 12 packages with apt-get, and this system has no" \
       "apt-get; install the equivalents of: ${packages[*]}" >&2
  exit 1
fi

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
    echo "deps: missing packages and no sudo to install them: ${missing[*]}" >&2
    echo "deps: as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -qq ||
   ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "deps: could not install: ${missing[*]}" >&2
  exit 1
fi
