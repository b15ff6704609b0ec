#!/usr/bin/env bash
# Configures and builds into build/ (or $QV_BUILD_DIR) with $QV_JOBS jobs (default: all
# cores). Extra arguments go to CMake's configure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
jobs=${QV_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
