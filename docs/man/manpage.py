#!/usr/bin/env python3
"""The manual pages: each docs/man/NAME.SECTION.md, a small Markdown, becomes a gzipped roff
page, and the README's copies of their sections are checked against them.

    manpage.py roff PAGE.md OUT.gz --version V   write the page
    manpage.py readme README.md [--write]        compare (or rewrite) the README's copies

The Markdown is what the README itself uses:
  "# NAME(SECTION) - summary"   the title, first line
  "## HEADING", "### HEADING"   a section, a subsection
  a paragraph                   lines up to a blank line
  "- item" (continued by lines indented two spaces)
  a code block                  lines indented four spaces
  a table                       each row a term and its text, then its further cells
                                under their headers
  `code`, **bold**, *italic*, [text](link)

In the README a section's copy stands between "<!-- man NAME.SECTION: HEADING -->" and
"<!-- end man -->", and must be the section's text exactly (without its heading line).
"""

import argparse
import gzip
import pathlib
import re
import sys

FOLDER = pathlib.Path(__file__).resolve().parent
SECTION_TITLES = {"1": "User Commands", "6": "Games"}
COPY = re.compile(r"^<!-- man (\S+)\.(\d): ([^\n]+) -->\n(.*?)^<!-- end man -->$", re.M | re.S)


class PageError(Exception):
    pass


def page_path(name, section):
    return FOLDER / f"{name}.{section}.md"


def sections(text):
    """{heading: body} for every "## " section; the body ends before the next one."""
    found = {}
    parts = re.split(r"^## (.+)\n", text, flags=re.M)
    for heading, body in zip(parts[1::2], parts[2::2]):
        found[heading] = body.strip("\n") + "\n"
    return found


def escape(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def inline(text):
    """Markdown's inline marks as roff fonts; what is left is escaped."""
    text = re.sub(r"\[([^]]+)\]\([^)]+\)", r"\1", text)
    out = []
    pattern = re.compile(r"`([^`]+)`|\*\*(.+?)\*\*|\*([^*]+)\*")
    position = 0
    for match in pattern.finditer(text):
        out.append(escape(match.string[position:match.start()]))
        code, bold, italic = match.groups()
        if italic is not None:
            out.append("\\fI" + escape(italic) + "\\fR")
        else:
            out.append("\\fB" + escape(code if code is not None else bold) + "\\fR")
        position = match.end()
    out.append(escape(text[position:]))
    return "".join(out).replace("\\e|", "|")  # a table's escaped bar is a plain one


def line(text):
    """A roff text line: one that would start with a control character is guarded."""
    return "\\&" + text if text.startswith((".", "'")) else text


def cells(row):
    return [cell.strip() for cell in re.split(r"(?<!\\)\|", row.strip())[1:-1]]


def blocks(body):
    """The body's blocks: (kind, lines), kind one of paragraph, item, code, table, heading."""
    result = []
    for chunk in re.split(r"\n\s*\n", body.strip("\n")):
        chunk_lines = chunk.split("\n")
        if chunk_lines[0].startswith("### "):
            result.append(("heading", [chunk_lines[0][4:]]))
            chunk_lines = chunk_lines[1:]
            if not chunk_lines:
                continue
        if all(l.startswith("    ") for l in chunk_lines):
            result.append(("code", [l[4:] for l in chunk_lines]))
        elif chunk_lines[0].startswith("|"):
            result.append(("table", chunk_lines))
        elif chunk_lines[0].startswith("- "):
            items = []
            for l in chunk_lines:
                if l.startswith("- "):
                    items.append([l[2:]])
                elif l.startswith("  ") and items:
                    items[-1].append(l.strip())
                else:
                    raise PageError(f"a list holds the line {l!r}")
            result.extend(("item", item) for item in items)
        else:
            result.append(("paragraph", chunk_lines))
    # Code blocks may hold blank lines: two code blocks in a row are one.
    merged = []
    for kind, chunk_lines in result:
        if kind == "code" and merged and merged[-1][0] == "code":
            merged[-1] = ("code", merged[-1][1] + [""] + chunk_lines)
        else:
            merged.append((kind, chunk_lines))
    return merged


def roff(text, version):
    title = text.split("\n", 1)[0]
    match = re.fullmatch(r"# ([a-z-]+)\((\d)\) - (.+)", title)
    if not match:
        raise PageError(f"the first line is not '# name(section) - summary': {title!r}")
    name, section, summary = match.groups()
    if section not in SECTION_TITLES:
        raise PageError(f"no title for section {section}")
    out = ["'\\\" -*- coding: UTF-8 -*-",
           f'.TH {name.upper()} {section} "" "Morravix {version}" "{SECTION_TITLES[section]}"',
           ".nh", ".SH NAME", f"{escape(name)} \\- {inline(summary)}"]
    for heading, body in sections(text).items():
        out.append(f".SH {escape(heading)}")
        for kind, chunk_lines in blocks(body):
            if kind == "heading":
                out.append(f".SS {inline(chunk_lines[0])}")
            elif kind == "paragraph":
                out.append(".PP")
                out.extend(line(inline(l.strip())) for l in chunk_lines)
            elif kind == "item":
                out.append(".IP \\(bu 2")
                out.extend(line(inline(l)) for l in chunk_lines)
            elif kind == "code":
                out.extend([".PP", ".RS 4", ".nf"])
                out.extend(line(escape(l)) for l in chunk_lines)
                out.extend([".fi", ".RE"])
            elif kind == "table":
                # A term and its text; further columns follow the text, each under its header.
                headers = cells(chunk_lines[0])
                for row in chunk_lines[2:]:
                    row_cells = cells(row)
                    if len(row_cells) != len(headers) or len(row_cells) < 2:
                        raise PageError(f"a table row has {len(row_cells)} cells for {len(headers)} columns: {row!r}")
                    out.extend([".TP", line(inline(row_cells[0])), line(inline(row_cells[1]))])
                    for header, cell in zip(headers[2:], row_cells[2:]):
                        out.extend([".br", line(inline(f"{header}: {cell}"))])
    return "\n".join(out) + "\n"


def write_roff(args):
    text = pathlib.Path(args.page).read_text(encoding="utf-8")
    data = roff(text, args.version).encode("utf-8")
    # No name and no time in the header: the same page gives the same bytes.
    with open(args.out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as packed:
        packed.write(data)
    return 0


def readme_copies(args):
    readme = pathlib.Path(args.readme)
    text = readme.read_text(encoding="utf-8")
    stale = []

    def mended(match):
        name, section, heading, copied = match.groups()
        page = page_path(name, section)
        if not page.is_file():
            raise PageError(f"the README copies {page.name}, which does not exist")
        source = sections(page.read_text(encoding="utf-8")).get(heading)
        if source is None:
            raise PageError(f"{page.name} has no section '{heading}' for the README to copy")
        if copied != source:
            stale.append(f"{page.name}: {heading}")
        return f"<!-- man {name}.{section}: {heading} -->\n{source}<!-- end man -->"

    new_text = COPY.sub(mended, text)
    if not COPY.search(text):
        raise PageError("the README copies no section of a manual page")
    if args.write:
        if new_text != text:
            readme.write_text(new_text, encoding="utf-8")
        return 0
    for name in stale:
        print(f"the README's copy of {name} differs from the page (manpage.py readme README.md --write)",
              file=sys.stderr)
    return 1 if stale else 0


def main():
    parser = argparse.ArgumentParser(description="The manual pages from docs/man/*.md.")
    commands = parser.add_subparsers(dest="command", required=True)
    page = commands.add_parser("roff", help="write a page as gzipped roff")
    page.add_argument("page")
    page.add_argument("out")
    page.add_argument("--version", required=True)
    page.set_defaults(run=write_roff)
    readme = commands.add_parser("readme", help="check the README's copies of the pages' sections")
    readme.add_argument("readme")
    readme.add_argument("--write", action="store_true", help="make the copies the pages' text")
    readme.set_defaults(run=readme_copies)
    args = parser.parse_args()
    try:
        return args.run(args)
    except PageError as error:
        print(f"manpage.py: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
