#!/bin/sh
# talvern-ctl's help as help2man reads it: the program's --help, its list of
# commands replaced by each command's own help, one paragraph per command.
#   ctl_help.sh TALVERN_CTL --help|--version
set -eu
ctl=$1
if [ "${2:-}" = "--version" ]; then exec "$ctl" --version; fi
help=$("$ctl" --help)
printf '%s\n' "$help" | sed '/^Commands:/,$d'
echo "Commands:"
printf '%s\n' "$help" | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  talvern-ctl //p' |
    sed 's/\[[^]]*\]//g; s/--link [^ ]*//' | awk '{print $1}' | while read -r command; do
    echo
    "$ctl" "$command" --help | sed 's/^Usage: //'
done
printf '%s\n' "$help" | sed '1,/^Commands:/d' | sed '1,/^$/d' | sed '1i\\'
