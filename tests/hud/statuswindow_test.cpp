// The status window's ramps, bars, heart glow, time texts, class meter, alignment icon, challenge
// row, status texts and the flip at the screen's edges.
#include "hud/statuswindow.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "app/mainloop.h"
#include "character/classes.h"
#include "entity/grouprecords.h"
#include "hudfixture.h"
#include "movement/player.h"
#include "ui/screenscale.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::HudTest;

// Checks the status window's helpers against tables of inputs, then draws the whole window for the
// flip and the class meter. The meter's pulse, the heart's phase, the flip and the meter mode
// persist between calls, so they are reset around each test and again inside tests that count from
// a known phase. The fixture's entity is made the player after the base set-up and withdrawn
// before the base tear-down, so no player pointer outlives it. Colours are written as red, green,
// blue and alpha bytes.
class StatusWindowTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        statusWindowResetForTests();
        playerSetEnt(me);
    }
    void TearDown() override {
        statusWindowResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    // Keeps the name's pointer without copying it, so callers pass literals. Null takes the class
    // away entirely, which is not the same as a class without a meter.
    void setClass(const char* name) {
        cls.pchName = name;
        me->pchar->characterClass = name ? &cls : nullptr;
    }
    CharacterClass cls{};
};

// Expected colours come from the same interpColor the ramps are compared with, so a channel's
// truncation does not have to be worked out by hand. A t of 0 gives a and a t of 1 gives b.
uint32_t blend(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    interpColor(a, b, t, &out);
    return out;
}

// Above 0.6 the bar is flat green, at 0.4 yellow, at 0.2 and below flat red. Fractions outside 0
// to 1 end on the flat parts, so 7 is green and -1 red.
TEST_F(StatusWindowTest, HealthRampIsFlatOutsideItsTwoSlopesAndTruncatesEachChannelStep) {
    const struct {
        float f;
        uint32_t colour;
    } cases[] = {
        {1.0f, 0x50EB34FFu}, {0.61f, 0x50EB34FFu}, {7.0f, 0x50EB34FFu},
        {0.6f, blend(0xEBFF20FFu, 0x50EB34FFu, (0.6f - 0.4f) * 4.9999995f)},
        {0.5f, blend(0xEBFF20FFu, 0x50EB34FFu, (0.5f - 0.4f) * 4.9999995f)},
        {0.4f, blend(0xF72200FFu, 0xEBFF20FFu, (0.4f - 0.2f) * 5)},
        {0.3f, blend(0xF72200FFu, 0xEBFF20FFu, (0.3f - 0.2f) * 5)},
        {0.2f, 0xF72200FFu}, {0.0f, 0xF72200FFu}, {-1.0f, 0xF72200FFu},
    };
    for (const auto& c : cases) EXPECT_EQ(healthBarColor(c.f), c.colour) << c.f;
    // Half-way between yellow and green: red falls by 0x4D (155 x 0.5 truncated), green by 10.
    EXPECT_EQ(healthBarColor(0.5f) >> 24, uint32_t(0xEB - 77));
}

// The endurance slope runs from 0.3 to 0.7, so 0.5 is (0.5 - 0.3) x 2.5 = half-way. Low meter
// values have full alpha; at 0.5 the alpha byte carries the pulse.
TEST_F(StatusWindowTest, EnduranceRampAndTheClassMeterPulse) {
    EXPECT_EQ(enduranceBarColor(0.71f), 0x0005FFFFu);
    EXPECT_EQ(enduranceBarColor(0.3f), 0x000588FFu);
    EXPECT_EQ(enduranceBarColor(0.5f), blend(0x000588FFu, 0x0005FFFFu, (0.5f - 0.3f) * 2.5000002f));
    // The pulse steps 0.02 per call, turns at 1 and at 0.
    EXPECT_EQ(classMeterColor(0.05f), 0xA84400FFu);
    EXPECT_EQ(classMeterColor(0.15f), blend(0xA84400FFu, 0xC86400FFu, (0.15f - 0.1f) * 10));
    // Starts the pulse at 0 again, since the count below depends on the phase at the first call.
    statusWindowResetForTests();
    EXPECT_EQ(classMeterColor(0.5f) & 0xffu, 5u);  // phase 0.02 of 255, truncated
    uint32_t highest = 0;
    // Starts at 1 for the call just made: fifty steps of 0.02 bring the phase from 0 to 1.
    int calls = 1;
    // The limit of 200 ends the loop if the alpha does not reach its top, and the count check then
    // fails.
    for (; calls < 200 && highest < 0xffu; ++calls) highest = classMeterColor(0.5f) & 0xffu;
    EXPECT_NEAR(calls, 50, 1);  // the top, held at 1 on the turn
    EXPECT_LT(classMeterColor(0.5f) & 0xffu, 0xffu);  // and down again
}

// Not just a zero maximum but also an infinite or NaN current value gives 0, so a bar's width
// stays a finite number.
TEST_F(StatusWindowTest, FractionsOfAZeroMaximumAreZeroAndAlwaysFinite) {
    EXPECT_EQ(statusFraction(5, 0), 0);
    EXPECT_EQ(statusFraction(0, 0), 0);
    EXPECT_EQ(statusFraction(std::numeric_limits<float>::infinity(), 2), 0);
    EXPECT_EQ(statusFraction(std::nanf(""), 2), 0);
    EXPECT_FLOAT_EQ(statusFraction(1, 4), 0.25f);
    // A character with no maximum at all draws every bar without a fault.
    me->pchar->attrMax = CharacterAttributes{};
    // Hit points above a zero maximum would be a division by zero; the draw has no expectation of
    // its own and passes by coming through.
    me->pchar->attrCur.fHitPoints = 3;
    windowSetMode(kWdwStatus, kWdwOpen);
    statusWindow();
}

// Under an hour the text is minutes and seconds, from 3600 on hours and minutes, with seconds just
// in the long form. So 3900 seconds is 1:05, and 400000, over 111 hours, is held at 99:59.
TEST_F(StatusWindowTest, FormatTimeLimitClampsAndSwitchesToHoursAtAnHour) {
    const struct {
        int seconds;
        bool longForm;
        const char* text;
    } cases[] = {
        {-5, false, "00:00"},   {0, false, "00:00"},    {125, false, "02:05"},   {3599, false, "59:59"},
        {3600, false, "1:00"},  {3600, true, "1:00:00"}, {3900, false, "1:05"},   {400000, false, "99:59"},
        {400000, true, "99:59:00"},
    };
    for (const auto& c : cases) EXPECT_STREQ(formatTimeLimit(c.seconds, c.longForm), c.text) << c.seconds;
}

// A longer name that starts with the class's name still counts, while Class_Dominat, one piece
// short of the prefix, does not.
TEST_F(StatusWindowTest, ClassMeterModeByClassNamePrefix) {
    const struct {
        const char* name;
        int mode;
    } cases[] = {
        {"Class_Blaster", kClassMeterNone}, {"Class_Brute", kClassMeterRage},
        {"Class_Brute_Veraviri", kClassMeterRage}, {"Class_Dominator", kClassMeterDomination},
        {"Class_Dominat", kClassMeterNone}, {"Class_Tanker", kClassMeterNone}, {nullptr, kClassMeterNone},
    };
    for (const auto& c : cases) {
        setClass(c.name);
        EXPECT_EQ(classMeterModeOf(me->pchar), c.mode) << (c.name ? c.name : "no class");
    }
}

// The arguments are the health fraction, the frame number and the ticks passed. The phase moves
// once for a frame number, so the calls here use a new number whenever time should pass.
TEST_F(StatusWindowTest, HeartGlowShowsFromJustAboveZeroUpToAFifthAndBeatsTwiceACycle) {
    EXPECT_EQ(heartGlowUpdate(0.0f, 1, 1), 0);
    EXPECT_FALSE(heartGlowShowing());
    EXPECT_EQ(heartGlowUpdate(0.21f, 2, 1), 0);
    EXPECT_FALSE(heartGlowShowing());
    heartGlowUpdate(0.2f, 3, 1);
    EXPECT_TRUE(heartGlowShowing());
    // At 0.2 the speed is 1: phase pi after pi ticks gives the full beat.
    statusWindowResetForTests();
    const float pi = std::numbers::pi_v<float>;
    // The glow is (1 - cos phase) / 2, which at pi is (1 + 1) / 2 = 1.
    EXPECT_NEAR(heartGlowUpdate(0.2f, 10, pi), 1.0f, 1e-5);
    // The same frame does not advance it again.
    EXPECT_NEAR(heartGlowUpdate(0.2f, 10, pi), 1.0f, 1e-5);
    // Past 4 pi the pulse rests until the phase wraps at 8 pi.
    heartGlowUpdate(0.2f, 11, 3 * pi + 0.5f);
    // The phase is now 4 pi + 0.5 + pi, inside the rest between 4 pi and 8 pi, so the glow is
    // exactly 0.
    EXPECT_EQ(heartGlowUpdate(0.2f, 12, pi), 0);
    // Lower health beats faster.
    statusWindowResetForTests();
    // At 0.1 one tick advances the phase by 1.05 instead of 1, for a glow of about 0.25.
    EXPECT_NEAR(heartGlowUpdate(0.1f, 20, 1), (1 - std::cos(1.05f)) / 2, 1e-5);
}

// Progress is looked at before side and subtype: 6 gives the neutral icon to an entity that would
// be a rogue at progress 0. The rows with progress 0 and 3 are settled by type, then by subtype 2.
TEST_F(StatusWindowTest, AlignmentIconByProgressSideAndSubtype) {
    const struct {
        int progress, type, subtype;
        const char* icon;
    } cases[] = {
        {1, 1, 0, "Align_Status_Loyalist.texture"}, {5, 0, 0, "Align_Status_Resistance.texture"},
        {6, 1, 2, "Align_Status_Neutral.texture"},  {0, 1, 2, "Align_Status_Rogue.texture"},
        {0, 1, 0, "Align_Status_Villain.texture"},  {3, 0, 2, "Align_Status_Vigilante.texture"},
        {0, 0, 0, "Align_Status_Hero.texture"},
    };
    for (const auto& c : cases) {
        me->pl->roreduzaroProgress = c.progress;
        me->pl->playerType = c.type;
        me->pl->playerSubtype = c.subtype;
        EXPECT_STREQ(statusAlignmentTexture(me), c.icon) << c.progress << "/" << c.type << "/" << c.subtype;
    }
    // Without an entity the hero icon is the fallback.
    EXPECT_STREQ(statusAlignmentTexture(nullptr), "Align_Status_Hero.texture");
}

TEST_F(StatusWindowTest, StatusTextsListTheSetBitsThenTheCharactersOwnKeys) {
    me->statusValue = (1 << 0) | (1 << 8) | (1 << 9);
    // The key is a heap copy because the array holds plain pointers; the test frees the string
    // first and then the array.
    eaPush(&me->pchar->statusEffects, strdup("Veraviri_Snared"));
    const char* keys[16];
    const int n = statusTextKeys(me, keys, 16);
    // Asserted because the reads below need four filled entries; the rest of the array is not set.
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(keys[0], "FloatHeld");
    EXPECT_STREQ(keys[1], "FloatHidden");
    EXPECT_STREQ(keys[2], "FloatBlinded");
    EXPECT_STREQ(keys[3], "Veraviri_Snared");
    free(me->pchar->statusEffects[0]);
    eaDestroy(&me->pchar->statusEffects);
    // With lines the texts move the next section down by 14 and 13 per further line (scale 1.3).
    me->statusValue = 0b11;
    // Two bits give two lines: 100 + 18.2 + 16.9 = 135.1.
    EXPECT_FLOAT_EQ(drawStatusTexts(me, 0, 100, 0, 200, 1), 100 + 14 * 1.3f + 13 * 1.3f);
    me->statusValue = 0;
    EXPECT_FLOAT_EQ(drawStatusTexts(me, 0, 100, 0, 200, 1), 100);
}

// The return value is the y where the next section starts, so an unchanged 50 means that nothing
// was drawn. Having a task force record is not enough; taskforceActive must be set too.
TEST_F(StatusWindowTest, ChallengeRowShowsOnlyOnATaskForceAndMovesTheNextSection) {
    ASSERT_NE(me->taskforce, nullptr);
    me->taskforce->challengeMask = 1;  // defeats
    me->taskforce->challengeValues[25] = 2;
    me->taskforce->challengeValues[1] = 3;
    EXPECT_EQ(drawChallengeStats(me, 0, 50, 0, 300, 1), 50);  // not on the task force
    me->taskforceActive = 1;
    EXPECT_EQ(drawChallengeStats(me, 0, 50, 0, 300, 1), 50 + 22);
    me->taskforce->challengeMask = 1 << 2;  // challenge 3 draws nothing
    EXPECT_EQ(drawChallengeStats(me, 0, 50, 0, 300, 1), 50);
}

TEST_F(StatusWindowTest, SectionsFlipAboveTheWindowAtTheScreensBottomAndBackAtItsTop) {
    windowSetMode(kWdwStatus, kWdwOpen);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    windowSetPos(kWdwStatus, 10, float(sh) - 40);
    // The sections need more than the 40 units left under the window's top, which forces them
    // upwards.
    me->statusValue = 0x3ff;  // ten lines run past the bottom
    statusWindow();
    EXPECT_TRUE(statusFlipped());
    windowSetPos(kWdwStatus, 10, 20);  // drawn upwards they now run past the top
    // The side is decided during a draw and kept, so after the move a fresh draw must come before
    // the flag is read.
    statusWindow();
    EXPECT_FALSE(statusFlipped());
}

TEST_F(StatusWindowTest, ABrutesWindowDrawsTheMeterAndABlastersDoesNot) {
    windowSetMode(kWdwStatus, kWdwOpen);
    me->pchar->attrMax.fHitPoints = 100;
    me->pchar->attrCur.fMeter = 0.5f;
    me->pchar->attrMax.fMeter = 1;
    setClass("Class_Brute");
    // The mode is recorded while drawing, so the window is drawn after each change of class.
    statusWindow();
    EXPECT_EQ(statusClassMeterMode(), kClassMeterRage);
    setClass("Class_Blaster");
    statusWindow();
    EXPECT_EQ(statusClassMeterMode(), kClassMeterNone);
}

}  // namespace
