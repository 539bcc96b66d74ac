// Fuzzes the item definition files as their loaders take them: an id map, a salvage file or a
// proficiency file read as text, then numbered and indexed. Every item ends with an id its
// array holds, and clearing frees everything (the leak checker sees the rest).
//
// The first byte picks the file (low two bits: 0 id map, 1 salvage over a fixed map, 2
// proficiencies); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "character/itemdict.h"
#include "character/proficiency.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserread.h"

namespace {

void idMap(const std::string& text) {
    DbIdMap map{};
    ParserReadText(text.c_str(), ParseDbIdMap, &map);
    dbidmap_BuildHashes(&map, false);
    for (int i = 0; i < eaSize(&map.ppItems); ++i) {
        const DbIdMapEntry* e = map.ppItems[i];
        if (e && e->id > 0 && e->name) fuzz::check(dbidmap_IdOf(&map, e->name) > 0);
        if (e) fuzz::check(e->id <= map.highestId || e->id <= 0 || !e->name);
    }
    dbidmap_Clear(&map);
}

void salvage(const std::string& text) {
    DbIdMap& map = g_DbIdMaps[kInventoryType_Salvage];
    if (!map.haNameToId) {
        ParserReadText("AttribFileItem 40 Vora_Dust\n", ParseDbIdMap, &map);
        dbidmap_BuildHashes(&map, false);
    }
    ParserReadText(text.c_str(), salvage_ParseTable(), &g_SalvageDefs);
    salvage_FinalizeDefs(&g_SalvageDefs, false);
    for (int i = 0; i < eaSize(&g_SalvageDefs.ppSalvage); ++i) {
        const Salvage* item = g_SalvageDefs.ppSalvage[i];
        if (item && item->pchName) fuzz::check(item->id > 0 && salvage_GetById(item->id));
    }
    salvage_Clear(&g_SalvageDefs);
}

void proficiencies(const std::string& text) {
    ParserReadText(text.c_str(), proficiency_GetParseTable(), &g_ProficiencyDict);
    proficiency_AfterLoad(&g_ProficiencyDict, false);
    for (int i = 0; i < eaSize(&g_ProficiencyDict.ppProficiencies); ++i) {
        const Proficiency* p = proficiency_Get(i);
        if (p && p->pchName) fuzz::check(proficiency_FindByName(p->pchName) != nullptr);
    }
    proficiency_Clear(&g_ProficiencyDict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] & 3) {
    case 0:
        idMap(text);
        break;
    case 1:
        salvage(text);
        break;
    default:
        proficiencies(text);
        break;
    }
    return 0;
}
