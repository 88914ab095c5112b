#!/usr/bin/env bash
# Builds and runs every test: native (with clang-tidy over its sources), AddressSanitizer+UBSan,
# ThreadSanitizer (the multi-threaded tests), and the Windows cross build under Wine.
# Stops at the first failing stage; ends with a table of stage times.
# DROX_JOBS sets how many compilers and tests run at once (default: every core there is).
# DROX_MUTANTS=1 adds the mutation check (scripts/mutants.sh), which rebuilds per mutant.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${DROX_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test: DROX_JOBS must be a whole number of at least 1, not \"$jobs\"" >&2
  exit 2
fi
echo "test: $jobs jobs at once (DROX_JOBS to change)"

names=()
times=()
results=()

stage() {
  local name=$1
  shift
  echo
  echo "==== $name"
  local start=$SECONDS
  "$@"
  local rc=$?
  names+=("$name")
  times+=($((SECONDS - start)))
  results+=("$([ $rc -eq 0 ] && echo ok || echo FAILED)")
  if [ $rc -ne 0 ]; then
    echo "==== stage '$name' failed (exit $rc)" >&2
    summary
    exit 1
  fi
}

summary() {
  echo
  printf '%-28s %8s  %s\n' "stage" "seconds" "result"
  for i in "${!names[@]}"; do
    printf '%-28s %8s  %s\n' "${names[$i]}" "${times[$i]}" "${results[$i]}"
  done
}

native_build() { cmake --preset "$1" && cmake --build --preset "$1" -j"$jobs"; }
native_test() { ctest --preset "$1" -j"$jobs"; }

windows_build() { cmake --preset windows && cmake --build --preset windows -j"$jobs"; }
windows_test() {
  # shellcheck source=wine-env.sh
  . "$root/scripts/wine-env.sh"
  drox_wine_env "$root/build/windows/wineprefix" || return 1
  # One Wine server for the whole run rather than one per program.
  "$(dirname "$WINE")/wineserver" -p
  # The services Wine starts on first use would otherwise hold ctest's output open.
  drox_wine cmd /c exit >/dev/null 2>&1 </dev/null
  ctest --test-dir build/windows -j"$jobs" --output-on-failure --no-tests=error
  local rc=$?
  "$(dirname "$WINE")/wineserver" -k || true
  return $rc
}

stage "dependencies" scripts/deps.sh
stage "format" scripts/format-check.sh
stage "native build" native_build default
stage "native tests" native_test default
stage "tidy" env DROX_JOBS="$jobs" scripts/tidy.sh
stage "asan build" native_build asan
stage "asan tests" native_test asan
stage "tsan build" native_build tsan
stage "tsan tests (mt)" native_test tsan
stage "windows build" windows_build
stage "windows tests (wine)" windows_test
# plughost farm on a private one-node Slurm cluster, against one process's frames.
stage "farm" scripts/farm-test.sh
# Fuzzing: bounded libFuzzer runs of the targets under build/fuzz, when there are any.
stage "fuzz" scripts/fuzz.sh
if [ "${DROX_MUTANTS:-0}" = 1 ]; then
  stage "mutants" env DROX_JOBS="$jobs" scripts/mutants.sh
fi
summary
