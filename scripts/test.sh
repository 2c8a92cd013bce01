#!/usr/bin/env bash
# Installs what is missing, builds everything with a CMake preset and runs
# the whole test suite offscreen (the screenshot cases start their own Xvfb).
#   scripts/test.sh [PRESET] [CTEST ARGS...]
# PRESET is "default" (build/) when left out, or "asan" (build-asan/:
# AddressSanitizer, UBSan, LeakSanitizer; any report fails its test, and the
# suppressions in tests/lsan.supp cover only leaks inside Qt and fontconfig).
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
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" "$@"
