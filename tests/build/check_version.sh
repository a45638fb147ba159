#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the version the build names is the newest released section of the change log (the
# first "## [X.Y.Z] - YYYY-MM-DD" below "## [Unreleased]"), the one servd-host prints and the only
# one of the form "voziroruz <version>" each library carries (debug information repeats it).
# usage: check_version.sh VERSION CHANGELOG HOST|- LIBRARY...   (-: no host, as in a cross build)
set -eu
version=$1 changelog=$2 host=$3
shift 3

released=$(grep -E '^## \[' "$changelog" | grep -vF '## [Unreleased]' | head -n 1)
case $released in
"## [$version] - "[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]) ;;
"")
    echo "$changelog has no released section; the build names $version"
    exit 1
    ;;
*)
    echo "the newest released section of $changelog is \"$released\", the build names $version" \
        "(a release has \"## [$version] - YYYY-MM-DD\" there)"
    exit 1
    ;;
esac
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
echo "the change log's newest release, servd-host and the libraries show version $version"
