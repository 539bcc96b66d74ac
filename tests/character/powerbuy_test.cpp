// Buying and owning powers over invented definitions: availability and specialisation, buying
// with stacking caps, grants of auto-issue, reward and class powers, usability at the combat
// level, trading tests, bought slots and slotting from a template.
#include "character/powerbuy.h"

#include <gtest/gtest.h>

#include <string>

#include "character/boost.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/schedules.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "system/timing.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::Reports;
using chartest::TestWorld;

// Each set named here must have a block in kSets under the same full name. The fixture gives its
// class the first four categories, so buying all class powers doesn't reach Temporary_Powers or
// Boosts.
constexpr char kCategories[] = R"(
PowerCategory Ravo_Primary
{
	PowerSets Ravo_Primary.Kindle
}
PowerCategory Ravo_Secondary
{
	PowerSets Ravo_Secondary.Bulwark
}
PowerCategory Pool
{
	PowerSets Pool.Vaulting
}
PowerCategory Epic
{
	PowerSets Epic.Zephyr
}
PowerCategory Temporary_Powers
{
	PowerSets Temporary_Powers.Temporary_Powers Temporary_Powers.Accolades
}
PowerCategory Boosts
{
	PowerSets Boosts.Qiro
}
)";

// Available runs parallel to Powers, one level for each: Spark 0, Flare 5, Blaze 9, Glow 0,
// PrEsTiGe_Glint 20, Ember_Rite 100. Inserting a power in the middle of Powers therefore needs a
// level at the same place, or the later ones shift.
constexpr char kSets[] = R"(
PowerSet Ravo_Primary.Kindle
{
	Name Kindle
	Powers Ravo_Primary.Kindle.Spark Ravo_Primary.Kindle.Flare Ravo_Primary.Kindle.Blaze Ravo_Primary.Kindle.Glow Ravo_Primary.Kindle.PrEsTiGe_Glint Ravo_Primary.Kindle.Ember_Rite
	Available 0 5 9 0 20 100
}
PowerSet Ravo_Secondary.Bulwark
{
	Name Bulwark
	Powers Ravo_Secondary.Bulwark.Brace Ravo_Secondary.Bulwark.Guard_Wall
	SpecializeAt 10
}
PowerSet Pool.Vaulting
{
	Name Vaulting
	Powers Pool.Vaulting.Hop
	SetBuyRequires 0
	SetBuyRequiresFailedText "Vaulting is closed to you"
}
PowerSet Epic.Zephyr
{
	Name Zephyr
	Powers Epic.Zephyr.Squall Epic.Zephyr.Gust
	Available 30 30
}
PowerSet Temporary_Powers.Temporary_Powers
{
	Name Temporary_Powers
	Shared 1
	Powers Temporary_Powers.Temporary_Powers.Vezo_Charm Temporary_Powers.Temporary_Powers.Vezo_Token Temporary_Powers.Temporary_Powers.Vezo_Lantern Temporary_Powers.Temporary_Powers.Vezo_Hourglass Temporary_Powers.Temporary_Powers.Vezo_Drift Temporary_Powers.Temporary_Powers.Vezo_Pair Temporary_Powers.Temporary_Powers.Vezo_Plain Temporary_Powers.Temporary_Powers.Vezo_Never
}
PowerSet Temporary_Powers.Accolades
{
	Name Accolades
	Powers Temporary_Powers.Accolades.Kelu_Medal
}
PowerSet Boosts.Qiro
{
	Name Qiro
	Powers Boosts.Qiro.Qiro_Acc Boosts.Qiro.Qiro_Dmg Boosts.Qiro.Qiro_Self
}
)";

// A requirement of 0 fails and one of 1 passes, which lets a definition be closed or open whatever
// the character is. The Vezo powers differ in which budget they stack (charges, usage time,
// lifetime or in-game lifetime) and in whether they name a cap for it, so changing a number here
// changes the sums worked out in the tests below.
constexpr char kPowers[] = R"(
Power Ravo_Primary.Kindle.Spark
{
	Name Spark
	Type kClick
	BoostsAllowed 7 8
	MaxBoosts 3
	Tradeable true
}
Power Ravo_Primary.Kindle.Flare
{
	Name Flare
	Type kClick
	ModesRequired 3 7
	ModesDisallowed 5
}
Power Ravo_Primary.Kindle.Blaze
{
	Name Blaze
	Type kAuto
	AutoIssue true
}
Power Ravo_Primary.Kindle.Glow
{
	Name Glow
	Type kAuto
	AutoIssue true
	AutoIssueSaveLevel true
	Tradeable true
}
Power Ravo_Primary.Kindle.PrEsTiGe_Glint
{
	Name PrEsTiGe_Glint
	Type kClick
	BuyRequires 0
}
Power Ravo_Primary.Kindle.Ember_Rite
{
	Name Ember_Rite
	Type kClick
}
Power Ravo_Secondary.Bulwark.Brace
{
	Name Brace
	Type kToggle
	ForceLevelBought 4
	IgnoreLevelBought true
}
Power Ravo_Secondary.Bulwark.Guard_Wall
{
	Name Guard_Wall
	Type kToggle
	BuyRequires 0
}
Power Pool.Vaulting.Hop
{
	Name Hop
	Type kClick
}
Power Epic.Zephyr.Squall
{
	Name Squall
	Type kClick
	BuyRequires 0
}
Power Epic.Zephyr.Gust
{
	Name Gust
	Type kClick
	BuyRequires 1
	MaxBoosts 10
	BoostsAllowed 7
}
Power Temporary_Powers.Temporary_Powers.Vezo_Charm
{
	Name Vezo_Charm
	Type kClick
	StackingUsage true
	NumCharges 3
}
Power Temporary_Powers.Temporary_Powers.Vezo_Token
{
	Name Vezo_Token
	Type kClick
	StackingUsage true
	NumCharges 2
	MaxNumCharges -4
}
Power Temporary_Powers.Temporary_Powers.Vezo_Lantern
{
	Name Vezo_Lantern
	Type kToggle
	StackingUsage true
	UsageTime 30
	MaxUsageTime 45
}
Power Temporary_Powers.Temporary_Powers.Vezo_Hourglass
{
	Name Vezo_Hourglass
	Type kClick
	StackingUsage true
	Lifetime 60
}
Power Temporary_Powers.Temporary_Powers.Vezo_Drift
{
	Name Vezo_Drift
	Type kClick
	StackingUsage true
	LifetimeInGame 100
	MaxLifetimeInGame 150
}
Power Temporary_Powers.Temporary_Powers.Vezo_Pair
{
	Name Vezo_Pair
	Type kClick
	NumAllowed 2
	StackingUsage true
	NumCharges 1
	MaxNumCharges 5
}
Power Temporary_Powers.Temporary_Powers.Vezo_Plain
{
	Name Vezo_Plain
	Type kClick
	NumCharges 3
}
Power Temporary_Powers.Temporary_Powers.Vezo_Never
{
	Name Vezo_Never
	Type kClick
	NumAllowed 0
	StackingUsage true
	NumCharges 1
}
Power Temporary_Powers.Accolades.Kelu_Medal
{
	Name Kelu_Medal
	Type kClick
}
Power Boosts.Qiro.Qiro_Acc
{
	Name Qiro_Acc
	Type kBoost
	BoostsAllowed 7
}
Power Boosts.Qiro.Qiro_Dmg
{
	Name Qiro_Dmg
	Type kBoost
	BoostsAllowed 9
}
Power Boosts.Qiro.Qiro_Self
{
	Name Qiro_Self
	Type kBoost
	BoostsAllowed 8
	BoostUsePlayerLevel true
}
)";

// Looks up a definition by its short name. A power outside Temporary_Powers.Temporary_Powers needs
// a row in the table; without one its name is searched for in that default set.
const BasePower* def(const std::string& name) {
    static const char* const kSetsOf[][2] = {
        {"Spark", "Ravo_Primary.Kindle"},      {"Flare", "Ravo_Primary.Kindle"},
        {"Blaze", "Ravo_Primary.Kindle"},      {"Glow", "Ravo_Primary.Kindle"},
        {"PrEsTiGe_Glint", "Ravo_Primary.Kindle"}, {"Ember_Rite", "Ravo_Primary.Kindle"},
        {"Brace", "Ravo_Secondary.Bulwark"},   {"Guard_Wall", "Ravo_Secondary.Bulwark"},
        {"Hop", "Pool.Vaulting"},              {"Squall", "Epic.Zephyr"},
        {"Gust", "Epic.Zephyr"},               {"Kelu_Medal", "Temporary_Powers.Accolades"},
        {"Qiro_Acc", "Boosts.Qiro"},           {"Qiro_Dmg", "Boosts.Qiro"},
        {"Qiro_Self", "Boosts.Qiro"},
    };
    std::string set = "Temporary_Powers.Temporary_Powers";
    for (const auto& s : kSetsOf) {
        if (name == s[0]) set = s[1];
    }
    return LivePowers::power((set + "." + name).c_str());
}

// Loads the definitions afresh for each test and holds two characters of one class. Most tests use
// the critter, which is exempt from the availability check on purchases; the player is there for
// that check and as a second owner.
class Buying : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chareval_Init(); }
    void SetUp() override {
        // One schedule entry at level 0 gives a power that takes enhancements one free slot. The
        // schedule is global, so TearDown destroys the list; otherwise the next test would start
        // with two entries.
        eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 0);
        cls.pchName = "Ravoni_Blaster";
        cls.pcat[kClassCategory_Primary] = LivePowers::category("Ravo_Primary");
        cls.pcat[kClassCategory_Secondary] = LivePowers::category("Ravo_Secondary");
        cls.pcat[kClassCategory_Pool] = LivePowers::category("Pool");
        cls.pcat[kClassCategory_Epic] = LivePowers::category("Epic");
    }
    void TearDown() override { eaiDestroy(&g_Schedules.powers.piFreeBoostSlotsOnPower); }

    static PowerSet* own(Character& c, const char* set) {
        return character_OwnPowerSet(LivePowers::set(set), &c);
    }
    // Every purchase through buy() passes here, so a test need not give the character the set
    // beforehand.
    static PowerSet* setOf(Character& c, const BasePower* power) {
        return character_OwnPowerSet(power->psetParent, &c);
    }
    // Buys into the power's own set; the granted flag in *granted.
    static Power* buy(Character& c, const BasePower* power, bool* granted = nullptr) {
        // Stands in when the caller doesn't ask for the flag, so character_BuyPowerEx gets a valid
        // pointer either way.
        bool flag = false;
        return character_BuyPowerEx(&c, setOf(c, power), power, granted ? granted : &flag, 0,
                                    nullptr);
    }

    // The order of these members matters. Definitions, world and class are built before the
    // characters that point to them, and because members are destroyed in reverse, they also
    // outlive them.
    LivePowers powers{kCategories, kSets, kPowers};
    TestWorld world;
    CharacterClass cls{};
    Entity* critterEnt = world.add(false);
    Entity* playerEnt = world.add(true);
    // The characters receive the address of cls before SetUp fills in its categories, so they see
    // them only because the same object is filled in place.
    HeldCharacter critter{critterEnt, &cls};
    HeldCharacter player{playerEnt, &cls};
};

TEST_F(Buying, APowerBoughtAgainStacksWithinItsCaps) {
    Character& c = critter.c;
    // The two "before" values are written into the first purchase, then the same power is bought
    // again. Vezo_Charm goes from 1 + 3 = 4 down to its cap of 3, Vezo_Token from 2 + 2 = 4 down
    // to the 2 of one purchase, and Vezo_Lantern from 30 + 30 = 60 down to 45.
    const struct {
        const char* power;
        int chargesBefore;
        float usageBefore;
        bool granted;
        int charges;
        float usage;
        // Stacking in-game life lowers the age instead of raising the lifetime. Another 100 s
        // would take Vezo_Drift's age to -100, but 150 s left of a lifetime of 100 allows no less
        // than 100 - 150 = -50.
        float inGameAge;
    } cases[] = {
        {"Vezo_Charm", 3, 0, true, 3, 0, 0},     // a cap of 0 is the charges one purchase gives
        {"Vezo_Charm", 1, 0, true, 3, 0, 0},
        {"Vezo_Token", 2, 0, true, 2, 0, 0},     // a negative cap counts as 0
        {"Vezo_Lantern", 0, 30, true, 0, 45, 0},
        {"Vezo_Drift", 0, 0, true, 0, 0, -50},   // 150 s of in-game life left at most
        {"Vezo_Plain", 3, 0, false, 3, 0, 0},    // does not stack: nothing given
    };
    for (const auto& t : cases) {
        const BasePower* power = def(t.power);
        bool granted = false;
        Power* first = buy(c, power, &granted);
        ASSERT_NE(first, nullptr) << t.power;
        EXPECT_TRUE(granted);
        first->iChargesLeft = t.chargesBefore;
        first->fUsageLeft = t.usageBefore;
        // The first purchase counted as a list change, so the counter is cleared to watch the
        // second one alone.
        c.powersChanged = 0;
        // Starts as the opposite of the expected answer, so the check below fails if the purchase
        // never writes the flag.
        granted = !t.granted;
        // The owned instance comes back even when nothing was given, as for Vezo_Plain, so only
        // the flag tells a caller whether the purchase had an effect.
        EXPECT_EQ(buy(c, power, &granted), first) << t.power;
        EXPECT_EQ(granted, t.granted) << t.power;
        EXPECT_EQ(character_CountOwnedPower(&c, power), 1) << t.power;
        EXPECT_EQ(first->iChargesLeft, t.charges) << t.power;
        EXPECT_FLOAT_EQ(first->fUsageLeft, t.usage) << t.power;
        EXPECT_FLOAT_EQ(first->fInGameAge, t.inGameAge) << t.power;
        EXPECT_EQ(c.powersChanged, 0) << t.power;  // stacking changes no power list
        // Leaves the next row a clean start: Vezo_Charm appears twice and must be a first purchase
        // each time.
        character_RemovePower(&c, power);
        EXPECT_EQ(character_OwnsPower(&c, power), nullptr);
    }
}

TEST_F(Buying, AStackedLifetimeKeepsAtMostItsCapOfLifeLeft) {
    Character& c = critter.c;
    const BasePower* hourglass = def("Vezo_Hourglass");
    Power* p = buy(c, hourglass);
    ASSERT_NE(p, nullptr);
    const int64_t now = int64_t(timerServerSecondsSince2000());
    p->iCreatedAt = int32_t(now - 10);  // 50 s left
    // Another 60 s on top of the 50 left would be 110, above the cap of 60. The purchase itself
    // still goes through below and is cut to the cap, so a false answer here doesn't mean that
    // buying fails.
    EXPECT_FALSE(character_CanStackPower(&c, hourglass));
    EXPECT_EQ(buy(c, hourglass), p);
    // Life left is creation time plus lifetime minus now, so stacking moves the creation time
    // forward. The lower bound of 58 leaves room for the clock to tick between the calls.
    const int64_t left = int64_t(p->iCreatedAt) + 60 - int64_t(timerServerSecondsSince2000());
    EXPECT_LE(left, 60);
    EXPECT_GE(left, 58);

    // Nearly spent, another purchase fits the cap.
    p->iCreatedAt = int32_t(now - 100);
    // At 100 s old the 60 s are used up, and even counted from zero another 60 just reaches the
    // cap.
    EXPECT_TRUE(character_CanStackPower(&c, hourglass));

    // A lifetime beyond what 32 bits of seconds hold stays inside them.
    const_cast<BasePower*>(hourglass)->fLifetime = 4e9f;
    // 4e9 s is more than the 2147483647 a signed 32-bit creation time can hold, so the sum has to
    // be limited before it is stored. The changed definition lasts only for this test, since the
    // fixture loads its own.
    EXPECT_EQ(buy(c, hourglass), p);
}

TEST_F(Buying, NumAllowedBoundsTheInstancesBeforeStacking) {
    Character& c = critter.c;
    const BasePower* pair = def("Vezo_Pair");
    Power* first = buy(c, pair);
    EXPECT_TRUE(character_CanStackPower(&c, pair));  // fewer than allowed
    // The power stacks, yet with one of two allowed instances owned the purchase makes a new one;
    // stacking begins only when the allowance is full.
    Power* second = buy(c, pair);
    ASSERT_NE(second, first);
    EXPECT_EQ(character_CountOwnedPower(&c, pair), 2);
    // The new charge goes to the second instance, 1 + 1 = 2 within the cap of 5, and the first
    // keeps its 1.
    EXPECT_EQ(buy(c, pair), second);  // onto the last instance
    EXPECT_EQ(second->iChargesLeft, 2);
    EXPECT_EQ(first->iChargesLeft, 1);

    // Nothing may be owned and there is nothing to stack onto.
    bool granted = true;
    // The flag comes in as true and must be written to false. That differs from a purchase refused
    // because the power isn't open to the player, which leaves the flag as it was.
    EXPECT_EQ(buy(c, def("Vezo_Never"), &granted), nullptr);
    EXPECT_FALSE(granted);
}

TEST_F(Buying, CanStackAnswersTheNextPurchaseWithoutChangingAnything) {
    Character& c = critter.c;
    EXPECT_FALSE(character_CanStackPower(nullptr, def("Vezo_Charm")));
    EXPECT_FALSE(character_CanStackPower(&c, nullptr));
    EXPECT_TRUE(character_CanStackPower(&c, def("Vezo_Charm")));  // not owned
    Power* charm = buy(c, def("Vezo_Charm"));
    EXPECT_FALSE(character_CanStackPower(&c, def("Vezo_Charm")));  // 3 + 3 above the cap 3
    charm->iChargesLeft = 0;
    // With no charges left, 0 + 3 reaches the cap of 3 exactly, and reaching the cap is allowed.
    EXPECT_TRUE(character_CanStackPower(&c, def("Vezo_Charm")));
    EXPECT_EQ(charm->iChargesLeft, 0);
    buy(c, def("Vezo_Plain"));
    // True here doesn't promise a gain: a second purchase of this power gives nothing and clears
    // the granted flag, as the stacking test shows.
    EXPECT_TRUE(character_CanStackPower(&c, def("Vezo_Plain")));  // not a stacking power
    Power* lantern = buy(c, def("Vezo_Lantern"));
    EXPECT_FALSE(character_CanStackPower(&c, def("Vezo_Lantern")));  // 30 + 30 above 45
    lantern->fUsageLeft = 15;
    // 15 + 30 = 45 is exactly the cap.
    EXPECT_TRUE(character_CanStackPower(&c, def("Vezo_Lantern")));
    Power* drift = buy(c, def("Vezo_Drift"));
    EXPECT_FALSE(character_CanStackPower(&c, def("Vezo_Drift")));  // 200 s above 150
    drift->fInGameAge = 60;
    // An age of 60 leaves 40 s of the 100, and 40 + 100 = 140 stays below 150.
    EXPECT_TRUE(character_CanStackPower(&c, def("Vezo_Drift")));
}

TEST_F(Buying, APlayerOfAccessLevelZeroBuysOnlyWhatIsOpenToItSavePrestigePowers) {
    Character& p = player.c;
    p.level = 2;
    bool granted = true;
    // At level 2 Flare is refused before ownership or stacking comes into play, which is why the
    // return is null and the flag is never written.
    EXPECT_EQ(buy(p, def("Flare"), &granted), nullptr);  // open from level 5
    EXPECT_TRUE(granted);  // a refusal leaves the flag alone
    // The stacking question applies the same availability check, so it answers false although the
    // player owns no Flare at all.
    EXPECT_FALSE(character_CanStackPower(&p, def("Flare")));
    // Open from level 20 and its BuyRequires fail, but its name begins with "prestige".
    EXPECT_NE(buy(p, def("PrEsTiGe_Glint")), nullptr);
    EXPECT_EQ(buy(p, def("Squall")), nullptr);  // BuyRequires fail (and open from 30)

    // An access level of 1 is enough to lift the check; the player is still at level 2.
    world.at(playerEnt).facts.accessLevel = 1;
    EXPECT_NE(buy(p, def("Flare")), nullptr);
    // Same level and same power, so the critter passes only because the check is for players.
    critter.c.level = 2;
    EXPECT_NE(buy(critter.c, def("Flare")), nullptr);
}

TEST_F(Buying, ANewPowerIsTakenAtItsForcedOrAvailableLevelWithItsFreeSlots) {
    Character& c = critter.c;
    // Differs from the levels 4 and 9 in the definitions, so a wrong source for the level taken
    // shows up. Glow is Available at 0 yet records 12, because AutoIssueSaveLevel keeps the
    // character's level.
    c.level = 12;
    const struct {
        const char* power;
        int levelTaken;
    } cases[] = {
        {"Spark", 12},  // the character's level
        {"Brace", 4},   // ForceLevelBought
        {"Blaze", 9},   // auto-issue: the set's Available level
        {"Glow", 12},   // auto-issue keeping the level
    };
    for (const auto& t : cases) {
        // Cleared for each row, so the 1 expected below is the change from this purchase alone.
        c.powersChanged = 0;
        Power* p = buy(c, def(t.power));
        ASSERT_NE(p, nullptr) << t.power;
        EXPECT_EQ(p->iLevelTaken, t.levelTaken) << t.power;
        EXPECT_EQ(c.powersChanged, 1) << t.power;
    }
    // One free slot from the schedule, for a power that takes enhancements.
    EXPECT_EQ(eaSize(&character_OwnsPower(&c, def("Spark"))->ppSlots), 1);
}

TEST_F(Buying, AutoIssuePowersOfOwnedSetsAreGrantedUpToTheLevel) {
    Character& c = critter.c;
    // The grant looks only at sets the character already owns, so an empty Kindle set is enough to
    // bring in its auto-issue powers.
    own(c, "Ravo_Primary.Kindle");
    c.level = 8;
    character_GrantAutoIssuePowers(&c);
    EXPECT_NE(character_OwnsPower(&c, def("Glow")), nullptr);
    EXPECT_EQ(character_OwnsPower(&c, def("Blaze")), nullptr);  // open from level 9
    EXPECT_EQ(character_OwnsPower(&c, def("Spark")), nullptr);  // not auto-issue
    c.level = 9;
    character_GrantAutoIssuePowers(&c);
    // A repeat at the same level must find both powers owned and add no second copy, so the grant
    // can be run again at any time.
    character_GrantAutoIssuePowers(&c);
    EXPECT_EQ(character_CountOwnedPower(&c, def("Blaze")), 1);
    EXPECT_EQ(character_CountOwnedPower(&c, def("Glow")), 1);
}

TEST_F(Buying, APowerIsUsableAtTheCombatLevelWhenBoughtAtMostFiveLevelsAboveIt) {
    Character& c = critter.c;
    c.level = 29;
    Power* spark = buy(c, def("Spark"));
    Power* brace = buy(c, def("Brace"));  // ignores its level bought
    Power* charm = buy(c, def("Vezo_Charm"));  // temporary
    Power* medal = buy(c, def("Kelu_Medal"));  // temporary, but an accolade
    // All four get the same level, so the outcomes differ only by the kind of power. At combat
    // level 19 the limit is 19 + 5 = 24 and a power taken at 29 is out of reach; at 24 the limit
    // is 29 and it just fits.
    for (Power* p : {spark, brace, charm, medal}) p->iLevelTaken = 29;
    const struct {
        const Power* power;
        int combatLevel;
        bool usable;
    } cases[] = {
        {spark, 19, false}, {spark, 24, true}, {brace, 19, true},
        {charm, 19, true},  {medal, 19, false}, {medal, 24, true},
    };
    for (const auto& t : cases) {
        c.combatLevel = t.combatLevel;
        EXPECT_EQ(character_IsPowerUsableAtCombatLevel(&c, t.power), t.usable)
            << t.power->pDefinition->pchName << " at " << t.combatLevel;
    }
    // Never above the level itself.
    c.combatLevel = 40;
    // The five levels of leeway would allow up to 40 + 5 = 45, but the character's own level of 28
    // is the lower limit, and spark was taken at 29.
    c.level = 28;
    EXPECT_FALSE(character_IsPowerUsableAtCombatLevel(&c, spark));
}

TEST_F(Buying, ModesAllowAPowerWithOneRequiredModeOnAndNoDisallowedOne) {
    Character& c = critter.c;
    const BasePower* flare = def("Flare");  // requires 3 or 7, disallows 5
    EXPECT_FALSE(character_ModesAllowPower(&c, flare));
    character_AddMode(&c, 7);
    EXPECT_TRUE(character_ModesAllowPower(&c, flare));
    // Mode 7 is still on, so a disallowed mode outweighs a required one.
    character_AddMode(&c, 5);
    EXPECT_FALSE(character_ModesAllowPower(&c, flare));
    EXPECT_TRUE(character_ModesAllowPower(&c, def("Spark")));  // no modes named
}

TEST_F(Buying, SetsAndPowersAreOpenByLevelSpecialisationAndRequirements) {
    Character& c = critter.c;
    const BasePowerSet* bulwark = LivePowers::set("Ravo_Secondary.Bulwark");
    const BasePowerSet* zephyr = LivePowers::set("Epic.Zephyr");
    const BasePowerSet* vaulting = LivePowers::set("Pool.Vaulting");
    // The character's level is well above 10, so the refusal at 9 below comes from the level
    // passed in: these calls judge the argument, not the character.
    c.level = 30;
    EXPECT_FALSE(character_IsPowerSetAvailable(9, nullptr, bulwark, &c));  // specialises at 10
    EXPECT_TRUE(character_IsPowerSetAvailable(10, nullptr, bulwark, &c));
    EXPECT_FALSE(character_CanSpecializeInPowerSet(bulwark, &c, 9));
    EXPECT_TRUE(character_CanSpecializeInPowerSet(bulwark, &c, 10));
    EXPECT_TRUE(powerset_SpecializeRequiresPass(bulwark, &c));
    EXPECT_FALSE(powerset_SpecializeRequiresPass(zephyr, &c));  // no SpecializeAt

    const char* failed = nullptr;
    // On a failed set requirement the pointer is set to the set's own SetBuyRequiresFailedText,
    // for showing to the player. The calls above pass null, so the text is optional.
    EXPECT_FALSE(character_IsPowerSetAvailable(c.level, &failed, vaulting, &c));
    EXPECT_STREQ(failed, "Vaulting is closed to you");
    // This overload uses the character's own level. One power that is open is enough for the set:
    // Squall's requirement fails, but Gust passes at level 30.
    EXPECT_TRUE(character_IsPowerSetAvailable(zephyr, &c));  // Gust's requirement passes
    c.level = 29;
    EXPECT_FALSE(character_IsPowerSetAvailable(zephyr, &c));  // both open from level 30

    c.level = 4;
    EXPECT_FALSE(character_IsPowerAvailable(&c, def("Flare")));
    c.level = 5;
    EXPECT_TRUE(character_IsPowerAvailable(&c, def("Flare")));
    EXPECT_FALSE(character_IsPowerAvailable(&c, def("Guard_Wall")));

    // Buying now tests the specialisation and the requirement, not Available.
    EXPECT_FALSE(character_CanBuyPowerNow(def("Brace"), &c, 9));
    EXPECT_TRUE(character_CanBuyPowerNow(def("Brace"), &c, 10));
    // Takes the level from the character, now 5, so Bulwark's SpecializeAt of 10 is not met; the
    // any-level variant on the next line leaves that test out.
    EXPECT_FALSE(character_CanBuyPowerAtLevel(def("Brace"), &c));
    EXPECT_TRUE(character_CanBuyPowerAnyLevel(def("Brace"), &c));
    // Passes at level 5 although Ember_Rite's Available is 100.
    EXPECT_TRUE(character_CanBuyPowerAtLevel(def("Ember_Rite"), &c));
    EXPECT_FALSE(character_CanBuyPowerAnyLevel(def("Guard_Wall"), &c));
    EXPECT_FALSE(character_CanBuyPowerNow(nullptr, &c, 10));
    buy(c, def("Brace"));
    EXPECT_FALSE(character_CanBuyPowerAnyLevel(def("Brace"), &c));  // owned
}

TEST_F(Buying, RewardPowersAddTheirSetAndCopiesCarryTheSourcesState) {
    Character& c = critter.c;
    Power* gust = character_AddRewardPower(def("Gust"), &c);
    ASSERT_NE(gust, nullptr);
    EXPECT_NE(character_FindPowerSet(&c, LivePowers::set("Epic.Zephyr")), nullptr);
    // Gust allows one instance and doesn't stack, so nothing is given and the result is null.
    // buy() would return the owned instance here, so the two can't be swapped without changing
    // what callers see.
    EXPECT_EQ(character_AddRewardPower(def("Gust"), &c), nullptr);  // nothing granted

    Power* source = buy(player.c, def("Vezo_Charm"));
    // These values differ from what a fresh purchase would hold (3 charges and a creation time of
    // now), so finding them on the copy proves that they came from the source.
    source->iChargesLeft = 2;
    source->fUsageLeft = 4.5f;
    source->fInGameAge = 12;
    source->iCreatedAt = 777;
    source->iUseValue = 31;
    EXPECT_TRUE(character_AddRewardPowerCopy(source, &c));
    const Power* copy = character_OwnsPower(&c, def("Vezo_Charm"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->iChargesLeft, 2);
    EXPECT_FLOAT_EQ(copy->fUsageLeft, 4.5f);
    EXPECT_FLOAT_EQ(copy->fInGameAge, 12);
    EXPECT_EQ(copy->iCreatedAt, 777);
    EXPECT_EQ(copy->iUseValue, 31);

    // Created before the calls below so that it is there to collect the messages they report.
    Reports reports;
    EXPECT_EQ(character_AddRewardPower(nullptr, &c), nullptr);
    EXPECT_EQ(character_AddRewardPower(def("Gust"), nullptr), nullptr);
    EXPECT_FALSE(character_AddRewardPowerCopy(nullptr, &c));
    EXPECT_TRUE(reports.saw("character_AddRewardPower() received a null BasePower!"));
    EXPECT_TRUE(reports.saw("character_AddRewardPower() received a null Character!"));
}

TEST_F(Buying, TradingNeedsAnIdleTradeablePowerAndRoomAtTheReceiver) {
    Character& c = critter.c;
    Power* spark = buy(c, def("Spark"));
    Power* flare = buy(c, def("Flare"));  // not tradeable
    Power* glow = buy(c, def("Glow"));    // a tradeable auto power
    EXPECT_TRUE(power_IsTradeable(&c, spark));
    EXPECT_FALSE(power_IsTradeable(&c, flare));
    EXPECT_FALSE(power_IsTradeable(nullptr, spark));
    // Each condition is tried alone and undone before the next: first a running timer, then the
    // active state.
    spark->fTimer = 1;
    EXPECT_FALSE(power_IsTradeable(&c, spark));
    spark->fTimer = 0;
    spark->bActive = 1;
    EXPECT_FALSE(power_IsTradeable(&c, spark));
    // Being active blocks a click power but not an auto power, so Glow stays tradeable while spark
    // in the same state does not.
    glow->bActive = 1;
    EXPECT_TRUE(power_IsTradeable(&c, glow));
    spark->bActive = 0;

    Character& receiver = player.c;
    EXPECT_TRUE(character_CanReceiveTradedPower(&receiver, spark));
    // Spark allows one instance, so owning it closes the receiver to the trade, though the same
    // question was answered with true a moment before.
    buy(receiver, def("Spark"));
    EXPECT_FALSE(character_CanReceiveTradedPower(&receiver, spark));  // holds its one allowed
}

TEST_F(Buying, TheClassPowersAreBoughtUpToAvailableLevel99) {
    Character& c = critter.c;
    EXPECT_FALSE(character_OwnsAllClassPowers(&c));
    // Goes past requirements and levels: Guard_Wall, Squall and PrEsTiGe_Glint have failing
    // requirements, Hop's whole set is closed, and all are owned afterwards.
    character_BuyAllClassPowers(&c);
    EXPECT_TRUE(character_OwnsAllClassPowers(&c));
    for (const char* name : {"Spark", "Flare", "Blaze", "Glow", "PrEsTiGe_Glint", "Brace",
                             "Guard_Wall", "Hop", "Squall", "Gust"})
        EXPECT_NE(character_OwnsPower(&c, def(name)), nullptr) << name;
    // The ownership test above is true without this power, so it uses the same limit of 99 as the
    // purchase. The two must stay in step, or a character could never count as complete.
    EXPECT_EQ(character_OwnsPower(&c, def("Ember_Rite")), nullptr);  // Available 100
    const PowerSet* kindle = character_FindPowerSet(&c, LivePowers::set("Ravo_Primary.Kindle"));
    ASSERT_NE(kindle, nullptr);
    EXPECT_EQ(kindle->iLevelTaken, c.level);

    // The class iterator walks the four categories and stops after them.
    ClassCategoryIter iter;
    int walked = 0;
    // The first call sets up the iterator, so it needs no initial values. After the last category
    // it returns null, and goes on doing so when asked again.
    for (const PowerCategory* k = character_FirstCategory(&iter, &c); k;
         k = character_NextCategory(&iter))
        ++walked;
    EXPECT_EQ(walked, kClassCategory_Count);
    EXPECT_EQ(character_NextCategory(&iter), nullptr);
    EXPECT_EQ(character_CategoryAt(&c, 2), LivePowers::category("Pool"));
}

TEST_F(Buying, TheClassPurchaseStopsAt999PowerEntries) {
    Character& c = player.c;
    PowerSet* filler = own(c, "Temporary_Powers.Accolades");
    // Null entries are enough because the limit counts places in the lists, not real powers. The
    // set lies outside the class categories, so the purchase has no reason to touch it.
    for (int i = 0; i < 999; ++i) eaPush(&filler->ppPowerList, static_cast<Power*>(nullptr));
    character_BuyAllClassPowers(&c);
    EXPECT_EQ(character_OwnsPower(&c, def("Spark")), nullptr);
}

TEST_F(Buying, PowersAreFoundByPositionAndIdAndRemovedOnlyFromTheirOwner) {
    Character& c = critter.c;
    const_cast<BasePower*>(def("Spark"))->crcFullName = 1101;  // loading computes them
    const_cast<BasePower*>(def("Flare"))->crcFullName = 2202;
    Power* spark = buy(c, def("Spark"));
    // A position is a pair, the set's index and the power's index within that set. An index past
    // the end or below zero gives null rather than a report.
    const int set = spark->pOwnerSet->iIndex;
    EXPECT_EQ(character_GetPowerAt(&c, set, spark->iIndex), spark);
    EXPECT_EQ(character_GetPowerAt(&c, set, 99), nullptr);
    EXPECT_EQ(character_GetPowerAt(&c, -1, 0), nullptr);
    // Both parts must match: the same unique id with Flare's number finds nothing, which protects
    // against an id that now belongs to another power.
    EXPECT_EQ(character_OwnsPowerByUID(&c, spark->idUnique, def("Spark")->crcFullName), spark);
    EXPECT_EQ(character_OwnsPowerByUID(&c, spark->idUnique, def("Flare")->crcFullName), nullptr);
    {
        Reports reports;
        EXPECT_EQ(character_OwnsPowerByUID(nullptr, 1, 0), nullptr);
        EXPECT_TRUE(reports.saw("character_OwnsPowerByUID() received a null Character!"));
    }

    Power* theirs = buy(player.c, def("Spark"));
    // The result is the power that is still there. For the wrong character it comes back
    // untouched; after a real removal it is null, and the old pointer shouldn't be used again.
    EXPECT_EQ(power_RemoveFromCharacter(theirs, &c), theirs);
    EXPECT_EQ(character_OwnsPower(&player.c, def("Spark")), theirs);
    EXPECT_EQ(power_RemoveFromCharacter(spark, &c), nullptr);
    EXPECT_EQ(character_OwnsPower(&c, def("Spark")), nullptr);
    character_RemovePower(&player.c, def("Spark"));
    EXPECT_EQ(character_OwnsPower(&player.c, def("Spark")), nullptr);
}

TEST_F(Buying, BoughtSlotsStopAtFiveAndAtMaxBoosts) {
    Character& c = critter.c;
    Power* spark = buy(c, def("Spark"));  // MaxBoosts 3, one free slot
    // Only bought slots can be removed, and the single slot here came free from the schedule.
    EXPECT_FALSE(power_RemoveBoostSlot(spark));
    EXPECT_TRUE(power_AddBoostSlot(spark));
    EXPECT_TRUE(power_AddBoostSlot(spark));
    // One free slot and two bought ones fill MaxBoosts 3. iExtraSlots counts the bought ones
    // alone, so it reads 2 while the array holds 3.
    EXPECT_FALSE(power_AddBoostSlot(spark));
    EXPECT_EQ(spark->iExtraSlots, 2);
    EXPECT_EQ(eaSize(&spark->ppSlots), 3);

    c.level = 30;
    Power* gust = buy(c, def("Gust"));  // MaxBoosts 10
    // Five bought slots and the free one make 6, still under MaxBoosts 10, so here the limit on
    // bought slots is what stops the next one.
    for (int i = 0; i < kPowerBoostSlotsBoughtMax; ++i) EXPECT_TRUE(power_AddBoostSlot(gust));
    EXPECT_FALSE(power_AddBoostSlot(gust));
    EXPECT_EQ(eaSize(&gust->ppSlots), 6);
    EXPECT_TRUE(power_RemoveBoostSlot(gust));
    EXPECT_EQ(gust->iExtraSlots, 4);
    EXPECT_EQ(eaSize(&gust->ppSlots), 5);
}

TEST_F(Buying, ATemplateSlotsWhatFitsIntoConsecutiveSlotsAndTheGlobalList) {
    Character& c = critter.c;
    Power* spark = buy(c, def("Spark"));  // takes types 7 and 8
    // Each entry is a boost, a level offset and a number of combines. The base level passed below
    // is 10, so the entries give 10 - 20 = -10, which is dropped, then 12, 7 and 10.
    const PowerBoostTemplateEntry slots[] = {
        {def("Qiro_Dmg"), 0, 0},    // type 9: does not fit
        {def("Qiro_Acc"), -20, 0},  // below level 0
        {def("Qiro_Acc"), 2, 0},
        {def("Qiro_Self"), 7, 0},   // the player's level: the offset alone
        {def("Qiro_Acc"), 0, 2},
    };
    const PowerBoostTemplateEntry globals[] = {{def("Qiro_Acc"), 1, 3}, {def("Qiro_Dmg"), 0, 0}};
    const PowerBoostTemplate boosts{slots, 5, globals, 2};
    power_SlotBoostsFromTemplate(spark, &boosts, 10);
    // Spark had one slot and now has three, so slotting makes the slots it needs. Skipped entries
    // leave no gap: the third entry lands in slot 0.
    ASSERT_EQ(eaSize(&spark->ppSlots), 3);
    const struct {
        const char* name;
        int level, combines;
    } expected[] = {{"Qiro_Acc", 12, 0}, {"Qiro_Self", 7, 0}, {"Qiro_Acc", 10, 2}};
    for (int i = 0; i < 3; ++i) {
        const Boost* b = spark->ppSlots[i];
        ASSERT_NE(b, nullptr) << i;
        EXPECT_STREQ(b->ppowBase->pchName, expected[i].name);
        EXPECT_EQ(b->iLevel, expected[i].level) << i;
        EXPECT_EQ(b->iNumCombines, expected[i].combines) << i;
        EXPECT_EQ(b->idx, i);
    }
    ASSERT_EQ(eaSize(&spark->ppGlobalList), 1);
    // Offset 1 on base level 10 gives 11. The template asks for 3 combines, but boosts in the
    // global list are created with none.
    EXPECT_EQ(spark->ppGlobalList[0]->iLevel, 11);
    EXPECT_EQ(spark->ppGlobalList[0]->iNumCombines, 0);
    // Slotting again replaces what the slots held; the character's end frees every boost.
    power_SlotBoostsFromTemplate(spark, &boosts, 10);
    EXPECT_EQ(eaSize(&spark->ppSlots), 3);
    // The slots are refilled, but the global list is only added to: Qiro_Acc goes in a second
    // time, so each further call makes the list longer.
    EXPECT_EQ(eaSize(&spark->ppGlobalList), 2);
}

}  // namespace
