// Board drawing over the level's background picture.
#pragma once
#include <cstdint>

// Draws a sprite at a cell origin (put mode 8) with the storage-mark rule.
void putCellSprite(int x, int y, const uint8_t* sprite);
