#!/usr/bin/env bash
# The video profiles on footage-like clips as a phone or camera writes them (a moving pattern under
# grain, H.264 at a camera's quality), 1080p and 720p: encoding speed (source seconds per wall
# second), output size against the source, and SSIM against the source (FFmpeg's ssim filter),
# each through velkarin --batch as a user runs it. Then stream copy's wall time against mp4's,
# and a 4-file batch of mp4 against the machine's limit (the encoders' processor time over the
# cores). Usage: bench_profiles.sh BUILD (CLIP_SECONDS=3 PROFILES="mp4 ..." to change)
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
seconds=${CLIP_SECONDS:-3}
profiles=${PROFILES:-"mp4 mp4-hevc webm webm-vp9 mkv phone tv web copy-mkv copy-mp4"}
cores=$(nproc)
export VELKARIN_WORK_DIR="$dir/work"

clip() { # size file
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=$1:rate=25:duration=$seconds,noise=alls=20:allf=t+u" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -c:v libx264 -preset ultrafast -crf 18 -c:a aac "$2"
}
convert() { # profile source output-folder
    rm -rf "$3" && "$build/velkarin" --home "$build" --batch --jobs 1 --format "$1" --output "$3" "$2"
}
ssim() { # output source
    ffmpeg -nostdin -hide_banner -i "$1" -i "$2" -lavfi '[0:v][1:v]ssim' -f null - 2>&1 \
        | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}

declare -A wall
for size in 1920x1080 1280x720; do
    src="$dir/footage-$size.mp4"
    clip "$size" "$src"
    echo "source: $seconds s of $size footage, $(stat -c %s "$src") bytes"
    printf '%-10s %9s %9s %8s %7s\n' profile wall_s speed size ssim
    for profile in $profiles; do
        read -r w _ < <(measure convert "$profile" "$src" "$dir/out")
        out=$(find "$dir/out" -type f | head -1)
        wall[$profile-$size]=$w
        printf '%-10s %9.2f %9.2f %8.3f %7s\n' "$profile" "$w" \
            "$(awk -v s="$seconds" -v w="$w" 'BEGIN { print s / w }')" \
            "$(ratio "$(stat -c %s "$out")" "$(stat -c %s "$src")")" "$(ssim "$out" "$src")"
    done
    if [[ -n ${wall[mp4-$size]:-} && -n ${wall[copy-mkv-$size]:-} ]]; then
        printf 'stream copy (copy-mkv) is %.1f times as fast as mp4 (goal >= 20)\n' \
            "$(ratio "${wall[mp4-$size]}" "${wall[copy-mkv-$size]}")"
    fi
    if [[ -n ${wall[mp4-$size]:-} && -n ${wall[webm-$size]:-} ]]; then
        printf 'webm runs at %.2f of mp4'"'"'s speed (goal >= 0.33)\n' \
            "$(ratio "${wall[mp4-$size]}" "${wall[webm-$size]}")"
    fi
done

# Four files of mp4, the jobs and threads as the program chooses them.
src="$dir/footage-1920x1080.mp4"
for i in 1 2 3 4; do cp "$src" "$dir/batch-$i.mp4"; done
batch() { rm -rf "$dir/batch-out" && "$build/velkarin" --home "$build" --batch --format mp4 \
    --output "$dir/batch-out" "$dir"/batch-?.mp4; }
read -r w c < <(measure batch)
printf '4 files of mp4: %.2f s wall, %.2f s processor time on %d cores: %.2f of the limit (goal <= 1.10)\n' \
    "$w" "$c" "$cores" "$(awk -v w="$w" -v c="$c" -v n="$cores" 'BEGIN { print w / (c / n) }')"
