#!/usr/bin/env bash
# Installs what is missing, configures and builds, then runs the example:
# loads the example program from Python, calls its function with asyncio and
# prints the inputs and outputs.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${TARSEL_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja ${TARSEL_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$(nproc)" --target _tarsel_runtime example_program

# The interpreter the build configured the extension module for.
PYTHON=$(cat "$BUILD_DIR/examples/python-interpreter")
PYTHONPATH="$PWD/$BUILD_DIR/python${PYTHONPATH:+:$PYTHONPATH}" \
  "$PYTHON" examples/run_example.py "$BUILD_DIR/examples/cast.zulk"
