#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build's pallo-sim.exe under Wine draws what the Linux build
# draws:
#
# - every golden script's frames equal the references of tests/golden
#   (the golden test itself, with pallo-sim.exe in pallo-sim's place);
# - each golden script, run by both on the shipped files, gives the same
#   trace, exit code and files (dumps, PNGs, the roster, the best list),
#   byte for byte, in a folder whose name has an umlaut;
# - so does a best list marked read-only (on Windows the read-only
#   attribute, which Wine shows for a file without write permission): the
#   game refuses to write it and stops with the cipher's report, exit 1;
# - a stop with Ctrl+C's event is not tested here: Wine sends no console
#   events to a program started without a console.
#
# Skips (exit 77) without Wine or a Windows build (scripts/windows-build.sh).
. "$(dirname "$0")/wine_common.sh"
[ -x "$build/pallo_tests" ] && [ -x "$build/pallo-sim" ] && [ -f "$build/game/pallo3.pit" ] ||
    skip "pallo_tests, pallo-sim or the game directory was not built"

echo "== the golden frames, drawn by pallo-sim.exe"
PALLO_SIM_COMMAND="wine '$win/pallo-sim.exe'" "$build/pallo_tests" --gtest_filter='Golden/GoldenFrames.*' \
    --gtest_brief=1 || fail=1

for sim in "$src"/tests/golden/*.sim; do
    name=$(basename "$sim" .sim)
    echo "== $name.sim: Linux and Windows alike"
    for side in linux windows; do
        dir="$work/$side/Jürgen $name"
        mkdir -p "$dir"
        cp "$build"/game/* "$dir/"
        cp "$sim" "$work/$side/$name.sim"
    done
    (cd "$work/linux/Jürgen $name" && env -u COMSPEC "$build/pallo-sim" "../$name.sim" --trace ../trace \
        2>../err; echo $? >../rc)
    (cd "$work/windows/Jürgen $name" && wine "$win/pallo-sim.exe" "../$name.sim" --trace ../trace 2>../err; \
        echo $? >../rc)
    check "$name: exit code" "$(cat "$work/linux/rc")" "$(cat "$work/windows/rc")"
    check "$name: standard error" "$(cat "$work/linux/err")" "$(tr -d '\r' <"$work/windows/err")"
    if ! cmp -s "$work/linux/trace" "$work/windows/trace"; then
        echo "FAIL: $name: the traces differ"
        diff "$work/linux/trace" "$work/windows/trace" | head -n 10
        fail=1
    fi
    if ! diff -r "$work/linux/Jürgen $name" "$work/windows/Jürgen $name" >"$work/diff"; then
        echo "FAIL: $name: the files written differ"
        head -n 10 "$work/diff"
        fail=1
    fi
    check "$name: frames taken" "yes" "$(ls "$work/windows/Jürgen $name"/*.png >/dev/null 2>&1 && echo yes)"
    rm -rf "$work/linux" "$work/windows"
done
echo "== a read-only best list: Linux and Windows alike"
printf 'expect show "pallo3.pit"\nkey p\nwait 3000\nkey v\nwait 3000\n' >"$work/readonly.sim"
for side in linux windows; do
    mkdir -p "$work/$side/game"
    cp "$build"/game/* "$work/$side/game/"
    chmod 444 "$work/$side/game/pallo.top"
done
(cd "$work/linux/game" && env -u COMSPEC "$build/pallo-sim" ../../readonly.sim --trace ../trace 2>/dev/null; \
    echo $? >../rc)
(cd "$work/windows/game" && wine "$win/pallo-sim.exe" ../../readonly.sim --trace ../trace 2>/dev/null; echo $? >../rc)
check "read-only best list: exit code" "1 1" "$(cat "$work/linux/rc") $(cat "$work/windows/rc")"
cmp -s "$work/linux/trace" "$work/windows/trace" || { echo "FAIL: read-only best list: the traces differ"; fail=1; }
grep -q 'Abbruch' "$work/windows/trace" || { echo "FAIL: read-only best list: no cipher report"; fail=1; }
cmp -s "$build/game/pallo.top" "$work/windows/game/pallo.top" ||
    { echo "FAIL: read-only best list: the file was written"; fail=1; }
exit $fail
