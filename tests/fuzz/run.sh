#!/usr/bin/env bash
# Builds the fuzz targets of the form reader, the terminal's output and the terminal's input
# with clang's libFuzzer and runs each for a bounded time (FUZZ_SECONDS, 20 by default), starting
# from their seed corpora: real form files, and forms with escapes in their captions, time
# separators and names; the input parser starts from nothing but the pieces of the sequences it
# knows.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-20}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLAN_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DHOROLAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target form_reader_fuzz terminal_output_fuzz \
  terminal_input_fuzz

# The corpus grows as the fuzzer finds new paths; the seeds in the tree stay as they are.
corpus="$build/corpus"
mkdir -p "$corpus"
cp "$root"/tests/fuzz/corpus/* "$corpus"/
cd "$build"
"$build/tests/fuzz/form_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/form.dict" -print_final_stats=1 "$corpus"

# Each form painted must be painted within 10 s and 2 GiB: the terminal's cells, never the
# form's size, are what a paint costs.
screen_corpus="$build/corpus-terminal"
mkdir -p "$screen_corpus"
cp "$root"/tests/fuzz/corpus/* "$root"/tests/fuzz/terminal-corpus/* "$screen_corpus"/
"$build/tests/fuzz/terminal_output_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/form.dict" -print_final_stats=1 "$screen_corpus"

# The terminal's input, in reads of any size: what the parser keeps and gives stays within what
# it was given.
input_corpus="$build/corpus-input"
mkdir -p "$input_corpus"
"$build/tests/fuzz/terminal_input_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/terminal-input.dict" -print_final_stats=1 "$input_corpus"
