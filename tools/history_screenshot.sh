#!/usr/bin/env bash
# The pictures of the Power History window in docs/, taken on a virtual screen.
#   tools/history_screenshot.sh BIN_DIR [OUT_FOLDER]     (default docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: tools/history_screenshot.sh BIN_DIR [OUT_FOLDER]}" && pwd)
out=$(realpath -m "${2:-$root/docs}")
mkdir -p "$out"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$bin/history_screenshot" "$out"
