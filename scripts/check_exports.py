#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Checks the library's export lists against the public header.

  check_exports.py def                  exports/tavel.def: the header's names, ordinals 1..N
                                        in ascending byte order; tavel.map the same names
  check_exports.py dll DLL [--objdump X] the DLL's export table equals tavel.def, and it
                                        imports system DLLs only
  check_exports.py so SO [--nm X]       the .so's defined dynamic symbols equal the names
  check_exports.py header OUT.h         writes a C table of (name, ordinal) for the loader test

Exit status 0 when everything matches; every difference is printed."""
import argparse
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXPECTED_COUNT = 75
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "bcrypt.dll", "advapi32.dll", "ntdll.dll"}


def header_names():
    text = (ROOT / "include" / "tavel.h").read_text()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    names = re.findall(r"\bTAVEL_CALL\s+\**\s*(\w+)\s*\(", text)
    dup = sorted({n for n in names if names.count(n) > 1})
    if dup:
        sys.exit(f"declared more than once in tavel.h: {dup}")
    return sorted(names, key=lambda s: s.encode())


def def_table(path=None):
    """(name, ordinal) pairs of a module definition file, in file order."""
    path = path or ROOT / "exports" / "tavel.def"
    rows, in_exports = [], False
    for raw in path.read_text().splitlines():
        line = raw.split(";", 1)[0].strip()
        if not line:
            continue
        if line.upper() == "EXPORTS":
            in_exports = True
            continue
        if not in_exports:
            continue
        m = re.fullmatch(r"(\w+)\s+@(\d+)(\s+NONAME)?", line)
        if not m or m.group(3):
            sys.exit(f"{path}: unexpected export line: {raw!r}")
        rows.append((m.group(1), int(m.group(2))))
    return rows


def compare(what, got, want):
    got, want = list(got), list(want)
    if got == want:
        print(f"{what}: {len(got)} entries match")
        return 0
    missing = sorted(set(want) - set(got))
    extra = sorted(set(got) - set(want))
    print(f"{what}: MISMATCH ({len(got)} found, {len(want)} expected)")
    for m in missing:
        print(f"  missing: {m}")
    for e in extra:
        print(f"  unexpected: {e}")
    if not missing and not extra:
        print("  same entries, different order")
    return 1


def cmd_def(_):
    names = header_names()
    bad = 0
    if len(names) != EXPECTED_COUNT:
        print(f"tavel.h declares {len(names)} exported functions, expected {EXPECTED_COUNT}")
        bad = 1
    want = [(n, i) for i, n in enumerate(names, 1)]
    bad |= compare("tavel.def vs tavel.h", def_table(), want)
    # Fixed points of the numbering, independent of the parser above.
    fixed = {"Tavel_FillByRandom_": 1, "Tavel__GOSTE_": 72, "htonl": 73, "htons": 74, "rdtick": 75}
    table = dict(def_table())
    for n, o in fixed.items():
        if table.get(n) != o:
            print(f"ordinal of {n}: {table.get(n)}, expected {o}")
            bad = 1
    mp = (ROOT / "exports" / "tavel.map").read_text()
    glob = re.search(r"global:(.*?)local:", mp, re.S)
    map_names = sorted(re.findall(r"(\w+)\s*;", glob.group(1)) if glob else [],
                       key=lambda s: s.encode())
    bad |= compare("tavel.map vs tavel.h", map_names, names)
    if not re.search(r"local:\s*\*\s*;", mp):
        print("tavel.map: no 'local: *;' clause")
        bad = 1
    return bad


def cmd_dll(a):
    out = subprocess.run([a.objdump, "-p", a.path], check=True, capture_output=True,
                         text=True).stdout
    m = re.search(r"\[Ordinal/Name Pointer\] Table(.*?)(?:\n\s*\n|\Z)", out, re.S)
    if not m:
        print(out)
        sys.exit("no named export table in the objdump output")
    m2 = re.search(r"Export Address Table -- Ordinal Base (\d+)(.*?)\n\s*\n", out, re.S)
    if not m2:
        sys.exit("no export address table in the objdump output")
    base = int(m2.group(1))
    # objdump lists each name with its index into the address table (ordinal - base).
    named = [(n, int(o) + base) for o, n in re.findall(r"\[\s*(\d+)\]\s+(\S+)", m.group(1))]
    slots = re.findall(r"\[\s*(\d+)\]\s+\+base\[\s*(\d+)\]", m2.group(2))
    ordinals = sorted(int(i) + base for i, _ in slots)
    want = sorted(def_table(), key=lambda r: r[0].encode())
    bad = compare(f"{a.path} named exports vs tavel.def",
                  sorted(named, key=lambda r: r[0].encode()), want)
    bad |= compare(f"{a.path} export ordinals vs tavel.def", ordinals, sorted(o for _, o in want))
    # The DLL must run on a bare Windows: only system DLLs, no mingw runtime DLLs.
    imports = re.findall(r"DLL Name:\s*(\S+)", out)
    foreign = [d for d in imports if d.lower() not in SYSTEM_DLLS]
    if foreign:
        print(f"{a.path} imports non-system DLLs: {foreign}")
        bad = 1
    else:
        print(f"{a.path} imports only system DLLs: {sorted(set(imports))}")
    return bad


def cmd_so(a):
    out = subprocess.run([a.nm, "-D", "--defined-only", a.path], check=True,
                         capture_output=True, text=True).stdout
    syms = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[-2] not in ("A",):  # absolute symbols are version nodes
            syms.append(parts[-1].split("@")[0])
    return compare(f"{a.path} dynamic symbols vs tavel.h", sorted(syms, key=lambda s: s.encode()),
                   header_names())


def cmd_header(a):
    rows = def_table()
    lines = ["/* Generated by scripts/check_exports.py from exports/tavel.def. */",
             "static const struct { const char *name; unsigned ordinal; } tavel_exports[] = {"]
    lines += [f'    {{"{n}", {o}u}},' for n, o in rows]
    lines += ["};", ""]
    text = "\n".join(lines)
    out = pathlib.Path(a.out)
    if not out.exists() or out.read_text() != text:
        out.write_text(text)
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    sub.add_parser("def").set_defaults(fn=cmd_def)
    p = sub.add_parser("dll")
    p.add_argument("path")
    p.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    p.set_defaults(fn=cmd_dll)
    p = sub.add_parser("so")
    p.add_argument("path")
    p.add_argument("--nm", default="nm")
    p.set_defaults(fn=cmd_so)
    p = sub.add_parser("header")
    p.add_argument("out")
    p.set_defaults(fn=cmd_header)
    a = ap.parse_args()
    sys.exit(a.fn(a))


if __name__ == "__main__":
    main()
