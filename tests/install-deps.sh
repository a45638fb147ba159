#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what building and testing need on Debian 12, when something is missing.
# usage: tests/install-deps.sh [--all]   (--all: also the cross compilers, qemu, fuzzing/benchmark tools
# pkg-config for the consumer of a staged install, clang-format for the format check)
set -eu
packages="cmake g++ googletest make busybox groff-base libxml2-utils python3 git"
tools="cmake g++ /usr/src/googletest/CMakeLists.txt /usr/bin/busybox /usr/bin/groff xmllint /usr/bin/python3 git"
if [ "${1:-}" = "--all" ]; then
    packages="$packages clang libclang-rt-14-dev valgrind g++-i686-linux-gnu g++-arm-linux-gnueabihf qemu-user \
libbenchmark-dev psmisc pkgconf clang-format"
    tools="$tools clang i686-linux-gnu-g++ arm-linux-gnueabihf-g++ qemu-arm valgrind killall pkg-config clang-format \
/usr/include/benchmark/benchmark.h /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
fi

missing=0
for tool in $tools; do
    case $tool in
    /*) [ -e "$tool" ] || missing=1 ;;
    *) command -v "$tool" >/dev/null 2>&1 || missing=1 ;;
    esac
done
[ "$missing" = 0 ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "missing build tools; as root run: apt-get install $packages" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $packages
