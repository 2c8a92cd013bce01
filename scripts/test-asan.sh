#!/usr/bin/env bash
# Builds the asan preset (AddressSanitizer, UBSan, LeakSanitizer; build-asan/)
# and runs the whole test suite under it. Any report fails its test; the
# suppressions in tests/lsan.supp cover only leaks inside Qt and fontconfig.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset asan -DSKYFOLD_WERROR=ON "${cache_args[@]}" >/dev/null
cmake --build --preset asan
QT_QPA_PLATFORM=offscreen ctest --preset asan "$@"
