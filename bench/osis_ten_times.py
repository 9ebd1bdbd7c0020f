#!/usr/bin/env python3
"""Writes an OSIS file whose every verse holds its text ten times over.

The input's verse elements (<verse osisID="..">TEXT</verse>) get TEXT repeated; everything
else is copied as it is, so the result is as well-formed as the input and has the same
books, chapters and verses, each ten times as long (about 8.5 times the file for the KJV).

Usage: bench/osis_ten_times.py INPUT.xml OUTPUT.xml [times]
"""
import re
import sys

VERSE = re.compile(rb'(<verse\b[^>]*[^/]>)(.*?)(</verse>)', re.S)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    times = int(sys.argv[3]) if len(sys.argv) == 4 else 10
    with open(sys.argv[1], 'rb') as f:
        text = f.read()
    with open(sys.argv[2], 'wb') as out:
        at = 0
        for m in VERSE.finditer(text):
            out.write(text[at:m.start()])
            out.write(m.group(1))
            out.write(m.group(2) * times)
            out.write(m.group(3))
            at = m.end()
        out.write(text[at:])


if __name__ == '__main__':
    main()
