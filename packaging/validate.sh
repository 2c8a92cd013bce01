#!/usr/bin/env bash
# Checks the desktop entry and the AppStream metainfo with the tools that
# desktops and software centres use.
set -euo pipefail
desktop=$1 metainfo=$2
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
# Hints count as faults too: a clean file has none.
out=$(desktop-file-validate "$desktop")
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
appstreamcli validate --no-net --pedantic "$metainfo"
