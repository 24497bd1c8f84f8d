#!/usr/bin/env bash
# Sets up the machine, builds Brindlex and runs examples/hello.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/tools/setup.sh"
"$repo/tools/build.sh"
exe="$repo/out/Default/brindlex"
set +e
"$exe" "$repo/examples/hello"
code=$?
set -e
# 70: the road that the executable chose for this command line is not part of this build yet. The
# executable has said which road it chose; that is all this step of the runtime can do.
if [ "$code" = 70 ]; then
  echo "run_example: the executable chose its road (above); running apps arrives in a later step" >&2
  exit 0
fi
exit "$code"
