#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks where the warning about the placeholder phddns update server appears: at a configure
# without the development host (a firmware build), and at an install of the Runtime component of a
# build that keeps the placeholder; never at a configure with the host (tests/run, examples/run),
# never with the server set, never at an install of Development.
# usage: check_placeholder_warning.sh SOURCE-ROOT BUILD   (BUILD: a built tree, installed from)
set -eu
root=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d "$build/placeholder-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
mark="built with the placeholder phddns update server"

# expect WANTED WHAT COMMAND...: runs the command, which warns or is quiet as WANTED says ("warns" or
# "quiet").
expect() {
    wanted=$1 what=$2
    shift 2
    if ! "$@" >"$work/out" 2>&1; then
        echo "FAILED to run ($what): $*"
        cat "$work/out"
        status=1
        return
    fi
    if grep -qF "$mark" "$work/out"; then seen=warns; else seen=quiet; fi
    if [ "$seen" = "$wanted" ]; then
        echo "ok: $what $seen"
    else
        echo "WRONG: $what $seen; it belongs $wanted:"
        cat "$work/out"
        status=1
    fi
}

expect warns "a configure without the host (a firmware build)" \
    cmake -S "$root" -B "$work/firmware" -DBUILD_TESTING=OFF
expect quiet "a configure with the host (as tests/run and examples/run make)" \
    cmake -S "$root" -B "$work/devhost" -DBUILD_TESTING=OFF -DVOZIRORUZ_DEVHOST=ON
expect quiet "a configure without the host, the server set" \
    cmake -S "$root" -B "$work/server" -DBUILD_TESTING=OFF -DVOZIRORUZ_PHDDNS_HOST=ddns.example.net

if grep -qx 'VOZIRORUZ_PHDDNS_HOST:STRING=phddns.example.com' "$build/CMakeCache.txt"; then
    runtime=warns
else
    runtime=quiet
fi
expect "$runtime" "an install of Runtime from $build" \
    env DESTDIR="$work/staged" cmake --install "$build" --component Runtime
expect quiet "an install of Development from $build" \
    env DESTDIR="$work/staged" cmake --install "$build" --component Development
exit $status
