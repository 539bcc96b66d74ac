// Fuzzes the NPC definition text: any text loads a list (or nothing) whose lookups stay inside
// it, and the list clears cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/earray.h"
#include "costume/costume.h"
#include "costume/npcdef.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The list is global and outlives a call, so it is emptied before each input as well as after.
    npc_Clear();
    // The result is ignored on purpose: whatever the parser left in the list has to pass the
    // checks below.
    ParserReadText(text.c_str(), ParseNPCDefList, &g_NPCDefList);
    npc_FinishLoad();
    const int count = npcDefCount();
    // Runs one index past each end; with an empty list it still tries -1 and 0.
    for (int i = -1; i <= count; ++i) {
        const NPCDef* def = nullptr;
        const Costume* c = npcGetDef(i, i, &def);
        fuzz::check(!c || def);
        if (c) fuzz::check(c->numParts == eaSize(&c->parts) && c->bodyType >= 0 && c->bodyType < 9);
        if (const NPCDef* named = npcDefFromIndex(i); named && named->name) {
            int index = -1;
            npcFindByName(named->name, &index);
            // The index found need not equal i, because two definitions may share a name; it just
            // has to lie inside the list.
            fuzz::check(index >= 0 && index < count);
        }
    }
    npc_Clear();
    return 0;
}
