// The origin records' parse tables, the two loaded lists, their loader and look-up.
#include "character/origins.h"

#include <cstddef>
#include <cstdio>

#include "character/defnames.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "textparser/parserload.h"
#include "textparser/textparser.h"

namespace {
// All five text fields share these flags, so their rows differ just in keyword and offset.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
}  // namespace

// Each field row pairs a file keyword with an offset in CharacterOrigin, so a new field is read
// from files once it has a row here. The empty row ends the table.
const ParseTableRow ParseCharacterOrigin[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(CharacterOrigin, pchName), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(CharacterOrigin, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(CharacterOrigin, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(CharacterOrigin, pchDisplayShortHelp), 0, nullptr, 0},
    {"Icon", kString, offsetof(CharacterOrigin, pchIcon), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCharacterOrigins[] = {
    {"Origin", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CharacterOrigins, ppOrigins),
     sizeof(CharacterOrigin), ParseCharacterOrigin, 0},
    {},
};

CharacterOrigins g_CharacterOrigins;
CharacterOrigins g_VillainOrigins;

bool load_OriginDefs(const char* path, CharacterOrigins* set) {
    if (!path || !set) return false;
    char binName[kDefBinNameSize];
    // The name is copied, cut to the buffer if longer, so that the loader and makeSharedName below
    // work from the same text.
    std::snprintf(binName, sizeof binName, "%s", makeBinName(path));
    return ParserLoadFilesShared(binName, set, makeSharedName(binName), nullptr, path, 0,
                                 ParseCharacterOrigins, sizeof *set, nullptr, nullptr, nullptr,
                                 nullptr);
}

const CharacterOrigin* origins_GetPtrFromName(const CharacterOrigins* list, const char* name) {
    if (!list || !name) return nullptr;
    // Walking backwards lets the later of two records with equal names win: with duplicates at
    // indexes 1 and 4, index 4 is returned. Empty entries and records without a name are skipped.
    for (int i = eaSize(&list->ppOrigins) - 1; i >= 0; --i) {
        const CharacterOrigin* origin = list->ppOrigins[i];
        if (origin && origin->pchName && nocase::equal(origin->pchName, name)) return origin;
    }
    return nullptr;
}
