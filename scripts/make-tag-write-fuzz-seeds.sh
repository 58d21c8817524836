#!/usr/bin/env bash
# Seed inputs for PlexorTagWriteFuzz out of the fixtures of make-mp3-fixtures.sh,
# make-ape-vorbis-fixtures.sh and make-asf-mp4-fixtures.sh: the start of each MP3 for the ID3v2
# writer, its end for the ID3v1 and APE writers, the start of each FLAC and WMA file for the
# Vorbis comment and WMA writers, each behind the two bytes that pick the tag kind, the field
# and the new value.
#
# usage: make-tag-write-fuzz-seeds.sh OUTDIR FIXTURES...   (then PlexorTagWriteFuzz OUTDIR)
set -euo pipefail
out=$1
shift
mkdir -p "$out"
# kind (0 ID3v2, 1 ID3v1, 2 APE, 3 Vorbis comment, 4 WMA) + 5 x field: title 1, year 4,
# comment 5, genre 6, lyrics 13, rating 17
fields=(1 4 5 6 13 17)
seed() { # kind field file head|tail
  local value=$(($2 % 7 + 1))
  { printf "\\x$(printf %02x $((5 * $2 + $1)))\\x$(printf %02x $value)"; "$4" -c "$5" "$3"; } \
    > "$out/$1-$2-$(basename "$3")"
}
for folder in "$@"; do
  for field in "${fields[@]}"; do
    for f in "$folder"/*.mp3 "$folder"/*.mp2; do
      [ -e "$f" ] || continue
      seed 0 "$field" "$f" head 6000
      seed 1 "$field" "$f" tail 1500
      seed 2 "$field" "$f" tail 1500
    done
    for f in "$folder"/*.flac; do
      [ -e "$f" ] && seed 3 "$field" "$f" head 8000
    done
    for f in "$folder"/*.wma; do
      [ -e "$f" ] && seed 4 "$field" "$f" head 8000
    done
  done
done
