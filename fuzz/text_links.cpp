// Fuzzes chat text links: key tables built from invented powers, salvage and recipes whose names
// come from the input, then keys from the input resolved, opened and made into link markup. The
// markup must never hold a link other than "link_info" with a key that cannot leave its
// attribute.
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "program/socialwiring.h"
#include "social/socialhooks.h"
#include "social/textlink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Cuts the text at each newline and keeps at most 16 pieces, dropping whatever follows. Empty
// pieces count: "a\n" gives "a" and "", and an empty text gives one empty string, so the result is
// never empty.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size() && out.size() < 16) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The recipe hooks capture nothing, so they reach the current input's names through this.
std::vector<std::string> g_recipeNames;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TwoParts input = fuzz::splitAtZero(data, size);
    const std::vector<std::string> names = lines(input.first);

    PowerCategory category{};
    category.pchName = "Cat";
    category.pchDisplayName = "Cat";
    BasePowerSet set{};
    set.pchName = "Set";
    set.pchDisplayName = "Set";
    set.pcatParent = &category;
    // Sized once and never grown, because the global dictionaries take the addresses of these
    // elements and the names point into the strings of `names`.
    std::vector<BasePower> powers(names.size());
    std::vector<Salvage> salvage(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        powers[i].pchName = names[i].c_str();
        powers[i].pchDisplayName = names[i].c_str();
        powers[i].psetParent = &set;
        powers[i].eType = (i % 2) ? kPowerType_Boost : kPowerType_Click;
        eaPush(&g_PowerDictionary.ppPowers, &powers[i]);
        salvage[i].pchName = names[i].c_str();
        salvage[i].pchDisplayName = names[i].c_str();
        eaPush(&g_SalvageDefs.ppSalvage, &salvage[i]);
    }
    g_recipeNames = names;
    SocialRecipeHooks recipes;
    recipes.recipeCount = [] { return int(g_recipeNames.size()); };
    // The recipe pointer is really a pointer to a name string. The hooks below cast it back, so
    // nothing may read it as a DetailRecipe.
    recipes.recipeAt = [](int i) { return reinterpret_cast<const DetailRecipe*>(&g_recipeNames[size_t(i)]); };
    recipes.recipeName = [](const DetailRecipe* r) { return reinterpret_cast<const std::string*>(r)->c_str(); };
    recipes.recipeDisplayName = recipes.recipeName;
    // The level is just the length of the name, so "Luck" gives level 4.
    recipes.recipeLevel = [](const DetailRecipe* r) { return int(reinterpret_cast<const std::string*>(r)->size()); };
    socialSetRecipeHooks(recipes);
    socialSetCharacterHooks(socialWiringCharacterHooks());
    // Runs after the dictionaries are filled and the hooks are set, so that it can see this
    // input's names.
    textLinkInit();

    for (const std::string& line : lines(input.rest)) {
        const std::string key = line.c_str();  // a key ends at its first zero byte
        textLinkExists(key.c_str());
        textLinkOpenInfo(key.c_str());
        const std::string markup = textLinkMarkup(key.c_str());
        const std::string head = "<a href=\"cmd:link_info ";
        if (markup.compare(0, head.size(), head) == 0) {
            fuzz::check(key.find_first_of("\"'<>&%\\") == std::string::npos);
            // The first quote after the head must come right after the key. The head has 23
            // characters, so with the key "abc" the quote has to be at index 26.
            fuzz::check(markup.find('"', head.size()) == head.size() + key.size());
        } else {
            // Anything that is not an info link may not open a tag at all.
            fuzz::check(markup.find('<') == std::string::npos);
        }
    }
    for (const BasePower& p : powers) textLinkPowerText(&p, 3);
    for (const Salvage& s : salvage) textLinkSalvageText(&s);

    textLinkFree();
    socialSetRecipeHooks(SocialRecipeHooks{});
    // The global arrays point at locals of this call, so they are emptied before returning and the
    // next input starts with none.
    eaDestroy(&g_PowerDictionary.ppPowers);
    eaDestroy(&g_SalvageDefs.ppSalvage);
    eaDestroy(&set.ppPowers);
    return 0;
}
