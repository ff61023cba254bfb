#!/usr/bin/env bash
# Set-up, then every test: the unit, command-line and window tests (CTest).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh -DQUORVANE_WERROR=ON "$@"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
