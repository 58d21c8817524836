#!/usr/bin/python3
"""Prints what mutagen reads of the named-item tags of files, as one JSON object per file name,
for the APE and Vorbis comment tests to compare with: Vorbis comments of FLAC (.flac), Ogg
Vorbis (.ogg) and Ogg Speex (.spx) files with their vendor text, the FLAC metadata block types
and picture count; APE tags of any other file, binary items shown by their size, and the
ID3v1 title behind them.

usage: items_oracle.py FILE..."""
import json
import sys

from mutagen.apev2 import APEv2, APENoHeaderError, BINARY
from mutagen.flac import FLAC
from mutagen.id3 import ParseID3v1
from mutagen.oggspeex import OggSpeex
from mutagen.oggvorbis import OggVorbis


def vorbis(path):
    if path.endswith(".flac"):
        f = FLAC(path)
        out = {"blocks": [b.code for b in f.metadata_blocks], "pictures": len(f.pictures)}
    else:
        f = (OggSpeex if path.endswith(".spx") else OggVorbis)(path)
        out = {"length": round(f.info.length, 2)}
    out["vendor"] = f.tags.vendor if f.tags is not None else None
    out["items"] = [[k, v] for k, v in f.tags] if f.tags is not None else []
    return out


def ape(path):
    out = {}
    try:
        tag = APEv2(path)
        out["items"] = [[k, {"binary": len(v.value)} if v.kind == BINARY else str(v)] for k, v in tag.items()]
    except APENoHeaderError:
        out["items"] = None
    with open(path, "rb") as f:
        f.seek(-128, 2)
        v1 = ParseID3v1(f.read(128))
    out["id3v1_title"] = str(v1["TIT2"]) if v1 and "TIT2" in v1 else None
    return out


def main():
    out = {}
    for path in sys.argv[1:]:
        out[path] = vorbis(path) if path.endswith((".flac", ".ogg", ".spx")) else ape(path)
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
