#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The pallo-levels command as a user runs it: import into the player's game
# folder (the one pallomat plays in) from anywhere, and there the game shows
# the levels; import into a folder given with --folder without overwriting
# player levels, export back to the notation, solve text and level files,
# replay solutions, and the errors with their exit codes; the fixture
# collections of every format import as they stand, refused levels are
# named and skipped, and export and import give back the same files.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
build=$(cd "$1" && pwd)
fixtures=$(cd "$2" && pwd)/tests/levels
tool=$build/pallo-levels
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The player's folder of these runs lies in a home of their own.
export HOME=$work/home
unset XDG_DATA_HOME

cat > two.txt <<'EOF'
; Eins
#####
#@$.#
#####

; Zwei
 #####
## @ #
# $$ #
#.. ##
#####
EOF

out=$("$tool" 2>&1); rc=$?
check "no command: exit code" 2 "$rc"
check "no command: usage" "pallo-levels: no command given" "$(echo "$out" | head -1)"
"$tool" frobnicate >/dev/null 2>&1
check "unknown command: exit code" 2 "$?"

# Without --folder the levels go into the player's game folder, the one
# pallomat plays in, from wherever the command is started; the folder is
# made when the game has not run yet. Export reads them from there.
players=$HOME/.local/share/pallomat
mkdir -p "$HOME/Downloads" elsewhere && cp two.txt "$HOME/Downloads/x.sok"
out=$(cd elsewhere && "$tool" import ~/Downloads/x.sok); rc=$?
check "import into the player's folder: exit code" 0 "$rc"
check "import into the player's folder: report" "51game.dat: level 1 \"Eins\"
52game.dat: level 2 \"Zwei\"
2 levels written into $players: 51game.dat to 52game.dat
The game shows them as levels 51 to 52." "$out"
check "import into the player's folder: files" "51game.dat 52game.dat" "$(cd "$players" && echo *)"
check "import into the player's folder: none where it was started" "" "$(ls elsewhere)"
(cd elsewhere && "$tool" export 51 52 > back.txt && "$tool" --folder . import back.txt >/dev/null); rc=$?
check "export from the player's folder: exit code" 0 "$rc"
check "export from the player's folder: the same levels" "" \
    "$(cmp "$players/51game.dat" elsewhere/51game.dat 2>&1; cmp "$players/52game.dat" elsewhere/52game.dat 2>&1)"
out=$(XDG_DATA_HOME=$work/data "$tool" import two.txt 70); rc=$?
check "import with XDG_DATA_HOME: exit code" 0 "$rc"
check "import with XDG_DATA_HOME: folder named" "2 levels written into $work/data/pallomat: 70game.dat to 71game.dat" \
    "$(echo "$out" | sed -n 3p)"
check "import with XDG_DATA_HOME: files" "70game.dat 71game.dat" "$(cd "$work/data/pallomat" && echo *)"
# A folder given with --folder must be there; it is not made.
out=$("$tool" --folder "$work/none" import two.txt 2>&1); rc=$?
check "import into a missing --folder: exit code" 1 "$rc"
check "import into a missing --folder: message" "pallo-levels: the game folder $work/none is not there" "$out"
check "import into a missing --folder: not made" "no" "$([ -e "$work/none" ] && echo yes || echo no)"
out=$(HOME=$work/nohome "$tool" export 51 2>&1); rc=$?
check "export from a player's folder not made yet: exit code" 1 "$rc"
check "export from a player's folder not made yet: nothing made" "no" "$([ -e "$work/nohome" ] && echo yes || echo no)"
out=$("$tool" --folder . solve two.txt 2>&1); rc=$?
check "solve with --folder: exit code" 2 "$rc"
# Levels 1 to 50 are the shipped ones, which the game brings back at its
# start: an import there is told that it lasts only until then.
out=$("$tool" import --force two.txt 50 2>err.txt); rc=$?
check "import to level 50: exit code" 0 "$rc"
check "import to level 50: levels shown" "The game shows level 51 of them." "$(echo "$out" | tail -1)"
check "import to level 50: note" "pallo-levels: levels 1 to 50 come with the game: pallomat puts its own back in $players when it starts, so level file 50game.dat lasts only until then" "$(cat err.txt)"
"$tool" import --force two.txt >/dev/null

# The game started: the window program fills the folder (and, without a
# display, stops there) and keeps the imported levels; then the game, run
# in that folder, plays level 51 as imported, solved with one push.
if [ -x "$build/pallomat" ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    (cd elsewhere && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$build/pallomat" >/dev/null 2>&1)
    check "pallomat without a display: exit code" 3 "$?"
    check "pallomat's start: level 50 is the shipped one again" "" \
        "$(cmp "$build/game/50game.dat" "$players/50game.dat" 2>&1)"
else
    cp -n "$build"/game/* "$players"/
fi
(cd "$players" && "$tool" --folder . export 51 52 > "$work/now.txt")
check "the imported levels kept" "" "$(cmp "$work/now.txt" elsewhere/back.txt 2>&1)"
(cd "$players" && "$build/pallo-sim" - > "$work/trace" 2>&1) <<'EOF'
expect show "pallo3.pit"
wait 1000
key p
expect show "pallo4.pit"
expect text 211 112
key c
expect show "pallo5.pit"
wait 1000
key 5
key 1
key a
expect show "pallo4.pit"
expect text 211 24 13 "51"
key s
expect text 2 192
wait 1500
key RIGHT
expect Level 51 gelöst
wait 3000
key ESC
expect show "pallo3.pit"
key ESC
expect Do you want
key y
EOF
grep -q 'Level 51 gelöst' "$work/trace" ||
    { echo "FAIL: the game did not play the imported level 51:"; tail -5 "$work/trace"; fail=1; }

# With --folder DIR the levels go into DIR: here the current directory.
# Player levels unless FIRST is given: 51 and up.
out=$("$tool" --folder . import two.txt); rc=$?
check "import: exit code" 0 "$rc"
check "import: report" "51game.dat: level 1 \"Eins\"
52game.dat: level 2 \"Zwei\"
2 levels written into .: 51game.dat to 52game.dat
The game shows them as levels 51 to 52." "$out"
check "import: file size" 1280 "$(stat -c %s 51game.dat)"

# An existing level file is kept without --force, and nothing is written.
cp 52game.dat keep.dat
printf 'x' > 51game.dat
out=$("$tool" --folder . import two.txt 51 2>&1); rc=$?
check "import over existing: exit code" 1 "$rc"
check "import over existing: file kept" "x" "$(cat 51game.dat)"
out=$("$tool" --folder . import --force two.txt 51); rc=$?
check "import --force: exit code" 0 "$rc"
check "import --force: same bytes" "" "$(cmp 52game.dat keep.dat)"
# A link planted beside the target is not written through, and a level
# file its owner made read-only is not replaced, even with --force.
echo outside > outside.txt
ln -s "$work/outside.txt" 51game.dat.tmp
out=$("$tool" --folder . import --force two.txt 51 2>&1); rc=$?
check "import beside a planted link: exit code" 0 "$rc"
check "import beside a planted link: outside file kept" "outside" "$(cat outside.txt)"
rm -f 51game.dat.tmp
chmod 444 52game.dat
cp 52game.dat protected.dat
cp 51game.dat first.dat
echo "; Anders
#####
#@ \$.#
######" > other.txt
cat two.txt other.txt > three.txt
out=$("$tool" --folder . import --force other.txt 51 2>&1 && "$tool" --folder . import --force three.txt 50 2>&1); rc=$?
check "import over a read-only level: exit code" 1 "$rc"
check "import over a read-only level: file kept" "" "$(cmp 52game.dat protected.dat)"
check "import over a read-only level: none written" "no" "$([ -e 50game.dat ] && echo yes || echo no)"
case "$out" in *52game.dat*) ;; *) echo "FAIL: the refusal does not name 52game.dat: $out"; fail=1 ;; esac
chmod 644 52game.dat
"$tool" --folder . import --force two.txt 51 >/dev/null

# Past level 99 nothing is written; what fits is.
out=$("$tool" --folder . import two.txt 99 2>err.txt); rc=$?
check "import past 99: exit code" 1 "$rc"
check "import past 99: report" '99game.dat: level 1 "Eins"
1 level written into .: 99game.dat to 99game.dat
The game shows it as level 99.' "$out"
check "import past 99: left out" 'pallo-levels: two.txt: 1 more playable level left out: level 99 is the last
pallo-levels: two.txt: 1 of 2 levels skipped' "$(cat err.txt)"
rm -f 99game.dat
out=$("$tool" --folder . import two.txt 0 2>&1); rc=$?
check "import at 0: exit code" 2 "$rc"

printf '; kaputt\n#####\n#@$$#\n#####\n' > bad.txt
out=$("$tool" --folder . import bad.txt 60 2>&1); rc=$?
check "import of a broken level: exit code" 1 "$rc"
check "import of a broken level: message" \
    'pallo-levels: bad.txt: level 1 "kaputt", line 2: skipped: 2 boxes but 0 storage places
pallo-levels: bad.txt: no level can be played here; nothing written' "$out"
check "import of a broken level: no file" "no" "$([ -e 60game.dat ] && echo yes || echo no)"

# A collection of which only some levels can be played here: the others are
# named one by one, the playable ones numbered one after the other.
out=$("$tool" --folder . import "$fixtures/mixed.txt" 60 2>err.txt); rc=$?
check "partial import: exit code" 1 "$rc"
check "partial import: written" '60game.dat: level 1 "Gut eins"
61game.dat: level 7 "Gut zwei"
2 levels written into .: 60game.dat to 61game.dat
The game shows them as levels 60 to 61.' "$out"
check "partial import: refusals" \
"pallo-levels: $fixtures/mixed.txt: level 2 \"Auf dem Platz\", line 10: skipped: the figure stands on a storage place ('+'), which a level file cannot hold: the start and a storage place share one floor layer
pallo-levels: $fixtures/mixed.txt: level 3 \"Zwei Figuren\", line 15: skipped: 2 figures ('@'); a level has one
pallo-levels: $fixtures/mixed.txt: level 4 \"Zu breit\", line 19: skipped: the level is 21 x 3 cells; the drawable area of the board holds at most 19 x 16
pallo-levels: $fixtures/mixed.txt: level 5 \"Zu viele Kisten\", line 27: skipped: 31 boxes; the board drawing keeps at most 30
pallo-levels: $fixtures/mixed.txt: level 6 \"Zu wenig Plätze\", line 33: skipped: 2 boxes but 1 storage places
pallo-levels: $fixtures/mixed.txt: 5 of 7 levels skipped" "$(cat err.txt)"

# Every fixture imports as it stands; its export imports to the same bytes,
# and exports again to the same text.
for f in plain.txt headers.sok windows.xsb; do
    rm -rf a b && mkdir a b
    (cd a && "$tool" --folder . import "$fixtures/$f" 1 >/dev/null 2>&1); rc=$?
    check "$f: import" 0 "$rc"
    n=$(ls a | wc -l)
    (cd a && "$tool" --folder . export $(seq 1 "$n") > ../$f.out); rc=$?
    check "$f: export" 0 "$rc"
    (cd b && "$tool" --folder . import "../$f.out" 1 >/dev/null 2>&1); rc=$?
    check "$f: import of the export" 0 "$rc"
    for x in a/*; do check "$f: $x round trip" "" "$(cmp "$x" "b/${x#a/}" 2>&1)"; done
    (cd b && "$tool" --folder . export $(seq 1 "$n") > ../$f.again)
    check "$f: second export" "" "$(cmp $f.out $f.again 2>&1)"
done
check "titles of the fixtures" '1game.dat: level 1 "Vorne betitelt"
2game.dat: level 2 "Schwarzer Keller"
3game.dat: level 3 "Hinten betitelt"
4game.dat: level 4 "Lauflängen"' "$(mkdir -p c && cd c && "$tool" --folder . import "$fixtures/headers.sok" 1 2>/dev/null | head -4)"

# Solve: pushes and status of text levels and level files.
out=$("$tool" solve two.txt 52game.dat); rc=$?
out=$(echo "$out" | sed 's/ ([0-9]* states, .*)$//')
expected='two.txt level 1 (Eins): 1 pushes, minimal
two.txt level 2 (Zwei): 4 pushes, minimal
52game.dat: 4 pushes, minimal'
check "solve: exit code" 0 "$rc"
check "solve: report" "$expected" "$out"
printf '; Ecke\n#####\n#$  #\n# @.#\n#####\n' > corner.txt
out=$("$tool" solve corner.txt); rc=$?
out=$(echo "$out" | sed 's/ ([0-9]* states, .*)$//')
check "solve unsolvable: exit code" 1 "$rc"
check "solve unsolvable: report" \
    "corner.txt level 1 (Ecke): unsolvable: no sequence of pushes puts every box on a storage place" "$out"

# Replay: a solution played under the step rule, strict about case, or
# with --moves in any case and in runs, as published solutions come.
printf '; Eins\n######\n#@ $.#\n######\n' > one.txt
out=$("$tool" replay one.txt rR); rc=$?
check "replay: exit code" 0 "$rc"
check "replay: report" "one.txt level 1 (Eins): solved, 1 pushes, 2 steps" "$out"
out=$("$tool" replay one.txt rr); rc=$?
check "replay lower-case push: exit code" 1 "$rc"
check "replay lower-case push: report" \
    "one.txt level 1 (Eins): does not play: step 2 'r' pushes a box but is written in lower case" "$out"
out=$(echo 2r | "$tool" replay --moves one.txt -); rc=$?
check "replay --moves from standard input: exit code" 0 "$rc"
check "replay --moves from standard input: report" "one.txt level 1 (Eins): solved, 1 pushes, 2 steps" "$out"
out=$("$tool" replay one.txt r2x 2>&1); rc=$?
check "replay unknown sign: exit code" 1 "$rc"
check "replay unknown sign: report" "pallo-levels: replay: 'x' is no step" "$out"
"$tool" replay two.txt rR >/dev/null 2>&1
check "replay of a collection of two: exit code" 1 "$?"

# Inputs that are no collection: each is refused by name, at once, with
# exit 1; none is read as an empty collection, none waits on a pipe, none
# is read past the limit.
mkdir -p inputs && cd inputs || exit 1
mkdir ordner
mkfifo rohr
: > leer.txt
truncate -s 65M gross.txt
yes '' | head -n 2000001 > zeilen.txt
refused() {  # what, message, command line...
    local what=$1 expected=$2 out rc
    shift 2
    out=$(timeout 20 "$tool" "$@" 2>&1 >/dev/null); rc=$?
    check "$what: exit code" 1 "$rc"
    check "$what: message" "pallo-levels: $expected" "$out"
}
refused "table of a directory" "cannot read ordner: is a directory" table ordner
refused "import of a directory" "cannot read ordner: is a directory" import ordner
refused "solve of a directory" "cannot read ordner: is a directory" solve ordner
refused "solve of a pipe" "cannot read rohr: not a plain file" solve rohr
refused "import of a device" "cannot read /dev/zero: not a plain file" import /dev/zero
refused "import of too large a file" \
    "cannot read gross.txt: larger than 64 MiB, the limit of an input file" import gross.txt
refused "import of too many lines" \
    "cannot read zeilen.txt: more than 2000000 lines, the limit of an input file" import zeilen.txt
refused "table of an empty file" "leer.txt holds no level" table leer.txt
ln -s rohr 7game.dat
refused "export of a pipe" "cannot read 7game.dat: not a plain file" --folder . export 7
rm -f gross.txt zeilen.txt
cd .. || exit 1

# Standard output that cannot take the output: reported, and exit 1.
out=$("$tool" export 52 2>&1 >/dev/full); rc=$?
check "export to a full disk: exit code" 1 "$rc"
check "export to a full disk: message" "pallo-levels: cannot write the output: No space left on device" "$out"
out=$("$tool" solve 52game.dat 2>&1 >/dev/full); rc=$?
check "solve to a full disk: exit code" 1 "$rc"
check "solve to a full disk: message" "pallo-levels: cannot write the output: No space left on device" "$out"

# The largest numbers of solve's options are taken.
out=$("$tool" solve --memory 1000000000 --states 1000000000 52game.dat); rc=$?
check "solve with the largest limits: exit code" 0 "$rc"
out=$("$tool" solve --memory 1000000001 52game.dat 2>&1 | head -1)
check "solve past the largest limit" "pallo-levels: --memory needs a whole number 1..1000000000" "$out"
for t in 1 2 3 4; do
    out=$("$tool" solve --threads $t 52game.dat | sed 's/ (.*//')
    check "solve on $t threads" "52game.dat: 4 pushes, minimal" "$out"
done
for t in 1 3; do
    out=$("$tool" solve --any --threads $t 52game.dat | sed 's/ (.*//')
    check "solve --any on $t threads" "52game.dat: 4 pushes, best found" "$out"
done
out=$("$tool" solve --threads 5 52game.dat 2>&1 | head -1)
check "solve on too many threads" "pallo-levels: --threads needs a whole number 1..4" "$out"

if [ $fail = 0 ]; then echo "pallo-levels tool: all checks passed"; fi
exit $fail
