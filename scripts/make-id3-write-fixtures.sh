#!/usr/bin/env bash
# Makes the MP3 fixtures of the ID3v2 write tests in OUTDIR: what taggers leave that a write
# must not spoil for other readers. id3v2 (ID3v2.3, Latin-1) writes a year with day and time
# frames and Latin-1 texts with a genre number outside the list; mutagen's mid3v2 (ID3v2.4)
# writes a full date in TDRC and a text frame with two values; what no tool writes (repeated
# frames, comments and lyrics in several languages, ID3v2.2, a MARK rating) is built byte by
# byte. Nothing here is committed: the tests run this.
#
# usage: make-id3-write-fixtures.sh OUTDIR
set -euo pipefail

out=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
rm -f "$out"/*.mp3

sox -D -n -r 44100 -c 1 -b 16 "$tmp/tone.wav" synth 1 sine 440
lame --quiet -b 64 "$tmp/tone.wav" "$tmp/tone.mp3"

cp "$tmp/tone.mp3" "$out/year_day_time.mp3"
id3v2 -2 -t "Title" -y 1958 --TDAT 1102 --TIME 2030 "$out/year_day_time.mp3"
cp "$tmp/tone.mp3" "$out/latin1_genre_number.mp3"
id3v2 -2 -t "Müller" -A "Album" -g 150 "$out/latin1_genre_number.mp3"

cp "$tmp/tone.mp3" "$out/full_date.mp3"
mid3v2 -t "Title" -y 1958-02-11 "$out/full_date.mp3"
cp "$tmp/tone.mp3" "$out/two_artists.mp3"
mid3v2 -t "Title" -a "Один" --TPE1 "Два" "$out/two_artists.mp3"

/usr/bin/python3 "$here/oracles/build_id3_write_variants.py" "$tmp/tone.mp3" "$out"
