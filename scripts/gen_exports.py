#!/usr/bin/env python3
"""Writes exports/tavel.def and exports/tavel.map from the prototypes of include/tavel.h.

Ordinals run 1..75 in ascending byte order of the names."""
import pathlib
import re

root = pathlib.Path(__file__).resolve().parent.parent
header = (root / "include" / "tavel.h").read_text()
names = sorted(set(re.findall(r"TAVEL_CALL\s+\**(\w+)\(", header)), key=lambda s: s.encode())
assert len(names) == 75, len(names)

lines = ["LIBRARY tavel", "EXPORTS"]
lines += [f"    {n} @{i}" for i, n in enumerate(names, 1)]
(root / "exports" / "tavel.def").write_text("\n".join(lines) + "\n")

mp = ["{", "  global:"] + [f"    {n};" for n in names] + ["  local:", "    *;", "};"]
(root / "exports" / "tavel.map").write_text("\n".join(mp) + "\n")
