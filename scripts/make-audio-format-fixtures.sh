#!/usr/bin/env bash
# Makes the fixtures of the audio-format reader tests in OUTDIR and the oracle file
# OUTDIR/ffprobe.tsv (file, duration in seconds, sample rate, channels, the file's and the
# stream's bit rate in bit/s, as ffprobe reports them, and the stream's bit rate by mediainfo,
# which leaves out the FLAC metadata blocks that ffprobe counts). Encoded by Debian's encoders: sox (WAV), ffmpeg (WAV with a LIST chunk,
# AC3, ADTS AAC, DTS, TTA, WMA, M4A), flac, oggenc, speexenc, wavpack and mpcenc (stream
# version 8). Headers that no Debian encoder writes are built byte by byte: Monkey's Audio,
# OptimFROG, TwinVQ, ADIF AAC, a CD track, Musepack stream versions 7 and 5 and WavPack 3,
# with their values in OUTDIR/built.tsv (file, duration, sample rate, channels, bit rate in
# kbit/s, bits per sample) as the header states them, and mediainfo's reading of those it
# knows in OUTDIR/mediainfo.tsv (file, duration in ms, sample rate, channels, bit rate in bit/s). Nothing here is committed: the tests
# run this at build time.
#
# usage: make-audio-format-fixtures.sh OUTDIR
set -euo pipefail

out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out"
mkdir -p "$out"
ff=(ffmpeg -loglevel error -y)

sox -V1 -D -n -r 44100 -c 2 -b 16 "$tmp/stereo.wav" synth 3 sine 440 sine 660 vol 0.5
sox -V1 -D -n -r 48000 -c 1 -b 16 "$tmp/mono48.wav" synth 2.5 sine 440
sox -V1 -D -n -r 16000 -c 1 -b 16 "$tmp/wide.wav" synth 2 sine 440

# WAV: sox writes "fmt " then "data"; ffmpeg puts a LIST chunk between them; 96 kHz 24-bit
cp "$tmp/stereo.wav" "$out/plain.wav"
"${ff[@]}" -i "$tmp/stereo.wav" "$out/list.wav"
sox -V1 -D -n -r 96000 -c 1 -b 24 "$out/hires.wav" synth 1.5 sine 440

"${ff[@]}" -i "$tmp/stereo.wav" -c:a ac3 -b:a 192k "$out/stereo.ac3"
"${ff[@]}" -i "$tmp/mono48.wav" -c:a ac3 -b:a 96k "$out/mono.ac3"
"${ff[@]}" -i "$tmp/stereo.wav" -c:a aac -b:a 128k -f adts "$out/stereo.aac"
"${ff[@]}" -i "$tmp/mono48.wav" -c:a aac -b:a 64k -f adts "$out/mono.aac"
"${ff[@]}" -i "$tmp/stereo.wav" -c:a dca -strict -2 "$out/stereo.dts"
"${ff[@]}" -i "$tmp/mono48.wav" -c:a dca -strict -2 "$out/mono.dts"
"${ff[@]}" -i "$tmp/stereo.wav" -c:a tta "$out/stereo.tta"
"${ff[@]}" -i "$tmp/mono48.wav" -c:a tta "$out/mono.tta"
"${ff[@]}" -i "$tmp/stereo.wav" -c:a wmav2 -b:a 128k "$out/stereo.wma"
"${ff[@]}" -i "$tmp/stereo.wav" -c:a aac -b:a 128k "$out/stereo.m4a"
flac --totally-silent -o "$out/stereo.flac" "$tmp/stereo.wav"
flac --totally-silent -o "$out/mono.flac" "$tmp/mono48.wav"
oggenc -Q -o "$out/stereo.ogg" "$tmp/stereo.wav"
speexenc "$tmp/wide.wav" "$out/wide.spx" 2>/dev/null
wavpack -q "$tmp/stereo.wav" -o "$out/stereo.wv"
sox -V1 -D -n -r 48000 -c 1 -b 24 "$tmp/mono24.wav" synth 2 sine 440
wavpack -q "$tmp/mono24.wav" -o "$out/mono24.wv"
mpcenc --silent "$tmp/stereo.wav" "$out/sv8.mpc" 2>/dev/null

{
  for f in "$out"/*.wav "$out"/*.ac3 "$out"/*.aac "$out"/*.dts "$out"/*.tta "$out"/*.wma "$out"/*.m4a \
           "$out"/*.flac "$out"/*.ogg "$out"/*.spx "$out"/*.wv; do
    ffprobe -v error -select_streams a:0 -of flat=h=0 \
      -show_entries format=duration,bit_rate:stream=sample_rate,channels,bit_rate "$f" |
      awk -v name="$(basename "$f")" -F= '
        { gsub(/"/, "", $2); v[$1] = $2 }
        END { print name "\t" v["format.duration"] "\t" v["stream.0.sample_rate"] "\t" v["stream.0.channels"] \
                "\t" v["format.bit_rate"] "\t" v["stream.0.bit_rate"] "\t" mi }' \
        mi="$(mediainfo --Inform='Audio;%BitRate%' "$f")"
  done
} > "$out/ffprobe.tsv"

/usr/bin/python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
rows = []

def filler(n):
    return bytes((i * 7 + 3) % 251 for i in range(n))

def put(name, data, *values):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)
    rows.append("\t".join([name] + [str(v) for v in values]))

# Monkey's Audio 3990: 52-byte descriptor, 24-byte header, 2 frames of 73728 blocks + 14472
frames = filler(40000)
desc = b"MAC " + struct.pack("<HH7I", 3990, 0, 52, 24, 0, 44, len(frames), 0, 0) + bytes(16)
head = struct.pack("<HHIIIHHI", 2000, 0, 73728, 14472, 2, 16, 2, 44100)
ape = desc + head + frames
put("v3990.ape", ape, 88200 / 44100, 44100, 2, round(len(ape) * 8 / 2.0 / 1000), 16)
# Monkey's Audio 3970: the older 30-byte header (294912 blocks a frame), 24-bit mono 48 kHz
old = b"MAC " + struct.pack("<HHHHIIIIII", 3970, 3000, 8, 1, 48000, 0, 0, 1, 96000, 0) + filler(30000)
put("v3970.ape", old, 2.0, 48000, 1, round(len(old) * 8 / 2.0 / 1000), 24)

# OptimFROG: 2 channels (mode 1), 16-bit (type 2), 44100 Hz, 132300 samples a channel
ofr = b"OFR " + struct.pack("<IIHBBiHB", 15, 2 * 132300, 0, 2, 1, 44100, 0x4510, 4 * 8) + filler(60000)
put("stereo.ofr", ofr, 3.0, 44100, 2, round((len(ofr) - 23) / 3000) * 8, 16)

# TwinVQ: "TWIN" + version, header size, COMM chunk: stereo (1), 48 kbit/s, 44 (44100 Hz)
comm = b"COMM" + struct.pack(">IIIII", 20, 1, 48, 44, 0)
vqf_head = b"TWIN97012000" + struct.pack(">I", len(comm) + 8) + comm + b"DATA" + struct.pack(">I", 0)
vqf = vqf_head + filler(30000)
put("stereo.vqf", vqf, abs((len(vqf) - (len(comm) + 8) + 20) * 8) / 1000 / 48, 44100, 2, 48, 16)

# ADIF: constant stream at 96000 bit/s, one program of one front channel pair, 44100 Hz
def bits(fields):
    s = "".join(format(v, f"0{n}b") for n, v in fields)
    s += "0" * (-len(s) % 8)
    return int(s, 2).to_bytes(len(s) // 8, "big")
adif_head = b"ADIF" + bits([(1, 0), (1, 0), (1, 0), (1, 0), (23, 96000), (4, 0), (20, 0),
                           (4, 0), (2, 1), (4, 4), (4, 1), (4, 0), (4, 0), (2, 0), (3, 0), (4, 0),
                           (1, 0), (1, 0), (1, 0), (1, 1), (4, 0)])
adif = adif_head + filler(36000)
put("stereo.adif.aac", adif, len(adif) * 8 / 96000, 44100, 2, 96, 16)

# CD track: 4500 sectors, one minute
cda = b"RIFF" + struct.pack("<I", 36) + b"CDDAfmt " + struct.pack("<IHHIIIII", 24, 1, 3, 0x12345678, 0, 4500, 0, 0)
put("track03.cda", cda, 60.0, 44100, 2, 0, 16)

# Musepack stream version 7: 100 frames, 44100 Hz, mid/side stereo
sv7 = b"MP+\x07" + struct.pack("<I", 100) + struct.pack("<HBB", 0, 0, 0x40 | 31) + bytes(20) + filler(20000)
put("sv7.mpc", sv7, 100 * 1152 / 44100, 44100, 2, round(len(sv7) * 8 * 44.1 / 100 / 1152), 16)
# Musepack stream version 5: 128 kbit/s in the top 9 bits, 150 frames
word = 128 << 23 | 5 << 11
sv5 = struct.pack("<II", word, 150) + bytes(24) + filler(25000)
put("sv5.mpc", sv5, 150 * 1152 / 44100, 44100, 2, 128, 16)

# WavPack 3 in its RIFF form: "fmt " then a "data" chunk that opens with the "wvpk" header
fmt = struct.pack("<HHIIHH", 1, 2, 44100, 176400, 4, 16)
wv3_block = b"wvpk" + struct.pack("<IhhhhIII", 60000, 3, 16, 0, 0, 132300, 0, 0) + bytes(8)
riff_body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", 90000) + wv3_block
wv3 = b"RIFF" + struct.pack("<I", len(riff_body) + 90000) + riff_body + filler(90000 - len(wv3_block))
put("v3.wv", wv3, 3.0, 44100, 2, round((len(wv3) - 60000) / 3000) * 8, 16)

with open(f"{out}/built.tsv", "w") as f:
    f.write("\n".join(rows) + "\n")
PY

# mediainfo's reading of the byte-built headers it knows (duration in ms, bit rate in bit/s)
for f in v3990.ape stereo.vqf stereo.adif.aac sv7.mpc; do
  printf '%s\t%s\n' "$f" "$(mediainfo --Inform='Audio;%Duration%|%SamplingRate%|%Channels%|%BitRate%' "$out/$f" | tr '|' '\t')"
done > "$out/mediainfo.tsv"
