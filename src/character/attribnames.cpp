// The attribute-name records' parse tables and the loaded lists.
#include "character/attribnames.h"

#include <cstddef>
#include <cstdio>

#include "character/defnames.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "textparser/parserload.h"
#include "textparser/textparser.h"

namespace {
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
}  // namespace

const ParseTableRow ParseAttribName[] = {
    {"Name", kString | STRUCTPARAM, offsetof(AttribName, pchName), 0, nullptr, 0},
    {"DisplayName", kString | STRUCTPARAM, offsetof(AttribName, pchDisplayName), 0, nullptr, 0},
    {"IconName", kString | STRUCTPARAM, offsetof(AttribName, pchIconName), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseAttribNames[] = {
    {"Damage", kStructList, offsetof(AttribNames, ppDamage), sizeof(AttribName), ParseAttribName, 0},
    {"Defense", kStructList, offsetof(AttribNames, ppDefense), sizeof(AttribName), ParseAttribName,
     0},
    {"Boost", kStructList, offsetof(AttribNames, ppBoost), sizeof(AttribName), ParseAttribName, 0},
    {"Group", kStructList, offsetof(AttribNames, ppGroup), sizeof(AttribName), ParseAttribName, 0},
    {"Mode", kStructList, offsetof(AttribNames, ppMode), sizeof(AttribName), ParseAttribName, 0},
    {"Elusivity", kStructList, offsetof(AttribNames, ppElusivity), sizeof(AttribName),
     ParseAttribName, 0},
    {"StackKey", kStructList, offsetof(AttribNames, ppStackKey), sizeof(AttribName),
     ParseAttribName, 0},
    {},
};

AttribNames g_AttribNames;

namespace {

struct Range {
    int first;  // byte offset of the list's first attribute
    AttribName** AttribNames::*list;
};
// The damage types, defense types and elusivities, 20 attributes each.
constexpr Range kRanges[] = {
    {0, &AttribNames::ppDamage},
    {104, &AttribNames::ppDefense},
    {376, &AttribNames::ppElusivity},
};
constexpr int kRangeCount = 20;

}  // namespace

bool load_AttribNames() {
    char binName[kDefBinNameSize];
    std::snprintf(binName, sizeof binName, "%s", makeBinName(kAttribNamesPath));
    return ParserLoadFilesShared(binName, &g_AttribNames, makeSharedName(binName), nullptr,
                                 kAttribNamesPath, 0, ParseAttribNames, sizeof g_AttribNames,
                                 nullptr, nullptr, nullptr, nullptr);
}

const char* attribnames_NameFromOffset(int offset, const char* fallback) {
    offset &= ~3;
    for (const Range& r : kRanges) {
        if (offset < r.first || offset >= r.first + kRangeCount * 4) continue;
        AttribName** list = g_AttribNames.*r.list;
        const int i = (offset - r.first) / 4;
        return i < eaSize(&list) && list[i] && list[i]->pchName ? list[i]->pchName : fallback;
    }
    return fallback;
}

int attribnames_HealOffset() {
    for (const Range& r : kRanges) {
        AttribName** list = g_AttribNames.*r.list;
        for (int i = 0; i < eaSize(&list); ++i) {
            if (list[i] && list[i]->pchName && nocase::equal(list[i]->pchName, "Heal"))
                return r.first + i * 4;
        }
    }
    return -1;
}
