#!/bin/sh
# Makes the benchmarks' collection of real files with Debian's encoders and taggers:
#   mp3/  lame CBR, VBR and ABR at several rates, 5 to 30 s, ID3v2.3 (eyeD3) or ID3v2.4
#         (mid3v2), a JPEG or PNG cover of 70 to 310 kB on most files, ID3v1 (id3v2) on half
#   flac/ ogg/ m4a/ wma/  flac, oggenc, ffmpeg (AAC, WMA v2), tagged by metaflac,
#         vorbiscomment, AtomicParsley and ffmpeg, covers on most FLAC and M4A files
# Each distinct file gets several names (hard links, in album folders), so that a pass reads
# many files from a handful of encodes. Usage: make-corpus.sh <folder> <MP3 names> <other names>
set -eu
out=$1
mp3copies=${2:-70}
copies=${3:-25}
work=$out/.work
rm -rf "$out"
mkdir -p "$work" "$out/mp3" "$out/flac" "$out/ogg" "$out/m4a" "$out/wma"
quiet="-loglevel error -y"

# Covers: the Mandelbrot set with a little noise compresses like a photograph.
ffmpeg $quiet -f lavfi -i "mandelbrot=s=400x400" -vf "noise=alls=12:allf=u" -frames:v 1 -q:v 3 "$work/c1.jpg"
ffmpeg $quiet -f lavfi -i "mandelbrot=s=600x600" -vf "noise=alls=12:allf=u" -frames:v 1 -q:v 3 "$work/c2.jpg"
ffmpeg $quiet -f lavfi -i "mandelbrot=s=800x800" -vf "noise=alls=12:allf=u" -frames:v 1 -q:v 3 "$work/c3.jpg"
ffmpeg $quiet -f lavfi -i "mandelbrot=s=300x300" -frames:v 1 "$work/c4.png"
ffmpeg $quiet -f lavfi -i "mandelbrot=s=400x400" -frames:v 1 "$work/c5.png"
cover() { # the cover of variant $1, or nothing on every fifth
    case $(( $1 % 5 )) in 0) echo "" ;; 1) echo "$work/c1.jpg" ;; 2) echo "$work/c2.jpg" ;;
                           3) echo "$work/c3.jpg" ;; *) echo "$work/c$(( 4 + $1 % 2 )).png" ;; esac
}
mime() { case $1 in *.png) echo image/png ;; *) echo image/jpeg ;; esac; }

for len in 5 12 30; do
    sox -n -r 44100 -c 2 -b 16 "$work/t$len.wav" synth "$len" pinknoise vol 0.3 fade 0 "$len" 0.5
done

# MP3: five encodings at three lengths, each tagged in two ways.
n=0
for enc in "-b 128" "-b 320" "-V 2" "-V 6" "--abr 160"; do
    for len in 5 12 30; do
        lame --quiet $enc "$work/t$len.wav" "$work/base.mp3"
        for way in 3 4; do
            f="$work/v$n.mp3"
            cp "$work/base.mp3" "$f"
            c=$(cover $n)
            title="Песня номер $n"; artist="Исполнитель $(( n % 7 ))"; album="Альбом $(( n % 5 ))"
            if [ $way = 3 ]; then
                eyeD3 --quiet --to-v2.3 -t "$title" -a "$artist" -A "$album" -n $(( n % 12 + 1 )) \
                    -Y $(( 1970 + n )) -G Rock -c "Комментарий $n" ${c:+--add-image "$c:FRONT_COVER"} "$f" >/dev/null
            else
                mid3v2 -t "$title" -a "$artist" -A "$album" -T $(( n % 12 + 1 ))/12 -y $(( 1970 + n )) \
                    -g Rock -c "Комментарий $n" ${c:+--picture "$c::3:$(mime "$c")"} "$f" >/dev/null
            fi
            if [ $(( n % 2 )) = 0 ]; then
                id3v2 -1 -t "Song $n" -a "Artist" -A "Album" -T $(( n % 12 + 1 )) "$f" >/dev/null
            fi
            n=$(( n + 1 ))
        done
    done
done

# FLAC, Ogg, M4A, WMA: three lengths, four taggings each.
n=0
for len in 5 12 30; do
    flac --totally-silent -f -o "$work/base.flac" "$work/t$len.wav"
    oggenc -Q -q 5 -o "$work/base.ogg" "$work/t$len.wav"
    ffmpeg $quiet -i "$work/t$len.wav" -c:a aac -b:a 160k "$work/base.m4a"
    ffmpeg $quiet -i "$work/t$len.wav" -c:a wmav2 -b:a 160k "$work/base.wma"
    for k in 0 1 2 3; do
        c=$(cover $(( n + 1 )))
        title="Песня номер $n"; artist="Исполнитель $(( n % 7 ))"; album="Альбом $(( n % 5 ))"
        cp "$work/base.flac" "$work/v$n.flac"
        metaflac --set-tag="TITLE=$title" --set-tag="ARTIST=$artist" --set-tag="ALBUM=$album" \
            --set-tag="DATE=$(( 1980 + n ))" --set-tag="TRACKNUMBER=$(( k + 1 ))" --set-tag="GENRE=Jazz" \
            --set-tag="COMMENT=Комментарий $n" ${c:+--import-picture-from="$c"} "$work/v$n.flac"
        cp "$work/base.ogg" "$work/v$n.ogg"
        vorbiscomment -w -t "TITLE=$title" -t "ARTIST=$artist" -t "ALBUM=$album" -t "DATE=$(( 1980 + n ))" \
            -t "TRACKNUMBER=$(( k + 1 ))" -t "GENRE=Jazz" -t "COMMENT=Комментарий $n" "$work/v$n.ogg"
        AtomicParsley "$work/base.m4a" -o "$work/v$n.m4a" --title "$title" --artist "$artist" --album "$album" \
            --year $(( 1980 + n )) --tracknum $(( k + 1 )) --genre Jazz --comment "Комментарий $n" \
            ${c:+--artwork "$c"} >/dev/null
        ffmpeg $quiet -i "$work/base.wma" -c copy -metadata "title=$title" -metadata "artist=$artist" \
            -metadata "album=$album" -metadata "date=$(( 1980 + n ))" -metadata "track=$(( k + 1 ))" \
            -metadata "genre=Jazz" -metadata "comment=Комментарий $n" "$work/v$n.wma"
        n=$(( n + 1 ))
    done
done

# The copies: folders of albums, as a collection has them.
for f in "$work"/v*.*; do
    base=$(basename "$f"); ext=${base##*.}; stem=${base%.*}
    count=$copies
    [ "$ext" = mp3 ] && count=$mp3copies
    i=0
    while [ $i -lt "$count" ]; do
        dir="$out/$ext/Album $(( i % 20 ))"
        mkdir -p "$dir"
        ln "$f" "$dir/$i - $stem.$ext"
        i=$(( i + 1 ))
    done
done
rm -rf "$work"
touch "$out/.complete"
