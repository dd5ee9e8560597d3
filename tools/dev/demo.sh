#!/usr/bin/env bash
# Sets up, builds and starts Lalora on its bundled demo content: the content
# server (link list, pages, cartoon pages, titles) on 127.0.0.1 and the program
# pointed at it. The server stops when the program ends.
#   LALORA_DEMO_RATE   title transfer rate in KiB/s, so the progress bar can be
#                      watched (default 48; 0 = as fast as possible)
# Root is needed (through sudo) only when packages are missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bash "$root/tools/dev/install-deps.sh"
bash "$root/tools/dev/build.sh"

build="$root/build"
program="$build/program"
# shellcheck source=/dev/null
. "$build/demo/demo.env"

# The program's folder for the demo: its three addresses on the content server,
# and a cache folder in the user's cache directory (a folder chosen in the
# settings dialog is kept).
cp "$build/demo/Lalora.ini" "$program/Lalora.ini"
cache="$(sed -n 's/^ViedoPath=//p' "$program/Vantri.ini" 2>/dev/null | tr -d '\r')"
if [ -z "$cache" ] || [ "$(realpath -m "$cache")" = "$(realpath -m "$program/cache")" ]; then
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/Lalora"
  printf '[VIEDO]\r\nViedoPath=%s\r\n' "$cache" > "$program/Vantri.ini"
fi
mkdir -p "$cache"

if [ -z "${DISPLAY:-}" ]; then
  echo "demo.sh: no display; run it in a desktop session, or under xvfb-run" >&2
  exit 1
fi

if ! server="$("$build/tools/contentserver/lalora-contentserver" --port "$LALORA_DEMO_PORT" \
      --titles "$build/demo/www/zarave/fla" --feedback "$build/demo/feedback.txt" \
      --rate "${LALORA_DEMO_RATE:-48}" --background --watch-pid $$)"; then
  echo "demo.sh: port $LALORA_DEMO_PORT is taken; pick another with" \
       "cmake -B build -DLALORA_DEMO_PORT=<port>" >&2
  exit 1
fi
trap 'kill "$server" 2>/dev/null || true' EXIT
echo "demo.sh: content server on http://127.0.0.1:$LALORA_DEMO_PORT/ (feedback goes to" \
     "$build/demo/feedback.txt, titles are cached in $cache)"
"$program/lalora"
