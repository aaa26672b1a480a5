#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build's pallomat.exe under Wine on a virtual X display
# (Xvfb), started as a new Windows user starts it, driven with xdotool:
#
# - it fills %APPDATA%\pallomat with the shipped files and reaches the
#   menu; Ctrl+F5 there writes a PNG into Pictures\pallomat whose pixels
#   are pallo-sim's screenshot of the menu (and the game never sees the
#   key);
# - a name typed with an umlaut ("Jürgen") is kept in pallo.nam under
#   %APPDATA%\pallomat as pallo-sim writes it for the same keys;
# - Esc, y and a key end it with the game's own exit code 1, and the
#   window's size is remembered in %LOCALAPPDATA%\pallomat\window;
# - --version and an unknown option reach standard output and standard
#   error, with exit codes 0 and 120.
#
# It prints the start-up times under Wine: from the start of wine to the
# title picture, and how long the title picture and the photo stand
# against their expected durations.
#
# Skips (exit 77) without Wine, Xvfb, xdotool, ImageMagick or a Windows
# build (scripts/windows-build.sh).
. "$(dirname "$0")/wine_common.sh"
for tool in xdotool compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$build/pallo-sim" ] && [ -f "$build/game/pallo3.pit" ] || skip "pallo-sim or the game directory was not built"

start_xvfb
# An X tool that does not answer within 20 s counts as failed, never hangs the test.
x() { timeout 20 "$@"; }

# ---- What pallo-sim shows and writes for the same keys -----------------------------------
mkdir -p "$work/sim"
cp "$build"/game/* "$work/sim/"
rm -f "$work/sim/pallo.nam"
(cd "$work/sim" && "$build/pallo-sim" - --trace trace.txt >/dev/null 2>&1 <<'EOF'
expect show "pallo3.pit"
wait 2000
screenshot menu.png
key p
expect show "pallo4.pit"
wait 2000
key n
expect Neuer Name
wait 500
type Jürgen
wait 500
key ENTER
wait 2000
key ESC
expect show "pallo3.pit"
wait 1500
key ESC
expect Do you want
wait 500
key y
wait 2000
key SPACE
EOF
)
for f in menu.png pallo.nam; do
    [ -s "$work/sim/$f" ] || { echo "FAIL: pallo-sim left no $f"; exit 1; }
done

# ---- The programs' messages reach a console ------------------------------------------------
check "pallomat.exe --version" "pallomat (Pallomat PLUS) $version" \
    "$(wine "$win/pallomat.exe" --version 2>/dev/null | tr -d '\r')"
wine "$win/pallomat.exe" --no-such-option >"$work/usage.out" 2>"$work/usage.err"
check "exit code of an unknown option" 120 "$?"
grep -q "no-such-option" "$work/usage.err" || { echo "FAIL: the unknown option was not named"; fail=1; }

# ---- The game, as a new user starts it -------------------------------------------------------
run=$work/run
mkdir -p "$run"
trace=$run/trace.txt
xdotool mousemove 0 0
started=$(date +%s%N)
(cd "$work" && PALLO_TRACE="$(winepath -w "$trace")" PALLO_HOST_LOG="$(winepath -w "$run/host.log")" \
    exec wine "$win/pallomat.exe" >"$run/stdout" 2>"$run/stderr") &
game_pid=$!

# waitfor TEXT [LIMIT_S]: waits until a trace line after line $l holds
# TEXT; l becomes its number, t its time stamp, seen the wall clock's
# nanoseconds when it was seen.
l=0
t=0
waitfor() {
    local text=$1 limit=${2:-60} found
    for _ in $(seq $((limit * 20))); do
        found=$(awk -v t="$text" -v a="$l" 'NR > a && index($0, t) { print NR, $1; exit }' "$trace" 2>/dev/null)
        if [ -n "$found" ]; then
            seen=$(date +%s%N)
            read -r l t <<<"$found"
            return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "FAIL: \"$text\" did not come"
    cat "$run/stderr"
    exit 1
}
waitfor 'show "pallo1.pit"' 60
first_frame_ms=$(((seen - started) / 1000000))
title_t=$t
waitfor 'show "photo.pit"' 30
photo_t=$t
waitfor 'show "pallo3.pit"' 30
menu_t=$t
window=$(x xdotool search --name '^Pallomat PLUS$' 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "FAIL: no window"; exit 1; }
x xdotool windowfocus "$window" 2>/dev/null
awk -v first="$first_frame_ms" -v a="$title_t" -v b="$photo_t" -v c="$menu_t" 'BEGIN {
    r = 1 / 70; fade = 42 * r
    printf "wine: from the start of wine to the title picture %.2f s (%.3f s of it in the program)\n", first / 1000, a
    title = 2 * fade + r + 150 * 0.007; photo = 2 * fade + r + 800 * 0.007
    printf "wine: title picture %.3f s, expected %.3f s (%+.2f %%)\n", b - a, title, 100 * (b - a - title) / title
    printf "wine: photo %.3f s, expected %.3f s (%+.2f %%)\n", c - b, photo, 100 * (c - b - photo) / photo
}'

# The files of a new player's folder.
for f in "$win"/game/*; do
    cmp -s "$f" "$appdata/pallomat/$(basename "$f")" ||
        { echo "FAIL: %APPDATA%\\pallomat lacks $(basename "$f")"; fail=1; }
done

# The menu, as a screenshot in the pictures folder.
sleep 2
x xdotool key ctrl+F5
for _ in $(seq 50); do
    ls "$pictures"/pallomat/pallomat-*.png >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 0.5
shots=$(ls "$pictures"/pallomat/pallomat-*.png 2>/dev/null)
check "screenshots in Pictures\\pallomat" 1 "$(echo "$shots" | grep -c .)"
if [ -n "$shots" ]; then
    check "the menu's screenshot against pallo-sim's (pixels that differ)" 0 \
        "$(compare -metric AE "$shots" "$work/sim/menu.png" null: 2>&1)"
fi
check "key strokes the game saw for Ctrl+F5" 0 "$(grep -c ' key ' "$run/host.log")"

# A new player named with an umlaut.
x xdotool key p
waitfor 'show "pallo4.pit"' 20
sleep 2
x xdotool key n
waitfor 'Neuer Name' 20
sleep 0.5
x xdotool type --delay 100 'Jürgen'
sleep 0.5
x xdotool key Return
sleep 2
# Back to the menu: the roster is written on the way.
x xdotool key Escape
waitfor 'show "pallo3.pit"' 20
check "the roster in %APPDATA%\\pallomat" "$(xxd "$work/sim/pallo.nam")" "$(xxd "$appdata/pallomat/pallo.nam" 2>&1)"

# The end: Esc, y and a key.
sleep 1.5
x xdotool key Escape
waitfor 'Do you want' 20
sleep 0.5
x xdotool key y
sleep 3
x xdotool key space
rc=timeout
for _ in $(seq 200); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        rc=$?
        game_pid=
        break
    fi
    sleep 0.1
done
check "exit code after Esc, y and a key" 1 "$rc"
[ -s "$localappdata/pallomat/window" ] || { echo "FAIL: the window's size was not remembered"; fail=1; }

# ---- --folder with an umlaut ---------------------------------------------------------------
# The path reaches the game as UTF-8 and the system as wide characters.
folder=$work/Jürgen
mkdir -p "$folder"
: >"$trace"
l=0
(cd "$work" && PALLO_TRACE="$(winepath -w "$trace")" exec wine "$win/pallomat.exe" --folder "$(winepath -w "$folder")" \
    >"$run/folder.out" 2>"$run/folder.err") &
game_pid=$!
waitfor 'show "pallo1.pit"' 60
for f in "$win"/game/*; do
    cmp -s "$f" "$folder/$(basename "$f")" || { echo "FAIL: --folder Jürgen lacks $(basename "$f")"; fail=1; }
done
kill "$game_pid" 2>/dev/null
wine_stop
wait "$game_pid" 2>/dev/null
game_pid=
exit $fail
