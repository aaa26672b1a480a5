// Writing a whole file for the command-line tools: the bytes go to a file
// beside the target, which is renamed over it only when complete, so an
// interrupted run leaves the old file or the new one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

inline bool writeFileReplacing(const std::string& path, const uint8_t* bytes, size_t size,
                               std::string& error) {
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
