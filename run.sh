#!/usr/bin/env bash
# Installs what is missing, builds Tarvel and starts the editor (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
echo "Building into build/ ..."
scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/src/app/tarvel, but there is no display to show it on."
    echo "Run ./run.sh from a desktop session (or under xvfb-run for a virtual one)."
    exit 1
fi
echo "Starting Tarvel"
exec build/src/app/tarvel "$@"
