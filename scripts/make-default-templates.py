#!/usr/bin/env python3
"""Writes the built-in template lists of a new catalogue, each one stream string (int32 byte
count, FF FE, UTF-16LE text) of lines ended by CR LF, as the catalogue file stores them:
resources/listpat.bin (user templates), resources/renamepat.bin (rename templates) and
resources/tagpat.bin (file-name-to-tag templates). Field characters: 1 title, 2 artist,
3 album, 4 genre, 5 date, n track. Run it after changing the lists and commit the files."""

import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

LISTPAT = [
    "%2 - %1",
    "%2 - %3",
    "%(0,2)n. %1",
    "%2: (%5) :%3",
    "%4: / %2",
]

RENAMEPAT = [
    "%(0,2)n - %1",
    "%2 - %1",
    "%2 - %3 - %(0,2)n - %1",
    "%2\\%5 - %3\\%(0,2)n - %1",
]

TAGPAT = [
    "%2\\%5 - %3\\%n - %1",
    "%2\\%3\\%n - %1",
    "%2 - %3\\%n - %1",
    "%2 - %3\\%n. %1",
    "%2 - %1",
    "%n - %1",
]


def stream_string(lines):
    text = "".join(line + "\r\n" for line in lines).encode("utf-16-le")
    body = b"\xff\xfe" + text
    return struct.pack("<i", len(body)) + body


for name, lines in (("listpat", LISTPAT), ("renamepat", RENAMEPAT), ("tagpat", TAGPAT)):
    (ROOT / "resources" / f"{name}.bin").write_bytes(stream_string(lines))
