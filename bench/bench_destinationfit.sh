#!/usr/bin/env bash
# Fitting outputs to their destination, through velkarin --batch as a user runs it, on
# footage-like clips (a moving pattern under grain, H.264 at a camera's quality) at 1080p and
# 720p: each size-limited output against its limit, the wall time of a size-limited encode (two
# passes; one for AV1) against a one-pass constant-quality encode of the same profile; then the
# loudness of quiet speech and loud music before and after, as ebur128 measures it.
# Usage: bench_destinationfit.sh BUILD (CLIP_SECONDS=30 PROFILES="mp4 webm" LIMITS="2M 5M")
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
seconds=${CLIP_SECONDS:-30}
profiles=${PROFILES:-"mp4 webm"}
limits=${LIMITS:-"2M 5M"}
export VELKARIN_WORK_DIR="$dir/work"

clip() { # size file
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=$1:rate=25:duration=$seconds,noise=alls=15:allf=t" \
        -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=$seconds" \
        -c:v libx264 -preset ultrafast -crf 18 -c:a aac "$2"
}
convert() { # output-folder source options...
    local out=$1 src=$2
    shift 2
    rm -rf "$out" && "$build/velkarin" --home "$build" --batch --output "$out" "$@" "$src"
}
bytes() { awk -v s="$1" 'BEGIN { n = s + 0; u = substr(s, length(s)); if (u == "K") n *= 1e3;
    if (u == "M") n *= 1e6; if (u == "G") n *= 1e9; printf "%d", n }'; }
loudness() { # file -> "I TP"
    ffmpeg -nostdin -hide_banner -nostats -i "$1" -map 0:a:0 -af ebur128=peak=true -f null - 2>&1 \
        | awk '/Summary:/ { s = 1 } s && /I:/ { i = $2 } s && /Peak:/ { p = $2 } END { print i, p }'
}

for size in 1920x1080 1280x720; do
    src="$dir/footage-$size.mkv"
    clip "$size" "$src"
    echo "source: $seconds s of $size footage, $(stat -c %s "$src") bytes"
    printf '%-6s %6s %10s %10s %7s %8s %8s %6s\n' profile limit limit_B output_B of_limit \
        fit_s cq_s ratio
    for profile in $profiles; do
        read -r cq _ < <(measure convert "$dir/out" "$src" --format "$profile")
        for limit in $limits; do
            read -r w _ < <(measure convert "$dir/out" "$src" --format "$profile" \
                --target-size "$limit")
            out=$(find "$dir/out" -type f | head -1)
            printf '%-6s %6s %10d %10d %7.3f %8.2f %8.2f %6.2f\n' "$profile" "$limit" \
                "$(bytes "$limit")" "$(stat -c %s "$out")" \
                "$(ratio "$(stat -c %s "$out")" "$(bytes "$limit")")" "$w" "$cq" "$(ratio "$w" "$cq")"
        done
    done
done
echo "(of_limit: goal 0.85 to 1.00; ratio: the size-limited encode's time over one pass at constant quality)"

ffmpeg -nostdin -loglevel error -y -f lavfi -i \
    "anoisesrc=color=pink:sample_rate=44100:amplitude=0.5,bandpass=frequency=900:width_type=o:width=2,volume='0.08*gt(sin(2*PI*3*t)+0.4*sin(2*PI*0.7*t),0)':eval=frame" \
    -t "$seconds" "$dir/speech.wav"
ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "aevalsrc='0.3*sin(2*PI*220*t)+0.25*sin(2*PI*277*t)+0.25*sin(2*PI*330*t)+0.5*sin(2*PI*55*t)*exp(-8*mod(t,0.5))':s=48000:c=stereo" \
    -f lavfi -i "anoisesrc=color=white:sample_rate=48000:amplitude=0.3" -filter_complex \
    "[1]highpass=f=5000,volume='exp(-30*mod(t,0.25))':eval=frame,aformat=channel_layouts=stereo[h];[0][h]amix=inputs=2:normalize=0,acompressor=threshold=0.1:ratio=8:makeup=4,alimiter=limit=0.99" \
    -t "$seconds" "$dir/music.wav"
printf '%-7s %6s %9s %9s %9s %9s %7s\n' source target before_I before_TP after_I after_TP wall_s
for source in speech music; do
    read -r bi bp < <(loudness "$dir/$source.wav")
    for target in -23 -16 -14; do
        read -r w _ < <(measure convert "$dir/out" "$dir/$source.wav" --format m4a --loudness "$target")
        read -r ai ap < <(loudness "$(find "$dir/out" -type f | head -1)")
        printf '%-7s %6s %9s %9s %9s %9s %7.2f\n' "$source" "$target" "$bi" "$bp" "$ai" "$ap" "$w"
    done
done
echo "(after: goal within 1 LU of the target, true peak at most -1 dBTP)"
