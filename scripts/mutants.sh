#!/usr/bin/env bash
# Mutation check: plants each mutant of the kept list (tests/mutants/mutants.txt) alone in a
# scratch git worktree of this checkout (build/mutants/src: its commit, with the uncommitted
# changes to tracked files; files not yet added are not seen), rebuilds what the mutant touches in one native build folder
# kept across mutants and runs (build/mutants/build, ccache), then runs the tests the mutant
# names (else the whole native suite). A mutant is killed when a test fails or times out.
# Prints a table of killed and surviving mutants and the time taken.
#
# Exit: 0 when every mutant is killed; 1 when one survives; 2 when the list is broken (a
# replaced text found other than exactly once in its file, a mutant that does not build),
# or when the suite fails without any mutant.
# Arguments: names of mutants to run (default: all). DROX_JOBS: compilers and tests at once;
# DROX_MUTANTS_LIST: another list.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${DROX_JOBS:-$(nproc)}
list=${DROX_MUTANTS_LIST:-$root/tests/mutants/mutants.txt}
work=$root/build/mutants
src=$work/src

cleanup() {
  if [ -d "$src" ]; then
    git -C "$root" worktree remove --force "$src" >/dev/null 2>&1 || rm -rf "$src"
  fi
  git -C "$root" worktree prune
}

# One group, read whole before it runs: the checkout may change under a long run.
{
mkdir -p "$work"
cleanup # a scratch tree left by an interrupted run
trap cleanup EXIT
# The working tree as it is: a commit of the tracked files' changes, or HEAD when clean.
snapshot=$(git -C "$root" stash create)
snapshot=${snapshot:-HEAD}
git -C "$root" worktree add --detach --quiet "$src" "$snapshot" || exit 2

python3 - "$list" "$src" "$work/build" "$jobs" "$@" <<'PY'
import os, re, subprocess, sys, time

list_path, src, build, jobs = sys.argv[1:5]
only = set(sys.argv[5:])
start = time.monotonic()


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def parse(path):
    mutants, current = [], None
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = {"name": line[1:-1], "line": number}
            mutants.append(current)
            continue
        key, sep, value = line.partition(":")
        if not sep or current is None or key not in ("file", "from", "to", "promise", "tests"):
            print(f"mutants: {path}:{number}: not a [name] or a file/from/to/promise/tests line",
                  file=sys.stderr)
            sys.exit(2)
        current[key] = value[1:] if value.startswith(" ") else value
    return mutants


def run(command, log, mode="w"):
    with open(log, mode, encoding="utf-8") as out:
        return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT).returncode


mutants = parse(list_path)
names = [m["name"] for m in mutants]
errors = []
for m in mutants:
    where = f"{list_path}:{m['line']} [{m['name']}]"
    missing = [k for k in ("file", "from", "to", "promise") if k not in m]
    if missing:
        errors.append(f"{where}: no {', '.join(missing)}")
        continue
    if names.count(m["name"]) > 1:
        errors.append(f"{where}: a second mutant of this name")
    m["from"], m["to"] = unescape(m["from"]), unescape(m["to"])
    path = os.path.join(src, m["file"])
    if not os.path.isfile(path):
        errors.append(f"{where}: no file {m['file']}")
        continue
    count = open(path, encoding="utf-8").read().count(m["from"])
    if count != 1:
        errors.append(f"{where}: the text to replace is found {count} times in {m['file']}")
    if m["from"] == m["to"]:
        errors.append(f"{where}: the replacement changes nothing")
unknown = only - set(names)
if unknown:
    errors.append("no mutants named " + ", ".join(sorted(unknown)))
if errors:
    print("\n".join("mutants: " + e for e in errors), file=sys.stderr)
    sys.exit(2)
chosen = [m for m in mutants if not only or m["name"] in only]

logs = os.path.join(os.path.dirname(build), "logs")
os.makedirs(logs, exist_ok=True)
build_cmd = ["cmake", "--build", build, "-j", jobs]
test_cmd = ["ctest", "--test-dir", build, "-j", jobs, "--timeout", "120", "--no-tests=error"]
print(f"mutants: {len(chosen)} of {list_path}, {jobs} jobs at once; logs in {logs}", flush=True)
configure = ["cmake", "--preset", "default", "-B", build, "-DDROX_BENCH=OFF"]

def give_up(why):
    print("mutants: " + why, file=sys.stderr)
    sys.exit(2)


if subprocess.run(configure, cwd=src, stdout=subprocess.DEVNULL).returncode != 0:
    give_up("the scratch tree does not configure")
if run(build_cmd, os.path.join(logs, "unmutated-build.log")) != 0:
    give_up(f"the scratch tree does not build; see {logs}/unmutated-build.log")
if run(test_cmd, os.path.join(logs, "unmutated-tests.log")) != 0:
    give_up(f"the suite fails without any mutant; see {logs}/unmutated-tests.log")
print(f"mutants: the unmutated tree builds and passes ({time.monotonic() - start:.0f} s)", flush=True)


def first_failure(log):
    for line in open(log, encoding="utf-8", errors="replace"):
        found = re.search(r"Test +#\d+: (\S+) .*\*\*\*(Failed|Timeout|Exception)", line)
        if found:
            return found.group(1)
    return "?"


rows = []
for m in chosen:
    path = os.path.join(src, m["file"])
    original = open(path, encoding="utf-8").read()
    began = time.monotonic()
    with open(path, "w", encoding="utf-8") as f:
        f.write(original.replace(m["from"], m["to"], 1))
    log = os.path.join(logs, m["name"] + ".log")
    try:
        if run(build_cmd, log) != 0:
            result, by = "no build", "see " + log
        else:
            subset = ["-R", m["tests"]] if m.get("tests") else []
            if run(test_cmd + ["--stop-on-failure"] + subset, log, "a") != 0:
                result, by = "killed", first_failure(log)
            else:
                result, by = "SURVIVED", m["promise"]
    finally:
        with open(path, "w", encoding="utf-8") as f:
            f.write(original)
    rows.append((m["name"], m["file"], result, time.monotonic() - began, by))
    print(f"  {m['name']}: {result} ({rows[-1][3]:.0f} s)", flush=True)

width = max(len(r[0]) for r in rows)
fwidth = max(len(r[1]) for r in rows)
print()
print(f"{'mutant':<{width}}  {'file':<{fwidth}}  {'result':<8}  {'s':>4}  killed by / promise broken")
for name, file, result, seconds, by in rows:
    print(f"{name:<{width}}  {file:<{fwidth}}  {result:<8}  {seconds:4.0f}  {by}")
killed = sum(r[2] == "killed" for r in rows)
survived = sum(r[2] == "SURVIVED" for r in rows)
unbuilt = sum(r[2] == "no build" for r in rows)
total = time.monotonic() - start
print(f"\nmutants: {len(rows)}, killed {killed}, survived {survived}, not built {unbuilt}; "
      f"{total / 60:.1f} minutes with {jobs} jobs")
sys.exit(2 if unbuilt else 1 if survived else 0)
PY
exit $?
}
