#!/usr/bin/env bash
# Installs what is missing, builds everything with a CMake preset and runs
# the whole test suite offscreen (the screenshot cases start their own Xvfb).
#   scripts/test.sh [PRESET] [CTEST ARGS...]
# PRESET is "default" (build/) when left out, or "asan" (build-asan/:
# AddressSanitizer, UBSan, LeakSanitizer; the suppressions in tests/lsan.supp
# cover only leaks inside Qt and fontconfig). Any report fails the run, even
# in a try that a second one passed.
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
status=0
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" "$@" || status=$?
if [[ $preset == asan ]]; then
    # A try that a sanitizer failed fails the run even when a second try of
    # a timing-bound test passed: ctest keeps every try's output here.
    tries=build-asan/Testing/Temporary/LastTest.log
    if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$tries"; then
        grep -nE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$tries"
        echo "sanitizer reports in $tries"
        status=1
    fi
fi
exit $status
