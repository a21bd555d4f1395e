#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Writes exports/tavel.def and exports/tavel.map from the prototypes of include/tavel.h.

Ordinals run 1..75 in ascending byte order of the names (the header is read
by check_exports.header_names, which the export tests use too)."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_exports import EXPECTED_COUNT, ROOT, header_names  # noqa: E402

names = header_names()
assert len(names) == EXPECTED_COUNT, len(names)

lines = ["LIBRARY tavel", "EXPORTS"]
lines += [f"    {n} @{i}" for i, n in enumerate(names, 1)]
(ROOT / "exports" / "tavel.def").write_text("\n".join(lines) + "\n")

mp = ["TAVEL_0 {", "  global:"] + [f"    {n};" for n in names] + ["  local:", "    *;", "};"]
(ROOT / "exports" / "tavel.map").write_text("\n".join(mp) + "\n")
