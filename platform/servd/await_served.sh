# SPDX-License-Identifier: MIT
# For the scripts that start servd-host serve in the background (sourced): waits until the daemon
# serves, with a limit of the script's own, read off the clock.
#
# await_served MODEL PID SECONDS [OUTPUT]
#   Returns 0 once MODEL.sock and MODEL.pid are there (the pid file is written once init is done).
#   Returns 1 when serve (PID, a child of the calling shell) ended first, 2 when SECONDS have gone
#   by; either way it says on standard error what it saw of the daemon's files and, when OUTPUT (a
#   file serve writes to) is given, its last lines. Stopping a daemon that is still there is the
#   caller's.
await_seen() { if [ -e "$1" ]; then echo "$2 there"; else echo "no $2"; fi; }
await_served() {
    await_start=$(date +%s)
    while :; do
        [ -S "$1.sock" ] && [ -f "$1.pid" ] && return 0
        await_code=0
        if ! kill -0 "$2" 2>/dev/null; then
            wait "$2" && await_ended=0 || await_ended=$?
            await_why="serve (pid $2) ended with status $await_ended before it served"
            await_code=1
        elif [ $(($(date +%s) - await_start)) -ge "$3" ]; then
            await_why="serve (pid $2) still runs but has not served $1 after $3 s"
            await_code=2
        fi
        if [ "$await_code" != 0 ]; then
            echo "$(basename "$(dirname "$0")")/${0##*/}: $await_why ($(await_seen "$1.sock" socket)," \
                "$(await_seen "$1.pid" "pid file"))" >&2
            if [ -n "${4:-}" ] && [ -s "$4" ]; then
                echo "the last lines serve wrote ($4):" >&2
                tail -n 20 "$4" >&2
            fi
            return "$await_code"
        fi
        sleep 0.05
    done
}
