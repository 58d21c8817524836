#!/usr/bin/env bash
# Builds the MP3 files that the plug-in's end-to-end test reads and writes through the
# loaded library: one second of tone encoded by lame, tagged by id3v2 (ID3v2.3 with ID3v1,
# and ID3v1 alone) and by mutagen's mid3v2 (ID3v2.4 in UTF-8 with Cyrillic texts), and one
# file without tags. The output is committed; run this again only to change the set.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/plexor-end-to-end"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox -n -r 44100 -c 1 -b 16 "$work/tone.wav" synth 1 sine 440 vol 0.3
lame --quiet -m m -b 32 --noreplaygain "$work/tone.wav" "$work/tone.mp3"

cp "$work/tone.mp3" "$out/untagged.mp3"

cp "$work/tone.mp3" "$out/id3v23.mp3"
id3v2 --id3v2-only -t "First title" -a "First artist" -A "First album" -y 2001 -T 3 -g 17 \
    -c "A comment" "$out/id3v23.mp3"
id3v2 --id3v1-only -t "First title" -a "First artist" -A "First album" -y 2001 -T 3 -g 17 \
    "$out/id3v23.mp3"

cp "$work/tone.mp3" "$out/id3v24-cyrillic.mp3"
mid3v2 -t "Песня" -a "Исполнитель" -A "Альбом" -y 2010 -T 5/12 -g Rock -c "Комментарий" \
    "$out/id3v24-cyrillic.mp3"

cp "$work/tone.mp3" "$out/id3v1-only.mp3"
id3v2 --id3v1-only -t "Only v1" -a "Old artist" -A "Old album" -y 1999 -T 9 -g 8 "$out/id3v1-only.mp3"

ls -l "$out"
