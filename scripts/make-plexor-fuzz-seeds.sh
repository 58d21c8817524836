#!/usr/bin/env bash
# Cuts seed inputs for the tag-core fuzz targets out of the MP3 fixtures: the starts of the
# files for ID3v2 and the MPEG walk, their ends for ID3v1 and Lyrics3.
#
# usage: make-plexor-fuzz-seeds.sh FIXTURES OUTDIR   (then e.g. PlexorID3v2Fuzz OUTDIR/id3v2)
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out/id3v1" "$out/id3v2" "$out/mpeg"
for f in "$fixtures"/*.mp3 "$fixtures"/*.mp2; do
  name=$(basename "$f")
  head -c 6000 "$f" > "$out/id3v2/$name"
  head -c 16000 "$f" > "$out/mpeg/$name"
  tail -c 400 "$f" > "$out/id3v1/$name"
done
