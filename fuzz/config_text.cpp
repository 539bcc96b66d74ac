// Fuzzes "config.txt": every line is parsed against the game command list to set variables,
// and only "bind" lines act.
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool setUp() {
    fuzz::quietConsole();
    errorSetCallback(&fuzz::quiet);
    conSetLinePrinter(&fuzz::quiet);
    cmdGameInit();
    // Nothing but binding may run from the file: every handler traps.
    for (int id = 1; id <= kGameCmdMaxId; ++id)
        cmdGameSetHandler(id, [](Cmd*, CmdContext*) { __builtin_trap(); });
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    configTextExecute(text.c_str());
    return 0;
}
