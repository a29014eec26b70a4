#!/usr/bin/env bash
# Reads Tarvel's Tiled exports with the loaders game developers use: tmx-parser, Excalibur's
# Tiled plugin (strict), Phaser's Tiled JSON parser and Debian's libtiled, every layer's gids
# against the work file and the keyed tiles' pixels. Needs `scripts/install-deps.sh loaders`.
#
#     tests/loaders/run.sh [BUILD_DIR]        (default build/, which holds tarvel-tool)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
out=$build/loaders
# What the lockfile's packages ask for (Debian 12's own Node.js is 18).
if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
    echo "tests/loaders needs Node.js 20 or later, not $(node --version)." >&2
    exit 1
fi
rm -rf "$out/exports"
mkdir -p "$out"
mkdir -p -m 700 "$out/runtime"

# libtiled is Qt 5's: its check is a program of its own, outside Tarvel's Qt 6 build.
cmake -S "$here/libtiled" -B "$out/libtiled" -G Ninja >/dev/null
cmake --build "$out/libtiled" >/dev/null

node "$here/loaders.mjs" "$build/src/tools/tarvel-tool" "$out/exports"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$out/runtime" "$out/libtiled/libtiledcheck" \
    "$out/exports/libtiled-expected.json"
