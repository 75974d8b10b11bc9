#!/usr/bin/env python3
"""What a user would script instead of Verbatrix: merge language files with configparser and
write each back sorted by section and key, in place.

    configparser_merge.py [--encoding utf-8|utf-16] FILE...

The first file is the reference. Every file gets the keys it had, sorted; keys it lacks stay
out, empty values stay empty.
"""

import argparse
import configparser


def language_file_parser():
    parser = configparser.ConfigParser(
        interpolation=None, delimiters=("=",), comment_prefixes=(";",), strict=False,
        empty_lines_in_values=False, default_section="\x00")
    parser.optionxform = str  # names are case-sensitive
    return parser


def merge(paths, encoding):
    rows = {}
    for column, path in enumerate(paths):
        parser = language_file_parser()
        parser.read(path, encoding=encoding)
        for section in parser.sections():
            for key, value in parser.items(section, raw=True):
                rows.setdefault((section, key), [None] * len(paths))[column] = value
    return rows


def write_sorted(rows, paths, encoding):
    ordered = sorted(rows.items())
    for column, path in enumerate(paths):
        parser = language_file_parser()
        for (section, key), values in ordered:
            if values[column] is None:
                continue
            if not parser.has_section(section):
                parser.add_section(section)
            parser.set(section, key, values[column])
        with open(path, "w", encoding=encoding, newline="\r\n") as out:
            parser.write(out, space_around_delimiters=False)


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    arguments.add_argument("--encoding", default="utf-8")
    arguments.add_argument("files", nargs="+", metavar="FILE")
    args = arguments.parse_args()
    write_sorted(merge(args.files, args.encoding), args.files, args.encoding)


if __name__ == "__main__":
    main()
