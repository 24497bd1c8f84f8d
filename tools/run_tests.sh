#!/usr/bin/env bash
# Sets up the machine, builds Brindlex and runs every test (units and black-box tests), builds the
# Release flavour, then runs the same tests in the ASan + UBSan build.
#   BRINDLEX_ASAN=0 tools/run_tests.sh    skips the sanitizer build (quicker local runs)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
"$repo/tools/setup.sh"
"$repo/tools/build.sh"
ctest --test-dir "$repo/out/Default" --output-on-failure -j"$jobs"
# A user's plain Release build must keep building: it is only built here, not tested again.
"$repo/tools/build.sh" release
if [ "${BRINDLEX_ASAN:-1}" = 1 ]; then
  # A CI machine's disk holds one build folder at a time with room to spare, not three: the
  # folders already tested or built go before the sanitizer build; a developer keeps them.
  if [ "${CI:-}" = true ]; then
    rm -rf "$repo/out/Default" "$repo/out/release"
  fi
  "$repo/tools/build.sh" asan
  # Leaks are not checked: the script engine keeps process-lifetime allocations on purpose.
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$repo/out/asan" --output-on-failure -j"$jobs"
fi
