/*
 * Builds a playable character out of random draws and sends it to the map.
 * initClientCreateRandomCharacter drives the rest in a fixed order: it prepares the player, grants
 * an origin and class, tries to buy a power from each of two categories, sets looks and texts,
 * fills the trays and connects last. Later steps read what earlier ones put on the entity, so the
 * class must precede the powers and the powers must precede the trays. Hooks reach the costume and
 * map code, and the last picks stay in a shared record for callers to read.
 */
#include "entity/randomchar.h"
#include "core/standin.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "entity/tray.h"
#include "system/rand.h"
#include "system/strprintf.h"

namespace {

RandomCharacterHooks g_hooks;
RandomCharacterChoices g_choices;

constexpr const char* kDescriptions[] = {
    "I was born to destroy newb's",
    "Real players bite\n\"bite me!\"",
    "Bots are the\tway to go",
};

// N comes from the array itself, so longer text is cut and still terminated, and passing a plain
// pointer does not compile.
template <size_t N>
void copyText(char (&out)[N], const char* text) {
    std::snprintf(out, N, "%s", text);
}

// The category's sets the character does not own and may take, with their positions.
std::vector<int> candidateSets(const PowerCategory* category, Character* c) {
    std::vector<int> out;
    if (!category) return out;
    for (int i = 0; i < eaSize(&category->ppPowerSets); ++i) {
        const BasePowerSet* set = category->ppPowerSets[i];
        if (!set || character_FindPowerSet(c, set)) continue;
        if (!character_IsPowerSetAvailable(set, c)) continue;
        out.push_back(i);
    }
    return out;
}

// The set's powers available at once.
std::vector<int> candidatePowers(const BasePowerSet* set) {
    std::vector<int> out;
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        // Where the availability list is shorter than the power list, the missing entries count as
        // 0, so those powers qualify.
        const int available = i < eaSize(&set->piAvailable) ? set->piAvailable[i] : 0;
        if (set->ppPowers[i] && available == 0) out.push_back(i);
    }
    return out;
}

// The second value, p, shifts the windows of the later ones, and each window stays within -1 to 1.
// With p = 0, lo is -0.5, d is -0.375 and e is -0.55, giving ranges of -0.5 to 0.5, -0.375 to
// 0.375 and -0.55 to 0.55.
void drawScales(float out[kRandomCharacterScales]) {
    out[0] = float(randomInt(2000) - 1000) * 0.01f;
    const float p = float(randomInt(2000) - 1000) * 0.001f;
    out[1] = p;
    const float lo = (p + 1.0f) * 0.5f - 1.0f;
    out[2] = randomFloat(lo, lo + 1.0f);
    out[3] = randomFloat(lo, lo + 1.0f);
    const float d = (p + 1.0f) * 1.25f * 0.5f - 1.0f;
    out[4] = randomFloat(d, d + 0.75f);
    const float e = (p + 1.0f) * 0.9f * 0.5f - 1.0f;
    out[5] = randomFloat(e, e + 1.1f);
    out[6] = randomFloat(lo, lo + 1.0f);
}

}  // namespace

void randomCharacter_FillTrays(Entity* e) {
    const Character* c = e ? e->pchar : nullptr;
    Tray* tray = e && e->pl ? e->pl->tray : nullptr;
    if (!c || !tray) return;
    constexpr int kSlots = kTrayBuildSlots;
    int next = 0;
    for (int s = 0; s < eaSize(&c->powerSets) && next < kSlots; ++s) {
        const PowerSet* set = c->powerSets[s];
        if (!set) continue;
        for (int p = 0; p < eaSize(&set->ppPowerList) && next < kSlots; ++p) {
            const Power* power = set->ppPowerList[p];
            if (!power || !power->pDefinition || power->pDefinition->eType == kPowerType_Auto) continue;
            // next runs on across the trays: with ten slots each, 13 lands in tray 1, slot 3. The
            // entry stores positions in the character's own set and power lists, not in the
            // class's category.
            TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, 0, next / kTraySlots,
                                       next % kTraySlots, true);
            if (obj) trayobj_InitPower(obj, s, p, 0);
            ++next;
        }
    }
}

void randomCharacter_SetHooks(const RandomCharacterHooks& hooks) { g_hooks = hooks; }
const RandomCharacterHooks& randomCharacter_Hooks() { return g_hooks; }
const RandomCharacterChoices& randomCharacter_Choices() { return g_choices; }

// Subtracting 1 keeps the highest draw below n: for n = 3, 32767 gives 98300 / 32767 = 2. A draw
// of 0 gives -1 / 32767, which truncates to 0. The 64-bit product keeps a large n from
// overflowing.
int randomInt(int n) { return int((int64_t(n) * crtRand() - 1) / 32767); }

float randomFloat(float lo, float hi) {
    // The product must fit an int before the division, which holds for spans up to about 65. A
    // span of 1 yields 0 to 999 steps, so hi itself is not reached.
    const int steps = int(double(hi - lo) * 1000.0 * crtRand() - 1.0) / 32767;
    return lo + float(steps) * 0.001f;
}

const char* randomCharacter_Name() { return kRandomCharacterName; }

const char* randomCharacter_Description() { return kDescriptions[randomInt(3)]; }

bool randomCharacter_ChoosePower(Entity* e, int category) {
    Character* c = e ? e->pchar : nullptr;
    if (!c || !c->characterClass || category < 0 || category > 1) return false;
    const PowerCategory* cat = c->characterClass->pcat[category];
    for (int tries = 0; tries < kRandomCharacterTries; ++tries) {
        // Drawing from an empty list would index past it; none can appear by trying again.
        const std::vector<int> sets = candidateSets(cat, c);
        // A null category also ends here, since candidateSets returns nothing for it, so cat is
        // not dereferenced below.
        if (sets.empty()) break;
        const int setIndex = sets[size_t(randomInt(int(sets.size())))];
        const BasePowerSet* set = cat->ppPowerSets[setIndex];
        const std::vector<int> powers = candidatePowers(set);
        if (powers.empty()) continue;
        const int powerIndex = powers[size_t(randomInt(int(powers.size())))];
        const BasePower* power = set->ppPowers[powerIndex];
        consolePrintf("Cat %d: Chose powerset %s\n", category, set->pchName ? set->pchName : "");
        consolePrintf("Cat %d: Chose power %s\n", category, power->pchName ? power->pchName : "");
        bool granted = false;
        character_BuyPowerEx(c, character_OwnPowerSet(set, c), power, &granted, 0, nullptr);
        // Only a granted purchase is recorded, so a category that fails keeps its -1.
        if (granted) {
            g_choices.powerSet[category] = setIndex;
            g_choices.power[category] = powerIndex;
            return true;
        }
        consolePrintf("Purchasing requested power/powerset failed\n");
    }
    consolePrintf("Cat %d: no power could be bought for the random character\n", category);
    return false;
}

bool initClientCreateRandomCharacter(int value) {
    (void)value;
    initPlayerEntity();
    Entity* e = entPlayerPtr();
    const int origins = eaSize(&g_CharacterOrigins.ppOrigins);
    const int classes = eaSize(&g_CharacterClasses.ppClasses);
    if (!e || !e->pchar || !origins || !classes) {
        consolePrintf("No %s to make a random character from\n",
                      !e || !e->pchar ? "player" : !origins ? "origins" : "classes");
        return false;
    }
    // Reset after the checks, so a refused call leaves the earlier choices readable.
    g_choices = RandomCharacterChoices{};
    g_choices.origin = randomInt(origins);
    const CharacterOrigin* origin = g_CharacterOrigins.ppOrigins[g_choices.origin];
    consolePrintf("Chose origin %s\n", origin->pchName ? origin->pchName : "");
    g_choices.characterClass = randomInt(classes);
    const CharacterClass* cls = g_CharacterClasses.ppClasses[g_choices.characterClass];
    consolePrintf("Chose class %s\n", cls->pchName ? cls->pchName : "");
    character_CreateAndGrant(e->pchar, e, origin, cls);

    // The results are ignored: a character that could buy nothing is still named and connected.
    randomCharacter_ChoosePower(e, 0);
    randomCharacter_ChoosePower(e, 1);

    VTR_CALL_HOOK(g_hooks, costumeAddPowerKeys, e);
    VTR_CALL_HOOK(g_hooks, costumeResetParts, e);
    float scales[kRandomCharacterScales];
    drawScales(scales);
    VTR_CALL_HOOK(g_hooks, costumeSetScales, e, scales);
    const int bodyType = randomInt(3);
    VTR_CALL_HOOK(g_hooks, setBodyType, e, bodyType);

    copyText(e->name, randomCharacter_Name());
    // Only a new block is cleared; one the entity already has keeps its other texts.
    if (!e->strings) {
        e->strings = entStrings_Alloc();
        entStrings_Clear(e->strings);
    }
    copyText(e->strings->battleCry, randomCharacter_Name());
    copyText(e->strings->description, randomCharacter_Description());

    VTR_CALL_HOOK(g_hooks, creatorRandomizeCostume, e);
    randomCharacter_FillTrays(e);
    if (VTR_HOOK_INSTALLED(g_hooks, connectMap)) g_hooks.connectMap();
    else initClientConnectMap();
    return true;
}
