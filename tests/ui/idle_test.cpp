// The idle watch, the countdown numbers and the loading tips.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/mainloop.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "movement/player.h"
#include "protocol/mapservices.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "ui/uiidle.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uimouse.h"

#include "artfixture.h"
#include "playerfixture.h"

namespace {

// The fake clock, in seconds. It starts well above 0 because a lastActivity of 0 means that
// nothing is being tracked.
uint32_t g_now = 1000;
std::vector<std::string> g_sounds;
int g_quits = 0;

// Runs the idle watch and the countdown on a fake clock, with sounds and quits recorded instead of
// carried out.
class Idle : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        // Held in an optional so the player is made after the base fixture is set up and destroyed
        // before it is torn down.
        controlled_.emplace();
        player_ = controlled_->entity;
        ASSERT_TRUE(player_);
        player_->pl = &pl_;
        player_->dbId = 42;
        idleResetForTests();
        g_now = 1000;
        idleSetClock([] { return g_now; });
        g_sounds.clear();
        g_quits = 0;
        UiSoundHooks sound;
        sound.play = [](const char* name, int) { g_sounds.push_back(name); };
        uiSetSoundHooks(sound);
        // Only the two quit entries are replaced; the rest of the table stays as it was and the
        // whole of it is restored in TearDown.
        saved_map_ = commMapServices();
        MapLinkServices map = saved_map_;
        map.playerQuitTarget = [] { return 1; };
        map.quitToLogin = [] { ++g_quits; };
        commSetMapServices(map);
        dialogClearQueue(-1);
        TIMESTEP = 1;
    }
    void TearDown() override {
        dialogClearQueue(-1);
        uiFx_ClearAll();
        commSetMapServices(saved_map_);
        uiSetSoundHooks({});
        // A null clock returns the watch to its own one, so later tests do not read g_now by
        // accident.
        idleSetClock(nullptr);
        idleResetForTests();
        // The record is a member of this fixture, so the player lets go of it before being
        // destroyed.
        player_->pl = nullptr;
        controlled_.reset();
        ArtFixture::TearDown();
    }
    // One frame at the given second, with or without a button press.
    void frame(uint32_t second, bool press = false) {
        g_now = second;
        MouseEvent down = {10, 10, 0, 1, 0, 0};
        mouseSetFrameForTests(press ? &down : nullptr, press ? 1 : 0, 10, 10);
        afkCheck();
    }
    // Matches on both the text and the callback, so another dialog with the same words would not
    // count.
    bool warningQueued() { return dialogInQueue(kAfkWarningText, &afkWarningOk); }

    Entity* player_ = nullptr;
    EntPlayer pl_{};
    MapLinkServices saved_map_;
    // Declared last and so destroyed first, which keeps pl_ alive for as long as the player that
    // points to it.
    std::optional<uitest::ControlledPlayer> controlled_;
};

// Away after 300 idle seconds, warned after 1,080, logged out after 1,200: each exactly once.
TEST_F(Idle, AwayWarningAndQuitEachHappenOnce) {
    // Idle time is the frame's second minus 1000, and each limit must be exceeded, not just
    // reached: 2080 is 1,080 idle seconds and gives no warning, 2081 does, and 2201 is 1,201 and
    // quits.
    frame(1000);  // starts tracking
    frame(1300);
    EXPECT_FALSE(idleState().away) << "300 seconds is not yet more than 300";
    frame(1301);
    EXPECT_TRUE(idleState().away);
    frame(1302);
    EXPECT_FALSE(warningQueued());
    frame(2080);
    EXPECT_FALSE(warningQueued());
    frame(2081);
    EXPECT_TRUE(warningQueued());
    frame(2100);
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"M3"})) << "the warning sounds once";
    EXPECT_EQ(g_quits, 0);
    frame(2201);
    EXPECT_EQ(g_quits, 1);
    EXPECT_EQ(pl_.logoutMode, 1) << "back to the login screen";
    EXPECT_EQ(g_sounds.back(), "Klaxon1");
    frame(2202);
    EXPECT_EQ(g_quits, 1) << "the clock restarted with the quit";
}

// A press resets the clock and takes the warning away; a player on a task force is not watched.
TEST_F(Idle, ActivityAndTaskForcesResetTheWatch) {
    frame(1000);
    frame(1400);
    // 1,200 idle seconds: past the warning limit but not yet past the one for logging out.
    frame(2200);
    ASSERT_TRUE(warningQueued());
    // Without the press this second would log the player out, so the press has to be noticed
    // before the limits are tested. Counting restarts at 2201: 2400 is 199 seconds idle, 2600 is
    // 399 and away again.
    frame(2201, true);
    EXPECT_FALSE(idleState().away);
    EXPECT_FALSE(warningQueued());
    frame(2400);
    EXPECT_FALSE(idleState().away);

    frame(2600);
    ASSERT_TRUE(idleState().away);
    // Only whether the pointer is null matters here. The address is that of pl_, not of a real
    // task force, so nothing may read through it, and it is cleared before TearDown.
    player_->taskforce = reinterpret_cast<TaskForce*>(&pl_);
    // Nearly 6,800 seconds after the last press, yet nothing fires: the watch drops its start time
    // to 0 instead of merely pausing.
    frame(9000);
    EXPECT_EQ(idleState().lastActivity, 0u);
    EXPECT_FALSE(idleState().away);
    EXPECT_EQ(g_quits, 0);
    player_->taskforce = nullptr;
}

// Wall-clock jumps do not count: the watch reads its own monotonic clock.
TEST_F(Idle, TheWatchReadsItsOwnClock) {
    // On the real clock no exact second can be expected, only that tracking starts and that two
    // checks in a row are not 300 seconds apart.
    idleSetClock(nullptr);
    afkCheck();
    const uint32_t start = idleState().lastActivity;
    EXPECT_NE(start, 0u);
    afkCheck();
    EXPECT_FALSE(idleState().away);
}

// Lists the fading texts in the order they were added; uiFx_ClearAll in TearDown keeps one test's
// numbers out of the next.
std::vector<std::string> countdownTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < fadingTextCount(); ++i) out.push_back(fadingTextGet(i)->text);
    return out;
}

// A 12-second countdown shows 10, 5, 4, 3, 2, 1 and 0, red and centred, once a second.
TEST_F(Idle, ACountdownShowsTensFivesAndTheLastFive) {
    countdownStart(12);
    // The number is the length plus one minus the seconds passed, so 12 gives 13 at second 1000,
    // 10 at 1003 and 0 at 1013. The last three seconds check that nothing follows the 0.
    for (uint32_t s = 1000; s <= 1016; ++s) {
        g_now = s;
        countdownDisplay();
        countdownDisplay();  // twice in the same second: once
    }
    EXPECT_EQ(countdownTexts(), (std::vector<std::string>{"10", "5", "4", "3", "2", "1", "0"}));
    EXPECT_EQ(countdownLength(), 0);
    const FadingText* t = fadingTextGet(0);
    EXPECT_EQ(t->colourTop, 0xFF000000u);
    EXPECT_EQ(t->lifetime, 30);
    EXPECT_EQ(t->printFlags, kPrintCenterX | kPrintCenterY);
    EXPECT_FLOAT_EQ(t->scale, 6);
    // One sound for each number shown, so the repeated call within a second stays silent too.
    EXPECT_EQ(g_sounds.size(), 7u);
}

// A long frame that skips 0 ends the countdown at the first value below it.
TEST_F(Idle, ACountdownThatSkipsZeroStillEnds) {
    countdownStart(3);
    g_now = 1000;
    countdownDisplay();
    g_now = 1010;
    // Length 3 gives 4 at second 1000. Ten seconds later the value would be -6, which is shown as
    // 0 and ends the countdown.
    countdownDisplay();
    EXPECT_EQ(countdownTexts(), (std::vector<std::string>{"4", "0"}));
    EXPECT_EQ(countdownLength(), 0);
    g_now = 1011;
    countdownDisplay();
    EXPECT_EQ(countdownTexts().size(), 2u) << "nothing below 0";
}

// Replaces the program's main message store with one holding just the tips a test defines.
class Tips : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        idleResetForTests();
        saved_ = localizedGetMainStore();
    }
    void TearDown() override {
        // The old store goes back before the test's own is destroyed, so the global never points
        // at a destroyed store.
        localizedSetMainStore(saved_);
        if (store_) destroyMessageStore(store_);
        idleResetForTests();
        ArtFixture::TearDown();
    }
    // Builds a store from lines such as "Tip_7", "Veraviri tip 7". It overwrites store_ without
    // freeing it, so a caller that already has a store must destroy that first.
    void tips(std::vector<int> numbers) {
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        std::string text;
        for (int n : numbers) text += "\"Tip_" + std::to_string(n) + "\", \"Veraviri tip " + std::to_string(n) + "\"\r\n";
        msLoadFromMemory(store_, text.c_str());
        localizedSetMainStore(store_);
    }
    // The number is written before the init call so that the search starts from it; the first tip
    // tried is the one after it.
    void startAt(int number) {
        regSetAppInt(number, kTipSetting);
        loadingTips_Init();
    }
    vtrtest::ScopedSettingsFolder folder_;
    MessageStore* store_ = nullptr;
    MessageStore* saved_ = nullptr;
};

// Starting at 7, the search tries 8 to 17 and then wraps. With 17 missing it goes on to tip 1 and
// saves 1; with 17 present that tip is shown but 0 is saved, so the next search begins at 1. When
// nothing is found the key itself, Tip_10, is the text.
TEST_F(Tips, TheSearchWrapsSkipsGapsAndReportsTooMany) {
    struct Case {
        std::vector<int> defined;
        int start;
        std::string shown;
        int saved;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, 7, "Veraviri tip 1", 1},       // 8 to 17 missing: wraps
        {{1, 2, 3, 4, 5, 6, 7, 17}, 7, "Veraviri tip 17", 0},  // found on the wrapping try
        {{}, 0, "Tip_10", 10},                                 // none: stops at 10
        {{1, 2, 3}, 1, "Veraviri tip 2", 2},
    };
    for (const Case& c : cases) {
        // The main store still points at the destroyed one until tips() installs the next, so no
        // text may be looked up between these two lines.
        if (store_) destroyMessageStore(store_);
        tips(c.defined);
        startAt(c.start);
        loadingTips_Load();
        EXPECT_EQ(std::string(loadingTipText()), c.shown) << c.start;
        EXPECT_EQ(regGetAppInt(kTipSetting), c.saved) << c.start;
        EXPECT_EQ(loadingTipNumber(), c.saved);
    }
}

// Before a choice only a small empty frame; a tip is drawn in a frame under the picture.
TEST_F(Tips, DrawingFramesTheTip) {
    loadingTips_Draw(6011);
    const int empty = spriteListCount();
    EXPECT_GT(empty, 0);
    // Emptied so that the second count covers only the frame and text of the chosen tip.
    spriteListReset();
    tips({1});
    loadingTips_Load();
    loadingTips_Draw(6011);
    EXPECT_GT(spriteListCount(), 0);
}

}  // namespace
