#!/usr/bin/env python3
"""What a user would script instead of Verbatrix: merge language files with configparser into
one dict and write each back sorted by section and key, in place, with plain string joins.

    configparser_merge.py [--encoding utf-8|utf-16] FILE...

The first file is the reference. Every file gets the keys it had, sorted; keys it lacks stay
out, empty values stay empty.
"""

import argparse
import configparser


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    arguments.add_argument("--encoding", default="utf-8")
    arguments.add_argument("files", nargs="+", metavar="FILE")
    args = arguments.parse_args()
    rows = {}  # (section, key) -> {column: value}
    for column, path in enumerate(args.files):
        parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";",),
                                              strict=False, empty_lines_in_values=False,
                                              default_section="\x00")
        parser.optionxform = str  # names are case-sensitive
        parser.read(path, encoding=args.encoding)
        for section in parser.sections():
            for key, value in parser.items(section):
                rows.setdefault((section, key), {})[column] = value
    ordered = sorted(rows.items())
    for column, path in enumerate(args.files):
        lines, section = [], None
        for (row_section, key), values in ordered:
            if column in values:
                if row_section != section:
                    section = row_section
                    lines.append(f"[{section}]")
                lines.append(f"{key}={values[column]}")
        with open(path, "w", encoding=args.encoding, newline="") as out:
            out.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
