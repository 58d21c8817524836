#!/usr/bin/python3
"""Prints what mutagen reads of WMA/ASF and MP4 files, as one JSON object per file name, for
the WMA and MP4 tag tests to compare with.

ASF files: every attribute in mutagen's order with its name, type, text value (texts only),
stream and the object it came from ("description" for the content description and extended
content description, "metadata", "library"), and the length, channels and sample rate.
MP4 files: the texts of the items the catalogue uses (the track as "n/total" or "n", the genre
from a genre text or a standard genre number), and the length, channels, sample rate and bits.

usage: asf_mp4_oracle.py FILE..."""
import json
import sys

from mutagen.asf import ASF, ASFUnicodeAttribute
from mutagen.mp4 import MP4

MP4_TEXTS = {
    "title": "\xa9nam", "artist": "\xa9ART", "album": "\xa9alb", "year": "\xa9day",
    "comment": "\xa9cmt", "genre": "\xa9gen", "composer": "\xa9wrt", "encoder": "\xa9too",
}


def asf(path):
    f = ASF(path)
    attributes = []
    for name, value in f.tags:
        if value.language is not None:
            place = "library"
        elif value.stream is not None:
            place = "metadata"
        else:
            place = "description"
        attributes.append({
            "name": name,
            "type": type(value).__name__,
            "value": value.value if isinstance(value, ASFUnicodeAttribute) else None,
            "stream": value.stream or 0,
            "place": place,
        })
    return {"attributes": attributes, "length": f.info.length, "channels": f.info.channels,
            "sample_rate": f.info.sample_rate}


def mp4(path):
    f = MP4(path)
    tags = f.tags or {}
    fields = {name: str(tags[key][0]) if key in tags else "" for name, key in MP4_TEXTS.items()}
    track = ""
    if "trkn" in tags:
        number, total = tags["trkn"][0]
        track = "%d/%d" % (number, total) if total else str(number)
    fields["track"] = track
    return {"fields": fields, "length": f.info.length, "channels": f.info.channels,
            "sample_rate": f.info.sample_rate, "bits": f.info.bits_per_sample}


out = {}
for path in sys.argv[1:]:
    out[path] = asf(path) if path.lower().endswith((".wma", ".asf")) else mp4(path)
print(json.dumps(out, ensure_ascii=False))
