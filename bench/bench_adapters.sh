#!/usr/bin/env bash
# The adapters against the same work done by calling ffmpeg directly: for each format, paired runs
# on a 60-second 640x360 clip, median of adapter time / direct time. Usage: bench_adapters.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
data="$build/data"
pairs=${PAIRS:-3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/out" "$dir/work"

src="$dir/clip.flv"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25:duration=60 \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=60 -ac 2 -shortest \
    -c:v flv1 -c:a libmp3lame "$src"
tmp="$dir/work/tmp.mp4"
out="$dir/out/clip-1"
pad16='pad=ceil(iw/16)*16:ceil(ih/16)*16:(ow-iw)/2:(oh-ih)/2'
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

stage1_conv=("$data/conv" "$src" -oac mp3lame -lameopts preset=320 -ovc lavc
    -lavcopts vcodec=mpeg4:vbitrate=1200 -of avi -o "$tmp")
stage1_ff=("${ff[@]}" -i "$src" -c:v mpeg4 -b:v 1200000 -c:a libmp3lame -b:a 320k -f avi "$tmp")

# Each format: the adapter commands and the direct ones, as bash code run in a subshell.
adapter() {
    case $1 in
    rmvb) "${stage1_conv[@]}" && "$data/coder" -i "$tmp" -y -vcodec rv10 -b 1200k -f rm -ab 128k -ac 2 "$out.rmvb" ;;
    rm) "${stage1_conv[@]}" && "$data/coder" -i "$tmp" -y -vcodec rv10 -b 1200k -f rm -ab 128k -ac 2 "$out.rm" ;;
    mpg | avi) "$data/conv" "$src" -oac lavc -lavcopts acodec=mp2:abitrate=64 -ovc lavc \
        -lavcopts vcodec=mpeg1video:vbitrate=600:vpass=1 -ofps 24 -of lavf -lavfopts format=yuv4mpeg \
        -o "$out.$1" ;;
    mp4hd) "$data/conv" "$src" -oac mp3lame -lameopts preset=320 -ovc lavc \
        -lavcopts vcodec=mpeg4:vbitrate=1200 -of avi -o "$out.mp4" ;;
    mov) "${stage1_conv[@]}" && "$data/coder" -i "$tmp" -y -ac 2 -ar 48000 -ab 128k "$out.mov" ;;
    mp4phone | 3gp)
        local ext=mp4; [[ $1 == 3gp ]] && ext=3gp
        "${stage1_conv[@]}" && "$data/coder2" -i "$tmp" -y -s 320x240 -vcodec mpeg4 -acodec amr_nb \
            -ac 1 -ar 8000 -ab 12.2k "$out.$ext" ;;
    mp3) "$data/coder" -i "$src" -y -vn -ar 48000 -ab 320k -ac 2 "$out.mp3" ;;
    esac
}
direct() {
    case $1 in
    rmvb | rm) "${stage1_ff[@]}" && "${ff[@]}" -i "$tmp" -c:v rv10 -b:v 1200000 -vf "$pad16" \
        -b:a 128k -ac 2 -f rm "$out.$1" ;;
    mpg | avi)
        local mux=mpeg; [[ $1 == avi ]] && mux=avi
        "${ff[@]}" -i "$src" -c:v mpeg1video -b:v 600000 -r 24 -c:a mp2 -b:a 64k \
            -af 'aformat=sample_rates=32000|44100|48000' -f $mux "$out.$1" ;;
    mp4hd) "${ff[@]}" -i "$src" -c:v mpeg4 -b:v 1200000 -c:a libmp3lame -b:a 320k -f avi "$out.mp4" ;;
    mov) "${stage1_ff[@]}" && "${ff[@]}" -i "$tmp" -vf 'pad=ceil(iw/2)*2:ceil(ih/2)*2:(ow-iw)/2:(oh-ih)/2' \
        -ar 48000 -b:a 128k -ac 2 -f mov "$out.mov" ;;
    mp4phone | 3gp) "${stage1_ff[@]}" && "${ff[@]}" -i "$tmp" -c:v mpeg4 -vf scale=320:240 \
        -c:a amr_nb -ar 8000 -b:a 12200 -ac 1 -f 3gp "$out.$1" ;;
    mp3) "${ff[@]}" -i "$src" -vn -ar 48000 -b:a 320k -ac 2 -f mp3 "$out.mp3" ;;
    esac
}

seconds() { # runs "$@" quietly, prints its wall time
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "bench_adapters: failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-9s %10s %10s %8s\n' format adapter_s direct_s ratio
for format in rmvb rm mpg avi mp4hd mov mp4phone 3gp mp3; do
    ratios=() as=() ds=()
    for ((i = 0; i < pairs; i++)); do
        # Alternate the order so that neither side always runs on a warm cache.
        if ((i % 2 == 0)); then
            a=$(seconds adapter $format); d=$(seconds direct $format)
        else
            d=$(seconds direct $format); a=$(seconds adapter $format)
        fi
        as+=("$a") ds+=("$d") ratios+=("$(awk -v a="$a" -v d="$d" 'BEGIN { printf "%.4f", a / d }')")
    done
    printf '%-9s %10.2f %10.2f %8.3f\n' "$format" "$(median "${as[@]}")" "$(median "${ds[@]}")" \
        "$(median "${ratios[@]}")"
done
echo "goal: ratio <= 1.03"
