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
# tells its leaks from ours. Set SANITIZE_ENGINE_LEAKS=1 to check those
# programs too, with tools/dev/lsan.supp (the flash and favourites tests were
# leak-free that way). A test goes to one side or the other by whether its
# executable links libQt6WebEngineCore; a program it starts (the shell tests
# start lalora itself) inherits the side, which is why lsan.supp names the
# engine as well.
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
export LSAN_OPTIONS="suppressions=$root/tools/dev/lsan.supp:print_suppressions=0"

# The selected tests by number, split by whether their program loads the engine.
# (Listing runs each program's test discovery under the sanitizers too.)
cd "$build"
listing="$(ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0" ctest -N -V "${ctest_args[@]}")"
declare -A loads_engine=()
declare -A has_program=()
plain=()
engine=()
while IFS= read -r line; do
  if [[ "$line" =~ ^([0-9]+):\ Test\ command:\ ([^ ]+) ]]; then
    number="${BASH_REMATCH[1]}"
    program="${BASH_REMATCH[2]//\"/}"
    has_program[$number]=1
    if [[ -z "${loads_engine[$program]+set}" ]]; then
      loads_engine[$program]=0
      if readelf -d "$program" 2>/dev/null | grep -q 'libQt6WebEngineCore'; then
        loads_engine[$program]=1
      fi
    fi
    if [[ "${loads_engine[$program]}" -eq 1 ]]; then engine+=("$number"); else plain+=("$number"); fi
  fi
done <<<"$listing"
# A test whose program is missing: skipped when only some targets were built,
# otherwise run, so that it fails.
skipped=0
while IFS= read -r number; do
  if [[ -z "${has_program[$number]+set}" ]]; then
    if [[ ${#targets[@]} -gt 0 ]]; then skipped=$((skipped + 1)); else plain+=("$number"); fi
  fi
done < <(sed -n 's/^ *Test *#\([0-9]*\):.*/\1/p' <<<"$listing")
if [[ $skipped -gt 0 ]]; then echo "== $skipped tests skipped: their programs are not built"; fi
if [[ ${#plain[@]} -eq 0 && ${#engine[@]} -eq 0 ]]; then
  echo "no tests selected" >&2
  exit 1
fi

run_side() {
  local options="$1"
  shift
  local numbers
  numbers="$(IFS=,; echo "$*")"
  # -noreset: the server must not restart (and refuse clients) each time its last client leaves.
  ASAN_OPTIONS="$options" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure --timeout 600 -I "0,0,0,$numbers" "${ctest_args[@]}"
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
