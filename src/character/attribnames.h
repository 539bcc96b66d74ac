// The attribute-name lists of "defs/attrib_names.def": names of the numbered damage, defense
// and elusivity attributes, and the enhancement kinds, power groups, modes and stacking keys
// that the definition defines number by position. The loader comes with the character
// definition load sequence; the define build reads the lists.
#pragma once

#include "file/parsetable.h"

struct AttribName {
    const char* pchName;
    const char* pchDisplayName;
    const char* pchIconName;
};

struct AttribNames {
    AttribName** ppDamage;  // the n-th names DamageType n
    AttribName** ppDefense;
    AttribName** ppBoost;
    AttribName** ppGroup;
    AttribName** ppMode;
    AttribName** ppElusivity;
    AttribName** ppStackKey;
};

// One-line record: Name, DisplayName, IconName on the keyword's line.
extern const ParseTableRow ParseAttribName[];
// Damage, Defense, Boost, Group, Mode, Elusivity and StackKey lists, in that order.
extern const ParseTableRow ParseAttribNames[];

extern AttribNames g_AttribNames;

// The Name of the attribute at a byte offset of the attribute record (rounded down to a
// multiple of 4): 0-79 index the Damage list, 104-183 Defense, 376-455 Elusivity; an index
// beyond its list or any other offset gives fallback.
const char* attribnames_NameFromOffset(int offset, const char* fallback);
