#!/usr/bin/env bash
# Builds the program and starts it. Without a display it starts under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QV_BUILD_DIR=${QV_BUILD_DIR:-$root/build}
build=$QV_BUILD_DIR
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DQV_SANITIZE=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/src/app/quarvel" "$@"
fi
exec "$build/src/app/quarvel" "$@"
