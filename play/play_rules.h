#pragma once

// Plays levels from currentLevel until ESC or a missing level file.
void playLevels();
