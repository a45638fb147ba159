#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the manual page renders without a warning (its printed sections are checked against
# their tables by reference_doc).
# usage: check_man_page.sh PAGE
set -eu
command -v groff >/dev/null 2>&1 || { echo "groff is needed to check $1 (Debian: groff-base)"; exit 1; }
warnings=$(groff -man -ww -z "$1" 2>&1 || echo "groff failed")
if [ -n "$warnings" ]; then
    echo "$1 does not render cleanly:"
    printf '%s\n' "$warnings"
    exit 1
fi
echo "$1 renders without a warning"
