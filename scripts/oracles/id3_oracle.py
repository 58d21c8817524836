#!/usr/bin/python3
"""Prints what mutagen reads of MP3 files, as one JSON object per file name, for the tag-core
tests to compare with. Single-byte texts (ID3v2 encoding 0, ID3v1) are shown in the system
code page the plug-in uses for them (windows-1251), since mutagen takes them as Latin-1.

usage: id3_oracle.py FILE..."""
import json
import sys

from mutagen.id3 import ID3, ID3NoHeaderError, ParseID3v1
from mutagen.mp3 import MP3

CODE_PAGE = "cp1251"

FIELDS = {
    "title": "TIT2", "artist": "TPE1", "album": "TALB", "year": "TDRC", "track": "TRCK",
    "composer": "TCOM", "encoder": "TENC", "copyright": "TCOP", "description": "TIT1",
    "language": "TLAN", "performer": "TOPE", "origfilename": "TOFN", "albumartist": "TPE2",
    "publisher": "TPUB", "bpm": "TBPM",
}


def single_byte(frame, text):
    if getattr(frame, "encoding", 3) == 0:
        try:
            return text.encode("latin-1").decode(CODE_PAGE)
        except (UnicodeEncodeError, UnicodeDecodeError):
            return text
    return text


def first_text(tags, frame_id, pick=lambda f: f.text[0] if f.text else ""):
    for frame in tags.getall(frame_id):
        text = single_byte(frame, str(pick(frame)))
        if text:
            return text
    return ""


def id3v2(path):
    try:
        tags = ID3(path, load_v1=False)
    except ID3NoHeaderError:
        return None
    out = {"version": tags.version[1]}
    for name, frame_id in FIELDS.items():
        out[name] = first_text(tags, frame_id)
    out["comment"] = first_text(tags, "COMM")
    out["lyrics"] = first_text(tags, "USLT", lambda f: f.text)
    out["url"] = first_text(tags, "WXXX", lambda f: f.url)
    genre = tags.getall("TCON")
    out["genre"] = single_byte(genre[0], genre[0].genres[0]) if genre and genre[0].genres else ""
    popm = tags.getall("POPM")
    out["rating"] = "" if not popm else str(popm[0].rating if popm[0].rating > 5 else popm[0].rating * 51)
    pictures = tags.getall("APIC")
    out["pictures"] = [{"mime": p.mime, "type": int(p.type), "size": len(p.data)} for p in pictures]
    out["frames"] = sorted(frame.FrameID for frame in tags.values())
    return out


def id3v1(path):
    with open(path, "rb") as f:
        f.seek(0, 2)
        if f.tell() < 128:
            return None
        f.seek(-128, 2)
        frames = ParseID3v1(f.read(128))
    if frames is None:
        return None
    out = {}
    for name, frame_id in {"title": "TIT2", "artist": "TPE1", "album": "TALB", "year": "TDRC",
                           "comment": "COMM", "track": "TRCK"}.items():
        frame = frames.get(frame_id)
        out[name] = single_byte(frame, str(frame.text[0])) if frame else ""
    genre = frames.get("TCON")
    out["genre"] = genre.genres[0] if genre and genre.genres and genre.text[0] != "255" else ""
    return out


def info(path):
    audio = MP3(path)
    i = audio.info
    return {"length": i.length, "bitrate": i.bitrate // 1000, "sample_rate": i.sample_rate,
            "channels": i.channels, "mode": int(i.mode), "layer": i.layer, "version": i.version}


def main():
    result = {}
    for path in sys.argv[1:]:
        result[path] = {"id3v2": id3v2(path), "id3v1": id3v1(path), "info": info(path)}
    json.dump(result, sys.stdout, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
