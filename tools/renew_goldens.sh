#!/bin/sh
# Renews the stored pictures of the window tests from this build: a picture that is missing or no longer matches
# within the tests' tolerance is replaced by this run's, one that matches stays as it is. Look at every picture
# that moved (git status lists them) before committing it.
#   tools/renew_goldens.sh [ctest name regex]    (after `cmake --build --preset dev`)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/build/dev"
export VANTREL_NO_MESSAGE_BOXES=1 SDL_AUDIODRIVER=dummy
# Writing: the tests that renewed a picture pass; a failure left here is not about its picture.
VANTREL_RENEW_PICTURES=1 ctest -L gui ${1:+-R "$1"} -j3 --timeout 900 --output-on-failure || true
# Checking: the renewed pictures must now match.
ctest -L gui ${1:+-R "$1"} -j3 --timeout 900 --output-on-failure
cd "$root"
git status --short -- 'tests/*/golden/*'
