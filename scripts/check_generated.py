#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Runs every generator of the tree into a scratch directory and compares
what it writes with the files in the tree: a generated file edited by hand,
or a generator changed without its output, fails here.

    check_generated.py   (exit status 0 when every file matches)
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# generator (under scripts/), directory of its output, the files it writes
GENERATORS = [
    ("gen_sign2001_tables.py", "src/sign2001",
     ["default_parms.cpp", "fast/base_table.cpp", "fast/known_tables.cpp"]),
    ("gen_sign94_parms.py", "src/sign94", ["parms_data.cpp"]),
]


def main():
    failed = []
    for script, folder, files in GENERATORS:
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", script), out], check=True)
            written = sorted(os.path.relpath(os.path.join(d, f), out)
                             for d, _, names in os.walk(out) for f in names)
            if written != sorted(files):
                failed.append("%s wrote %s, expected %s" % (script, written, sorted(files)))
            for name in files:
                tree = os.path.join(ROOT, folder, name)
                with open(os.path.join(out, name), "rb") as a, open(tree, "rb") as b:
                    if a.read() != b.read():
                        failed.append("%s/%s differs from what %s writes" % (folder, name, script))
    for line in failed:
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
