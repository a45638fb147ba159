#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the result table of docs/interface.md is the one utils/result_codes.h makes: one row
# per constant, in its order, with its value, its name and its comment as the meaning. A row edited
# by hand, a code added, renamed or renumbered without the table fails here.
# usage: check_result_codes.sh SOURCE-ROOT [--print]   (--print: only print the table it expects)
set -eu
root=$1 header=$1/utils/result_codes.h doc=$1/docs/interface.md
begin='<!-- result codes: made from utils/result_codes.h; tests/build/check_result_codes.sh --print -->'
end='<!-- end of result codes -->'

# The comment of a constant: behind it on its line, else the comment lines right above it.
expected=$(awk '
function row(value, name, meaning) {
    sub(/[.]$/, "", meaning)
    printf "| %s | `%s` | %s%s |\n", value, name, toupper(substr(meaning, 1, 1)), substr(meaning, 2)
}
/^namespace codes/ { inside = 1; next }
!inside { next }
/^\/\/ / { above = above (above == "" ? "" : " ") substr($0, 4); next }
/^constexpr int k[A-Za-z0-9]+ = -?[0-9]+;/ {
    name = $3; value = $5; sub(/;.*/, "", value)
    meaning = $0
    if (sub(/^[^;]*; *\/\/ */, "", meaning) == 0)
        meaning = above
    if (meaning == "") {
        print "no comment tells what " name " means" > "/dev/stderr"
        exit 1
    }
    row(value, name, meaning)
    above = ""
    next
}
{ above = "" }
' "$header")
[ -n "$expected" ] || { echo "no result code found in $header"; exit 1; }
table=$(printf '%s\n' "| Code | Name | Meaning |" "|---|---|---|" "$expected")

if [ "${2:-}" = --print ]; then
    printf '%s\n%s\n%s\n' "$begin" "$table" "$end"
    exit 0
fi

grep -qxF -- "$begin" "$doc" && grep -qxF -- "$end" "$doc" || {
    echo "$doc has no result table between the lines"
    printf '  %s\n  %s\n' "$begin" "$end"
    exit 1
}
actual=$(awk -v b="$begin" -v e="$end" '$0 == e { on = 0 } on { print } $0 == b { on = 1 }' "$doc")
if [ "$actual" != "$table" ]; then
    echo "the result table of $doc is not the one $header makes (- made, + in the document):"
    tmp=${TMPDIR:-/tmp}/vzr-codes.$$
    printf '%s\n' "$table" >"$tmp"
    printf '%s\n' "$actual" | diff "$tmp" - || true
    rm -f "$tmp"
    echo "print the table with: sh tests/build/check_result_codes.sh . --print"
    exit 1
fi
echo "the result table of docs/interface.md is the one utils/result_codes.h makes"
