#!/usr/bin/env bash
# Builds the Debian package build-package/velkarin_<version>_<arch>.deb (install it with
# sudo apt install ./build-package/velkarin_*.deb) and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh dpkg-dev file lintian

# Debian's hardening flags, as a Debian build would set them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DVELKARIN_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package
rm -f build-package/velkarin_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/velkarin_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
lintian --fail-on error --display-info "$deb"
