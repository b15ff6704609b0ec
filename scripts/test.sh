#!/usr/bin/env bash
# Builds everything with the tests and runs them all headless; prints CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QV_BUILD_DIR=${QV_BUILD_DIR:-$root/build-test}
build=$QV_BUILD_DIR
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Debug -DQV_BUILD_TESTS=ON "$@"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "${QV_JOBS:-$(nproc)}" --timeout 600
