#!/usr/bin/env bash
# Runs a window test program on an X server of its own, so that window tests can run beside each other and beside
# the other tests: no other test's window takes the focus (and with it the input devices) in the middle of a case.
#
#   cmake/own-display.sh PROGRAM [ARGUMENTS...]
#
# The server lets in only holders of a fresh cookie. The program also gets a runtime folder of its own, where the
# game's one-copy lock lives, so that two window tests starting the game do not meet there.
# VANTREL_WINDOW_TEST_TRIES=2 runs a failing program once more: LeakSanitizer's own tracer has crashed at the exit
# of a test that passed ("Tracer caught signal 11"; the cause found is kept off in tests/fixtures/test_main.cpp).
set -u

own_display_dir=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-display.XXXXXX") || exit 1
own_display_server=
own_display_stop() {
    if [ -n "$own_display_server" ]; then
        kill "$own_display_server" 2>/dev/null
        wait "$own_display_server" 2>/dev/null
    fi
    rm -rf "$own_display_dir"
}
trap own_display_stop EXIT
trap 'exit 130' INT TERM

export XAUTHORITY="$own_display_dir/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server reads its cookie at start, before its display number is known; the client's entry follows.
touch "$XAUTHORITY"
xauth -q add :0 . "$cookie" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" \
    3>"$own_display_dir/display" >"$own_display_dir/server.log" 2>&1 &
own_display_server=$!
for _ in $(seq 600); do
    [ -s "$own_display_dir/display" ] && break
    if ! kill -0 "$own_display_server" 2>/dev/null; then
        echo "own-display: the X server did not start:" >&2
        cat "$own_display_dir/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
number=$(tr -dc 0-9 <"$own_display_dir/display")
if [ -z "$number" ]; then
    echo "own-display: the X server named no display" >&2
    exit 1
fi
xauth -q add ":$number" . "$cookie" || exit 1
export DISPLAY=":$number"
export XDG_RUNTIME_DIR="$own_display_dir"

tries=${VANTREL_WINDOW_TEST_TRIES:-1}
status=1
for try in $(seq "$tries"); do
    "$@"
    status=$?
    [ "$status" -eq 0 ] && break
    [ "$try" -lt "$tries" ] && echo "own-display: exit status $status; running it once more" >&2
done
exit "$status"
