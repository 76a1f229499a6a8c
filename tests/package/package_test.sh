#!/usr/bin/env bash
# The Debian package as an operator gets it: its file list, its control
# fields, the unpacked talvern-ctl reading its settings from a temporary
# XDG_CONFIG_HOME and reporting the unpacked krv-hubsim's status, the MIB
# module loading by name from the packaged MIB folder, the desktop entry and
# metainfo validated, and lintian without errors.
#   tests/package/package_test.sh PACKAGE.deb
set -euo pipefail

deb=$(realpath "${1:?usage: tests/package/package_test.sh PACKAGE.deb}")
work=$(mktemp -d /tmp/talvern-package-XXXXXX)
hub=""
# lintian leaves caches of the ELF files it read (mldbm-*) in the temporary
# folder, some in /tmp whatever TMPDIR says: the ones this run made go too.
lintian_caches_before=$(ls -d /tmp/mldbm-* 2>/dev/null || true)
cleanup() {
    if [ -n "$hub" ]; then
        kill "$hub" 2>/dev/null || true
        wait "$hub" 2>/dev/null || true
    fi
    rm -rf "$work"
    for cache in /tmp/mldbm-*; do
        [ -e "$cache" ] && ! grep -qxF "$cache" <<<"$lintian_caches_before" && rm -rf "$cache"
    done
    return 0
}
trap cleanup EXIT
fail() {
    echo "package test: $*" >&2
    exit 1
}

app=org.talvern.Console
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expected=(/usr/bin/talvern-gui /usr/bin/talvern-ctl /usr/bin/krv-hubsim
          /usr/share/snmp/mibs/SNMPv1-SMI.mib /usr/share/snmp/mibs/mib_ii.mib /usr/share/snmp/mibs/traps.mib
          /usr/share/snmp/mibs/talvern.mib /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml
          /usr/share/icons/hicolor/scalable/apps/$app.svg /usr/share/icons/hicolor/48x48/apps/$app.png
          /usr/share/man/man1/talvern-gui.1.gz /usr/share/man/man1/talvern-ctl.1.gz /usr/share/man/man1/krv-hubsim.1.gz
          /usr/share/doc/talvern/guide.md /usr/share/doc/talvern/copyright
          /usr/lib/systemd/system/talvern-export@.service)
for file in "${expected[@]}"; do
    grep -qx "$file" "$work/files" || fail "$file is not in the package"
done
# Only /usr: no configuration or state files that the programs would write.
if grep -v '^/usr/' "$work/files" | grep -vqx '/'; then fail "files outside /usr: $(grep -v '^/usr/' "$work/files")"; fi

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6serialport6 libsnmp libstdc++6 qt6-qpa-plugins; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
for program in talvern-gui talvern-ctl krv-hubsim; do
    [ "$(QT_QPA_PLATFORM=offscreen "$bin/$program" --version)" = "$program $version" ] ||
        fail "$program --version does not say $version"
done

"$bin/krv-hubsim" --serial "$work/hub" --no-pacing 2>"$work/hub.log" &
hub=$!
for _ in $(seq 100); do
    [ -e "$work/hub" ] && break
    sleep 0.05
done
[ -e "$work/hub" ] || fail "krv-hubsim made no serial line: $(cat "$work/hub.log")"

# The settings are the user's: the program folder holds no IPset.INI.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/talvern"
printf '[Serial]\r\nCOM1=%s\r\n' "$work/hub" >"$XDG_CONFIG_HOME/talvern/IPset.INI"
"$bin/talvern-ctl" --link COM1 status >"$work/status" 2>"$work/ctl.log" ||
    fail "talvern-ctl --link COM1 status failed: $(cat "$work/ctl.log")"
grep -q "KRV824U" "$work/status" || fail "no status from the hub: $(cat "$work/status")"

# net-snmp's tools find the module by its name in the MIB folder.
snmptranslate -M "$root/usr/share/snmp/mibs" -m TALVERN-MIB -On TALVERN-MIB::poeSystemFirmwareVersion.0 \
    >"$work/oid" 2>&1 || fail "TALVERN-MIB does not load from the MIB folder: $(cat "$work/oid")"

desktop-file-validate "$root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" >"$work/appstream" ||
    fail "appstreamcli: $(cat "$work/appstream")"
TMPDIR="$work" lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
echo "package test: $deb passed"
