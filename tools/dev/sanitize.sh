#!/usr/bin/env bash
# Builds Lalora with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the tests there (windows on a virtual X display, as
# tools/dev/test.sh does). Every report fails its test; the run must be clean.
#
#   tools/dev/sanitize.sh [--target NAME]... [CTEST OPTION]...
#
# With --target only those targets are built (the default is everything) and
# only the tests whose programs exist are run; the remaining options go to
# ctest. A subset, for example:
#   tools/dev/sanitize.sh --target store_test --target swf_test
#
# Every program runs with new_delete_type_mismatch=0: the browser engine that
# Qt WebEngine carries reports such mismatches in its own code, and tests start
# the program, which loads it.
#
# Leaks: test programs that do not load the engine (the catalogue, movie,
# profile, skin and dialog tests) run with leak detection on. A program that
# loads it runs with detect_leaks=0: the engine leaves memory to the process
# exit on purpose, and the stacks of what it leaves often end inside system
# libraries built without frame pointers, so no suppression list reliably
# tells its leaks from ours (one, allocated inside libgcc_s, shows no module at
# all by the time it is reported). Set
# SANITIZE_ENGINE_LEAKS=1 to see what those programs leave. A test goes to one
# side or the other by whether its executable links libQt6WebEngineCore; a
# program a test starts (the shell tests start lalora itself) inherits the
# options, but a leak it reports does not fail the test.
#
# Environment: SANITIZE_BUILD_DIR (default build-asan), SANITIZE_ENGINE_LEAKS,
# CMAKE_BUILD_PARALLEL_LEVEL (build jobs), LALORA_BUILD_LOCK (a file to flock
# around the build, for a machine shared with other builds).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"

targets=()
ctest_args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --target)
      [[ $# -ge 2 ]] || { echo "--target needs a name" >&2; exit 2; }
      targets+=(--target "$2")
      shift 2
      ;;
    *)
      ctest_args+=("$1")
      shift
      ;;
  esac
done

build="${SANITIZE_BUILD_DIR:-build-asan}"
san="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLALORA_WERROR=OFF \
  -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
lock=()
if [[ -n "${LALORA_BUILD_LOCK:-}" ]]; then lock=(flock "$LALORA_BUILD_LOCK"); fi
"${lock[@]}" cmake --build "$build" "${targets[@]}"

# Our own programs get the stricter checks; the engine's get what it is known
# to pass with.
plain_options="detect_leaks=1:new_delete_type_mismatch=0:check_initialization_order=1"
engine_options="detect_leaks=${SANITIZE_ENGINE_LEAKS:-0}:new_delete_type_mismatch=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# A leak report leaves the exit status alone (exitcode=0): a program that a
# leak-checked test starts inherits the options, and when that is lalora, the
# engine inside it would fail the test at exit. The reports of the test
# programs themselves are looked for in ctest's log afterwards.
export LSAN_OPTIONS="suppressions=$root/tools/dev/lsan.supp:print_suppressions=0:exitcode=0"

# The selected tests, split by whether their program loads the engine.
# (Listing runs each program's test discovery under the sanitizers too.)
cd "$build"
listing="$(ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0" ctest -N -V "${ctest_args[@]}")"
# ctest's -I counts positions among the tests its filters select, so each test
# is kept by its position in this listing.
declare -A program_of=()
declare -A loads_engine=()
plain=()
engine=()
skipped=0
position=0
while IFS= read -r line; do
  if [[ "$line" =~ ^([0-9]+):\ Test\ command:\ ([^ ]+) ]]; then
    program_of[${BASH_REMATCH[1]}]="${BASH_REMATCH[2]//\"/}"
  elif [[ "$line" =~ ^\ *Test\ *#([0-9]+): ]]; then
    position=$((position + 1))
    program="${program_of[${BASH_REMATCH[1]}]:-}"
    if [[ -z "$program" || ! -x "$program" ]]; then
      # Not built: skipped when only some targets were built, otherwise run
      # so that it fails.
      if [[ ${#targets[@]} -gt 0 ]]; then skipped=$((skipped + 1)); else plain+=("$position"); fi
      continue
    fi
    if [[ -z "${loads_engine[$program]+set}" ]]; then
      loads_engine[$program]=0
      if readelf -d "$program" 2>/dev/null | grep -q 'libQt6WebEngineCore'; then
        loads_engine[$program]=1
      fi
    fi
    if [[ "${loads_engine[$program]}" -eq 1 ]]; then engine+=("$position"); else plain+=("$position"); fi
  fi
done <<<"$listing"
if [[ $skipped -gt 0 ]]; then echo "== $skipped tests skipped: their programs are not built"; fi
if [[ ${#plain[@]} -eq 0 && ${#engine[@]} -eq 0 ]]; then
  echo "no tests selected" >&2
  exit 1
fi

# A session bus of their own, as a desktop has: without one the browser engine
# asks the bus library to start a bus, which forks the whole process, and under
# the sanitizers that child can spin in a lock another thread held at the fork
# (the program then never ends).
session_bus=()
if command -v dbus-run-session >/dev/null; then session_bus=(dbus-run-session --); fi

# Runs the tests at the given positions with the given ASAN_OPTIONS; fails when
# a test fails or its program reported a leak.
run_side() {
  local options="$1"
  shift
  local numbers
  numbers="$(IFS=,; echo "$*")"
  local rc=0
  # -noreset: the server must not restart (and refuse clients) each time its last client leaves.
  ASAN_OPTIONS="$options" "${session_bus[@]}" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure --no-tests=error --timeout 600 --test-output-size-passed 100000000 \
    -I "0,0,0,$numbers" "${ctest_args[@]}" || rc=1
  local leaky
  leaky="$(awk '/^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0 }
                /ERROR: LeakSanitizer: detected memory leaks/ { print name }' \
             Testing/Temporary/LastTest.log | sort -u)"
  if [[ -n "$leaky" ]]; then
    echo "Leaks reported by these tests (their output is in $build/Testing/Temporary/LastTest.log):"
    while IFS= read -r name; do echo "  $name"; done <<<"$leaky"
    rc=1
  fi
  return $rc
}

status=0
if [[ ${#plain[@]} -gt 0 ]]; then
  echo "== ${#plain[@]} tests with leak detection (ASAN_OPTIONS=$plain_options)"
  run_side "$plain_options" "${plain[@]}" || status=1
fi
if [[ ${#engine[@]} -gt 0 ]]; then
  echo "== ${#engine[@]} tests whose program loads Qt WebEngine (ASAN_OPTIONS=$engine_options)"
  run_side "$engine_options" "${engine[@]}" || status=1
fi
exit $status
