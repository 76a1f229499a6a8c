#!/usr/bin/env bash
# The demonstration: a simulated hub and the console linked to it.
#   tools/demo.sh BIN_DIR [SHOT_DIR]
# The console runs from a program folder of its own (a temporary copy of
# talvern-gui and the MIB files), whose IPset.INI maps COM1 to the hub's
# pseudo-terminal and holds a scan range with the hub's SNMP agent on a
# loopback address at UDP port 1161 (or $KRV_DEMO_SNMP_PORT). Nothing beside
# the built programs is written. The console links to COM1 at start; "Set
# Link" offers the dialog again. The hub stops when the console ends.
#
# With a display the operator uses the window. Without one, the console runs
# on a virtual screen (Xvfb) and links through its link dialog; the dialog,
# and after two read sweeps the main window's two tabs, are saved as
# link-dialog.png, port-description.png and parametric-information.png in
# SHOT_DIR (default: a new folder under /tmp), their paths are printed and
# the demo ends. QT_SCALE_FACTOR=2 takes them at 200 %.
set -euo pipefail

bin=$(cd "${1:?usage: tools/demo.sh BIN_DIR [SHOT_DIR]}" && pwd)
shots=${2:-}
snmp_address=127.0.0.77
snmp_port=${KRV_DEMO_SNMP_PORT:-1161}
title="Talvern KRV824 GUI"

for program in krv-hubsim talvern-gui; do
    [ -x "$bin/$program" ] || { echo "demo: $bin/$program is missing; build first (./run demo)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/talvern-demo-run-XXXXXX)
hub=""
console=""
screen=""
stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    stop "$console"
    stop "$hub"
    stop "$screen"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "demo: no display, and Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
    [ -n "$shots" ] || shots=$(mktemp -d /tmp/talvern-demo-XXXXXX)
    mkdir -p "$shots"
    shots=$(cd "$shots" && pwd)
    echo "demo: no display; the console runs on a virtual screen and its two tabs are saved in $shots"
    # An X server on a random display number, clear of the usual :0 and :99;
    # it writes the number once it is ready, and ends at once when it is taken.
    for _ in $(seq 10); do
        number=$((100 + RANDOM % 900))
        Xvfb ":$number" -displayfd 1 -screen 0 3840x2160x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
        screen=$!
        while kill -0 "$screen" 2>/dev/null && [ ! -s "$work/display" ]; do sleep 0.05; done
        [ -s "$work/display" ] && break
        wait "$screen" 2>/dev/null || true
        screen=""
    done
    [ -s "$work/display" ] || { echo "demo: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    export DISPLAY=":$(cat "$work/display")"
else
    shots=""
fi

# The console's program folder: the program, its MIB files and IPset.INI.
folder="$work/console"
mkdir -p "$folder"
cp "$bin/talvern-gui" "$bin"/*.mib "$folder/"
line="$work/ttyKRV0"
trace="$work/trace.txt"
# IPset.INI holds SNMP communities: readable by its owner only.
(
    umask 077
    printf '[Serial]\r\nCOM1=%s\r\n[SNMP]\r\nPort=%s\r\n[TCP_IP]\r\nIP_0=%s.77.\r\n[Community]\r\nRead=public\r\nSet=private\r\n' \
        "$line" "$snmp_port" "$snmp_address" >"$folder/IPset.INI"
)

"$bin/krv-hubsim" --serial "$line" --snmp "$snmp_address:$snmp_port" --trace "$trace" &
hub=$!
for _ in $(seq 50); do
    [ -e "$line" ] && break
    kill -0 "$hub" 2>/dev/null || { hub=""; echo "demo: krv-hubsim did not start" >&2; exit 1; }
    sleep 0.1
done
[ -e "$line" ] || { echo "demo: krv-hubsim made no serial line" >&2; exit 1; }
echo "demo: hub on COM1 ($line) and SNMP $snmp_address:$snmp_port"

# Qt warns when the runtime folder is missing; give it a private one.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"

if [ -z "$shots" ]; then
    "$folder/talvern-gui" --link COM1 &
    console=$!
    wait "$console" || true
    console=""
    exit 0
fi

# Saves window WINDOW's part of the screen as PNG and says where.
capture() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /WIDTH/{w=$2} /HEIGHT/{h=$2}
        END{print w "x" h "+" x "+" y}')
    import -window root -crop "$geometry" +repage "$2"
    echo "demo: $2"
}
# The visible windows titled like the console's, narrowest first.
console_windows() {
    xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | while read -r id; do
        echo "$(xdotool getwindowgeometry --shell "$id" | awk -F= '/WIDTH/{print $2}') $id"
    done | sort -n | awk '{print $2}'
}

# On the virtual screen the operator's part is played with the keyboard: the
# link dialog comes up over the main window, and Enter presses its default
# button, "Linking", which probes COM1.
"$folder/talvern-gui" &
console=$!
windows=()
for _ in $(seq 150); do
    mapfile -t windows < <(console_windows)
    [ "${#windows[@]}" -eq 2 ] && break
    kill -0 "$console" 2>/dev/null || { console=""; echo "demo: talvern-gui ended early" >&2; exit 1; }
    sleep 0.1
done
[ "${#windows[@]}" -eq 2 ] || { echo "demo: the link dialog did not appear" >&2; exit 1; }
dialog=${windows[0]}
main=${windows[1]}
sleep 0.3
capture "$dialog" "$shots/link-dialog.png"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key --clearmodifiers Return

# Then the main window alone, after two read sweeps: both tabs.
for _ in $(seq 100); do
    mapfile -t windows < <(console_windows)
    [ "${#windows[@]}" -eq 1 ] && break
    sleep 0.1
done
[ "${#windows[@]}" -eq 1 ] || { echo "demo: the link dialog did not close" >&2; exit 1; }
for _ in $(seq 200); do
    [ "$(grep -c 'RX Port Debug Read' "$trace" || true)" -ge 48 ] && break
    sleep 0.1
done
[ "$(grep -c 'RX Port Debug Read' "$trace" || true)" -ge 48 ] || { echo "demo: no two read sweeps" >&2; exit 1; }
sleep 0.5
capture "$main" "$shots/port-description.png"
# Ctrl+Tab turns the tab control to its next tab.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+Tab
sleep 0.5
capture "$main" "$shots/parametric-information.png"
