#!/usr/bin/env bash
# Saves and output against the limits of the system, as a user meets them: a save never makes a
# form the reader refuses, an error line stays short, every legal file name can be saved, output
# that cannot be written is an error, and a file size limit refuses a save instead of killing it.
# Each row says what it tried.
# usage: hostile_saves.sh DESIGNER EXAMPLE_FORM
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
designer=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00 LC_ALL=C.UTF-8

# Runs the designer in $work, never for more than 20 s; leaves $out, $err and $status.
run() {
  (cd "$work" && timeout "${seconds:-20}" "$designer" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect() {  # WHAT EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], found [$3]"
}

# No save's temporary file stays beside the forms.
expect_no_leftovers() {  # WHAT
  local left
  left=$(find "$work" -maxdepth 1 -name '.*.saving-*' | head -3)
  [ -z "$left" ] || fail "$1: left a temporary file: $left"
  find "$work" -maxdepth 1 -name '.*.saving-*' -delete
}

# A form of one label whose TimeSep holds BYTES bytes of x, written as a save writes it.
form_of_size() {  # FILE BYTES
  python3 - "$1" "$2" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write("object Form1: TForm\n  object Horolan1: THorolan\n    TimeSep = '" + "x" * size +
            "'\n  end\nend\n")
EOF
}

# --- The writer keeps to the size the reader takes: a save over 64 MiB is refused, the file
# stays as it was, and every later command still reads it.
limit=$((64 << 20))
form_of_size "$work/near.dfm" $((limit - 2000))
cp "$work/near.dfm" "$work/near.before"
long_value="'$(head -c 100000 /dev/zero | tr '\0' y)'"
# A form this large takes its time to read and write in a build with sanitizers.
while IFS='|' read -r what command; do
  case $command in
    set) seconds=300 run set near.dfm "Horolan1.Hint=$long_value" ;;
    add) seconds=300 run add near.dfm THorolan Big "TimeSep=$long_value" ;;
  esac
  expect "$what: status" 2 "$status"
  [[ "$err" == "designer: Cannot save near.dfm: the form would be "*" bytes, more than the 64 MiB a form file may hold; the file is left as it was" ]] ||
    fail "$what: said [${err:0:300}]"
  cmp -s "$work/near.dfm" "$work/near.before" || fail "$what: the file changed"
  expect_no_leftovers "$what"
done <<ROWS
set of a long value over the limit|set
add of a component over the limit|add
ROWS
seconds=300 run show near.dfm
expect "show after the refused saves: status" 0 "$status"

# --- Error lines are bounded: a bad value of 2 MiB is quoted in a short piece, with how long
# the rest is, once per place that quotes it.
python3 - "$work/bad-value.dfm" <<'EOF'
import sys
with open(sys.argv[1], "w") as f:
    f.write("object Form1: TForm\n  object Horolan1: THorolan\n    TimeSep = " + "x" * (2 << 20) +
            "\n  end\nend\n")
EOF
cp "$example" "$work/clock.dfm"
unquoted=$(head -c 100000 /dev/zero | tr '\0' z)
while IFS='|' read -r what command arguments; do
  eval "run $command $arguments"
  [ "$status" -eq 1 ] || [ "$status" -eq 2 ] || fail "$what: status $status"
  [ "$(wc -l <"$work/err")" -le 3 ] || fail "$what: $(wc -l <"$work/err") lines of message"
  [ "$(wc -c <"$work/err")" -le 600 ] ||
    fail "$what: a message of $(wc -c <"$work/err") bytes: ${err:0:300}"
  [[ "$err" == *"... ("*" more bytes)"* ]] || fail "$what: does not say how long the rest is: $err"
done <<'ROWS'
show of a 2 MiB value without quotes|show|bad-value.dfm
render of a 2 MiB value without quotes|render|bad-value.dfm
set of a 100 kB value without quotes|set|clock.dfm "Horolan1.TimeSep=$unquoted"
set of a 100 kB name of no property|set|clock.dfm "Horolan1.$unquoted=1"
set of a 100 kB component of no name|set|clock.dfm "$unquoted.Tag=1"
set of 100 kB without an equals sign|set|clock.dfm "Horolan1.$unquoted"
unset of a 100 kB component|unset|clock.dfm "$unquoted.Tag"
remove of a 100 kB name|remove|clock.dfm "$unquoted"
add of a 100 kB class|add|clock.dfm "T$unquoted"
props of a 100 kB class|props|"T$unquoted"
a 100 kB command|"$unquoted"|
a 100 kB option|show|"--$unquoted" clock.dfm
ROWS

# --- Every legal file name can be made and saved: the temporary name fits whatever the form's
# name is, and a killed save's leftover of a long name still goes with the next save.
while read -r bytes; do
  name=$(printf 'n%.0s' $(seq 1 $((bytes - 4)))).dfm
  run new "$name"
  expect "new of a $bytes-byte name: status" 0 "$status"
  run set "$name" Form1.Tag=5
  expect "set of a $bytes-byte name: status" 0 "$status"
  grep -q "Tag = 5" "$work/$name" || fail "set of a $bytes-byte name: not saved"
  expect_no_leftovers "saves of a $bytes-byte name"
  rm -f "$work/$name"
done <<ROWS
5
240
241
250
255
ROWS

# --- Output that cannot be written is an error: one line, status 2, as the system's tools do.
while read -r what; do
  run $what
  expect "$what: status without /dev/full" 0 "$status"
  (cd "$work" && timeout 20 "$designer" $what >/dev/full 2>"$work/err" </dev/null)
  status=$?
  err=$(cat "$work/err")
  expect "$what >/dev/full: status" 2 "$status"
  [[ "$err" == "designer: cannot write the output"* ]] || fail "$what >/dev/full: said [$err]"
  expect "$what >/dev/full: lines of the message" 1 "$(wc -l <"$work/err")"
done <<ROWS
show clock.dfm
render clock.dfm
classes
props THorolan
help
help set
set --help
--version
palette
inspect
ROWS

# --- A file size limit refuses the save as a full disk would, instead of ending the process
# with SIGXFSZ: the file stays, no temporary file stays.
form_of_size "$work/limited.dfm" 40000
cp "$work/limited.dfm" "$work/limited.before"
while IFS='|' read -r what command; do
  case $command in
    set) (cd "$work" && ulimit -f 20 && exec timeout 20 "$designer" set limited.dfm Form1.Tag=3) \
      >"$work/out" 2>"$work/err" </dev/null ;;
    # The log of texts goes through a pipe, which the limit does not bound: only the save meets it.
    run) (cd "$work" && ulimit -f 20 && printf 'w' |
      exec timeout 20 "$designer" run limited.dfm) 2>"$work/err" | cat >"$work/out" ;;
  esac
  status=$?
  err=$(cat "$work/err")
  out=$(cat "$work/out")
  case $command in
    set)
      expect "$what: status" 2 "$status"
      expect "$what: message" "designer: Cannot save limited.dfm: File too large" "$err" ;;
    run)
      expect "$what: status" 0 "$status"
      [[ "$err" == *"Cannot save limited.dfm: File too large"* ]] || fail "$what: said [${err:0:300}]" ;;
  esac
  cmp -s "$work/limited.dfm" "$work/limited.before" || fail "$what: the file changed"
  expect_no_leftovers "$what"
done <<ROWS
set under ulimit -f|set
run's w under ulimit -f|run
ROWS

# --- A held lock never freezes a live run: w says it waits for the other program's save and
# tries again while the clock and the keys go on (h, typed while it waits, is in what is saved);
# q and SIGTERM still end the run at once.
# The holder says when it holds the lock (a busy machine can take longer than any fixed wait to
# start it), and the run starts only then.
hold_lock() {  # FILE SECONDS: holds FILE's lock as another program's save would
  rm -f "$work/held"
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1])
fcntl.flock(f, fcntl.LOCK_EX)
open(sys.argv[3], "w").close()
time.sleep(float(sys.argv[2]))' "$1" "$2" "$work/held" &
  for _ in $(seq 200); do
    [ -e "$work/held" ] && return
    sleep 0.05
  done
  fail_now "the lock holder did not take the lock in 10 s"
}
while IFS='|' read -r what ending; do
  cp "$example" "$work/locked.dfm"
  hold_lock "$work/locked.dfm" "$([ "$ending" == released ] && echo 1.2 || echo 6)"
  holder=$!
  start=$SECONDS
  case $ending in
    released) { printf 'w'; sleep 0.4; printf 'h'; sleep 1.5; printf 'q'; } |
      (cd "$work" && exec timeout 10 "$designer" run locked.dfm) >"$work/out" 2>"$work/err" ;;
    # The input stays open after the keys (not waited for), so only the run's own end ends it.
    q) (cd "$work" && exec timeout 10 "$designer" run locked.dfm) >"$work/out" 2>"$work/err" \
      < <(printf 'hw'; sleep 0.5; printf 'q'; sleep 6) ;;
    SIGTERM) (cd "$work" && exec timeout -s TERM 1 "$designer" run locked.dfm) >"$work/out" \
      2>"$work/err" < <(printf 'w'; sleep 6) ;;
  esac
  status=$?
  elapsed=$((SECONDS - start))
  err=$(cat "$work/err")
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  [[ "$err" == *"waiting for another program's save"* ]] || fail "$what: said [${err:0:300}]"
  case $ending in
    released)
      expect "$what: status" 0 "$status"
      [[ "$err" == *"saved locked.dfm"* ]] || fail "$what: not saved: [${err:0:300}]"
      grep -q "TimeFmt24hr = True" "$work/locked.dfm" ||
        fail "$what: the key typed while it waited was not in the save" ;;
    q)
      expect "$what: status" 0 "$status"
      cmp -s "$work/locked.dfm" "$example" || fail "$what: saved all the same" ;;
    SIGTERM)
      expect "$what: status" 124 "$status" ;;
  esac
  [ "$elapsed" -le 4 ] || fail "$what: took $elapsed s"
done <<ROWS
run's w while another program holds the lock, let go later|released
run's w while held, then q|q
run's w while held, then SIGTERM|SIGTERM
ROWS

end_checks "hostile saves: every row held"
