#!/usr/bin/env bash
# Pictures of the console's dialogs (link, scan ranges, unit disconnected,
# description dialogs, countdown, progress, About) drawn on a virtual X
# screen by the real Qt views.
#   tools/dialog_screenshots.sh BIN_DIR [FOLDER]     (default docs/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: tools/dialog_screenshots.sh BIN_DIR [FOLDER]}" && pwd)
out=$(realpath -m "${2:-$root/docs}")
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
mkdir -p "$out"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb TALVERN_DIALOG_SHOTS=$out \
    xvfb-run -a -s "-screen 0 1280x800x24" "$bin/qt_tests" \
    --gtest_filter='DialogPicturesTest.*:LinkDialogViewsTest.DialogScreenshots' >/dev/null
ls "$out"/dialog-*.png
