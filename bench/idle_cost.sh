#!/usr/bin/env bash
# The cost of watching: talvern-gui linked over a pseudo-terminal to a paced
# krv-hubsim, with auto-refresh on as it starts, measured for a while after
# its first sweeps. On the offscreen platform, then on a real X server under
# Xvfb (xcb) when xvfb-run is installed, two runs each, each with a console
# of its own:
#   - system calls: the console under `strace -f` (its child, so no ptrace
#     permission is needed), its calls counted over CALLS_SECONDS (default 20)
#     and divided by the exchanges (request and reply) the hub's trace shows
#     in the same window;
#   - CPU.
#   bench/idle_cost.sh BIN_DIR [SECONDS] [WARM_UP_SECONDS] [CALLS_SECONDS]
# CPU is each program's user and kernel time over SECONDS (default 60), from
# /proc, as a share of one core, and the console's median over 10 s windows;
# strace slows what it traces, so no CPU is taken from the traced run. Over
# the same time wake_floor (from BIN_DIR, when there) wakes a bare Qt loop
# every 20 ms, as often as the console wakes for the paced hub's exchanges:
# its CPU is what the machine charges for those wake-ups at the moment. The
# machine's load average is printed before and after: other work on the
# machine moves the CPU figures, hardly the counts.
# Everything runs in temporary folders, the console from a copy of its
# program folder.
set -euo pipefail

usage="usage: bench/idle_cost.sh BIN_DIR [SECONDS] [WARM_UP_SECONDS] [CALLS_SECONDS]"
bin=$(cd "${1:?$usage}" && pwd)
seconds=${2:-60}
warm_up=${3:-10}
calls_seconds=${4:-20}
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

load() { cut -d' ' -f1-3 /proc/loadavg; }

case "${IDLE_COST_PART:-all}" in
    all)
        command -v strace >/dev/null || { echo "idle_cost: strace is needed (apt-get install strace)" >&2; exit 1; }
        echo "load average before: $(load) on $(nproc) cores"
        IDLE_COST_PART=calls QT_QPA_PLATFORM=offscreen "$script" "$bin" "$calls_seconds" "$warm_up"
        IDLE_COST_PART=cpu QT_QPA_PLATFORM=offscreen "$script" "$bin" "$seconds" "$warm_up"
        if command -v xvfb-run >/dev/null; then
            IDLE_COST_PART=calls xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
                "$script" "$bin" "$calls_seconds" "$warm_up"
            IDLE_COST_PART=cpu xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
                "$script" "$bin" "$seconds" "$warm_up"
        else
            echo "xcb under Xvfb: not measured (xvfb-run is missing: apt-get install xvfb)"
        fi
        echo "load average after: $(load)"
        exit 0
        ;;
    calls) trace_calls=1 ;;
    cpu) ;;
    *) echo "idle_cost: unknown IDLE_COST_PART" >&2; exit 2 ;;
esac

name=idle_cost
source "$(dirname "$0")/linked_console_rig.sh"
sleep "$warm_up"

# Replies the hub has sent: one per exchange.
replies() { grep -c ' TX ' "$work/trace" || true; }
sweeps() { grep -c 'RX System Read:' "$work/trace" || true; }
now() { date +%s.%N; }

if [ "${trace_calls:-0}" = 1 ]; then
    replies0=$(replies)
    start=$(now)
    sleep "$seconds"
    end=$(now)
    replies1=$(replies)
    exchanges=$((replies1 - replies0))
    [ "$exchanges" -gt 0 ] || { echo "idle_cost: the hub answered nothing while the calls were counted" >&2; exit 1; }
    # A call is counted where it starts; "resumed" lines, signals and exits are not calls.
    awk -v from="$start" -v to="$end" '$2 >= from && $2 < to && $3 !~ /^(<|\+\+\+|---)/ {
        call = $3; sub(/\(.*/, "", call); print call }' "$work/calls" | sort | uniq -c | sort -rn >"$work/counts"
    awk -v s="$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", b - a}')" -v exchanges="$exchanges" \
        -v platform="${QT_QPA_PLATFORM:-offscreen}" '
        { all += $1; line = line sprintf(" %s %.2f", $2, $1 / exchanges) }
        END {
            printf "system calls (%s, strace -f): %d in %s s, %d exchanges, %.1f per exchange\n",
                platform, all, s, exchanges, all / exchanges
            print "  per exchange:" line
        }' "$work/counts"
    exit 0
fi

# utime and stime, in clock ticks, of a process.
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14, $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# Nanoseconds a process's threads have run, from the scheduler.
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%d", ns}'; }

# The floor runs over the same window: what a wake-up costs moves with the
# machine's state from minute to minute, and the console wakes twice per exchange.
floor_ms=20
floor=""
if [ -x "$bin/wake_floor" ]; then
    "$bin/wake_floor" "$floor_ms" "$seconds" >"$work/floor" &
    floor=$!
    pids+=("$floor")
fi
read -r gui_user0 gui_sys0 < <(cpu_ticks "$gui")
read -r hub_user0 hub_sys0 < <(cpu_ticks "$hub")
rss0=$(rss_kib "$gui")
sweeps0=$(sweeps)
replies0=$(replies)
start=$(date +%s%N)
# The console's run time in 10 s windows as well: the machine now and then
# stalls for a few seconds, and a window's median shows the console without it.
window_seconds=10
: >"$work/windows"
for _ in $(seq $((seconds / window_seconds))); do
    ran0=$(run_ns "$gui")
    from=$(date +%s%N)
    sleep "$window_seconds"
    echo "$(($(run_ns "$gui") - ran0)) $(($(date +%s%N) - from))" >>"$work/windows"
done
sleep $((seconds % window_seconds))
read -r gui_user1 gui_sys1 < <(cpu_ticks "$gui")
read -r hub_user1 hub_sys1 < <(cpu_ticks "$hub")
rss1=$(rss_kib "$gui")
sweeps1=$(sweeps)
replies1=$(replies)
elapsed=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN {printf "%.1f", (b - a) / 1e9}')

share() { awk -v t="$1" -v hz="$ticks" -v s="$elapsed" 'BEGIN {printf "%.2f", 100 * t / hz / s}'; }
platform=${QT_QPA_PLATFORM:-offscreen}
[ "$platform" = xcb ] && platform="xcb under Xvfb"
echo "$platform: ${elapsed} s after ${warm_up} s of warm-up; sweeps answered: $((sweeps1 - sweeps0))," \
    "exchanges: $((replies1 - replies0))"
gui_share=$(share $((gui_user1 + gui_sys1 - gui_user0 - gui_sys0)))
echo "  talvern-gui: ${gui_share}% of a core" \
    "(user $(share $((gui_user1 - gui_user0)))%, kernel $(share $((gui_sys1 - gui_sys0)))%)"
awk '{printf "%.4f\n", 100 * $1 / $2}' "$work/windows" | sort -n | awk -v w="$window_seconds" '
    { share[NR] = $1 }
    END {
        if (NR == 0) exit
        median = (NR % 2) ? share[(NR + 1) / 2] : (share[NR / 2] + share[NR / 2 + 1]) / 2
        printf "  talvern-gui in %d windows of %d s: median %.2f%% of a core, from %.2f to %.2f%%\n",
            NR, w, median, share[1], share[NR]
    }'
echo "  krv-hubsim: $(share $((hub_user1 + hub_sys1 - hub_user0 - hub_sys0)))% of a core" \
    "(user $(share $((hub_user1 - hub_user0)))%, kernel $(share $((hub_sys1 - hub_sys0)))%)"
echo "  talvern-gui resident memory: ${rss0} KiB at the start, ${rss1} KiB at the end"
if [ -n "$floor" ] && wait "$floor" && read -r floor_share floor_wake <"$work/floor"; then
    echo "  floor, Qt's loop woken every ${floor_ms} ms and nothing else (wake_floor): ${floor_share}% of a core," \
        "${floor_wake} µs a wake; talvern-gui: $(awk -v c="$gui_share" -v f="$floor_share" \
            'BEGIN {printf "%.1f", (f > 0) ? c / f : 0}') × the floor"
else
    echo "  floor: not measured (no wake_floor in $bin)"
fi
