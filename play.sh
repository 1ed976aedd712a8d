#!/usr/bin/env bash
# Builds the game, its setup program and the authoring tools, makes the sample data folder with tools/datakit
# and starts the game in a window. Its settings live in a folder of its own (build/<preset>/play, through
# VANTREL_HOME), never in your own settings unless you ask for them. Without a display the game runs headless on
# a virtual display (xvfb-run); only when xvfb-run is missing does it fall back to SDL's dummy video, where no
# graphics device can be listed.
#
#   ./play.sh                   build the release preset and play
#   ./play.sh --preset dev      use another preset (dev: the sanitizer build)
#   ./play.sh --user-settings   keep the game's user settings in your own settings file
#   ./play.sh --smoke           a short headless run that starts a skirmish from the front end, quits after 300
#                               game ticks and checks that it did
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

preset=release
smoke=0
user_settings=0
while (($#)); do
    case "$1" in
    --preset) preset=${2:?--preset needs a name}; shift ;;
    --smoke) smoke=1 ;;
    --user-settings) user_settings=1 ;;
    -h | --help) awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"; exit 0 ;;
    *) echo "play.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
    shift
done

# Only what changed since the last run is done again: the package check, the configure (the build configures again
# by itself when a CMakeLists.txt changes), the build (nothing when nothing changed) and the sample data.
cmake/install-packages.sh
cmake/install-unicorn.sh build/unicorn >/dev/null
build="$root/build/$preset"
if [[ ! -f "$build/CMakeCache.txt" || CMakePresets.json -nt "$build/CMakeCache.txt" ]]; then
    cmake --preset "$preset" >/dev/null
fi
# The game, the setup program and every authoring tool (build/<preset>/src/app and build/<preset>/tools/<name>).
cmake --build --preset "$preset" -j "$(nproc)" --target vantrel vantrel-setup datakit partool wdpack lantool ecolink

home="$build/play"
data="$home/data"
scripts="$home/scripts"
mkdir -p "$home" "$scripts"
# The sample data are made again only by a datakit newer than they are (its scripts are built into it).
made="$home/data.made"
if [[ ! -d "$data" || ! -f "$made" || "$build/tools/datakit" -nt "$made" ]]; then
    rm -rf "$data" "$made"
    "$build/tools/datakit" "$data" >/dev/null
    touch "$made"
fi

# A text for the settings file: backslashes and quotes escaped, bytes outside printable ASCII as \xHH.
reg_text() {
    local LC_ALL=C s=$1 out="" c h i
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        case "$c" in
        '\') out+='\\' ;;
        '"') out+='\"' ;;
        [[:print:]]) out+=$c ;;
        *) printf -v h '\\x%02X' "'$c"; out+=$h ;;
        esac
    done
    printf '%s' "$out"
}
# The game names folders in Windows form: drive Z: is the Linux root.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# What an installation and the setup program would write: where the data are, which archives they hold, the
# graphics device (the OpenGL device, 640 by 480, in a window), no intro (the sample data have no videos), and
# the connection types the network screens offer, and the online service's server list.
base='Software\Kestrow\Vantrel\BaseGame'
{
    echo "VANTREL-REGISTRY 1"
    echo "[$base\\FileSystem]"
    # The output folder is scanned too: the game finds the players and saved games it wrote there only so.
    echo "\"DataPath\"=sz:\"$(reg_text "$(windows_path "$data")/>;$(windows_path "$scripts")/*;$(windows_path "$home/output")/>")\""
    echo "\"OutputDir\"=sz:\"$(reg_text "$(windows_path "$home/output")")\""
    echo "\"RequiredArchives\"=sz:\"$(cd "$data" && ls *.wd 2>/dev/null | paste -sd ';')\""
    echo "[$base\\Graphics\\Default]"
    echo '"Renderer"=sz:"OpenGL Hardware"'
    echo '"Width"=dword:00000280'
    echo '"Height"=dword:000001e0'
    echo '"BitDepth"=dword:00000010'
    echo '"FullScreen"=dword:00000000'
    echo '"RendererType"=dword:00000001'
    echo "[$base\\Intro]"
    echo '"ShowOnStart"=dword:00000000'
    echo "[$base\\Network\\Enumeration]"
    echo '"TCP/IP"=dword:00000001'
    echo '"VantrelNet"=dword:00000001'
    echo '"DPLobby"=dword:00000001'
    echo '"IPX"=dword:00000001'
    echo '"Serial"=dword:00000001'
    echo '"Modem"=dword:00000001'
    # The online service's servers: one on this machine, where a test server of ours may listen.
    echo "[$base\\Network\\VantrelNet]"
    echo "\"AddressIP\"=sz:\"$(reg_text '"Loopback""127.0.0.1"')\""
} >"$home/machine.reg"
mkdir -p "$home/output"

if ((user_settings)); then
    export VANTREL_MACHINE_REG="$home/machine.reg"
    unset VANTREL_HOME
else
    export VANTREL_HOME="$home"
fi

if ((smoke)); then
    # In the game the console answers in the message window, so the tick-driven screenshot is the proof that
    # the skirmish's ticks ran.
    printf 'GameRate 100\n299: Graph.ScreenShot\n300: Quit\n' >"$scripts/autoexec.con"
    export SDL_AUDIODRIVER=dummy
    # A lock folder of its own, so that a game you are playing does not turn this run into a second copy.
    export XDG_RUNTIME_DIR="$home/run"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    log="$home/smoke.log"
    code=0
    # The OpenGL device is listed from a real display: without one the run gets a virtual one of its own.
    run=()
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        run=(xvfb-run -a)
    fi
    # The run goes from the main menu to a skirmish as a player would: Skirmish, a new player's name, Enter the
    # game, then Start on the set-up screen with its defaults. The player is made anew each run.
    # Under a heavy load LeakSanitizer's own tracer has crashed at the end of a run that went well (a sanitizer
    # build only): that run is tried once more.
    for try in 1 2; do
        code=0
        rm -rf "$home/output/Players/Smoke."* "$home/output/SShot"*.bmp
        VANTREL_FRONT_END_PRESS="161,1241=Smoke,163,265" \
            timeout 300 "${run[@]}" "$build/src/app/vantrel" >"$log" 2>&1 || code=$?
        if ((code == 0)) || ! grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
            break
        fi
        echo "play.sh: the leak checker's tracer failed (try $try); running once more" >&2
    done
    if ((code != 0)) || ! ls "$home/output/SShot"*.bmp >/dev/null 2>&1; then
        cat "$log" >&2
        echo "play.sh: smoke run failed (exit code $code)" >&2
        exit 1
    fi
    echo "play.sh: smoke run ended after 300 ticks with exit code 0"
    exit 0
fi

printf 'GameRate 20\n' >"$scripts/autoexec.con"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
    if command -v xvfb-run >/dev/null; then
        echo "play.sh: no display found; the game runs headless on a virtual display. End it with Ctrl+C."
        exec xvfb-run -a "$build/src/app/vantrel"
    fi
    echo "play.sh: no display found; the game runs headless (SDL dummy video), where no OpenGL device can be listed."
    export SDL_VIDEODRIVER=dummy
fi
exec "$build/src/app/vantrel"
