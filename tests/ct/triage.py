#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# Groups valgrind's reports from the constant-time check by kind and by the
# source line they point at, with the library frames that led there:
#   valgrind --error-limit=no ... tavel_ct 2> log; tests/ct/triage.py log
import collections
import re
import sys

text = open(sys.argv[1]).read()
groups = collections.OrderedDict()
for block in re.split(r'\n==\d+== \n', text):
    lines = [l for l in block.split('\n') if l.startswith('==')]
    if not lines:
        continue
    kind = re.sub(r'^==\d+== ', '', lines[0])
    if not (kind.startswith('Conditional') or kind.startswith('Use of uninit')):
        continue
    frames = []
    for l in lines[1:]:
        m = re.search(r'(?:at|by) 0x[0-9A-F]+: (.*) \((.*)\)$', l)
        if m:
            frames.append((m.group(1), m.group(2)))
    if not frames:
        continue
    key = (kind, frames[0][1])
    g = groups.setdefault(key, [0, frames])
    g[0] += 1
for (kind, where), (n, frames) in groups.items():
    print(f'{n:6d}  {kind}  {where}')
    for f, loc in frames[1:8]:
        if 'constant_time.cpp' in loc:
            break
        print(f'          {f[:90]}  ({loc})')
