#!/usr/bin/env bash
# Seed inputs for the catalogue document's fuzz targets, cut out of the files the document's
# own writers write (DocumentFuzzSeeds, built with the fuzz targets): the sections after the
# catalogue stream of each catalogue file, each tree file after its signature, and each
# cover JPEG; every catalogue and JPEG seed behind the byte that picks the version or the box.
#
# usage: make-document-fuzz-seeds.sh FUZZBUILD OUTDIR
#   (then e.g. FUZZBUILD/fuzz/DocumentCatalogueFileFuzz OUTDIR/catalogue)
set -euo pipefail
build=$1
out=$2
written=$(mktemp -d)
trap 'rm -rf "$written"' EXIT
QT_QPA_PLATFORM=offscreen "$build/fuzz/DocumentFuzzSeeds" "$written"
mkdir -p "$out/catalogue" "$out/tree" "$out/jpeg"
for f in "$written"/*.dkb; do
  name=$(basename "$f" .dkb)
  stream=$(stat -c %s "$written/$name.stream")
  cmp -s -n "$stream" "$f" "$written/$name.stream" || { echo "$f: does not begin with its stream" >&2; exit 1; }
  { printf '\x00'; tail -c +$((stream + 1)) "$f"; } > "$out/catalogue/$name"
  { printf '\x03'; tail -c +$((stream + 1)) "$f"; } > "$out/catalogue/$name-newer"
done
for f in "$written"/*.kxt; do
  tail -c +11 "$f" > "$out/tree/$(basename "$f" .kxt)"
done
for f in "$written"/*.jpg; do
  name=$(basename "$f" .jpg)
  { printf '\x00'; cat "$f"; } > "$out/jpeg/$name"
  { printf '\x01'; cat "$f"; } > "$out/jpeg/$name-box"
done
