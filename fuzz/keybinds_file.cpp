// Fuzzes the lines of a "keybinds.txt": each runs as a "bind" command through the command
// dispatch and the game command list, with the player's folder in a scratch folder.
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/keybind.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string g_file;  // the bindings file each input becomes

bool setUp() {
    fuzz::quietConsole();
    errorSetCallback(&fuzz::quiet);
    conSetLinePrinter(&fuzz::quiet);
    // "bind_save" and the file commands write here, never beside the fuzz program.
    static char folder[] = "/tmp/vtr-fuzz-keybinds-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    cmdSetPlayerFolder(folder);
    g_file = std::string(folder) + "/keybinds.txt";
    cmdGameInit();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    // The input is a bindings file, loaded as "bind_load_file" loads one.
    FILE* f = std::fopen(g_file.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    keybind_loadFile(g_file.c_str(), false);
    // Whatever the lines did, the game profile stays at the bottom and its commands are cut.
    int count = 0;
    KeyBindProfile* const* stack = keybindStack(&count);
    fuzz::check(count >= 1 && stack[0] == keybindGameProfile());
    for (const KeyBind& kb : keybindGameProfile()->keys)
        for (const char* command : kb.command) fuzz::check(!command || std::strlen(command) <= kKeyBindCommandMax);
    return 0;
}
