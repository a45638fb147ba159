#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks a built libvoziroruz.so: it exports exactly the daemon's interface and needs nothing at run
# time but the two platform libraries and the C library.
# usage: check_exports.sh NM READELF LIBRARY
set -eu
nm_tool=$1 readelf_tool=$2 lib=$3

expected="_sl_id
depends
gpxErrObj
gpxSlData
gunSid
notify
pxSlToCall
sl_dyndns_handler
supported
unvoziroruzLogLevel
unvoziroruzLogType
utils_getBool
utils_getLastChar
utils_getParamValue
utils_strNcat
utils_updateErrForParam
utils_updateInterfaceOnWANDelete
utils_updateParamValueinDB
utils_updateStatus
utils_validateRequest
utils_validateSupportedList"

actual=$("$nm_tool" -D --defined-only "$lib" | awk '{print $NF}' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exported names differ from the interface:"
    printf '%s\n' "$expected" > "${TMPDIR:-/tmp}/vzr-expected.$$"
    printf '%s\n' "$actual" | diff "${TMPDIR:-/tmp}/vzr-expected.$$" - || true
    rm -f "${TMPDIR:-/tmp}/vzr-expected.$$"
    exit 1
fi

needed=$("$readelf_tool" -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
for dep in $needed; do
    case $dep in
    libkivhelper.so | libscapi.so | libc.so.6) ;;
    *)
        echo "unexpected run-time dependency: $dep"
        exit 1
        ;;
    esac
done
for dep in libkivhelper.so libscapi.so; do
    printf '%s\n' "$needed" | grep -qx "$dep" || { echo "missing dependency: $dep"; exit 1; }
done

# Nothing of the C++ run time may be left undefined either (__cxa_finalize is the C library's).
if "$nm_tool" -D --undefined-only "$lib" | grep -v '__cxa_finalize' | grep -E '_Z|__cxa|__gxx|_Unwind'; then
    echo "the library still refers to the C++ run time"
    exit 1
fi
echo "exports and dependencies of $lib are as they should be"
