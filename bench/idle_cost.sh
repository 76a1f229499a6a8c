#!/usr/bin/env bash
# The cost of watching: talvern-gui linked over a pseudo-terminal to a paced
# krv-hubsim, with auto-refresh on as it starts, measured for a while after
# its first sweeps. The console runs on the offscreen platform unless
# QT_QPA_PLATFORM names another (xvfb-run ... env QT_QPA_PLATFORM=xcb ...).
#   bench/idle_cost.sh BIN_DIR [SECONDS] [WARM_UP_SECONDS]
# Prints each program's CPU time over the window as a share of one core (user
# and kernel apart), the sweeps the hub answered, and the console's resident
# memory at the window's start and end. Everything runs in a temporary folder,
# the console from a copy of its program folder.
set -euo pipefail

bin=$(cd "${1:?usage: bench/idle_cost.sh BIN_DIR [SECONDS] [WARM_UP_SECONDS]}" && pwd)
seconds=${2:-60}
warm_up=${3:-10}
ticks=$(getconf CLK_TCK)

name=idle_cost
source "$(dirname "$0")/linked_console_rig.sh"
sleep "$warm_up"

# utime and stime, in clock ticks, of a process.
cpu_ticks() { awk '{print $14, $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
system_reads() { grep -c 'RX System Read:' "$work/trace" || true; }

read -r gui_user0 gui_sys0 < <(cpu_ticks "$gui")
read -r hub_user0 hub_sys0 < <(cpu_ticks "$hub")
rss0=$(rss_kib "$gui")
reads0=$(system_reads)
start=$(date +%s%N)
sleep "$seconds"
read -r gui_user1 gui_sys1 < <(cpu_ticks "$gui")
read -r hub_user1 hub_sys1 < <(cpu_ticks "$hub")
rss1=$(rss_kib "$gui")
reads1=$(system_reads)
elapsed=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN {printf "%.1f", (b - a) / 1e9}')

share() { awk -v t="$1" -v hz="$ticks" -v s="$elapsed" 'BEGIN {printf "%.2f", 100 * t / hz / s}'; }
echo "window: ${elapsed} s after ${warm_up} s of warm-up; sweeps answered: $((reads1 - reads0))"
echo "talvern-gui: $(share $((gui_user1 + gui_sys1 - gui_user0 - gui_sys0)))% of a core" \
    "(user $(share $((gui_user1 - gui_user0)))%, kernel $(share $((gui_sys1 - gui_sys0)))%)"
echo "krv-hubsim: $(share $((hub_user1 + hub_sys1 - hub_user0 - hub_sys0)))% of a core" \
    "(user $(share $((hub_user1 - hub_user0)))%, kernel $(share $((hub_sys1 - hub_sys0)))%)"
echo "talvern-gui resident memory: ${rss0} KiB at the start, ${rss1} KiB at the end"
