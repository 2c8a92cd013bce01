#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# offscreen (the screenshot cases start their own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset default -DSKYFOLD_WERROR=ON "${cache_args[@]}" >/dev/null
cmake --build --preset default
QT_QPA_PLATFORM=offscreen ctest --preset default "$@"
