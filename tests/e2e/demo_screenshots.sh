#!/usr/bin/env bash
# The demo without a display, as on a fresh machine: it must print the paths
# of two screenshots that show a console linked to the simulated hub, and
# change no file beside the built programs.
#   tests/e2e/demo_screenshots.sh BIN_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "$1" && pwd)
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
fail() { echo "demo_screenshots: $*" >&2; exit 1; }

before=$(ls -l --time-style=full-iso "$bin")
output=$(env -u DISPLAY -u WAYLAND_DISPLAY KRV_DEMO_SNMP_PORT=$((20000 + RANDOM % 12000)) \
    "$root/tools/demo.sh" "$bin" "$shots")
echo "$output"
[ "$(ls -l --time-style=full-iso "$bin")" = "$before" ] || fail "the demo changed files in $bin"
for name in link-dialog port-description parametric-information; do
    grep -qx "demo: $shots/$name.png" <<<"$output" || fail "no path printed for $name.png"
done

# Pixels of exactly this colour: the lamps are filled with pure colours.
pixels() { convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -colorspace gray \
    -format "%[fx:round(mean*w*h)]" info:; }
tabs="$shots/port-description.png"
read -r width height < <(identify -format "%w %h\n" "$tabs")
scale=${QT_SCALE_FACTOR:-1}
awk -v w="$width" -v h="$height" -v s="$scale" 'BEGIN { exit !(w / s >= 900 && w / s <= 1700 && h / s >= 450 && h / s <= 900) }' ||
    fail "the window is ${width}x${height} at scale $scale"
# One lamp's worth: the LED key's red lamp is the only red one. The simulated
# plant powers ports 1, 2, 3, 5 and 8: five green port lamps and the key's,
# nineteen yellow (detecting) port lamps and the key's.
lamp=$(pixels "$tabs" '#FF0000')
[ "$lamp" -ge 40 ] || fail "no red key lamp drawn ($lamp pixels)"
for expected in '#00FF00 6' '#FFFF00 20'; do
    read -r colour lamps <<<"$expected"
    count=$(pixels "$tabs" "$colour")
    awk -v c="$count" -v l="$lamp" -v n="$lamps" 'BEGIN { exit !(c >= (n - 0.5) * l && c <= (n + 0.5) * l) }' ||
        fail "$count pixels of $colour, $lamps lamps of $lamp expected"
done
# A linked console's status line is plain: no text in the warning's dark red.
[ "$(pixels "$tabs" '#A00000')" -eq 0 ] || fail "the status line warns: the console has no live link"
# The link dialog is a small window of its own, without lamps.
read -r dialog_width dialog_height < <(identify -format "%w %h\n" "$shots/link-dialog.png")
awk -v w="$dialog_width" -v h="$dialog_height" -v s="$scale" 'BEGIN { exit !(w / s >= 250 && w / s <= 600 && h / s >= 200 && h / s <= 600) }' ||
    fail "the link dialog is ${dialog_width}x${dialog_height} at scale $scale"
[ "$(pixels "$shots/link-dialog.png" '#00FF00')" -eq 0 ] || fail "the link dialog picture shows lamps"
# The last picture shows the other tab, where no lamp is.
[ "$(pixels "$shots/parametric-information.png" '#00FF00')" -eq 0 ] || fail "the second picture shows lamps"
echo "demo_screenshots: ${width}x${height}, lamps drawn as the hub reports them"
