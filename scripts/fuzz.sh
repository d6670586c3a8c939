#!/usr/bin/env bash
# Builds the libFuzzer programs of tests/fuzz with clang (coverage feedback,
# AddressSanitizer, UndefinedBehaviorSanitizer) in their own build folder and
# runs each for FUZZ_SECONDS (default 60), starting from its seeds in
# tests/fuzz/corpus/TARGET/. Inputs found on the way collect in
# BUILD/fuzz-corpus/TARGET/; an input that crashes, hangs or breaks a
# target's rule is written to BUILD/fuzz-findings/TARGET/ and the run fails.
# Keep such an input as tests/fuzz/crashes/TARGET/NAME so that the ordinary
# test run replays it.
#   scripts/fuzz.sh [BUILD_DIR] [TARGET...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-fuzz}"
shift || true
seconds="${FUZZ_SECONDS:-60}"
jobs="${JOBS:-$(nproc)}"
cd "$root"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
CC=clang CXX=clang++ cmake -S . -B "$build" -DQUARVEL_FUZZ=ON -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_FLAGS_FUZZ="$flags" -DCMAKE_CXX_FLAGS_FUZZ="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS_FUZZ="-fsanitize=address,undefined" >/dev/null || exit 1
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}" || exit 1

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  findings="$build/fuzz-findings/$t"
  mkdir -p "$work" "$findings"
  echo "==== fuzz $t for ${seconds}s"
  # Each run in a fresh scratch folder of its own: targets that touch files
  # must leave nothing behind.
  scratch="$(mktemp -d)"
  if ! TMPDIR="$scratch" "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "tests/fuzz/corpus/$t" 2>&1 | tail -n 40; then
    failed+=("$t")
  fi
  [ -z "$(ls -A "$scratch")" ] || { echo "fuzz $t left files in its temporary folder"; failed+=("$t"); }
  rm -rf "$scratch"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs under $build/fuzz-findings/)"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without findings"
