#!/usr/bin/env bash
# Makes the WMA and M4A fixtures of the WMA and MP4 tag tests in OUTDIR: a short tone encoded
# by ffmpeg (WMA versions 1 and 2, AAC and ALAC in M4A, the index at the start or the end),
# tagged by ffmpeg itself, by mutagen (ASF attributes of every kind and place, freeform MP4
# items) and by AtomicParsley (iTunes-style items with a standard genre number and a cover).
# Nothing here is committed: the tests run this at build time.
#
# usage: make-asf-mp4-fixtures.sh OUTDIR
set -euo pipefail

out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.wma "$out"/*.asf "$out"/*.m4a "$out"/*.mp4

ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
tone() { echo "sine=frequency=440:duration=$1:sample_rate=$2"; }

# WMA: ffmpeg's own tags (it writes the title twice, in the description and as "title")
ff -f lavfi -i "$(tone 2 44100)" -ac 2 -c:a wmav2 -b:a 64k \
    -metadata title="Песня" -metadata artist="Исполнитель" -metadata album="Альбом" \
    -metadata track=3 -metadata genre=Rock -metadata date=2001 -metadata comment="Комментарий" \
    "$out/ffmpeg_wmav2.wma"
ff -f lavfi -i "$(tone 1 22050)" -ac 1 -c:a wmav1 -b:a 32k -map_metadata -1 "$out/untagged_wmav1_mono.wma"
ff -f lavfi -i "$(tone 2 44100)" -ac 2 -c:a wmav2 -b:a 48k -map_metadata -1 -fflags +bitexact "$tmp/plain.wma"
cp "$tmp/plain.wma" "$out/mutagen_attributes.wma"
cp "$tmp/plain.wma" "$out/mutagen_long_values.asf"
/usr/bin/python3 - "$out/mutagen_attributes.wma" "$out/mutagen_long_values.asf" <<'PY'
import sys
from mutagen.asf import ASF, ASFUnicodeAttribute, ASFDWordAttribute, ASFByteArrayAttribute, ASFBoolAttribute

f = ASF(sys.argv[1])
f["Title"] = "Группа крови"
f["Author"] = "Кино"
f["Copyright"] = "(c) 1988"
f["Description"] = "Комментарий"
f["WM/AlbumTitle"] = "Группа крови"
f["WM/TrackNumber"] = [ASFDWordAttribute(5)]
f["WM/Year"] = "1988"
f["WM/Genre"] = ["Rock", "Post-punk"]
f["WM/Composer"] = [ASFUnicodeAttribute("Цой", stream=0, language=None)]
f["WM/AlbumArtist"] = "Кино"
f["WM/Publisher"] = "Мелодия"
f["WM/URL"] = "http://example.org/"
f["WM/Encoder"] = "Encoder 1.0"
f["WM/Lyrics"] = "Тёплое место,\nно улицы ждут"
f["WM/Picture"] = [ASFByteArrayAttribute(b"\x03\x04\x00\x00\x00image/jpeg\x00\x00\x00\x00\xff\xd8\xff\xe0")]
f["WM/IsCompilation"] = [ASFBoolAttribute(False)]
f["WM/Mood"] = [ASFUnicodeAttribute("Stream mood", stream=1)]
f.save()

g = ASF(sys.argv[2])
g["Title"] = "Long values"
g["WM/Lyrics"] = "Строка песни " * 3000
g.save()
PY

# M4A: ffmpeg's items with the index at the end and at the start
ff -f lavfi -i "$(tone 2 44100)" -ac 2 -c:a aac -b:a 96k \
    -metadata title="Песня" -metadata artist="Исполнитель" -metadata album="Альбом" \
    -metadata track=3/12 -metadata genre="Own genre" -metadata date=2001 -metadata comment="Комментарий" \
    -metadata composer="Композитор" "$out/ffmpeg_aac.m4a"
ff -f lavfi -i "$(tone 1 22050)" -ac 1 -c:a aac -b:a 32k -movflags +faststart \
    -metadata title="Faststart" "$out/ffmpeg_aac_faststart_mono.m4a"
ff -f lavfi -i "$(tone 1 44100)" -ac 2 -c:a alac -map_metadata -1 "$out/untagged_alac.m4a"
ff -f lavfi -i color=c=red:s=16x16 -frames:v 1 "$tmp/cover.jpg"

ff -f lavfi -i "$(tone 2 44100)" -ac 2 -c:a aac -b:a 64k -map_metadata -1 "$tmp/plain.m4a"
AtomicParsley "$tmp/plain.m4a" --title "AtomicParsley title" --artist "Артист" --album "Album" \
    --year 1999 --tracknum 7/10 --disk 1/2 --genre "Rock" --comment "A comment" --composer "Composer" \
    --grouping "Group" --bpm 120 --compilation true --encodingTool "AP tool" --artwork "$tmp/cover.jpg" \
    --output "$out/atomicparsley.m4a" > /dev/null
cp "$tmp/plain.m4a" "$out/mutagen_items.mp4"
/usr/bin/python3 - "$out/mutagen_items.mp4" <<'PY'
import sys
from mutagen.mp4 import MP4, MP4FreeForm

f = MP4(sys.argv[1])
f["\xa9nam"] = "Mutagen title"
f["\xa9day"] = "2010-05-17T10:20:30Z"
f["trkn"] = [(4, 0)]
f["----:com.apple.iTunes:MOOD"] = [MP4FreeForm(b"Calm")]
f.save()
PY
ls "$out" > /dev/null
