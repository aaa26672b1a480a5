# SPDX-License-Identifier: GPL-2.0-or-later
# What the Windows build's tests under Wine share (sourced, not run), with
# $1 the native build and $2 the source tree:
#
#   $build, $src   the native build and the source tree
#   $win           the unpacked zip of scripts/windows-build.sh
#   $windist       the folder with the zip and the installer
#   $work          a scratch folder, removed at the end
#   WINEPREFIX     a Wine prefix of the test's own in $work/prefix, a copy
#                  of the one kept in the cache folder (made there once)
#   skip MESSAGE   exit 77, or fail with PALLO_WINE_REQUIRED=1 (CI, after
#                  scripts/windows-build.sh)
#   wine_stop      ends the prefix's Wine server (the trap does it too)
#   start_xvfb     starts a virtual X display of its own and exports DISPLAY
#                  (before the first Wine program: Wine's desktop process,
#                  started with it, keeps the display it found)
#   game_pid       a program the test started, killed at the end if it runs
#
# PALLO_KEEP=DIR keeps the test's files (all of $work but the prefix).
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
windist=$(realpath -m "${PALLO_WIN_OUT:-$src/build-windows}")
wincache=$(realpath -m "${PALLO_WIN_CACHE:-$src/build-windows-cache}")

# PALLO_WINE_REQUIRED=1 (CI, after scripts/windows-build.sh) makes a skip a failure.
skip_fails=${PALLO_WINE_REQUIRED:-}
. "$src/tests/support/script_checks.sh"
command -v wine >/dev/null || skip "wine is not installed (scripts/windows-build.sh installs it)"
win=$(find "$windist" -maxdepth 1 -type d -name 'pallomat-*-win64' 2>/dev/null | head -n 1)
[ -n "$win" ] && [ -f "$win/pallo-sim.exe" ] || skip "no Windows build in $windist (run scripts/windows-build.sh)"
version=$(basename "$win" | sed 's/^pallomat-\(.*\)-win64$/\1/')

export WINEDEBUG=-all
# Wine reads Unix file names, and xdotool the text it types, in the
# locale's character set: UTF-8, whatever the caller's locale.
export LC_ALL=C.UTF-8
# No downloads of Wine's .NET and browser stand-ins, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
work=$(mktemp -d)
wine_stop() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    return 0
}
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    wine_stop
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if [ -n "${PALLO_KEEP:-}" ]; then
        mkdir -p "$PALLO_KEEP"
        find "$work" -mindepth 1 -maxdepth 1 ! -name prefix -exec cp -r {} "$PALLO_KEEP/" \;
    fi
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || skip "Xvfb did not start: $(head -3 "$work/xvfb.log")"
    export DISPLAY=:$(head -1 "$work/display")
}

# The prefix kept in the cache, made once per Wine version (some seconds):
# its folders for pictures, documents and the desktop are its own, not
# links into the home folder of whoever made it.
base=$wincache/wine-prefix
wine_version=$(wine --version 2>/dev/null)
mkdir -p "$wincache"
# Tests run side by side make it once, one after the other.
exec 9>"$base.lock"
flock 9
if [ "$(cat "$base.stamp" 2>/dev/null)" != "$wine_version" ]; then
    rm -rf "$base" "$base.stamp"
    WINEPREFIX=$base wineboot -i >/dev/null 2>&1
    WINEPREFIX=$base wineserver -w
    for d in "$base"/drive_c/users/*/*; do
        if [ -L "$d" ]; then
            rm "$d"
            mkdir "$d"
        fi
    done
    echo "$wine_version" >"$base.stamp"
fi
export WINEPREFIX=$work/prefix
cp -a "$base" "$WINEPREFIX"
flock -u 9
exec 9>&-
# The Windows user's folders, as Unix paths.
winuser=$(basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)")
appdata=$WINEPREFIX/drive_c/users/$winuser/AppData/Roaming
localappdata=$WINEPREFIX/drive_c/users/$winuser/AppData/Local
pictures=$WINEPREFIX/drive_c/users/$winuser/Pictures
