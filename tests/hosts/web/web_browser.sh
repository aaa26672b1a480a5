#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web build in a real browser: Debian's chromium, headless, driven by
# playwright-core (tests/hosts/web/browser_test.mjs), plays the game from
# build-web/ served on a local port:
#
# - the title, the photo and the menu appear, and the menu's pixels on the
#   canvas are pallo-sim's; the canvas is shown at 4:3 with sharp pixels;
#   sound waits for the first key;
# - p, s and Space lead to the board of level 1, the solver's moves typed
#   as arrow keys solve it and the new score is shown;
# - F1 (help), F2 (the level anew), F10 (the quit question), Backspace and
#   the arrows go to the game, their browser actions prevented;
# - after a reload the roster in IndexedDB holds level 2 and that score,
#   and the selection screen shows it as pallo-sim does with that roster;
# - level 51 built in the editor with the mouse is stored as pallo-sim
#   writes it, and after a reload the editor loads it again;
# - Esc, y and a key end the game; the farewell screen stays with a line
#   saying that reloading starts again;
# - no request leaves the page's origin;
# - on a phone-sized page with touch (tests/hosts/web/touch_test.mjs): the
#   on-screen keys below the canvas, taps through SPIELEN to a new name
#   "Jürgen" typed as text alone, level 1 solved with the on-screen D-pad,
#   a reload with the network gone that plays on; a new version of the
#   page taking over at the next start with the player's files kept; two
#   tabs, one playing at a time, each storing only what it changed; a
#   damaged stored roster set aside with a download, the game afresh.
#
# Skips (exit 77) without chromium, node, ImageMagick, the web build
# (scripts/web-build.sh) or its npm packages.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
web=$(realpath -m "${PALLO_WEB_OUT:-$src/build-web}")
modules=$(realpath -m "${PALLO_WEB_WORK:-$src/build-wasm}")/npm/node_modules
chromium=${PALLO_CHROMIUM:-/usr/bin/chromium}

# PALLO_WEB_REQUIRED=1 (CI after scripts/web-build.sh) makes a skip a failure.
skip_fails=${PALLO_WEB_REQUIRED:-}
. "$src/tests/support/script_checks.sh"
[ -x "$chromium" ] || skip "$chromium is not installed (apt-get install chromium)"
command -v node >/dev/null || skip "node is not installed"
command -v convert >/dev/null || skip "ImageMagick is not installed"
[ -f "$web/index.html" ] && [ -f "$web/pallomat.wasm" ] || skip "no web build in $web (run scripts/web-build.sh)"
[ -d "$modules/playwright-core" ] || skip "playwright-core is not installed in $modules (scripts/web-build.sh does it)"
[ -x "$build/pallo-sim" ] && [ -x "$build/pallo-levels" ] && [ -f "$build/game/pallo3.pit" ] ||
    skip "pallo-sim, pallo-levels or the game directory was not built"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The browser's own profile and caches stay in the scratch directory.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
node "$src/tests/hosts/web/browser_test.mjs" "$web" "$modules" "$chromium" "$build" "$work" || failed=1
# The phone, offline play, a new version, two tabs, a damaged store.
mkdir -p "$work/touch"
node "$src/tests/hosts/web/touch_test.mjs" "$web" "$modules" "$chromium" "$build" "$work/touch" || failed=1
exit ${failed:-0}
