// The combat numbers formatter (every style, the colour states, the defence sum, the per-second
// rates) and the window's body: collapsed and expanded categories, hidden sources and the header
// and row tooltips.
#include "hud/combatnumbers.h"

#include <cstddef>
#include <string>

#include "character/attribdesc.h"
#include "character/charattribs.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "core/language/msgstore.h"
#include "hud/combatmonitor.h"
#include "hudfixture.h"
#include "movement/player.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

using hudtest::HudTest;

// A colour no state produces. Passed in before a call, it shows whether the formatter wrote the
// colour or left the caller's alone.
constexpr uint32_t kUnchanged = 0x12345678u;
constexpr int kHp = int(offsetof(CharacterAttributes, fHitPoints));
constexpr int kEnd = int(offsetof(CharacterAttributes, fEndurance));
constexpr int kDefense = int(offsetof(CharacterAttributes, fDefense));
// Element 3 of the defence types, at four bytes each, lies 12 bytes past the start of the array.
constexpr int kDefense3 = int(offsetof(CharacterAttributes, fDefenseType)) + 3 * 4;
constexpr int kRegen = int(offsetof(CharacterAttributes, fRegeneration));
constexpr int kRecovery = int(offsetof(CharacterAttributes, fRecovery));
constexpr int kRun = int(offsetof(CharacterAttributes, fSpeedRunning));
constexpr int kJump = int(offsetof(CharacterAttributes, fJumpHeight));

// One name serves as both internal and display name. Everything not set here is zero, so the state
// starts at 0 and there is no tooltip. Only the pointer to the name is stored, so the name must
// outlive the description.
AttribDescription desc(const char* name, int type, int style, int offset) {
    AttribDescription d{};
    d.pchName = name;
    d.pchDisplayName = name;
    d.eType = type;
    d.eStyle = style;
    d.iOffset = offset;
    return d;
}

class CombatNumbersTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        combatNumbersResetForTests();
        playerSetEnt(me);
        c = give(me, 0);
        // These maxima carry the expected shares: 150 of 300 hit points is 50.0%. With an
        // endurance maximum of 100, the percentage per second and the points per second come out
        // as the same number.
        c->attrMax.fHitPoints = 300;
        c->attrMax.fEndurance = 100;
        c->influence = 1234567;
        // The class's base values scale contributions but not the plain value texts. A
        // regeneration of 1 reads 1.666667%/s as a value and 0.833333%/s as a contribution, which
        // is half; recovery doubles from 1.667500 to 3.335000. A perception contribution of 0.1 on
        // a base of 500 gives 50.0 ft.
        base.fRegeneration = 0.5f;
        base.fRecovery = 2.0f;
        base.fPerceptionRadius = 500;
        eaPush(&cls.ppattrBase, &base);
        c->characterClass = &cls;
        // The main message store is global, so the current one is kept and put back in TearDown.
        before = localizedGetMainStore();
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store,
                         "\"MilesPerHour\", \"{Mph} mph\"\r\n"
                         "\"MilesPerHourPlus\", \"+{Mph} mph\"\r\n"
                         "\"HPPerSec\", \"{Rate}%/s {Hp} HP/s\"\r\n"
                         "\"EndPerSec\", \"{Rate}%/s {End} End/s\"\r\n"
                         "\"PrecisionFt\", \"{Feet} ft\"\r\n"
                         "\"PrecisionFtPlus\", \"+{Feet} ft\"\r\n"
                         "\"PercentDurationString\", \"{Pct}% time\"\r\n"
                         "\"PercentDurationStringPlus\", \"{Pct}% time\"\r\n");
        // The types decide how many digits appear: %f writes six decimals, as in 14.318182 mph,
        // and %.1f writes one, as in 80.0 ft. A change here changes the expected texts of the
        // tables below.
        msReadTypesFromMemory(store,
                              "\"MilesPerHour\" {Mph, %f}\n\"MilesPerHourPlus\" {Mph, %f}\n"
                              "\"HPPerSec\" {Rate, %f}{Hp, %f}\n\"EndPerSec\" {Rate, %f}{End, %f}\n"
                              "\"PrecisionFt\" {Feet, %.1f}\n\"PrecisionFtPlus\" {Feet, %.1f}\n"
                              "\"PercentDurationString\" {Pct, %.1f}\n\"PercentDurationStringPlus\" {Pct, %.1f}\n");
        localizedSetMainStore(store);
    }
    void TearDown() override {
        // The earlier store returns before this one is destroyed, so the main store never points
        // at freed memory.
        localizedSetMainStore(before);
        destroyMessageStore(store);
        // The index and the arrays hold addresses of fixture members, so they are emptied before
        // those members go.
        attribdesc_Clear(&g_AttribCategoryList);
        eaDestroy(&g_AttribCategoryList.ppCategories);
        eaDestroy(&category.ppAttrib);
        eaDestroy(&cls.ppattrBase);
        combatNumbersResetForTests();
        toolTipsResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    // Puts the given descriptions into one category, number 0, and builds the index over it. The
    // pointers are stored, not copies: a test may change a value afterwards and the formatter sees
    // it, but each description must live until TearDown.
    void load(std::initializer_list<AttribDescription*> ds) {
        category.pchName = "Veraviri_Defence";
        for (AttribDescription* d : ds) eaPush(&category.ppAttrib, d);
        eaPush(&g_AttribCategoryList.ppCategories, &category);
        attribdesc_Clear(&g_AttribCategoryList);
        attribdesc_BuildIndex(&g_AttribCategoryList);
    }
    // Takes the description by value, so a state the formatter writes back stays in the copy. The
    // result is copied into a string, and the null colour means none is asked for.
    std::string text(AttribDescription d, float v) { return combatNumberText(&d, c, v, nullptr); }
    std::string plus(AttribDescription d, float v) { return combatNumberContribution(&d, v, c, nullptr); }

    // The general defence and one defence type, kept for the fixture's lifetime: the index holds them.
    AttribDescription general = desc("Defense", kAttribDescType_Cur, kCombatStyle_Percent, kDefense);
    AttribDescription typed = desc("Veraviri_Smashing", kAttribDescType_Cur, kCombatStyle_Percent, kDefense3);
    Character* c = nullptr;
    CharacterClass cls{};
    CharacterAttributes base{};
    AttribCategory category{};
    MessageStore* store = nullptr;
    MessageStore* before = nullptr;
    hudtest::ReferenceScreen screen;  // windows keep their places on a screen of known size
};

// Some rows show more than their format. Influence comes from the character, not from the value 0
// passed in. A magnitude turns its sign, 2 giving -2.0, while zero stays "0.0" without a minus.
// Jump height is multiplied by four, 5 giving 20.0 ft. A strength of 1.25 in the minus-100 style
// is 25.00%. Integers are cut, not rounded: 3.9 gives 3. Regeneration of 1 is 1.666667% of 300, so
// 5 hit points per second.
TEST_F(CombatNumbersTest, EveryStyleWritesItsValueText) {
    struct Case {
        const char* name;
        int type, style, offset;
        float v;
        const char* expect;
    } cases[] = {
        {"HitPoints", kAttribDescType_Cur, kCombatStyle_None, kHp, 150, "150.00 (50.0%)"},
        {"Absorb", kAttribDescType_Cur, kCombatStyle_None, 84, 30, "30.00 (10.0%)"},
        {"Endurance", kAttribDescType_Cur, kCombatStyle_None, kEnd, 25, "25.00 (25.0%)"},
        {"Influence", kAttribDescType_Special, kCombatStyle_None, 0, 0, "1,234,567"},
        {"Veraviri_Plain", kAttribDescType_Cur, kCombatStyle_None, 0, 1.5f, "1.50"},
        {"Veraviri_Pct", kAttribDescType_Str, kCombatStyle_Percent, 0, 0.255f, "25.50%"},
        {"Veraviri_Mag", kAttribDescType_Cur, kCombatStyle_Magnitude, 0, 2, "-2.0"},
        {"Veraviri_Mag0", kAttribDescType_Cur, kCombatStyle_Magnitude, 0, 0, "0.0"},
        {"Veraviri_Far", kAttribDescType_Cur, kCombatStyle_Distance, 0, 80, "80.0 ft"},
        {"JumpHeight", kAttribDescType_Cur, kCombatStyle_Distance, kJump, 5, "20.0 ft"},
        {"Veraviri_Dmg", kAttribDescType_Str, kCombatStyle_PercentMinus100, 0, 1.25f, "25.00%"},
        {"Regeneration", kAttribDescType_Cur, kCombatStyle_PerSecond, kRegen, 1, "1.666667%/s 5.000000 HP/s"},
        {"Recovery", kAttribDescType_Cur, kCombatStyle_PerSecond, kRecovery, 1, "1.667500%/s 1.667500 End/s"},
        {"EnduranceConsumption", kAttribDescType_Cur, kCombatStyle_PerSecond, 0, 2,
         "2.000000%/s 2.000000 End/s"},
        {"SpeedRunning", kAttribDescType_Cur, kCombatStyle_Speed, kRun, 1, "14.318182 mph"},
        {"Veraviri_Hold", kAttribDescType_Res, kCombatStyle_ResistanceDuration, 0, 1, "50.0% time"},
        {"Veraviri_Times", kAttribDescType_Str, kCombatStyle_Multiply, 0, 1.5f, "1.50x"},
        {"Veraviri_Count", kAttribDescType_Cur, kCombatStyle_Integer, 0, 3.9f, "3"},
        {"Veraviri_Cost", kAttribDescType_Str, kCombatStyle_EnduranceReduction, 0, 2, "-49.99%"},
        {"Veraviri_Inv", kAttribDescType_Cur, kCombatStyle_InversePercent, 0, 0.1f, "-10.00%"},
        {"Veraviri_Inv0", kAttribDescType_Cur, kCombatStyle_InversePercent, 0, 0, "0.00%"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(text(desc(k.name, k.type, k.style, k.offset), k.v), k.expect) << k.name;
}

TEST_F(CombatNumbersTest, AZeroMaximumGivesNoShareAndAnUnnamedRateIsNotStale) {
    // With a maximum of 0 the share cannot be divided out; the text keeps the value and shows
    // 0.0%.
    c->attrMax.fHitPoints = 0;
    EXPECT_EQ(text(desc("HitPoints", kAttribDescType_Cur, kCombatStyle_None, kHp), 12), "12.00 (0.0%)");
    // The previous value's text must not stand in for a rate the formatter has no words for.
    EXPECT_EQ(text(desc("Veraviri_Pct", kAttribDescType_Str, kCombatStyle_Percent, 0), 0.5f), "50.00%");
    // Same type, style and offset as the EnduranceConsumption row above; only the name differs. An
    // unknown name falls back to the plain two decimals.
    EXPECT_EQ(text(desc("Veraviri_Rate", kAttribDescType_Cur, kCombatStyle_PerSecond, 0), 0.75f), "0.75");
}

// Colours are written as red, green, blue, alpha, so 0xFF0000FF is opaque red. State 1 is red and
// state 2 green for a percentage, and the two trade places for the magnitude and inverse styles.
// State 0 leaves the caller's colour.
TEST_F(CombatNumbersTest, ColourStatesPickTheTextColourAndFlipForMagnitudes) {
    struct Case {
        int state, style;
        uint32_t expect;
    } cases[] = {
        {0, kCombatStyle_Percent, kUnchanged},         {1, kCombatStyle_Percent, 0xFF0000FFu},
        {2, kCombatStyle_Percent, 0x00FF00FFu},        {3, kCombatStyle_Percent, 0x00DEFFFFu},
        {1, kCombatStyle_Magnitude, 0x00FF00FFu},      {2, kCombatStyle_Magnitude, 0xFF0000FFu},
        {1, kCombatStyle_InversePercent, 0x00FF00FFu}, {2, kCombatStyle_InversePercent, 0xFF0000FFu},
    };
    for (const Case& k : cases) {
        AttribDescription d = desc("Veraviri_State", kAttribDescType_Str, k.style, 0);
        d.iState = k.state;
        // Set anew for each case, or a state that writes nothing would show the colour of the case
        // before.
        uint32_t colour = kUnchanged;
        combatNumberText(&d, c, 0.5f, &colour);
        EXPECT_EQ(colour, k.expect) << "state " << k.state << " style " << k.style;
    }
}

// The formatter finds the general defence through the index, so both descriptions must be loaded.
// It adds that description's current value to the one passed in: 0.10 + 0.05 gives 15.00%, and
// -0.20 + 0.05 gives -15.00%.
TEST_F(CombatNumbersTest, ADefenceTypeAddsTheGeneralDefenceAndTurnsRedBelowZero) {
    load({&general, &typed});
    general.fVal = 0.10f;
    typed.iState = 2;
    uint32_t colour = kUnchanged;
    EXPECT_STREQ(combatNumberText(&typed, c, 0.05f, &colour), "15.00%");
    EXPECT_EQ(colour, 0x00FF00FFu);
    general.fVal = -0.20f;
    // The colour still holds green from the call before, so red here must have been written by
    // this call.
    EXPECT_STREQ(combatNumberText(&typed, c, 0.05f, &colour), "-15.00%");
    // A sum below zero changes the state in the description itself, from 2 to 1, and the colour
    // follows that new state. The description is therefore passed by address here and not through
    // text().
    EXPECT_EQ(typed.iState, 1);
    EXPECT_EQ(colour, 0xFF0000FFu);
    // Only the current defence types take the sum: a strength at the same offset does not.
    AttribDescription strength = desc("Veraviri_SmashingStr", kAttribDescType_Str, kCombatStyle_Percent, kDefense3);
    EXPECT_STREQ(combatNumberText(&strength, c, 0.05f, nullptr), "5.00%");
}

// A contribution is one source's share. Harm depends on the style: -1.5 is red for a plain value,
// but a magnitude is red at +2, shown as -2.0, and an inverse percentage is red at +0.1. Names
// matter too: "DamageType[0]" shows 0.2 as "20.00%", another name in the same style and at the
// same offset as "+20.00%".
TEST_F(CombatNumbersTest, ContributionsAreSignedAndRedWhenTheyHarm) {
    struct Case {
        const char* name;
        int style, offset;
        float v;
        const char* expect;
        bool red;
    } cases[] = {
        {"Veraviri_Plain", kCombatStyle_None, 0, 1.5f, "+1.50", false},
        {"Veraviri_Plain", kCombatStyle_None, 0, -1.5f, "-1.50", true},
        {"Veraviri_Pct", kCombatStyle_Percent, 0, -0.1f, "-10.00%", true},
        {"Veraviri_Mag", kCombatStyle_Magnitude, 0, 2, "-2.0", true},
        {"Veraviri_Mag", kCombatStyle_Magnitude, 0, -2, "+2.0", false},
        {"PerceptionRadius", kCombatStyle_Distance, 228, 0.1f, "+50.0 ft", false},
        {"JumpHeight", kCombatStyle_Distance, kJump, 2, "+8.0 ft", false},
        {"DamageType[0]", kCombatStyle_PercentMinus100, 0, 0.2f, "20.00%", false},
        {"Veraviri_Dmg", kCombatStyle_PercentMinus100, 0, 0.2f, "+20.00%", false},
        {"Regeneration", kCombatStyle_PerSecond, kRegen, 1, "0.833333%/s 2.500000 HP/s", false},
        {"Recovery", kCombatStyle_PerSecond, kRecovery, 1, "3.335000%/s 3.335000 End/s", false},
        {"SpeedRunning", kCombatStyle_Speed, kRun, -1, "+-14.318182 mph", true},
        {"Veraviri_Hold", kCombatStyle_ResistanceDuration, 0, 1, "-50.0% time", false},
        {"Veraviri_Times", kCombatStyle_Multiply, 0, -0.5f, "-0.50x", true},
        {"Veraviri_Count", kCombatStyle_Integer, 0, 2.5f, "2", false},
        {"Veraviri_Cost", kCombatStyle_EnduranceReduction, 0, 1, "-49.99%", false},
        {"Veraviri_Cost", kCombatStyle_EnduranceReduction, 0, -1, "+0.00%", false},
        {"Veraviri_Inv", kCombatStyle_InversePercent, 0, 0.1f, "-10.00%", true},
    };
    for (const Case& k : cases) {
        // The state stays 0 in these cases, so the red comes from the value and its style and not
        // from iState.
        AttribDescription d = desc(k.name, kAttribDescType_Str, k.style, k.offset);
        uint32_t colour = kUnchanged;
        EXPECT_STREQ(combatNumberContribution(&d, k.v, c, &colour), k.expect) << k.name << " " << k.v;
        // A contribution that does no harm must leave the caller's colour untouched.
        EXPECT_EQ(colour, k.red ? 0xFF0000FFu : kUnchanged) << k.name << " " << k.v;
    }
}

// The body returns the height it used, so the sums tell which lines were laid out. Collapsed it is
// 24; expanded with sources, 109; with the sources hidden, 79.
TEST_F(CombatNumbersTest, TheBodyShowsHeadersOnlyUntilExpandedAndSourcesUnlessHidden) {
    BasePower power{};
    power.pchDisplayName = "Veraviri_Shield";
    AttribContribution source{&power, nullptr, 0.1f, 0, 0, 1};
    load({&general, &typed});
    // Added after the load, which empties the received lists; taken off again before the fixture's.
    eaPush(&typed.ppContributers, &source);
    EXPECT_FLOAT_EQ(combatNumbersBody(0, 0, 200, 1, 1, c), 24);
    combatNumbersSetExpanded(0, true);
    // Header 24 + 15; the general defence 20; the typed one 20 with its source and the defence line.
    EXPECT_FLOAT_EQ(combatNumbersBody(0, 0, 200, 1, 1, c), 24 + 15 + 20 + 20 + 15 + 15);
    combatNumbersSetHidePowerSources(true);
    // Hiding takes away both 15-unit lines, the power's and the general defence's under the typed
    // row, and leaves the rows.
    EXPECT_FLOAT_EQ(combatNumbersBody(0, 0, 200, 1, 1, c), 24 + 15 + 20 + 20);
    // The source and its power are locals of this test, so the list must let go of them before the
    // test returns.
    eaDestroy(&typed.ppContributers);
}

// The tip under the mouse at (dx, dy) from window 86's origin once the tooltips have picked one;
// empty when none qualifies.
std::string tipUnder(float dx, float dy) {
    // The window's real place is read back on each call, so the same offsets work after the window
    // has moved.
    float wx = 0, wy = 0;
    windowGetDims(kWdwCombatNumbers, &wx, &wy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const float x = wx + dx, y = wy + dy;
    // The mouse takes whole pixels, so the fractions of x and y are dropped here but kept for the
    // area check below.
    mouseSetFrameForTests(nullptr, 0, int(x), int(y));
    updateToolTips();
    const ToolTip* t = toolTipCurrent();
    // With nothing qualifying the last pick stays current: it counts only while its area holds the mouse.
    const bool over = t && t->area[0] <= x && x < t->area[2] && t->area[1] <= y && y < t->area[3];
    return over && t->key ? t->key : "";
}

TEST_F(CombatNumbersTest, HeaderAndRowTipsAreNamedByTheirKeysAndRowTipsGoWhenTheCategoryCollapses) {
    general.pchToolTip = "Veraviri_DefenseTip";
    typed.pchToolTip = "Veraviri_SmashingTip";
    load({&general, &typed});
    windowSetMode(kWdwCombatNumbers, kWdwOpen);
    windowSetDims(kWdwCombatNumbers, 400, 150, 300, 400);
    // Counts are compared with this baseline, so tips registered elsewhere do not matter.
    const int before = toolTipCount();

    // From the window's origin the body starts 10 in: the header spans y 10..30; expanded, the first
    // row 34..49 and the second (a defence type with its general defence line) 54..84.
    combatNumbersWindow();
    EXPECT_EQ(toolTipCount(), before + 1);
    // The header's key is the category's name with "ToolTip" added; a row's key is its
    // description's own pchToolTip.
    EXPECT_EQ(tipUnder(50, 20), "Veraviri_DefenceToolTip");
    // The first row would be here, but a collapsed category registers no tips for its rows.
    EXPECT_EQ(tipUnder(50, 40), "");

    combatNumbersSetExpanded(0, true);
    combatNumbersWindow();
    // The header's tip plus one for each of the two rows.
    EXPECT_EQ(toolTipCount(), before + 3);
    EXPECT_EQ(tipUnder(50, 40), "Veraviri_DefenseTip");
    EXPECT_EQ(tipUnder(50, 70), "Veraviri_SmashingTip");
    // A second draw refreshes the same records rather than adding more.
    combatNumbersWindow();
    EXPECT_EQ(toolTipCount(), before + 3);

    // Moved, the window takes its tips along.
    float oldX = 0;
    windowGetDims(kWdwCombatNumbers, &oldX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    windowSetDims(kWdwCombatNumbers, 600, 150, 300, 400);
    combatNumbersWindow();
    float newX = 0;
    windowGetDims(kWdwCombatNumbers, &newX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Without a real change of place the next check would pass even if the tips had stayed behind.
    ASSERT_NE(newX, oldX);
    EXPECT_EQ(tipUnder(50, 40), "Veraviri_DefenseTip");

    combatNumbersSetExpanded(0, false);
    combatNumbersWindow();
    // Collapsing takes the two row tips out of the list again; the header's stays.
    EXPECT_EQ(toolTipCount(), before + 1);
    EXPECT_EQ(tipUnder(50, 40), "");
    EXPECT_EQ(tipUnder(50, 20), "Veraviri_DefenceToolTip");
}

TEST_F(CombatNumbersTest, TheServersOpenBitOpensTheWindowThroughTheCharacterServices) {
    // The install puts the window's opener among the character services, which the next lines call
    // through.
    combatNumbersInstall();
    windowSetMode(86, kWdwClosed);
    // Stops the test on a null entry, since the pointer is called right after.
    ASSERT_NE(charServices().openCombatNumbersWindow, nullptr);
    charServices().openCombatNumbersWindow();
    EXPECT_EQ(windowGetMode(86), kWdwGrowing);
}

}  // namespace
