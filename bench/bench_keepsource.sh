#!/usr/bin/env bash
# What describing the source costs a plain file (one audio track, no tags, no subtitles): a
# 60-second 640x360 clip of footage-like video through the adapters as the program runs them
# (stage two handed the source), with ffprobe at hand (the source described, its streams and tags
# mapped by name) against the same adapters without it (FFmpeg's own choice of streams, as before
# they carried anything along). Paired runs, medians of described / undescribed wall time and
# processor time (steadier on a busy machine), for AVI (one stage) and 3GP (two stages). Usage: bench_keepsource.sh BUILD [BASELINE_BUILD]
# (PAIRS=3 CLIP_SECONDS=60 by default); with a baseline build, its adapters (say, of an earlier
# commit) stand in for the undescribed side.
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
baseline=${2:+$(cd "$2" && pwd)/data}
pairs=${PAIRS:-3}
length=${CLIP_SECONDS:-60}
mkdir -p "$dir/out" "$dir/work" "$dir/bare"

src="$dir/clip.flv"
ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=$length,noise=alls=20:allf=t+u" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$length" -ac 2 -shortest \
    -c:v libx264 -preset ultrafast -crf 20 -c:a aac -map_metadata -1 -f flv "$src"
tmp="$dir/work/tmp.mp4"
out="$dir/out/clip-1"

# An ffmpeg with no ffprobe beside it or on PATH: the adapters then leave the streams to FFmpeg.
ln -s "$(command -v ffmpeg)" "$dir/bare/ffmpeg"

stage1=("$src" -oac mp3lame -lameopts preset=320 -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200
    -of avi -o "$tmp")
bare=""
tool() { # tool NAME ARGS...: one adapter run, without ffprobe when $bare is set
    local name=$1
    shift
    if [[ -n $bare && -n $baseline ]]; then
        "$baseline/$name" "$@" </dev/null
    elif [[ -n $bare ]]; then
        PATH="$dir/bare" VELKARIN_FFMPEG="$dir/bare/ffmpeg" "$data/$name" "$@" </dev/null
    else
        "$data/$name" "$@" </dev/null
    fi
}
convert() { # convert FORMAT: the adapter runs of the format, with the program's environment
    rm -f "$tmp" "$dir"/out/* "$dir"/out/.[!.]*
    case $1 in
    avi)
        tool conv "$src" -oac lavc -lavcopts acodec=mp2:abitrate=64 -ovc lavc \
            -lavcopts vcodec=mpeg1video:vbitrate=600:vpass=1 -ofps 24 -of lavf \
            -lavfopts format=yuv4mpeg -o "$out.avi"
        ;;
    3gp)
        VELKARIN_INTERMEDIATE=1 tool conv "${stage1[@]}" &&
            VELKARIN_SOURCE="$src" tool coder2 -i "$tmp" -y -s 320x240 -vcodec mpeg4 \
                -acodec amr_nb -ac 1 -ar 8000 -ab 12.2k "$out.3gp"
        ;;
    esac
}
undescribed() {
    bare=1
    convert "$1"
    local status=$?
    bare=""
    return $status
}

printf '%-7s %12s %14s %10s %12s %14s %10s\n' format described_s undescribed_s ratio \
    described_cpu undescribed_cpu cpu_ratio
for format in avi 3gp; do
    ratios=() ds=() us=() cratios=() dcs=() ucs=()
    for ((i = 0; i < pairs; i++)); do
        # Alternate the order so that neither side always runs on a warm cache.
        if ((i % 2 == 0)); then
            read -r d dc < <(measure convert $format); read -r u uc < <(measure undescribed $format)
        else
            read -r u uc < <(measure undescribed $format); read -r d dc < <(measure convert $format)
        fi
        ds+=("$d") us+=("$u") ratios+=("$(ratio "$d" "$u")")
        dcs+=("$dc") ucs+=("$uc") cratios+=("$(ratio "$dc" "$uc")")
    done
    printf '%-7s %12.2f %14.2f %10.3f %12.2f %14.2f %10.3f\n' "$format" "$(median "${ds[@]}")" \
        "$(median "${us[@]}")" "$(median "${ratios[@]}")" "$(median "${dcs[@]}")" \
        "$(median "${ucs[@]}")" "$(median "${cratios[@]}")"
done
echo "goal: ratio <= 1.02"
