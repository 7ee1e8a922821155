#!/usr/bin/env bash
# Installs what is missing, configures, builds with all cores and runs every
# test suite.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${TARSEL_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja ${TARSEL_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)"
