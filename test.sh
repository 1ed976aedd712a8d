#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the dev preset (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < cmake/debian-packages.txt
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "test.sh: packages are missing and only root can install them: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The script processor's emulator (Unicorn 2.1.1), fetched into build/unicorn when the system's is older.
cmake/install-unicorn.sh build/unicorn

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"

cd build/dev
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy
status=0
ctest --output-on-failure -j "$jobs" -LE gui || status=1
if ctest -N -L gui | grep -q "Total Tests: [1-9]"; then
    xvfb-run -a ctest --output-on-failure -j "$jobs" -L gui || status=1
fi
exit $status
