#!/usr/bin/env bash
# Kills `designer set` with SIGKILL at random moments while it saves, again and again; after
# every kill the form file must be the old file or the new one, whole, and must load.
set -euo pipefail
designer=$1
rounds=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
form=$work/clock.dfm

"$designer" new "$form"
"$designer" set "$form" "Horolan1.TimeSep='.'"
dotted=$(cat "$form")
"$designer" set "$form" "Horolan1.TimeSep=':'"
plain=$(cat "$form")

survived=0
for ((i = 0; i < rounds; i++)); do
  if [ "$(cat "$form")" = "$plain" ]; then value="'.'"; else value="':'"; fi
  "$designer" set "$form" "Horolan1.TimeSep=$value" &
  pid=$!
  sleep "0.00$((RANDOM % 10))$((RANDOM % 10))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  now=$(cat "$form")
  if [ "$now" != "$plain" ] && [ "$now" != "$dotted" ]; then
    echo "kill-saves: round $i left a form file that is neither the old nor the new one:" >&2
    cat "$form" >&2
    exit 1
  fi
  "$designer" show "$form" >/dev/null
  survived=$((survived + 1))
done
left=$(find "$work" -name '.clock.dfm.*' | wc -l)
echo "kill-saves: $survived kills survived; $left temporary files left by killed saves"
