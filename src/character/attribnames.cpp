// The attribute-name records' parse tables and the loaded lists.
#include "character/attribnames.h"

#include <cstddef>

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
