# Sourced by the benchmarks that watch a real linked console: starts a paced
# krv-hubsim on a pseudo-terminal and talvern-gui linked to it as COM1, from a
# copy of its program folder, all in a temporary folder removed on exit.
# Needs `bin` (the built programs' folder) and `name` (for messages); sets
# `work`, `hub` and `gui` (the two processes' ids); the hub's trace is
# "$work/trace". The console runs on the offscreen platform unless
# QT_QPA_PLATFORM names another.

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/program"
cp "$bin/talvern-gui" "$bin"/*.mib "$work/program/"
line="$work/ttyKRV0"
"$bin/krv-hubsim" --serial "$line" --trace "$work/trace" >/dev/null 2>&1 &
pids+=($!)
hub=$!
for _ in $(seq 100); do
    [ -e "$line" ] && break
    sleep 0.1
done
[ -e "$line" ] || { echo "$name: krv-hubsim made no serial line" >&2; exit 1; }
printf '[Serial]\r\nCOM1=%s\r\n' "$line" >"$work/program/IPset.INI"

XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$work/program/talvern-gui" --link COM1 >"$work/gui.log" 2>&1 &
pids+=($!)
gui=$!
