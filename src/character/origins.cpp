// The origin records' parse tables and the two loaded lists.
#include "character/origins.h"

#include <cstddef>

#include "textparser/textparser.h"

namespace {
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
}  // namespace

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
