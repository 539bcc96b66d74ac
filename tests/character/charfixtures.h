// Fixtures of the character tests: a live power dictionary read from invented definition text
// and linked as loading links it, and stand-in entities behind the character links, with the
// tray and server-tray calls they receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace chartest {

// Invented definitions for the owned-power and character tests. The class categories are
// Arcane_Blast, Arcane_Guard, Pool and Epic; Pool.Leaping and Temporary_Powers are shared.
inline constexpr char kCategories[] = R"(
PowerCategory Arcane_Blast
{
	PowerSets Arcane_Blast.Flame
}
PowerCategory Arcane_Guard
{
	PowerSets Arcane_Guard.Ward
}
PowerCategory Pool
{
	PowerSets Pool.Leaping
}
PowerCategory Epic
{
	PowerSets Epic.Storm
}
PowerCategory Inherent
{
	PowerSets Inherent.Inherent Inherent.Fitness
}
PowerCategory Temporary_Powers
{
	PowerSets Temporary_Powers.Temporary_Powers
}
PowerCategory Incarnate
{
	PowerSets Incarnate.Alpha
}
PowerCategory Boosts
{
	PowerSets Boosts.Quenti_Set
}
PowerCategory Inspirations
{
	PowerSets Inspirations.Tier1
}
)";

// A power's place in its set's Powers line becomes its id.ipow when LivePowers links the sets, so
// Scorch is 0 and Sear is 1. Reordering a line renumbers its powers, and each name listed needs a
// Power block in kPowers or the linking expectation fails.
inline constexpr char kSets[] = R"(
PowerSet Arcane_Blast.Flame
{
	Name Flame
	Powers Arcane_Blast.Flame.Scorch Arcane_Blast.Flame.Sear
}
PowerSet Arcane_Guard.Ward
{
	Name Ward
	Powers Arcane_Guard.Ward.Ward_Shell
	ForceLevelBought 4
}
PowerSet Pool.Leaping
{
	Name Leaping
	Shared 1
	Powers Pool.Leaping.Bound Pool.Leaping.Combat_Jumping
}
PowerSet Epic.Storm
{
	Name Storm
	Powers Epic.Storm.Gale
}
PowerSet Inherent.Inherent
{
	Name Inherent
	Powers Inherent.Inherent.Rest Inherent.Inherent.Sprint
}
PowerSet Inherent.Fitness
{
	Name Fitness
	Powers Inherent.Fitness.Swift
}
PowerSet Temporary_Powers.Temporary_Powers
{
	Name Temporary_Powers
	Shared 1
	Powers Temporary_Powers.Temporary_Powers.Ruzo_Jetpack
}
PowerSet Incarnate.Alpha
{
	Name Alpha
	Powers Incarnate.Alpha.Alpha_Spark
}
PowerSet Boosts.Quenti_Set
{
	Name Quenti_Set
	Powers Boosts.Quenti_Set.Quenti_Acc Boosts.Quenti_Set.Quenti_Dmg Boosts.Quenti_Set.Quenti_Sole
}
PowerSet Inspirations.Tier1
{
	Name Tier1
	Powers Inspirations.Tier1.Cala_Luck
}
)";

// The powers differ on purpose in what they accept: Scorch lists boost types 7 and 8 with six
// boosts at most, Sear only 7 with two, so Quenti_Dmg (type 8) matches Scorch alone. Both have a
// Frost effect, but only Scorch has Ember.
inline constexpr char kPowers[] = R"(
Power Arcane_Blast.Flame.Scorch
{
	Name Scorch
	Type kClick
	EffectArea kCone
	Radius 60
	Arc 90
	BoostsAllowed 7 8
	MaxBoosts 6
	NumCharges 3
	UsageTime 12.5
	DontSetStance true
	ServerTrayPriority 2
	PrimaryTint 200 100 50
	SecondaryTint 10 20 30
	CustomFX Ember
		AttackFX fx/ember/attack.fx
	End
	CustomFX Frost
		AttackFX fx/frost/attack.fx
	End
}
Power Arcane_Blast.Flame.Sear
{
	Name Sear
	Type kClick
	EffectArea kSphere
	Radius 20
	BoostsAllowed 7
	MaxBoosts 2
	CustomFX Frost
		AttackFX fx/frost/sear.fx
	End
}
Power Arcane_Guard.Ward.Ward_Shell
{
	Name Ward_Shell
	Type kToggle
}
Power Pool.Leaping.Bound
{
	Name Bound
	Type kToggle
}
Power Pool.Leaping.Combat_Jumping
{
	Name Combat_Jumping
	Type kAuto
}
Power Epic.Storm.Gale
{
	Name Gale
	Type kClick
}
Power Inherent.Inherent.Rest
{
	Name Rest
	Type kToggle
}
Power Inherent.Inherent.Sprint
{
	Name Sprint
	Type kToggle
}
Power Inherent.Fitness.Swift
{
	Name Swift
	Type kAuto
}
Power Temporary_Powers.Temporary_Powers.Ruzo_Jetpack
{
	Name Ruzo_Jetpack
	Type kClick
}
Power Incarnate.Alpha.Alpha_Spark
{
	Name Alpha_Spark
	Type kClick
}
Power Boosts.Quenti_Set.Quenti_Acc
{
	Name Quenti_Acc
	Type kBoost
	BoostsAllowed 7
}
Power Boosts.Quenti_Set.Quenti_Dmg
{
	Name Quenti_Dmg
	Type kBoost
	BoostsAllowed 8
}
Power Boosts.Quenti_Set.Quenti_Sole
{
	Name Quenti_Sole
	Type kBoost
	BoostsAllowed 7
	SlotRequires Quenti_Sole PowerBoostsSlotted> 1 <
}
Power Inspirations.Tier1.Cala_Luck
{
	Name Cala_Luck
	Type kInspiration
}
)";

// The three kinds of definition text read into the live dictionary, then linked: each set to
// its category (by the first part of its full name), each set's powers by their full names,
// each power to the first set that lists it (with its index there); the shared-set list built
// last.
class LivePowers {
public:
    // A test with its own definitions passes all three texts together, since sets are looked up
    // from categories and powers from sets within the same dictionary.
    LivePowers(const char* categories = kCategories, const char* sets = kSets,
               const char* powers = kPowers) {
        PowerDictionary dict{};
        // The three reads fill one root, each table adding its own kind. EXPECT is used because
        // the ASSERT macros return from the function, which a constructor cannot do; after a
        // failed read the linking therefore still runs on whatever was read.
        EXPECT_TRUE(ParserReadText(categories, ParsePowerCategoryList, &dict));
        EXPECT_TRUE(ParserReadText(sets, ParseBasePowerSetList, &dict));
        EXPECT_TRUE(ParserReadText(powers, ParseBasePowerList, &dict));
        // The indexes must exist before the loop below, which finds categories and powers by name.
        EXPECT_TRUE(powerdict_BuildIndexes(&dict, false));
        for (int i = 0; i < eaSize(&dict.ppPowerSets); ++i) {
            BasePowerSet* set = dict.ppPowerSets[i];
            std::string full = set->pchFullName;
            // For Arcane_Blast.Flame the dot is at 12, so the first 12 characters, Arcane_Blast,
            // name the category. A name without a dot would be taken whole.
            std::string categoryName = full.substr(0, full.find('.'));
            // The lookup hands out const pointers, but the objects belong to the dictionary being
            // built here and linking has to write to them. A set whose category is not found keeps
            // a null parent and joins no category list.
            auto* category = const_cast<PowerCategory*>(
                powerdict_GetCategoryByName(&dict, categoryName.c_str(), false));
            set->pcatParent = category;
            if (category) eaPush(&category->ppPowerSets, set);
            for (int p = 0; p < eaSize(&set->ppPowerNames); ++p) {
                auto* power = const_cast<BasePower*>(
                    powerdict_GetBasePowerByFullName(&dict, set->ppPowerNames[p], false));
                EXPECT_NE(power, nullptr) << set->ppPowerNames[p];
                // The push does not depend on the lookup's success, so there is one push for each
                // listed name and index p means the same in ppPowerNames and ppPowers.
                eaPush(&set->ppPowers, power);
                // The first set to list a power keeps it: a later set still gets the pointer in
                // ppPowers, but psetParent and ipow stay as they are. Combat_Jumping, second in
                // Pool.Leaping, gets ipow 1.
                if (power && !power->psetParent) {
                    power->psetParent = set;
                    power->id.ipow = p;
                }
            }
        }
        // The dictionary goes live only once it is linked. The shared-set list is then built from
        // the global and not from dict, which ends with this constructor.
        g_PowerDictionary = dict;
        powerdict_BuildSharedSetList(&g_PowerDictionary);
    }
    // Teardown runs backwards: the shared-set list goes first, then the indexes, then the
    // definitions they refer to. The final assignment leaves an empty dictionary for the next test
    // to start from.
    ~LivePowers() {
        powerdict_BuildSharedSetList(nullptr);
        powerdict_FreeIndexes(&g_PowerDictionary);
        StructClearFields(ParsePowerDictionary, &g_PowerDictionary);
        g_PowerDictionary = PowerDictionary{};
    }
    // Every holder fills and empties the same global, so a copy would tear it down a second time.
    // For the same reason only one LivePowers should be alive at a time.
    LivePowers(const LivePowers&) = delete;
    LivePowers& operator=(const LivePowers&) = delete;

    // The lookup reads the global, so it needs a living LivePowers though it is static. A missing
    // name is reported with its text, but the test goes on and the caller receives the null.
    static const BasePower* power(const char* fullName) {
        const BasePower* p = powerdict_GetBasePowerByFullName(&g_PowerDictionary, fullName, false);
        EXPECT_NE(p, nullptr) << fullName;
        return p;
    }
    static const BasePowerSet* set(const char* fullName) {
        const BasePowerSet* s =
            powerdict_GetBasePowerSetByFullName(&g_PowerDictionary, fullName, false);
        EXPECT_NE(s, nullptr) << fullName;
        return s;
    }
    // Unlike power() and set(), this makes no expectation, so a misspelled category is not
    // reported here.
    static const PowerCategory* category(const char* name) {
        return powerdict_GetCategoryByName(&g_PowerDictionary, name, false);
    }
};

// Stand-in entities: each names its character, whether it is a player, its owner and creator
// (by reference), its player data's set names and its power customisations. References are
// positions in the world plus one; a cleared entity no longer resolves.
struct TestEntity {
    // Not owned: the character lives elsewhere, usually in a HeldCharacter, and the world never
    // frees it.
    Character* character = nullptr;
    bool player = false;
    // Zero means no owner, as fromRef answers null for it.
    CharEntityRef owner = 0;
    CharEntityRef creator = 0;
    const char* primarySet = nullptr;
    const char* secondarySet = nullptr;
    struct Customisation {
        // Compared by address, so it must be the pointer LivePowers::power returns for the live
        // dictionary.
        const BasePower* power;
        const char* token;
        uint8_t primary[4];
        uint8_t secondary[4];
    };
    std::vector<Customisation> customisations;
    // Marks the entity as cleared without removing it from the world, so the references of the
    // entities added after it do not shift.
    bool gone = false;
    CharEntityFacts facts{0, 0, 0, 0, 0, 0, 0, 0, -1, 0, {0, 0, 0}, nullptr};
    // Separate from the player flag: add(true) makes isPlayer answer true, but playerFacts still
    // answers false until a test sets this as well.
    bool hasPlayer = false;
    CharPlayerFacts playerData{};
    std::string refText;
};

// One recorded trayAddPower call. The names are copied into strings, so they stay readable after
// the caller's pointers are gone; a null name is recorded as an empty string.
struct TrayEntry {
    int build, set, power;
    float scale;
    std::string powerName, setName, categoryName;
};

class TestWorld {
public:
    // The lambdas capture nothing and reach the world through s_world, so it is set before any
    // link is installed, and one world at a time receives the calls.
    TestWorld() {
        s_world = this;
        CharEntityLinks links;
        links.character = [](Entity* e) { return at(e).character; };
        links.setCharacter = [](Entity* e, Character* c) { at(e).character = c; };
        links.isPlayer = [](const Entity* e) { return at(e).player; };
        links.ownerRef = [](const Entity* e) { return at(e).owner; };
        links.creatorRef = [](const Entity* e) { return at(e).creator; };
        links.fromRef = [](CharEntityRef ref) -> Entity* {
            // References count from one: the third entity added has reference 3 and sits at index
            // 2. Zero, a number past the last entity and a cleared entity all resolve to null.
            if (ref == 0 || ref > s_world->entities_.size()) return nullptr;
            TestEntity& t = s_world->entities_[size_t(ref - 1)];
            return t.gone ? nullptr : reinterpret_cast<Entity*>(&t);
        };
        links.controlledPlayer = []() { return s_world->controlled; };
        links.primarySetName = [](Entity* e) { return at(e).primarySet; };
        links.secondarySetName = [](Entity* e) { return at(e).secondarySet; };
        links.powerCustomization = [](Entity* e, const BasePower* power, const char** token,
                                      uint8_t primary[4], uint8_t secondary[4]) {
            // The first entry for the power wins. Without a match the outputs are left untouched,
            // so a caller may read them only after true.
            for (const TestEntity::Customisation& c : at(e).customisations) {
                if (c.power != power) continue;
                *token = c.token;
                std::memcpy(primary, c.primary, 4);
                std::memcpy(secondary, c.secondary, 4);
                return true;
            }
            return false;
        };
        // The whole recorded tray is emptied whichever build or entity is named, since the world
        // keeps a single tray list; the build number is kept in trayCleared for the test to check.
        links.trayClearKeepingMacros = [](Entity*, int build) {
            s_world->trayCleared.push_back(build);
            s_world->tray.clear();
        };
        links.trayAddPower = [](Entity*, int build, int set, int power, float scale,
                                const char* powerName, const char* setName,
                                const char* categoryName) {
            s_world->tray.push_back({build, set, power, scale, powerName ? powerName : "",
                                     setName ? setName : "", categoryName ? categoryName : ""});
        };
        links.entityFacts = [](const Entity* e, CharEntityFacts* out) {
            *out = at(e).facts;
            return true;
        };
        links.playerFacts = [](const Entity* e, CharPlayerFacts* out) {
            if (!at(e).hasPlayer) return false;
            *out = at(e).playerData;
            return true;
        };
        links.refToString = [](const Entity* e, char* out, int size) {
            std::snprintf(out, size_t(size), "%s", at(e).refText.c_str());
        };
        charSetEntityLinks(links);
        CharServices services;
        services.trayAddServerPriorityPower = [](Power* power) {
            // The pointer itself is recorded, so a test may follow it only while the power exists.
            s_world->serverTray.push_back(power);
        };
        // Removals are recorded apart and take nothing out of serverTray, which keeps showing
        // every power that was added.
        services.trayRemoveServerPriorityPower = [](int set, int power) {
            s_world->serverTrayRemoved.push_back({set, power});
        };
        services.trayRefreshServerTrayPowers = []() { ++s_world->serverTrayRefreshes; };
        charSetServices(services);
    }
    // The default links go back in before s_world is cleared, because the installed lambdas
    // dereference it without a check.
    ~TestWorld() {
        charSetEntityLinks(CharEntityLinks{});
        charSetServices(CharServices{});
        s_world = nullptr;
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // A new entity and the reference that names it.
    Entity* add(bool player = false) {
        entities_.emplace_back();
        entities_.back().player = player;
        // The handle is only the TestEntity's address under another type. It has no Entity
        // contents to read, and at() turns it back.
        return reinterpret_cast<Entity*>(&entities_.back());
    }
    static TestEntity& at(const Entity* e) {
        return *reinterpret_cast<TestEntity*>(const_cast<Entity*>(e));
    }
    // The inverse of fromRef, found by address. A cleared entity still has its reference here
    // although fromRef no longer resolves it; an entity of no world gives 0.
    CharEntityRef ref(const Entity* e) const {
        for (size_t i = 0; i < entities_.size(); ++i) {
            if (&entities_[i] == reinterpret_cast<const TestEntity*>(e)) return i + 1;
        }
        return 0;
    }

    Entity* controlled = nullptr;
    std::vector<int> trayCleared;
    std::vector<TrayEntry> tray;
    std::vector<Power*> serverTray;
    std::vector<std::pair<int, int>> serverTrayRemoved;
    int serverTrayRefreshes = 0;

private:
    // Declared inline so that several test sources can include this header without defining the
    // variable twice.
    static inline TestWorld* s_world = nullptr;
    std::deque<TestEntity> entities_;  // addresses stay as entities are added
};

// A character built for an entity of the world and destroyed with the holder.
class HeldCharacter {
public:
    // The entity learns of its character only after character_Create returns, so links called
    // during creation still see a fresh entity without one. With a null entity the character is
    // built but linked to nothing.
    HeldCharacter(Entity* e, const CharacterClass* cls = nullptr) {
        c = Character{};
        character_Create(&c, e, nullptr, cls);
        if (e) TestWorld::at(e).character = &c;
    }
    ~HeldCharacter() { character_Destroy(&c); }
    // The entity keeps the address of c, so the holder must stay where it was built.
    HeldCharacter(const HeldCharacter&) = delete;
    HeldCharacter& operator=(const HeldCharacter&) = delete;

    Character c;
};

}  // namespace chartest
