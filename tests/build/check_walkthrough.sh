#!/bin/sh
# SPDX-License-Identifier: MIT
# Plays the first walk-through of docs/development-host.md as the page writes it, in one shell from
# the repository root, with HOST in the place of build/bin/servd-host: each "$ " line of the section
# a command, the lines below it what the command prints, checked in their order ("..." stands for
# lines left out; numbers and the folder mktemp made may differ). A command that ends in "&" is
# waited for as a reader would: until the daemon of its --model serves. The walk-through must make
# its folder with mktemp -d, and `git status --porcelain` must read the same before and after.
# Where the tree is no git checkout (a source tarball) the commands still play, and the test then
# says so and counts as skipped (exit 77).
# usage: check_walkthrough.sh SOURCE-ROOT HOST WORK   (WORK is emptied first)
set -eu
root=$(cd "$1" && pwd)
host=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
rm -rf "$3"
mkdir -p "$3/tmp"
work=$(cd "$3" && pwd)
page=$root/docs/development-host.md
cd "$root"

git_checkout=no
if command -v git >/dev/null 2>&1 && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    git_checkout=yes
    git status --porcelain >"$work/status.before"
fi

# The section's commands and what each prints: cmd.N and shown.N.
awk -v out="$work" '
/^## / { inside = ($0 == "## A first walk-through"); next }
!inside { next }
/^    \$ / { n++; open = 1; sub(/^    \$ /, ""); print > (out "/cmd." n); printf "" > (out "/shown." n); next }
open && /^    / { sub(/^    /, ""); print > (out "/shown." n); next }
/^$/ { next }
{ open = 0 }' "$page"
commands=$(ls "$work" | grep -c '^cmd\.' || true)
if [ "$commands" -lt 3 ]; then
    echo "FAILED: $page has no walk-through of commands under \"## A first walk-through\""
    exit 1
fi
if ! grep -qF 'mktemp -d' "$work"/cmd.*; then
    echo "FAILED: the walk-through makes no folder of its own with mktemp -d"
    exit 1
fi

# The script the shell plays: every command as the page has it, its output into out.N, and after
# each the folders mktemp has made so far (the walk-through removes its own at the end).
script=$work/walkthrough.sh
{
    echo ". '$root/platform/servd/await_served.sh'"
    n=1
    while [ "$n" -le "$commands" ]; do
        cmd=$(cat "$work/cmd.$n")
        case $cmd in
        'host=$PWD/build/bin/servd-host')
            cmd="host='$host'"
            echo "the host under test: $host, where the page has \$PWD/build/bin/servd-host" >&2
            ;;
        esac
        case $cmd in
        *' &')
            model=$(printf '%s\n' "$cmd" | sed -n 's/.*--model \([^ ]*\).*/\1/p')
            printf '%s\n' "${cmd% &} >'$work/out.$n' 2>&1 &" "served=\$!" \
                "await_served $model \$served 60 '$work/out.$n' || { kill \$served 2>/dev/null; exit 1; }"
            ;;
        *)
            printf '%s\n' "{ $cmd" "} >'$work/out.$n' 2>&1"
            ;;
        esac
        echo "ls -d \"\$TMPDIR\"/* >>'$work/made' 2>/dev/null || true"
        n=$((n + 1))
    done
    # A daemon the walk-through left serving is stopped, and fails it. serve itself ends a moment
    # after its daemon has: it is given 10 seconds by the clock for that.
    echo "if [ -n \"\${served:-}\" ]; then"
    echo "    until=\$((\$(date +%s) + 10))"
    echo "    while kill -0 \$served 2>/dev/null && [ \$(date +%s) -lt \$until ]; do sleep 0.05; done"
    echo "    if kill -0 \$served 2>/dev/null; then"
    echo "        echo 'the daemon still serves 10 s after the walk-through'; kill \$served; exit 1"
    echo "    fi"
    echo "fi"
    echo "wait"
} >"$script" 2>"$work/notes"
if [ ! -s "$work/notes" ]; then
    echo "FAILED: the walk-through no longer sets host=\$PWD/build/bin/servd-host, which this check replaces"
    exit 1
fi
cat "$work/notes"

status=0
env -u VOZIRORUZ_CLIENT_LOG TMPDIR="$work/tmp" sh "$script" 2>&1 || {
    echo "FAILED: the walk-through did not play to its end"
    status=1
}
if [ ! -s "$work/made" ]; then
    echo "FAILED: the walk-through made no folder of its own"
    status=1
fi

# What a command printed, for comparing: the walk-through's folder as the page shows one, numbers
# as 0 (the page writes a log line's source line as "..."), no trailing blanks, no empty lines.
folder=$(sort -u "$work/made" 2>/dev/null | head -n 1)
normal() {
    sed -e "s|${folder:-/nothing was made/}|@FOLDER@|g" -e 's|/tmp/tmp\.[A-Za-z0-9]*|@FOLDER@|g' \
        -e 's/\(voziroruz{[A-Za-z_]*, \)\.\.\.}/\10}/g' -e 's/[0-9][0-9]*/0/g' -e 's/[[:space:]]*$//' "$1" |
        grep -v '^$' || true
}
n=1
while [ "$n" -le "$commands" ]; do
    shown=$work/shown.$n
    if [ -f "$work/out.$n" ]; then
        normal "$shown" | grep -vx '[[:space:]]*\.\.\.' >"$shown.normal" || true
        normal "$work/out.$n" >"$work/out.$n.normal"
        # The page's lines must come in the output in their order.
        missing=$(awk 'NR == FNR { want[++n] = $0; next }
            at < n && $0 == want[at + 1] { at++ }
            END { if (at < n) print want[at + 1] }' "$shown.normal" "$work/out.$n.normal")
        if [ -n "$missing" ]; then
            echo "WRONG: \$ $(cat "$work/cmd.$n")"
            echo "  the page's line \"$missing\" (as compared) is not in what it printed, in order:"
            sed 's/^/  | /' "$work/out.$n"
            status=1
        else
            echo "ok: \$ $(cat "$work/cmd.$n")"
        fi
    else
        echo "not played: \$ $(cat "$work/cmd.$n")"
        status=1
    fi
    n=$((n + 1))
done

if [ "$git_checkout" = yes ]; then
    git status --porcelain >"$work/status.after"
    if cmp -s "$work/status.before" "$work/status.after"; then
        echo "git status --porcelain reads the same before and after the walk-through"
    else
        echo "WRONG: the walk-through changed the tree's git status:"
        diff "$work/status.before" "$work/status.after" | sed 's/^/  /'
        status=1
    fi
fi
[ "$status" = 0 ] || exit 1
if [ "$git_checkout" = no ]; then
    echo "skipped: $root is no git checkout (a source tarball, say), so there is no git status to compare"
    exit 77
fi
rm -rf "$work"
