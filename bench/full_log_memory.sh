#!/usr/bin/env bash
# The linked console's memory once its log is full: talvern-gui linked over a
# pseudo-terminal to a paced krv-hubsim (as bench/idle_cost.sh runs them),
# left to fill its log, then its resident memory sampled at a steady pace.
#   bench/full_log_memory.sh BIN_DIR [FILL_SECONDS] [SAMPLE_SECONDS] [INTERVAL_SECONDS]
# Prints the requests the hub had answered when sampling began (each logs a
# TX line and at least one RX line, so 5,000 of them fill the 10,000-line
# log), then each sample: seconds since the start, the resident memory, the
# part of it in anonymous mappings of 8 MiB or more (the power history
# reserves its whole day, some 10 MB, at once and fills it a sample per
# sweep) and the rest, in KiB; then the first and last sample of the rest.
# Everything runs in a temporary folder.
set -euo pipefail

bin=$(cd "${1:?usage: bench/full_log_memory.sh BIN_DIR [FILL_SECONDS] [SAMPLE_SECONDS] [INTERVAL_SECONDS]}" && pwd)
fill=${2:-360}
seconds=${3:-600}
interval=${4:-30}

name=full_log_memory
source "$(dirname "$0")/linked_console_rig.sh"
sleep "$fill"

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# Resident KiB of the anonymous mappings of 8 MiB or more.
large_kib() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { anon = NF < 6 } /^Size:/ { size = $2 } /^Rss:/ { if (anon && size >= 8192) sum += $2 }
         END { print sum + 0 }' "/proc/$1/smaps"
}
echo "requests answered before sampling: $(grep -c 'RX ' "$work/trace" || true)"
rest=()
for ((t = 0; t <= seconds; t += interval)); do
    rss=$(rss_kib "$gui")
    large=$(large_kib "$gui")
    rest+=($((rss - large)))
    echo "$((fill + t)) s: ${rss} KiB resident, ${large} KiB in large blocks, $((rss - large)) KiB besides"
    [ "$t" -lt "$seconds" ] && sleep "$interval"
done
echo "besides large blocks: ${rest[0]} KiB at the first sample, ${rest[-1]} KiB at the last"
