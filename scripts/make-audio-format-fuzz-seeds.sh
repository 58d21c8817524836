#!/usr/bin/env bash
# Seed inputs for PlexorFormatsFuzz from the fixtures of make-audio-format-fixtures.sh: each
# seed is the byte that picks the reader (its place in the target's format list) followed by
# the file, or its first 4 KiB for files too long to fuzz whole.
#
# usage: make-audio-format-fuzz-seeds.sh FIXTURES OUTDIR   (then PlexorFormatsFuzz OUTDIR)
set -euo pipefail
fixtures=$1
out=$2
mkdir -p "$out"
# the target's order: wav wv ape ogg ac3 aac dts tta ofr flac vqf cda mpc
declare -A pick=([wav]=0 [wv]=1 [ape]=2 [ogg]=3 [spx]=3 [ac3]=4 [aac]=5 [dts]=6 [tta]=7 [ofr]=8
                 [flac]=9 [vqf]=10 [cda]=11 [mpc]=12)
for f in "$fixtures"/*.*; do
  ext=${f##*.}
  [ -n "${pick[$ext]:-}" ] || continue
  {
    printf "\\x$(printf %02x "${pick[$ext]}")"
    if [ "$(stat -c %s "$f")" -le 65536 ]; then cat "$f"; else head -c 4096 "$f"; fi
  } > "$out/$(basename "$f")"
done
