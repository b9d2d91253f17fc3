#!/usr/bin/env bash
# Saves by the Windows designer, under wine: saves at once all land, a link stays a link, a form
# with other hard links is refused, a killed save's leftover goes with the next save, and no
# control character of a form reaches the output raw. Mode, owner and group have no say in the
# Windows API; the native build's tests check those.
# usage: form-saves.sh WINDOWS_DESIGNER EXAMPLE_FORM
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
designer=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOROLAN_FAKE_NOW=2027-03-05T14:07:00

{
  echo "object Form1: TForm"
  for i in $(seq 1 8); do printf '  object Clock%d: THorolan\n  end\n' "$i"; done
  echo "end"
} >"$work/many.dfm"
for i in $(seq 1 8); do "$designer" set "$work/many.dfm" "Clock$i.Tag=$i" & done
wait
for i in $(seq 1 8); do
  grep -q "^    Tag = $i\$" "$work/many.dfm" || fail "saves at once: Clock$i's change was lost"
done

cp "$example" "$work/target.dfm"
ln -s target.dfm "$work/link.dfm"
"$designer" set "$work/link.dfm" Form1.Tag=7 || fail "set through a link"
[ -L "$work/link.dfm" ] || fail "set through a link: the link became a file"
grep -q "Tag = 7" "$work/target.dfm" || fail "set through a link: the target was not saved"

ln "$work/target.dfm" "$work/hard.dfm"
err=$("$designer" set "$work/hard.dfm" Form1.Tag=8 2>&1) && fail "set on a hard-linked form went through"
[[ "$err" == *"has 2 hard links"* ]] || fail "set on a hard-linked form said [$err]"
rm "$work/hard.dfm"

: >"$work/.target.dfm.saving-A1B2C3"
"$designer" set "$work/target.dfm" Form1.Tag=9 || fail "set after a killed save"
[ -e "$work/.target.dfm.saving-A1B2C3" ] && fail "a killed save's temporary file was left"

"$designer" set "$work/target.dfm" "Form1.Caption='T'#27']0;X'#7" "Horolan1.TimeSep=#27'[2J'" ||
  fail "set of control characters"
out=$("$designer" render "$work/target.dfm" 2>&1)
if printf '%s' "$out" | grep -q $'[\x01-\x09\x0b-\x1f\x7f]'; then
  fail "render wrote a control character raw: [$out]"
fi

end_checks "the Windows saves kept every change and every file as it was"
