#!/usr/bin/env bash
# Provides the Unicorn CPU emulator, 2.1.1, for the script processor without touching the machine's own package
# sources. The system's copy is used when it is 2.1.1 or newer. Otherwise the Debian packages libunicorn2t64 and
# libunicorn-dev are fetched from the next Debian release with a private apt configuration (its own sources list,
# state and cache, kept under PREFIX), checked by apt against the Debian archive keys, and unpacked into
# PREFIX/root; CMake links the library from there with an rpath. Needs no root. Safe to run again: it does nothing
# once PREFIX holds the wanted version.
#
#   cmake/install-unicorn.sh [PREFIX]     (default: build/unicorn in the source tree)
#
# VANTREL_UNICORN_SUITE overrides the Debian suite to fetch from (default: the release after the machine's own).
set -euo pipefail

want=2.1.1
here=$(cd "$(dirname "$0")" && pwd)
prefix=${1:-$here/../build/unicorn}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

version_of_header() {
    awk '/#define UC_API_(MAJOR|MINOR|PATCH)/ { v[$2] = $3 }
         END { if (v["UC_API_MAJOR"] != "") print v["UC_API_MAJOR"] "." v["UC_API_MINOR"] "." v["UC_API_PATCH"] }' "$1"
}
at_least() { # at_least VERSION MINIMUM
    [[ "$(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n1)" == "$2" ]]
}

if [[ -f /usr/include/unicorn/unicorn.h ]]; then
    system=$(version_of_header /usr/include/unicorn/unicorn.h)
    if [[ -n "$system" ]] && at_least "$system" "$want"; then
        echo "install-unicorn: the system's Unicorn $system is used"
        exit 0
    fi
fi

for tool in apt-get apt-cache dpkg dpkg-deb flock; do
    command -v "$tool" >/dev/null || { echo "install-unicorn: $tool is missing (a Debian system is needed)" >&2; exit 1; }
done

# Two configures at once (say, two presets) fetch once.
exec 9>"$prefix/.lock"
flock 9

root=$prefix/root
installed_header=$root/usr/include/unicorn/unicorn.h
if [[ -f "$installed_header" && "$(version_of_header "$installed_header")" == "$want" ]] &&
    compgen -G "$root/usr/lib/*/libunicorn.so.2" >/dev/null; then
    echo "install-unicorn: Unicorn $want is in $root"
    exit 0
fi

# The release after the machine's own, unless asked otherwise.
suite=${VANTREL_UNICORN_SUITE:-}
if [[ -z "$suite" ]]; then
    codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
    case "$codename" in
    bookworm) suite=trixie ;;
    *)
        echo "install-unicorn: no Unicorn $want on this system and no known source for '$codename';" \
            "install libunicorn-dev $want or newer, or set VANTREL_UNICORN_SUITE" >&2
        exit 1
        ;;
    esac
fi

# The Debian mirror the machine already uses, so that nothing else is contacted.
mirror=$(apt-cache policy 2>/dev/null |
    awk '$2 ~ /^https?:\/\// && $3 ~ /\/main$/ && $2 !~ /security/ { print $2; exit }')
mirror=${mirror:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[[ -f "$keyring" ]] || { echo "install-unicorn: $keyring is missing (package debian-archive-keyring)" >&2; exit 1; }
arch=$(dpkg --print-architecture)

apt_dir=$prefix/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/debs"
: >"$apt_dir/status"
echo "deb [signed-by=$keyring] $mirror $suite main" >"$apt_dir/sources.list"
# The machine's apt.conf.d settings (proxies, timeouts) still apply; only the places apt reads and writes move.
cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "-";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir/cache";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
Acquire::Languages "none";
CONF
if [[ $(id -u) -eq 0 ]]; then
    # apt's download user cannot write into a build folder owned by root.
    echo 'APT::Sandbox::User "root";' >>"$apt_dir/apt.conf"
fi
export APT_CONFIG=$apt_dir/apt.conf

echo "install-unicorn: fetching Unicorn $want from Debian $suite ($mirror)"
apt-get -q update >/dev/null
pick() { # newest version of package $1 that is $want
    apt-cache madison "$1" | awk -F'|' -v want="$want" '{ gsub(/ /, "", $2) } index($2, want "-") == 1 { print $2; exit }'
}
lib_version=$(pick libunicorn2t64)
dev_version=$(pick libunicorn-dev)
if [[ -z "$lib_version" || "$lib_version" != "$dev_version" ]]; then
    echo "install-unicorn: Debian $suite has no matching libunicorn2t64/libunicorn-dev $want" >&2
    exit 1
fi
rm -f "$apt_dir/debs/"*.deb
(cd "$apt_dir/debs" && apt-get -q download "libunicorn2t64=$lib_version" "libunicorn-dev=$dev_version" >/dev/null)

rm -rf "$root.new"
mkdir -p "$root.new"
for deb in "$apt_dir/debs/"*.deb; do
    dpkg-deb -x "$deb" "$root.new"
done
got=$(version_of_header "$root.new/usr/include/unicorn/unicorn.h")
if [[ "$got" != "$want" ]]; then
    echo "install-unicorn: the packages hold Unicorn '$got', not $want" >&2
    exit 1
fi
rm -rf "$root"
mv "$root.new" "$root"
echo "install-unicorn: Unicorn $lib_version unpacked into $root"
