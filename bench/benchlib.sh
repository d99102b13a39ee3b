# Shared by the bench_*.sh scripts (sourced, with the build folder as $1): the adapters' folder,
# a scratch folder removed at exit, and timing.
build=$(cd "${1:-build}" && pwd)
data="$build/data"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Runs "$@" quietly; prints its wall time and its processor time (user + system, children
# included) in seconds. Wall time is what a user waits; processor time stays steadier on a busy
# machine.
measure() {
    local TIMEFORMAT='%R %U %S' t
    if ! t=$({ time "$@" >/dev/null 2>&1; } 2>&1); then
        echo "$(basename "$0"): failed: $*" >&2
        return 1
    fi
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
