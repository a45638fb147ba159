#!/bin/sh
# SPDX-License-Identifier: MIT
# Plays servd-host's bash completion (docs/servd-host.bash) on a few command lines: the commands, the
# options a command takes and no other, the words of a first argument, a file after an option that
# takes one.
# usage: check_completion.sh SCRIPT
set -eu
command -v bash >/dev/null 2>&1 || { echo "bash is needed to play the completion"; exit 1; }
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: >"$dir/gateway.model"
cd "$dir"
exec bash -c '
set -u
. "$1"
status=0
# expect "WANTED" WORD...: completing the last word of the command line.
expect() {
    wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _servd_host
    got="${COMPREPLY[*]-}"
    if [ "$got" != "$wanted" ]; then
        echo "${*}<TAB>: \"$got\", not \"$wanted\""
        status=1
    fi
}
expect "serve set" servd-host se
expect "serve set" servd-host --model gateway.model --log 72 se
expect "wan-up wan-down wan-del" servd-host --model gateway.model notify wan
expect "" servd-host --model gateway.model notify status obj
expect "--force" servd-host set --f
expect "" servd-host get --f
expect "--lib --log" servd-host serve --l
expect "" servd-host get --l
expect "gateway.model" servd-host --model gat
expect "gateway.model" servd-host run gat
expect "" servd-host --log 7
[ "$status" = 0 ] && echo "the completion completes commands, options and arguments from the tables"
exit $status
' check_completion "$script"
