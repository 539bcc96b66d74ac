// Character origins: the record and the hero and villain lists. Their loader and look-ups come
// with the class definitions; the define build numbers the hero origins' enhancement kinds.
#pragma once

#include "file/parsetable.h"

struct CharacterOrigin {
    const char* pchName;  // the key
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchIcon;
};

struct CharacterOrigins {
    CharacterOrigin** ppOrigins;
};

// Block "Origin" { Name, DisplayName, DisplayHelp, DisplayShortHelp, Icon }.
extern const ParseTableRow ParseCharacterOrigin[];
// A file of Origin blocks.
extern const ParseTableRow ParseCharacterOrigins[];

extern CharacterOrigins g_CharacterOrigins;  // hero origins, "defs/origins.def"
extern CharacterOrigins g_VillainOrigins;    // "defs/villain_origins.def"
