// The data builder's level part: data/levels.txt becomes 1game.dat to
// 50game.dat.
#include "tools/databuilder_levels.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "level/level_grid.h"
#include "level/level_text.h"

namespace db {

namespace {

constexpr int shippedLevelCount = 50;

// Writes next to the target and renames, so an interrupted build leaves the
// old file or the new one.
bool writeFileReplacing(const std::string& path, const uint8_t* bytes, size_t size, std::string& error) {
    std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot create " + temp;
        return false;
    }
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool writeShippedLevels(const std::string& dataDir, const std::string& outDir, std::string& error) {
    const std::string source = dataDir + "/levels.txt";
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        error = "cannot read " + source;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<TextLevel> levels;
    if (!parseCollection(text.str(), levels, error)) {
        error = source + ": " + error;
        return false;
    }
    if (static_cast<int>(levels.size()) != shippedLevelCount) {
        error = source + ": " + std::to_string(levels.size()) + " levels; the game comes with " +
                std::to_string(shippedLevelCount);
        return false;
    }
    for (int n = 1; n <= shippedLevelCount; ++n) {
        uint8_t bytes[levelFileBytes];
        encodeLevel(levels[n - 1].grid, bytes);
        if (!writeFileReplacing(outDir + "/" + std::to_string(n) + "game.dat", bytes, sizeof bytes, error))
            return false;
    }
    return true;
}

}  // namespace db
