// The cipher: under any key of six or more characters, enciphering twice
// restores any input, in memory and in place on disk.
#include <string>

#include "fuzz_support.h"
#include "records/cryptf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t keyLen = 6 + data[0] % 10;
    if (size < 1 + keyLen) return 0;
    fuzzBegin();
    std::string keyBytes(reinterpret_cast<const char*>(data + 1), keyLen);
    ShortString key = ShortString::bytes(keyBytes);
    std::string body(reinterpret_cast<const char*>(data + 1 + keyLen), size - 1 - keyLen);
    std::string work = body;
    cryptBytes(reinterpret_cast<uint8_t*>(work.data()), int64_t(work.size()), key);
    cryptBytes(reinterpret_cast<uint8_t*>(work.data()), int64_t(work.size()), key);
    if (work != body) fuzzFail("cryptBytes twice did not restore the input");
    fuzzWriteFile("data.bin", reinterpret_cast<const uint8_t*>(body.data()), body.size());
    int code = fuzzRun([&] {
        CryptF("data.bin", "data.bin", key);
        CryptF("data.bin", "data.bin", key);
    });
    if (code != -1) fuzzFail("CryptF stopped the program");
    if (fuzzReadFile("data.bin") != body) fuzzFail("CryptF twice in place did not restore the file");
    fuzzEnd();
    return 0;
}
