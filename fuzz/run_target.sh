#!/bin/sh
# Runs one fuzz target for SECONDS, starting from its seed corpus. New inputs
# and any finding go to a temporary folder, which is removed unless the
# target found something.
#   run_target.sh TARGET SEED_FOLDER SECONDS
set -eu
target=$1
seeds=$2
seconds=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/talvern-fuzz.XXXXXX")
mkdir "$work/corpus"
if "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$seeds"; then
    rm -rf "$work"
else
    echo "$(basename "$target"): finding kept in $work" >&2
    exit 1
fi
