#!/usr/bin/env bash
# Builds the form reader's fuzz target with clang's libFuzzer and runs it for a bounded time
# (FUZZ_SECONDS, 20 by default), starting from the seed corpus of real form files.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-20}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLAN_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DHOROLAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target form_reader_fuzz

# The corpus grows as the fuzzer finds new paths; the seeds in the tree stay as they are.
corpus="$build/corpus"
mkdir -p "$corpus"
cp "$root"/tests/fuzz/corpus/* "$corpus"/
cd "$build"
"$build/tests/fuzz/form_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/form.dict" -print_final_stats=1 "$corpus"
