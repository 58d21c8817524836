#!/usr/bin/python3
"""Builds byte by byte the MP3 fixtures that no tagger of the test machine writes: an ID3v2.2
tag with a picture, an ID3v2.3 tag with an extended header and single-byte Cyrillic texts, an
unsynchronised ID3v2.3 tag, a Lyrics3 v2.00 block before an ID3v1.1 tag, and a Cyrillic ID3v1.1
tag. Each one is the given MPEG stream with tags put around it.

usage: build_id3_variants.py STREAM.mp3 COVER.jpg OUTDIR"""
import os
import struct
import sys

CP = "cp1251"


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame23(fid, data):
    return fid.encode() + struct.pack(">I", len(data)) + b"\0\0" + data


def frame22(fid, data):
    return fid.encode() + struct.pack(">I", len(data))[1:] + data


def tag(version, body, padding=256, flags=0):
    body += b"\0" * padding
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body


def unsynchronise(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


def id3v1(title, artist, album, year, comment, track, genre):
    def field(text, size):
        raw = text.encode(CP)[:size]
        return raw + b"\0" * (size - len(raw))
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
            + field(comment, 28) + b"\0" + bytes([track, genre]))


def lyrics3(fields):
    body = b"LYRICSBEGIN" + b"IND0000210"
    for fid, text in fields:
        raw = text.encode(CP)
        body += fid.encode() + b"%05d" % len(raw) + raw
    return body + b"%06d" % len(body) + b"LYRICS200"


def main():
    stream_path, cover_path, outdir = sys.argv[1:4]
    stream = open(stream_path, "rb").read()
    cover = open(cover_path, "rb").read()

    v22 = (frame22("TT2", b"\0" + "Старая версия".encode(CP)) + frame22("TP1", b"\0Artist 2.2")
           + frame22("TAL", b"\0Album 2.2") + frame22("TYE", b"\x001997") + frame22("TRK", b"\x004/9")
           + frame22("COM", b"\0eng\0Comment 2.2") + frame22("TCO", b"\0(8)")
           + frame22("PIC", b"\0JPG\x03Cover\0" + cover))
    variants = {
        "v22_picture.mp3": tag(2, v22) + stream,
        "v23_extended_header.mp3": tag(3, struct.pack(">I", 6) + b"\0" * 6
                                        + frame23("TIT2", b"\0" + "Песня".encode(CP))
                                        + frame23("TPE1", b"\0" + "Исполнитель".encode(CP))
                                        + frame23("TCON", b"\0(17)"), flags=0x40) + stream,
        "v23_unsynchronised.mp3": b"ID3\x03\x00\x80" + syncsafe(0) + stream,  # replaced below
        "lyrics3_id3v1.mp3": stream + lyrics3([("EAR", "Кино"), ("ETT", "Кукушка"),
                                               ("LYR", "Песен еще ненаписанных\rсколько")])
                             + id3v1("Кукушка", "Кино", "Черный альбом", "1990", "Комментарий", 7, 17),
        "id3v1_cyrillic.mp3": stream + id3v1("Группа крови", "Кино", "Группа крови", "1988",
                                             "Комментарий", 1, 102),
    }
    body = (frame23("TIT2", b"\x01" + utf16("ÿàÿ Unsynchronised")) + frame23("TPE1", b"\x01" + utf16("Ärtist ÿ"))
            + frame23("APIC", b"\0image/jpeg\0\x03\0" + cover))
    plain = body + b"\0" * 128
    unsynced = unsynchronise(plain)
    variants["v23_unsynchronised.mp3"] = b"ID3\x03\x00\x80" + syncsafe(len(unsynced)) + unsynced + stream
    for name, data in variants.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
