#!/usr/bin/python3
"""Prints the ID3v2 frames mutagen reads of MP3 files as they are stored (no conversion to
version 2.4), as one JSON object per file name: each frame by mutagen's key (ID, and for
comments, lyrics, user texts and ratings also language, descriptor or e-mail) with its
encoding and its values, the IDs of the frames mutagen does not know, and the date a reader
of version 2.4 shows (TDRC, which mutagen builds from TYER, TDAT and TIME).

usage: id3_frames_oracle.py FILE..."""
import json
import sys

from mutagen.id3 import ID3, POPM


def values(frame):
    if isinstance(frame, POPM):
        return [str(frame.rating)]
    text = getattr(frame, "text", None)
    if text is None:
        return []
    return [str(t) for t in text] if isinstance(text, list) else [str(text)]


def frames(path):
    tags = ID3(path, translate=False)
    out = {"version": tags.version[1], "frames": {}, "unknown": [f[:4].decode("latin-1") for f in tags.unknown_frames]}
    for key, frame in tags.items():
        encoding = getattr(frame, "encoding", None)
        out["frames"][key] = {"encoding": None if encoding is None else int(encoding), "values": values(frame)}
    date = ID3(path).get("TDRC")
    out["date"] = str(date.text[0]) if date and date.text else ""
    return out


def main():
    json.dump({path: frames(path) for path in sys.argv[1:]}, sys.stdout, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
