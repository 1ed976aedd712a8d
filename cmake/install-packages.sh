#!/usr/bin/env bash
# Installs the Debian packages of cmake/debian-packages.txt that are missing (apt-get, as root). test.sh and
# play.sh both run it, so a change of the package list or the installer lands here once.
set -euo pipefail
cd "$(dirname "$0")/.."

# Asking dpkg about every package takes seconds: a check is only made again when the list or the installed
# packages changed since the last one that found nothing missing.
stamp=build/.debian-packages-checked
if [[ -f "$stamp" && "$stamp" -nt cmake/debian-packages.txt && "$stamp" -nt "$0" &&
    (! -e /var/lib/dpkg/status || "$stamp" -nt /var/lib/dpkg/status) ]]; then
    exit 0
fi

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < cmake/debian-packages.txt
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "$(basename "$0"): packages are missing and only root can install them: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
mkdir -p build && touch "$stamp"
