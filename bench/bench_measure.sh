#!/usr/bin/env bash
# What --measure adds to a conversion: mp4 at its default step on 1080p and 720p footage-like
# clips (a moving pattern under grain, with a tone), through velkarin --batch as a user runs it,
# with and without --measure; the median of RUNS runs each. Usage: bench_measure.sh BUILD
# (CLIP_SECONDS=5 RUNS=3 to change)
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
seconds=${CLIP_SECONDS:-5}
runs=${RUNS:-3}
export VELKARIN_WORK_DIR="$dir/work"

clip() { # size file
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=$1:rate=25:duration=$seconds,noise=alls=20:allf=t+u" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -c:v libx264 -preset ultrafast -crf 18 -c:a aac "$2"
}
convert() { # source output-folder [--measure]
    rm -rf "$2" && "$build/velkarin" --home "$build" --batch --jobs 1 --format mp4 --output "$2" \
        "${@:3}" "$1"
}

printf '%-10s %10s %10s %8s %s\n' size plain_s measured_s added quality
for size in 1920x1080 1280x720; do
    src="$dir/footage-$size.mp4"
    clip "$size" "$src"
    plain=() measured=()
    for ((i = 0; i < runs; i++)); do
        read -r w _ < <(measure convert "$src" "$dir/plain")
        plain+=("$w")
        read -r w _ < <(measure convert "$src" "$dir/measured" --measure)
        measured+=("$w")
    done
    p=$(median "${plain[@]}") m=$(median "${measured[@]}")
    quality=$("$build/velkarin" --home "$build" --batch --jobs 1 --format mp4 --measure \
        --output "$dir/q" "$src" 2>&1 | sed -n 's/.*: encoder \(.*\)/\1/p' | tail -1)
    printf '%-10s %10.2f %10.2f %7.0f%% %s\n' "$size" "$p" "$m" \
        "$(awk -v p="$p" -v m="$m" 'BEGIN { print (m / p - 1) * 100 }')" "$quality"
done
