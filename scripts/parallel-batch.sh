#!/usr/bin/env bash
# Spreads a batch over several machines with GNU parallel: one `velkarin --batch` per file, every
# output collected into one folder.
#
# usage: parallel-batch.sh [-S LOGINS] [-c] [-v VELKARIN] -o FOLDER [velkarin options] -- FILE...
#        (no FILE after --: one file name per line on standard input)
#   -S LOGINS    the machines, as GNU parallel's --sshlogin takes them ("4/alice@big,2/small,:");
#                N/ is the number of files converted at once there. Default ":", this machine.
#   -c           copy mode, for machines that share no folder: each input is copied to the machine
#                that converts it and the output copied back (rsync over ssh). Without -c every
#                machine must see the inputs and FOLDER at the same paths (NFS, SMB).
#   -v VELKARIN  the program on the machines (default: velkarin, found on PATH there).
#   -o FOLDER    where the outputs are collected.
# Exit status: 0 all converted, 1 some file failed (its velkarin output says why), 2 bad usage.
set -euo pipefail

usage() {
    sed -n '5,14s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

logins=":" copy=0 velkarin=velkarin output=""
# The script's own options are single letters; velkarin's all begin with "--".
while (($# > 0)); do
    case $1 in
    -S) (($# > 1)) || usage; logins=$2; shift 2 ;;
    -v) (($# > 1)) || usage; velkarin=$2; shift 2 ;;
    -o) (($# > 1)) || usage; output=$2; shift 2 ;;
    -c) copy=1; shift ;;
    --*) break ;;
    *) usage ;;
    esac
done
[[ -n "$output" ]] || usage

options=()
while (($# > 0)) && [[ "$1" != "--" ]]; do
    case $1 in
    --batch | --dry-run | --output) echo "parallel-batch: $1 is set by this script" >&2; exit 2 ;;
    esac
    options+=("$1")
    shift
done
(($# > 0)) || usage
shift
files=("$@")
((${#files[@]} > 0)) || mapfile -t files
((${#files[@]} > 0)) || { echo "parallel-batch: no input files" >&2; exit 2; }
if ! command -v parallel >/dev/null; then
    echo "parallel-batch: GNU parallel is not installed" >&2
    exit 2
fi

mkdir -p "$output"
output=$(cd "$output" && pwd)
# The file list goes through a file, NUL-separated: any name, any number of names.
stage=$(mktemp -d "$output/.parallel-batch.XXXXXX")
trap 'rm -rf "$stage"' EXIT
list="$stage/files"
for file in "${files[@]}"; do
    [[ -f "$file" ]] || { echo "parallel-batch: no such file: $file" >&2; exit 2; }
    printf '%s\0' "$(realpath "$file")" >>"$list"
done

# --tag prefixes each line of a job's output with its file; output stays grouped per job.
run=(parallel --will-cite -0 --tag --sshlogin "$logins")

if ((copy == 0)); then
    # Every job writes straight into the shared folder. The program claims each output name by
    # creating it exclusively, so two machines never take the same name.
    status=0
    "${run[@]}" --arg-file "$list" -q "$velkarin" --batch "${options[@]}" --output "$output" '{}' \
        || status=$?
    exit $((status == 0 ? 0 : 1))
fi

# Copy mode. Each file gets a folder of its own under the stage, the same relative path on every
# machine (below the login folder there, below FOLDER here): stage/N/name links to the input and
# the output goes to stage/N/out, so equal names from different folders never meet.
cd "$output"
rel=$(basename "$stage")
jobs="$stage/jobs"
n=0 sources=()
while IFS= read -r -d '' file; do
    n=$((n + 1)) sources[n]=$file
    mkdir "$stage/$n"
    ln -s "$file" "$stage/$n/$(basename "$file")"
    printf '%s\0' "$rel/$n/$(basename "$file")" >>"$jobs"
done <"$list"

# rsync -L copies what the link points to; --cleanup removes each copied input when its job ends.
status=0
"${run[@]}" --arg-file "$jobs" --rsync-opts -rLDzR \
    --transferfile '{}' --return '{//}/out' --cleanup \
    -q "$velkarin" --batch "${options[@]}" --output '{//}/out' '{}' || status=$?

# GNU parallel can report a remote job as done when nothing ran there (a login without SHELL),
# so a job folder without an output counts as a failure whatever the exit status said.
for ((k = 1; k <= n; k++)); do
    outputs=("$stage/$k"/out/*)
    if [[ ! -f "${outputs[0]}" ]]; then
        echo "parallel-batch: no output came back for ${sources[k]}" >&2
        status=1
    fi
done
# Collect into FOLDER under the name the program chose; a name already there gets -2, -3, ...
# as the program itself would do. A hard link claims the name at once and never replaces a file;
# where the file system has none, a move that never replaces. What cannot be moved is kept.
kept=0
for out in "$stage"/*/out/*; do
    [[ -f "$out" ]] || continue
    name=$(basename "$out") stem=${name%.*} ext=""
    [[ "$name" == *.* ]] && ext=.${name##*.}
    target="$output/$name"
    for ((k = 2; ; k++)); do
        [[ -e "$target" || -L "$target" ]] || break
        target="$output/$stem-$k$ext"
    done
    if ln "$out" "$target" 2>/dev/null; then
        rm "$out"
    elif ! mv -n "$out" "$target" 2>/dev/null || [[ -e "$out" ]]; then
        echo "parallel-batch: could not move $out into $output" >&2
        kept=1
    fi
done
if ((kept)); then
    trap - EXIT
    status=1
fi
# The returned output folders stay on the other machines until this sweep. It runs from inside
# the stage, where it finds nothing on this machine (":"): the stage here goes with the EXIT trap,
# or stays when something in it could not be moved.
(cd "$stage" && parallel --will-cite --nonall --sshlogin "$logins" rm -rf "$rel") || true
exit $((status == 0 ? 0 : 1))
