#!/usr/bin/env bash
# Sets up the machine, builds Brindlex and runs examples/hello as an application: its main process
# comes up through the engine's start-up and runs the folder's main script.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/tools/setup.sh"
"$repo/tools/build.sh"
exec "$repo/out/Default/brindlex" "$repo/examples/hello"
