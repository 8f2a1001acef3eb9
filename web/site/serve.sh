#!/usr/bin/env bash
# Serves a built site on 127.0.0.1 with npm's http-server (web/site/node_modules): a file's
# precompressed copy (NAME.br, else NAME.gz) when the browser accepts that encoding, sent
# with Content-Encoding and the original file's type; WebAssembly as application/wasm.
# Browsers may keep files for an hour: the page's large files have versioned addresses, and
# the service worker fetches new versions past that cache.
#   web/site/serve.sh SITE_DIR PORT
set -euo pipefail
if [ $# -ne 2 ] || [ ! -f "$1/index.html" ]; then
  echo "usage: web/site/serve.sh SITE_DIR PORT  (SITE_DIR holds index.html)" >&2
  exit 2
fi
exec "$(dirname "$0")/node_modules/.bin/http-server" "$1" -a 127.0.0.1 -p "$2" --brotli --gzip -c 3600
