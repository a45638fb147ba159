#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the model's ids are written in one place, framework/data_model.h: no other source
# pairs a parameter name with a number ({"Status", 7}) or gives an id constant a number
# (kStatusId = 7). The tests and docs/ may spell ids out, to say what they expect.
# usage: check_id_literals.sh SOURCE-ROOT
set -eu
root=$1
cd "$root"
pair='\{[[:space:]]*"[A-Za-z_][A-Za-z0-9_]*"[[:space:]]*,[[:space:]]*-?[0-9]+[[:space:]]*[,}]'
constant='(^|[^A-Za-z0-9_])k[A-Za-z0-9_]*(Id|Oid)[[:space:]]*=[[:space:]]*-?[0-9]'
found=$(find . \( -path ./.git -o -path './build*' -o -path ./docs -o -path ./tests -o -path ./fuzz/corpus \) -prune \
    -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) ! -path ./framework/data_model.h -print |
    sort | while read -r file; do
        grep -nE -e "$pair" -e "$constant" "$file" | sed "s|^|${file#./}:|" || true
    done)
if [ -n "$found" ]; then
    echo "ids written outside framework/data_model.h (use its DM_ enumerators):"
    echo "$found"
    exit 1
fi
echo "every id of the model is written in framework/data_model.h only"
