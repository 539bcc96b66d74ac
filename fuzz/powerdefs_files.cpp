// Fuzzes the definition files of the power records and the attribute names, origins and
// attribute blocks through their parse tables. The words of the files resolve through defines
// built once from invented names.
//
// The first byte picks the table (low three bits); the rest is the file. Whatever was read has
// a deep copy equal to it, and clearing both frees everything (the leak checker sees the rest).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/charattribs.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"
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
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<unsigned char> rec(t.size), copy(t.size);
    StructInitFields(t.size, rec.data(), t.rows);
    ParserReadText(text.c_str(), t.rows, rec.data());

    StructInitFields(t.size, copy.data(), t.rows);
    fuzz::check(StructCopy(copy.data(), t.rows, rec.data(), t.size));
    fuzz::check(StructCompare(t.rows, rec.data(), copy.data()) == 0);

    StructClearFields(t.rows, rec.data());
    StructClearFields(t.rows, copy.data());
    return 0;
}
