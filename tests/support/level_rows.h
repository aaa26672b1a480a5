// Levels for tests, drawn as rows of text.
#pragma once
#include <initializer_list>

#include "level/level_grid.h"

// A grid from rows of text, placed with its top left corner at (col, row):
// '#' wall, '$' box, '.' place, '*' box on a place, '@' start, a digit the
// block code of its value; anything else is plain floor.
inline LevelGrid gridOf(std::initializer_list<const char*> lines, int col = 0, int row = 0) {
    LevelGrid g{};
    int r = row;
    for (const char* line : lines) {
        for (int i = 0; line[i]; ++i) {
            int c = col + i;
            switch (line[i]) {
                case '#':
                    g.blockLayer[c][r] = blockWall;
                    break;
                case '$':
                    g.blockLayer[c][r] = blockBox;
                    break;
                case '.':
                    g.floorLayer[c][r] = floorStorage;
                    break;
                case '*':
                    g.blockLayer[c][r] = blockBox, g.floorLayer[c][r] = floorStorage;
                    break;
                case '@':
                    g.floorLayer[c][r] = floorStart;
                    break;
                default:
                    if (line[i] >= '1' && line[i] <= '9')
                        g.blockLayer[c][r] = static_cast<int16_t>(line[i] - '0');
                    break;
            }
        }
        ++r;
    }
    return g;
}
