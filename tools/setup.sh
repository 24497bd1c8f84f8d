#!/usr/bin/env bash
# Installs what Brindlex needs to build and test, from Debian 12's packages.
#
# Idempotent and quick when everything is present: a stamp under .deps/ records the last good
# run, and the whole check is skipped while the stamp is newer than this script.
#
# Node.js 18 comes as Debian's shared library (libnode108 + libnode-dev). Where the machine has
# another Node.js package that blocks it, the two packages are unpacked into a project-local
# prefix instead (.deps/node), and the three script packages that libnode loads at run time are
# unpacked into their fixed system location (/usr/share/nodejs). The machine's own `node` is never
# removed or replaced.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/.deps"
stamp="$deps/setup.stamp"
config="$deps/deps.cmake"
mkdir -p "$deps"

log() { printf 'setup: %s\n' "$*" >&2; }

if [ -f "$stamp" ] && [ "$stamp" -nt "${BASH_SOURCE[0]}" ] && [ -f "$config" ] &&
   [ "${BRINDLEX_SETUP_FORCE:-0}" != 1 ]; then
  exit 0
fi

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    log "need root for: $*"; exit 1
  fi
}

packages=(
  g++ cmake ninja-build pkg-config ca-certificates xz-utils
  libuv1-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev libicu-dev
  libpng-dev libjpeg62-turbo-dev libpixman-1-dev zlib1g-dev libgumbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-format libsimdjson-dev publicsuffix
  libidn2-dev libxml2-dev libseccomp-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# --- Node.js 18 as a shared library -------------------------------------------------------------
# Package and the folder under /usr/share/nodejs that libnode reads from it.
node_runtime_scripts=(node-cjs-module-lexer:cjs-module-lexer node-undici:undici node-acorn:acorn)
download() { apt-get download -qq -o APT::Sandbox::User=root "$@"; }
node_prefix=""
if dpkg-query -W -f='${Status}' libnode-dev 2>/dev/null | grep -q 'install ok installed'; then
  node_prefix=/usr
else
  # Debian's own install only when it would neither remove nor replace anything.
  if sim=$(apt-get install -s -qq libnode-dev 2>&1) && ! grep -q '^Remv' <<<"$sim"; then
    log "installing libnode-dev"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libnode-dev
    node_prefix=/usr
  fi
fi

if [ -z "$node_prefix" ]; then
  local_prefix="$deps/node"
  if [ ! -f "$local_prefix/usr/include/node/node.h" ] ||
     ! ls "$local_prefix"/usr/lib/*/libnode.so.108 >/dev/null 2>&1; then
    log "unpacking libnode108 and libnode-dev into $local_prefix (another Node.js owns the system)"
    rm -rf "$deps/debs" "$local_prefix"
    mkdir -p "$deps/debs" "$local_prefix"
    (cd "$deps/debs" && download libnode108 libnode-dev 2>/dev/null ||
      { as_root apt-get update -qq && download libnode108 libnode-dev; })
    for deb in "$deps"/debs/*.deb; do dpkg -x "$deb" "$local_prefix"; done
  fi
  node_prefix="$local_prefix/usr"
fi

for entry in "${node_runtime_scripts[@]}"; do
  p=${entry%%:*}
  [ -d "/usr/share/nodejs/${entry#*:}" ] && continue
  log "unpacking $p into /usr/share/nodejs"
  mkdir -p "$deps/debs-scripts"
  (cd "$deps/debs-scripts" && rm -f "$p"_*.deb && download "$p")
  as_root dpkg -x "$deps"/debs-scripts/"$p"_*.deb /
done

libdir=$(dirname "$(ls "$node_prefix"/lib/*/libnode.so.108 "$node_prefix"/lib/libnode.so.108 \
  2>/dev/null | head -n 1)")
[ -n "$libdir" ] && [ -f "$node_prefix/include/node/node.h" ] || {
  log "libnode was not found under $node_prefix"; exit 1; }

cat >"$config.tmp" <<EOF
# Written by tools/setup.sh: where Node.js 18 (libnode) lives on this machine.
set(BRINDLEX_NODE_INCLUDE_DIR "$node_prefix/include/node")
set(BRINDLEX_NODE_LIBRARY "$libdir/libnode.so.108")
EOF
mv "$config.tmp" "$config"

# --- Check the result: create an environment, run a script, spin the loop ------------------------
check_dir="$deps/embed-check"
mkdir -p "$check_dir"
g++ -std=c++20 -O0 -w -isystem "$node_prefix/include/node" \
  "$repo/tools/setup/bare_node_embedder.cc" -o "$check_dir/bare_node_embedder" \
  "$libdir/libnode.so.108" -luv -Wl,-rpath,"$libdir"
out=$("$check_dir/bare_node_embedder" -e \
  "setTimeout(() => process.stdout.write('embed check: ' + (6 * 7) + '\\n'), 1)")
if [ "$out" != "embed check: 42" ]; then
  log "the embedded Node.js did not run as expected (got: $out)"; exit 1
fi
log "libnode.so.108 from $libdir embeds and runs"
touch "$stamp"
