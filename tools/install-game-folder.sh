#!/usr/bin/env bash
# Fills the player's game folder from the shipped game directory.
#
#   install-game-folder.sh SHIPPED_DIR PLAYER_DIR
#
# Pictures, the sprite file and levels 1..50 are brought up to date; the
# roster (pallo.nam), the best list (pallo.top) and the player's own levels
# 51..99 are only copied in when the folder lacks them, never overwritten.
set -euo pipefail
src=$1
dst=$2
mkdir -p "$dst"
for f in "$src"/*; do
  [ -f "$f" ] || continue
  name=$(basename "$f")
  case "$name" in
    pallo.nam|pallo.top|5[1-9]game.dat|[6-9][0-9]game.dat)
      if [ ! -e "$dst/$name" ]; then
        cp "$f" "$dst/$name.part$$" && mv "$dst/$name.part$$" "$dst/$name"
      fi ;;
    *)
      if ! cmp -s "$f" "$dst/$name"; then
        cp "$f" "$dst/$name.part$$" && mv "$dst/$name.part$$" "$dst/$name"
      fi ;;
  esac
done
rm -f "$dst"/*.part$$
