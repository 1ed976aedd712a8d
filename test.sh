#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the dev preset (sanitizers on), runs every test, then starts the game
# once headless through play.sh as a smoke test.
set -euo pipefail
cd "$(dirname "$0")"

# The simulation includes nothing of the presentation: a grep, before anything is set up or built.
tools/check_layers.sh

cmake/install-packages.sh

# The script processor's emulator (Unicorn 2.1.1), fetched into build/unicorn when the system's is older.
cmake/install-unicorn.sh build/unicorn

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
echo "test.sh: set-up and build took ${SECONDS} s"
built=$SECONDS

cd build/dev
# Not recording dynamically loaded TLS: see tests/fixtures/test_main.cpp; here for the programs the tests start.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy
# The window tests run under a real X server where nobody closes a message box: the text goes to stderr instead.
export VANTREL_NO_MESSAGE_BOXES=1
# Every test program runs its tests shuffled, so that a test leaning on another's leftovers shows. The order is
# fixed by the seed, so that a failure can be run again as it was; set GTEST_RANDOM_SEED to try another order.
export GTEST_SHUFFLE=1
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-1}
status=0
# Tests labelled "long" (the 20,000-tick skirmish, the lockstep games of real processes) run only when asked:
# ctest -L long.
# The window tests (label "gui") each start an X server of their own and mostly wait for their programs' frames:
# they run beside the others, so ctest runs two more tests at a time than there are cores.
# A window test that fails is run again: under a heavy load LeakSanitizer's own tracer has crashed at the
# exit of a test that passed ("Tracer caught signal 11"), on two cores twice running. A test that fails three
# times still fails the run.
export VANTREL_WINDOW_TEST_TRIES=3
ctest --output-on-failure -j "$((jobs + 2))" -LE long || status=1
cd ../..
echo "test.sh: tests took $((SECONDS - built)) s"

echo "smoke test: play.sh --smoke"
./play.sh --smoke --preset dev || status=1
echo "test.sh: ${SECONDS} s in all"
exit $status
