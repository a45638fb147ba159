#!/bin/sh
# SPDX-License-Identifier: MIT
# ctest with the arguments given, in the current folder, with its output as it comes and one more
# line for each test that has run 10 s, and again every 10 s after: "still running after N s: NAME",
# so that a long test never makes the run look hung. Exits with ctest's status.
# usage: tests/ctest-progress.sh [CTEST-ARGUMENTS...]
set -u
every=10
# mawk reads a pipe in blocks unless told otherwise; the lines must pass as they come.
case $(awk -W version 2>&1 </dev/null) in
mawk*) awk="awk -W interactive" ;;
*) awk=awk ;;
esac

# A ticker writes "@tick SECONDS" into ctest's output once a second; each tick is one write, so at
# worst it lands inside a line of ctest's, which the reader joins again. The ticker ends when the
# reader is gone or is killed once ctest has ended.
exec 4>&1
status=$(
    {
        {
            date +'@tick %s'
            (while sleep 1 >/dev/null && date +'@tick %s'; do :; done) 3>&- 4>&- &
            ticker=$!
            ctest "$@" 2>&1 3>&- 4>&-
            rc=$?
            kill "$ticker" 2>/dev/null
            echo "$rc" >&3
        } | $awk -v every="$every" '
            function take(line, n, name) {
                print line
                fflush()
                if (line ~ /^ *Start +[0-9]+: /) {
                    n = line; sub(/^ *Start +/, "", n); sub(/:.*/, "", n)
                    name = line; sub(/^ *Start +[0-9]+: /, "", name)
                    names[n] = name; since[n] = now; told[n] = now
                } else if (line ~ /Test +#[0-9]+: /) {
                    n = line; sub(/.*Test +#/, "", n); sub(/:.*/, "", n)
                    delete names[n]
                }
            }
            function tick(t, n) {
                now = t
                for (n in names)
                    if (now - told[n] >= every) {
                        printf "        still running after %d s: %s\n", now - since[n], names[n]
                        fflush()
                        told[n] = now
                    }
            }
            {
                if (match($0, /@tick [0-9]+$/)) {
                    partial = partial substr($0, 1, RSTART - 1)
                    tick(substr($0, RSTART + 6) + 0)
                    next
                }
                take(partial $0)
                partial = ""
            }
            END { if (partial != "") take(partial) }' >&4
    } 3>&1
)
exit "${status:-1}"
