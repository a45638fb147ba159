#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every relative link of the Markdown documents (README.md, CHANGELOG.md, docs/*.md)
# leads to a file or folder of the tree, and a "#part" of a link to a Markdown file to one of its
# headings (as forges name them: lower case, punctuation dropped, blanks as hyphens). Links into
# the web are not followed; fenced code blocks are no text.
# usage: check_doc_links.sh SOURCE-ROOT
set -eu
root=$(cd "$1" && pwd)
cd "$root"

# The anchors of a Markdown file, one a line.
anchors() {
    awk '
/^```/ { fenced = !fenced; next }
fenced || !/^#+ / { next }
{
    text = tolower($0)
    sub(/^#+ +/, "", text)
    gsub(/[^a-z0-9 _-]/, "", text)
    gsub(/ /, "-", text)
    print text
}' "$1"
}

# "FILE<TAB>TARGET" for every inline link [text](TARGET) and reference definition [name]: TARGET.
links() {
    awk '
/^```/ { fenced = !fenced; next }
fenced { next }
{
    line = $0
    if (match(line, /^ *\[[^]]+\]: */)) {
        target = substr(line, RLENGTH + 1)
        sub(/ .*/, "", target)
        print FILENAME "\t" target
    }
    while (match(line, /\]\([^)]*\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        sub(/ .*/, "", target)
        print FILENAME "\t" target
        line = substr(line, RSTART + RLENGTH)
    }
}' "$@"
}

status=0 checked=0
tab=$(printf '\t')
docs="README.md"
[ -f CHANGELOG.md ] && docs="$docs CHANGELOG.md"
for doc in docs/*.md; do
    [ -f "$doc" ] && docs="$docs $doc"
done
# shellcheck disable=SC2086
links $docs >"${TMPDIR:-/tmp}/vzr-links.$$"
while IFS="$tab" read -r doc target; do
    case $target in
    http://* | https://* | mailto:* | '') continue ;;
    esac
    checked=$((checked + 1))
    file=${target%%#*}
    part=
    case $target in *"#"*) part=${target#*#} ;; esac
    if [ -z "$file" ]; then
        path=$doc
    else
        path=$(dirname "$doc")/$file
    fi
    if [ ! -e "$path" ]; then
        echo "$doc: the link ($target) leads to no file: $path"
        status=1
        continue
    fi
    if [ -n "$part" ] && [ -f "$path" ] && [ "${path%.md}" != "$path" ]; then
        if ! anchors "$path" | grep -qxF -- "$part"; then
            echo "$doc: the link ($target) names no heading of $path"
            status=1
        fi
    fi
done <"${TMPDIR:-/tmp}/vzr-links.$$"
rm -f "${TMPDIR:-/tmp}/vzr-links.$$"
[ "$checked" -gt 0 ] || { echo "no relative link found in $docs"; exit 1; }
[ "$status" = 0 ] && echo "the $checked relative links of $docs resolve"
exit $status
