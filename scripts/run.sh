#!/usr/bin/env bash
# Sets up, builds (Release) and runs the game; arguments go to tarnwick.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tarnwick
exec ./build/release/tarnwick "$@"
