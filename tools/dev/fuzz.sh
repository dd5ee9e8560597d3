#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each one for a bounded
# time on a fresh copy of its seed corpus, one target after the other.
#
#   tools/dev/fuzz.sh [SECONDS] [NAME...]
#
# SECONDS per target, 600 unless given; NAMEs among adlinks, profile, swf,
# catalogue_source (all of them unless given). Each run keeps its log, grown
# corpus and findings (crash-*, leak-*, timeout-*, oom-*, slow-unit-*) in
# build-fuzz/runs/<name>-<time>/. Prints executions and findings per target;
# the exit status is 1 when any target found something.
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), CMAKE_BUILD_PARALLEL_LEVEL
# (build jobs), LALORA_BUILD_LOCK (a file to flock around the build, for a
# machine shared with other builds), FUZZ_ARGS (more libFuzzer options, e.g.
# -max_len=65536).
# Replay one finding: build-fuzz/tests/fuzz/fuzz_<name> <file>
# The script fuzzes the tree it stands in; to fuzz what is committed while the
# checkout holds unfinished work, run it from a clean copy of HEAD (git
# worktree add, or git archive into a scratch folder).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$(pwd)"

seconds="${1:-600}"
if [[ $# -gt 0 ]]; then shift; fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: $0 [SECONDS] [NAME...]" >&2
  exit 2
fi
all=(adlinks profile swf catalogue_source)
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then names=("${all[@]}"); fi
for name in "${names[@]}"; do
  if [[ ! -d tests/fuzz/corpus/$name ]]; then
    echo "unknown fuzz target '$name' (known: ${all[*]})" >&2
    exit 2
  fi
done

# clang with libFuzzer's runtime; installed when missing and we may.
probe_fuzzer() {
  local dir
  dir="$(mktemp -d)"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$dir/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/p.cpp" -o "$dir/p" >/dev/null 2>&1
  local rc=$?
  rm -rf "$dir"
  return $rc
}
if ! command -v clang++ >/dev/null 2>&1 || ! probe_fuzzer; then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q clang libclang-rt-dev
  fi
  if ! command -v clang++ >/dev/null 2>&1 || ! probe_fuzzer; then
    echo "fuzz.sh needs clang with libFuzzer (Debian: clang libclang-rt-dev)" >&2
    exit 2
  fi
fi

build="${FUZZ_BUILD_DIR:-build-fuzz}"
# The libraries get coverage and both sanitizers; the targets add libFuzzer's main.
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
san+=" -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLALORA_FUZZ=ON -DLALORA_WERROR=OFF \
  -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
lock=()
if [[ -n "${LALORA_BUILD_LOCK:-}" ]]; then lock=(flock "$LALORA_BUILD_LOCK"); fi
"${lock[@]}" cmake --build "$build" --target "${names[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

stamp="$(date +%Y%m%d-%H%M%S)"
# Scratch files of a target (the profile writer's), on tmpfs when there is one.
scratch_base=/dev/shm
if [[ ! -w "$scratch_base" ]]; then scratch_base="${TMPDIR:-/tmp}"; fi
summary=()
found_any=0
for name in "${names[@]}"; do
  run="$build/runs/$name-$stamp"
  mkdir -p "$run/corpus" "$run/findings"
  cp -r "tests/fuzz/corpus/$name/." "$run/corpus/"
  seeds=$(find "$run/corpus" -type f | wc -l)
  args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -use_value_profile=1
        -artifact_prefix="$run/findings/")
  if [[ -f "tests/fuzz/$name.dict" ]]; then args+=(-dict="$root/tests/fuzz/$name.dict"); fi
  # shellcheck disable=SC2206
  args+=(${FUZZ_ARGS:-})
  echo "== fuzz_$name for ${seconds}s from $seeds seeds (log: $run/log)"
  scratch="$(mktemp -d "$scratch_base/lalora-fuzz-XXXXXX")"
  set +e
  LALORA_FUZZ_SCRATCH="$scratch" "$build/tests/fuzz/fuzz_$name" "${args[@]}" "$run/corpus" \
    >"$run/log" 2>&1
  status=$?
  set -e
  rm -rf "$scratch"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$run/log" | tail -n 1)
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$run/log" | tail -n 1 || true)
  units=$(find "$run/corpus" -type f | wc -l)
  findings=$(find "$run/findings" -type f | wc -l)
  if [[ $status -ne 0 && $findings -eq 0 ]]; then findings=1; fi  # died without an artifact
  if [[ $findings -ne 0 ]]; then
    found_any=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*FUZZ_REQUIRE failed)' "$run/log" | head -n 5 || true
  fi
  line="fuzz_$name: ${execs:-?} executions (${rate:-?}/s), ${cov:-cov ?}, corpus $seeds -> $units,"
  line+=" findings $findings"
  echo "$line"
  summary+=("$line")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $found_any
