// Fuzzes the title lists: the input is read as a title file into the hero list, then every
// choice of a small range of indices is applied at a high level and names are checked against
// the lists.
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "character/character.h"
#include "fuzzutil.h"
#include "program/socialwiring.h"
#include "social/titles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

Entity* player() {
    static Entity* e = [] {
        Entity* made = entCreate();
        entInitPlayerVars(kEntKindPlayer, made);
        made->pchar->level = 40;
        socialSetCharacterHooks(socialWiringCharacterHooks());
        return made;
    }();
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    titlesResetForTests();
    titlesReadText(titleList(kTitlesHero), text.c_str(), "texts/English/titles.def");
    Entity* e = player();
    for (int a = -1; a < 4; ++a) {
        for (int j = -1; j < 6; ++j) {
            *titleChoice() = TitleChoice{a, j, j, 1, 1};
            fuzz::check(titleApplyChoice(e) == e->pl);
            fuzz::check(std::strlen(e->pl->titlePrefix) <= size_t(kTitleArticleChars));
            fuzz::check(std::strlen(e->pl->commonTitle) <= size_t(kTitleWordChars));
            fuzz::check(std::strlen(e->pl->originTitle) <= size_t(kTitleWordChars));
        }
    }
    const std::string name = text.substr(0, 64);
    nameValidate(name.c_str(), true);
    nameValidateLimited(name.c_str(), true, 20);
    nameHasIllegalChars(name.c_str());
    titlesResetForTests();
    return 0;
}
