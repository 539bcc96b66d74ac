// Chat text links: key tables, link texts, resolving and opening keys.
#include "social/textlink.h"

#include <cctype>
#include <cstring>
#include <string>

#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "entity/entity.h"
#include "font/smfutil.h"
#include "movement/player.h"
#include "protocol/gamecmdutil.h"
#include "social/socialhooks.h"

namespace {

StashTable g_recipes = nullptr;
StashTable g_powers = nullptr;
StashTable g_salvage = nullptr;

// Message keys from the data: translated without arguments, so no key can make the formatter read
// arguments that were never passed.
std::string tr(const char* key) { return key && *key ? gcmdTranslateKey(key) : std::string(); }

StashTable makeTable(int items) {
    return stashTableCreateWithStringKeys(items * 2, kStashCreateCopyKeys, __FILE__, __LINE__);
}

void freeTable(StashTable* table) {
    if (*table) stashTableDestroy(*table);
    *table = nullptr;
}

// Keys are never replaced: the first item that claims one keeps it.
bool claim(StashTable table, const std::string& key, const void* item) {
    return table && !key.empty() && stashAddPointer(table, key.c_str(), const_cast<void*>(item), false);
}

const void* lookup(StashTable table, const std::string& key) {
    void* value = nullptr;
    if (!table || key.empty() || !stashFindPointer(table, key.c_str(), &value)) return nullptr;
    return value;
}

bool listMentions(const char* const* list, const char* word) {
    for (int i = 0; i < eaSize(&list); ++i)
        if (list[i] && strstri(list[i], word)) return true;
    return false;
}

bool isBoost(const BasePower* p) { return p->eType == kPowerType_Boost; }

// The keys a power may be known by, in the order they are claimed.
struct PowerNames {
    std::string power, powerName, set, setName, category, categoryName;
};

PowerNames namesOf(const BasePower* p) {
    PowerNames n;
    n.power = tr(p->pchDisplayName);
    n.powerName = p->pchName ? p->pchName : "";
    const BasePowerSet* set = p->psetParent;
    const PowerCategory* category = set ? set->pcatParent : nullptr;
    if (set) {
        n.set = tr(set->pchDisplayName);
        n.setName = set->pchName ? set->pchName : "";
    }
    if (category) {
        n.category = tr(category->pchDisplayName);
        n.categoryName = category->pchName ? category->pchName : "";
    }
    return n;
}

std::vector<std::string> qualifiedKeys(const PowerNames& n) {
    return {n.set + "." + n.power,
            n.category + "." + n.set + "." + n.power,
            n.categoryName + "." + n.set + "." + n.power,
            n.categoryName + "." + n.setName + "." + n.power,
            n.categoryName + "." + n.setName + "." + n.powerName};
}

bool anyTable(const std::string& key) {
    return lookup(g_powers, key) || lookup(g_recipes, key) || lookup(g_salvage, key);
}

// A prefix of the translated link prefixes at the start of key (without case): the rest, or null.
const char* afterPrefix(const char* key, const char* prefixKey) {
    const std::string prefix = tr(prefixKey);
    if (prefix.empty() || !nocase::startsWith(key, prefix.c_str())) return nullptr;
    return key + prefix.size();
}

// The level suffix of a key: the part after its last full stop when that part is digits alone
// and the full stop is not the key's first character. Only such a suffix may be cut, so a key
// that merely ends in some text after a full stop never resolves through the power before it.
bool levelSuffix(const std::string& key, std::string* head, int* level) {
    const size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= key.size()) return false;
    for (size_t i = dot + 1; i < key.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
    if (key.size() - dot - 1 > 6) return false;  // no level has more digits
    *head = key.substr(0, dot);
    *level = std::atoi(key.c_str() + dot + 1);
    return true;
}

// Characters that may not reach a link's attribute or its console line.
bool linkSafe(const char* key) {
    for (const char* p = key; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || std::strchr("\"'<>&%\\", c)) return false;
        if (c == '$' && p[1] == '$') return false;
    }
    return true;
}

const char* recipeDisplayKey(const DetailRecipe* r) {
    const SocialRecipeHooks& h = socialRecipeHooks();
    return h.recipeDisplayName ? h.recipeDisplayName(r) : nullptr;
}
const char* recipeName(const DetailRecipe* r) {
    const SocialRecipeHooks& h = socialRecipeHooks();
    return h.recipeName ? h.recipeName(r) : nullptr;
}
int recipeLevel(const DetailRecipe* r) {
    const SocialRecipeHooks& h = socialRecipeHooks();
    return h.recipeLevel ? h.recipeLevel(r) : 0;
}

void addClassPowers(const CharacterClasses& classes) {
    for (int c = 0; c < eaSize(&classes.ppClasses); ++c) {
        const CharacterClass* cls = classes.ppClasses[c];
        for (const PowerCategory* category : cls->pcat) {
            if (!category) continue;
            for (int s = 0; s < eaSize(&category->ppPowerSets); ++s) {
                const BasePowerSet* set = category->ppPowerSets[s];
                for (int p = 0; set && p < eaSize(&set->ppPowers); ++p) {
                    textLinkAddPower(set->ppPowers[p], cls);
                    textLinkAddPower(set->ppPowers[p], nullptr);
                }
            }
        }
    }
}

}  // namespace

void textLinkFree() {
    freeTable(&g_recipes);
    freeTable(&g_powers);
    freeTable(&g_salvage);
}

void textLinkInit() {
    textLinkFree();
    const SocialRecipeHooks& recipes = socialRecipeHooks();
    const int recipeCount = recipes.recipeCount && recipes.recipeAt ? recipes.recipeCount() : 0;
    g_recipes = makeTable(recipeCount);
    g_powers = makeTable(eaSize(&g_PowerDictionary.ppPowers));
    g_salvage = makeTable(eaSize(&g_SalvageDefs.ppSalvage));

    for (int i = recipeCount - 1; i >= 0; --i) {
        const DetailRecipe* r = recipes.recipeAt(i);
        if (!r) continue;
        const std::string name = tr(recipeDisplayKey(r));
        claim(g_recipes, name, r);
        if (!claim(g_recipes, name + "." + std::to_string(recipeLevel(r)), r)) {
            if (const char* internal = recipeName(r)) claim(g_recipes, internal, r);
        }
    }
    addClassPowers(g_CharacterClasses);
    addClassPowers(g_VillainClasses);
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i) textLinkAddPower(g_PowerDictionary.ppPowers[i], nullptr);
    for (int i = eaSize(&g_SalvageDefs.ppSalvage) - 1; i >= 0; --i) {
        const Salvage* s = g_SalvageDefs.ppSalvage[i];
        if (!s) continue;
        if (!claim(g_salvage, tr(s->pchDisplayName), s) && s->pchName) claim(g_salvage, s->pchName, s);
    }
}

void textLinkAddPower(const BasePower* power, const CharacterClass* characterClass) {
    if (!power || !g_powers) return;
    if (listMentions(power->ppchActivateRequires, "accesslevel") || listMentions(power->ppchBuyRequires, "accesslevel"))
        return;
    const PowerNames n = namesOf(power);
    if (characterClass) {
        claim(g_powers, tr(characterClass->pchDisplayName) + "." + n.power, power);
        return;
    }
    if (claim(g_powers, n.power, power)) return;
    if (!power->psetParent || !power->psetParent->pcatParent) return;
    for (const std::string& key : qualifiedKeys(n))
        if (claim(g_powers, key, power)) return;
}

bool textLinkExists(const char* key) {
    if (!key || !*key) return false;
    if (anyTable(key)) return true;
    std::string rest = key;
    for (const char* prefix : {"PowerColonEx", "RecipeColon", "SalvageColon"}) {
        if (const char* after = afterPrefix(key, prefix)) {
            rest = after;
            if (anyTable(rest)) return true;
            break;
        }
    }
    std::string head;
    int level = 0;
    return levelSuffix(rest, &head, &level) && lookup(g_powers, head);
}

std::string textLinkPowerText(const BasePower* power, int level) {
    if (!power) return std::string();
    const PowerNames n = namesOf(power);
    std::string out = "[";
    if (lookup(g_recipes, n.power)) out += tr("PowerColonEx");
    std::vector<std::string> keys = {n.power};
    if (power->psetParent && power->psetParent->pcatParent)
        for (const std::string& k : qualifiedKeys(n)) keys.push_back(k);
    for (const std::string& key : keys) {
        if (lookup(g_powers, key) != power) continue;
        out += key;
        if (isBoost(power)) out += "." + std::to_string(level + 1);
        return out + "]";
    }
    return n.power;
}

std::string textLinkRecipeText(const DetailRecipe* recipe) {
    if (!recipe) return std::string();
    const std::string name = tr(recipeDisplayKey(recipe));
    const std::string leveled = name + "." + std::to_string(recipeLevel(recipe));
    if (lookup(g_recipes, leveled)) return "[" + leveled + "]";
    const char* internal = recipeName(recipe);
    if (internal && lookup(g_recipes, internal) == recipe) return "[" + std::string(internal) + "]";
    return name;
}

std::string textLinkSalvageText(const Salvage* salvage) {
    if (!salvage) return std::string();
    const std::string name = tr(salvage->pchDisplayName);
    const std::string prefix = tr("SalvageColon");
    if (lookup(g_salvage, name) == salvage) {
        const bool shared = lookup(g_recipes, name) || lookup(g_powers, name);
        return "[" + (shared ? prefix : std::string()) + name + "]";
    }
    const std::string internal = salvage->pchName ? salvage->pchName : "";
    if (lookup(g_salvage, internal) == salvage) {
        const bool shared = lookup(g_recipes, internal) || lookup(g_powers, internal);
        return "[" + (shared ? prefix : std::string()) + internal + "]";
    }
    return name;
}

std::string textLinkMarkup(const char* key) {
    const std::string shown = smfEscapeForDisplay("[" + std::string(key ? key : "") + "]");
    if (!key || !linkSafe(key) || !textLinkExists(key)) return shown;
    return "<a href=\"cmd:link_info " + std::string(key) + "\"><b>" + shown + "</b></a>";
}

const BasePower* textLinkFindPower(const char* key) {
    return key ? static_cast<const BasePower*>(lookup(g_powers, key)) : nullptr;
}
const DetailRecipe* textLinkFindRecipe(const char* key) {
    return key ? static_cast<const DetailRecipe*>(lookup(g_recipes, key)) : nullptr;
}
const Salvage* textLinkFindSalvage(const char* key) {
    return key ? static_cast<const Salvage*>(lookup(g_salvage, key)) : nullptr;
}

void textLinkOpenInfo(const char* key) {
    if (!key) return;
    const SocialInfoHooks& info = socialInfoHooks();
    auto showRecipe = [&](const DetailRecipe* r) {
        if (r && info.showRecipe) info.showRecipe(r);
    };
    auto showPower = [&](const BasePower* p, int levelIndex) {
        if (isBoost(p)) {
            if (info.showEnhancement) info.showEnhancement(p, levelIndex);
        } else if (info.showPower) {
            info.showPower(p);
        }
    };
    std::string rest = key;
    bool powerOnly = false;
    if (const char* after = afterPrefix(key, "PowerColonEx")) {
        rest = after;
        powerOnly = true;
    } else if (const char* afterRecipe = afterPrefix(key, "RecipeColon")) {
        showRecipe(textLinkFindRecipe(afterRecipe));
        return;
    } else if (const char* afterSalvage = afterPrefix(key, "SalvageColon")) {
        if (const Salvage* s = textLinkFindSalvage(afterSalvage); s && info.showSalvage) info.showSalvage(s);
        return;
    } else if (const DetailRecipe* r = textLinkFindRecipe(key)) {
        showRecipe(r);
        return;
    }

    const Entity* player = playerPtr();
    const CharacterClass* cls = player && player->pchar ? player->pchar->characterClass : nullptr;
    const BasePower* power = cls ? textLinkFindPower((tr(cls->pchDisplayName) + "." + rest).c_str()) : nullptr;
    if (!power) power = textLinkFindPower(rest.c_str());
    if (power) {
        showPower(power, 49);  // an enhancement without a level shows at level 50
        return;
    }
    std::string head;
    int level = 0;
    if (levelSuffix(rest, &head, &level)) {
        if (const BasePower* p = textLinkFindPower(head.c_str())) {
            showPower(p, level > 0 ? level - 1 : 0);
            return;
        }
    }
    if (powerOnly) return;
    if (const Salvage* s = textLinkFindSalvage(rest.c_str()); s && info.showSalvage) info.showSalvage(s);
}
