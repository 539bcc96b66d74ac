// Interface effects: flashes, fading texts, the attention queue, priority alerts, moving icons.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "movement/player.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uiclipper.h"
#include "widgets/uifx.h"

#include "widgetfixture.h"
#include "../ui/playerfixture.h"

namespace {

// What the sound and text hooks received. These are globals because the hook lambdas capture
// nothing; SetUp empties both before each test.
std::vector<std::string> g_sounds;
std::vector<std::string> g_printed;

// Runs the effects without real sound or text output: the hooks record what would be played or
// printed, and each update ages an effect by one unit. The random seed is pinned so that runs
// repeat.
class Fx : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        // The effects start only while an entity is controlled, so without this the add calls in
        // the tests would do nothing.
        controlled_.emplace();
        uiFxPinSeed(true);
        uiFxSeed(7);
        TIMESTEP = 1;
        g_sounds.clear();
        UiSoundHooks sound;
        sound.playSpatial = [](const char* name, int owner) {
            EXPECT_EQ(owner, 100001);
            g_sounds.push_back(name);
        };
        uiSetSoundHooks(sound);
        g_printed.clear();
        UiFxText text;
        // Six units per character, whatever the font, so that the tests can work out widths by
        // hand.
        text.width = [](TTDrawContext*, const char* t) { return int(std::string(t).size()) * 6; };
        text.print = [](TTDrawContext*, float, float, float, float, int, uint32_t, uint32_t, const char* t) {
            g_printed.push_back(t);
        };
        uiFxSetText(text);
    }
    void TearDown() override {
        // The effects and the hooks outlive a single test, so both are cleared here, before the
        // controlled player goes away.
        uiFx_ClearAll();
        uiFxPinSeed(false);
        uiFxSetText({});
        uiSetSoundHooks({});
        controlled_.reset();
        ArtFixture::TearDown();
    }
    std::optional<uitest::ControlledPlayer> controlled_;
    static void frames(int n, void (*update)()) {
        for (int i = 0; i < n; ++i) update();
    }
};

TEST_F(Fx, NothingStartsWithoutAControlledEntity) {
    // Takes away the player that SetUp put in control.
    playerResetForTests();
    electricFlash_Add(1, 2, 3, 1, 0, 10, 0, 0, nullptr);
    EXPECT_EQ(electricFlash_AddMany(3, nullptr, 0, 0, 0, 1, 1, 10), 0);
    fadingText_AddSimple("SuccessString", 30, 0, 0, 0, 1, 0xffffffff, 0xffffffff);
    attentionText_Add("Veraviri", 0xffffffff, 0, nullptr);
    priorityAlertText_Add("Veraviri", 0xffffffff);
    // No count can be below zero, so a sum of 0 means that all four are empty.
    EXPECT_EQ(electricFlashCount() + fadingTextCount() + attentionTextCount() + priorityAlertCount(), 0);
}

// Lifetimes: -1 lives 5,000 units, 0 until removed by group, 10 for ten units.
TEST_F(Fx, FlashLifetimesAndGroups) {
    // The position loses its fraction: 10.9 is stored as 10.
    electricFlash_Add(10.9f, 20.2f, 30, 1, 0, -1, 0, 0, nullptr);
    EXPECT_EQ(electricFlashGet(0)->lifetime, 5000);
    EXPECT_EQ(electricFlashGet(0)->x, 10);
    EXPECT_EQ(electricFlashGet(0)->burstCount, 5);
    const int group = electricFlash_AddMany(2, nullptr, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(electricFlashActivity, 1);
    // Added last, after the group of two with lifetime 0, which makes four flashes with three
    // different lifetimes.
    electricFlash_Add(0, 0, 0, 1, 1, 10, 0, 0, nullptr);
    ASSERT_EQ(electricFlashCount(), 4);
    // A flash lives while its age is not above its lifetime: at age 10 it is still there, and the
    // eleventh update removes it.
    frames(11, [] { electricFlash_Update(); });
    EXPECT_EQ(electricFlashCount(), 3) << "the ten-unit flash went, the one after it was not skipped";
    // 11 and 4989 make exactly 5,000 updates, the last age at which the first flash is still
    // alive; one more removes it.
    frames(4989, [] { electricFlash_Update(); });
    EXPECT_EQ(electricFlashCount(), 3);
    frames(1, [] { electricFlash_Update(); });
    EXPECT_EQ(electricFlashCount(), 2) << "-1 lived 5,000 units";
    electricFlash_RemoveGroup(group);
    EXPECT_EQ(electricFlashCount(), 0);
}

// A flash added inside a clip keeps that clip; its sprites are drawn with it pushed again.
TEST_F(Fx, AFlashKeepsTheClipItWasAddedIn) {
    UIBox box{100, 100, 50, 40};
    clipperPush(&box);
    electricFlash_Add(120, 120, 10, 1, 0, 30, 0, 0, nullptr);
    // The clip is popped before the update, so any clipping there has to come from the copy kept
    // in the flash.
    clipperPop();
    const ElectricFlash* f = electricFlashGet(0);
    EXPECT_EQ(f->clipped, 1);
    EXPECT_FLOAT_EQ(f->clipBox[2], 50);
    const int before = clipperGetCount();
    electricFlash_Update();
    // An unchanged depth shows that the update popped whatever it pushed; a clip left behind would
    // cut off later drawing.
    EXPECT_EQ(clipperGetCount(), before);
    EXPECT_GT(spriteListCount(), 0) << "the burst of sparks";
}

TEST_F(Fx, FadingTextsFadeInAndOutAndAZeroLifetimeIsDropped) {
    // The alpha follows half a sine wave over the lifetime: 0 at the start, 255 halfway. At 5 of
    // 30 the angle is a sixth of pi, the sine 0.5 and the alpha 127 after truncation.
    EXPECT_EQ(fadingTextAlpha(0, 30), 0u);
    EXPECT_EQ(fadingTextAlpha(15, 30), 255u);
    EXPECT_EQ(fadingTextAlpha(5, 30), uint32_t(255 * std::sin(3.14159265f / 6)));
    EXPECT_EQ(fadingTextAlpha(0, 0), 0u) << "no progress without a life";
    fadingText_AddSimple("Veraviri", 30, 10, 20, 5, 1, 0x11223344, 0x55667788);
    fadingText_AddSimple("Broken", 0, 10, 20, 5, 1, 0x11223344, 0x55667788);
    // The colour's own low byte, 44, is replaced by the fade's alpha, which is 0 at age 0.
    EXPECT_EQ(fadingTextGet(0)->colourTop, 0x11223300u) << "the alpha byte is the fade's";
    fadingText_Update();
    EXPECT_EQ(fadingTextCount(), 1) << "lifetime 0 is removed at once, undrawn";
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0], "Veraviri");
    // With the update above this makes 31, one more than the lifetime of 30.
    frames(30, [] { fadingText_Update(); });
    EXPECT_EQ(fadingTextCount(), 0) << "gone once its age passes its lifetime";
}

// Server text is printed as it is, never used as a format.
TEST_F(Fx, ServerTextIsNeverAFormat) {
    priorityAlertText_Add("100%s %n done", 0xff0000ff);
    priorityAlertText_Update();
    fadingText_AddSimple("%s%s%s", 30, 0, 0, 0, 1, 0xffffffff, 0xffffffff);
    fadingText_Update();
    ASSERT_EQ(g_printed.size(), 2u);
    EXPECT_EQ(g_printed[0], "100%s %n done");
    EXPECT_EQ(g_printed[1], "%s%s%s");
}

TEST_F(Fx, AttentionQueueDropsTheThirdIdenticalWaitingEntry) {
    // The front entry does not count as a duplicate, so one text can be held three times: once
    // shown and twice waiting. Case is ignored in the comparison, but the colour has to match.
    attentionText_Add("Front", 1, 0, nullptr);
    attentionText_Add("Front", 1, 0, nullptr);
    EXPECT_EQ(attentionTextCount(), 2) << "identical only to the one shown: queued";
    attentionText_Add("FRONT", 1, 0, nullptr);
    EXPECT_EQ(attentionTextCount(), 3) << "one identical waiting: queued";
    attentionText_Add("front", 1, 0, nullptr);
    EXPECT_EQ(attentionTextCount(), 3) << "two identical waiting: dropped";
    attentionText_Add("front", 2, 0, nullptr);
    EXPECT_EQ(attentionTextCount(), 4) << "another colour";
    // The text is cut to 127 characters. Index 4 is this fifth entry, behind the four already
    // queued.
    attentionText_Add(std::string(300, 'v').c_str(), 1, 0, nullptr);
    EXPECT_EQ(std::string(attentionTextGet(4)->text).size(), 127u);
}

// The front entry adds one ray per 15 units of its width, a fading text and its sound once; it
// leaves after 100 units and the next starts.
TEST_F(Fx, TheFrontAttentionTextShowsRaysTextAndSound) {
    attentionText_Add("Veraviri Vault", 0x00ff0000, 0, "Chime1");  // 14 chars x 6 = 84 wide: 5 rays
    attentionText_Add("Ok", 0x00ff0000, 0, nullptr);                 // 12 wide: no rays
    attentionText_Update();
    EXPECT_EQ(electricFlashCount(), 5);
    EXPECT_EQ(electricFlashGet(0)->rayMode, 1);
    EXPECT_EQ(electricFlashGet(0)->lifetime, 150);
    EXPECT_EQ(electricFlashGet(1)->x - electricFlashGet(0)->x, 15);
    ASSERT_EQ(fadingTextCount(), 1);
    EXPECT_EQ(fadingTextGet(0)->printFlags, 3);
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"Chime1"}));
    // Together with the update above, 101 updates take the first entry past its 100 units. The
    // sound count below shows that it was not played again on the way.
    frames(100, [] { attentionText_Update(); });
    EXPECT_EQ(attentionTextCount(), 1);
    EXPECT_EQ(g_sounds.size(), 1u);
    attentionText_Update();
    EXPECT_EQ(electricFlashCount(), 5) << "too narrow for rays";
    // Only the attention queue is updated here, so the first entry's fading text and rays do not
    // age and are still counted.
    EXPECT_EQ(fadingTextCount(), 2);
}

// Five alerts: three shown, the oldest lowest and largest; the first hurried by c/(c+1) of its
// remaining life until no more than three remain.
TEST_F(Fx, FiveAlertsShowThreeAndHurryTheFirst) {
    for (int i = 0; i < 5; ++i) priorityAlertText_Add(("Alert " + std::to_string(i)).c_str(), 0xffffffff);
    priorityAlertText_Update();
    EXPECT_TRUE(priorityAlertShown(0) && priorityAlertShown(1) && priorityAlertShown(2));
    EXPECT_FALSE(priorityAlertShown(3) || priorityAlertShown(4));
    const PriorityAlertText* first = priorityAlertGet(0);
    // The alert first ages by 1, leaving 119 of its 120 units. Five alerts are two over the limit
    // of three, so c is 2 and the age jumps by 2/3 of 119, to about 80.3.
    EXPECT_FLOAT_EQ(first->age, 1 + 2.0f / 3 * 119) << "hurried by 2/3 of what was left";
    EXPECT_FLOAT_EQ(first->scale, 2.5f);
    EXPECT_FLOAT_EQ(priorityAlertGet(1)->scale, 5 * 0.41666666f);
    EXPECT_FLOAT_EQ(priorityAlertGet(1)->y, 0.4f * 768 - 45);
    EXPECT_LT(priorityAlertGet(2)->y, priorityAlertGet(1)->y);
    // The bound of ten keeps a failure from turning into an endless loop.
    for (int i = 0; i < 10 && priorityAlertCount() > 3; ++i) priorityAlertText_Update();
    EXPECT_EQ(priorityAlertCount(), 3);
    EXPECT_EQ(std::string(priorityAlertGet(0)->text), "Alert 2");
}

TEST_F(Fx, MovingIconsFlyAndReAimWithoutRestarting) {
    uitest::ArtFixture::art("Veraviri_icon", 10, 20);
    AtlasTex* icon = uitest::fakeArt("Veraviri_icon");
    movingIcon_Add(icon, 0, 0, 1, 100, 100, 1, 50);
    // Each update moves the icon a tenth of the way, so five bring it to the middle.
    frames(5, [] { movingIcon_Update(); });
    const MovingIcon* m = movingIconGet(0);
    EXPECT_FLOAT_EQ(m->t, 0.5f);
    // The same icon again: the flight already under way gets the new target and end scale, while
    // the new start position and start scale are ignored. No second entry is made, and m is still
    // read below.
    movingIcon_Add(icon, 500, 500, 3, 200, 0, 2, 50);
    ASSERT_EQ(movingIconCount(), 1);
    EXPECT_FLOAT_EQ(m->t, 0.5f);
    EXPECT_FLOAT_EQ(m->fromX, 0) << "the flight goes on from where it was";
    EXPECT_FLOAT_EQ(m->toX, 200);
    EXPECT_FLOAT_EQ(m->endScale, 2);
    movingIcon_Add(nullptr, 0, 0, 1, 1, 1, 1, 1);
    frames(1, [] { movingIcon_Update(); });
    EXPECT_EQ(movingIconCount(), 1) << "an icon without an image is dropped";
    // The icon was at 0.6 after the previous update; five more carry it past 1, where it is
    // removed.
    frames(5, [] { movingIcon_Update(); });
    EXPECT_EQ(movingIconCount(), 0);
}

// Near its end a text with target 1 flies to the status window's corner and shrinks to nothing.
TEST_F(Fx, TargetFlightReachesTheStatusWindowCorner) {
    windowsResetForTests();
    windowInitAll(true);
    windowSetDims(1, 100, 50, 200, 80);
    windowSetMode(1, kWdwOpen);
    float wx = 0, wy = 0, ww = 0;
    // The expected corner is worked out from the dimensions read back, not from those passed in
    // above.
    windowGetDims(1, &wx, &wy, nullptr, &ww, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GT(ww, 0);
    float x = 5, y = 5;
    // At 0.6 of its life the flight has not begun: the result is 0 and the position is left as it
    // was. At 1 the result is 1 and the text is 32 units in from the window's top right corner.
    EXPECT_FLOAT_EQ(uiFxTargetFlight(1, 0.6f, &x, &y), 0);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(uiFxTargetFlight(1, 1, &x, &y), 1);
    EXPECT_FLOAT_EQ(x, wx + ww - 32);
    EXPECT_FLOAT_EQ(y, wy + 32);
    windowsResetForTests();
}

TEST_F(Fx, TheStepRunsAllFiveAndTheMenuSwitchClearsTextsAndFlashes) {
    fadingText_AddSimple("Veraviri", 30, 0, 0, 0, 1, 0xffffffff, 0xffffffff);
    // A flash with lifetime 0 does not run out by itself, so its absence at the end is due to the
    // clearing.
    electricFlash_Add(0, 0, 0, 1, 0, 0, 0, 0, nullptr);
    uiFx_UpdateAll();
    EXPECT_EQ(electricFlashActivity, 1);
    EXPECT_EQ(g_printed.size(), 1u);
    uiFx_ClearAll();
    EXPECT_EQ(fadingTextCount() + electricFlashCount(), 0);
}

}  // namespace
