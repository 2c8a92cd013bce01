#!/usr/bin/env bash
# Fails on a formatting fault in any C++ file; run after a build (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-style: clean"
