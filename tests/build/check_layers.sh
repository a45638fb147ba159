#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the library's includes only go down its layers: sl/ above utils/, utils/ above log/,
# log/ above framework/ (the daemon's records and services). Nothing in the library may include the
# stand-ins, the tests or the benchmarks.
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
if [ "$bad" != 0 ]; then
    echo "layers: sl/ -> utils/ -> log/ -> framework/; nothing of platform/, tests/ or bench/"
    exit 1
fi
echo "every include of the library goes down its layers"
