#!/usr/bin/env bash
# Installs what is missing, builds everything with a CMake preset and runs
# the whole test suite offscreen (the screenshot cases start their own Xvfb).
#   scripts/test.sh [PRESET] [CTEST ARGS...]
# PRESET is "default" (build/) when left out, or "asan" (build-asan/:
# AddressSanitizer, UBSan, LeakSanitizer; the suppressions in tests/lsan.supp
# cover only leaks inside Qt and fontconfig). The sanitizers write their
# reports to build-asan/sanitizer-reports/, children of the tests included;
# any report fails the run, whatever the tests' own outcome.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
if [[ $# -gt 0 && $1 != -* ]]; then
    preset=$1
    shift
fi
scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset "$preset" -DSKYFOLD_WERROR=ON "${cache_args[@]}" >/dev/null
cmake --build --preset "$preset"
reports=""
if [[ $preset == asan ]]; then
    reports=build-asan/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
fi
status=0
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" "$@" || status=$?
if [[ -n $reports ]]; then
    # ASan and LSan write to the report files (a test's children too); UBSan
    # writes to the output, which ctest keeps for every try in LastTest.log.
    # A note such as a stack-switch warning is shown, but only an error fails.
    sanitizer_error='ERROR: (Address|Leak)Sanitizer|runtime error:'
    for report in "$reports"/*; do
        [[ -e $report ]] || continue
        echo "==== $report"
        cat "$report"
    done
    found=$(cat "$reports"/* build-asan/Testing/Temporary/LastTest.log 2>/dev/null \
        | grep -cE "$sanitizer_error" || true)
    if [[ $found -gt 0 ]]; then
        grep -nE "$sanitizer_error" build-asan/Testing/Temporary/LastTest.log || true
        echo "sanitizer reports: $found lines"
        status=1
    fi
fi
exit $status
