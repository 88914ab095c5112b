#!/usr/bin/env python3
"""What the host library exports, against what its headers mark for export.

  host_exports.py surface (--exports LIST | --library FILE) --sdk DIR... [--platform DIR...] --format map|def
                  [--dll NAME] --out FILE
      The SDK's part of an export list: a linker version script of exactly those names
      (map) or a module-definition file naming DLL (def), for the plug-ins' link surface.
  host_exports.py check (--exports LIST | --library FILE) --sdk DIR... [--platform DIR...] [--app DIR...]
                  --what TEXT
      Every declaration marked in the SDK headers has an export, and every export is a
      marked declaration (SDK, or with --app the application's too, or an instance of a
      standard template the library's code made); exits 1 naming what is missing or extra.

An export list is one name a line (nm -P), a module-definition file (its EXPORTS), or
objdump -p's listing of a DLL (its export name table); --library reads a shared object's
(--nm) or a DLL's (--objdump) own. Names are compared demangled.

Marks: HOST_API (the SDK) or HOST_APP_API (the application) on a class or struct (its
members, virtual tables and type information), a namespace-scope function (every overload)
or extern data. On Linux the platform headers' extern "C" functions belong to the SDK.
"""
import argparse
import pathlib
import re
import subprocess
import sys

NAMESPACE_OPEN = re.compile(r"^namespace ([A-Za-z_0-9:]+) \{")
NAMESPACE_CLOSE = re.compile(r"^\}  // namespace")
DATA = re.compile(r"\bextern\b[^;=]* ([A-Za-z_0-9]+)(?: =[^;]*)?;")
FUNCTION = re.compile(r"(operator[^(]+|[A-Za-z_0-9]+) *\(")


def marked(mark, dirs):
    """(name, regex over demangled names, must_be_exported) per marked declaration."""
    found = []
    uses = re.compile(r"(^|[ (])" + mark + r" ")
    cls = re.compile(r"\b(?:class|struct) " + mark + r" ([A-Za-z_0-9]+)")
    for d in dirs:
        for header in sorted(pathlib.Path(d).rglob("*.h")):
            scopes = []
            pending = ""
            for line in header.read_text().splitlines():
                if m := NAMESPACE_OPEN.match(line):
                    scopes.append(m.group(1))
                    continue
                if line.startswith("namespace {"):
                    scopes.append(None)
                    continue
                if NAMESPACE_CLOSE.match(line):
                    scopes.pop()
                    continue
                if pending:
                    pending += " " + line.strip()
                elif uses.search(line) and not re.match(r"\s*(#|//)", line):
                    if line[:1].isspace():
                        sys.exit(f"{header}: {mark} on a member ({line.strip()}): mark its class")
                    pending = line
                else:
                    continue
                if not re.search(r"[({;]", pending):
                    continue
                decl, pending = pending, ""
                if None in scopes:
                    continue
                scope = "".join(s + "::" for s in scopes)
                q = re.escape(scope)
                if m := cls.search(decl):
                    name = m.group(1)
                    rx = rf"(^| ){q}{name}(::|<|$)"
                elif m := DATA.search(decl):
                    name = m.group(1)
                    rx = rf"^{q}{name}$"
                elif m := FUNCTION.search(decl.split(mark, 1)[1]):
                    name = m.group(1).strip()
                    rx = rf"(^| ){q}{re.escape(name)}(\[abi:[a-z0-9]+\])?\("
                else:
                    sys.exit(f"{header}: cannot tell what this declares: {decl}")
                found.append((scope + name, re.compile(rx)))
    return found


def platform(dirs):
    found = []
    for d in dirs:
        for header in sorted(pathlib.Path(d).glob("*.h")):
            inside = False
            for line in header.read_text().splitlines():
                if line.startswith('extern "C" {'):
                    inside = True
                elif line.startswith("}"):
                    inside = False
                elif inside and (m := re.match(r"[A-Za-z].*[ *]([A-Za-z_0-9]+)\(", line)):
                    found.append((m.group(1), re.compile(rf"^{m.group(1)}$")))
    return found


def read_exports(a):
    """[(name, is_data)] of an export list in any of the three forms, or of the library's
    own table (--library: a shared object through nm, a DLL through objdump)."""
    if a.library and a.library.endswith(".dll"):
        text = run([a.objdump, "-p", a.library]).splitlines()
    elif a.library:
        text = run([a.nm, "-D", "--defined-only", "-P", a.library]).splitlines()
    else:
        text = pathlib.Path(a.exports).read_text().splitlines()
    names = []
    if any(line.startswith("[Ordinal/Name Pointer] Table") for line in text):
        inside = False
        for line in text:
            if line.startswith("[Ordinal/Name Pointer] Table"):
                inside = True
            elif inside and (m := re.match(r"\s*\[\s*\d+\] (\S+)", line)):
                names.append((m.group(1), False))
            elif inside and line.strip() == "":
                break
    elif any(line.startswith("EXPORTS") for line in text):
        inside = False
        for line in text:
            if line.startswith("EXPORTS"):
                inside = True
            elif inside and (m := re.match(r'\s*"?([^\s"@;]+)"?', line)):
                names.append((m.group(1), " DATA" in line))
    else:
        names = [(line.split()[0], False) for line in text if line.strip()]
    return names


def run(command, given=None):
    return subprocess.run(command, input=given, capture_output=True, text=True,
                          check=True).stdout


def demangle(cxxfilt, names):
    out = run([cxxfilt], "\n".join(n for n, _ in names) + "\n").splitlines()
    if len(out) != len(names):
        sys.exit("c++filt gave back a different number of names")
    return out


# Instances of the standard library's templates the library's code made (the standard
# headers give them default visibility), the linker's own symbols, and AddressSanitizer's
# markers beside exported data.
STANDARD = re.compile(
    r"^([^(]* )?(std|__gnu_cxx)::|^(_edata|_end|__bss_start|_init|_fini)$|^__odr_asan\.")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["surface", "check"])
    ap.add_argument("--exports")
    ap.add_argument("--library")
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--objdump", default="objdump")
    ap.add_argument("--sdk", nargs="+", required=True)
    ap.add_argument("--platform", nargs="*", default=[])
    ap.add_argument("--app", nargs="*", default=[])
    ap.add_argument("--cxxfilt", default="c++filt")
    ap.add_argument("--format", choices=["map", "def"], default="map")
    ap.add_argument("--dll")
    ap.add_argument("--out")
    ap.add_argument("--what", default="the host library")
    a = ap.parse_args()

    sdk = marked("HOST_API", a.sdk) + platform(a.platform)
    exports = read_exports(a)
    shown = demangle(a.cxxfilt, exports)

    def is_sdk(s):
        return any(rx.search(s) for _, rx in sdk)

    if a.mode == "surface":
        kept = [(n, d) for (n, d), s in zip(exports, shown) if is_sdk(s)]
        if a.format == "def":
            body = "".join(f"    {n}{' DATA' if d else ''}\n" for n, d in kept)
            text = f'LIBRARY "{a.dll}"\nEXPORTS\n{body}'
        else:
            body = "".join(f"    {n};\n" for n, _ in kept)
            text = (f"/* The SDK's {len(kept)} symbols of the host library. */\n"
                    f"{{\n  global:\n{body}  local:\n    *;\n}};\n")
        out = pathlib.Path(a.out)
        if not out.exists() or out.read_text() != text:
            out.write_text(text)
        return 0

    app = marked("HOST_APP_API", a.app) if a.app else []
    problems = []
    for s in shown:
        if is_sdk(s) or any(rx.search(s) for _, rx in app) or (a.app and STANDARD.search(s)):
            continue
        problems.append(f"exported but not marked for export: {s}")
    for name, rx in sdk:
        if not any(rx.search(s) for s in shown):
            problems.append(f"marked for export but not exported: {name}")
    print(f"{a.what}: {len(exports)} exports; {len(sdk)} SDK declarations"
          + (f", {len(app)} application declarations" if a.app else ""))
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
