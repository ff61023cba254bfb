#!/usr/bin/env bash
# Set-up, then every test: the unit, command-line, hostile-input and window
# tests (CTest). The microbenchmarks are compiled too, so that they keep
# building; bench/run.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh -DQUORVANE_WERROR=ON -DQUORVANE_BUILD_BENCH=ON "$@"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
