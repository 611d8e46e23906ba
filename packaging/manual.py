#!/usr/bin/env python3
"""Writes the manual pages from what `tokiro --help` prints, so the two cannot say different things.

manual.py TOKIRO TEMPLATE_DIR OUT_DIR VERSION DATE
  OUT_DIR/tokiro.1 (English) and OUT_DIR/ja/tokiro.1 (Japanese), each also gzipped as Debian wants.
  The Japanese page takes its name, synopsis, modes and closing sections from the help text; the
  English page takes the synopsis and lists its own description under each "@MODE synopsis" line,
  which must name the help's modes in the help's order.
manual.py gzip IN OUT
  OUT is IN compressed as `gzip -9n` would, the same bytes on every build.
"""

import gzip
import subprocess
import sys
from pathlib import Path

# Japanese lines break between any two characters except before closing and after opening marks.
NO_START = set("、。，．）」』】〕〉》・：；ー！？ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ〜),.:;!?")
NO_END = set("（「『【〔〈《(")


def wide(c):
    return ord(c) >= 0x2E80


def may_break(a, b):
    if a == " " or b == " " or not (wide(a) or wide(b)):
        return False
    return b not in NO_START and a not in NO_END


def escape(c):
    return {"\\": "\\e", "-": "\\-"}.get(c, c)


def text(s):
    """Plain text as roff, with a break point wherever Japanese allows one."""
    out = []
    for i, c in enumerate(s):
        out.append(escape(c))
        if i + 1 < len(s) and may_break(c, s[i + 1]):
            out.append("\\:")
    line = "".join(out)
    return "\\&" + line if line[:1] in (".", "'") else line


def breaks_in_template(line):
    """A hand-written line gets break points between wide characters only, away from its escapes."""
    if line.startswith(".") or line.startswith("'"):
        return line
    out = []
    for i, c in enumerate(line):
        out.append(c)
        if i + 1 < len(line) and wide(c) and wide(line[i + 1]) and may_break(c, line[i + 1]):
            out.append("\\:")
    return "".join(out)


def synopsis(s):
    """tokiro and option words bold, operands italic, brackets plain."""
    words = []
    for word in s.split():
        head = word[: len(word) - len(word.lstrip("["))]
        tail = word[len(word.rstrip("]")):]
        core = word[len(head): len(word) - len(tail)]
        font = "B" if core == "tokiro" or core.startswith("-") else "I"
        words.append(head + "\\f" + font + "".join(escape(c) for c in core) + "\\fR" + tail)
    return " ".join(words)


def join(lines):
    joined = ""
    for line in lines:
        if joined and joined[-1].isascii() and line[0].isascii():
            joined += " "
        joined += line
    return joined


def parse(help_text):
    """The summary, the modes as (synopsis, description) and the other sections as (heading, text).

    The first headed block holds the modes; each later one becomes a section of its own."""
    lines = help_text.splitlines()
    summary = lines[0].split("：", 1)[1]
    blocks = []
    for line in lines[1:]:
        if not line.strip():
            continue
        if not line.startswith(" "):
            blocks.append((line.rstrip(":"), []))
        elif blocks:
            blocks[-1][1].append(line)
    if not blocks:
        sys.exit("manual.py: the help text has no headed block")
    modes = []
    for line in blocks[0][1]:
        if line.startswith("  tokiro"):
            modes.append((line.strip(), []))
        elif modes:
            modes[-1][1].append(line.strip())
    if not modes:
        sys.exit("manual.py: the help text lists no mode")
    sections = [(heading, join([line.strip() for line in body])) for heading, body in blocks[1:]]
    return summary, [(s, join(d)) for s, d in modes], sections


def gzip_file(source, target):
    data = Path(source).read_bytes()
    with open(target, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw,
                                                  mtime=0) as out:
        out.write(data)


def write(path, page):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(page, encoding="utf-8")
    gzip_file(path, str(path) + ".gz")


def main():
    if sys.argv[1] == "gzip":
        gzip_file(sys.argv[2], sys.argv[3])
        return
    tokiro, templates, out, version, date = sys.argv[1:6]
    help_text = subprocess.run([tokiro, "--help"], check=True, capture_output=True, text=True).stdout
    summary, modes, sections = parse(help_text)
    synopses = "\n.br\n".join(synopsis(s) for s, _ in modes)

    def fill(template):
        return (template.replace("@VERSION@", version).replace("@DATE@", date)
                .replace("@SYNOPSIS@", synopses))

    ja = fill(Path(templates, "tokiro.ja.1.in").read_text(encoding="utf-8"))
    ja = ja.replace("@NAME@", "tokiro \\- " + text(summary))
    ja = ja.replace("@MODES@", "\n".join(".TP\n" + synopsis(s) + "\n" + text(d) for s, d in modes))
    ja = ja.replace("@SECTIONS@", "\n".join(".SH " + h + "\n" + text(t) for h, t in sections))
    ja = "\n".join(breaks_in_template(line) for line in ja.split("\n"))
    write(Path(out, "ja", "tokiro.1"), ja)

    en_lines, listed = [], []
    for line in fill(Path(templates, "tokiro.1.in").read_text(encoding="utf-8")).split("\n"):
        if line.startswith("@MODE "):
            listed.append(line[len("@MODE "):])
            en_lines += [".TP", synopsis(listed[-1])]
        else:
            en_lines.append(line)
    wanted = [s for s, _ in modes]
    if listed != wanted:
        missing = [s for s in wanted if s not in listed]
        extra = [s for s in listed if s not in wanted]
        sys.exit("manual.py: the English manual page's modes differ from --help's"
                 + "".join("\n  not described: " + s for s in missing)
                 + "".join("\n  not in --help: " + s for s in extra)
                 + ("\n  (the same modes in another order)" if not missing and not extra else ""))
    write(Path(out, "tokiro.1"), "\n".join(en_lines))


main()
