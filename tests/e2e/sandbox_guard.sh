#!/bin/sh
# SPDX-License-Identifier: MIT
# The host's sandbox keeps the library's client files and its stops by name from the machine. Run
# by tests/guarded, so the "machine" here is a private /etc, a private /tmp and a process table of
# the test's own: marker files stand at /etc/phlinux.conf and /tmp/noip, and decoys named as the
# three update programs run outside the host's sandbox. A phddns, a noip and an ez-ipupdate client
# are started through the host (init, a modify, a WAN up, the uninit of a shutdown, each stopping
# the programs by name); the test fails when a marker changed or a decoy was signalled.
# usage: tests/guarded sh tests/e2e/sandbox_guard.sh SERVD-HOST WORK-FOLDER
set -eu
host=$1
work=$2
. "$(cd "$(dirname "$0")/../.." && pwd)/platform/servd/await_served.sh"

fail() {
    echo "sandbox guard: $*" >&2
    exit 1
}

# Outside the guard the markers would be the machine's own files and the decoys beside its
# programs: refuse.
grep -q ' /etc rw[^ ]* - tmpfs guarded-etc ' /proc/self/mountinfo &&
    grep -q ' /tmp rw[^ ]* - tmpfs guarded-tmp ' /proc/self/mountinfo &&
    tr '\0' ' ' </proc/1/cmdline | grep -q 'guarded --inside ' ||
    { echo "sandbox guard: run me through tests/guarded" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work/decoys"
model=$work/model
log=$work/client-log
export VOZIRORUZ_CLIENT_LOG="$log"

printf 'szHost = guard.invalid \nszUserID = marker \n' >/etc/phlinux.conf
printf 'the machine'"'"'s noip file, a marker\n' >/tmp/noip
cp /etc/phlinux.conf "$work/phlinux.conf.before"
cp /tmp/noip "$work/noip.before"

# A decoy writes down every signal it can catch; one it cannot (KILL, STOP) ends or stops it.
decoys=""
for name in ez-ipupdate phddns noip2; do
    cat >"$work/decoys/$name" <<EOF
#!/bin/sh
for sig in HUP INT QUIT USR1 USR2 PIPE ALRM TERM CONT TSTP; do
    trap "echo \$sig >>'$work/decoys/$name.signals'" \$sig
done
: >'$work/decoys/$name.ready'
while :; do sleep 1; done
EOF
    chmod 755 "$work/decoys/$name"
    "$work/decoys/$name" &
    decoys="$decoys $name:$!"
done
for name in ez-ipupdate phddns noip2; do
    n=0
    until [ -e "$work/decoys/$name.ready" ]; do
        n=$((n + 1))
        [ $n -lt 500 ] || fail "decoy $name did not start"
        sleep 0.01
    done
done

# Client N on eth0 names the server of the same number, one for each program.
{
    echo "Device.IP.Interface.1.Name=eth0"
    echo "Device.DynamicDNS.SupportedServices=dyndns,noip,phddns,qdns"
    n=0
    for client in dyn:dyndns:alice ph:phddns:bob no:noip:carol; do
        n=$((n + 1))
        set -- $(echo "$client" | tr ':' ' ')
        c=Device.DynamicDNS.Client.$n.
        s=Device.DynamicDNS.Server.$n.
        printf '%s\n' "${c}Enable=true" "${c}Interface=Device.IP.Interface.1." "${c}X_QUORVA_COM_Interface=eth0" \
            "${c}Server=$s" "${c}X_QUORVA_COM_Server=$1" "${c}Username=$3" "${c}Password=pw$n" \
            "${c}Hostname.1.Enable=true" "${c}Hostname.1.Name=host$n.example.net" \
            "${s}Enable=true" "${s}Name=$1" "${s}ServiceName=$2"
    done
} >"$model"
chmod 600 "$model"

"$host" --model "$model" --stand-in-clients serve >"$work/serve.out" 2>"$work/serve.err" &
serve=$!
await_served "$model" "$serve" 60 "$work/serve.err" || fail "serve did not come up"

# How many complete records each program has: "ez-ipupdate N phddns N noip2 N".
started() {
    for name in ez-ipupdate phddns noip2; do
        count=0
        for record in "$log"/*/; do
            [ -e "$record/done" ] && [ "$(cat "$record/program")" = "$name" ] && count=$((count + 1))
        done
        printf '%s %s ' "$name" "$count"
    done
}
# Waits until each program has at least as many records as given; noip2 runs twice a start (one
# command writes its file, the next runs on it).
await_starts() { # EZ-IPUPDATE PHDDNS NOIP2
    since=$(date +%s)
    while :; do
        set -- "$1" "$2" "$3" $(started)
        [ "$5" -ge "$1" ] && [ "$7" -ge "$2" ] && [ "$9" -ge "$3" ] && return 0
        [ $(($(date +%s) - since)) -lt 30 ] || fail "the programs did not all start in 30 s: $4 $5 $6 $7 $8 $9"
        set -- "$1" "$2" "$3"
        sleep 0.01
    done
}
hostcmd() {
    "$host" --model "$model" "$@" >>"$work/commands.out" 2>&1 || fail "servd-host $*: $(tail -n 5 "$work/commands.out")"
}

await_starts 1 1 2
hostcmd wait Device.DynamicDNS.Client.1.Status=Updated
hostcmd set Device.DynamicDNS.Client.2.Password=pw2b Device.DynamicDNS.Client.3.Password=pw3b
await_starts 2 2 4
hostcmd notify wan-up conn_ifname=eth0 ipaddr=198.51.100.7
await_starts 3 3 6
hostcmd shutdown
wait "$serve" || fail "serve ended with status $?: $(cat "$work/serve.err")"

# The programs read the library's files, which the sandbox kept to itself.
for record in "$log"/*/; do
    case $(cat "$record/program") in
    phddns) grep -q '^szUserID = bob $' "$record/conf" || fail "phddns read no file of the library's: $record" ;;
    esac
done
cmp -s /etc/phlinux.conf "$work/phlinux.conf.before" || fail "/etc/phlinux.conf outside the sandbox changed"
cmp -s /tmp/noip "$work/noip.before" || fail "/tmp/noip outside the sandbox changed or went"
for decoy in $decoys; do
    name=${decoy%%:*}
    pid=${decoy#*:}
    state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 1)
    case $state in
    "" | Z | X) fail "the decoy $name outside the sandbox was ended" ;;
    T | t) fail "the decoy $name outside the sandbox was stopped" ;;
    esac
    [ ! -s "$work/decoys/$name.signals" ] ||
        fail "the decoy $name outside the sandbox was signalled: $(tr '\n' ' ' <"$work/decoys/$name.signals")"
    kill -KILL "$pid"
done
rm -rf "$work"
echo "sandbox guard: markers unchanged, decoys untouched"
