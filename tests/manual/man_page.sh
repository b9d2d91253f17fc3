#!/usr/bin/env bash
# The manual page designer(1) that the build writes: groff reads it without a warning, man reads
# it as a local file, every command the designer lists has a section of its own, and each
# section shows the usage and the description that the designer's own help prints.
# Usage: man_page.sh DESIGNER PAGE
set -uo pipefail
designer=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

groff -ww -man -Tutf8 "$page" >/dev/null 2>"$work/groff.err" || fail "groff fails on $page"
[ ! -s "$work/groff.err" ] || fail "groff warns: $(cat "$work/groff.err")"
MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/man.err" || fail "man -l fails"
[ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"

# The page as plain words, unhyphenated, each run of blanks one space, so that text the help
# prints can be found in it whatever the lines.
text=$(groff -man -Tascii -rHY=0 -P-cbou "$page" 2>/dev/null | tr -s ' \n' '  ')

# The commands as the bare designer lists them, one a line: "  NAME  SUMMARY".
"$designer" 2>"$work/usage"
commands=$(sed -nE 's/^  ([a-z]+)  +(.*)$/\1/p' "$work/usage")
[ "$(wc -w <<<"$commands")" -ge 10 ] || fail "the designer lists only: $commands"
for command in $commands; do
  [ "$(grep -cx "\.SS $command" "$page")" = 1 ] || fail "no section of its own for $command"
  usage=$("$designer" help "$command" | sed -n 's/^usage: //p' | tr -s ' ' ' ')
  grep -qF -- "$usage" <<<"$text" || fail "$command: the page does not show its usage '$usage'"
  # The first line of the description, its `quoted` words set in bold on the page.
  description=$("$designer" help "$command" | sed -n '3p' | tr -d '`' | tr -s ' ' ' ')
  grep -qF -- "$description" <<<"$text" ||
    fail "$command: the page does not describe it as the help does: '$description'"
done
for heading in VALUES ENVIRONMENT "EXIT STATUS"; do
  grep -qx "\.SH \"\?$heading\"\?" "$page" || fail "no section $heading"
done

end_checks PASS
