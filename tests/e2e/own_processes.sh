#!/bin/sh
# Runs the end-to-end test program in a process table of its own (a new PID namespace with its own
# /proc): the library stops ez-ipupdate and phddns by name, and in there it can only reach the
# programs the tests started. Without the means for one, the program runs as it is and its tests skip.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --pid --fork --mount-proc "$@"
fi
if unshare --map-root-user --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --map-root-user --pid --fork --mount-proc "$@"
fi
exec "$@"
