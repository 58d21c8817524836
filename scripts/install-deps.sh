#!/usr/bin/env bash
# Installs every Debian package that building, testing and the fixture makers need.
# Packages already present are skipped, so a machine that has them all needs no network.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ make pkg-config
  # Qt 6: Core, Gui, Widgets, Network, Test; SVG and the Breeze theme for the icons
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev breeze-icon-theme
  # libraries the program links
  libpcre2-dev libjpeg62-turbo-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # gen_plexor tag core: MP3 fixture makers and taggers, the mutagen and ffprobe oracles,
  # TagLib for the side-by-side benchmark only
  lame twolame sox id3v2 eyed3 python3-mutagen ffmpeg libtag1-dev
  # play lists: mpv checks that a list written here opens with the same tracks
  mpv
  # plug-in library: its end-to-end test reads back with mutagen what the loaded library
  # wrote; the fixture script encodes with lame from sox's tone and tags with id3v2 and mid3v2
  python3-mutagen lame sox id3v2
  # APE, Vorbis comment and TwinVQ tags: FLAC, Ogg Vorbis and Speex fixtures made by the
  # encoders and read back with metaflac, vorbiscomment and mutagen
  flac vorbis-tools speex python3-mutagen
  # WavPack files for the APE tag in its own container
  wavpack
  # WMA and MP4 tags: ffmpeg encodes the WMA and M4A fixtures, mutagen and AtomicParsley tag
  # them, and mutagen and ffprobe read back what the plug-in wrote
  ffmpeg python3-mutagen atomicparsley
  # field comparison and sorting: ICU's collation and sort keys
  libicu-dev
  # cue sheets: cuebreakpoints gives the track times our parser is compared with
  cuetools
  # technical data of the audio formats: fixtures by sox, ffmpeg, flac, oggenc, speexenc,
  # wavpack and mpcenc, read back by ffprobe and mediainfo
  sox ffmpeg flac vorbis-tools speex wavpack musepack-tools mediainfo
  # the built-in player's sound engine: FFmpeg decodes, Qt Multimedia plays; its test
  # fixtures are made by sox, lame and flac
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev qt6-multimedia-dev
  sox lame flac
  # the system volume: libpulse, and a PulseAudio server that the volume test starts on its own
  libpulse-dev pulseaudio
  # libFuzzer targets (make fuzz): clang and its fuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
