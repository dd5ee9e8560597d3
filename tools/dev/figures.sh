#!/usr/bin/env bash
# Prints Lalora's figures from real runs of the program, each beside its anchor
# measured in the same run: cold start to the main window and to its trees,
# a cached title to its first frame, fetch throughput, and memory (PSS of all
# the processes) idle and while playing; then the download worker alone
# against curl. The program runs on a private virtual X display (Xvfb).
#   tools/dev/figures.sh [rounds]      (default 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build"
rounds="${1:-5}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "figures.sh: no build in $build; run tools/dev/build.sh first" >&2
  exit 1
fi
# One build at a time on a shared machine.
if ! log="$(flock "${LALORA_BUILD_LOCK:-/tmp/lalora-build.lock}" \
      cmake --build "$build" --target bench_figures bench_download bench_parents_cost 2>&1)"; then
  echo "$log" >&2
  exit 1
fi

"$build/tests/e2e/bench_figures" "$rounds"
echo
echo "The download worker alone (a 50 MB title over loopback, in-process) against curl:"
QT_QPA_PLATFORM=offscreen "$build/tests/download/bench_download" | tail -n 1
echo; "$build/tests/e2e/bench_parents_cost" "$rounds"
