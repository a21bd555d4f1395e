#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Checks that the built library needs no run-time support beyond the C library
and runs nothing at load.

  check_runtime.py objects LIST --nm X --objdump X
      the library's object files (one path per line in LIST): no static
      constructors, no thread-local data, no exception tables, and no reference
      to the C++ run time (guards, exceptions, new/delete), to atomics, locks or
      threads
  check_runtime.py so SO --readelf X --objdump X
      libtavel.so: needs only libc, every exported name carries the version node
      TAVEL_0, the only start-up entry is the toolchain's own frame_dummy, and
      no instruction is atomic (lock prefix, xchg with memory)
  check_runtime.py dll DLL --debug DLL.debug --objdump X --nm X
      tavel.dll: the entry point is DllMain, there is no TLS directory, and the
      only imports are the system functions listed below (so nothing allocates,
      creates TLS or takes a lock); no atomic instruction

Exit status 0 when everything holds; every fault is printed."""
import argparse
import re
import subprocess
import sys

FORBIDDEN_SECTIONS = re.compile(
    r"^\.(init_array|ctors|CRT\$|tls|tbss|tdata|gcc_except_table)")
FORBIDDEN_SYMBOLS = re.compile(
    r"^_*(cxa_|gxx_personality|Unwind_|Zn[wa]|Zd[la]|ZSt|ZTV|ZTI|atomic_|sync_|"
    r"pthread_|tls_get_addr|emutls|Enter|Leave|InitializeCriticalSection|Tls|Heap|"
    r"malloc|calloc|realloc|free\b|_?imp__+(malloc|calloc|realloc|free|Heap|Tls))")
# Every function tavel.dll may import: the entry point's one call, the system
# random source, and the C library's file and memory functions (the 64-bit file
# positions of mingw's fseeki64 need fgetpos, fsetpos, fflush, _fileno,
# _filelengthi64 and _errno).
DLL_IMPORTS = {
    "kernel32.dll": {"DisableThreadLibraryCalls"},
    "bcrypt.dll": {"BCryptGenRandom"},
    "msvcrt.dll": {"fopen", "fclose", "fread", "fflush", "fgetpos", "fsetpos", "_fileno",
                   "_filelengthi64", "_errno", "memcmp", "memcpy", "memset", "time"},
}


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def atomic_instructions(objdump, path):
    bad = []
    for line in run(objdump, "-d", "--no-show-raw-insn", path).splitlines():
        ins = line.split("\t", 1)[-1].strip()
        if re.match(r"lock\b", ins) or re.match(r"xchg\w*\s+.*\(", ins):
            bad.append(line.strip())
    return bad


def report_atomics(objdump, path):
    found = atomic_instructions(objdump, path)
    for line in found[:10]:
        print(f"atomic instruction: {line}")
    return 1 if found else 0


def cmd_objects(a):
    bad = 0
    paths = [p for p in open(a.list).read().split() if p]
    for path in paths:
        sections = re.findall(r"^\s*\d+\s+(\S+)", run(a.objdump, "-h", path), re.M)
        for s in sections:
            if FORBIDDEN_SECTIONS.match(s):
                print(f"{path}: section {s}")
                bad = 1
        for line in run(a.nm, "-u", path).splitlines():
            sym = line.split()[-1]
            if FORBIDDEN_SYMBOLS.match(sym):
                print(f"{path}: refers to {sym}")
                bad = 1
    print(f"{len(paths)} objects checked")
    return bad


def cmd_so(a):
    bad = 0
    dyn = run(a.readelf, "-dW", a.path)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dyn)
    if needed != ["libc.so.6"]:
        print(f"needs {needed}, expected only libc.so.6")
        bad = 1
    syms = run(a.readelf, "--dyn-syms", "-W", a.path)
    for line in syms.splitlines():
        parts = line.split()
        if len(parts) < 8 or not parts[0].rstrip(":").isdigit():
            continue
        name, ndx = parts[7], parts[6]
        if ndx == "UND":
            base = name.split("@")[0]
            if not re.search(r"@GLIBC_", name) and base not in (
                    "_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable", "__gmon_start__"):
                print(f"undefined symbol outside libc: {name}")
                bad = 1
            # __cxa_finalize: glibc's, called by the toolchain's crtbegin at unload.
            if FORBIDDEN_SYMBOLS.match(base) and base != "__cxa_finalize":
                print(f"refers to {name}")
                bad = 1
        elif parts[3] == "FUNC" and not name.endswith("@@TAVEL_0"):
            print(f"exported without the version node TAVEL_0: {name}")
            bad = 1
    m = re.search(r"\(INIT_ARRAYSZ\)\s+(\d+)", dyn)
    size = int(m.group(1)) if m else 0
    ptr = 8 if "ELF64" in run(a.readelf, "-h", a.path) else 4
    if size > ptr:
        print(f".init_array holds {size // ptr} entries: constructors beyond the toolchain's own")
        bad = 1
    bad |= report_atomics(a.objdump, a.path)
    print(f"{a.path}: needs {needed}, {size // ptr} start-up entry")
    return bad


def cmd_dll(a):
    bad = 0
    head = run(a.objdump, "-p", a.path)
    entry = int(re.search(r"AddressOfEntryPoint\s+([0-9a-fA-F]+)", head).group(1), 16)
    base = int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", head).group(1), 16)
    dllmain = [int(l.split()[0], 16) for l in run(a.nm, a.debug).splitlines()
               if l.split()[-1] == "_DllMain@12"]
    if dllmain != [base + entry]:
        print(f"entry point {base + entry:#x} is not DllMain ({[hex(x) for x in dllmain]})")
        bad = 1
    tls = re.search(r"Entry 9 ([0-9a-fA-F]+) ([0-9a-fA-F]+) Thread Storage Directory", head)
    if not tls or int(tls.group(1), 16) != 0 or int(tls.group(2), 16) != 0:
        print("the DLL has a TLS directory")
        bad = 1
    imports = {}
    block = re.search(r"The Import Tables(.*?)(?:The Export Tables|\Z)", head, re.S)
    current = None
    for line in (block.group(1) if block else "").splitlines():
        m = re.match(r"\s*DLL Name:\s*(\S+)", line)
        if m:
            current = m.group(1).lower()
            imports.setdefault(current, set())
            continue
        m = re.match(r"\s+[0-9a-fA-F]+\s+\d+\s+(\w+)\s*$", line)
        if m and current:
            imports[current].add(m.group(1))
    for dll, names in sorted(imports.items()):
        extra = names - DLL_IMPORTS.get(dll, set())
        if extra:
            print(f"imports from {dll} beyond the allowed ones: {sorted(extra)}")
            bad = 1
    bad |= report_atomics(a.objdump, a.path)
    print(f"{a.path}: entry {base + entry:#x}, imports "
          + "; ".join(f"{d}: {', '.join(sorted(n))}" for d, n in sorted(imports.items())))
    return bad


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("objects")
    p.add_argument("list")
    p.add_argument("--nm", default="nm")
    p.add_argument("--objdump", default="objdump")
    p.set_defaults(fn=cmd_objects)
    p = sub.add_parser("so")
    p.add_argument("path")
    p.add_argument("--readelf", default="readelf")
    p.add_argument("--objdump", default="objdump")
    p.set_defaults(fn=cmd_so)
    p = sub.add_parser("dll")
    p.add_argument("path")
    p.add_argument("--debug", required=True)
    p.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    p.add_argument("--nm", default="i686-w64-mingw32-nm")
    p.set_defaults(fn=cmd_dll)
    a = ap.parse_args()
    sys.exit(a.fn(a))


if __name__ == "__main__":
    main()
