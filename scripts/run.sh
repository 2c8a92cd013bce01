#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
# Extra arguments go to the application (see `skyfold --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset default "${cache_args[@]}" >/dev/null
cmake --build --preset default --target skyfold
exec build/skyfold "$@"
