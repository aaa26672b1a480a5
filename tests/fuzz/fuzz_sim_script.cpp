// The pallo-sim script parser: any text is parsed or refused naming a line.
#include <string>

#include "fuzz_support.h"
#include "platform/sim_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SimScript script;
    std::string error;
    if (!parseSimScript(text, script, error) && error.rfind("line ", 0) != 0)
        fuzzFail("a refused script did not name its line: " + error);
    return 0;
}
