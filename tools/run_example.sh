#!/usr/bin/env bash
# Sets up the machine, builds Brindlex and runs examples/hello.
#
# Until the application's main process road exists, the example runs on the plain script runtime
# road, where `brindlex` behaves like a Node.js executable.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/tools/setup.sh"
"$repo/tools/build.sh"
BRINDLEX_RUN_AS_NODE=1 exec "$repo/out/Default/brindlex" "$repo/examples/hello/main.js"
