#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed game started as a new user starts it: `pallomat` from a
# temporary prefix, from an unrelated folder, with an empty home and no XDG
# variable set, on a virtual X display (Xvfb), driven with xdotool.
#
# 1. It fills ~/.local/share/pallomat, reaches the menu (video memory and
#    DAC as pallo-sim shows them), Ctrl+F5 writes a PNG of the menu equal
#    to pallo-sim's screenshot (and the game never sees the key), and Esc,
#    y and a key end it with the farewell screen (exit code 1), where
#    Ctrl+F5 writes a 640 x 400 picture of the text screen. The
#    window's size is remembered in ~/.config/pallomat/window.
# 2. An upgrade: the shipped title picture changed, the player changed the
#    roster and built level 51. The second start brings the new picture
#    and keeps the roster and the level; it opens at the remembered size.
# 3. A damaged window file: one line on standard error, default size.
# 4. --scale 2 --integer-scaling --no-sound: a 640 x 480 window showing
#    the menu with every pixel a 2 x 2 block, exactly, and no sound.
# 5. --folder with a fine folder plays there; --fullscreen fills the screen
#    and is remembered; --window brings the window back.
#
# Skips (exit 77) without Xvfb, xdotool, ImageMagick or pallomat.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/xwindow.sh"
build=$(cd "$1" && pwd)
for tool in Xvfb xdotool import convert compare file; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$build/pallomat" ] || skip "pallomat was not built"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
cleanup() {
    xw_stop
    # PALLO_KEEP=DIR keeps the pictures and logs for a look.
    [ -n "${PALLO_KEEP:-}" ] && mkdir -p "$PALLO_KEEP" && cp -r "$work"/*.png "$work"/sim "$work"/first "$work"/scaled \
        "$data" "$PALLO_KEEP/" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { echo "FAIL: cmake --install"; cat "$work/install.log"; exit 1; }

xw_start_x "$work" || skip "Xvfb did not start: $(head -3 "$work/xvfb.log")"
display=$DISPLAY

# ---- What the installed pallo-sim shows on the same screens ----------------------------
mkdir -p "$work/sim"
cp -r "$prefix/share/pallomat/." "$work/sim/"
(cd "$work/sim" && "$prefix/bin/pallo-sim" - --trace trace.txt >/dev/null 2>&1 <<'EOF'
expect show "pallo3.pit"
wait 2000
dump menu.dump
screenshot menu.png
key ESC
expect Do you want
wait 500
key y
wait 2000
dump farewell.dump
key SPACE
EOF
)
for f in menu.dump menu.png farewell.dump; do
    [ -s "$work/sim/$f" ] || { echo "FAIL: pallo-sim left no $f"; exit 1; }
done

home=$work/home
mkdir -p "$home" "$work/unrelated"
data=$home/.local/share/pallomat

# Starts the installed game from the unrelated folder with the options
# given; the environment holds nothing but PATH, HOME and DISPLAY (and the
# test's own dump, log and trace files).
start_game() {
    local run=$1
    shift
    mkdir -p "$work/$run"
    # From the unrelated folder; the output in the run's own.
    if ! xw_output=$work/$run xw_launch "$work/unrelated" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
        ASAN_OPTIONS="$ASAN_OPTIONS" PALLO_DUMP="$work/$run/screen.dump" PALLO_HOST_LOG="$work/$run/host.log" \
        PALLO_TRACE="$work/$run/trace.txt" "$prefix/bin/pallomat" "$@"; then
        echo "FAIL: $run: no window"
        cat "$work/$run/stderr"
        return 1
    fi
    return 0
}
# An X tool that does not answer within 20 s counts as failed, never hangs the test.
x() { DISPLAY=$display timeout 20 "$@"; }
# Waits until the game's display holds what the file holds (at most $3 s).
wait_screen() { xw_wait_screen "$work/$1/screen.dump" "$2" "$3"; }
wait_exit() { xw_wait_exit "$1"; }
geometry() {
    local shown
    shown=$(x xdotool search --name '^Pallomat PLUS$' 2>/dev/null | tail -1)
    x xdotool getwindowgeometry --shell "$shown" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' '
}

# ---- 1. The first start -------------------------------------------------------------------
if start_game first; then
    if wait_screen first "$work/sim/menu.dump" 40; then
        for f in "$prefix"/share/pallomat/*; do
            [ -f "$f" ] || continue
            cmp -s "$f" "$data/$(basename "$f")" || { echo "FAIL: $data lacks $(basename "$f")"; fail=1; }
        done
        # The pointer shows a moment after the picture is complete.
        sleep 1
        x xdotool key ctrl+F5
        xw_wait_line "$work/first/host.log" " screenshot " 10
        shots=$(ls "$data"/pallomat-*.png 2>/dev/null)
        check "screenshots in the player's folder" 1 "$(echo "$shots" | grep -c .)"
        if [ -n "$shots" ]; then
            case "$(basename "$shots")" in
                pallomat-[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9].png) ;;
                *) echo "FAIL: the screenshot is named $(basename "$shots")"; fail=1 ;;
            esac
            check "the screenshot against pallo-sim's (pixels that differ)" 0 \
                "$(compare -metric AE "$shots" "$work/sim/menu.png" null: 2>&1)"
            grep -q "screenshot saved as $shots" "$work/first/stdout" ||
                { echo "FAIL: the screenshot's name was not told"; fail=1; }
        fi
        check "key strokes the game saw for Ctrl+F5" 0 "$(grep -c ' key ' "$work/first/host.log")"
        x xdotool windowsize "$window" 800 600
        sleep 0.5
        x xdotool key Escape
        xw_wait_line "$work/first/trace.txt" "Do you want" 20
        x xdotool key y
        if wait_screen first "$work/sim/farewell.dump" 20; then
            # The key works on the text screen too: 640 x 400 there.
            x xdotool key ctrl+F5
            xw_wait_line "$work/first/host.log" " screenshot " 10 "$(grep -n ' screenshot ' "$work/first/host.log" | head -1 | cut -d: -f1)"
            text_shot=$(ls -t "$data"/pallomat-*.png 2>/dev/null | head -1)
            check "screenshots after the farewell screen's" 2 "$(ls "$data"/pallomat-*.png 2>/dev/null | wc -l)"
            check "the farewell screen's screenshot" "640x400" \
                "$(file -b "$text_shot" 2>/dev/null | cut -d, -f2 | tr -d ' ')"
            x xdotool key space
        else
            echo "FAIL: no farewell screen"
            fail=1
        fi
        wait_exit 10
        check "exit code after Esc, y and a key" 1 "$rc"
    else
        echo "FAIL: the menu never appeared"
        cat "$work/first/stderr"
        fail=1
    fi
    check "the remembered window" "800 600 0" \
        "$(awk '$1 == "width" { w = $2 } $1 == "height" { h = $2 } $1 == "fullscreen" { f = $2 }
                END { print w, h, f }' "$home/.config/pallomat/window" 2>/dev/null)"
else
    fail=1
fi

# ---- 2. An upgrade, and the player's own files -------------------------------------------
cp "$prefix/share/pallomat/photo.pit" "$prefix/share/pallomat/pallo1.pit"
cp "$data/pallo.nam" "$work/roster" 2>/dev/null || head -c 114 /dev/zero >"$work/roster"
printf 'Anna' | dd of="$work/roster" bs=1 seek=1 conv=notrunc 2>/dev/null
cp "$work/roster" "$data/pallo.nam"
cp "$data/7game.dat" "$data/51game.dat"
if start_game second; then
    if wait_screen second "$work/sim/menu.dump" 40; then
        check "the remembered size at the second start" "WIDTH=800 HEIGHT=600 " "$(geometry)"
    else
        echo "FAIL: the menu never appeared (second start)"
        fail=1
    fi
    kill -TERM "$game_pid"
    wait_exit 5
    check "exit code after SIGTERM" 0 "$rc"
    cmp -s "$prefix/share/pallomat/pallo1.pit" "$data/pallo1.pit" || { echo "FAIL: pallo1.pit was not updated"; fail=1; }
    cmp -s "$work/roster" "$data/pallo.nam" || { echo "FAIL: the roster was replaced"; fail=1; }
    cmp -s "$prefix/share/pallomat/7game.dat" "$data/51game.dat" || { echo "FAIL: level 51 was replaced"; fail=1; }
else
    fail=1
fi

# ---- 3. A damaged window file -------------------------------------------------------------
printf 'width 80O\n' >"$home/.config/pallomat/window"
if start_game damaged; then
    xw_wait_line "$work/damaged/host.log" " window " 10
    check "a damaged window file on standard error" \
        "pallomat: $home/.config/pallomat/window is damaged (line 1 is not understood) and left unused" \
        "$(grep window "$work/damaged/stderr")"
    check "the default size after a damaged file" "WIDTH=960 HEIGHT=720 " "$(geometry)"
    kill -TERM "$game_pid"
    wait_exit 5
else
    fail=1
fi

# ---- 4. --scale 2 --integer-scaling --no-sound ----------------------------------------------
if start_game scaled --scale 2 --integer-scaling --no-sound; then
    if wait_screen scaled "$work/sim/menu.dump" 40; then
        check "the window at --scale 2" "WIDTH=640 HEIGHT=480 " "$(geometry)"
        # The pointer shows a moment after the picture is complete.
        sleep 1
        x import -window "$window" "$work/root.png"
        # Every pixel a 2 x 2 block, 40 rows of border above and below.
        convert "$work/root.png" -crop "640x400+0+40" +repage "$work/picture.png"
        convert "$work/sim/menu.png" -filter point -resize 200% "$work/expected.png"
        check "the whole-pixel picture against pallo-sim's (pixels that differ)" 0 \
            "$(compare -metric AE "$work/picture.png" "$work/expected.png" null: 2>&1)"
        border=$(convert "$work/root.png" -crop "640x40+0+0" -format '%[fx:maxima]' info:)
        check "the border above the picture is black" 0 "$border"
        grep -q ' sound off' "$work/scaled/host.log" || { echo "FAIL: --no-sound: the sound was opened"; fail=1; }
        check "--no-sound: standard error" "" "$(cat "$work/scaled/stderr")"
    else
        echo "FAIL: the menu never appeared (--scale 2)"
        fail=1
    fi
    kill -TERM "$game_pid"
    wait_exit 5
else
    fail=1
fi

# ---- 5. --folder, --fullscreen, --window ----------------------------------------------------
mkdir -p "$work/mine"
if start_game folder --folder "$work/mine" --fullscreen; then
    if wait_screen folder "$work/sim/menu.dump" 40; then
        # Without a window manager the X server leaves the window's size
        # as it is; the host asked for the whole screen.
        grep -q ' window 640x480 full-screen ' "$work/folder/host.log" ||
            { echo "FAIL: --fullscreen: $(grep ' window ' "$work/folder/host.log")"; fail=1; }
        cmp -s "$prefix/share/pallomat/_pallo.dat" "$work/mine/_pallo.dat" ||
            { echo "FAIL: --folder: the folder was not filled"; fail=1; }
    else
        echo "FAIL: the menu never appeared (--folder)"
        fail=1
    fi
    kill -TERM "$game_pid"
    wait_exit 5
    grep -q '^fullscreen 1$' "$home/.config/pallomat/window" || { echo "FAIL: full screen not remembered"; fail=1; }
else
    fail=1
fi
if start_game windowed --window; then
    xw_wait_line "$work/windowed/host.log" " window " 10
    check "--window after the full screen: the last window size" "WIDTH=640 HEIGHT=480 " "$(geometry)"
    kill -TERM "$game_pid"
    wait_exit 5
else
    fail=1
fi

exit $fail
