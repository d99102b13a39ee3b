#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb: docs/window.png, docs/options.png and
# docs/feedback.png in Chinese, docs/window-en.png in English, and the window during and after a
# real batch (window-running, window-failed) in both (pass "all" for every English one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target screenshots conv coder coder2

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for language in zh en; do
    xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
        ./build/scripts/screenshots/screenshots "$shots" "$language" "$PWD/build/data"
done
cp "$shots"/window.png "$shots"/options.png "$shots"/feedback.png "$shots"/window-en.png \
    "$shots"/window-running.png "$shots"/window-failed.png "$shots"/window-running-en.png \
    "$shots"/window-failed-en.png docs/
if [[ "${1:-}" == all ]]; then
    cp "$shots"/options-en.png "$shots"/feedback-en.png docs/
fi
