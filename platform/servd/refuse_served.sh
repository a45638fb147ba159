# SPDX-License-Identifier: MIT
# For the scripts that reset a run folder of servd-host (sourced): a daemon that serves a model there
# holds the model's lock, and a folder reset under it would lose its model, socket and records.
#
# refuse_served MODEL SHOWN STOP
#   Returns when no daemon holds MODEL.lock (made 0600 when missing, as the host makes it); else
#   exits 1 without touching anything, saying which daemon serves SHOWN (the model as the user
#   names it) and that STOP (a command) stops it.
refuse_served() {
    [ -d "$(dirname "$1")" ] || return 0
    held=0
    (umask 077 && exec flock -n -E 75 "$1.lock" true) || held=$?
    [ "$held" -eq 0 ] && return 0
    me=$(basename "$(dirname "$0")")/${0##*/}
    if [ "$held" -ne 75 ]; then
        echo "$me: cannot take the lock $1.lock" >&2
        exit 1
    fi
    pid=$(cat "$1.pid" 2>/dev/null || true)
    echo "$me: a daemon serves $2 (pid ${pid:-not written yet}): stop it with \`$3\`, then run again" >&2
    exit 1
}
