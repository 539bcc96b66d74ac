// Character origins: the record, the hero and villain lists, their loader and the look-up by
// name. The define build numbers the hero origins' enhancement kinds.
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

// Loads one origin file into one list through its binary cache and the shared block of that
// name (no defines, no callbacks). A failed load leaves the list empty and has reported.
bool load_OriginDefs(const char* path, CharacterOrigins* set);
// The origin of that name, searched from the last record to the first without regard to case;
// nothing (and no report) for a miss or a null name.
const CharacterOrigin* origins_GetPtrFromName(const CharacterOrigins* list, const char* name);
