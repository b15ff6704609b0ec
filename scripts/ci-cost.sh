#!/usr/bin/env bash
# Measures what a cold CI run costs: clones the committed tree into a fresh folder and runs
# .ci/run there with the compiler cache off, under /usr/bin/time. Prints wall time, CPU
# minutes (user + system) and peak memory for the whole run and for each phase (packages,
# configure, build, test). QV_JOBS is passed through (default: all cores). QV_COST_WARM=1
# keeps the compiler cache on: a warm run, as after a change of a few files.
# Not a test: run it by hand when the build or the test set changes shape.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-ci-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/src"
phases=$work/phases.log
total=$work/total.log
export QV_PHASE_LOG=$phases
[ "${QV_COST_WARM:-0}" = 1 ] || export CCACHE_DISABLE=1
jobs=${QV_JOBS:-$(nproc)}
export QV_JOBS=$jobs
echo "$([ "${QV_COST_WARM:-0}" = 1 ] && echo warm || echo cold) run of $(git -C "$root" rev-parse --short HEAD) with QV_JOBS=$jobs on $(nproc) cores"
status=0
/usr/bin/time -f '%e %U %S %M' -o "$total" bash "$work/src/.ci/run" >"$work/run.log" 2>&1 || status=$?
tail -n 3 "$work/run.log"
# Kept for a look at where the build's time went (ninja's log: start, end, output per step).
cp "$work/run.log" "${TMPDIR:-/tmp}/qv-ci-cost-run.log"
[ -f "$work/src/build-test/.ninja_log" ] && cp "$work/src/build-test/.ninja_log" "${TMPDIR:-/tmp}/qv-ci-cost-ninja.log"
awk -v status=$status '
  function row(name, e, u, s, m) {
    printf "%-10s wall %7.1f min   cpu %7.1f min (user %6.1f, sys %6.1f)   peak %6.0f MiB\n",
           name, e/60, (u+s)/60, u/60, s/60, m/1024
  }
  FILENAME ~ /phases/ { row($1, $2, $3, $4, $5); next }
  { row("total", $1, $2, $3, $4) }
  END { if (status) printf "the run failed (exit %d)\n", status }
' "$phases" "$total"
exit $status
