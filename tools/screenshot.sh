#!/usr/bin/env bash
# Takes a screenshot of the demo on a virtual screen: the console linked to a
# simulated hub over COM1, after its first read sweep.
#   tools/screenshot.sh BIN_DIR [PNG]     (default docs/screenshot-main.png)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != "--on-screen" ]; then
    bin=$(cd "${1:?usage: tools/screenshot.sh BIN_DIR [PNG]}" && pwd)
    out=$(realpath -m "${2:-$root/docs/screenshot-main.png}")
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --on-screen "$bin" "$out"
fi
bin=$2
out=$3
title="Talvern KRV824 GUI"

XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# A port of its own, so that screenshots taken side by side do not meet.
KRV_DEMO_SNMP_PORT=$((20000 + RANDOM % 30000))
export KRV_DEMO_SNMP_PORT
"$root/tools/demo.sh" "$bin" &
demo=$!
trap 'kill "$demo" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT

# The demo links to COM1 by itself; wait for the main window alone, then
# for the first sweeps to fill it.
main=""
for _ in $(seq 100); do
    mapfile -t windows < <(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)
    if [ "${#windows[@]}" -eq 1 ]; then
        main=${windows[0]}
        break
    fi
    sleep 0.1
done
[ -n "$main" ] || { echo "screenshot: the main window did not appear alone" >&2; exit 1; }
sleep 4
mkdir -p "$(dirname "$out")"
import -window root -crop "$(xdotool getwindowgeometry --shell "$main" |
    awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w "x" h "+0+0"}')" +repage "$out"
kill "$(xdotool getwindowpid "$main")"
wait "$demo" || true
echo "screenshot: $out"
