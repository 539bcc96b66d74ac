// The random character: the generator's integer and float draws, the built-in texts, the first
// power of each category with its bounded retries, the trays' 90 places and the whole build.
#include "entity/randomchar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/charfixtures.h"
#include "character/classes.h"
#include "character/crtseed.h"
#include "character/origins.h"
#include "entfixture.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "entity/tray.h"
#include "system/rand.h"

using namespace enttest;

namespace {

using chartest::LivePowers;

// Each category holds a single power set, so the set chosen for a category is known in advance and
// a test needs to steer just the draw of the power.
constexpr char kCategories[] = R"(
PowerCategory Ravi_Primary
{
	PowerSets Ravi_Primary.Kindle
}
PowerCategory Ravi_Guard
{
	PowerSets Ravi_Guard.Ward
}
PowerCategory Ravi_Secondary
{
	PowerSets Ravi_Secondary.Bulwark
}
)";
// The Available numbers pair up with the Powers by position: Spark 0, Flare 5, Glow 0, Warmth 50.
// Spark and Glow are therefore the two candidates a new character can buy from Kindle.
constexpr char kSets[] = R"(
PowerSet Ravi_Primary.Kindle
{
	Name Kindle
	Powers Ravi_Primary.Kindle.Spark Ravi_Primary.Kindle.Flare Ravi_Primary.Kindle.Glow Ravi_Primary.Kindle.Warmth
	Available 0 5 0 50
}
PowerSet Ravi_Guard.Ward
{
	Name Ward
	Powers Ravi_Guard.Ward.Shell
}
PowerSet Ravi_Secondary.Bulwark
{
	Name Bulwark
	Powers Ravi_Secondary.Bulwark.Brace
}
)";
// Brace can never be granted (none allowed).
constexpr char kPowers[] = R"(
Power Ravi_Primary.Kindle.Spark
{
	Name Spark
	Type kClick
	NumAllowed 200
}
Power Ravi_Primary.Kindle.Flare
{
	Name Flare
	Type kClick
}
Power Ravi_Primary.Kindle.Glow
{
	Name Glow
	Type kToggle
}
Power Ravi_Primary.Kindle.Warmth
{
	Name Warmth
	Type kAuto
	NumAllowed 200
}
Power Ravi_Guard.Ward.Shell
{
	Name Shell
	Type kToggle
	NumAllowed 200
}
Power Ravi_Secondary.Bulwark.Brace
{
	Name Brace
	Type kToggle
	NumAllowed 0
}
)";

// What the hooks were asked to do, in order, plus the last scales and body type handed over.
struct Calls {
    std::vector<std::string> steps;
    std::vector<float> scales;
    // Lies outside the accepted range of 0 to 2, so a build that does not set a body type fails
    // the check.
    int bodyType = -1;
};
// The hooks capture nothing and reach the current fixture's record through this pointer. It is
// valid from SetUp until TearDown sets it back to null.
Calls* g_calls = nullptr;

class RandomCharacter : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        g_calls = &calls;
        RandomCharacterHooks h;
        h.connectMap = [] { g_calls->steps.push_back("connect"); };
        h.costumeAddPowerKeys = [](Entity*) { g_calls->steps.push_back("keys"); };
        h.costumeResetParts = [](Entity*) { g_calls->steps.push_back("reset"); };
        h.costumeSetScales = [](Entity*, const float* s) {
            g_calls->steps.push_back("scales");
            // Copies the values, because the pointer is only known to be good during the call.
            g_calls->scales.assign(s, s + kRandomCharacterScales);
        };
        h.setBodyType = [](Entity*, int type) {
            g_calls->steps.push_back("body");
            g_calls->bodyType = type;
        };
        h.creatorRandomizeCostume = [](Entity*) { g_calls->steps.push_back("randomize"); };
        randomCharacter_SetHooks(h);

        // The current part hooks are kept for TearDown, and only the two tray entries are
        // replaced. This comes before entCreate, so the entity is made with the real tray
        // functions in place.
        savedParts = entParts();
        EntPartHooks parts = savedParts;
        parts.trayCreate = &tray_Create;
        parts.trayDestroy = &tray_Destroy;
        entSetPartHooks(parts);
        e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        Doubles::setControlled(e);
        cls.pchName = "Toravi";
        // Categories 0 and 1 are filled; the others stay null from the zeroed class, which the
        // test of category 2 relies on.
        cls.pcat[0] = LivePowers::category("Ravi_Primary");
        cls.pcat[1] = LivePowers::category("Ravi_Guard");
        origin.pchName = "Sulvoran";
    }
    void TearDown() override {
        Doubles::setControlled(nullptr);
        // These lists can hold the addresses of origin and cls, which are members of the fixture
        // and end with it, so the lists must not outlive the test.
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        eaDestroy(&g_CharacterClasses.ppClasses);
        randomCharacter_SetHooks(RandomCharacterHooks{});
        g_calls = nullptr;
        initClientResetForTests();
        EntTest::TearDown();
        // Restored after the base tear-down, so that tray_Destroy is still installed while the
        // base cleans up.
        entSetPartHooks(savedParts);
    }
    // The power entries of build 0's trays, in slot order: {tray, slot, set, power}.
    std::vector<std::vector<int>> trays() const {
        std::vector<std::vector<int>> out;
        for (int t = 0; t < kTrayTrays; ++t) {
            for (int s = 0; s < kTraySlots; ++s) {
                const TrayObj* obj = tray_GetObj(e->pl->tray, kTrayKind_Main, 0, t, s, false);
                // Empty places and entries that are not powers are skipped, so the result's size
                // counts placed powers. Rows carry ipowThird as a fifth value.
                if (obj && obj->type == kTrayItemType_Power)
                    out.push_back({t, s, obj->iset, obj->ipow, obj->ipowThird});
            }
        }
        return out;
    }
    // Returns what fn writes to standard output. Google Test allows one capture at a time, so fn
    // must not call printed itself.
    template <class Fn>
    static std::string printed(Fn fn) {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }

    // Built with the fixture object and thus before SetUp, which already looks up categories in
    // it.
    LivePowers live{kCategories, kSets, kPowers};
    EntPartHooks savedParts;
    Calls calls;
    Entity* e = nullptr;
    CharacterClass cls{};
    CharacterOrigin origin{};
};

TEST(RandomDraws, IntegersAndFloatsFromTheRuntimeGenerator) {
    const struct {
        // The rows fit n * draw / 32768 cut to a whole number: 3 * 10923 / 32768 is just above 1
        // and gives 1, and the top draw 32767 gives n - 1. An n of 0 yields 0.
        int n, rand, out;
    } ints[] = {{3, 0, 0}, {3, 32767, 2}, {3, 10923, 1}, {2000, 32767, 1999}, {0, 500, 0}};
    for (const auto& k : ints) {
        chartest::seedRuntimeNext(k.rand);
        EXPECT_EQ(randomInt(k.n), k.out) << k.n << " at " << k.rand;
    }
    // The top draw gives 0.999, so the upper end is not reached. For -1 to 0.5 at half range the
    // result is -1 + 1.5 * 0.5 = -0.25.
    const struct {
        float lo, hi;
        int rand;
        float out;
    } floats[] = {{0, 1, 32767, 0.999f}, {0, 1, 0, 0.0f}, {-1, 0.5f, 16384, -0.25f}};
    for (const auto& k : floats) {
        chartest::seedRuntimeNext(k.rand);
        EXPECT_NEAR(randomFloat(k.lo, k.hi), k.out, 1e-6) << k.lo << ".." << k.hi;
    }
}

TEST(RandomDraws, BuiltInTextsKeepTheirExactBytes) {
    EXPECT_STREQ(randomCharacter_Name(), "RANDOMNAME");
    const struct {
        // The lowest, middle and highest draw each pick a different text. Newline, tab and quotes
        // are part of the texts and are compared too.
        int rand;
        const char* text;
    } lines[] = {{0, "I was born to destroy newb's"},
                 {16384, "Real players bite\n\"bite me!\""},
                 {32767, "Bots are the\tway to go"}};
    for (const auto& k : lines) {
        chartest::seedRuntimeNext(k.rand);
        EXPECT_STREQ(randomCharacter_Description(), k.text);
    }
}

TEST_F(RandomCharacter, ChoosingBuysAPowerAvailableAtOnceFromAnUnownedSet) {
    Character* c = e->pchar;
    character_Create(c, e, &origin, &cls);
    // Spark and Glow are available at once; the second draw takes the second of them.
    chartest::seedRuntimeDraws([](int, int second) { return second >= 16384; });
    // Kindle is the only set to draw from, so the first draw is left free. The second lies in the
    // upper half, which selects the later of the two candidates, Glow.
    std::string out = printed([&] { EXPECT_TRUE(randomCharacter_ChoosePower(e, 0)); });
    EXPECT_EQ(out, "Cat 0: Chose powerset Kindle\nCat 0: Chose power Glow\n");
    EXPECT_NE(character_OwnsPower(c, LivePowers::power("Ravi_Primary.Kindle.Glow")), nullptr);
    EXPECT_EQ(randomCharacter_Choices().powerSet[0], 0);
    // The recorded index is the place in the whole set and not among the candidates: Glow is the
    // second candidate but the third power of Kindle, hence 2.
    EXPECT_EQ(randomCharacter_Choices().power[0], 2);

    // The set taken, no other: the choice gives up at once instead of drawing from nothing.
    out = printed([&] { EXPECT_FALSE(randomCharacter_ChoosePower(e, 0)); });
    EXPECT_EQ(out, "Cat 0: no power could be bought for the random character\n");
    // The class has no category 2, and the next line passes no entity. Both must be refused
    // instead of followed.
    EXPECT_FALSE(randomCharacter_ChoosePower(e, 2));
    EXPECT_FALSE(randomCharacter_ChoosePower(nullptr, 0));
}

TEST_F(RandomCharacter, AFailedPurchaseRetriesWithinItsBound) {
    // Swaps in the set whose single power, Brace, has NumAllowed 0, so it can be chosen but the
    // purchase fails.
    cls.pcat[1] = LivePowers::category("Ravi_Secondary");
    character_Create(e->pchar, e, &origin, &cls);
    const std::string out = printed([&] { EXPECT_FALSE(randomCharacter_ChoosePower(e, 1)); });
    // The set is owned after the first try, so no second candidate remains.
    EXPECT_EQ(out,
              "Cat 1: Chose powerset Bulwark\nCat 1: Chose power Brace\n"
              "Purchasing requested power/powerset failed\n"
              "Cat 1: no power could be bought for the random character\n");
    EXPECT_EQ(character_OwnsPower(e->pchar, LivePowers::power("Ravi_Secondary.Bulwark.Brace")),
              nullptr);
}

TEST_F(RandomCharacter, TraysTakeNinetyPowersThatAreNotAutomatic) {
    Character* c = e->pchar;
    character_Create(c, e, &origin, &cls);
    PowerSet* set = character_AddPowerSet(LivePowers::set("Ravi_Primary.Kindle"), c);
    // The index is taken from the set itself, because the character may already own sets and
    // Kindle need not be number 0.
    const int setIndex = set->iIndex;
    // 100 powers, every fifth automatic: 80 enter from this set, then the rest from a second.
    for (int i = 0; i < 100; ++i)
        powerset_AddPower(LivePowers::power(i % 5 == 4 ? "Ravi_Primary.Kindle.Warmth"
                                                       : "Ravi_Primary.Kindle.Spark"),
                          set, 0, nullptr);
    // Adds 20 more powers to the 80 that qualify, so the supply exceeds the 90 places and the
    // limit is put to the test.
    PowerSet* more = character_AddPowerSet(LivePowers::set("Ravi_Guard.Ward"), c);
    for (int i = 0; i < 20; ++i)
        powerset_AddPower(LivePowers::power("Ravi_Guard.Ward.Shell"), more, 0, nullptr);

    randomCharacter_FillTrays(e);
    const std::vector<std::vector<int>> placed = trays();
    // Stops the test on a wrong count, since the lines below index up to entry 89.
    ASSERT_EQ(placed.size(), 90u);
    int before = 0;  // the powers of sets made with the character come first
    while (before < 90 && placed[size_t(before)][2] != setIndex) ++before;
    ASSERT_LE(before, 10);
    for (int k = 0; k < 90; ++k) {
        // Places fill tray by tray, ten slots in each: entry 37 must be tray 3, slot 7.
        EXPECT_EQ(placed[size_t(k)][0], k / 10);
        EXPECT_EQ(placed[size_t(k)][1], k % 10);
        EXPECT_EQ(placed[size_t(k)][4], 0);
    }
    EXPECT_EQ(placed[size_t(before)][3], 0);
    EXPECT_EQ(placed[size_t(before + 4)][3], 5);  // power 4 is automatic
    EXPECT_EQ(placed.back()[2], more->iIndex);
    // With 80 places going to Kindle, 10 - before remain for Ward, and counting from 0 the last
    // one is 9 - before. With 3 earlier powers, 7 fit and the last has index 6.
    EXPECT_EQ(placed.back()[3], 9 - before);
    // Build 1's trays stay empty.
    EXPECT_EQ(tray_GetObjType(e->pl->tray, 1, 0, 0), 0);
}

TEST_F(RandomCharacter, TheWholeBuildInOrder) {
    eaPush(&g_CharacterOrigins.ppOrigins, &origin);
    eaDestroy(&g_CharacterClasses.ppClasses);  // the one class to choose from
    eaPush(&g_CharacterClasses.ppClasses, &cls);
    // A fixed seed makes the random build the same on each run.
    crtSrand(7);
    printed([&] { EXPECT_TRUE(initClientCreateRandomCharacter(3)); });
    // The connection must come last, when the costume and body are finished.
    EXPECT_EQ(calls.steps,
              (std::vector<std::string>{"keys", "reset", "scales", "body", "randomize", "connect"}));
    EXPECT_EQ(e->pl->playerType, 0);  // prepared as the controlled player
    EXPECT_EQ(e->pchar->characterClass, &cls);
    EXPECT_EQ(e->pchar->origin, &origin);
    // One power of each category.
    EXPECT_EQ(randomCharacter_Choices().powerSet[0], 0);
    EXPECT_EQ(randomCharacter_Choices().powerSet[1], 0);
    EXPECT_NE(character_OwnsPower(e->pchar, LivePowers::power("Ravi_Guard.Ward.Shell")), nullptr);
    EXPECT_STREQ(e->name, "RANDOMNAME");
    EXPECT_STREQ(e->strings->battleCry, "RANDOMNAME");
    EXPECT_GE(calls.bodyType, 0);
    EXPECT_LE(calls.bodyType, 2);
    ASSERT_EQ(calls.scales.size(), size_t(kRandomCharacterScales));
    EXPECT_GE(calls.scales[0], -10.0f);
    EXPECT_LE(calls.scales[0], 10.0f);
    const float p = calls.scales[1];
    // The third scale is drawn from a range one wide that follows the second: for p = -1 it is -1
    // to 0, for p = 0 it is -0.5 to 0.5, for p = 1 it is 0 to 1. The 1e-5 allows for float
    // rounding.
    const float lo = (p + 1) * 0.5f - 1;
    EXPECT_GE(calls.scales[2], lo - 1e-5f);
    EXPECT_LE(calls.scales[2], lo + 1 + 1e-5f);
    // The two bought powers, in the first two places.
    const std::vector<std::vector<int>> placed = trays();
    // One power from each of the two categories, so sets the character was created with add no
    // entries here.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1][1], 1);

    // Without origins there is nothing to draw from: no character, no connection.
    eaDestroy(&g_CharacterOrigins.ppOrigins);
    // Emptied so that the final check sees just the second attempt, which must stop before its
    // first hook.
    calls.steps.clear();
    const std::string out = printed([&] { EXPECT_FALSE(initClientCreateRandomCharacter(3)); });
    EXPECT_EQ(out, "No origins to make a random character from\n");
    EXPECT_TRUE(calls.steps.empty());
}

}  // namespace
