#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows installer under Wine, as a silent install (/S) does it:
#
# - it installs the zip's files into Program Files\Pallomat PLUS, with a
#   Start-menu entry and an entry in "Apps and features" (the uninstall
#   key, its name, version, icon and uninstall commands);
# - the installed pallomat.exe starts on a virtual X display (Xvfb),
#   fills %APPDATA%\pallomat and shows the title picture, and the
#   installed pallo-sim.exe plays a script;
# - the zip holds the folder the other tests play from, file for file;
# - the uninstaller (/S) takes the programs, the entry and the key away
#   and leaves the player's folder as it was.
#
# Skips (exit 77) without Wine, Xvfb or a Windows build
# (scripts/windows-build.sh).
. "$(dirname "$0")/wine_common.sh"
setup=$windist/pallomat-$version-win64-setup.exe
[ -f "$setup" ] || skip "no installer in $windist (run scripts/windows-build.sh)"

start_xvfb

installed=$WINEPREFIX/drive_c/Program\ Files/Pallomat\ PLUS
menu_entry=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Pallomat\ PLUS.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\pallomat'
# reg_value NAME: a value of the uninstall key, as `reg query` prints it.
reg_value() {
    wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}

# ---- The zip holds the folder the tests play from ------------------------------------------
zip=$windist/pallomat-$version-win64.zip
if command -v unzip >/dev/null; then
    mkdir -p "$work/unzipped"
    (cd "$work/unzipped" && unzip -q "$zip")
    diff -r "$win" "$work/unzipped/pallomat-$version-win64" >"$work/zip.diff" ||
        { echo "FAIL: the zip differs from $win"; head -n 5 "$work/zip.diff"; fail=1; }
fi

# ---- Install -------------------------------------------------------------------------------
wine "$setup" /S
check "exit code of the silent install" 0 "$?"
for f in pallomat.exe pallo-sim.exe pallo-levels.exe pallo-cryptf.exe SDL2.dll README.txt uninstall.exe; do
    [ -f "$installed/$f" ] || { echo "FAIL: the installer left no $f"; fail=1; }
done
(cd "$win" && find . -type f | sort) >"$work/zip.files"
(cd "$installed" && find . -type f ! -name uninstall.exe | sort) >"$work/installed.files"
check "the installed files are the zip's" "$(cat "$work/zip.files")" "$(cat "$work/installed.files")"
for f in "$win"/game/*; do
    cmp -s "$f" "$installed/game/$(basename "$f")" || { echo "FAIL: installed game\\$(basename "$f") differs"; fail=1; }
done
[ -f "$menu_entry" ] || { echo "FAIL: no Start-menu entry"; fail=1; }
check "the entry's name in Apps and features" "Pallomat PLUS" "$(reg_value DisplayName)"
check "its version" "$version" "$(reg_value DisplayVersion)"
check "its icon" 'C:\Program Files\Pallomat PLUS\pallomat.exe,0' "$(reg_value DisplayIcon)"
check "its uninstall command" '"C:\Program Files\Pallomat PLUS\uninstall.exe"' "$(reg_value UninstallString)"

# ---- The installed game --------------------------------------------------------------------
check "the installed pallomat.exe --version" "pallomat (Pallomat PLUS) $version" \
    "$(wine "$installed/pallomat.exe" --version 2>/dev/null | tr -d '\r')"
mkdir -p "$work/sim"
cp "$installed"/game/* "$work/sim/"
(cd "$work/sim" && printf 'expect show "pallo3.pit"\nkey ESC\nexpect Do you want\nkey y\nwait 2000\nkey SPACE\n' |
    wine "$installed/pallo-sim.exe" - >/dev/null 2>&1)
check "exit code of the installed pallo-sim.exe after a quit" 1 "$?"

trace=$work/trace.txt
(cd "$work" && PALLO_TRACE="$(winepath -w "$trace")" exec wine "$installed/pallomat.exe" >"$work/game.out" 2>"$work/game.err") &
game_pid=$!
for _ in $(seq 600); do
    grep -q 'show "pallo1.pit"' "$trace" 2>/dev/null && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
done
grep -q 'show "pallo1.pit"' "$trace" 2>/dev/null || { echo "FAIL: the installed game showed no title picture"; grep -v ^ALSA "$work/game.err"; fail=1; }
kill "$game_pid" 2>/dev/null
wineserver -k
wait "$game_pid" 2>/dev/null
game_pid=
for f in "$win"/game/*; do
    cmp -s "$f" "$appdata/pallomat/$(basename "$f")" ||
        { echo "FAIL: the installed game did not fill %APPDATA%\\pallomat with $(basename "$f")"; fail=1; }
done

# ---- Uninstall -----------------------------------------------------------------------------
# The player's own files, as a player leaves them.
printf 'a level of my own' >"$appdata/pallomat/51game.dat"
(cd "$appdata/pallomat" && find . -type f -exec sha256sum {} + | sort) >"$work/players.before"
# The uninstaller copies itself away and runs from there: its end is when
# the folder is gone.
wine "$installed/uninstall.exe" /S
for _ in $(seq 300); do
    [ -e "$installed" ] || break
    sleep 0.1
done
wineserver -w
[ -e "$installed" ] && { echo "FAIL: the uninstaller left $(cd "$installed" && find . | head -5)"; fail=1; }
[ -e "$menu_entry" ] && { echo "FAIL: the uninstaller left the Start-menu entry"; fail=1; }
check "the entry in Apps and features after uninstalling" "" "$(reg_value DisplayName)"
(cd "$appdata/pallomat" && find . -type f -exec sha256sum {} + | sort) >"$work/players.after"
check "the player's folder after uninstalling" "$(cat "$work/players.before")" "$(cat "$work/players.after")"
exit $fail
