#!/usr/bin/env bash
# Installs what is missing, builds Tarvel and starts the editor (arguments go to it, so
# `./run.sh FILE.wok` opens that work file). The editor runs in the folder run.sh was
# started from, so that relative names mean what they meant there.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")"
root=$PWD
scripts/install-deps.sh
echo "Building into build/ ..."
scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/src/app/tarvel, but there is no display to show it on."
    echo "Run ./run.sh from a desktop session (or under xvfb-run for a virtual one)."
    exit 1
fi
echo "Starting Tarvel"
cd "$here"
exec "$root/build/src/app/tarvel" "$@"
