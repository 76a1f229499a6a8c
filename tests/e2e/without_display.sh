#!/usr/bin/env bash
# talvern-gui with no display and no XDG_RUNTIME_DIR: --help answers, a start
# says clearly that there is no display, neither prints Qt's runtime-folder
# warning, and no runtime folder is left behind.
#   tests/e2e/without_display.sh BIN_DIR
set -uo pipefail

gui="$1/talvern-gui"
fail() { echo "without_display: $*" >&2; exit 1; }
leftovers() { find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'talvern-runtime-*' -user "$(id -u)" 2>/dev/null | sort; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR "$gui" "$@" 2>&1; }

before=$(leftovers)
help=$(run --help)
code=$?
[ "$code" -eq 0 ] || fail "--help ended with $code: $help"
grep -q -- '--link <COMn|ADDRESS>' <<<"$help" || fail "--help does not list --link: $help"
start=$(run --link COM1)
code=$?
[ "$code" -eq 1 ] || fail "a start without a display ended with $code: $start"
grep -q '^talvern-gui: no display' <<<"$start" || fail "a start without a display says: $start"
bad=$(run --link COM17)
[ $? -eq 2 ] || fail "--link COM17 was taken: $bad"
! grep -q XDG_RUNTIME_DIR <<<"$help$start$bad" || fail "Qt warned about XDG_RUNTIME_DIR"
[ "$(leftovers)" = "$before" ] || fail "a runtime folder was left behind"
echo "without_display: --help, the missing display and a bad port are answered plainly"
