#!/usr/bin/env bash
# Installs what is missing, builds Tarvel and runs every test through ctest (headless).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
echo "Building into build/ ..."
scripts/build.sh build
echo "Running the tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
