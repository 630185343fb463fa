#!/usr/bin/env bash
# Serves the web page that scripts/build-web.sh made (building it first when it is not there) on
# 127.0.0.1, with the headers that make it cross-origin isolated, and prints its address.
# Usage: scripts/serve-web.sh [PORT]   (default 8031; 0 for a free port)
#   KELTO_WEB_SITE=FOLDER serves another folder than build-web/site.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8031}
site=${KELTO_WEB_SITE:-$top/build-web/site}
if [[ ! -f $site/kelto.wasm ]]; then
  "$top/scripts/build-web.sh" "$(dirname "$site")"
fi
echo "serve-web.sh: serving $site; Ctrl+C stops" >&2
exec python3 "$top/host/web/serve_page.py" "$site" "$port"
