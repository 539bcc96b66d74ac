// Fuzzes the class files and the replacement-name file as the loader takes them: read as text
// or from the binary image a cache holds, then the class post-load step and named-table index
// (or the replacement-name index) over whatever was read. The look-ups then reach every level
// record and every named table the set claims to have, so a size the data got wrong shows as a
// read out of bounds.
//
// The first byte picks the file (bit 0: classes, else replacement names) and the form (bit 1:
// the binary image, else text); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "character/classes.h"
#include "character/replacepowernames.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

bool readImage(const ParseTableRow* table, const uint8_t* data, size_t size, void* rec) {
    SimpleBuf* in = SimpleBufSetData(data, size);
    int bytes = 0;
    bool ok = ParserReadBinaryTable(in, table, rec, &bytes);
    SimpleBufClose(in);
    return ok;
}

void read(const ParseTableRow* table, bool binary, const uint8_t* data, size_t size, void* rec) {
    if (binary) {
        readImage(table, data, size, rec);
    } else {
        std::string text(reinterpret_cast<const char*>(data), size);
        ParserReadText(text.c_str(), table, rec);
    }
}

volatile float g_sink;

void classes(bool binary, const uint8_t* data, size_t size) {
    CharacterClasses set{};
    read(ParseCharacterClasses, binary, data, size, &set);
    classes_PostLoad(ParseCharacterClasses, &set);
    classes_IndexNamedTables(ParseCharacterClasses, &set, false);
    for (int i = 0; i < eaSize(&set.ppClasses); ++i) {
        const CharacterClass* cls = set.ppClasses[i];
        if (!cls) continue;
        for (int which = 0; which < kClassLevel_Count; ++which) {
            for (int level : {-1, 0, cls->iNumLevels - 1, cls->iNumLevels, 1 << 30}) {
                if (const CharacterAttributes* rec =
                        class_LevelRecord(cls, ClassLevelArray(which), level))
                    g_sink = rec->fHitPoints + rec->fElusivityBase;
            }
        }
        fuzz::check(eaSize(&cls->ppattrStrengthMin) >= 1 && eaSize(&cls->ppattrResistanceMin) >= 1);
        for (int t = 0; t < eaSize(&cls->ppNamedTables); ++t) {
            const ClassNamedTable* table = cls->ppNamedTables[t];
            if (!table) continue;
            for (int level : {-5, 0, 60, 1 << 30})
                g_sink = class_GetNamedTableValue(cls, table->pchName, level);
        }
        classes_GetPtrFromName(&set, cls->pchName);
    }
    StructClearFields(ParseCharacterClasses, &set);
}

void replacementNames(bool binary, const uint8_t* data, size_t size) {
    ReplacePowerNames names{};
    read(ParseReplacePowerNames, binary, data, size, &names);
    replacePowerNames_Index(&names);
    for (int i = 0; i < eaSize(&names.ppPowers); ++i) {
        if (names.ppPowers[i]) replacePowerNames_FindPower(names.ppPowers[i]->pchOld);
    }
    replacePowerNames_Clear(&names);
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
    const bool binary = data[0] & 2;
    if (data[0] & 1) classes(binary, data + 1, size - 1);
    else replacementNames(binary, data + 1, size - 1);
    return 0;
}
