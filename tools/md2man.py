#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
"""Writes the manual page tavel.1 from docs/tavel.md, at build time.

Usage: md2man.py SOURCE.md OUT.1 VERSION

Only the Markdown that the manual uses is understood: a '# name(1) — title'
first line, '##' and '###' headings, paragraphs, '-' lists (continued by
indented lines), fenced code blocks, tables, and inline `code`, **bold**
and *emphasis*. Anything else is an error, so that the page never silently
loses text."""
import re
import sys


def escape(text):
    """roff escapes of plain text."""
    text = text.replace("\\", "\\e")
    text = text.replace("-", "\\-")
    # Other characters than ASCII by their code point, which groff knows.
    return "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in text)


def inline(text):
    """Inline Markdown to roff fonts."""
    out = []
    pos = 0
    pattern = re.compile(r"`([^`]+)`|\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*")
    for m in pattern.finditer(text):
        out.append(escape(text[pos:m.start()]))
        if m.group(1) is not None:
            out.append("\\fB" + escape(m.group(1)) + "\\fR")
        elif m.group(2) is not None:
            out.append("\\fB" + escape(m.group(2)) + "\\fR")
        else:
            out.append("\\fI" + escape(m.group(3)) + "\\fR")
        pos = m.end()
    out.append(escape(text[pos:]))
    return "".join(out)


def line_out(text):
    """A text line, guarded against being read as a request."""
    if text.startswith(".") or text.startswith("'"):
        return "\\&" + text
    return text


def convert(lines, version):
    out = []
    first = lines[0].rstrip("\n")
    m = re.match(r"^# (\S+)\((\d)\) — (.*)$", first)
    if not m:
        raise SystemExit("md2man: the first line must be '# name(N) — title'")
    name, section, title = m.groups()
    out.append('.TH %s %s "" "%s %s" "User Commands"' % (name.upper(), section, name, version))
    out.append(".SH NAME")
    out.append("%s \\- %s" % (name, escape(title)))
    i = 1
    paragraph = []

    def flush():
        if paragraph:
            out.append(".PP")
            out.extend(line_out(inline(p)) for p in paragraph)
            paragraph.clear()

    while i < len(lines):
        raw = lines[i].rstrip("\n")
        i += 1
        if not raw.strip():
            flush()
            continue
        if raw.startswith("```"):
            flush()
            out.append(".PP")
            out.append(".nf")
            out.append(".RS 4")
            while i < len(lines) and not lines[i].startswith("```"):
                out.append(line_out(escape(lines[i].rstrip("\n"))))
                i += 1
            if i >= len(lines):
                raise SystemExit("md2man: unterminated code block")
            i += 1
            out.append(".RE")
            out.append(".fi")
            continue
        if raw.startswith("### "):
            flush()
            out.append(".SS " + inline(raw[4:]))
            continue
        if raw.startswith("## "):
            flush()
            out.append(".SH " + inline(raw[3:]).upper())
            continue
        if raw.startswith("#"):
            raise SystemExit("md2man: unexpected heading: " + raw)
        if raw.startswith("- "):
            flush()
            item = [raw[2:]]
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                item.append(lines[i].strip())
                i += 1
            out.append(".IP \\(bu 2")
            out.extend(line_out(inline(p)) for p in item)
            continue
        if raw.startswith("|"):
            flush()
            rows = [raw]
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i].rstrip("\n"))
                i += 1
            cells = [[c.strip() for c in r.strip().strip("|").split("|")] for r in rows]
            if len(cells) < 2 or not all(re.match(r"^:?-+:?$", c) for c in cells[1]):
                raise SystemExit("md2man: a table needs a header and a rule line")
            body = [cells[0]] + cells[2:]
            out.append(".TS")
            out.append("tab(\t) allbox;")
            out.append(" ".join("lb" for _ in cells[0]))
            out.append(" ".join("lx" if k == len(cells[0]) - 1 else "l"
                                for k in range(len(cells[0]))) + ".")
            for row in body:
                out.append("\t".join("T{\n" + inline(c) + "\nT}" for c in row))
            out.append(".TE")
            out.append(".sp")
            continue
        if raw.startswith("  "):
            raise SystemExit("md2man: an indented line outside a list: " + raw)
        paragraph.append(raw.strip())
    flush()
    return "\n".join(out) + "\n"


def main():
    source, target, version = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        lines = f.readlines()
    page = convert(lines, version)
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
