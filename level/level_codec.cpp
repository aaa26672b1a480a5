// The file image of a level: 640 little-endian 16-bit words, column by
// column, a block word followed by a floor word for every cell. The cell
// (c, r) sits at byte offset 4 * (16 * c + r).
#include "level/level_grid.h"

namespace {

void putWord(uint8_t* p, int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t getWord(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

}  // namespace

void encodeLevel(const LevelGrid& grid, uint8_t out[levelFileBytes]) {
    for (int c = 0; c < boardColumns; ++c) {
        for (int r = 0; r < boardRows; ++r) {
            uint8_t* cell = out + 4 * (boardRows * c + r);
            putWord(cell, grid.blockLayer[c][r]);
            putWord(cell + 2, grid.floorLayer[c][r]);
        }
    }
}

void decodeLevel(const uint8_t in[levelFileBytes], LevelGrid& grid) {
    for (int c = 0; c < boardColumns; ++c) {
        for (int r = 0; r < boardRows; ++r) {
            const uint8_t* cell = in + 4 * (boardRows * c + r);
            grid.blockLayer[c][r] = getWord(cell);
            grid.floorLayer[c][r] = getWord(cell + 2);
        }
    }
}
