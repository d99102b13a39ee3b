#!/usr/bin/env bash
# Installs what is missing, builds, runs every test; then runs them once more under
# AddressSanitizer and UndefinedBehaviorSanitizer (skip with VELKARIN_NO_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

if [[ "${VELKARIN_NO_SANITIZE:-0}" != 1 ]]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKARIN_SANITIZE=ON >/dev/null
    cmake --build build-sanitize
    # The Debian package is built once, by the first pass.
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 VELKARIN_SKIP_PACKAGE_BUILD=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
fi
