#!/usr/bin/env bash
# The demonstration: a simulated hub and the console linked to it.
#   tools/demo.sh BIN_DIR
# The hub's serial line is a pseudo-terminal that IPset.INI in BIN_DIR maps to
# COM1; its SNMP agent answers on a loopback address at UDP port 1161 (or
# $KRV_DEMO_SNMP_PORT), which IPset.INI names too. The console links to COM1
# at start; "Set Link" offers the dialog again. The hub stops when the console
# ends.
set -euo pipefail

bin=$(cd "${1:?usage: tools/demo.sh BIN_DIR}" && pwd)
snmp_address=127.0.0.77
snmp_port=${KRV_DEMO_SNMP_PORT:-1161}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: no display. talvern-gui is a desktop program: run the demo in a desktop session," >&2
    echo "demo: or take a screenshot on a virtual screen with tools/screenshot.sh $bin" >&2
    exit 1
fi
for program in krv-hubsim talvern-gui; do
    [ -x "$bin/$program" ] || { echo "demo: $bin/$program is missing; build first (./run demo)" >&2; exit 1; }
done

# Sets KEY=VALUE in [SECTION] of FILE and keeps everything else, writing the
# file whole, readable by its owner only (it may hold SNMP communities).
ini_set() {
    local file=$1 section=$2 key=$3 value=$4 temporary
    temporary=$(mktemp "$file.XXXXXX")
    touch "$file"
    awk -v s="$section" -v k="$key" -v v="$value" '
        function put() { if (inside && !done) { print k "=" v "\r"; done = 1 } }
        /^\[.*\][[:space:]]*$/ { put(); inside = tolower($0) ~ ("^\\[" tolower(s) "\\]"); print; next }
        inside && tolower($0) ~ ("^" tolower(k) "[[:space:]]*=") { put(); next }
        { print }
        END { put(); if (!done) { print "[" s "]\r"; print k "=" v "\r" } }' "$file" >"$temporary"
    chmod 600 "$temporary"
    mv "$temporary" "$file"
}

work=$(mktemp -d)
hub=""
cleanup() {
    if [ -n "$hub" ]; then
        kill "$hub" 2>/dev/null || true
        wait "$hub" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

line="$work/ttyKRV0"
"$bin/krv-hubsim" --serial "$line" --snmp "$snmp_address:$snmp_port" &
hub=$!
for _ in $(seq 50); do
    [ -e "$line" ] && break
    kill -0 "$hub" 2>/dev/null || { echo "demo: krv-hubsim did not start" >&2; exit 1; }
    sleep 0.1
done
[ -e "$line" ] || { echo "demo: krv-hubsim made no serial line" >&2; exit 1; }

ini="$bin/IPset.INI"
ini_set "$ini" Serial COM1 "$line"
ini_set "$ini" SNMP Port "$snmp_port"
grep -qi '^IP_0=' "$ini" || ini_set "$ini" TCP_IP IP_0 "$snmp_address.77."
grep -qi '^Read=' "$ini" || ini_set "$ini" Community Read public
grep -qi '^Set=' "$ini" || ini_set "$ini" Community Set private

echo "demo: hub on COM1 ($line) and SNMP $snmp_address:$snmp_port"
"$bin/talvern-gui" --link COM1
