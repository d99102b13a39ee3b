#!/usr/bin/env bash
# The bash completion over command lines as bash splits them: option names, the words an option
# takes, folders for a folder, files elsewhere, and every option the program's help names.
# Usage: tst_completion.sh COMPLETION_FILE VELKARIN
set -euo pipefail
# shellcheck source=/dev/null
source "$1"
velkarin=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir "my folder" other
touch -- "my clip.flv" "--odd.flv"
failures=0

# compopt works only while readline completes; here it notes what the completion asked for.
compopt() { asked+=" $*"; }

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Completes the last word into $offered, sorted, ";" between words; the words as bash passes
# them ("--format=m" is "--format" "=" "m").
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    asked=
    _velkarin
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd';')
}

expect() { # description "word;word..." words of the command line...
    local what=$1 expected
    expected=$(tr ';' '\n' <<<"$2" | sort | paste -sd';')
    shift 2
    offers "$@"
    [[ "$offered" == "$expected" ]] || fail "$what: offered '$offered', expected '$expected'"
}

formats="rmvb;rm;mpg;avi;mp4hd;mov;mp4phone;3gp;mp3;mp4;mp4-hevc;webm;webm-vp9;mkv;copy-mkv;copy-mp4"
formats+=";m4a;opus;flac;phone;tv;web"
expect "format words" "$formats" velkarin --batch --format ""
expect "format words after =" "$formats" velkarin --format =
expect "format words from m" "mpg;mp4hd;mov;mp4phone;mp3;mp4;mp4-hevc;mkv;m4a" velkarin --format = m
expect "quality words" "small;good;high;best" velkarin --dry-run --quality ""
# The shipped profiles, as the completion offers them.
shipped=$(cd "$(dirname "$0")/../../resources/profiles" && ls -- *.json | sed 's/\.json$//' | sort | paste -sd' ')
offers velkarin --format ""
completed=$(tr ';' '\n' <<<"$offered" | grep -vxE 'rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3' | sort | paste -sd' ')
[[ "$completed" == "$shipped" ]] || fail "profiles offered: '$completed', shipped: '$shipped'"
expect "an option from its start" "--channels" velkarin --batch --ch
expect "channels" "mono;stereo" velkarin --batch --channels ""
expect "size" "original" velkarin --dry-run --size o
expect "language" "zh;en" velkarin --lang ""
expect "progress" "json" velkarin --batch --progress ""
expect "a number offers nothing" "" velkarin --batch --vbitrate ""
expect "files and folders" "my clip.flv;my folder" velkarin --batch my
[[ "$asked" == *"-o filenames"* ]] || fail "files are not completed as file names"
expect "only folders for --output" "my folder" velkarin --batch --output my
expect "only folders for --home" "my folder;other" velkarin --home ""
expect "files after --" "--odd.flv" velkarin --batch -- --o

# Every option the help names.
help_options=$("$velkarin" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u | paste -sd' ')
offers velkarin -
for option in $help_options; do
    [[ ";$offered;" == *";$option;"* ]] || fail "$option is not completed"
done
[[ $(wc -w <<<"$help_options") -ge 19 ]] || fail "the help names too few options: $help_options"

((failures == 0)) && echo "completion: all checks passed"
exit $((failures > 0))
