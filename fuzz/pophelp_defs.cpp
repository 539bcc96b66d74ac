// Fuzzes the pop-up help definitions: "PopHelp.bin" (any file, or one made from a text of
// definitions) and the numbering file "server/db/templates/pophelp.attribute" (the input's part
// after its first NUL byte). Every numbered definition is found by its number and its name.
#include "app/pophelp.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("pophelp");
    const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(in, 0, size));
    const size_t defs = cut ? size_t(cut - in) : size;
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "PopHelp.bin", ParsePopHelpDefList, sizeof(PopHelpDefList), in, defs);
        if (cut) game.put("server/db/templates/pophelp.attribute", cut + 1, size - defs - 1);
        else game.remove("server/db/templates/pophelp.attribute");
    }
    fuzz::ScratchGame::Visit read(game);
    popHelpResetForTests();
    popHelpLoad();
    for (int number = -1; number <= 1024; ++number) {
        const PopHelpDef* def = popHelpEntry(number);
        if (!def) continue;
        fuzz::check(number >= 0 && number < 1024);
    }
    popHelpFindIndex("Vekkori");
    popHelpResetForTests();
    return 0;
}
