// Fuzzes the enhancement-set files and the small definition files of the start-up load, read
// as text or from the binary image a cache holds, then the steps that follow a load over
// whatever was read: the display-name check, the set indexes over a small live dictionary, the
// look-ups, bonuses of a power holding every variant of a set; the reward-mod checks, the
// conversion index, the attribute names by offset.
//
// The first byte picks the file (bits 0-2: enhancement sets, conversion sets, reward mods,
// power-set conversions, weapon stances, attribute names) and the form (bit 3: the binary
// image, else text); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/defsets.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzrecord.h"
#include "fuzzutil.h"
#include "powerdictfuzz.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// The three texts refer to each other by full name, so a rename must be made in each of them.
// Torch allows 7 and 8, so it shares 7 with Kesa_Acc and 8 with Kesa_Dmg, and both pieces have
// something in common with the power they are slotted into.
constexpr char kCategories[] = R"(
PowerCategory Blast
{
	PowerSets Blast.Fire
}
PowerCategory Boosts
{
	PowerSets Boosts.Kesa
}
PowerCategory Set_Bonus
{
	PowerSets Set_Bonus.Set_Bonus
}
)";
constexpr char kSets[] = R"(
PowerSet Blast.Fire
{
	Name Fire
	Powers Blast.Fire.Torch
}
PowerSet Boosts.Kesa
{
	Name Kesa
	Powers Boosts.Kesa.Kesa_Acc Boosts.Kesa.Kesa_Dmg
}
PowerSet Set_Bonus.Set_Bonus
{
	Name Set_Bonus
	Powers Set_Bonus.Set_Bonus.Bonus_Zuva
}
)";
constexpr char kPowers[] = R"(
Power Blast.Fire.Torch
{
	Name Torch
	BoostsAllowed 7 8
}
Power Boosts.Kesa.Kesa_Acc
{
	Name Kesa_Acc
	Type kBoost
	BoostsAllowed 0 7
}
Power Boosts.Kesa.Kesa_Dmg
{
	Name Kesa_Dmg
	Type kBoost
	BoostsAllowed 0 8
	BoostAlwaysCountForSet 1
}
Power Set_Bonus.Set_Bonus.Bonus_Zuva
{
	Name Bonus_Zuva
	Type kAuto
}
)";

// The live dictionary the sets link their powers in, made once.
void makeDictionary() {
    fuzz::buildPowerDictionary(kCategories, kSets, kPowers);
    // No input fills these tables, so they get two entries each by hand, all 1.
    boostTables().effectAbove = {1.f, 1.f};
    boostTables().effectBelow = {1.f, 1.f};
}


// Results are stored here only to be used: a write to a volatile must be carried out, so the calls
// that produce the values stay in the program.
volatile int g_sink;

// Works on the global set list and the global dictionary, so everything linked here has to be
// undone before the next input. The look-ups in the loop need the indexes built first.
void boostSets(bool binary, const uint8_t* data, size_t size) {
    fuzz::readRecord(ParseBoostSetList, binary, data, size, &g_BoostSets);
    // Only the pointer is copied: the list and the dictionary now share one array.
    g_PowerDictionary.ppBoostSets = g_BoostSets.ppBoostSets;
    boostset_CheckDisplayNames(&g_PowerDictionary);
    boostset_BuildIndexes(&g_PowerDictionary, false, kBoostSetsPath, true);
    Character c{};
    c.combatLevel = 20;
    const BasePower* torch = powerdict_GetBasePowerByFullName(&g_PowerDictionary, "Blast.Fire.Torch", false);
    Power* power = power_Create(torch);
    // Slots gather over all the sets, not one at a time, so the bonuses below are worked out for a
    // power that holds the variants of every set read.
    for (int s = 0; s < eaSize(&g_BoostSets.ppBoostSets); ++s) {
        const BoostSet* set = g_BoostSets.ppBoostSets[s];
        if (!set) continue;
        // Two sets of one name both pass, since the look-up only has to find some set of that
        // name.
        fuzz::check(!set->pchName || boostset_FindByNameHashed(set->pchName) != nullptr);
        // The group comparison is handed a null second set on purpose, and the name comparison
        // gets one whenever the first entry of the list is null.
        g_sink = boostset_SetOpenAtLevel(set, nullptr, 20) + boostset_CompareByName(set, g_BoostSets.ppBoostSets[0]) +
                 boostset_CompareByGroupAndDisplayName(set, nullptr);
        for (int g = 0; g < eaSize(&set->ppchConversionGroups); ++g)
            g_sink = boostset_GroupHasChoice(nullptr, set->ppchConversionGroups[g], 20);
        for (int l = 0; l < eaSize(&set->ppBoostLists); ++l) {
            const BoostList* piece = set->ppBoostLists[l];
            // A null piece ends this loop before its list is touched.
            for (int v = 0; piece && v < eaSize(&piece->ppBoosts); ++v) {
                const BasePower* variant = piece->ppBoosts[v];
                if (!variant) continue;
                // Searches the set the variant itself links to, not the one being walked: the link
                // holds a single set, so a variant listed in two sets can point back to only one
                // of them.
                fuzz::check(boostset_FindPiece(variant->pBoostSetMember, variant) != nullptr);
                // The slot number is the list's size before the push, which is the index the new
                // boost lands on. If a first set has four variants they take slots 0 to 3, and the
                // next set starts at 4.
                eaPush(&power->ppSlots, boost_Create(variant, eaSize(&power->ppSlots), power, 20, 0,
                                                     nullptr, 0, nullptr, 0));
            }
        }
        // Alternates the last argument, 0 for even places in the list and 1 for odd ones, so two
        // sets are enough to try both.
        g_sink = boostset_RandomBoost(set, nullptr, s & 1) != nullptr;
    }
    const BasePower** out = nullptr;
    const BoostSetBonus** active = power_CalcSetBonuses(&c, power, &out);
    g_sink = eaSize(&active) + eaSize(&out);
    for (int i = 0; i < eaSize(&power->ppSlots); ++i)
        g_sink = boost_SameSetPieceSlot(power->ppSlots[i], power);
    eaDestroy(&active);
    eaDestroy(&out);
    power_Destroy(power);
    boostset_Destroy(&g_PowerDictionary);
    // Drops the shared pointer before the list is cleared, or the dictionary would go into the
    // next input pointing at an array that is gone.
    g_PowerDictionary.ppBoostSets = nullptr;
    StructClearFields(ParseBoostSetList, &g_BoostSets);
}

// Names are looked up straight after the read, with no index step between.
void conversionSets(bool binary, const uint8_t* data, size_t size) {
    fuzz::readRecord(ParseConversionSetList, binary, data, size, &g_ConversionSets);
    for (int i = 0; i < eaSize(&g_ConversionSets.ppConversionSets); ++i) {
        const ConversionSet* set = g_ConversionSets.ppConversionSets[i];
        if (set && set->pchName) fuzz::check(boostset_FindByName(set->pchName) != nullptr);
    }
    StructClearFields(ParseConversionSetList, &g_ConversionSets);
}

void rewardMods(bool binary, const uint8_t* data, size_t size) {
    CustomCritterRewardMods mods{};
    // The other local targets start from zeroed storage alone; this one also gets its fields
    // initialised from the parse table before the read.
    StructInitFields(sizeof mods, &mods, ParseCustomCritterRewardMods);
    fuzz::readRecord(ParseCustomCritterRewardMods, binary, data, size, &mods);
    customCritterRewardMods_Check(&mods);
    StructClearFields(ParseCustomCritterRewardMods, &mods);
}

void powerSetConversions(bool binary, const uint8_t* data, size_t size) {
    PowerSetConversions set{};
    fuzz::readRecord(ParsePowerSetConversions, binary, data, size, &set);
    powerSetConversions_BuildIndex(&set);
    powerSetConversions_Clear(&set);
}

void weaponStances(bool binary, const uint8_t* data, size_t size) {
    CostumeWeaponStances set{};
    fuzz::readRecord(ParseCostumeWeaponStances, binary, data, size, &set);
    for (int i = 0; i < eaSize(&set.ppStances); ++i) {
        // Reading one field is enough to touch the memory of each entry that is not null.
        if (set.ppStances[i]) g_sink = set.ppStances[i]->iStance;
    }
    StructClearFields(ParseCostumeWeaponStances, &set);
}

void attribNames(bool binary, const uint8_t* data, size_t size) {
    fuzz::readRecord(ParseAttribNames, binary, data, size, &g_AttribNames);
    const int heal = attribnames_HealOffset();
    // Accepts -1 and every offset from 0 up, so it fails only for values below -1.
    fuzz::check(heal == -1 || heal >= 0);
    // Tries a negative offset, neighbours such as 79 and 80 or 455 and 456, and one above a
    // billion. Whether a name is found does not matter, only that the look-up returns.
    for (int offset : {-1, 0, 6, 79, 80, 104, 183, 376, 455, 456, 1 << 30})
        g_sink = attribnames_NameFromOffset(offset, nullptr) != nullptr;
    StructClearFields(ParseAttribNames, &g_AttribNames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs on the first input only. Reports are silenced before the dictionary is built, so the
    // build is quiet too.
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        makeDictionary();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const bool binary = data[0] & 8;
    // A first byte of 10 has low bits 2 and bit 3 set, so it reads reward mods from the binary
    // image. Values 5, 6 and 7 all go to the attribute names, and bits 4 to 7 are ignored. A
    // one-byte input gives the chosen reader an empty file.
    switch (data[0] & 7) {
        case 0: boostSets(binary, data + 1, size - 1); break;
        case 1: conversionSets(binary, data + 1, size - 1); break;
        case 2: rewardMods(binary, data + 1, size - 1); break;
        case 3: powerSetConversions(binary, data + 1, size - 1); break;
        case 4: weaponStances(binary, data + 1, size - 1); break;
        default: attribNames(binary, data + 1, size - 1); break;
    }
    return 0;
}
