#pragma once
#include <cstdint>

// The player selection screen: 1 when the user went back, 0 to start play.
uint8_t choosePlayer();
