#!/usr/bin/env bash
# Installs what is missing, builds Tarvel and starts the editor (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
echo "Building into build/ ..."
scripts/build.sh build
echo "Starting Tarvel"
exec build/src/app/tarvel "$@"
