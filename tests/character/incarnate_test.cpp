// Incarnate slots: progress and the owned bit from the slot badges' state words, the slot sets
// and their powers by shown or internal name, and the owned, in-use and slotted powers.
#include "character/incarnate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "character/charlinks.h"
#include "entity/entservices.h"
#include "charfixtures.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

constexpr char kCategories[] = R"(
PowerCategory Incarnate
{
	PowerSets Incarnate.Alpha Incarnate.Destiny
}
)";
constexpr char kSets[] = R"(
PowerSet Incarnate.Alpha
{
	Name Alpha
	Powers Incarnate.Alpha.Nura_Core Incarnate.Alpha.Nura_Edge Incarnate.Alpha.Vesk_Core
}
PowerSet Incarnate.Destiny
{
	Name Destiny
	Powers Incarnate.Destiny.Lumo
}
)";
constexpr char kPowers[] = R"(
Power Incarnate.Alpha.Nura_Core
{
	Name Nura_Core
	DisplayName "Bright Nura"
	Type kAuto
}
Power Incarnate.Alpha.Nura_Edge
{
	Name Nura_Edge
	DisplayName "Bright Nura"
	Type kAuto
}
Power Incarnate.Alpha.Vesk_Core
{
	Name Vesk_Core
	DisplayName "Vesk Core"
	Type kAuto
}
Power Incarnate.Destiny.Lumo
{
	Name Lumo
	Type kClick
}
)";

// The player's badge array as the movement code keeps it: Alpha's badge owned with progress
// 5000, Destiny's not owned with progress 1234; no other slot badge is known.
uint32_t g_alphaWord = kBadgeOwnedBit | 5000u;
uint32_t g_destinyWord = 1234u;
const Entity* g_badgeHolder = nullptr;

class Incarnate : public ::testing::Test {
protected:
    void SetUp() override {
        saved = entSvcMovement();
        EntMovementServices move = saved;
        move.badgeWord = [](const Entity* ent, const char* name, uint32_t* word) {
            if (ent != g_badgeHolder) return false;
            const std::string badge = name;
            if (badge == "IncarnateAlphaSlot") *word = g_alphaWord;
            else if (badge == "IncarnateDestinySlot") *word = g_destinyWord;
            else return false;
            return true;
        };
        entSvcSetMovement(move);
        g_badgeHolder = e;
        world.at(e).hasPlayer = true;
    }
    void TearDown() override { entSvcSetMovement(saved); }
    Power* own(const char* fullName) {
        const BasePower* base = LivePowers::power(fullName);
        return powerset_AddPower(base, character_OwnPowerSet(base->psetParent, &held.c), 0,
                                 nullptr);
    }

    LivePowers live{kCategories, kSets, kPowers};
    TestWorld world;
    Entity* e = world.add(true);
    HeldCharacter held{e};
    EntMovementServices saved;
};

TEST_F(Incarnate, SlotsReadTheirBadgesStateWord) {
    const struct {
        int slot;
        float progress;
        bool unlocked;
    } cases[] = {
        {0, 0.5f, true},     // the top bit and 5000 in the low bits
        {1, 0.1234f, false},
        {2, 0.0f, false},    // no badge of that name
        {10, 0.0f, false},
        {-1, 0.0f, false},
    };
    for (const auto& k : cases) {
        EXPECT_FLOAT_EQ(incarnate_SlotProgress(k.slot, e), k.progress) << k.slot;
        EXPECT_EQ(incarnate_SlotUnlocked(k.slot, e), k.unlocked) << k.slot;
    }
    EXPECT_TRUE(incarnate_AlphaUnlocked(e));
    // Bits above the progress's 20 do not count as progress.
    g_destinyWord = 0x40000000u | 0xfffffu;
    EXPECT_FLOAT_EQ(incarnate_SlotProgress(1, e), float(0xfffff) * 0.0001f);
    EXPECT_FALSE(incarnate_SlotUnlocked(1, e));
    g_destinyWord = 1234u;

    // Without player data nothing is open.
    world.at(e).hasPlayer = false;
    EXPECT_FALSE(incarnate_SlotUnlocked(0, e));
    EXPECT_FLOAT_EQ(incarnate_SlotProgress(0, e), 0.0f);
    EXPECT_FALSE(incarnate_AlphaUnlocked(nullptr));
    // Another player's badges are not the own player's.
    Entity* other = world.add(true);
    world.at(other).hasPlayer = true;
    EXPECT_FALSE(incarnate_SlotUnlocked(0, other));

    EXPECT_STREQ(incarnate_SlotSetName(9), "Omega");
    EXPECT_STREQ(incarnate_SlotBadgeName(5), "IncarnateJudgementSlot");
    EXPECT_EQ(incarnate_SlotSetName(10), nullptr);
    EXPECT_FLOAT_EQ(minFloat(2.0f, -1.0f), -1.0f);
}

TEST_F(Incarnate, SetsAndPowersByShownOrInternalName) {
    EXPECT_EQ(incarnate_GetSlotSet(0), LivePowers::set("Incarnate.Alpha"));
    EXPECT_EQ(incarnate_GetSlotSet(2), nullptr);  // not loaded
    EXPECT_EQ(incarnate_GetSlotSet(10), nullptr);
    const struct {
        int slot;
        const char* name;
        const char* found;  // full name, or null
    } cases[] = {
        {0, "bright nura", "Incarnate.Alpha.Nura_Edge"},  // the last shown so
        {0, "VESK_CORE", "Incarnate.Alpha.Vesk_Core"},    // internal name
        {0, "Lumo", nullptr},                             // in another slot's set
        {1, "Lumo", "Incarnate.Destiny.Lumo"},
        {0, nullptr, nullptr},
        {10, "Lumo", nullptr},
    };
    for (const auto& k : cases) {
        const BasePower* want = k.found ? LivePowers::power(k.found) : nullptr;
        EXPECT_EQ(incarnate_FindPower(k.slot, k.name), want) << k.slot << " " << (k.name ? k.name : "null");
    }
}

TEST_F(Incarnate, OwnedInUseAndSlottedPowers) {
    const BasePower* core = LivePowers::power("Incarnate.Alpha.Nura_Core");
    EXPECT_FALSE(incarnate_OwnsPower(e, core));
    EXPECT_EQ(incarnate_GetSlottedPower(0, e), nullptr);  // the set is not owned

    Power* vesk = own("Incarnate.Alpha.Vesk_Core");
    Power* owned = own("Incarnate.Alpha.Nura_Core");
    EXPECT_EQ(incarnate_OwnedPower(e, core), owned);
    EXPECT_TRUE(incarnate_OwnsPowerNamed("Nura_Core", 0, e));
    EXPECT_FALSE(incarnate_OwnsPowerNamed("Bright Nura", 0, e));  // shown name: Nura_Edge
    EXPECT_EQ(incarnate_OwnsPowerByName("Vesk Core", 0, e), vesk);
    EXPECT_EQ(incarnate_OwnsPowerByName("Vesk Core", 10, e), nullptr);

    // The first of the set's powers, in the set's order, owned and in use.
    EXPECT_EQ(incarnate_GetSlottedPower(0, e), owned);
    EXPECT_TRUE(incarnate_PowerInUseByFullName("Nura_Core", 0, e));
    owned->bDisabled = 1;  // as the server's power state sets it
    EXPECT_FALSE(incarnate_PowerInUse(e, core));
    EXPECT_FALSE(incarnate_PowerInUseByFullName("Nura_Core", 0, e));
    EXPECT_EQ(incarnate_GetSlottedPower(0, e), vesk);
    vesk->bDisabled = 1;
    EXPECT_EQ(incarnate_GetSlottedPower(0, e), nullptr);

    // A locked slot has nothing slotted or in use, even with its set's power owned.
    own("Incarnate.Destiny.Lumo");
    EXPECT_TRUE(incarnate_OwnsPowerNamed("Lumo", 1, e));
    EXPECT_EQ(incarnate_GetSlottedPower(1, e), nullptr);
    EXPECT_FALSE(incarnate_PowerInUseByFullName("Lumo", 1, e));
    EXPECT_EQ(incarnate_GetSlottedPower(10, e), nullptr);
    EXPECT_FALSE(incarnate_PowerInUseByFullName("Nura_Core", 10, e));
    EXPECT_EQ(incarnate_OwnedPower(nullptr, core), nullptr);
    EXPECT_EQ(incarnate_OwnedPower(e, nullptr), nullptr);
}

}  // namespace
