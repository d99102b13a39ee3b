#!/usr/bin/env bash
# An encoder line that never ends, through an adapter: a stand-in FFmpeg (the fake encoder)
# prints LINE_MB megabytes without a line end and fails. The adapter's time and peak memory
# against the stand-in writing the same bytes straight to /dev/null; the adapter's cost should
# grow with the line's length, its memory not at all. Usage: bench_longline.sh BUILD
# (LINE_MB="25 100" by default)
set -euo pipefail
source "$(dirname "$0")/benchlib.sh"
sizes=${LINE_MB:-25 100}
fake="$build/tests/fakes/fake_encoder"
[[ -x $fake ]] || { echo "build the fake_encoder target first" >&2; exit 1; }
ln -s "$fake" "$dir/ffmpeg"
: >"$dir/in.wav"

peak() { # wall seconds and peak resident kB of "$@", whatever its exit status
    /usr/bin/time -f '%e %M' -o "$dir/time" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$dir/time"
}

printf '%8s %10s %10s %8s %12s\n' line_MB adapter_s direct_s ratio adapter_kB
for mb in $sizes; do
    head -c "$((mb * 1000000))" /dev/zero | tr '\0' 'x' >"$dir/line"
    read -r direct _ < <(peak "$fake" --print-file "$dir/line")
    read -r adapter kb < <(VELKARIN_FFMPEG="$dir/ffmpeg" \
        VELKARIN_FAKE_ARGS=$'--print-file\n'"$dir/line"$'\n--exit\n1' \
        peak "$data/coder" -i "$dir/in.wav" -y -vn "$dir/out.mp3")
    printf '%8s %10.2f %10.2f %8.1f %12s\n' "$mb" "$adapter" "$direct" \
        "$(ratio "$adapter" "$(awk -v d="$direct" 'BEGIN { print (d < 0.01 ? 0.01 : d) }')")" "$kb"
    rm -f "$dir/line"
done
echo "goal: adapter time linear in the line's length, peak memory the same for every length"
