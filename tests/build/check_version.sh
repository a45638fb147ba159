#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the version the build names is the one servd-host prints and the only one of the
# form "voziroruz <version>" each library carries (debug information repeats it).
# usage: check_version.sh VERSION HOST|- LIBRARY...   (-: no host, as in a cross build)
set -eu
version=$1 host=$2
shift 2

if [ "$host" != - ]; then
    shown=$("$host" --version)
    if [ "$shown" != "servd-host $version" ]; then
        echo "servd-host --version says \"$shown\", the build names $version"
        exit 1
    fi
fi
for lib in "$@"; do
    found=$(strings -a "$lib" | grep -E '^voziroruz [0-9]' | sort -u || true)
    if [ "$found" != "voziroruz $version" ]; then
        echo "$lib carries \"$found\" where \"voziroruz $version\" belongs"
        exit 1
    fi
done
echo "servd-host and the libraries show version $version"
