#!/usr/bin/env bash
# The designer handed bad files and text, and saving against other writers, as a user meets
# them: special files refused at once, no update lost, saves that keep what the file is, one code
# page, and nothing of a form written raw to the terminal. Each row says what it tried.
# usage: hostile_input.sh DESIGNER EXAMPLE_FORM [PE_PACKAGE]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
designer=$1
example=$2
pe_package=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00 LC_ALL=C.UTF-8

# Runs the designer, never for more than 10 s; leaves $out, $err and $status.
run() {
  timeout 10 "$designer" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect() {  # WHAT EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], found [$3]"
}

# --- Special files: refused at once with one line, never read or waited on.
mkfifo "$work/fifo.dfm"
mkdir "$work/dir.dfm"
truncate -s 8G "$work/sparse.dfm"
while read -r command file reason; do
  path=$file
  [ "${file#/}" == "$file" ] && path="$work/$file"
  run $command "$path"
  expect "$command $file: status" 2 "$status"
  expect "$command $file: message" "designer: $path: $reason" "$err"
done <<ROWS
show fifo.dfm expected a form file, found a FIFO
render fifo.dfm expected a form file, found a FIFO
run fifo.dfm expected a form file, found a FIFO
show dir.dfm expected a form file, found a directory
render /dev/zero expected a form file, found a character device
show sparse.dfm expected a form file of at most 64 MiB, found 8589934592 bytes
palette fifo.dfm expected a library, found a FIFO
inspect dir.dfm expected a library, found a directory
palette sparse.dfm expected a library of at most 256 MiB, found 8589934592 bytes
ROWS
# set takes its assignment after the file; a FIFO given as the file must not block it either.
run set "$work/fifo.dfm" Form1.Tag=1
expect "set fifo.dfm: message" "designer: $work/fifo.dfm: expected a form file, found a FIFO" "$err"

if [ -n "$pe_package" ]; then
  run palette "$pe_package"
  expect "palette of a Windows package" \
    "designer: $pe_package: a Windows (PE32) package: load it with the Windows designer" "$err"
fi

# --- No update lost: twenty sets at once, each changing a component of its own.
{
  echo "object Form1: TForm"
  for i in $(seq 1 20); do printf '  object Clock%d: THorolan\n  end\n' "$i"; done
  echo "end"
} >"$work/many.dfm"
for i in $(seq 1 20); do "$designer" set "$work/many.dfm" "Clock$i.Tag=$i" 2>>"$work/err" & done
wait
for i in $(seq 1 20); do
  grep -q "^    Tag = $i\$" "$work/many.dfm" || fail "twenty sets at once: Clock$i's change was lost"
done

# --- A save keeps what the file is.
cp "$example" "$work/target.dfm"
ln -s target.dfm "$work/link.dfm"
run set "$work/link.dfm" Form1.Tag=7
[ -L "$work/link.dfm" ] || fail "set through a link: the link became a file"
grep -q "Tag = 7" "$work/target.dfm" || fail "set through a link: the target was not saved"
ln "$work/target.dfm" "$work/hard.dfm"
run set "$work/hard.dfm" Form1.Tag=8
expect "set on a hard-linked form: status" 2 "$status"
[[ "$err" == *"has 2 hard links"* ]] || fail "set on a hard-linked form: said [$err]"
grep -q "Tag = 8" "$work/target.dfm" && fail "set on a hard-linked form: saved all the same"
rm "$work/hard.dfm"
chmod 0604 "$work/target.dfm"
run set "$work/target.dfm" Form1.Tag=9
expect "mode after a save" 604 "$(stat -c %a "$work/target.dfm")"
sed 's/$/\r/' "$example" >"$work/crlf.dfm"
run set "$work/crlf.dfm" Form1.Tag=3
expect "CR LF lines after a save" "$(wc -l <"$work/crlf.dfm")" "$(grep -c $'\r$' "$work/crlf.dfm")"
run show "$work/crlf.dfm"
expect "show of a CR LF form: status" 0 "$status"
expect "temporary files left" "" "$(find "$work" -name '.*.saving-*')"

# --- One code page: text from a UTF-8 command line is Windows-1252 in the form, spelled as
# character codes, and shows in UTF-8 again.
cp "$example" "$work/text.dfm"
run set "$work/text.dfm" "Form1.Caption='Café €'"
expect "set Café: status" 0 "$status"
grep -qx "  Caption = 'Caf'#233' '#128" "$work/text.dfm" || fail "Café: not spelled #233 #128"
run show "$work/text.dfm"
cmp -s "$work/out" "$work/text.dfm" || fail "Café: show differs from the file"
cp "$work/text.dfm" "$work/before.dfm"
run set "$work/text.dfm" "Form1.Caption='snow ☃'"
expect "set a character 1252 lacks: status" 2 "$status"
expect "set a character 1252 lacks: message" \
  "designer: 'Form1.Caption='snow ☃'': the character ☃ (U+2603) is not in the platform's text (Windows-1252)" \
  "$err"
cmp -s "$work/text.dfm" "$work/before.dfm" || fail "a refused character changed the file"

# --- Nothing from a form reaches the terminal raw: render, the log and messages.
run set "$work/text.dfm" "Horolan1.TimeSep=#27'[2J'" "Form1.Caption='T'#27']0;PWNED'#7"
run render "$work/text.dfm"
expect "render of control characters" "Horolan1: 5 March, 2027  02␛[2J07 pm" "$out"
printf 'q' | timeout 10 "$designer" run "$work/text.dfm" >"$work/log" 2>&1
expect "the log of control characters" "Horolan1: 5 March, 2027  02␛[2J07 pm" "$(cat "$work/log")"
run set "$work/text.dfm" $'Nope\e]0;X\a.Tag=1'
expect "a message quoting control characters" \
  "designer: 'Nope␛]0;X␇.Tag=1': the form has no component named 'Nope␛]0;X␇'" "$err"
if grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/out" "$work/err" "$work/log"; then
  fail "a control character reached the output raw"
fi

# --- Geometry: a place anywhere an int holds, a size never negative, a font of 1 to 1638
# points; the rest is refused, the file left as it was.
cp "$example" "$work/geometry.dfm"
run set "$work/geometry.dfm" Form1.Width=0 Horolan1.Left=2147483647 Horolan1.Font.Height=-2184
expect "set extreme places and sizes: status" 0 "$status"
run render "$work/geometry.dfm"
expect "render with extreme places and sizes" "Horolan1: 5 March, 2027  02:07 pm" "$out"
cp "$work/geometry.dfm" "$work/before.dfm"
for refused in Form1.Width=2147483648 Horolan1.Width=-5 Horolan1.Height=-1 \
  Horolan1.Font.Size=100000 Horolan1.Font.Size=0 Horolan1.Font.Size=-4 Horolan1.Font.Height=2185; do
  run set "$work/geometry.dfm" "$refused"
  expect "set $refused: status" 2 "$status"
  cmp -s "$work/geometry.dfm" "$work/before.dfm" || fail "set $refused changed the file"
done
run set "$work/geometry.dfm" Horolan1.Font.Size=100000
expect "a font too large says what a font can be" \
  "designer: 'Horolan1.Font.Size=100000': column 20: expected an integer from 1 to 1638 for Size, found 100000" "$err"

# --- The live view's w merges with another writer's change: both are kept, and the label's
# width, which both changed by changing its text, is the one its merged text has.
cp "$example" "$work/live.dfm"
{ sleep 0.5; "$designer" set "$work/live.dfm" Form1.Tag=5 Horolan1.ShowDate=False; printf 'hw'; sleep 0.5; printf 'q'; } |
  timeout 20 "$designer" run "$work/live.dfm" >/dev/null 2>"$work/news"
grep -q "saved $work/live.dfm" "$work/news" ||
  fail "w after another writer: said [$(cat "$work/news")]"
grep -q "Tag = 5" "$work/live.dfm" || fail "w after another writer: the other change was lost"
grep -q "TimeFmt24hr = True" "$work/live.dfm" || fail "w after another writer: its own change was lost"
run render "$work/live.dfm"
expect "the merged label" "Horolan1: 14:07" "$out"
run show "$work/live.dfm"
grep -qx "    Width = 30" <<<"$out" ||
  fail "the merged label's width is not its text's: $(grep Width <<<"$out" | tail -1)"

# --- One removed what the other changed: w saves nothing and says what each did.
cp "$example" "$work/both.dfm"
{ sleep 0.5; "$designer" remove "$work/both.dfm" Horolan1; printf 'hw'; sleep 0.5; printf 'q'; } |
  timeout 20 "$designer" run "$work/both.dfm" >/dev/null 2>"$work/news"
grep -q "Horolan1: yours THorolan, on disk removed" "$work/news" ||
  fail "w over a conflict: said [$(cat "$work/news")]"
grep -q "Horolan1" "$work/both.dfm" && fail "w over a conflict saved its side"

end_checks "all hostile input checks passed"
