#!/usr/bin/env bash
# Builds the game and starts it in the player's own game folder
# ($XDG_DATA_HOME/pallomat, by default ~/.local/share/pallomat).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
folder="${XDG_DATA_HOME:-$HOME/.local/share}/pallomat"
bash tools/install-game-folder.sh build/game "$folder"
cd "$folder"
exec "$OLDPWD/build/pallomat"
