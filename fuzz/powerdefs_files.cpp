// Fuzzes the definition files of the power records and the attribute names, origins and
// attribute blocks through their parse tables. The words of the files resolve through defines
// built once from invented names.
//
// The first byte picks the table (low three bits) and the form (bit 3: the binary image a cache
// holds, else text); the rest is the file. Whatever was read has a deep copy equal to it and
// comes back whole from its own binary image, and clearing the records frees everything (the
// leak checker sees the rest). A dictionary read from text is then linked, finished and given
// the category rules, as its loader does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/charattribs.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

struct Table {
    const ParseTableRow* rows;
    size_t size;
};

const Table kTables[] = {
    {ParsePowerCategoryList, sizeof(PowerDictionary)},
    {ParseBasePowerSetList, sizeof(PowerDictionary)},
    {ParseBasePowerList, sizeof(PowerDictionary)},
    {ParsePowerDictionary, sizeof(PowerDictionary)},
    {ParseAttribNames, sizeof(AttribNames)},
    {ParseCharacterOrigins, sizeof(CharacterOrigins)},
    {ParseCharacterAttributes, sizeof(CharacterAttributes)},
    {ParseBasePower, sizeof(BasePower)},
};

// Damage, defense and boost names, modes and five origins, so that k-words resolve.
void buildDefines() {
    static AttribName names[] = {{"Scorch", nullptr, nullptr},
                                 {"Rend", nullptr, nullptr},
                                 {"Heal", nullptr, nullptr},
                                 {"Damage_Boost", nullptr, nullptr},
                                 {"CoOpTeam", nullptr, nullptr}};
    eaPush(&g_AttribNames.ppDamage, &names[0]);
    eaPush(&g_AttribNames.ppDamage, &names[1]);
    eaPush(&g_AttribNames.ppDamage, &names[2]);
    eaPush(&g_AttribNames.ppBoost, &names[3]);
    eaPush(&g_AttribNames.ppMode, &names[4]);
    static const char* const originNames[] = {"Vorali", "Quenti", "Marovi", "Tazzu", "Pelenor"};
    static CharacterOrigin origins[5] = {};
    for (int i = 0; i < 5; ++i) {
        origins[i].pchName = originNames[i];
        eaPush(&g_CharacterOrigins.ppOrigins, &origins[i]);
    }
    powerDefines_Build();
    eaDestroy(&g_AttribNames.ppDamage);
    eaDestroy(&g_AttribNames.ppBoost);
    eaDestroy(&g_AttribNames.ppMode);
    eaDestroy(&g_CharacterOrigins.ppOrigins);
}

std::vector<unsigned char> binImage(const Table& t, const void* rec) { return fuzz::tableImage(t.rows, rec); }

bool readImage(const Table& t, const unsigned char* data, size_t size, void* rec) {
    return fuzz::readTableImage(t.rows, data, size, rec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        buildDefines();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const Table& t = kTables[data[0] & 7];
    bool binary = data[0] & 8;

    std::vector<unsigned char> rec(t.size), copy(t.size), again(t.size);
    StructInitFields(t.size, rec.data(), t.rows);
    if (binary) {
        readImage(t, data + 1, size - 1, rec.data());
    } else {
        std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        ParserReadText(text.c_str(), t.rows, rec.data());
    }

    StructInitFields(t.size, copy.data(), t.rows);
    fuzz::check(StructCopy(copy.data(), t.rows, rec.data(), t.size));
    fuzz::check(StructCompare(t.rows, rec.data(), copy.data()) == 0);

    std::vector<unsigned char> image = binImage(t, rec.data());
    StructInitFields(t.size, again.data(), t.rows);
    fuzz::check(readImage(t, image.data(), image.size(), again.data()));
    fuzz::check(StructCompare(t.rows, rec.data(), again.data()) == 0);
    fuzz::check(binImage(t, again.data()) == image);

    // A whole dictionary read from text is completed as its loader completes it.
    if (!binary && t.size == sizeof(PowerDictionary)) {
        auto* dict = reinterpret_cast<PowerDictionary*>(rec.data());
        powerdict_BuildIndexes(dict, false);
        for (int i = 0; i < eaSize(&dict->ppPowers); ++i) basePower_Finish(dict->ppPowers[i]);
        powers_Link(dict, true);
        powers_ApplyCategoryRules(dict);
        powers_SetBackPointers(dict);
        powerdict_FreeIndexes(dict);
    }
    StructClearFields(t.rows, rec.data());
    StructClearFields(t.rows, copy.data());
    StructClearFields(t.rows, again.data());
    return 0;
}
