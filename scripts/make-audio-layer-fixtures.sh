#!/usr/bin/env bash
# Makes the sample files of the player's sound-engine tests in OUTDIR, by sox, lame and flac:
#   tone1k.wav     3 s, 44.1 kHz stereo 16-bit, a 1 kHz sine at half scale (exact samples)
#   tone1k.mp3     the same by lame
#   tone1k.flac    the same by flac
#   flac-named.mp3 the FLAC file under an MP3 name (the format comes from the contents)
#   cut.flac       the FLAC file cut off after a third of its bytes
#   garbage.mp3    text bytes that no decoder takes for audio
# Nothing here is committed: the tests run this at build time.
#
# usage: make-audio-layer-fixtures.sh OUTDIR
set -euo pipefail

out=$1
rm -rf "$out"
mkdir -p "$out"

sox -V1 -D -n -r 44100 -c 2 -b 16 "$out/tone1k.wav" synth 3 sine 1000 vol 0.5
lame --quiet -b 128 "$out/tone1k.wav" "$out/tone1k.mp3"
flac --silent -f -o "$out/tone1k.flac" "$out/tone1k.wav"
cp "$out/tone1k.flac" "$out/flac-named.mp3"
size=$(stat -c %s "$out/tone1k.flac")
head -c $((size / 3)) "$out/tone1k.flac" > "$out/cut.flac"
for i in $(seq 1 400); do echo "not a sound file, line $i"; done > "$out/garbage.mp3"
