#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the DevHost component of a tree configured with VOZIRORUZ_INSTALL_DEVHOST=ON into a
# prefix other than the configured one, as a moved install, and plays the example gateway with the
# installed servd-host while the build tree is hidden: the host, the library it loads and the
# stand-ins it starts must all come from the install, and its manual page and completion with it.
# usage: check_devhost.sh BUILD WORK   (WORK, outside BUILD, is emptied first; needs root or user
# namespaces, as serve does)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)
case $work/ in
"$build"/*)
    echo "check_devhost: $work lies in $build, which the check hides" >&2
    exit 2
    ;;
esac

grep -qx 'VOZIRORUZ_INSTALL_DEVHOST:BOOL=ON' "$build/CMakeCache.txt" || {
    echo "check_devhost: $build is not configured with -DVOZIRORUZ_INSTALL_DEVHOST=ON" >&2
    exit 2
}
tree=$work/moved
for component in Runtime DevHost; do
    cmake --install "$build" --prefix "$tree" --component "$component" >/dev/null
done
host=$tree/bin/servd-host

status=0
fail() {
    echo "devhost: $*"
    status=1
}

# What the installed host takes by default: the files installed with it, and no model.
help=$("$host" --help | tr '\n' ' ' | tr -s ' ')
lib=$(find "$tree" -name libvoziroruz.so)
clients=$(find "$tree" -type d -name clients)
echo "$help" | grep -qF "(default $lib)" || fail "--help does not name the installed library $lib"
echo "$help" | grep -qF "($clients)" || fail "--help does not name the installed stand-ins $clients"
# Bad usage: exit 2, as for every command the host refuses itself.
shown=0
"$host" show >"$work/show.out" 2>&1 || shown=$?
[ "$shown" = 2 ] || fail "show without --model exited $shown, not 2"
grep -qF "no default model" "$work/show.out" || fail "without --model: $(cat "$work/show.out")"
# The table needs no model.
"$host" schema >"$work/schema.out" 2>&1 || fail "schema without --model: $(cat "$work/schema.out")"
grep -qF "Device.DynamicDNS.Client.{i}.  object 5" "$work/schema.out" || fail "schema: $(head -n 5 "$work/schema.out")"
# Its manual page, in the man1 folder of the installed tree.
manpage=$(find "$tree" -path '*/man1/servd-host.1')
if [ -z "$manpage" ]; then
    fail "no manual page servd-host.1 was installed"
elif ! cmp -s "$manpage" "$top/docs/servd-host.1"; then
    fail "the installed $manpage is not docs/servd-host.1"
fi
# Its bash completion, where bash-completion looks for it by the command's name, and loadable.
completion=$(find "$tree" -path '*/bash-completion/completions/servd-host')
if [ -z "$completion" ]; then
    fail "no bash completion servd-host was installed"
elif ! cmp -s "$completion" "$top/docs/servd-host.bash"; then
    fail "the installed $completion is not docs/servd-host.bash"
elif ! bash -c ". '$completion' && complete -p servd-host" >/dev/null 2>&1; then
    fail "bash does not take the completion $completion"
fi

# The example, with the build tree behind an empty mount.
model=$work/model
cp "$top/examples/home-gateway.model" "$model"
chmod 600 "$model"
export VOZIRORUZ_CLIENT_LOG="$work/client-log"
cat >"$work/play.sh" <<EOF
set -eu
mount -t tmpfs -o ro none "$build"
"$host" --model "$model" --stand-in-clients --no-init serve >"$work/serve.out" 2>&1 &
. "$top/platform/servd/await_served.sh"
served=0
await_served "$model" \$! 60 "$work/serve.out" || served=\$?
if [ \$served != 0 ]; then
    [ \$served = 1 ] || kill \$!
    exit 1
fi
"$host" --model "$model" run "$top/examples/scenario"
grep -F "\$(basename "$lib")" "/proc/\$(cat "$model.pid")/maps" | awk '{ print \$6 }' | sort -u >"$work/loaded"
"$host" --model "$model" shutdown
wait \$!
EOF
if unshare --mount sh "$work/play.sh" >"$work/play.out" 2>&1; then
    [ "$(cat "$work/loaded")" = "$lib" ] || fail "the daemon loaded $(cat "$work/loaded"), not $lib"
    programs=$(cat "$VOZIRORUZ_CLIENT_LOG"/*/program 2>/dev/null | sort -u | tr '\n' ' ')
    [ -n "$programs" ] || fail "the scenario started no stand-in"
    echo "the installed host played the example (stand-ins started: $programs)"
else
    fail "the example did not play with the installed host:"
    cat "$work/play.out"
fi

[ "$status" = 0 ] && echo "the DevHost install of $build works from $tree"
exit $status
