#!/usr/bin/env bash
# scripts/parallel-batch.sh on this machine: GNU parallel with local slots over a shared folder,
# then copy mode with one more "machine" reached through a stand-in ssh (a folder as its home),
# so that the rsync transfer, return, collection and clean-up all run for real.
# Usage: tst_parallelbatch.sh VELKARIN
set -euo pipefail
velkarin=$(realpath "$1")
script=$(dirname "$(realpath "$0")")/../../scripts/parallel-batch.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VELKARIN_WORK_DIR="$dir/work"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Footage-like one-second clips; c1 twice (two folders), and a name a shell would mangle.
clip() {
    mkdir -p "$(dirname "$2")"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=1" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" \
        -vf "noise=alls=40:allf=t+u:all_seed=$1" -c:v flv1 -q:v 4 -c:a libmp3lame -shortest "$2"
}
clip 1 "$dir/in/a/c1.flv"
clip 2 "$dir/in/a/c2.flv"
clip 3 "$dir/in/b/c1.flv"
clip 4 "$dir/in/b/it's a \$clip.flv"
inputs=("$dir/in/a/c1.flv" "$dir/in/a/c2.flv" "$dir/in/b/c1.flv" "$dir/in/b/it's a \$clip.flv")

# The folder holds exactly the expected outputs: per stem "count", nothing else (no stage folder,
# no temporary or claimed-but-empty file), each a valid file of the format.
expect_outputs() { # folder extension streams(ffprobe codec names, comma-joined) stem=count...
    local folder=$1 ext=$2 streams=$3 total=0
    shift 3
    for pair in "$@"; do
        local stem=${pair%=*} count=${pair##*=} found
        found=$(find "$folder" -maxdepth 1 -name "$stem-*$ext" | wc -l)
        ((found == count)) || fail "$folder: $found outputs of $stem, expected $count"
        total=$((total + count))
    done
    local all
    all=$(find "$folder" -mindepth 1 | wc -l)
    ((all == total)) || fail "$folder holds $all entries, expected $total: $(ls -A "$folder")"
    local file
    for file in "$folder"/*"$ext"; do
        local codecs duration
        codecs=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$file" | paste -sd,)
        duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
        [[ "$codecs" == "$streams" ]] || fail "$file: streams $codecs, expected $streams"
        awk -v d="$duration" 'BEGIN { exit !(d > 0.8 && d < 1.3) }' ||
            fail "$file: duration $duration, expected about 1 s"
    done
}

# 1. Shared folder, two local slots, a two-stage format (two intermediates at once). A file that
#    is not media fails alone: the others arrive, the exit status says so.
echo "not a video" >"$dir/in/broken.flv"
status=0
"$script" -S 2/: -v "$velkarin" -o "$dir/shared" --format 3gp -- \
    "${inputs[@]}" "$dir/in/broken.flv" >"$dir/shared.log" 2>&1 || status=$?
((status == 1)) || fail "shared: exit status $status with a broken input, expected 1"
grep -q "broken.flv" "$dir/shared.log" || fail "shared: the failing file is not named"
expect_outputs "$dir/shared" .3gp mpeg4,amr_nb c1=2 c2=1 "it's a \$clip=1"

# 2. Copy mode: this machine plus machine-b, which shares nothing; names read from stdin.
cat >"$dir/ssh" <<'EOF'
#!/bin/sh
# ssh HOST COMMAND...: runs COMMAND in $FAKE_SSH_ROOT/HOST, which serves as that machine's home;
# HOME and SHELL are set as sshd sets them, except on the host "noshell", a login without SHELL,
# where GNU parallel's remote wrapper runs nothing and still reports success.
while [ $# -gt 0 ]; do
    case $1 in -p | -l | -S | -o) shift 2 ;; -*) shift ;; *) break ;; esac
done
host=$1
shift
[ "$1" = "--" ] && shift
shell=/bin/sh
[ "$host" = noshell ] && shell=
mkdir -p "$FAKE_SSH_ROOT/$host" && cd "$FAKE_SSH_ROOT/$host" && HOME=$PWD SHELL=$shell exec /bin/sh -c "$*"
EOF
chmod +x "$dir/ssh"
status=0
printf '%s\n' "${inputs[@]}" | FAKE_SSH_ROOT="$dir/machines" PARALLEL_SSH="$dir/ssh" \
    "$script" -c -S 1/:,2/machine-b -v "$velkarin" -o "$dir/copied" --format mp3 -- \
    >"$dir/copied.log" 2>&1 || status=$?
((status == 0)) || { fail "copy: exit status $status"; cat "$dir/copied.log" >&2; }
expect_outputs "$dir/copied" .mp3 mp3 c1=2 c2=1 "it's a \$clip=1"
# machine-b converted some of them (it has two of the three slots), and kept none of its copies.
grep -q "into $dir/machines/machine-b/" "$dir/copied.log" ||
    fail "copy: machine-b converted nothing"
left=$(find "$dir/machines/machine-b" -name '.parallel-batch*' | wc -l)
((left == 0)) || fail "copy: machine-b keeps $left staging folders"

# 3. A machine whose jobs come back "done" with no output: those files are failures, named.
status=0
FAKE_SSH_ROOT="$dir/machines" PARALLEL_SSH="$dir/ssh" "$script" -c -S 1/noshell -v "$velkarin" \
    -o "$dir/lost" --format mp3 -- "${inputs[1]}" >"$dir/lost.log" 2>&1 || status=$?
((status == 1)) || fail "no output: exit status $status, expected 1"
grep -qF "no output came back for ${inputs[1]}" "$dir/lost.log" ||
    fail "no output: the file is not named: $(cat "$dir/lost.log")"

if ((failures > 0)); then
    echo "tst_parallelbatch: $failures failed" >&2
    exit 1
fi
echo "tst_parallelbatch: passed"
