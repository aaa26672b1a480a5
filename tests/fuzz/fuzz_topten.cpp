// The best list: any plain text, enciphered under the game's key, loads,
// shows and saves; a saved file survives another load and save byte for
// byte (the sort may swap equal scores each time, so the tables in memory
// are not compared) and deciphers to 22 lines.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/graph.h"
#include "records/cipher.h"
#include "records/topten.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzBegin();
    std::string text(reinterpret_cast<const char*>(data), size);
    cryptBytes(reinterpret_cast<uint8_t*>(text.data()), int64_t(text.size()), topKey);
    fuzzWriteFile("pallo.top", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    topTable = Topten();
    int code = fuzzRun([] {
        initGraph(0);
        topTable.loadtop("pallo");
        topTable.showtop(50, 10);
        topTable.addtop("Fuzz", 12345);
        topTable.savetop("pallo");
    });
    if (code != -1) fuzzFail("the best list stopped the program");
    std::string saved = fuzzReadFile("pallo.top");
    fuzzRun([] {
        topTable.loadtop("pallo");
        topTable.savetop("pallo");
    });
    std::string plain = fuzzReadFile("pallo.top");
    if (plain != saved) fuzzFail("the saved best list changed on a load and save");
    cryptBytes(reinterpret_cast<uint8_t*>(plain.data()), int64_t(plain.size()), topKey);
    size_t lines = 0;
    for (size_t i = 0; i + 1 < plain.size(); ++i) lines += plain[i] == '\r' && plain[i + 1] == '\n';
    if (lines != 22) fuzzFail("the saved best list is not 22 lines");
    fuzzEnd();
    return 0;
}
