// The attribute-name records' parse tables and the loaded lists.
#include "character/attribnames.h"

#include <cstddef>

#include "core/earray.h"
#include "textparser/textparser.h"

namespace {
// A string field is stored through a pointer, not inside the record, which is why AttribName holds
// const char* members.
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

// These rows differ only in keyword and target list, so a row must name the same list as its
// keyword; entries are later found purely by position.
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

const char* attribnames_NameFromOffset(int offset, const char* fallback) {
    // Negative offsets must leave before the ranges are tested, as the first range has no lower
    // bound of its own.
    if (offset < 0) return fallback;
    // Clearing the low two bits maps each byte of a float to its start: 107 becomes 104, which is
    // Defense entry 0.
    offset &= ~3;
    AttribName* const* list = nullptr;
    int index = 0;
    if (offset <= 79) {
        list = g_AttribNames.ppDamage, index = offset / 4;
    } else if (offset >= 104 && offset <= 183) {
        list = g_AttribNames.ppDefense, index = (offset - 104) / 4;
    } else if (offset >= 376 && offset <= 455) {
        // Offset 384 gives (384 - 376) / 4 = 2, the third Elusivity name.
        list = g_AttribNames.ppElusivity, index = (offset - 376) / 4;
    } else {
        return fallback;
    }
    // The ranges allow 20 entries per list, but a loaded list can be shorter or hold an entry
    // without a name; both give the caller's own fallback pointer back.
    if (index >= eaSize(&list) || !list[index] || !list[index]->pchName) return fallback;
    return list[index]->pchName;
}
