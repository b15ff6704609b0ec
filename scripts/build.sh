#!/usr/bin/env bash
# Configures and builds into build/ (or $QV_BUILD_DIR) with $QV_JOBS jobs (default: all
# cores). Extra arguments go to CMake's configure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
# QV_PHASE_LOG (set by scripts/ci-cost.sh): each phase appends its time and peak memory there.
phase() {
  local name=$1; shift
  if [ -n "${QV_PHASE_LOG:-}" ]; then
    /usr/bin/time -f "$name %e %U %S %M" -a -o "$QV_PHASE_LOG" "$@"
  else
    "$@"
  fi
}
phase packages "$root/scripts/install-deps.sh"
jobs=${QV_JOBS:-$(nproc)}
phase configure cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
phase build cmake --build "$build" --parallel "$jobs"
