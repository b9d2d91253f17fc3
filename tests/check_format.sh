#!/usr/bin/env bash
# Every C++ file that git tracks, as the repo's .clang-format has it.
# usage: check_format.sh GIT CLANG_FORMAT
set -euo pipefail
git=$1
clang_format=$2
# The checkout may belong to another user than the one testing it (CI runs as root).
mapfile -d '' files < <("$git" -c safe.directory='*' ls-files -z '*.hpp' '*.cpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "check_format: git lists no C++ files here" >&2
  exit 1
fi
"$clang_format" --dry-run --Werror "${files[@]}"
