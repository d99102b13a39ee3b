#!/usr/bin/env bash
# The video profiles on footage-like clips as a phone or camera writes them, 1080p and 720p: a
# slow pan over a detailed scene (fine structure beside smooth areas, slightly soft as a lens
# draws it) under modest grain, several seconds, H.264 at a phone's bitrate. Per profile:
# encoding speed (source seconds per wall second), output size against the source, and SSIM
# against the source (FFmpeg's ssim filter), each through velkarin --batch as a user runs it.
# Then stream copy's wall time against mp4's, webm's speed against mp4's, and a 4-file batch of
# mp4 against the machine's limit (the encoders' processor time over the cores).
# Usage: bench_profiles.sh BUILD (CLIP_SECONDS=5 PROFILES="mp4 ..." to change)
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
seconds=${CLIP_SECONDS:-5}
profiles=${PROFILES:-"mp4 mp4-hevc webm webm-vp9 mkv phone tv web copy-mkv copy-mp4"}
cores=$(nproc)
export VELKARIN_WORK_DIR="$dir/work"

# The scene: a still larger than the frame, so that the pan crosses it; made once.
scene="$dir/scene.png"
ffmpeg -nostdin -loglevel error -y -f lavfi \
    -i "mandelbrot=size=2400x1350:start_x=-0.743643887037151:start_y=0.13182590420533:start_scale=0.004:maxiter=800:inner=mincol,gblur=sigma=1.13" \
    -frames:v 1 "$scene"
# A phone's bitrate for the size (about 16 Mbit/s at 1080p), so that the source keeps some grain
# as a camera's file does.
clip() { # size file
    local height=${1#*x}
    ffmpeg -nostdin -loglevel error -y \
        -loop 1 -framerate 25 -t "$seconds" -i "$scene" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -vf "crop=1920:1080:x='480*t/$seconds':y='270*t/$seconds',scale=s=$1,noise=alls=4:allf=t,format=yuv420p" \
        -c:v libx264 -preset veryfast -b:v $((height * 15))k -maxrate $((height * 19))k \
        -bufsize $((height * 30))k -c:a aac -b:a 192k "$2"
}
convert() { # profile source output-folder
    rm -rf "$3" && "$build/velkarin" --home "$build" --batch --jobs 1 --format "$1" --output "$3" "$2"
}
ssim() { # output source
    ffmpeg -nostdin -hide_banner -i "$1" -i "$2" -lavfi '[0:v][1:v]ssim' -f null - 2>&1 \
        | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}

# Wall time is what a user waits; on a machine that others load too, processor time (user +
# system, children included) gives the steadier speed, so both are printed.
declare -A wall cpu
for size in 1920x1080 1280x720; do
    src="$dir/footage-$size.mp4"
    clip "$size" "$src"
    echo "source: $seconds s of $size footage, $(stat -c %s "$src") bytes; load $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
    printf '%-10s %8s %8s %9s %9s %7s %8s\n' profile wall_s cpu_s speed cpu_speed size ssim
    for profile in $profiles; do
        read -r w c < <(measure convert "$profile" "$src" "$dir/out")
        out=$(find "$dir/out" -type f | head -1)
        wall[$profile-$size]=$w
        cpu[$profile-$size]=$c
        printf '%-10s %8.2f %8.2f %9.3f %9.3f %7.3f %8s\n' "$profile" "$w" "$c" \
            "$(ratio "$seconds" "$w")" "$(ratio "$seconds" "$c")" \
            "$(ratio "$(stat -c %s "$out")" "$(stat -c %s "$src")")" "$(ssim "$out" "$src")"
    done
    if [[ -n ${wall[mp4-$size]:-} && -n ${wall[webm-$size]:-} ]]; then
        printf 'webm runs at %.2f of mp4'"'"'s speed (wall), %.2f (processor; goal >= 0.33)\n' \
            "$(ratio "${wall[mp4-$size]}" "${wall[webm-$size]}")" \
            "$(ratio "${cpu[mp4-$size]}" "${cpu[webm-$size]}")"
    fi
done

# Stream copy against mp4 on a file of a minute (the 720p clip over and over, joined without
# re-encoding): a copy costs little more than starting the programs, which a clip of seconds
# would make look large.
if [[ " $profiles " == *" mp4 "* ]]; then
    long="$dir/footage-long.mp4"
    ffmpeg -nostdin -loglevel error -y -stream_loop $((60 / seconds - 1)) \
        -i "$dir/footage-1280x720.mp4" -c copy "$long"
    echo "a minute of 1280x720 footage: load $(cut -d' ' -f1-3 /proc/loadavg)"
    read -r mp4wall mp4cpu < <(measure convert mp4 "$long" "$dir/out")
    printf '%-10s %8.2f s wall %8.2f s processor\n' mp4 "$mp4wall" "$mp4cpu"
    for copy in copy-mkv copy-mp4; do
        read -r w c < <(measure convert "$copy" "$long" "$dir/out")
        printf '%-10s %8.2f s wall %8.2f s processor: %.1f times as fast as mp4 (goal >= 20)\n' \
            "$copy" "$w" "$c" "$(ratio "$mp4wall" "$w")"
    done
fi

# Four files of mp4, the jobs and threads as the program chooses them.
src="$dir/footage-1920x1080.mp4"
for i in 1 2 3 4; do cp "$src" "$dir/batch-$i.mp4"; done
batch() { rm -rf "$dir/batch-out" && "$build/velkarin" --home "$build" --batch --format mp4 \
    --output "$dir/batch-out" "$dir"/batch-?.mp4; }
read -r w c < <(measure batch)
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '4 files of mp4: %.2f s wall, %.2f s processor time on %d cores: %.2f of the limit (goal <= 1.10)\n' \
    "$w" "$c" "$cores" "$(awk -v w="$w" -v c="$c" -v n="$cores" 'BEGIN { print w / (c / n) }')"
