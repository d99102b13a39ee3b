#!/usr/bin/env bash
# The adapters against the same work done by calling ffmpeg directly: for each format, paired runs
# on a 60-second 640x360 clip of footage-like video, median of adapter time / direct time. The
# direct runs use the very FFmpeg arguments the adapters build (caught once by a stand-in
# ffmpeg), so only the adapters' own cost is measured. Usage: bench_adapters.sh BUILD
# (PAIRS=3 CLIP_SECONDS=60 by default)
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
pairs=${PAIRS:-3}
length=${CLIP_SECONDS:-60}
mkdir -p "$dir/out" "$dir/work"

src="$dir/clip.mp4"
ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=$length,noise=alls=20:allf=t+u" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$length" -ac 2 -shortest \
    -c:v libx264 -preset ultrafast -crf 20 -c:a aac "$src"
tmp="$dir/work/tmp.mp4"
out="$dir/out/clip-1"

# The adapters never replace a file: each run starts with its outputs gone, as in the program.
stage1=(conv "$src" -oac mp3lame -lameopts preset=320 -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200
    -of avi -o "$tmp")
commands() { # the one or two adapter commands of a format, one per line, words tab-separated
    local IFS=$'\t'
    case $1 in
    rmvb | rm) echo "${stage1[*]}" && echo "coder	-i	$tmp	-y	-vcodec	rv10	-b	1200k	-f	rm	-ab	128k	-ac	2	$out.$1" ;;
    mpg | avi) echo "conv	$src	-oac	lavc	-lavcopts	acodec=mp2:abitrate=64	-ovc	lavc	-lavcopts	vcodec=mpeg1video:vbitrate=600:vpass=1	-ofps	24	-of	lavf	-lavfopts	format=yuv4mpeg	-o	$out.$1" ;;
    mp4hd) echo "conv	$src	-oac	mp3lame	-lameopts	preset=320	-ovc	lavc	-lavcopts	vcodec=mpeg4:vbitrate=1200	-of	avi	-o	$out.mp4" ;;
    mov) echo "${stage1[*]}" && echo "coder	-i	$tmp	-y	-ac	2	-ar	48000	-ab	128k	$out.mov" ;;
    mp4phone) echo "${stage1[*]}" && echo "coder2	-i	$tmp	-y	-s	320x240	-vcodec	mpeg4	-acodec	amr_nb	-ac	1	-ar	8000	-ab	12.2k	$out.mp4" ;;
    3gp) echo "${stage1[*]}" && echo "coder2	-i	$tmp	-y	-s	320x240	-vcodec	mpeg4	-acodec	amr_nb	-ac	1	-ar	8000	-ab	12.2k	$out.3gp" ;;
    mp3) echo "coder	-i	$src	-y	-vn	-ar	48000	-ab	320k	-ac	2	$out.mp3" ;;
    esac
}
clean() { rm -f "$tmp" "$dir"/out/* "$dir"/out/.[!.]* "$dir"/direct-*; }

# A stand-in ffmpeg that writes down its arguments (one per line) and fails.
cat >"$dir/catch-ffmpeg" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$@" >"$CATCH_TO"
exit 1
SCRIPT
chmod +x "$dir/catch-ffmpeg"

adapter() { # runs the format through the adapters
    local line words
    clean
    while IFS= read -r line; do
        IFS=$'\t' read -r -a words <<<"$line"
        "$data/${words[0]}" "${words[@]:1}" </dev/null || return 1
    done < <(commands "$1")
}
direct() { # runs the caught FFmpeg commands of the format
    local stage args
    clean
    for stage in 1 2; do
        [[ -f $dir/args-$1-$stage ]] || break
        mapfile -t args <"$dir/args-$1-$stage"
        ffmpeg "${args[@]}" || return 1
    done
}
catch() { # writes down the FFmpeg arguments of each stage of the format
    local stage=0 line words target
    rm -f "$dir/args-$1-"*
    while IFS= read -r line; do
        stage=$((stage + 1))
        clean
        ((stage == 1)) || : >"$tmp" # stage two's input must exist
        IFS=$'\t' read -r -a words <<<"$line"
        CATCH_TO="$dir/args-$1-$stage" VELKARIN_FFMPEG="$dir/catch-ffmpeg" \
            "$data/${words[0]}" "${words[@]:1}" >/dev/null 2>&1 || true
        # The partial file's name holds the adapter's pid: the direct run writes the
        # intermediate under its own name, a final file under a fixed one.
        target=${words[-1]}
        [[ $target == "$tmp" ]] || target="$dir/direct-$stage.${target##*.}"
        sed -i "\$s|.*|file:$target|" "$dir/args-$1-$stage"
    done < <(commands "$1")
}

printf '%-9s %10s %10s %8s\n' format adapter_s direct_s ratio
for format in rmvb rm mpg avi mp4hd mov mp4phone 3gp mp3; do
    catch $format
    ratios=() as=() ds=()
    for ((i = 0; i < pairs; i++)); do
        # Alternate the order so that neither side always runs on a warm cache.
        if ((i % 2 == 0)); then
            read -r a _ < <(measure adapter $format); read -r d _ < <(measure direct $format)
        else
            read -r d _ < <(measure direct $format); read -r a _ < <(measure adapter $format)
        fi
        as+=("$a") ds+=("$d") ratios+=("$(ratio "$a" "$d")")
    done
    printf '%-9s %10.2f %10.2f %8.3f\n' "$format" "$(median "${as[@]}")" "$(median "${ds[@]}")" \
        "$(median "${ratios[@]}")"
done
echo "goal: ratio <= 1.03"
