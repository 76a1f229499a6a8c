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
"$root/tools/demo.sh" "$bin" &
demo=$!
trap 'kill "$demo" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT

# The main window shows first, then the link dialog over it (same caption).
windows=()
for _ in $(seq 100); do
    mapfile -t windows < <(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)
    [ "${#windows[@]}" -ge 2 ] && break
    sleep 0.1
done
[ "${#windows[@]}" -ge 2 ] || { echo "screenshot: the link dialog did not appear" >&2; exit 1; }
main=${windows[0]}
dialog=${windows[-1]}

# "Linking" is the dialog's default button; COM1 is the port chosen at start.
xdotool windowfocus "$dialog"
sleep 0.3
xdotool key Return
for _ in $(seq 50); do
    [ "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l)" -eq 1 ] && break
    sleep 0.1
done
sleep 4
mkdir -p "$(dirname "$out")"
import -window root -crop "$(xdotool getwindowgeometry --shell "$main" |
    awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w "x" h "+0+0"}')" +repage "$out"
kill "$(xdotool getwindowpid "$main")"
wait "$demo" || true
echo "screenshot: $out"
