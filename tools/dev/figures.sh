#!/usr/bin/env bash
# Prints Lalora's figures from real runs of the program, each beside its anchor
# measured in the same run and its goal: cold start to the main window and to
# its trees, the first and a cached title to its first frame, fetch
# throughput, idle CPU with the window shown (against one bare view of the
# page it shows), minimised and hidden, and memory (PSS of all the processes)
# idle and while playing; then the download worker alone against curl. The
# program runs on a private virtual X display (Xvfb; the idle CPU on a desktop
# there: openbox, tint2, xcompmgr). With "trace", the program's lalora.trace
# lines follow: where its start and each click spend their time.
#   tools/dev/figures.sh [rounds] [trace]      (default 5 rounds)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build"
rounds="${1:-5}"
trace="${2:-}"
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

"$build/tests/e2e/bench_figures" "$rounds" ${trace:+"$trace"}
echo
echo "The download worker alone (a 50 MB title over loopback, in-process) against curl:"
QT_QPA_PLATFORM=offscreen "$build/tests/download/bench_download" | tail -n 1
echo; "$build/tests/e2e/bench_parents_cost" "$rounds"
