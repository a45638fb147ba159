#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a configured and built tree into staging roots (DESTDIR), as a firmware build does, and
# checks what lands there: Runtime exactly the library and the license, Development exactly the
# headers the consumer includes, voziroruz.pc, the CMake package and the documents of the data
# model a TR-069 or USP stack takes (as docs/ holds them), a plain install both, a misspelt
# component nothing, and each as docs/building.md lists it; pkg-config's plugindir with and without
# a sysroot; the staged library's version, exports and run path. Then builds the consumer against
# the staged SDK through the CMake package and through pkg-config with PKG_CONFIG_SYSROOT_DIR, and
# runs it, and builds the example daemon (examples/daemon/) through the package and sees it refuse
# to start outside its sandbox.
# usage: check_install.sh BUILD WORK [TOOLCHAIN-FILE]   (WORK is emptied first)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd) toolchain=${3:-}
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(cached CMAKE_INSTALL_PREFIX)
# A folder below the prefix unless it is absolute.
under_prefix() {
    case $1 in
    /*) echo "$1" ;;
    *) echo "$prefix/$1" ;;
    esac
}
version=$(cached CMAKE_PROJECT_VERSION)
libdir=$(under_prefix "$(cached CMAKE_INSTALL_LIBDIR)")
includedir=$(under_prefix "$(cached CMAKE_INSTALL_INCLUDEDIR)")
datadir=$(cached CMAKE_INSTALL_DATADIR) # empty: the same as DATAROOTDIR
datadir=$(under_prefix "${datadir:-$(cached CMAKE_INSTALL_DATAROOTDIR)}")
plugindir=$(under_prefix "$(cached VOZIRORUZ_PLUGIN_DIR)")

status=0
fail() {
    echo "install: $*"
    status=1
}

# stage ROOT [--component NAME]: the files the install puts below ROOT, one a line, sorted.
stage() {
    root=$1
    shift
    mkdir -p "$root"
    DESTDIR=$root cmake --install "$build" "$@" >/dev/null
    (cd "$root" && find . ! -type d | sed 's/^\.//' | sort)
}
# same WHAT EXPECTED ACTUAL
same() {
    if [ "$2" != "$3" ]; then
        fail "$1 differs from what it should hold (- expected, + staged):"
        printf '%s\n' "$2" >"$work/expected"
        printf '%s\n' "$3" | diff "$work/expected" - || true
    fi
}

runtime=$(printf '%s\n' "$plugindir/libvoziroruz.so" "$datadir/doc/voziroruz/LICENSE" | sort)
headers=$(sed -n 's|^#include <\(voziroruz/[^>]*\)>.*|'"$includedir"'/\1|p' "$here/consumer.c")
documents="voziroruz-device-type.xml voziroruz-data-model.xml voziroruz-supported-dm.json"
development=$(printf '%s\n' $headers "$libdir/pkgconfig/voziroruz.pc" "$libdir/cmake/voziroruz/voziroruzConfig.cmake" \
    "$libdir/cmake/voziroruz/voziroruzConfigVersion.cmake" "$libdir/cmake/voziroruz/voziroruzTargets.cmake" \
    $(for document in $documents; do echo "$datadir/voziroruz/$document"; done) | sort)
same "Runtime" "$runtime" "$(stage "$work/runtime" --component Runtime)"
sdk=$work/sdk
same "Development" "$development" "$(stage "$sdk" --component Development)"
same "a plain install" "$(printf '%s\n' "$runtime" "$development" | sort)" "$(stage "$work/all")"
same "DevHost (not asked for)" "" "$(stage "$work/devhost" --component DevHost)"
# Component names are case-sensitive: a misspelt one installs nothing, as the README warns.
same "runtime (misspelt)" "" "$(stage "$work/misspelt" --component runtime)"

for document in $documents; do
    cmp -s "$sdk$datadir/voziroruz/$document" "$here/../../docs/$document" ||
        fail "the staged $document is not the one of docs/"
done

# The file lists docs/building.md gives for the armhf recipe (prefix /usr, plug-in folder
# lib/servd), their folders read as this build names them.
documented() {
    awk -v part="    $1" '
/^## / { inside = ($0 == "## Packaging the plug-in"); next }
!inside { next }
/^    [A-Z][a-z]+$/ { listed = ($0 == part); next }
listed && /^    \// { sub(/^    /, ""); print; next }
!/^$/ { listed = 0 }' "$here/../../docs/building.md" |
        sed -e "s|^/usr/lib/servd/|$plugindir/|;t" -e "s|^/usr/lib/|$libdir/|;t" -e "s|^/usr/include/|$includedir/|;t" \
            -e "s|^/usr/share/|$datadir/|" | sort
}
same "Runtime as docs/building.md lists it" "$(documented Runtime)" "$(stage "$work/runtime" --component Runtime)"
same "Development as docs/building.md lists it" "$(documented Development)" \
    "$(stage "$work/sdk" --component Development)"

lib=$work/runtime$plugindir/libvoziroruz.so
[ "$(strings -a "$lib" | grep -E '^voziroruz [0-9]' | sort -u)" = "voziroruz $version" ] ||
    fail "the staged library does not carry \"voziroruz $version\""
grep -qx "Version: $version" "$sdk$libdir/pkgconfig/voziroruz.pc" || fail "voziroruz.pc names another version"
# plugindir is the folder on the target; under a sysroot pkg-config puts the sysroot in front.
for root in "" "$sdk"; do
    shown=$(env -u PKG_CONFIG_PATH PKG_CONFIG_LIBDIR="$sdk$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" \
        pkg-config --variable=plugindir voziroruz)
    [ "$shown" = "$root$plugindir" ] || fail "plugindir under the sysroot \"$root\" is $shown, not $root$plugindir"
done
grep -qF "set(PACKAGE_VERSION \"$version\")" "$sdk$libdir/cmake/voziroruz/voziroruzConfigVersion.cmake" ||
    fail "the package version file names another version"
if "$(cached CMAKE_READELF)" -d "$lib" | grep -E 'R(UN)?PATH'; then
    fail "the staged library keeps a run path"
fi
sh "$here/../build/check_exports.sh" "$(cached CMAKE_NM)" "$(cached CMAKE_READELF)" "$lib" || status=1

# The consumer, once through each way of finding the SDK. The staged prefix is the only place named.
if [ -n "$toolchain" ]; then
    find_sdk="-DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_FIND_ROOT_PATH=$sdk"
else
    find_sdk="-DCMAKE_PREFIX_PATH=$sdk$prefix"
fi
for from in package pkg-config; do
    dir=$work/consumer-$from
    echo "== consumer through $from"
    # shellcheck disable=SC2086
    if env -u PKG_CONFIG_PATH PKG_CONFIG_LIBDIR="$sdk$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$sdk" \
        cmake -S "$here" -B "$dir" $find_sdk -DCONSUMER_FROM=$from -DCONSUMER_VERSION="$version" |
        grep -F 'voziroruz ' && cmake --build "$dir" && ctest --test-dir "$dir" --output-on-failure; then
        :
    else
        fail "the consumer through $from did not build or run"
    fi
done
# The example daemon against the same SDK, with the build's libkivhelper.so as the platform's; its
# one test runs it without examples/daemon/run's variable, so it refuses before loading anything.
dir=$work/example-daemon
echo "== the example daemon through the package"
# shellcheck disable=SC2086
if cmake -S "$top/examples/daemon" -B "$dir" $find_sdk -DKIVHELPER_LIBRARY="$build/lib/libkivhelper.so" >/dev/null &&
    cmake --build "$dir" && ctest --test-dir "$dir" --output-on-failure; then
    :
else
    fail "the example daemon did not build against the staged SDK, or did not refuse to start"
fi

for dir in "$work/consumer-package" "$work/example-daemon"; do
    found=$(sed -n 's/^voziroruz_DIR:PATH=//p' "$dir/CMakeCache.txt")
    case $found in
    "$sdk"/*) ;;
    *) fail "find_package took voziroruz from \"$found\", not from the staged SDK ($(basename "$dir"))" ;;
    esac
done

[ "$status" = 0 ] && echo "the staged install of $build is as it should be"
exit $status
