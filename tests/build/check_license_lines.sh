#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every source, header, script and CMake file of the tree opens with its license line.
# usage: check_license_lines.sh SOURCE-ROOT
set -eu
root=$1
cd "$root"
missing=$(find . \( -path ./.git -o -path './build*' -o -path ./fuzz/corpus -o -path ./out \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.cmake' -o -name '*.in' -o -name '*.map' \
    -o -name '*.sh' -o -name '*.bash' -o -name CMakeLists.txt -o -path ./.ci/run -o -path ./tests/run -o -path ./tests/memcheck \
    -o -path ./tests/soak -o -path ./bench/run -o -path ./fuzz/run -o -path ./examples/run \) -print |
    while read -r file; do
        head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || echo "$file"
    done)
if [ -n "$missing" ]; then
    echo "files without an SPDX-License-Identifier: MIT line at the top:"
    echo "$missing"
    exit 1
fi
echo "every source, header, script and CMake file names its license"
