#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb: docs/window.png, docs/options.png and
# docs/feedback.png in Chinese, docs/window-en.png in English (pass "all" for every English one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target screenshots

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for language in zh en; do
    xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
        ./build/scripts/screenshots/screenshots "$shots" "$language"
done
cp "$shots"/window.png "$shots"/options.png "$shots"/feedback.png "$shots"/window-en.png docs/
if [[ "${1:-}" == all ]]; then
    cp "$shots"/options-en.png "$shots"/feedback-en.png docs/
fi
