#!/usr/bin/env bash
# Sets up, builds (ASan + UBSan, warnings as errors) and runs the whole test suite,
# also compiles the clang build, then runs every fuzz harness briefly (FUZZ_SECONDS
# each, default 5; 0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
# Compiled, not run: clang keeps the code portable; the suite runs on the asan build.
cmake --preset clang >/dev/null
cmake --build --preset clang
ctest --preset asan
if [ "${FUZZ_SECONDS:-5}" != 0 ]; then
  ./scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
fi
