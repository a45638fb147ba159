#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that a built libvoziroruz.so binds every reference to its own functions and data at link
# time: no dynamic relocation names a symbol the library defines (a name another object of the
# process exports too would take it over), none inside _sl_id names any symbol, and the only ones
# without a symbol are the ABI's RELATIVE relocations (a pointer into the library itself, moved by
# the load address: the tables and the descriptor need them).
# usage: check_own_binding.sh READELF LIBRARY
set -eu
readelf_tool=$1 lib=$2

machine=$("$readelf_tool" -hW "$lib" | sed -n 's/^ *Machine: *//p')
case $machine in
*X86-64*) relative=R_X86_64_RELATIVE ;;
*80386*) relative=R_386_RELATIVE ;;
ARM) relative=R_ARM_RELATIVE ;;
*)
    echo "no relocation rules for the machine \"$machine\" of $lib"
    exit 1
    ;;
esac

# "D name value size" for every dynamic symbol the library defines, then "R offset type symbol"
# for every dynamic relocation (symbol "-" when it has none); the version suffix is dropped.
{
    "$readelf_tool" --dyn-syms -W "$lib" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $8 != "" {
        name = $8; sub(/@.*/, "", name); print "D", name, $2, $3 }'
    "$readelf_tool" -rW "$lib" | awk -v relative="$relative" '$1 ~ /^[0-9a-f]+$/ && $3 ~ /^R_/ {
        symbol = ($3 == relative || NF < 5) ? "-" : $5; sub(/@.*/, "", symbol); print "R", $1, $3, symbol }'
} | awk -v relative="$relative" -v lib="$lib" '
function hex(text,    i, n) {
    n = 0
    text = tolower(text)
    for (i = 1; i <= length(text); i++)
        n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return n
}
$1 == "D" {
    own[$2] = 1
    if ($2 == "_sl_id") { idFrom = hex($3); idTo = idFrom + $4 }
    next
}
{
    offset = hex($2); type = $3; symbol = $4
    if (symbol == "-") {
        if (type != relative) { print "a relocation without a symbol that is not " relative ": " type " at " $2; bad = 1 }
        relatives++
    } else if (symbol in own) {
        print "a relocation against the library'"'"'s own " symbol ": " type " at " $2; bad = 1
    } else {
        imported++
    }
    if (idTo > idFrom && offset >= idFrom && offset < idTo && symbol != "-") {
        print "a relocation inside _sl_id against " symbol ": " type " at " $2; bad = 1
    }
}
END {
    if (!idTo) { print "no _sl_id among the names " lib " defines"; exit 1 }
    if (bad) exit 1
    printf "%s binds its own names itself: %d %s relocations, %d against names of other objects\n", lib, relatives, relative, imported
}'
