#!/usr/bin/env bash
# Makes the MP3 fixtures of the tag-core tests in OUTDIR: short tones encoded by lame (MPEG 1,
# 2 and 2.5 Layer III, constant and variable bit rate, mono and joint stereo) and twolame
# (Layer II), tagged by id3v2 (ID3v2.3 with ID3v1), mutagen's mid3v2 (ID3v2.4, UTF-8, repeated
# frames, a picture), eyeD3 (ID3v2.3 UTF-16 and ID3v2.4 UTF-16BE with pictures and padding),
# and byte-built variants for what no tool writes (ID3v2.2, an extended header, an
# unsynchronised tag, Lyrics3, Cyrillic ID3v1). Nothing here is committed: the tests run this.
#
# usage: make-mp3-fixtures.sh OUTDIR
set -euo pipefail

out=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.mp3 "$out"/*.mp2

sox -n -r 44100 -c 2 -b 16 "$tmp/stereo.wav" synth 3 sine 440 sine 660
sox -n -r 44100 -c 1 -b 16 "$tmp/mono.wav" synth 3 sine 440
ffmpeg -loglevel error -f lavfi -i color=c=red:s=16x16 -frames:v 1 "$tmp/cover.jpg"
ffmpeg -loglevel error -f lavfi -i color=c=blue:s=16x16 -frames:v 1 "$tmp/cover.png"
printf 'Первая строка\nВторая строка\n' > "$tmp/lyrics.txt"

lame --quiet -b 128 "$tmp/stereo.wav" "$tmp/cbr128.mp3"
lame --quiet -V 4 "$tmp/stereo.wav" "$tmp/vbr.mp3"
lame --quiet -b 64 -m m --resample 22.05 "$tmp/mono.wav" "$tmp/mpeg2_mono.mp3"
lame --quiet -b 32 --resample 11.025 "$tmp/stereo.wav" "$tmp/mpeg25.mp3"
lame --quiet -b 160 -m j "$tmp/stereo.wav" "$tmp/joint.mp3"
twolame --quiet -b 192 "$tmp/stereo.wav" "$tmp/layer2.mp2"

# ID3v2.3 (single-byte texts) and ID3v1 by id3v2
cp "$tmp/cbr128.mp3" "$out/id3v2tool_v23_v1.mp3"
id3v2 -t "Title" -a "Artist" -A "Album" -y 1999 -T 3/12 -g 17 -c "A comment" "$out/id3v2tool_v23_v1.mp3"
cp "$tmp/layer2.mp2" "$out/layer2_id3v2tool.mp2"
id3v2 -t "Layer two" -a "Encoder test" -g 8 "$out/layer2_id3v2tool.mp2"

# ID3v2.4 in UTF-8 with repeated frames, rating and picture by mid3v2
cp "$tmp/vbr.mp3" "$out/mid3v2_v24_vbr.mp3"
mid3v2 -t "Группа крови" -a "Кино" -A "Группа крови" -c ":Комментарий:rus" -g Rock -y 1988 -T 5/12 \
    --TXXX "A:one" --TXXX "B:two" --USLT "Слова" --POPM "me@example.org:200:3" --TPE2 "Альбом-артист" \
    --TCOM "Цой" --TPUB "Мелодия" --TBPM 120 -p "$tmp/cover.jpg:Cover:3:image/jpeg" "$out/mid3v2_v24_vbr.mp3"
cp "$tmp/joint.mp3" "$out/mid3v2_v24_latin.mp3"
mid3v2 -t "Plain title" -a "Plain artist" -g "(17)" -y 2004-05-06 "$out/mid3v2_v24_latin.mp3"

# ID3v2.3 in UTF-16 and ID3v2.4 in UTF-16BE with pictures by eyeD3
cp "$tmp/mpeg2_mono.mp3" "$out/eyed3_v23_utf16_mono.mp3"
eyeD3 --quiet --to-v2.3 --encoding utf16 -t "Звезда по имени Солнце" -a "Кино" -A "Звезда" --recording-date 1989 -n 2 \
    -G "Pop" -c "Коммент" --publisher "Мелодия" --add-image "$tmp/cover.png:FRONT_COVER:Front" \
    --add-image "$tmp/cover.jpg:BACK_COVER:Back" --add-lyrics "$tmp/lyrics.txt" "$out/eyed3_v23_utf16_mono.mp3" >/dev/null
cp "$tmp/mpeg25.mp3" "$out/eyed3_v24_utf16be.mp3"
eyeD3 --quiet --to-v2.4 --encoding utf16-be -t "Восьмиклассница" -a "Кино" -A "45" -n 7 -G "Rock" \
    "$out/eyed3_v24_utf16be.mp3" >/dev/null

# byte-built tags around an untagged stream
/usr/bin/python3 "$here/oracles/build_id3_variants.py" "$tmp/cbr128.mp3" "$tmp/cover.jpg" "$out"
cp "$tmp/cbr128.mp3" "$out/untagged_cbr.mp3"
