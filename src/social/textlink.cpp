// Chat text links: key tables, link texts, resolving and opening keys.
#include "social/textlink.h"
#include "core/standin.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "font/smfutil.h"
#include "protocol/gamecmdutil.h"
#include "social/socialhooks.h"

namespace {

// Turns powers, recipes and salvage into bracketed chat links and back, through three stash tables
// that map a text key to an item. textLinkInit takes the translated prefixes and then fills the
// tables through the installed hooks; before that, lookups find nothing. A key belongs to the
// first item that claims it, so the order of filling decides which item a shared name means. An
// unprefixed key opens a recipe before a power and a power before salvage, and the link texts add
// a prefix where that order would mislead. The tables hold bare pointers, so the items must
// outlive them.
StashTable g_recipes = nullptr;
StashTable g_powers = nullptr;
StashTable g_salvage = nullptr;

// Message keys from the data: translated without arguments, so no key can make the formatter read
// arguments that were never passed.
std::string tr(const char* key) { return key && *key ? gcmdTranslateKey(key) : std::string(); }

StashTable makeTable(int items) {
    // Callers pass keys from short-lived strings, so the table has to copy them or it would keep
    // pointers to freed text.
    return stashTableCreateWithStringKeys(items * 2, kStashCreateCopyKeys, __FILE__, __LINE__);
}

// Takes the table's address so that it can null the global: a second call does nothing, and a
// later lookup sees a null table.
void freeTable(StashTable* table) {
    if (*table) stashTableDestroy(*table);
    *table = nullptr;
}

// Keys are never replaced: the first item that claims one keeps it.
bool claim(StashTable table, const std::string& key, const void* item) {
    // False means a missing table, an empty key or an earlier claim; callers use it to go on to
    // their next key.
    return table && !key.empty() && stashAddPointer(table, key.c_str(), const_cast<void*>(item), false);
}

const void* lookup(StashTable table, const char* key) {
    void* value = nullptr;
    if (!table || !key || !*key || !stashFindPointer(table, key, &value)) return nullptr;
    return value;
}
const void* lookup(StashTable table, const std::string& key) { return lookup(table, key.c_str()); }

const SocialCharacterHooks& characters() { return socialCharacterHooks(); }

std::string text(const char* value) { return value ? value : ""; }

// The keys a power may be known by, in the order they are claimed.
struct PowerNames {
    std::string power, powerName, set, setName, category, categoryName;
    bool inSet = false, boost = false;
};

PowerNames namesOf(const BasePower* p) {
    PowerNames n;
    SocialPowerNames given;
    // Without names the strings stay empty and inSet false: claim refuses the empty plain name,
    // and the qualified keys, which would be bare full stops, are not tried.
    if (!VTR_HOOK_INSTALLED(characters(), powerNames) || !characters().powerNames(p, &given)) return n;
    n.power = tr(given.displayName);
    n.powerName = text(given.name);
    n.set = tr(given.setDisplayName);
    n.setName = text(given.setName);
    n.category = tr(given.categoryDisplayName);
    n.categoryName = text(given.categoryName);
    n.inSet = given.inSet;
    n.boost = given.enhancement;
    return n;
}

bool isBoost(const BasePower* p) { return namesOf(p).boost; }

const char* classKey(const CharacterClass* c) {
    return c && VTR_HOOK_INSTALLED(characters(), classDisplayName) ? characters().classDisplayName(c) : nullptr;
}

// Runs from the short key to the most specific. textLinkAddPower claims and textLinkPowerText
// searches in this same order. With set "Flight" and power "Hover" the first key is
// "Flight.Hover".
std::vector<std::string> qualifiedKeys(const PowerNames& n) {
    return {n.set + "." + n.power,
            n.category + "." + n.set + "." + n.power,
            n.categoryName + "." + n.set + "." + n.power,
            n.categoryName + "." + n.setName + "." + n.power,
            n.categoryName + "." + n.setName + "." + n.powerName};
}

// The three tables are made alike (makeTable), so the key is hashed once for all of them.
bool anyTable(const char* key) {
    if (!key || !*key) return false;
    // Any of the tables may be null, so the hash comes from whichever exists; it fits the others
    // while they share the same key options.
    StashTable any = g_powers ? g_powers : g_recipes ? g_recipes : g_salvage;
    if (!any) return false;
    const uint32_t hash = stashKeyHash(any, key);
    void* value = nullptr;
    for (StashTable t : {g_powers, g_recipes, g_salvage})
        if (t && stashFindPointerHashed(t, key, hash, &value) && value) return true;
    return false;
}

// The translated link prefixes, taken when the tables are built: every chat line with a bracket
// asks for them.
struct Prefixes {
    std::string power, recipe, salvage;
};
Prefixes g_prefixes;

const std::string& translatedPrefix(const char* prefixKey) {
    if (std::strcmp(prefixKey, "PowerColonEx") == 0) return g_prefixes.power;
    if (std::strcmp(prefixKey, "RecipeColon") == 0) return g_prefixes.recipe;
    return g_prefixes.salvage;
}

// A prefix of the translated link prefixes at the start of key (without case): the rest, or null.
const char* afterPrefix(const char* key, const char* prefixKey) {
    const std::string& prefix = translatedPrefix(prefixKey);
    // An empty prefix would match every key, so it counts as no match. The result points into key
    // and lives no longer than it.
    if (prefix.empty() || !nocase::startsWith(key, prefix.c_str())) return nullptr;
    return key + prefix.size();
}

// The level suffix of a key: the part after its last full stop when that part is digits alone
// and the full stop is not the key's first character. Only such a suffix may be cut, so a key
// that merely ends in some text after a full stop never resolves through the power before it.
bool levelSuffix(std::string_view key, std::string_view* head, int* level) {
    const size_t dot = key.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= key.size()) return false;
    for (size_t i = dot + 1; i < key.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
    // Six digits keep n at 999999 or less, so the sum below cannot overflow an int.
    if (key.size() - dot - 1 > 6) return false;  // no level has more digits
    *head = key.substr(0, dot);
    // "Hover.25" gives head "Hover" and level 25: n is 2, then 2 * 10 + 5. The head is a view into
    // key, so key must outlive it.
    int n = 0;
    for (size_t i = dot + 1; i < key.size(); ++i) n = n * 10 + (key[i] - '0');
    *level = n;
    return true;
}

// A key's leading part looked up without a copy on the heap for the keys chat lines carry.
const void* lookupHead(StashTable table, std::string_view head) {
    char small[128];
    // A view has no terminator and the lookup needs one. Up to 127 bytes fit here with their zero;
    // longer heads take a string.
    if (head.size() < sizeof small) {
        std::memcpy(small, head.data(), head.size());
        small[head.size()] = '\0';
        return lookup(table, small);
    }
    return lookup(table, std::string(head));
}


const char* recipeDisplayKey(const DetailRecipe* r) {
    const SocialRecipeHooks& h = socialRecipeHooks();
    return VTR_CALL_HOOK(h, recipeDisplayName, r);
}
const char* recipeName(const DetailRecipe* r) {
    const SocialRecipeHooks& h = socialRecipeHooks();
    return VTR_CALL_HOOK(h, recipeName, r);
}
int recipeLevel(const DetailRecipe* r) {
    const SocialRecipeHooks& h = socialRecipeHooks();
    return VTR_CALL_HOOK(h, recipeLevel, r);
}

// Callback for classPowers in textLinkInit: claims the class-qualified key, then a general one.
void addClassPower(const BasePower* power, const CharacterClass* characterClass) {
    textLinkAddPower(power, characterClass);
    textLinkAddPower(power, nullptr);
}

}  // namespace

void textLinkFree() {
    freeTable(&g_recipes);
    freeTable(&g_powers);
    freeTable(&g_salvage);
}

void textLinkInit() {
    textLinkFree();
    g_prefixes = {tr("PowerColonEx"), tr("RecipeColon"), tr("SalvageColon")};
    const SocialRecipeHooks& recipes = socialRecipeHooks();
    // With either hook missing the count is 0, so the loop below never calls recipeAt.
    const int recipeCount = VTR_HOOK_INSTALLED(recipes, recipeCount) && VTR_HOOK_INSTALLED(recipes, recipeAt) ? recipes.recipeCount() : 0;
    g_recipes = makeTable(recipeCount);
    const SocialCharacterHooks& c = characters();
    const int powers = VTR_HOOK_INSTALLED(c, powerCount) && VTR_HOOK_INSTALLED(c, powerAt) ? c.powerCount() : 0;
    const int salvage = VTR_HOOK_INSTALLED(c, salvageCount) && VTR_HOOK_INSTALLED(c, salvageAt) ? c.salvageCount() : 0;
    g_powers = makeTable(powers);
    g_salvage = makeTable(salvage);

    // Runs backwards, so the last recipe with a display name gets the plain key. If "Haste" is
    // listed at level 10 and later at 20, the second claims "Haste" and "Haste.20"; the first
    // fails on "Haste" and claims "Haste.10".
    for (int i = recipeCount - 1; i >= 0; --i) {
        const DetailRecipe* r = recipes.recipeAt(i);
        if (!r) continue;
        const std::string name = tr(recipeDisplayKey(r));
        claim(g_recipes, name, r);
        // When another recipe holds the same name and level, the internal name is the way left to
        // reach this one.
        if (!claim(g_recipes, name + "." + std::to_string(recipeLevel(r)), r)) {
            if (const char* internal = recipeName(r)) claim(g_recipes, internal, r);
        }
    }
    const int classes = VTR_HOOK_INSTALLED(c, classCount) && VTR_HOOK_INSTALLED(c, classAt) && VTR_HOOK_INSTALLED(c, classPowers) ? c.classCount() : 0;
    // Class powers go in before the full list below, which gives them first pick of the plain
    // names. The tables must exist by now, since textLinkAddPower returns at once without
    // g_powers.
    for (int i = 0; i < classes; ++i)
        if (const CharacterClass* cls = c.classAt(i)) c.classPowers(cls, &addClassPower);
    for (int i = 0; i < powers; ++i) textLinkAddPower(c.powerAt(i), nullptr);
    // Backwards again: the last salvage with a display name keeps it, and earlier ones fall back
    // on their internal names.
    for (int i = salvage - 1; i >= 0; --i) {
        const Salvage* s = c.salvageAt(i);
        if (!s) continue;
        const char* internal = VTR_CALL_HOOK(c, salvageName, s);
        if (!claim(g_salvage, tr(VTR_CALL_HOOK(c, salvageDisplayName, s)), s) && internal)
            claim(g_salvage, internal, s);
    }
}

void textLinkAddPower(const BasePower* power, const CharacterClass* characterClass) {
    if (!power || !g_powers) return;
    // Developer powers never become links.
    if (VTR_CALL_HOOK(characters(), powerRequiresMention, power, "accesslevel")) return;
    const PowerNames n = namesOf(power);
    // textLinkOpenInfo tries the player's own class first, so one power name can open a different
    // power for each class.
    if (characterClass) {
        claim(g_powers, tr(classKey(characterClass)) + "." + n.power, power);
        return;
    }
    // Takes the plain name if free, else the first free qualified key: with "Hover" taken, a power
    // of the set "Flight" becomes "Flight.Hover". Outside a set there is nothing to qualify it
    // with, so it gets no key.
    if (claim(g_powers, n.power, power)) return;
    if (!n.inSet) return;
    for (const std::string& key : qualifiedKeys(n))
        if (claim(g_powers, key, power)) return;
}

bool textLinkExists(const char* key) {
    if (!key || !*key) return false;
    // The whole key goes first, so an item whose own name starts like a prefix or ends in digits
    // is found before anything is cut off.
    if (anyTable(key)) return true;
    const char* rest = key;
    for (const char* prefix : {"PowerColonEx", "RecipeColon", "SalvageColon"}) {
        if (const char* after = afterPrefix(key, prefix)) {
            rest = after;
            if (anyTable(rest)) return true;
            break;
        }
    }
    std::string_view head;
    int level = 0;
    // The cut head is looked up among powers alone; a recipe's level is part of its stored key and
    // was tried above.
    return levelSuffix(rest, &head, &level) && lookupHead(g_powers, head);
}

std::string textLinkPowerText(const BasePower* power, int level) {
    if (!power) return std::string();
    const PowerNames n = namesOf(power);
    std::string out = "[";
    // textLinkOpenInfo prefers a recipe for an unprefixed key, so the prefix steers the link to
    // the power when a recipe has its plain name.
    if (lookup(g_recipes, n.power)) out += g_prefixes.power;
    std::vector<std::string> keys = {n.power};
    if (n.inSet)
        for (const std::string& k : qualifiedKeys(n)) keys.push_back(k);
    for (const std::string& key : keys) {
        // Another power may hold the plain name, and a link with it would open that one, so the
        // key must lead back to this power.
        if (lookup(g_powers, key) != power) continue;
        out += key;
        // The level counts from 0 here and from 1 in the text: 24 writes ".25", which
        // textLinkOpenInfo turns back into 24.
        if (n.boost) out += "." + std::to_string(level + 1);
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
    const SocialCharacterHooks& c = characters();
    const std::string name = tr(VTR_CALL_HOOK(c, salvageDisplayName, salvage));
    const std::string& prefix = g_prefixes.salvage;
    if (lookup(g_salvage, name) == salvage) {
        // A recipe or power with this name would open instead of the salvage, so a shared name
        // needs the prefix.
        const bool shared = lookup(g_recipes, name) || lookup(g_powers, name);
        return "[" + (shared ? prefix : std::string()) + name + "]";
    }
    const std::string internal = text(VTR_CALL_HOOK(c, salvageName, salvage));
    if (lookup(g_salvage, internal) == salvage) {
        const bool shared = lookup(g_recipes, internal) || lookup(g_powers, internal);
        return "[" + (shared ? prefix : std::string()) + internal + "]";
    }
    return name;
}

std::string textLinkMarkup(const char* key) {
    const std::string shown = smfEscapeForDisplay("[" + std::string(key ? key : "") + "]");
    // The key goes into the attribute unescaped, so it has to pass smfLinkArgSafe first. A null
    // key shows as "[]".
    if (!key || !smfLinkArgSafe(key) || !textLinkExists(key)) return shown;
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
        if (r && VTR_HOOK_INSTALLED(info, showRecipe)) info.showRecipe(r);
    };
    auto showPower = [&](const BasePower* p, int levelIndex) {
        if (isBoost(p)) {
            VTR_CALL_HOOK(info, showEnhancement, p, levelIndex);
        } else if (VTR_HOOK_INSTALLED(info, showPower)) {
            info.showPower(p);
        }
    };
    std::string rest = key;
    bool powerOnly = false;
    // A recipe or salvage prefix settles the kind and ends the search, found or not. The power
    // prefix is cut off and the search goes on to the power lookups.
    if (const char* after = afterPrefix(key, "PowerColonEx")) {
        rest = after;
        powerOnly = true;
    } else if (const char* afterRecipe = afterPrefix(key, "RecipeColon")) {
        showRecipe(textLinkFindRecipe(afterRecipe));
        return;
    } else if (const char* afterSalvage = afterPrefix(key, "SalvageColon")) {
        if (const Salvage* s = textLinkFindSalvage(afterSalvage); s && VTR_HOOK_INSTALLED(info, showSalvage)) info.showSalvage(s);
        return;
    } else if (const DetailRecipe* r = textLinkFindRecipe(key)) {
        showRecipe(r);
        return;
    }

    const CharacterClass* cls = VTR_CALL_HOOK(characters(), playerClass);
    const BasePower* power = cls ? textLinkFindPower((tr(classKey(cls)) + "." + rest).c_str()) : nullptr;
    if (!power) power = textLinkFindPower(rest.c_str());
    if (power) {
        showPower(power, 49);  // an enhancement without a level shows at level 50
        return;
    }
    std::string_view head;
    int level = 0;
    // Comes after the whole-key lookups, so a power whose name itself ends in digits is not cut.
    // "Hover.0" and "Hover.1" both give index 0.
    if (levelSuffix(rest, &head, &level)) {
        if (const BasePower* p = textLinkFindPower(std::string(head).c_str())) {
            showPower(p, level > 0 ? level - 1 : 0);
            return;
        }
    }
    if (powerOnly) return;
    if (const Salvage* s = textLinkFindSalvage(rest.c_str()); s && VTR_HOOK_INSTALLED(info, showSalvage)) info.showSalvage(s);
}
