#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""The manual and the completion agree with the program: every command of
'tavel --help' has its section in docs/tavel.md and its place in the bash
completion, every option of a command's help is in both, the generated page
renders without a warning, and the completion completes.

Usage: manual.py TAVEL MANPAGE DOCS COMPLETION"""
import re
import shutil
import subprocess
import sys
import unittest

TAVEL = MAN = DOCS = COMPLETION = ""


def tavel(*args):
    return subprocess.run([TAVEL] + list(args), capture_output=True, text=True,
                          check=True).stdout


def commands():
    out = tavel("--help")
    block = out.split("Commands:\n")[1].split("\n\n")[0]
    return [line.split()[0] for line in block.splitlines()]


def options(command):
    """The long options of a command's help, and the short forms it names."""
    found = set()
    for line in tavel(command, "--help").splitlines():
        m = re.match(r"^\s+((-\w), )?(--[a-z-]+)", line)
        if m:
            found.add(m.group(3))
            if m.group(2):
                found.add(m.group(2))
    return found


def complete(*words):
    """What the completion offers for the last of WORDS."""
    script = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tavel; '
              'printf "%s\\n" "${COMPREPLY[@]}"')
    r = subprocess.run(["bash", "-c", script, "bash", COMPLETION] + list(words),
                       capture_output=True, text=True, check=True)
    return set(r.stdout.split())


class Manual(unittest.TestCase):
    def test_every_command_and_option_is_documented_and_completed(self):
        docs = open(DOCS, encoding="utf-8").read()
        for c in commands():
            with self.subTest(command=c):
                self.assertIn("\n### " + c, docs)
                self.assertIn(c, complete("tavel", c[:2]))
                offered = complete("tavel", c, "-")
                section = docs.split("\n### " + c, 1)[1].split("\n## ", 1)[0]
                for o in options(c):
                    self.assertIn(o, offered, "not completed: " + o)
                    # In the command's section, or (checksum options) in Checksum lists.
                    word = re.compile(r"(?<![\w-])" + re.escape(o) + r"(?![\w-])")
                    self.assertTrue(word.search(section) or word.search(docs.split(
                        "## Checksum lists", 1)[1]), "not documented: " + o)

    def test_values_and_files_complete(self):
        self.assertEqual(complete("tavel", "hash", "--sbox", "cryptopro-"),
                         {"cryptopro-a", "cryptopro-b", "cryptopro-c", "cryptopro-d"})
        self.assertIn("tc26-256-a", complete("tavel", "keygen", "--curve", ""))
        self.assertEqual(complete("tavel", "ecb", "en"), {"encrypt"})
        self.assertIn(COMPLETION, complete("tavel", "hash", COMPLETION[:-3]))

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_page_renders_without_warnings(self):
        r = subprocess.run(["groff", "-man", "-t", "-ww", "-z", "-Tutf8", MAN],
                           capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        text = subprocess.run(["groff", "-man", "-t", "-Tutf8", MAN], capture_output=True,
                              text=True).stdout
        for c in commands():
            self.assertIn(c, text)


if __name__ == "__main__":
    TAVEL, MAN, DOCS, COMPLETION = sys.argv[1:5]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Manual)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
