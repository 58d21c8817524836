#!/usr/bin/python3
"""Builds byte by byte the ID3v2 write fixtures that no tagger of the test machine writes:
repeated title frames, comments and lyrics in two languages with normalisation data and a
repeated comment, an ID3v2.2 tag with frames that have (and one that has no) version 2.3 name
and a genre reference, and a MARK rating beside a POPM. Each one is the given MPEG stream with
the tag in front.

usage: build_id3_write_variants.py STREAM.mp3 OUTDIR"""
import os
import sys

from build_id3_variants import frame22, frame23, tag


def labelled(fid, lang, desc, text):
    return frame23(fid, b"\0" + lang + desc + b"\0" + text)


def main():
    stream_path, outdir = sys.argv[1:3]
    stream = open(stream_path, "rb").read()
    repeated = (frame23("TIT2", b"\0First") + frame23("TIT2", b"\0Second")
                + labelled("COMM", b"eng", b"iTunNORM", b" 00000A 00000B")
                + labelled("COMM", b"deu", b"", b"Deutsch") + labelled("COMM", b"eng", b"", b"English")
                + labelled("COMM", b"eng", b"", b"Again")
                + labelled("USLT", b"deu", b"", b"Worte") + labelled("USLT", b"eng", b"", b"Words"))
    v22 = (frame22("TT2", b"\0Title") + frame22("TP2", b"\0Band") + frame22("TBP", b"\x00120")
           + frame22("TCP", b"\x001") + frame22("TCO", b"\0(RX)")
           + frame22("CRM", b"owner@example.org\0Encrypted\0\x01\x02\x03"))
    mark = frame23("TIT2", b"\0Title") + frame23("MARK", b"\x01") + frame23("POPM", b"me@example.org\0\x33")
    variants = {
        "repeated_frames.mp3": tag(3, repeated),
        "version22.mp3": tag(2, v22),
        "mark_rating.mp3": tag(3, mark),
    }
    for name, data in variants.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data + stream)


if __name__ == "__main__":
    main()
