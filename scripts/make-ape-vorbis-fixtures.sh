#!/usr/bin/env bash
# Makes the fixtures of the APE, Vorbis comment and TwinVQ tests in OUTDIR: FLAC files encoded
# by flac and tagged by metaflac (repeated items, a cue sheet item, a picture, with and
# without padding, without a comment block), Ogg Vorbis by oggenc and vorbiscomment, Ogg Speex
# by speexenc, WavPack by wavpack, a byte-built Monkey's Audio file and MP3 files with APE
# tags written by mutagen (text and binary items, in front of an ID3v1 tag). Nothing here is committed: the tests run this at build time.
#
# usage: make-ape-vorbis-fixtures.sh OUTDIR
set -euo pipefail

out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.flac "$out"/*.ogg "$out"/*.spx "$out"/*.mp3 "$out"/*.wv "$out"/*.ape

sox -D -n -r 44100 -c 2 -b 16 "$tmp/stereo.wav" synth 2 sine 440 sine 660
sox -D -n -r 16000 -c 1 -b 16 "$tmp/wide.wav" synth 2 sine 440
ffmpeg -loglevel error -f lavfi -i color=c=red:s=16x16 -frames:v 1 "$tmp/cover.jpg"
printf 'FILE "a.flac" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' > "$tmp/cue.txt"

# FLAC: comment, picture and padding; two ARTIST items and a cue sheet item
flac --totally-silent -o "$out/tagged.flac" "$tmp/stereo.wav"
metaflac --remove-all-tags --set-tag="TITLE=Заголовок" --set-tag="ARTIST=First" --set-tag="ARTIST=Second" \
  --set-tag="ALBUM=Album" --set-tag="DATE=2001" --set-tag="TRACKNUMBER=4" --set-tag="GENRE=Rock" \
  --set-tag="ORGANIZATION=Label" --set-tag="CUSTOMKEY=kept" --set-tag-from-file="CUESHEET=$tmp/cue.txt" \
  --import-picture-from="$tmp/cover.jpg" "$out/tagged.flac"
# the comment as the last metadata block: no padding, no picture
flac --totally-silent --no-padding -T "TITLE=Last block" -o "$out/lastcomment.flac" "$tmp/stereo.wav"
metaflac --remove --dont-use-padding --block-type=SEEKTABLE "$out/lastcomment.flac"
# no comment block at all
flac --totally-silent --no-padding -o "$out/nocomment.flac" "$tmp/stereo.wav"
metaflac --remove --dont-use-padding --block-type=VORBIS_COMMENT,SEEKTABLE "$out/nocomment.flac"

# Ogg Vorbis: oggenc puts the comment and the setup header on the second page
oggenc -Q -t "Ogg title" -a "Ogg artist" -l "Ogg album" -d 2002 -N 7 -c "CUESHEET=REM one" \
  -c "CUSTOMKEY=kept" -o "$out/tagged.ogg" "$tmp/stereo.wav"
oggenc -Q -o "$out/plain.ogg" "$tmp/stereo.wav"
vorbiscomment -w -t "TITLE=Only title" "$out/plain.ogg"

# Ogg Speex
speexenc --title "Speex title" --author "Speex artist" --comment "CUSTOMKEY=kept" "$tmp/wide.wav" \
  "$out/tagged.spx" 2>/dev/null

# WavPack with the APE tag its encoder writes
wavpack -q -w "Title=WV title" -w "Artist=WV artist" -w "Cuesheet=REM wv" "$tmp/stereo.wav" -o "$out/tagged.wv"

# A Monkey's Audio file built byte by byte (version 3990: the 52-byte descriptor, the 24-byte
# header, 2 seconds in 73728 + 14472 blocks at 44100 Hz, filler for the frames), tagged by mutagen
/usr/bin/python3 - "$out/tagged.ape" <<'PY'
import struct, sys
from mutagen.apev2 import APEv2
frames = bytes((i * 7 + 3) % 251 for i in range(40000))
descriptor = b"MAC " + struct.pack("<HH7I", 3990, 0, 52, 24, 0, 44, len(frames), 0, 0) + bytes(16)
header = struct.pack("<HHIIIHHI", 2000, 0, 73728, 14472, 2, 16, 2, 44100)
with open(sys.argv[1], "wb") as f:
    f.write(descriptor + header + frames)
tag = APEv2()
tag["Title"] = "Monkey title"
tag["Artist"] = "Monkey artist"
tag.save(sys.argv[1])
PY

# MP3 with APE tags by mutagen: text items, a binary cover item, and an ID3v1 tag behind
lame --quiet -b 128 "$tmp/stereo.wav" "$tmp/plain.mp3"
cp "$tmp/plain.mp3" "$out/ape.mp3"
cp "$tmp/plain.mp3" "$out/ape_id3v1.mp3"
/usr/bin/python3 - "$out/ape.mp3" "$out/ape_id3v1.mp3" "$tmp/cover.jpg" <<'PY'
import sys
from mutagen.apev2 import APEv2, APEValue, BINARY
cover = open(sys.argv[3], "rb").read()
for path in sys.argv[1:3]:
    tag = APEv2()
    tag["Title"] = "Титул"
    tag["Artist"] = "APE artist"
    tag["Album"] = "APE album"
    tag["Year"] = "2003"
    tag["Track"] = "9"
    tag["Genre"] = "Jazz"
    tag["Cuesheet"] = "REM ape"
    tag["Cover Art (Front)"] = APEValue(b"cover.jpg\x00" + cover, BINARY)
    tag.save(path)
# mutagen drops an ID3v1 tag when it saves APE, so the ID3v1 tag comes afterwards
with open(sys.argv[2], "ab") as f:
    f.write(b"TAG" + b"V1 title".ljust(30, b"\0") + bytes(94) + b"\x11")
PY
