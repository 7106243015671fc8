#!/usr/bin/env bash
# Builds the fuzzers with Clang in build-fuzz/ and runs each for a bounded
# time (FUZZ_SECONDS, default 20) on a copy of its seed corpus in fuzz/corpus,
# as many at once as there are cores.
# Exits non-zero when any fuzzer finds a crash; the input that caused it is
# kept in build-fuzz/crashes/<fuzzer>/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${FUZZ_SECONDS:-20}
fuzzers=(area_table_fuzzer time_status_fuzzer error_info_fuzzer drive_file_fuzzer operations_fuzzer command_line_fuzzer
  conformance_fuzzer orsel_command_line_fuzzer message_catalogue_fuzzer)

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORSEL_FUZZ=ON -DORSEL_BUILD_TESTS=OFF -DORSEL_DESKTOP=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target orsel_fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One fuzzer a core: each runs in a single process.
run_fuzzer() {
  local fuzzer=$1 crashes=build-fuzz/crashes/$1
  cp -r "fuzz/corpus/$fuzzer" "$work/$fuzzer"
  mkdir -p "$crashes"
  if build-fuzz/fuzz/"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$work/$fuzzer" >"$work/$fuzzer.log" 2>&1; then
    echo ok >"$work/$fuzzer.status"
  else
    echo failed >"$work/$fuzzer.status"
  fi
}
jobs=$(nproc)
for fuzzer in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_fuzzer "$fuzzer" &
done
wait

failed=()
for fuzzer in "${fuzzers[@]}"; do
  echo "== $fuzzer: ${seconds} s"
  if [ "$(cat "$work/$fuzzer.status" 2>/dev/null)" != ok ]; then
    failed+=("$fuzzer")
    tail -n 60 "$work/$fuzzer.log"
  else
    grep -E "^(stat::number_of_executed_units|stat::new_units_added):|DONE" "$work/$fuzzer.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Crashes in: ${failed[*]} (inputs in build-fuzz/crashes/)" >&2
  exit 1
fi
echo "All fuzzers ran clean."
