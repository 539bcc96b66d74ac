// Power presentation: crafted and tradeable enhancements, area factors and radii, the
// power-inventory listing, icons through the texture services, theme effects and tints (also
// a pet's, through its creator's power), and replacement names.
#include "character/powerdisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "character/replacepowernames.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::Reports;
using chartest::TestWorld;

// The rows pin the name test down to a prefix match that ignores case and includes the underscore:
// "Crafted_" alone is enough, "craftedQuenti" lacks the underscore, and the prefix does not count
// further inside a name. A power with a null name and a null power both answer false.
TEST(PowerDisplay, CraftedNamesAndTradeableEnhancements) {
    const struct {
        const char* name;
        bool crafted;
    } cases[] = {
        {"crafted_Quenti_Acc", true}, {"CRAFTED_Quenti_Acc", true}, {"Crafted_", true},
        {"crafte_Quenti_Acc", false}, {"craftedQuenti", false},     {"Quenti_crafted_", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        BasePower p{};
        // The name is borrowed from the table and never freed here; everything else in the power
        // stays zero, so the name alone decides the answer.
        p.pchName = c.name;
        EXPECT_EQ(boostNameIsCrafted(&p), c.crafted) << (c.name ? c.name : "(null)");
    }
    EXPECT_FALSE(boostNameIsCrafted(nullptr));
    BasePower p{};
    // A zeroed definition has the flag at 0, so this checks the "not tradeable" answer before the
    // flag is set.
    EXPECT_FALSE(basePower_IsBoostTradeable(&p));
    p.bBoostTradeable = 1;
    EXPECT_TRUE(basePower_IsBoostTradeable(&p));
    EXPECT_FALSE(basePower_IsBoostTradeable(nullptr));
}

// In the rows where the area counts, the factor starts at 1 plus 0.15 per unit of radius: a sphere
// of 20 gives 1 + 3 = 4, a full-circle cone of 60 gives 1 + 9 = 10. A narrower cone loses a share
// for each degree missing from 360, so 90 degrees loses 270 of them. Main-target-only powers and
// the character and location areas stay at 1.
TEST(PowerDisplay, AreaFactorsAndEffectiveRadii) {
    const struct {
        EffectArea area;
        float radius, arcDegrees;
        bool mainTargetOnly;
        float factor;
    } cases[] = {
        // 1 + 9 - 270 x 0.0220002
        {kEffectArea_Cone, 60, 90, false, 4.059946f},
        {kEffectArea_Cone, 60, 360, false, 10.0f},
        {kEffectArea_Sphere, 20, 0, false, 4.0f},
        {kEffectArea_Sphere, 20, 0, true, 1.0f},
        {kEffectArea_Cone, 60, 90, true, 1.0f},
        {kEffectArea_Character, 20, 0, false, 1.0f},
        {kEffectArea_Location, 20, 0, false, 1.0f},
    };
    for (const auto& c : cases) {
        BasePower p{};
        p.eEffectArea = c.area;
        p.fRadius = c.radius;
        // The factor takes the arc in radians, as it stands in a loaded definition, while the
        // table is written in degrees: 90 becomes about 1.5708.
        p.fArc = c.arcDegrees * 3.14159265f / 180.0f;
        p.bProcMainTargetOnly = c.mainTargetOnly;
        // The arc has been through a rounded conversion and single-precision arithmetic, so the
        // result is compared with a small absolute tolerance and not for equality.
        EXPECT_NEAR(basePower_AreaFactor(&p), c.factor, 2e-5) << c.area << " " << c.arcDegrees;
    }
    EXPECT_FLOAT_EQ(basePower_AreaFactor(nullptr), 1.0f);

    // Range and radius strengths get different values so that using the wrong one shows. A cone's
    // radius scales with the range strength, 40 x 1.5 = 60, and a sphere's with the radius
    // strength, 40 x 0.5 = 20.
    CharacterAttributes strength{};
    strength.fRange = 1.5f;
    strength.fRadius = 0.5f;
    BasePower cone{};
    cone.eEffectArea = kEffectArea_Cone;
    cone.fRadius = 40;
    BasePower sphere = cone;
    sphere.eEffectArea = kEffectArea_Sphere;
    EXPECT_FLOAT_EQ(basePower_EffectiveRadius(&cone, &strength), 60.0f);
    EXPECT_FLOAT_EQ(basePower_EffectiveRadius(&sphere, &strength), 20.0f);
}

// One set and one power of hand-made definitions, owned (or not) by a character.
struct Listing {
    BasePowerSet baseSet{};
    BasePower base{};
    Character c{};
    PowerSet owned{};
    Power power{};

    // Links the objects upwards: power to definition to base set, and power to owned set to
    // character. The character's own lists stay empty until own() runs, so an unowned listing
    // still has a complete power to ask about. The links are addresses of this object's members,
    // so a copy would still point into the original.
    Listing() {
        base.psetParent = &baseSet;
        owned.pDefinition = &baseSet;
        owned.pOwner = &c;
        power.pDefinition = &base;
        power.pOwnerSet = &owned;
    }
    // The lists hold pointers to members of this object, so the arrays themselves are all there is
    // to release.
    ~Listing() {
        eaDestroy(&owned.ppPowerList);
        eaDestroy(&c.powerSets);
    }
    // Adds the downward links, from character to set and from set to power. Calling it twice would
    // list the same set and power twice.
    void own() {
        eaPush(&owned.ppPowerList, &power);
        eaPush(&c.powerSets, &owned);
    }
};

// A set value of Never, Always, IfUsable or IfOwned settles the question alone, whatever the power
// says: IfUsable on the set lists a usable power marked Never and hides an unusable one marked
// Always. Default, or a value outside the enumeration, passes the question to the power. An
// unknown value on the power itself hides it.
TEST(PowerDisplay, TheSetsListingRuleComesFirstThenThePowersOwn) {
    constexpr auto Never = kShowPowerSetting_Never, Default = kShowPowerSetting_Default,
                   Always = kShowPowerSetting_Always, IfUsable = kShowPowerSetting_IfUsable,
                   IfOwned = kShowPowerSetting_IfOwned;
    const struct {
        ShowPowerSetting set, power;
        bool owned, usable;
        bool listed;
    } cases[] = {
        {Never, Always, true, true, false},
        {Always, Never, false, false, true},
        {IfUsable, Never, true, true, true},
        {IfUsable, Always, true, false, false},
        {IfOwned, Never, true, false, true},
        {IfOwned, Always, false, false, false},
        {Default, Default, false, false, true},
        {Default, Always, false, false, true},
        {Default, IfOwned, true, false, true},  // listed only for the owner
        {Default, IfOwned, false, false, false},
        {Default, IfUsable, true, true, true},
        {Default, IfUsable, true, false, false},
        {Default, Never, true, true, false},
        {ShowPowerSetting(9), Always, false, false, true},  // an unknown set value defers
        {Default, ShowPowerSetting(9), true, true, false},
    };
    for (const auto& c : cases) {
        // A fresh listing per row keeps ownership from one row out of the next.
        Listing l;
        l.baseSet.eShowInInventory = c.set;
        l.base.eShowInInventory = c.power;
        l.power.bUsable = c.usable;
        if (c.owned) l.own();
        // The power's links name l.c as its owner even in the unowned rows, so asking for l.c
        // would count as owning it. Those rows ask for a character with no sets instead.
        Character stranger{};
        const Character* asking = c.owned ? &l.c : &stranger;
        EXPECT_EQ(power_ShowInInventory(asking, &l.power), c.listed)
            << c.set << " " << c.power << " " << c.owned << c.usable;
        // This form gets a definition instead of an owned power, so ownership and usability have
        // to be found through the lists of l.c. In unowned rows those lists are empty, which is
        // why l.c can be passed in both cases.
        EXPECT_EQ(basePower_ShowInInventory(&l.c, &l.base), c.listed)
            << c.set << " " << c.power << " " << c.owned << c.usable;
    }
}

// Fixture for icons, themes and tints: two texture services are replaced by fakes, and a player
// and a pet each hold a character that the tests fill with powers and customisations.
class Themes : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from the services in force and replaces two entries, so the rest keep working for
        // the world and the characters.
        CharServices services = charServices();
        services.defaultTexture = [] { return fake(0); };
        // Counts each request by name and returns whatever s_answer holds at that moment, so a
        // test can change what the atlas has between two calls. A null name is counted under an
        // empty key because std::string cannot be built from null.
        services.atlasLoadTexture = [](const char* name) {
            ++s_loads[name ? name : ""];
            return s_answer;
        };
        charSetServices(services);
        s_loads.clear();
        s_answer = fake(1);
        // Icons found by an earlier test would otherwise be served from the cache, and neither the
        // counts nor the answers here would hold.
        basePower_ClearIconCache();
    }
    void TearDown() override { basePower_ClearIconCache(); }

    // Turns an element's address into a texture handle that is compared but never read through.
    // Element 0 plays the default texture; n must stay within the four elements.
    static AtlasTex* fake(intptr_t n) { return reinterpret_cast<AtlasTex*>(&s_textures[n]); }
    // The player owns Scorch and Sear; the pet, made by Sear, owns Scorch.
    Power* give(Character& c, const char* set, const char* power) {
        PowerSet* owned = character_OwnPowerSet(LivePowers::set(set), &c);
        return powerset_AddPower(LivePowers::power(power), owned, 0, nullptr);
    }
    // Stores a choice whose secondary red is one above the primary, so a test can tell the two
    // colours apart: tint 40 gives 40 and 41.
    void customise(Entity* e, const BasePower* p, const char* token, uint8_t tint) {
        TestWorld::at(e).customisations.push_back(
            {p, token, {tint, tint, tint, 255}, {uint8_t(tint + 1), 0, 0, 255}});
    }

    static inline int s_textures[4];
    static inline std::map<std::string, int> s_loads;
    static inline AtlasTex* s_answer = nullptr;

    // Declaration order matters: the definitions must be live before scorch and sear are looked
    // up, and each entity must exist before the character it holds. Destruction runs in reverse,
    // so the characters go before the world and the definitions.
    LivePowers powers;
    TestWorld world;
    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");
    const BasePower* sear = LivePowers::power("Arcane_Blast.Flame.Sear");
    Entity* playerEnt = world.add(true);
    HeldCharacter player{playerEnt};
    Entity* petEnt = world.add();
    HeldCharacter pet{petEnt};
};

// A null power gives the default texture without a load. Scorch is asked for twice and loaded
// once. Sear first gets the default, which is not kept, so the second ask loads again and the
// third comes from the cache: 1 + 2 = 3 loads.
TEST_F(Themes, IconsAreCachedButADefaultTextureIsAskedForAgain) {
    EXPECT_EQ(basePower_GetIconTexture(nullptr), fake(0));
    EXPECT_EQ(basePower_GetIconTexture(scorch), fake(1));
    EXPECT_EQ(basePower_GetIconTexture(scorch), fake(1));
    EXPECT_EQ(s_loads[""], 1);
    s_answer = fake(0);  // the atlas has nothing for Sear yet
    EXPECT_EQ(basePower_GetIconTexture(sear), fake(0));
    s_answer = fake(2);
    EXPECT_EQ(basePower_GetIconTexture(sear), fake(2));
    EXPECT_EQ(basePower_GetIconTexture(sear), fake(2));
    EXPECT_EQ(s_loads[""], 3);
}

TEST_F(Themes, ATokenSelectsTheLastMatchingThemeAndNoneSelectsTheDefinitionsOwn) {
    // The lines below index both themes, so the test stops here if the count is different.
    ASSERT_EQ(eaSize(&scorch->ppCustomFX), 2);
    const PowerFX* ember = &scorch->ppCustomFX[0]->fx;
    const PowerFX* frost = &scorch->ppCustomFX[1]->fx;
    EXPECT_STREQ(scorch->ppCustomFX[1]->pchToken, "Frost");
    const struct {
        const char* token;
        const PowerFX* fx;
    } cases[] = {
        {"Ember", ember}, {"FROST", frost},     {"none", &scorch->fx},
        {"NONE", &scorch->fx}, {nullptr, &scorch->fx}, {"Glacier", &scorch->fx},
    };
    // Tokens match without regard to case. "None", a null token and a token no theme has all lead
    // to the definition's own effects and never to null.
    for (const auto& c : cases)
        EXPECT_EQ(basePower_GetFXForToken(scorch, c.token), c.fx) << (c.token ? c.token : "null");
}

TEST_F(Themes, OwnedPowersPlayTheirOwnersChoiceAndAPetPlaysItsCreators) {
    Power* playerScorch = give(player.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Scorch");
    Power* playerSear = give(player.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Sear");
    customise(playerEnt, scorch, "Ember", 40);
    customise(playerEnt, sear, "Frost", 70);
    // Sear needs a theme of its own for its token to be reported; Gale below shows what happens
    // without one, even with a choice stored.
    ASSERT_EQ(eaSize(&sear->ppCustomFX), 1);
    EXPECT_STREQ(power_GetCustomToken(playerScorch), "Ember");
    EXPECT_STREQ(power_GetCustomToken(playerSear), "Frost");
    // Gale has no themes of its own: no token to ask for.
    Power* gale = give(player.c, "Epic.Storm", "Epic.Storm.Gale");
    customise(playerEnt, gale->pDefinition, "Ember", 90);
    EXPECT_EQ(power_GetCustomToken(gale), nullptr);
    EXPECT_EQ(power_GetCustomFX(playerScorch), &scorch->ppCustomFX[0]->fx);
    TintPair tints = power_GetTints(playerScorch);
    EXPECT_EQ(tints.primary[0], 40);
    EXPECT_EQ(tints.secondary[0], 41);

    // The pet was made by Sear; its Scorch follows the player's Sear: token Frost, Sear's tints.
    world.at(petEnt).owner = world.ref(playerEnt);
    // The pet records the definition that made it, not the player's owned power; the lookup goes
    // up to the owner and finds the matching power there.
    pet.c.creatingPower = sear;
    Power* petScorch = give(pet.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Scorch");
    EXPECT_EQ(character_FindCreatorPower(&pet.c), playerSear);
    // The token comes from the player's choice for Sear and is looked up among Scorch's themes, so
    // Frost at index 1 plays. The player's own choice for Scorch, Ember with tint 40, has no say
    // for the pet.
    EXPECT_EQ(power_GetCustomFX(petScorch), &scorch->ppCustomFX[1]->fx);
    tints = power_GetTints(petScorch);
    EXPECT_EQ(tints.primary[0], 70);

    // A "None" choice plays the definition's tints.
    world.at(playerEnt).customisations[0].token = "None";
    tints = power_GetTints(playerScorch);
    EXPECT_EQ((std::vector<int>{tints.primary[0], tints.primary[1], tints.primary[2]}),
              (std::vector<int>{200, 100, 50}));
    EXPECT_EQ(tints.secondary[2], 30);

    // Without a set or owner: the all-zero pair.
    Power* loose = power_Create(scorch);
    tints = power_GetTints(loose);
    EXPECT_EQ(tints.primary[0] + tints.primary[3] + tints.secondary[0], 0);
    power_Destroy(loose);
}

// The walk goes from pet to middle to player, and each part below breaks or bends that chain in
// one place.
TEST_F(Themes, ABrokenOrLoopingOwnerChainFindsNoCreatorPower) {
    Power* playerSear = give(player.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Sear");
    pet.c.creatingPower = sear;
    Power* petScorch = give(pet.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Scorch");
    Entity* middle = world.add();
    world.at(petEnt).owner = world.ref(middle);
    world.at(middle).owner = world.ref(playerEnt);
    EXPECT_EQ(character_FindCreatorPower(&pet.c), playerSear);  // up to the top

    // With the middle entity gone its reference leads nowhere, so the player above it can no
    // longer be reached and the result is null.
    world.at(middle).gone = true;
    EXPECT_EQ(character_FindCreatorPower(&pet.c), nullptr);
    // Restored so that the next result comes from the ring alone.
    world.at(middle).gone = false;

    // The server's references may form a ring: the walk stops and the pet plays its own.
    world.at(middle).owner = world.ref(petEnt);
    EXPECT_EQ(character_FindCreatorPower(&pet.c), nullptr);
    EXPECT_EQ(power_GetCustomFX(petScorch), &scorch->fx);
    const TintPair tints = power_GetTints(petScorch);
    EXPECT_EQ(tints.primary[0], 200);

    // A pet of pets owning each other's creating powers: the tint walk stops at a repeat.
    HeldCharacter other{middle};
    other.c.creatingPower = scorch;
    Power* otherScorch = give(other.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Scorch");
    give(other.c, "Arcane_Blast.Flame", "Arcane_Blast.Flame.Sear");
    // Without owners each entity is the top of its own chain. The other character was made by
    // Scorch and owns Scorch, so its creator power is the very power being asked about; following
    // it again would never end, and the definition's tint of 200 is the answer.
    world.at(petEnt).owner = 0;
    world.at(middle).owner = 0;
    EXPECT_EQ(character_FindCreatorPower(&other.c), otherScorch);  // itself at the top
    EXPECT_EQ(power_GetTints(otherScorch).primary[0], 200);
}

// Replacement names as the client loads them: from the cache in a game folder.
class ReplaceNames : public vtrtest::GameFolder {
protected:
    void TearDown() override {
        // The names are global and loading keeps what is already there, so entries left behind
        // would leak into the next test and stop its own load.
        replacePowerNames_Clear(&g_ReplacePowerNames);
        GameFolder::TearDown();
    }
    // Parses the text into records and writes them as the binary cache. It has to run before the
    // names are loaded, and its assertions end this helper, not the calling test.
    void writeCache(const char* text) {
        ReplacePowerNames names{};
        ASSERT_TRUE(ParserReadText(text, ParseReplacePowerNames, &names));
        std::filesystem::create_directories(dir.file("data/bin"));
        const std::string path = "/" + dir.file("data/bin/replacepowernames.bin");
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), ParseReplacePowerNames, &names,
                                          nullptr, 0));
        // Frees what the parser allocated; from here on the names exist in the file alone.
        StructClearFields(ParseReplacePowerNames, &names);
    }
    LivePowers powers;
};

TEST_F(ReplaceNames, APowerStandsInOnlyWhenBothItsSetAndItsNameWereReplaced) {
    writeCache(R"(
PowerSet
	Old Flame
	New Ward
End
PowerSet
	Old flame
	New Flame
End
Power
	Old Scorch
	New Sear
End
Power
	Old Sear
	New Cinder
End
Power
	Old Bound
	New Combat_Jumping
End
)");
    start();
    load_ReplacePowerNames();
    // Two entries match Flame without regard to case. The first leads to Ward and the second to
    // Flame, and the second wins, so powers in this set stay in it.
    EXPECT_STREQ(replacePowerNames_FindSet("FLAME"), "Flame");  // the later entry
    EXPECT_STREQ(replacePowerNames_FindPower("scorch"), "Sear");
    EXPECT_EQ(replacePowerNames_FindSet("Leaping"), nullptr);
    EXPECT_EQ(replacePowerNames_FindPower(nullptr), nullptr);

    // Made after loading, so the counts below come from the lookups alone.
    Reports reports;
    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");
    // The set stays Flame and the name becomes Sear, which together name an existing power.
    EXPECT_EQ(basePower_Replacement(scorch), LivePowers::power("Arcane_Blast.Flame.Sear"));
    // Leaping has no entry: Bound stands for itself.
    const BasePower* bound = LivePowers::power("Pool.Leaping.Bound");
    EXPECT_EQ(basePower_Replacement(bound), bound);
    EXPECT_EQ(reports.count(), 0u);
    // Sear is renamed to Cinder, and no such power is found in Flame. The result is then null with
    // one report, unlike a power without a full replacement, which gives itself quietly.
    EXPECT_EQ(basePower_Replacement(LivePowers::power("Arcane_Blast.Flame.Sear")), nullptr);
    EXPECT_EQ(reports.count(), 1u);

    // Loaded once: a second call keeps what is there.
    std::filesystem::remove(dir.file("data/bin/replacepowernames.bin"));
    load_ReplacePowerNames();
    EXPECT_STREQ(replacePowerNames_FindPower("Scorch"), "Sear");
}

// No cache is written here. Loading leaves the table empty, and a power then stands for itself
// instead of giving null.
TEST_F(ReplaceNames, WithoutTheFileNothingIsReplaced) {
    start();
    load_ReplacePowerNames();
    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");
    EXPECT_EQ(basePower_Replacement(scorch), scorch);
    EXPECT_EQ(replacePowerNames_FindSet("Flame"), nullptr);
}

}  // namespace
