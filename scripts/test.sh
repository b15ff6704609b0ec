#!/usr/bin/env bash
# Builds everything with the tests under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them all headless; prints CTest's summary. The first sanitizer report fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QV_BUILD_DIR=${QV_BUILD_DIR:-$root/build-test}
build=$QV_BUILD_DIR
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Debug -DQV_BUILD_TESTS=ON -DQV_SANITIZE=ON "$@"
export QT_QPA_PLATFORM=offscreen
# The sanitizer runtime is linked into our executables only (no LD_PRELOAD), so the python
# scripts that tests start run unsanitized and ignore these settings.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:print_stacktrace=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
cd "$build"
run=(ctest --output-on-failure --parallel "${QV_JOBS:-$(nproc)}" --timeout 600)
if [ -n "${QV_PHASE_LOG:-}" ]; then
  /usr/bin/time -f "test %e %U %S %M" -a -o "$QV_PHASE_LOG" "${run[@]}"
else
  "${run[@]}"
fi
