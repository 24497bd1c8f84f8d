#!/usr/bin/env bash
# Configures and builds Brindlex with CMake and Ninja.
#   tools/build.sh            the default build in out/Default
#   tools/build.sh asan       the ASan + UBSan build in out/asan
#   tools/build.sh release    a plain Release build in out/release, as a user would configure it
#                             (with warnings as errors, like every build of this script)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
flavour=${1:-Default}
case "$flavour" in
  Default) extra=() ;;
  asan) extra=(-DBRINDLEX_SANITIZE=ON -DBRINDLEX_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  release) extra=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "build: unknown flavour '$flavour' (Default, asan or release)" >&2; exit 2 ;;
esac
extra+=(-DBRINDLEX_WERROR=ON)
out="$repo/out/$flavour"
# Configured every time, so that a build folder made before an option changed still gets it.
cmake -S "$repo" -B "$out" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$out" -- -j"${BRINDLEX_JOBS:-$(nproc)}"
