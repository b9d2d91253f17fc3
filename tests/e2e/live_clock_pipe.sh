#!/usr/bin/env bash
# The live clock without a terminal: a line "Name: text" for each change of a label's text,
# keys read from standard input, and SIGINT ends the run, as does a reader of the log that goes
# (`| head -1`), at once and not at the next change a minute later.
# Usage: live_clock_pipe.sh PROGRAM [ARGS...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/in" "$work/out"
# A background job starts with SIGINT ignored, and would keep ignoring it.
TZ=UTC LC_ALL=C env --default-signal=INT "$@" <"$work/in" >"$work/out" &
pid=$!
exec 4>"$work/in" 5<"$work/out"

# Reads lines until one matches, or fails after a while.
read_until() {
  local line
  while IFS= read -r -t 10 line <&5; do
    if [[ $line =~ $1 ]]; then return 0; fi
  done
  fail_now "no line matched $1"
}

read_until '^[A-Za-z0-9_]+: [0-9]+ [A-Za-z]+, [0-9]+  [0-9]{2}:[0-9]{2} [ap]m$'
echo h >&4
read_until '^[A-Za-z0-9_]+: [0-9]+ [A-Za-z]+, [0-9]+  [0-9]{2}:[0-9]{2}$'
kill -INT "$pid"
# The output ends when the program does.
ended=0
while :; do IFS= read -r -t 10 _ <&5 || { ended=$?; break; }; done
[ "$ended" -le 128 ] || fail_now "still running after SIGINT"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 130 ] || fail_now "exit status $status after SIGINT, not 130"

# The reader goes after the first line; the input stays open. The clock's next line is a minute
# away, so only the closed pipe itself can end the run within the 10 s that timeout allows.
mkfifo "$work/keys"
exec 6<>"$work/keys"
first=$({ TZ=UTC LC_ALL=C timeout 10 "$@" <"$work/keys"; echo $? >"$work/status"; } | head -1)
exec 6<&-
[[ $first =~ ^[A-Za-z0-9_]+:\  ]] || fail_now "head read [$first]"
status=$(cat "$work/status")
[ "$status" = 0 ] || fail_now "exit status $status when the log's reader went, not 0"
echo PASS
