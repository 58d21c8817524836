#!/usr/bin/env bash
# Cuts seed inputs for the APE, Vorbis comment and TwinVQ fuzz targets out of the fixtures of
# make-ape-vorbis-fixtures.sh: the ends of the APE-tagged MP3 files, the starts and the whole
# of the FLAC and Ogg files, and a small byte-built TwinVQ file.
#
# usage: make-ape-vorbis-fuzz-seeds.sh FIXTURES OUTDIR   (then e.g. PlexorVorbisFuzz OUTDIR/vorbis)
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out/ape" "$out/vorbis" "$out/twinvq"
for f in "$fixtures"/*.mp3; do
  tail -c 1500 "$f" > "$out/ape/$(basename "$f")"
done
for f in "$fixtures"/*.flac "$fixtures"/*.ogg "$fixtures"/*.spx; do
  head -c 12000 "$f" > "$out/vorbis/start-$(basename "$f")"
  cp "$f" "$out/vorbis/$(basename "$f")"
done
printf 'TWIN97012000\0\0\0\x17COMM\0\0\0\x04\0\0\0\x01NAME\0\0\0\x03OldDATAaudio' > "$out/twinvq/seed.vqf"
