#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (address and undefined-behaviour checks) in build/fuzz and runs
# each one for a bounded time on its seed corpus. Fails when a harness finds a crash, a sanitizer report, a
# leak or an input that hangs; the input that did it is kept in build/fuzz/artifacts/.
#   FUZZ_SECONDS  seconds per harness (default 10)
#   JOBS          parallel compile jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-10}
jobs=${JOBS:-2}
harnesses=(save content replay remote_config ads_settings command_line)

for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz: $tool not found (scripts/install-deps installs clang and the fuzzer runtime)" >&2
    exit 1
  fi
done

start=$(date +%s)
cmake -S "$root" -B "$build" -DSLICEWAY_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" \
  -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
built=$(date +%s)
echo "fuzz: built in $((built - start)) s"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/artifacts"
failed=()
for h in "${harnesses[@]}"; do
  # The seeds stay as they are in the repository; what the fuzzer learns goes to a corpus in the build.
  corpus="$build/corpus/$h"
  mkdir -p "$corpus"
  log="$build/fuzz_$h.log"
  if "$build/tests/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$h-" "$corpus" "$root/tests/fuzz/corpus/$h" \
      >"$log" 2>&1; then
    echo "fuzz: $h ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $h FAILED; log $log, input in $build/artifacts/" >&2
    tail -n 40 "$log" >&2
    failed+=("$h")
  fi
done
echo "fuzz: done in $(($(date +%s) - start)) s"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failures in ${failed[*]}" >&2
  exit 1
fi
