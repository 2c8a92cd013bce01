#!/usr/bin/env bash
# Fails on a formatting fault in any C++ file or a lint fault in any QML file;
# run after a build (scripts/test.sh), whose build directory the linter reads.
#   scripts/check-style.sh [--tidy]
# --tidy also runs clang-tidy (.clang-tidy) over every source; it takes
# about a quarter of an hour on two cores, so CI leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${1:-}" = "--tidy" ]; then
    run-clang-tidy -p build -quiet "$PWD/(base|markup|data|meteogram|picture|sources|demo|home|app|tools|tests|bench)/.*\.cpp$"
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# qmllint may exit 0 on a warning: its output is judged too.
lint_log=$(mktemp)
trap 'rm -f "$lint_log"' EXIT
lint_status=0
cmake --build build --target all_qmllint >"$lint_log" 2>&1 || lint_status=$?
if [ "$lint_status" -ne 0 ] || grep -qE '^(Warning|Error|Critical):' "$lint_log"; then
    cat "$lint_log"
    echo "check-style: qmllint reports faults" >&2
    exit 1
fi
echo "check-style: clean"
