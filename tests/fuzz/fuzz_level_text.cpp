// The level notation: any text is read or refused with a message; a level
// read is written back to the notation and reads again to the same grid.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "level/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TextLevel> levels;
    std::string error;
    if (!parseCollection(text, levels, error)) {
        if (error.empty()) fuzzFail("a refused collection gave no message");
        return 0;
    }
    for (const TextLevel& l : levels) {
        std::string back;
        if (!levelToText(l.grid, back, error)) continue;
        LevelGrid again{};
        if (!parseLevel(back, again, error)) fuzzFail("a written level does not read back: " + error);
        std::string twice;
        if (!levelToText(again, twice, error) || twice != back) fuzzFail("the notation does not round-trip");
    }
    return 0;
}
