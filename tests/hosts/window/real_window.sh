#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real game in a real window: pallomat on a virtual X display (Xvfb),
# driven with xdotool as a player would drive it, one scenario a run:
#
#   tests/hosts/window/real_window.sh BUILD_DIR SOURCE_DIR SCENARIO
#
# keys     The menu it shows is the one pallo-sim shows (video memory and DAC
#          the same, taken through PALLO_DUMP and SIGUSR1); the frame it draws
#          for the menu, the quit question and the farewell text screen
#          (PALLO_FRAME) is pallo-sim's screenshot pixel for pixel; and the
#          window's picture, as the X server holds it, matches pallo-sim's
#          screenshot scaled to a 4:3 rectangle centred in the window, black
#          bars beside it, also after the window was made wider and taller. So
#          does the farewell text screen, whose cursor blinks. Esc, y and a key
#          end it with exit code 1.
# mouse    A pointer position in the window reaches the mouse driver as the
#          driver units of the screen pixel under it (x doubled); a click held
#          as a finger holds it on a menu button acts. Keys typed reach the
#          BIOS buffer as the (character, scan code) pairs of a PC keyboard;
#          Alt+Enter is the host's own. Closing the window (WM_DELETE_WINDOW,
#          as a window manager sends it) ends it with exit code 0.
# click    A click with no hold time at all (xdotool click) on the quit button
#          brings the quit question.
# text     "Jürgen" typed as text (xdotool type: the window's text events, not
#          its key events, carry the letters) becomes a new player's name, ü
#          and all, in the roster pallo.nam.
# screenshot  Ctrl+F5 says in the window's title where the picture went, for
#          a few seconds, then the title is the game's again.
# pad      A game controller (SDL's virtual one, plugged in at the start):
#          Start, A and the D-pad, with the left stick for the last step,
#          lead from the menu to level 1 solved; the right stick moves the
#          pointer; unplugged and plugged in again, it goes and comes.
# signals  SIGTERM at the menu and SIGINT in the middle of a fade end it at
#          once with exit code 0, leaving no half-written file behind.
# fadekey  A key typed during a fade is kept for the wait after it.
# destroyed  The window destroyed from another program ends it with exit code 0.
# sound    Without a sound device it says so in one line and plays on
#          silently; with one (SDL's disk driver, which writes the samples to a
#          file) the editor's 200 Hz tone of 100 ms comes out as a square wave,
#          whole, though the device rested before it.
# fatal    A fatal stop (the cipher's report on a read-only best list) leaves
#          its message in the window, with a note in the bottom row, until a
#          key; the message also goes to standard output, and the exit code is
#          the game's own.
#
# Skips (exit 77) without Xvfb, xdotool, ImageMagick or the game files.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../support/script_checks.sh"
. "$here/../../support/xwindow.sh"
build=$(cd "$1" && pwd)
scenario=${3:?which scenario}
game=$build/game
pallomat=$build/pallomat
sim=$build/pallo-sim

for tool in Xvfb xdotool import convert compare python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$pallomat" ] || skip "$pallomat was not built (PALLO_SDL off?)"
[ -x "$sim" ] || skip "$sim was not built"
[ -f "$game/_pallo.dat" ] && [ -f "$game/pallo3.pit" ] || skip "the game directory $game is incomplete"

# In a sanitizer build the leak checker would also report what the X,
# graphics and D-Bus libraries keep until the process ends, and turn every
# exit code into its own. The game's own code is checked for leaks by the
# headless tests; here the window program runs with leak checking off.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
cleanup() {
    xw_stop
    # PALLO_KEEP=DIR keeps the screenshots for a look.
    [ -n "${PALLO_KEEP:-}" ] && mkdir -p "$PALLO_KEEP" && cp "$work"/*.png "$PALLO_KEEP/" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

xw_start_x "$work" || skip "Xvfb did not start: $(head -3 "$work/xvfb.log")"
# Keep the session's own sound server and the caller's settings out.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER PULSE_SERVER
export XDG_RUNTIME_DIR=$work
# The window's remembered size stays in the test's own folder.
export XDG_CONFIG_HOME=$work/config

# ---- What pallo-sim shows on the same screens ---------------------------------------
mkdir -p "$work/sim"
cp -r "$game/." "$work/sim/"
(cd "$work/sim" && "$sim" - --trace trace.txt >/dev/null 2>&1 <<'EOF'
expect show "pallo3.pit"
wait 2000
dump menu.dump
screenshot menu.png
key ESC
expect Do you want
wait 500
dump quit.dump
screenshot quit.png
key y
wait 2000
dump farewell.dump
screenshot farewell.png
key SPACE
EOF
)
for f in menu.dump quit.dump farewell.dump menu.png quit.png farewell.png; do
    [ -s "$work/sim/$f" ] || { echo "FAIL: pallo-sim left no $f"; exit 1; }
done

# ---- Helpers ----------------------------------------------------------------------------
# Starts the game in a fresh copy of the game directory $work/$1, with the
# dump, frame, host log and trace files there and ${game_env} set.
start_game() {
    dir=$work/$1
    mkdir -p "$dir"
    cp -r "$game/." "$dir/"
    [ -n "${game_readonly:-}" ] && chmod 444 "$dir/$game_readonly"
    ls -A "$dir" | sort >"$dir.before"
    # shellcheck disable=SC2086
    if ! xw_launch "$dir" env PALLO_DUMP="$dir/screen.dump" PALLO_FRAME="$dir/frame.png" \
        PALLO_HOST_LOG="$dir/host.log" PALLO_TRACE="$dir/trace.txt" ${game_env:-} "$pallomat" --folder .; then
        echo "FAIL: no window titled 'Pallomat PLUS' ($1)"
        cat "$dir/stderr"
        fail=1
        return 1
    fi
    place_picture
    return 0
}

# Waits for the menu as pallo-sim shows it.
at_menu() {
    xw_wait_screen "$dir/screen.dump" "$work/sim/menu.dump" 40 && return 0
    echo "FAIL: the menu never appeared ($scenario)"
    fail=1
    return 1
}
wait_screen() { xw_wait_screen "$dir/screen.dump" "$1" "$2"; }
# Waits for a trace line after line $after (and moves $after to it).
after=0
trace_line() {
    if xw_wait_line "$dir/trace.txt" "$1" "${2:-30}" "$after"; then
        after=$xw_line
        return 0
    fi
    echo "FAIL: $scenario: the trace never showed '$1'"
    fail=1
    return 1
}
wait_exit() { xw_wait_exit "$1"; }

# The window's place on the screen and the picture's in the window: as
# large as fits, 4:3, centred.
place_picture() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    if [ $((WIDTH * 3)) -gt $((HEIGHT * 4)) ]; then
        pic_h=$HEIGHT
        pic_w=$((HEIGHT * 4 / 3))
    else
        pic_w=$WIDTH
        pic_h=$((WIDTH * 3 / 4))
    fi
    pic_x=$((X + (WIDTH - pic_w) / 2))
    pic_y=$((Y + (HEIGHT - pic_h) / 2))
}

# Makes the window W x H and waits until the X server has it so and the
# game has had a moment to draw it anew.
resize_window() {
    xdotool windowsize "$window" "$1" "$2"
    for _ in $(seq 40); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && break
        sleep 0.05
    done
    # The picture is scaled anew at the next retrace; a few more let the X
    # server have it.
    sleep 0.3
    place_picture
}

# Where the screen pixel ($1, $2) is on the X screen.
screen_x() { echo $((pic_x + ($1 * pic_w + pic_w / 2) / 320)); }
screen_y() { echo $((pic_y + ($1 * pic_h + pic_h / 2) / 200)); }

# The window shows what pallo-sim's screenshot $2 shows, scaled to the
# picture's rectangle: the root mean square difference stays below $3
# (only the borders between pixels differ from plain enlarging, which
# counts more in text with its thin strokes); a wrong shape, place or
# palette does not (a picture 1.2 times too flat, or moved by two pixels,
# gives more than 0.15, text more than 0.2). The bars beside the picture
# are black.
check_picture() {
    local what=$1 ref=$2 limit=$3 rmse mean bar
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "${pic_w}x${pic_h}+${pic_x}+${pic_y}" +repage "$work/$what.png"
    convert "$ref" -filter point -resize "${pic_w}x${pic_h}!" "$work/$what-expected.png"
    rmse=$(compare -metric RMSE "$work/$what.png" "$work/$what-expected.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    mean=$(convert "$work/$what.png" -format '%[fx:mean]' info:)
    echo "$what in a ${WIDTH}x${HEIGHT} window against pallo-sim: normalised RMSE $rmse"
    awk -v r="$rmse" -v l="$limit" 'BEGIN { exit !(r < l) }' ||
        { echo "FAIL: the window does not show $what (normalised RMSE $rmse)"; fail=1; }
    awk -v m="$mean" 'BEGIN { exit !(m > 0.1) }' || { echo "FAIL: $what in the window is dark (mean $mean)"; fail=1; }
    if [ "$pic_x" -gt "$X" ]; then
        bar=$(convert "$work/shot.png" -crop "$((pic_x - X))x${pic_h}+${X}+${pic_y}" -format '%[fx:maxima]' info:)
        check "$what: the bar left of the picture is black" 0 "$bar"
        bar=$(convert "$work/shot.png" -crop "$((X + WIDTH - pic_x - pic_w))x${pic_h}+$((pic_x + pic_w))+${pic_y}" \
            -format '%[fx:maxima]' info:)
        check "$what: the bar right of the picture is black" 0 "$bar"
    fi
    if [ "$pic_y" -gt "$Y" ]; then
        bar=$(convert "$work/shot.png" -crop "${pic_w}x$((pic_y - Y))+${pic_x}+${Y}" -format '%[fx:maxima]' info:)
        check "$what: the bar above the picture is black" 0 "$bar"
    fi
}

# The frame the window drew ($1's PALLO_FRAME, before it is scaled to the
# window) is pallo-sim's screenshot $3 pixel for pixel, graphics doubled
# both ways, but for at most $4 pixels (the text cursor, which blinks on
# the window's clock and on pallo-sim's at different moments).
check_frame() {
    local dir=$1 what=$2 want=$3 allowed=$4 i differ
    rm -f "$dir/frame.png"
    kill -USR1 "$game_pid" 2>/dev/null
    for i in $(seq 40); do
        [ -s "$dir/frame.png" ] && break
        sleep 0.05
    done
    convert "$want" -scale '640x400!' "$work/$what-want.png"
    differ=$(compare -metric AE "$dir/frame.png" "$work/$what-want.png" null: 2>&1)
    if [ "${differ%% *}" -le "$allowed" ] 2>/dev/null; then
        echo "$what: the window's frame is pallo-sim's ($differ pixels differ)"
    else
        echo "FAIL: $what: the window's frame differs from pallo-sim's in '$differ' pixels"
        cp "$dir/frame.png" "$work/$what-frame.png" 2>/dev/null
        fail=1
    fi
}

# The window-manager way of closing a window: a WM_DELETE_WINDOW message.
close_window() {
    python3 - "$1" <<'EOF'
import ctypes, os, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(os.environ["DISPLAY"].encode())
if not d:
    sys.exit(1)
e = ClientMessage()
e.type = 33  # ClientMessage
e.window = int(sys.argv[1])
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.format = 32
e.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
e.l[1] = 0  # CurrentTime
x.XSendEvent(d, e.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}

# No file half written, nothing left over beside the game's files (and
# the folder's lock file, which stays).
check_files() {
    local dir=$work/$1 name
    ls -A "$dir" | grep -v -x -e screen.dump -e frame.png -e frame.png.part -e host.log -e stdout -e stderr -e screen.dump.part -e speaker.raw -e trace.txt -e .pallomat.lock |
        sort >"$dir.after"
    if ! cmp -s "$dir.before" "$dir.after"; then
        echo "FAIL: $1: the game directory changed:"
        diff "$dir.before" "$dir.after" | sed 's/^/  /'
        fail=1
    fi
    for name in pallo.top pallo.nam; do
        [ -f "$game/$name" ] || continue
        cmp -s "$game/$name" "$dir/$name" || { echo "FAIL: $1: $name changed"; fail=1; }
    done
}

check_stderr() {
    local dir=$work/$1 lines
    lines=$(wc -l <"$dir/stderr")
    if [ "$lines" -gt 1 ]; then
        echo "FAIL: $1: more than a line on standard error:"
        head -5 "$dir/stderr" | sed 's/^/  /'
        fail=1
    fi
}


check_stderr() {
    local lines
    lines=$(wc -l <"$dir/stderr")
    if [ "$lines" -gt 1 ]; then
        echo "FAIL: $scenario: more than a line on standard error:"
        head -5 "$dir/stderr" | sed 's/^/  /'
        fail=1
    fi
}

# The text cursor waits at the start of row 24 of the farewell screen and
# blinks there: of shots of the window taken in turn some show the cell as
# the first shot does and some do not, and nothing else in the window
# changes meanwhile.
check_cursor_blink() {
    local i x0 x1 y0 y1 same=0 changed=0 others=0
    # The cell in window coordinates, with a margin for the scaling.
    x0=$((pic_x - X))
    x1=$((x0 + pic_w / 80 + 2))
    y0=$((pic_y - Y + 23 * pic_h / 25 - 2))
    y1=$((pic_y - Y + 24 * pic_h / 25 + 2))
    # The shots first, at uneven steps, so that their rhythm cannot fall
    # in with the cursor's (on and off for 8 retraces each, 4.4 times a
    # second).
    for i in $(seq 12); do
        import -window "$window" "$work/blink$i.png"
        sleep "0.0$((i % 4 * 2 + 1))"
    done
    for i in $(seq 12); do
        convert "$work/blink$i.png" -crop "$((x1 - x0 + 1))x$((y1 - y0 + 1))+$x0+$y0" +repage "$work/cell$i.png"
        convert "$work/blink$i.png" -fill black -draw "rectangle $x0,$y0 $x1,$y1" "$work/masked$i.png"
    done
    for i in $(seq 2 12); do
        if [ "$(compare -metric AE "$work/cell1.png" "$work/cell$i.png" null: 2>&1)" = 0 ]; then
            same=$((same + 1))
        else
            changed=$((changed + 1))
        fi
        [ "$(compare -metric AE "$work/masked1.png" "$work/masked$i.png" null: 2>&1)" = 0 ] || others=$((others + 1))
    done
    echo "cursor cell: $same of 11 shots as the first, $changed not"
    [ "$same" -gt 0 ] && [ "$changed" -gt 0 ] || { echo "FAIL: the cursor does not blink"; fail=1; }
    check "shots that changed outside the cursor" 0 "$others"
}

case $scenario in
keys)
    if start_game keys && at_menu; then
        # The driver's pointer stands where the X pointer put it, in
        # pallo-sim where the game placed it: two pointers of 16 x 16
        # doubled, at most, differ.
        check_frame "$dir" menu "$work/sim/menu.png" 2048
        check_picture menu "$work/sim/menu.png" 0.04
        # A wider and a taller window: the picture follows, 4:3, with
        # bars beside it or above and below.
        resize_window 1200 560
        check_picture "menu-wide" "$work/sim/menu.png" 0.04
        resize_window 700 900
        check_picture "menu-tall" "$work/sim/menu.png" 0.04
        resize_window 960 720
        xdotool key Escape
        if wait_screen "$work/sim/quit.dump" 20; then
            check_frame "$dir" quit "$work/sim/quit.png" 0
            xdotool key y
            if wait_screen "$work/sim/farewell.dump" 20; then
                check_frame "$dir" farewell "$work/sim/farewell.png" 16
                # The text screen: the 8 x 16 font in its colours.
                check_picture farewell "$work/sim/farewell.png" 0.12
                check_cursor_blink
                xdotool key space
            else
                echo "FAIL: y at the quit question did not bring the farewell screen"
                fail=1
            fi
        else
            echo "FAIL: Esc at the menu did not bring the quit question"
            fail=1
        fi
        wait_exit 10
        check "exit code after Esc, y and a key" 1 "$rc"
    fi
    check_files keys
    check_stderr
    ;;

mouse)
    if start_game mouse && at_menu; then
        # The pointer over screen pixel (100, 50): driver units (200, 50)
        # or (201, 50), whatever the window's size.
        xdotool mousemove "$(screen_x 100)" "$(screen_y 50)"
        xw_wait_line "$dir/host.log" " mouse 20" 5
        last=$(grep ' mouse ' "$dir/host.log" | tail -1 | cut -d' ' -f3-)
        case "$last" in
            "200 50" | "201 50") ;;
            *) echo "FAIL: the pointer over pixel (100, 50) came to the driver as '$last'"; fail=1 ;;
        esac
        # A click on the quit button ("Ende", pixels 89..103 x 69..163).
        xdotool mousemove $((pic_x + (96 * pic_w) / 320)) $((pic_y + (116 * pic_h) / 200))
        xw_wait_line "$dir/host.log" " mouse 19" 5
        # Held as long as a finger holds it: the menu reads the buttons as
        # they are at its poll, as with a DOS driver.
        xdotool mousedown 1
        sleep 0.15
        xdotool mouseup 1
        wait_screen "$work/sim/quit.dump" 20 ||
            { echo "FAIL: a click on the quit button did not bring the quit question"; fail=1; }
        # Keys as a PC keyboard's BIOS gives them (character, scan code),
        # typed at the quit question and the title pictures behind it,
        # none of which acts on them: letters with Shift, Ctrl and Alt,
        # Tab, Backspace, F1 and Shift+F1, a cursor key, the keypad without
        # NumLock, digits and punctuation with and without Shift, Ctrl with
        # a cursor key, Enter and 2. Alt+Enter is the host's own (the
        # window to the whole screen and back) and gives no stroke.
        xdotool key shift+a ctrl+a alt+a Tab BackSpace F1 shift+F1 Up KP_Home 1 shift+1 semicolon \
            ctrl+Left ctrl+Return ctrl+2 alt+Return alt+Return
        xw_wait_line "$dir/host.log" " fullscreen 0" 10
        got=$(grep ' key ' "$dir/host.log" | cut -d' ' -f3- | tr '\n' ' ')
        check "key strokes from the keyboard" \
            "65 30 1 30 0 30 9 15 8 14 0 59 0 84 0 72 0 71 49 2 33 2 59 39 0 115 10 28 0 3 " "$got"
        check "Alt+Enter twice" 2 "$(grep -c ' fullscreen ' "$dir/host.log")"
        close_window "$window" || echo "NOTE: python3 could not send WM_DELETE_WINDOW"
        wait_exit 10
        check "exit code after the window was closed" 0 "$rc"
    fi
    check_files mouse
    check_stderr
    ;;

click)
    if start_game click && at_menu; then
        # Press and release in one go, no time between: the menu polls
        # the driver afterwards and still sees the click.
        xdotool mousemove $((pic_x + (96 * pic_w) / 320)) $((pic_y + (116 * pic_h) / 200))
        xw_wait_line "$dir/host.log" " mouse 19" 5
        xdotool click 1
        if trace_line 'Do you want' 20; then
            check "the press and the release, one after the other" "buttons 1 buttons 0 " \
                "$(grep ' buttons ' "$dir/host.log" | cut -d' ' -f2- | tr '\n' ' ')"
        else
            echo "FAIL: a click with no hold time on the quit button did not bring the quit question"
        fi
        kill -TERM "$game_pid"
        wait_exit 5
        check "exit code after SIGTERM" 0 "$rc"
    fi
    check_files click
    check_stderr
    ;;

text)
    # A new roster: the name goes to player 1's row.
    if start_game text && at_menu; then
        xdotool key p
        trace_line 'show "pallo4.pit"' && trace_line 'text 211 112'
        xdotool key n
        if trace_line 'Neuer Name'; then
            xdotool type --delay 60 'Jürgen'
            for _ in $(seq 100); do
                [ "$(grep -c ' key ' "$dir/host.log")" -ge 8 ] && break
                sleep 0.05
            done
            xdotool key Return
            trace_line 'Jürgen' 10
            # The name came as text: the letters as characters of code
            # page 437 (ü is 129), none of them made by a key event alone
            # (after p and n, before Enter).
            check "the name's strokes" "74 129 114 103 101 110" \
                "$(grep ' key ' "$dir/host.log" | cut -d' ' -f3 | sed -n '3,8p' | tr '\n' ' ' | sed 's/ $//')"
            xdotool key b
            trace_line 'show "pallo3.pit"' 20
            check "the name in the roster" "J201rgen" \
                "$(dd if="$dir/pallo.nam" bs=1 skip=3 count=6 2>/dev/null | od -An -c | tr -d ' \n')"
        fi
        kill -TERM "$game_pid"
        wait_exit 5
        check "exit code after SIGTERM" 0 "$rc"
    fi
    check_stderr
    ;;

screenshot)
    game_env="XDG_PICTURES_DIR=$work/pictures"
    if start_game screenshot && at_menu; then
        xdotool key ctrl+F5
        if xw_wait_line "$dir/host.log" " title " 10; then
            shot=$(sed -n 's/.* screenshot //p' "$dir/host.log" | head -1)
            check "the title after Ctrl+F5" "Screenshot saved: $shot" "$(xdotool getwindowname "$window")"
            [ -s "$shot" ] || { echo "FAIL: no screenshot at '$shot'"; fail=1; }
            # A few seconds later the title is the game's again.
            for _ in $(seq 100); do
                [ "$(xdotool getwindowname "$window")" = "Pallomat PLUS" ] && break
                sleep 0.1
            done
            check "the title some seconds later" "Pallomat PLUS" "$(xdotool getwindowname "$window")"
        else
            echo "FAIL: Ctrl+F5 left the title as it was"
            fail=1
        fi
        kill -TERM "$game_pid"
        wait_exit 5
        check "exit code after SIGTERM" 0 "$rc"
    fi
    check_stderr
    ;;

pad)
    pad=$build/libvirtual_pad.so
    [ -f "$pad" ] || skip "$pad was not built"
    mkfifo "$work/pad.fifo"
    # Held open here for reading and writing, so that neither side waits
    # for the other and the pad's reader sees no end until the test ends.
    exec 5<>"$work/pad.fifo"
    # A sanitizer build wants its run-time first; the pad's library comes
    # before it here, and needs none.
    game_env="LD_PRELOAD=$pad PALLO_TEST_PAD=$work/pad.fifo ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0"
    press() {  # button N: pressed, then let go, as a thumb does
        echo "button $1 1" >&5
        sleep 0.05
        echo "button $1 0" >&5
    }
    if start_game pad && at_menu; then
        grep -q ' pad .* added: Virtual test pad' "$dir/host.log" || { echo "FAIL: the pad was not taken up"; fail=1; }
        # Unplugged and plugged in again while the game runs: the new one
        # plays on.
        echo unplug >&5
        xw_wait_line "$dir/host.log" " removed" 5 || { echo "FAIL: the pad's going was not seen"; fail=1; }
        echo plug >&5
        xw_wait_line "$dir/host.log" " added: " 5 "$(grep -n ' removed' "$dir/host.log" | cut -d: -f1)" ||
            { echo "FAIL: the pad plugged in again was not taken up"; fail=1; }
        # The right stick leans right: the pointer moves.
        moves=$(grep -c ' mouse ' "$dir/host.log")
        echo "axis 2 32767" >&5
        sleep 0.3
        echo "axis 2 0" >&5
        xw_wait_line "$dir/host.log" " mouse " 5 "$(wc -l <"$dir/host.log")"
        [ "$(grep -c ' mouse ' "$dir/host.log")" -gt "$moves" ] || { echo "FAIL: the right stick moved no pointer"; fail=1; }
        # Start (Enter): the player selection; A (Space): play level 1.
        press 6
        trace_line 'show "pallo4.pit"' && trace_line 'text 211 112'
        press 0
        trace_line 'F10: Cheftaste'
        press 0
        trace_line 'text 240 192 0 "Time"'
        solution=$("$build/pallo-levels" solve --solution "$game/1game.dat" | sed -n 2p | tr -d ' ')
        echo "level 1: $solution"
        n=0
        for step in $(echo "$solution" | grep -o .); do
            n=$((n + 1))
            if [ "$n" = "${#solution}" ]; then
                # The last step with the left stick.
                case $step in
                    [lL]) echo "axis 0 -30000" >&5 ;;
                    [rR]) echo "axis 0 30000" >&5 ;;
                    [uU]) echo "axis 1 -30000" >&5 ;;
                    [dD]) echo "axis 1 30000" >&5 ;;
                esac
                sleep 0.05
                echo "axis 0 0" >&5
                echo "axis 1 0" >&5
            else
                case $step in
                    [uU]) press 11 ;;
                    [dD]) press 12 ;;
                    [lL]) press 13 ;;
                    [rR]) press 14 ;;
                esac
            fi
            trace_line "text 201 192 0 \"$(printf '%04d' "$n")\"" 5 || break
            # Keys that come while a step is drawn are dropped: the next
            # press waits for the next turn's first poll, which sets the
            # pointer's shape.
            [ "$n" = "${#solution}" ] || trace_line 'shape ' 5 || break
        done
        trace_line 'Level 1 gelöst !' 10
        kill -TERM "$game_pid"
        wait_exit 5
        check "exit code after SIGTERM" 0 "$rc"
    fi
    check_stderr
    ;;

signals)
    # SIGTERM at the menu, SIGINT in the middle of the first fade.
    if start_game term && at_menu; then
        kill -TERM "$game_pid"
        wait_exit 5
        check "exit code after SIGTERM at the menu" 0 "$rc"
    fi
    check_files term
    check_stderr
    if start_game int; then
        # The title picture fades in over 0.6 s: half way through.
        trace_line 'show "pallo1.pit"'
        sleep 0.3
        kill -INT "$game_pid"
        wait_exit 5
        check "exit code after SIGINT during the title" 0 "$rc"
        check_files int
        check_stderr
    fi
    ;;

fadekey)
    # The title picture fades in over 42 retraces (0.6 s), then waits up to
    # 150 steps of 7 ms for a key. A key typed while it still fades stays in
    # the BIOS buffer and ends that wait at its first step: the photo comes
    # after the fade-in, one step, the fade-out and the photo's black
    # palette (about 1.22 s after the title), not after the 150 steps
    # (2.26 s). The game's own trace (PALLO_TRACE) gives the real times.
    if start_game fadekey; then
        trace_line 'show "pallo1.pit"'
        sleep 0.2
        xdotool key --window "$window" space
        trace_line 'show "photo.pit"' 5
        took=$(awk '/show "pallo1.pit"/ { t = $1 } /show "photo.pit"/ { printf "%.3f", $1 - t; exit }' "$dir/trace.txt")
        if [ -n "$took" ] && awk -v t="$took" 'BEGIN { exit !(t > 1.19 && t < 1.7) }'; then
            echo "key during the fade-in: the photo after $took s"
        else
            echo "FAIL: a key typed during the title's fade-in: the photo came after '${took:-never}' s, expected about 1.22 s"
            fail=1
        fi
        kill -TERM "$game_pid"
        wait_exit 5
    fi
    ;;

destroyed)
    # The window destroyed by another program (xdotool windowclose).
    if start_game destroyed && at_menu; then
        xdotool windowclose "$window"
        wait_exit 5
        check "exit code after the window was destroyed" 0 "$rc"
    fi
    check_files destroyed
    check_stderr
    ;;

sound)
    # The speaker: the editor's tone when the level number changes. The
    # device rests at the menu, the start having been silent, wakes for the
    # tone and rests again; the disk driver's file holds what the device
    # played since it last woke.
    game_env="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound/speaker.raw"
    if start_game sound && at_menu; then
        xw_wait_line "$dir/host.log" " sound rests" 5 || { echo "FAIL: the sound device did not rest at the menu"; fail=1; }
        # The editor, its help panel put away, then "+" (a beep).
        xdotool key e
        trace_line 'L/S: Level laden' 20
        xdotool key space
        trace_line 'text 302 192 0 ' 20
        xdotool key plus
        trace_line 'sound 200' 5
        xw_wait_line "$dir/host.log" " sound rests" 5 "$(grep -n ' sound wakes' "$dir/host.log" | tail -1 | cut -d: -f1)"
        check "the device rested at the menu, woke for the beep and rested again" "rests wakes rests" \
            "$(sed -n 's/.* sound \(rests\|wakes\).*/\1/p' "$dir/host.log" | tr '\n' ' ' | sed 's/ $//')"
        kill -TERM "$game_pid"
        wait_exit 5
        check "exit code after SIGTERM in the editor" 0 "$rc"
        # Mono signed 16-bit samples at the rate the host log names.
    result=$(python3 - "$dir/speaker.raw" "$dir/host.log" <<'EOF'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
rate = 44100
for line in open(sys.argv[2]):
    m = re.search(r" audio (\d+) Hz", line)
    if m:
        rate = int(m.group(1))
n = len(data) // 2
s = struct.unpack("<%dh" % n, data[: 2 * n])
loud = [i for i, v in enumerate(s) if v != 0]
if not loud:
    print("silence")
    sys.exit()
tone = s[loud[0] : loud[-1] + 1]
levels = sorted(set(abs(v) for v in tone))
flips = [i for i in range(1, len(tone)) if (tone[i] > 0) != (tone[i - 1] > 0)]
hz = rate / (2 * (flips[-1] - flips[0]) / (len(flips) - 1)) if len(flips) > 2 else 0
ms = 1000 * len(tone) / rate
print("square" if len(levels) == 1 else "levels %s" % levels[:4], round(hz), "Hz", 10 * round(ms / 10), "ms")
EOF
)
        echo "speaker in the editor: $result"
        # The tone's length is the game's 100 ms delay, give or take a
        # sound buffer (512 samples, about 12 ms).
        case "$result" in
            "square 200 Hz 100 ms" | "square 200 Hz 110 ms" | "square 200 Hz 120 ms") ;;
            *) echo "FAIL: the editor's tone came out as '$result', not a 200 Hz square wave of 100 ms"; fail=1 ;;
        esac
    fi
    check_files sound
    check_stderr
    ;;

fatal)
    # A best list its owner made read-only: the best-list view stops with
    # the cipher's report (exit code 1), drawn over the picture.
    game_readonly=pallo.top
    if start_game stopped && at_menu; then
        # The selection screen first, then the best list, whose loading
        # stops the game.
        xdotool key p
        trace_line 'show "pallo4.pit"' 20 && trace_line 'text 211 112'
        xdotool key v
        xw_wait_line "$dir/stdout" "Abbruch: DOS-I/O-Fehler!" 20
        if kill -0 "$game_pid" 2>/dev/null; then
            grep -q "Abbruch: DOS-I/O-Fehler!" "$dir/stdout" ||
                { echo "FAIL: the cipher's report did not reach standard output"; fail=1; }
            xdotool key space
            wait_exit 5
            check "exit code of the cipher's report, after a key" 1 "$rc"
        else
            echo "FAIL: the window went at once after a fatal stop"
            wait_exit 1
            fail=1
        fi
    fi
    chmod 644 "$work/stopped/pallo.top"
    check_files stopped
    ;;

*)
    echo "real_window.sh: no scenario '$scenario'" >&2
    exit 2
    ;;
esac

exit $fail
