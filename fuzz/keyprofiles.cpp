// Fuzzes the default key-binding sets: the first byte picks the form (bit 0: the record image
// a "kb.bin" holds, else the text of the ".kb" definitions); the rest is the file. What was
// read becomes the default sets, and every profile of it is loaded into the game's bindings,
// so that every key text and command goes through the binding code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/keybind.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

KeyProfileSet g_read;

bool fromInput(const char*, const char*, KeyProfileSet* set) {
    return StructCopy(set, kKeyProfileSetTable, &g_read, sizeof *set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        keybindSetDefaultsLoader(&fromInput);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    g_read = KeyProfileSet{};
    if (data[0] & 1) {
        fuzz::readTableImage(kKeyProfileSetTable, data + 1, size - 1, &g_read);
    } else {
        std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        ParserReadText(text.c_str(), kKeyProfileSetTable, &g_read);
    }
    keybind_loadDefaults(false);
    const KeyProfileSet* defaults = keybindDefaults();
    fuzz::check(StructCompare(kKeyProfileSetTable, defaults, &g_read) == 0);
    for (int i = 0; i < eaSize(&defaults->profiles); ++i) keybind_loadProfileByName(defaults->profiles[i]->name, nullptr);
    keybind_loadProfileByName("default", nullptr);
    keybindClearProfile(keybindGameProfile());
    keybindFreeProfileSet(&g_read);
    return 0;
}
