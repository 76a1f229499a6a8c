#!/usr/bin/env bash
# Pictures of the link dialog, the scan-range dialog and the disconnect
# dialog, drawn by the real Qt views on a virtual screen.
#   tools/dialog_screenshots.sh BIN_DIR [FOLDER]     (default docs/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: tools/dialog_screenshots.sh BIN_DIR [FOLDER]}" && pwd)
out=$(realpath -m "${2:-$root/docs}")
mkdir -p "$out"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb TALVERN_SCREENSHOT_DIR=$out \
    xvfb-run -a -s "-screen 0 1280x800x24" \
    "$bin/qt_tests" --gtest_filter=LinkDialogViewsTest.DialogScreenshots
ls "$out"/dialog-*.png
