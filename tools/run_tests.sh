#!/usr/bin/env bash
# Sets up the machine, builds Brindlex and runs every test (units and black-box tests).
#   tools/run_tests.sh          the default build
#   BRINDLEX_ASAN=1 ...         also the ASan + UBSan build of the tests
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/tools/setup.sh"
"$repo/tools/build.sh"
ctest --test-dir "$repo/out/Default" --output-on-failure -j"$(nproc)"
if [ "${BRINDLEX_ASAN:-0}" = 1 ]; then
  "$repo/tools/build.sh" asan
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$repo/out/asan" --output-on-failure -j"$(nproc)"
fi
