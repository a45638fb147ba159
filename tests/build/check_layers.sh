#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the library's includes only go down its layers: sl/ above utils/, utils/ above log/,
# log/ above framework/ (the daemon's records and services). Nothing in the library may include the
# stand-ins, the tests or the benchmarks. The development host's folders are checked the same way.
# usage: check_layers.sh SOURCE-ROOT
set -eu
root=$1

rank() {
    case $1 in
    framework) echo 0 ;;
    log) echo 1 ;;
    utils) echo 2 ;;
    sl) echo 3 ;;
    *) echo 9 ;;
    esac
}

bad=0
for layer in framework log utils sl; do
    from=$(rank "$layer")
    for file in "$root/$layer"/*.h "$root/$layer"/*.cpp; do
        [ -e "$file" ] || continue
        # Quoted includes name "layer/file.h", the installed headers <voziroruz/layer/file.h>; a bare
        # file name is a neighbour in the same folder.
        for target in $(sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' \
            -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<voziroruz\/\([^>]*\)>.*/\1/p' "$file"); do
            case $target in
            */*) to_layer=${target%%/*} ;;
            *) continue ;;
            esac
            to=$(rank "$to_layer")
            if [ "$to" -gt "$from" ]; then
                echo "${file#"$root"/} includes $target: an edge up the layers"
                bad=1
            fi
        done
    done
done

# The development host's folders, the same way: daemon/ above commands/ above library/ above
# protocol/ above model/.
host_rank() {
    case $1 in
    model) echo 0 ;;
    protocol) echo 1 ;;
    library) echo 2 ;;
    commands) echo 3 ;;
    daemon) echo 4 ;;
    *) echo -1 ;;
    esac
}
host=$root/platform/servd
for layer in model protocol library commands daemon; do
    from=$(host_rank "$layer")
    for file in "$host/$layer"/*.h "$host/$layer"/*.cpp; do
        [ -e "$file" ] || continue
        for target in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
            case $target in
            */*) to=$(host_rank "${target%%/*}") ;;
            *) continue ;;
            esac
            if [ "$to" -gt "$from" ]; then
                echo "${file#"$root"/} includes $target: an edge up the host's layers"
                bad=1
            fi
        done
    done
done
# No file is left beside the folders, where no rank holds it.
for file in "$host"/*.h "$host"/*.cpp; do
    [ -e "$file" ] || continue
    echo "${file#"$root"/} lies beside the host's folders"
    bad=1
done

if [ "$bad" != 0 ]; then
    echo "layers: sl/ -> utils/ -> log/ -> framework/; nothing of platform/, tests/ or bench/"
    echo "host: daemon/ -> commands/ -> library/ -> protocol/ -> model/"
    exit 1
fi
echo "every include of the library and of the development host goes down its layers"
