// Fuzzes the trick files through their parse tables: the first byte picks the form (bit 0: the
// record image "tricks.bin" holds, else the text of "tricks/*.txt"); the rest is the file.
// What was read, with the loader's defaults applied, comes back whole from its own image, and
// the post-load rules run on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/trick.h"
#include "anim/trickload.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    TrickLists lists{};
    if (data[0] & 1) {
        fuzz::readTableImage(kTrickListsTable, data + 1, size - 1, &lists);
    } else {
        std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        ParserReadText(text.c_str(), kTrickListsTable, &lists);
    }
    trickLoadFixup(&lists);
    std::vector<unsigned char> first = fuzz::tableImage(kTrickListsTable, &lists);
    TrickLists again{};
    fuzz::check(fuzz::readTableImage(kTrickListsTable, first.data(), first.size(), &again));
    fuzz::check(StructCompare(kTrickListsTable, &lists, &again) == 0);
    StructClearFields(kTrickListsTable, &again);

    // The records become the loaded set, through the rules and the tables.
    TrickLists* loaded = trickLists();
    loaded->tricks = lists.tricks;
    loaded->texTricks = lists.texTricks;
    trickApplyRules();
    trickResetForTests();
    return 0;
}
