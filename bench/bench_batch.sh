#!/usr/bin/env bash
# Batch throughput on footage-like 640x360 clips (testsrc2 under strong temporal noise, H.264 at
# 2 Mbit/s as real 360p video has it, so that decoding costs what it does in practice, and AAC, in
# FLV; made once into BUILD/bench-media):
#   1. --jobs 1 against --jobs 2 and --jobs $(nproc) over BENCH_CLIPS clips of BENCH_CLIP_SECONDS
#      (default 8 of 60 s) for RMVB, MP3 and MPG: throughput ratios;
#   2. on one clip, for each two-stage format: --one-pass against FFmpeg run directly with the
#      arguments the adapter gives it, and for 3GP and RMVB against two stages (median of PAIRS).
#      MOV is left out unless BENCH_ONEPASS_FORMATS names it: its H.264 encode takes minutes a run
#      on 2 cores and is the same on both sides;
#   3. the picture of the one-pass and two-stage outputs against the source: SSIM and PSNR.
# A conversion that fails is reported with its reason in place of a figure. For quick runs:
# BENCH_CLIPS, BENCH_CLIP_SECONDS, BENCH_ROUNDS (of part 1, default 2), PAIRS (of part 2,
# default 3), BENCH_JOBS_FORMATS, BENCH_ONEPASS_FORMATS; BENCH_NOISE sets the noise strength.
# Usage: bench_batch.sh BUILD
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
velkarin="$build/velkarin"
clip_count=${BENCH_CLIPS:-8}
clip_seconds=${BENCH_CLIP_SECONDS:-60}
pairs=${PAIRS:-3}
rounds=${BENCH_ROUNDS:-2}
noise=${BENCH_NOISE:-40} # the noise filter's strength; 0 leaves the plain test picture
cores=$(nproc)
cache="$build/bench-media"
export VELKARIN_WORK_DIR="$dir/work"
log="$dir/log"

footage() { # footage N: the path of clip N, made on first use
    local path="$cache/footage-640x360-${clip_seconds}s-noise$noise-2M-$1.flv"
    if [[ ! -f "$path" ]]; then
        echo "(making $(basename "$path"), once)" >&2
        mkdir -p "$cache"
        ffmpeg -nostdin -loglevel error -y \
            -f lavfi -i "testsrc2=size=640x360:rate=25:duration=$clip_seconds" \
            -f lavfi -i "anoisesrc=color=pink:amplitude=0.2:r=44100:d=$clip_seconds:seed=$1" \
            -vf "noise=alls=$noise:allf=t+u:all_seed=$1,hue=h=$(($1 * 40))" -ac 2 \
            -c:v libx264 -preset superfast -b:v 2M -maxrate 2500k -bufsize 5M \
            -c:a aac -b:a 160k -shortest -f flv "$path.part"
        mv "$path.part" "$path"
    fi
    echo "$path"
}

# benchlib's measure, but keeping COMMAND's output for the reason of a failure.
seconds() { # seconds COMMAND...: runs COMMAND with its output in $log, prints its wall time;
    # its processor time (user + system, its children's included) goes to $dir/cpu
    local TIMEFORMAT='%R %U %S' status=0 real user sys
    { time "$@" >"$log" 2>&1; } 2>"$dir/time" || status=$?
    read -r real user sys <"$dir/time"
    awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }' >"$dir/cpu"
    echo "$real"
    return $status
}

mean() { printf '%s\n' "$@" | awk '{ sum += $1 } END { printf "%.4f", sum / NR }'; }

why() { # the cause of the last failure, from $log
    local line
    line=$(grep -m1 -E '^(conv|coder|coder2|velkarin): |larger than|Error|Invalid' "$log" || true)
    echo "failed: ${line:-$(tail -n1 "$log")}"
}

sources=()
for ((i = 1; i <= clip_count; i++)); do
    sources+=("$(footage "$i")")
done
clip=${sources[0]}
runs=0
out=""
new_out() { # a new output folder for the next run, in $out
    runs=$((runs + 1))
    out="$dir/run-$runs"
}
batch() { "$velkarin" --batch --output "$out" "$@"; }

echo "-- several files at once: $clip_count clips of ${clip_seconds}s, $cores cores"
echo "   mean of $rounds rounds, which alternate the order of the job counts so that other load"
echo "   weighs on each alike; load: the 1-minute load average once a format is done (above"
echo "   $cores, other programs share the cores)"
printf '%-6s %5s %9s %9s %10s %11s %6s\n' format jobs wall_s cpu_s converted throughput load
job_counts=(1 2)
((cores > 2)) && job_counts+=("$cores")
for format in ${BENCH_JOBS_FORMATS:-rmvb mp3 mpg}; do
    declare -A wall=() cpu=() failure=() converted=()
    for ((r = 0; r < rounds; r++)); do
        order=("${job_counts[@]}")
        ((r % 2 == 0)) || mapfile -t order < <(printf '%s\n' "${job_counts[@]}" | tac)
        for jobs in "${order[@]}"; do
            [[ -z "${failure[$jobs]:-}" ]] || continue
            new_out
            if t=$(seconds batch --format "$format" --jobs "$jobs" "${sources[@]}"); then
                wall[$jobs]+="$t " cpu[$jobs]+="$(<"$dir/cpu") "
                converted[$jobs]=$(find "$out" -type f -size +0 | wc -l)
            else
                failure[$jobs]=$(why)
            fi
            rm -rf "$out"
        done
    done
    load=$(cut -d' ' -f1 /proc/loadavg)
    base=""
    for jobs in "${job_counts[@]}"; do
        if [[ -n "${failure[$jobs]:-}" ]]; then
            printf '%-6s %5d %s\n' "$format" "$jobs" "${failure[$jobs]}"
            continue
        fi
        w=$(mean ${wall[$jobs]})
        ((jobs == 1)) && base=$w
        gain=-
        [[ -z "$base" ]] || gain=$(ratio "$base" "$w")
        printf '%-6s %5d %9.2f %9.2f %10s %10sx %6s\n' "$format" "$jobs" "$w" \
            "$(mean ${cpu[$jobs]})" "${converted[$jobs]}/$clip_count" "$gain" "$load"
    done
done
((cores > 2)) || echo "(jobs \$(nproc) = jobs 2 on this machine)"
echo "goal: throughput at 2 jobs on 2 cores >= 1.7x for rmvb and mp3, >= 1.0x for mpg"

# The adapter's own FFmpeg arguments, caught by a stand-in ffmpeg that records them and fails.
cat >"$dir/catch-ffmpeg" <<EOF
#!/bin/sh
printf '%s\0' "\$@" >"$dir/ffmpeg-args"
exit 1
EOF
chmod +x "$dir/catch-ffmpeg"
direct_args=()
catch_direct_args() { # catch_direct_args FORMAT: the one-pass FFmpeg run, writing to $dir/direct
    rm -f "$dir/ffmpeg-args"
    new_out
    VELKARIN_FFMPEG="$dir/catch-ffmpeg" batch --one-pass --format "$1" "$clip" >/dev/null 2>&1 ||
        true
    [[ -f "$dir/ffmpeg-args" ]] || return 1
    mapfile -d '' -t direct_args <"$dir/ffmpeg-args"
    local last=${direct_args[-1]}
    direct_args[-1]="file:$dir/direct.${last##*.}"
}
direct() { ffmpeg "${direct_args[@]}"; }

declare -A kept # format/variant -> an output kept for the quality comparison
echo "-- one pass, one ${clip_seconds}-s clip, median of $pairs; ratios of wall time and, less"
echo "   swayed by other load, of processor time"
printf '%-9s %9s %9s %10s %18s %18s\n' format direct_s onepass_s twostage_s \
    "onepass/direct" "onepass/twostage"
printf '%-9s %9s %9s %10s %18s %18s\n' "" "" "" "" "wall   cpu" "wall   cpu"
for format in ${BENCH_ONEPASS_FORMATS:-rmvb rm mp4phone 3gp}; do
    variants=(direct onepass)
    [[ "$format" == 3gp || "$format" == rmvb ]] && variants+=(twostage)
    if ! catch_direct_args "$format"; then
        printf '%-9s could not catch the adapter'"'"'s ffmpeg arguments\n' "$format"
        continue
    fi
    declare -A times=() cpus=() failure=()
    for ((p = 0; p < pairs; p++)); do
        # Rotate the order so that no variant always runs first on a cold cache.
        for ((v = 0; v < ${#variants[@]}; v++)); do
            variant=${variants[(v + p) % ${#variants[@]}]}
            case $variant in
            direct) command=(direct) ;;
            onepass) command=(batch --one-pass --format "$format" "$clip") ;;
            twostage) command=(batch --format "$format" "$clip") ;;
            esac
            new_out
            if t=$(seconds "${command[@]}"); then
                times[$variant]+="$t " cpus[$variant]+="$(<"$dir/cpu") "
                [[ $variant == direct ]] || kept[$format/$variant]=$(find "$out" -type f)
            else
                failure[$variant]=$(why)
            fi
        done
    done
    if ((${#failure[@]} > 0)); then
        for variant in "${!failure[@]}"; do
            printf '%-9s %s: %s\n' "$format" $variant "${failure[$variant]}"
        done
        continue
    fi
    d=$(median ${times[direct]}) o=$(median ${times[onepass]}) s="-" os="-"
    oc=$(median ${cpus[onepass]})
    od="$(ratio "$o" "$d") $(ratio "$oc" "$(median ${cpus[direct]})")"
    if [[ -n "${times[twostage]:-}" ]]; then
        s=$(median ${times[twostage]})
        os="$(ratio "$o" "$s") $(ratio "$oc" "$(median ${cpus[twostage]})")"
        s=$(printf '%.2f' "$s")
    fi
    printf '%-9s %9.2f %9.2f %10s %18s %18s\n' "$format" "$d" "$o" "$s" "$od" "$os"
done
echo "goal: onepass/direct <= 1.10; onepass/twostage <= 0.5 for 3gp and rmvb"

frame_size() { # WxH of a file's first video stream
    ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1"
}

compare() { # compare OUTPUT SKIP_OUTPUT SKIP_SOURCE [INPUT_OPTIONS...]: "SSIM PSNR" of the pictures
    # after skipping frames at the start of either, at OUTPUT's size
    local file=$1 skip_out=$2 skip_src=$3 w h sw sh crop=""
    shift 3
    IFS=x read -r w h < <(frame_size "$file")
    IFS=x read -r sw sh < <(frame_size "$clip")
    # A frame padded up to the encoder's block size is compared without its bars.
    if ((w >= sw && h >= sh && w - sw < 16 && h - sh < 16)); then
        crop="crop=$sw:$sh,"
        w=$sw h=$sh
    fi
    local from0="setpts=PTS-STARTPTS,trim=start_frame" again="setpts=PTS-STARTPTS"
    ffmpeg -nostdin -hide_banner -nostats "$@" -i "$file" "$@" -i "$clip" -lavfi \
        "[0:v]${crop}format=yuv420p,$from0=$skip_out,$again,split[o1][o2];
         [1:v]scale=$w:$h,format=yuv420p,$from0=$skip_src,$again,split[s1][s2];
         [o1][s1]ssim;[o2][s2]psnr" -f null - 2>&1 |
        awk '/SSIM /{ for (i = 1; i <= NF; i++) if ($i ~ /^All:/) ssim = substr($i, 5) }
             /PSNR /{ for (i = 1; i <= NF; i++) if ($i ~ /^average:/) psnr = substr($i, 9) }
             END { printf "%s %s\n", ssim, psnr }'
}

quality() { # quality OUTPUT: "SSIM PSNR OFFSET" against the source, frames lined up first
    # An output may begin with a repeated frame or two (the source's first time stamp is not 0),
    # and a picture one frame off scores as a poor one: the offset that matches best on the first
    # four seconds is the one compared (positive: the output's first frames skipped).
    local best="" best_psnr=-1 offset ssim psnr
    for offset in -2 -1 0 1 2 3 4; do
        read -r ssim psnr < <(compare "$1" $((offset > 0 ? offset : 0)) \
            $((offset < 0 ? -offset : 0)) -t 4)
        if awk -v a="$psnr" -v b="$best_psnr" 'BEGIN { exit !(a > b) }'; then
            best=$offset best_psnr=$psnr
        fi
    done
    read -r ssim psnr < <(compare "$1" $((best > 0 ? best : 0)) $((best < 0 ? -best : 0)))
    echo "$ssim $psnr $best"
}

echo "-- picture against the source (SSIM 0..1, PSNR dB; higher is closer)"
printf '%-9s %9s %9s %12s %12s %7s\n' format variant SSIM PSNR_dB size offset
for format in 3gp rmvb; do
    for variant in onepass twostage; do
        file=${kept[$format/$variant]:-}
        if [[ -z "$file" ]]; then
            printf '%-9s %9s %s\n' "$format" $variant "no output"
            continue
        fi
        read -r ssim psnr offset < <(quality "$file")
        printf '%-9s %9s %9s %12s %12s %7s\n' "$format" $variant "$ssim" "$psnr" \
            "$(frame_size "$file")" "$offset"
    done
done
