# The checks of the shell tests, for them to source:
#   fail WHAT        says what failed; the test goes on, and end_checks fails it
#   fail_now WHAT    says what failed and ends the test at once, for a test whose later checks
#                    stand on the earlier ones; a test that can show more of what it saw
#                    (a terminal's pane) defines show_failure, which runs first
#   end_checks TEXT  the test's last line: fails when any check failed, else says TEXT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

fail_now() {
  echo "FAIL: $*" >&2
  if declare -F show_failure >/dev/null; then
    show_failure >&2 || true
  fi
  exit 1
}

end_checks() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "$*"
}
