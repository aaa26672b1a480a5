#pragma once
#include <cstdint>

#include "level/level_grid.h"

// Plays levels from currentLevel until ESC or a missing level file.
void playLevels();

// What a step from (c, r) by (dc, dr) does on the grid: refused (off the
// board, a wall, or a box that cannot move), a walk, or a push of the box
// in the target cell into the cell behind it.
enum StepOutcome { stepRefused, stepWalk, stepPush };
StepOutcome stepRule(const LevelGrid& grid, int c, int r, int dc, int dr);
// The step of a command character ("8" up, "2" down, "4" left, "6" right);
// false for any other character.
bool stepOfCommand(uint8_t command, int& dc, int& dr);
// Boxes standing on storage places.
int storedBoxes(const LevelGrid& grid);
// Every box on a storage place: the stored boxes reach boxCount.
bool levelSolved(const LevelGrid& grid, int boxCount);
// All boxes of the grid, recorded or not.
int boxesOnGrid(const LevelGrid& grid);
