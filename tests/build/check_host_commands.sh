#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every command of servd-host's command table is documented where a user looks: a line
# of its own in `servd-host --help`, an entry of the COMMANDS section of the man page
# docs/servd-host.1, and a row of the command table of docs/development-host.md. The man page must
# also render without a warning.
# usage: check_host_commands.sh SOURCE-ROOT HOST|-   (-: no host to run, as in a cross build)
set -eu
root=$1 host=$2
table=$root/platform/servd/commands/command_table.cpp man=$root/docs/servd-host.1 guide=$root/docs/development-host.md

commands=$(sed -n '/^const Command kCommands\[\] = {/,/^};/p' "$table" | sed -n 's/^ *{"\([a-z-]*\)",.*/\1/p')
[ -n "$commands" ] || { echo "no command found in the table of $table"; exit 1; }

status=0
missing() {
    echo "$1: no entry for the command $2"
    status=1
}
[ "$host" = - ] || help=$("$host" --help)
man_commands=$(sed -n '/^\.SH COMMANDS/,/^\.SH /p' "$man")
guide_rows=$(grep -E '^\| `' "$guide" || true)
for command in $commands; do
    if [ "$host" != - ]; then
        printf '%s\n' "$help" | grep -qE "^  $command( |\$)" || missing "servd-host --help" "$command"
    fi
    # The tag line after .TP: ".B name" or "\fBname\fR ARGS".
    printf '%s\n' "$man_commands" | grep -A1 -x '\.TP' | grep -qE "^(\.B |\\\\fB)$command(\\\\f[RP]| |\$)" ||
        missing "the COMMANDS section of $man" "$command"
    printf '%s\n' "$guide_rows" | grep -qE "^\| \`$command( |\`)" || missing "the command table of $guide" "$command"
done

command -v groff >/dev/null 2>&1 || { echo "groff is needed to check $man (Debian: groff-base)"; exit 1; }
warnings=$(groff -man -ww -z "$man" 2>&1 || echo "groff failed")
if [ -n "$warnings" ]; then
    echo "$man does not render cleanly:"
    printf '%s\n' "$warnings"
    status=1
fi
[ "$status" = 0 ] && echo "every command of servd-host ($(echo $commands)) is in --help, the man page and the guide"
exit $status
