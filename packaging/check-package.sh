#!/usr/bin/env bash
# Builds the Debian package in a build folder and checks it as it installs: unpacked into
# a scratch folder, it holds what a desktop needs, its programs find their libraries
# without the build tree, and its tarvel-tool shows its help.
# Usage: packaging/check-package.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
rm -f "$build"/tarvel_*.deb
if ! log=$(cd "$build" && cpack -G DEB 2>&1); then
    echo "$log"
    exit 1
fi
deb=$(echo "$build"/tarvel_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for file in usr/bin/tarvel usr/bin/tarvel-tool usr/share/applications/tarvel.desktop \
    usr/share/mime/packages/tarvel.xml usr/share/icons/hicolor/48x48/apps/tarvel.png; do
    if [ ! -e "$root/$file" ]; then
        echo "The package lacks /$file"
        exit 1
    fi
done
for program in "$root"/usr/bin/*; do
    if readelf -d "$program" | grep 'R\(UN\)\?PATH' >/dev/null; then
        echo "$(basename "$program") looks for libraries in a folder of its own"
        exit 1
    fi
    if ldd "$program" | grep 'not found' >/dev/null; then
        ldd "$program" | grep 'not found'
        exit 1
    fi
done
"$root/usr/bin/tarvel-tool" --help | grep '^Usage:' >/dev/null
echo "$(basename "$deb"): unpacked, its tarvel-tool --help runs"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
