#!/usr/bin/env bash
# Seed inputs for PlexorTagWriteFuzz out of the MP3 fixtures (make-mp3-fixtures.sh) and the
# APE-tagged ones (make-ape-vorbis-fixtures.sh): the start of each file for the ID3v2 writer,
# its end for the ID3v1 and APE writers, each behind the two bytes that pick the tag kind,
# the field and the new value.
#
# usage: make-tag-write-fuzz-seeds.sh OUTDIR FIXTURES...   (then PlexorTagWriteFuzz OUTDIR)
set -euo pipefail
out=$1
shift
mkdir -p "$out"
# kind (0 ID3v2, 1 ID3v1, 2 APE) + 3 x field: title 1, year 4, comment 5, genre 6, lyrics 13, rating 17
fields=(1 4 5 6 13 17)
for folder in "$@"; do
  for f in "$folder"/*.mp3 "$folder"/*.mp2; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    for field in "${fields[@]}"; do
      value=$((field % 7 + 1))
      { printf "\\x$(printf %02x $((3 * field)))\\x$(printf %02x $value)"; head -c 6000 "$f"; } > "$out/v2-$field-$name"
      for kind in 1 2; do
        { printf "\\x$(printf %02x $((3 * field + kind)))\\x$(printf %02x $value)"; tail -c 1500 "$f"; } > "$out/end$kind-$field-$name"
      done
    done
  done
done
