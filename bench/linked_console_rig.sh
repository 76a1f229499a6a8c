# Sourced by the benchmarks that watch a real linked console: starts a paced
# krv-hubsim on a pseudo-terminal and talvern-gui linked to it as COM1, from a
# copy of its program folder, all in a temporary folder removed on exit.
# Needs `bin` (the built programs' folder) and `name` (for messages); sets
# `work`, `hub` and `gui` (the two processes' ids); the hub's trace is
# "$work/trace". The console runs on the offscreen platform unless
# QT_QPA_PLATFORM names another. With `trace_calls` set to 1 the console runs
# under `strace -f -ttt`, its system calls written to "$work/calls".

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

prefix=()
[ "${trace_calls:-0}" = 1 ] && prefix=(strace -f -ttt -qq -o "$work/calls")
XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "${prefix[@]}" "$work/program/talvern-gui" \
    --link COM1 >"$work/gui.log" 2>&1 &
pids+=($!)
gui=$!
if [ "${trace_calls:-0}" = 1 ]; then
    # The console is strace's child: it is stopped first, so strace ends too.
    tracer=$gui
    for _ in $(seq 100); do
        gui=$(pgrep -P "$tracer" || true)
        [ -n "$gui" ] && break
        sleep 0.1
    done
    [ -n "$gui" ] || { echo "$name: talvern-gui did not start under strace" >&2; exit 1; }
    pids=("$gui" "${pids[@]}")
fi
