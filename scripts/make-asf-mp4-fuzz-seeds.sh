#!/usr/bin/env bash
# Cuts seed inputs for the ASF and MP4 fuzz targets out of the WMA and M4A fixtures: the
# headers of the WMA files, and whole M4A files (they are a few kilobytes).
#
# usage: make-asf-mp4-fuzz-seeds.sh FIXTURES OUTDIR   (then e.g. PlexorASFFuzz OUTDIR/asf)
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out/asf" "$out/mp4"
for f in "$fixtures"/*.wma "$fixtures"/*.asf; do
  head -c 8000 "$f" > "$out/asf/$(basename "$f")"
done
for f in "$fixtures"/*.m4a "$fixtures"/*.mp4; do
  cp "$f" "$out/mp4/"
done
