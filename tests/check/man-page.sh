#!/usr/bin/env bash
# The man page of quenmar-check renders with man -l without a complaint, and says what the help
# says: every option of --help, every command, and every check of docs/checks.md.
# Usage: tests/check/man-page.sh QUENMAR_CHECK MAN_PAGE CHECKS_MD
set -uo pipefail

tool=$1 page=$2 checks=$3
command -v man >/dev/null || { echo "man not found: run scripts/ensure-deps.sh native" >&2; exit 1; }
failed=0
fail() {
  echo "FAIL: $1" >&2
  failed=1
}

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
rendered=$(MANWIDTH=100 man -l "$page" 2>"$errors") || fail "man -l fails on $page"
[ ! -s "$errors" ] || fail "man -l complains: $(cat "$errors")"
# Hyphenation at a line's end would split the names looked for below.
flat=$(tr -s ' \n' ' ' <<<"$rendered" | sed 's/‐ //g; s/- //g')

help=$("$tool" --help) || fail "$tool --help fails"
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -q -e "$option" <<<"$flat" || fail "the man page lacks $option, which --help lists"
done
for command in jobs discs; do
  grep -q "^  *$command\b" <<<"$help" || fail "--help lists no command $command"
  grep -q -e "quenmar-check $command" <<<"$flat" || fail "the man page shows no command $command"
done
for code in $(sed -n 's/^### \(QC[0-9]*\) .*/\1/p' "$checks"); do
  grep -q "$code" <<<"$flat" || fail "the man page lacks $code of docs/checks.md"
done
exit "$failed"
