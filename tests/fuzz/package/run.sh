#!/usr/bin/env bash
# Builds the package readers' fuzz targets with clang's libFuzzer and runs each for a bounded
# time (FUZZ_SECONDS, 15 by default), starting from seeds: the real manifest, the package
# library and resource file that the fuzzing build makes (and a PE library where there is one),
# and the hostile libraries in hostile/. Each input must be read or refused within 3 seconds and
# 2 GiB, or the run fails: work beyond the file's size shows as a blow-up (a reader that followed
# the shared directories of hostile/pe-shared-directories.dpl takes 9 s and 900 MB on it here).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-15}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOROLAN_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DHOROLAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target manifest_fuzz inspect_fuzz \
  resourcefile_fuzz elf_fuzz pe_fuzz Horolan

run() {
  local target=$1 corpus="$build/corpus-$1"
  shift
  mkdir -p "$corpus"
  cp "$@" "$corpus"/
  (cd "$build" && "$build/tests/fuzz/package/$target" -max_total_time="$seconds" -timeout=3 \
    -rss_limit_mb=2048 -print_final_stats=1 "$corpus")
}

run manifest_fuzz "$root"/tests/fuzz/package/seeds/manifest/*
hostile=("$root"/tests/fuzz/package/hostile/*.dpl)
# A PE library, when the native test build has made one with the Windows cross tools.
pe_seeds=("${hostile[@]}")
pe="$root/build/native/tests/package/fixtures/PeFixture.dpl"
if [ -f "$pe" ]; then pe_seeds+=("$pe"); fi
run resourcefile_fuzz "$build/package/generated/Horolan.res"
run elf_fuzz "$build/package/Horolan.dpl"
run pe_fuzz "${pe_seeds[@]}"
run inspect_fuzz "$build/package/Horolan.dpl" "$build/package/generated/Horolan.res" "${pe_seeds[@]}"
