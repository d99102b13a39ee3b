#!/usr/bin/env bash
# Builds the Debian package OUTPUT/velkarin_<version>_<arch>.deb from debian/ (OUTPUT is
# build-package/ unless named; install it with sudo apt install ./build-package/velkarin_*.deb)
# and checks it with lintian, which must report no error and no warning.
# Usage: scripts/package.sh [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh dpkg-dev debhelper file lintian

version=$(dpkg-parsechangelog -S Version)
out=$(realpath -m "${1:-build-package}")
copy=$out/velkarin-$version
rm -rf "$copy" "$out"/velkarin{,-dbgsym}_"${version}"_*
mkdir -p "$copy"
# dpkg-buildpackage writes the package beside the source tree, so it builds a copy of the tree:
# without .git, what .gitignore leaves out (the build folders) and the output folder itself.
rsync -a --exclude=/.git --exclude="/$(realpath -m --relative-to=. "$out")" \
    --filter=':- .gitignore' ./ "$copy/"
# ccache, where there is one, keeps a repeated build short; CMake reads the launcher from here.
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
(cd "$copy" && dpkg-buildpackage -us -uc -b)
rm -rf "$copy"

deb=$out/velkarin_${version}_$(dpkg --print-architecture).deb
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
lintian --fail-on error,warning --display-info "${deb%.deb}.changes"
