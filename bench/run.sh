#!/usr/bin/env bash
# Builds and runs every benchmark: the bench_* programs, then the bench_*.sh scripts.
# Each prints its figures and its ratio against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake --build build --target benchmarks
export QT_QPA_PLATFORM=offscreen
# The programs by their sources' names: the build folder also holds CMake's own folders
# (bench_*_autogen), which are no programs.
for source in bench/bench_*.cpp; do
    name=$(basename "$source" .cpp)
    echo "== $name"
    "build/bench/$name"
done
for script in bench/bench_*.sh; do
    [[ -f "$script" ]] || continue
    echo "== $(basename "$script")"
    bash "$script" build
done
