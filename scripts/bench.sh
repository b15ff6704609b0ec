#!/usr/bin/env bash
# Builds the benchmarks optimised into build-bench/ and runs them (or those given by name).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build-bench}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_SANITIZE=OFF >/dev/null
cmake --build "$build" --target bench --parallel "${QV_JOBS:-$(nproc)}"
for b in "$build"/bench/*/bench_*; do
  [ -x "$b" ] || continue
  if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qx "$(basename "$b")"; then
    echo "== $(basename "$b")"; "$b"
  fi
done
