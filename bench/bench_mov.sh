#!/usr/bin/env bash
# MOV's H.264 settings by measurement, on 1080p footage-like video (a moving pattern under strong
# grain). For each libx264 preset: the CRF that reaches the quality of FFmpeg's default
# (preset medium, CRF 23; SSIM against MOV's own input, the intermediate file), and the time and
# size at that quality. Then the whole MOV conversion with the adapters' settings against the
# MP4 (HD) format on the same source. Usage: bench_mov.sh BUILD (CLIP_SECONDS=5 RUNS=3 by default)
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
seconds=${CLIP_SECONDS:-5}
runs=${RUNS:-3}

src="$dir/footage.mp4"
ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$seconds,noise=alls=20:allf=t+u" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -c:v libx264 -preset ultrafast -crf 18 -c:a aac "$src"
inter="$dir/tmp.mp4"
stage1=("$data/conv" "$src" -oac mp3lame -lameopts preset=320 -ovc lavc
    -lavcopts vcodec=mpeg4:vbitrate=1200 -of avi -o "$inter")

ssim() { # SSIM of $1 against the intermediate
    ffmpeg -nostdin -hide_banner -i "$1" -i "$inter" -lavfi '[0:v][1:v]ssim' -f null - 2>&1 \
        | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}
x264() { # preset crf: stage two as the adapter runs it, to $dir/x.mov
    ffmpeg -nostdin -loglevel error -y -i "$inter" -c:v libx264 -preset "$1" -crf "$2" \
        -pix_fmt yuv420p -ar 48000 -b:a 128k -ac 2 -sn -dn -f mov "$dir/x.mov"
}

rm -f "$inter"
"${stage1[@]}" >/dev/null
x264 medium 23
target=$(ssim "$dir/x.mov")
echo "source: ${seconds} s of 1920x1080 footage; quality held: SSIM $target (medium, CRF 23)"
printf '%-10s %5s %9s %9s %9s %9s\n' preset crf wall_s cpu_s size_MB ssim
for preset in medium fast faster veryfast superfast ultrafast; do
    # The highest CRF (in steps of 1) that still reaches the target quality.
    lo=16 hi=30
    while ((lo < hi)); do
        mid=$(((lo + hi + 1) / 2))
        x264 "$preset" "$mid"
        if awk -v s="$(ssim "$dir/x.mov")" -v t="$target" 'BEGIN { exit !(s >= t) }'; then
            lo=$mid
        else
            hi=$((mid - 1))
        fi
    done
    walls=() cpus=()
    for ((i = 0; i < runs; i++)); do
        read -r w c < <(measure x264 "$preset" "$lo")
        walls+=("$w") cpus+=("$c")
    done
    printf '%-10s %5d %9.2f %9.2f %9.2f %9s\n' "$preset" "$lo" "$(median "${walls[@]}")" \
        "$(median "${cpus[@]}")" "$(awk -v b="$(stat -c %s "$dir/x.mov")" 'BEGIN { print b / 1e6 }')" \
        "$(ssim "$dir/x.mov")"
done

# The formats end to end, through the adapters, as the program runs them.
mov() { rm -f "$inter" "$dir/out.mov" && "${stage1[@]}" && "$data/coder" -i "$inter" -y -ac 2 \
    -ar 48000 -ab 128k "$dir/out.mov"; }
mp4hd() { rm -f "$dir/out.mp4" && "$data/conv" "$src" -oac mp3lame -lameopts preset=320 -ovc lavc \
    -lavcopts vcodec=mpeg4:vbitrate=1200 -of avi -o "$dir/out.mp4"; }
movs=() mp4s=() ratios=() cpuRatios=()
for ((i = 0; i < runs; i++)); do
    read -r mw mc < <(measure mov)
    read -r hw hc < <(measure mp4hd)
    movs+=("$mw") mp4s+=("$hw") ratios+=("$(ratio "$mw" "$hw")") cpuRatios+=("$(ratio "$mc" "$hc")")
done
settings=$(grep -o 'H264Preset = QStringLiteral("[a-z]*")\|H264Quality = QStringLiteral("[0-9]*")' \
    "$(dirname "$0")/../tools/adapterplan.cpp" | sed 's/.*("\(.*\)")/\1/' | paste -sd' ')
printf 'MOV (%s) %.2f s, MP4 (HD) %.2f s: ratio %.2f, in processor time %.2f (goal <= 3)\n' \
    "$settings" "$(median "${movs[@]}")" "$(median "${mp4s[@]}")" "$(median "${ratios[@]}")" \
    "$(median "${cpuRatios[@]}")"
