#!/bin/sh
# SPDX-License-Identifier: MIT
# The library linked against a firmware tree's own libkivhelper.so and libscapi.so
# (VOZIRORUZ_PLATFORM_LIBDIR) instead of the stand-ins. The tree is made from the stand-ins'
# objects of an existing build, laid out as trees name their libraries: libkivhelper.so a link to
# libkivhelper.so.1 (its soname), libscapi.so a file without a soname. The same sources are then
# built with the same toolchain against that folder, and checked: NEEDED names libkivhelper.so.1
# and libscapi.so, never a path; no stand-in and nothing of the development host was built; the
# staged library keeps no run path.
# usage: check_tree_libraries.sh BUILD WORK [CMAKE-ARGS...]   (WORK is emptied first)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
readelf=$(cached CMAKE_READELF)
toolchain=$(cached CMAKE_TOOLCHAIN_FILE)
objects() { find "$build" -path "*/$1.dir/*" -name '*.o' | sort | tr '\n' ' '; }

status=0
fail() {
    echo "tree libraries: $*"
    status=1
}

# The tree's libraries, linked by the same toolchain.
mkdir -p "$work/tree-src"
cat >"$work/tree-src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(tree CXX)
add_library(kivhelper SHARED $(objects kivhelper))
set_target_properties(kivhelper PROPERTIES SOVERSION 1 LINKER_LANGUAGE CXX)
add_library(scapi SHARED $(objects scapi))
set_target_properties(scapi PROPERTIES NO_SONAME ON LINKER_LANGUAGE CXX)
EOF
tree=$work/tree/usr/lib
cmake -S "$work/tree-src" -B "$work/tree-build" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
    -DCMAKE_LIBRARY_OUTPUT_DIRECTORY="$tree" >/dev/null
cmake --build "$work/tree-build" >/dev/null

fw=$work/build
cmake -S "$top" -B "$fw" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX=/usr -DVOZIRORUZ_PHDDNS_HOST=ddns.example.net \
    -DVOZIRORUZ_PLATFORM_LIBDIR="$tree" "$@" >/dev/null
cmake --build "$fw" >/dev/null

needed() { "$readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^libc\.so' | sort | tr '\n' ' '; }
got=$(needed "$fw/lib/libvoziroruz.so")
[ "$got" = "libkivhelper.so.1 libscapi.so " ] || fail "the library needs \"$got\", not \"libkivhelper.so.1 libscapi.so \""
made=$(cd "$fw" && find . -path ./CMakeFiles -prune -o -type f \( -name '*.so*' -o -name '*.a' -o -perm -u+x \) -print)
[ "$made" = ./lib/libvoziroruz.so ] || fail "the build made more than the library:" $made

DESTDIR=$work/image cmake --install "$fw" --component Runtime --strip >/dev/null
staged=$(find "$work/image" -name libvoziroruz.so)
[ "$(needed "$staged")" = "$got" ] || fail "the staged library needs \"$(needed "$staged")\""
if "$readelf" -d "$staged" | grep -E 'R(UN)?PATH'; then
    fail "the staged library keeps a run path"
fi

[ "$status" = 0 ] && echo "the library links the tree's libraries by their names: $got"
exit $status
