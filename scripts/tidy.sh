#!/usr/bin/env bash
# Runs clang-tidy (the root .clang-tidy) over every translation unit of the plug-ins, the
# module frame, DroxLib, host/src, tools and tests in build/default's compilation database, DROX_JOBS at once; fails on any finding.
# Left out: sources generated into the build folder, and the include-boundary probes, which
# are meant not to compile. Needs the native build (scripts/test.sh runs it first).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
db=$root/build/default/compile_commands.json
jobs=${DROX_JOBS:-$(nproc)}
if [ ! -f "$db" ]; then
  echo "tidy: no $db: configure the default preset first" >&2
  exit 2
fi
python3 - "$db" "$root" >"$root/build/default/tidy_files.txt" <<'PY'
import json, sys
db, root = sys.argv[1], sys.argv[2]
files = set()
for entry in json.load(open(db)):
    path = entry["file"]
    rel = path[len(root) + 1:] if path.startswith(root + "/") else ""
    folders = ("noise/", "utilmtl/", "clipboard/", "common/", "droxlib/", "host/src/", "tools/",
               "tests/")
    if rel.startswith(folders) and not rel.endswith("_probe.cpp"):
        files.add(path)
print("\n".join(sorted(files)))
PY
echo "tidy: $(wc -l <"$root/build/default/tidy_files.txt") files, $jobs at once"
# Only the findings: not the per-file counts of warnings in code outside the filter.
xargs -a "$root/build/default/tidy_files.txt" -P "$jobs" -n 1 \
  clang-tidy -p "$root/build/default" --quiet 2>&1 |
  { grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; }
