// Loading screens: the picture chosen for a map, the redraw cadence on a test clock, the bar,
// finishing, the fade level, the login background and leaving for the game.
#include "atlasfixture.h"

#include "app/mainloop.h"
#include "graphics/loadscreen.h"
#include "support/quietinput.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace atlastest;

namespace {

int64_t g_nowMs = 1000;
struct Drawn {
    std::vector<int64_t> bars;
    std::vector<std::string> sprites;
    int arrows[3] = {};
    int menu = 0;
    int leftUi = 0;
    int tipsLoaded = 0, tipsDrawn = 0, tip = -1;
};
Drawn g_drawn;
int g_clickArrow = -99;

class LoadScreen : public AtlasFixture {
protected:
    void SetUp() override {
        AtlasFixture::SetUp();
        g_nowMs = 1000;
        g_drawn = Drawn{};
        g_clickArrow = -99;
        TimerClock clock{};
        clock.counter = [] { return g_nowMs; };
        clock.frequency = 1000;
        timerSetClock(&clock);
        devices_ = vtrtest::kQuietInputDevices;
        inpSetDevices(&devices_);
        savedFrame_ = g_frame;
        LoadScreenUiHooks hooks;
        hooks.sprite = [](AtlasTex* t, float, float, float, float, float, uint32_t) { g_drawn.sprites.push_back(t->name); };
        hooks.statusBar = [](float, float, float, float, int64_t value, int64_t, uint32_t, int) {
            g_drawn.bars.push_back(value);
        };
        hooks.arrowTab = [](int direction, float, float, float, float) {
            ++g_drawn.arrows[direction + 1];
            return direction == g_clickArrow ? 3 : 0;
        };
        hooks.currentMenu = [] { return g_drawn.menu; };
        hooks.startMenu = [](int menu) { g_drawn.menu = menu; };
        hooks.leaveUi = [] { ++g_drawn.leftUi; };
        hooks.tipsEnabled = [] { return true; };
        hooks.tipsLoad = [] { ++g_drawn.tipsLoaded; };
        hooks.tipsDraw = [](float, int tip) {
            ++g_drawn.tipsDrawn;
            g_drawn.tip = tip;
        };
        loadScreenSetUiHooks(hooks);
    }
    void TearDown() override {
        loadScreenResetForTests();
        loadScreenSetUiHooks({});
        inpSetDevices(nullptr);
        timerSetClock(nullptr);
        g_frame = savedFrame_;
        AtlasFixture::TearDown();
    }
    // The login background and the default picture, plus the named pictures in their folders.
    void library(const std::vector<std::pair<std::string, std::string>>& pictures) {
        writeTex("loading", kLoginBackground, 64, 64);
        writeTex("loading", kDefaultLoadPicture, 64, 64);
        for (const auto& [folder, name] : pictures) writeTex(folder, name, 64, 64);
        startLibrary();
    }
    void up() {
        loadScreenStart(kLoginBackground);
        loadScreenAddDepth(2);
    }

    InputDevices devices_{};
    FrameValues savedFrame_{};
};

TEST_F(LoadScreen, PicturesComeFromTheMapsFolderClimbingAtMostTwice) {
    library({{"loading_screens/zone", "Veraviri_zone_a"},
             {"loading_screens/zone/area/name", "Veraviri_name"},
             {"loading_screens/far/a", "Veraviri_far"},
             {"loading_screens/missions/unique", "Veraviri_unique"},
             {"maps", "Veraviri_own"}});
    struct Case {
        const char* path;
        const char* picture;  // null: the login background
    } cases[] = {
        {"maps/zone/area/name.txt", "Veraviri_name"},        // its own folder
        {"maps/zone/area/other.txt", "Veraviri_zone_a"},     // area/other, area, then zone
        {"maps\\zone\\b\\c.txt", "Veraviri_zone_a"},
        {"maps/far/a/b/c/d.txt", kDefaultLoadPicture},       // a third climb would reach far/a
        {"maps/missions/unique/x/y.txt", kDefaultLoadPicture},
        {"maps/nothing.txt", nullptr},                       // reaches loading_screens itself
        {"maps/.txt", nullptr},
        {"maps/x/Veraviri_own.txt", "Veraviri_own"},         // a texture of the map's name
        {"elsewhere/zone/area/name.txt", nullptr},
        {"map", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        loadScreenResetForTests();
        loadScreenSelect(c.path);
        EXPECT_STREQ(loadScreenPictureName(), c.picture ? c.picture : kLoginBackground) << c.path;
        EXPECT_STREQ(loadScreenPicture()->name, c.picture ? c.picture : kLoginBackground) << c.path;
    }
    // The search keeps the depth of its caller.
    loadScreenAddDepth(2);
    loadScreenSelect("maps/zone/area/name.txt");
    EXPECT_EQ(loadScreenDepth(), 2);
}

TEST_F(LoadScreen, TheSameMapKeepsItsPickAndServerPathsAreBounded) {
    library({{"loading_screens/city", "Veraviri_1"},
             {"loading_screens/city", "Veraviri_2"},
             {"loading_screens/city", "Veraviri_3"}});
    std::set<std::string> picks;
    loadScreenSelect("maps/city/a.txt");
    const std::string first = loadScreenPictureName();
    picks.insert(first);
    for (int i = 0; i < 20; ++i) {
        g_nowMs += 7;
        loadScreenSelect("maps/city/a.txt");
        EXPECT_EQ(loadScreenPictureName(), first);
    }
    for (int i = 0; i < 40; ++i) {
        g_nowMs += 13;
        loadScreenSelect(i % 2 ? "maps/city/a.txt" : "maps/city/b.txt");
        picks.insert(loadScreenPictureName());
    }
    EXPECT_GT(picks.size(), 1u);
    for (const std::string& p : picks) EXPECT_EQ(p.rfind("Veraviri_", 0), 0u) << p;

    // A path far beyond the name limit is cut and still answered; a base's path loads its picture.
    const std::string longPath = "maps/city/" + std::string(5000, 'x') + ".txt";
    loadScreenSelect(longPath.c_str());
    EXPECT_EQ(std::string(loadScreenPictureName()).rfind("Veraviri_", 0), 0u);
    loadScreenSelect("maps/base/supergroupid=12.txt");
    EXPECT_EQ(atlasLoadTexture("base_loading_screen")->name, std::string("white"));
}

TEST_F(LoadScreen, ReportsRedrawAtMostEveryTwentyMilliseconds) {
    library({});
    struct Case {
        std::vector<int> gaps;  // ms between reports
        int draws;
    } cases[] = {{{0, 5}, 1}, {{0, 20}, 1}, {{0, 21}, 2}, {{0, 5, 5, 5, 5}, 1}, {{0, 5, 5, 5, 6}, 2}, {{0, 30, 30}, 3}};
    for (const Case& c : cases) {
        loadScreenResetForTests();
        up();
        const int before = loadScreenDrawCount();
        for (int gap : c.gaps) {
            g_nowMs += gap;
            loadUpdate("Veraviri", 1000);
        }
        EXPECT_EQ(loadScreenDrawCount() - before, c.draws) << c.gaps.size() << " reports";
        EXPECT_EQ(loadScreenProgress(), int64_t(c.gaps.size()) * 1000);
    }
    // No screen up: nothing counts, nothing draws.
    loadScreenResetForTests();
    loadUpdate("Veraviri", 1000);
    EXPECT_EQ(loadScreenProgress(), 0);
    EXPECT_EQ(loadScreenDrawCount(), 0);
    // Game state 3 is a screen up.
    g_frame.gameState = kGameStateDemo;
    loadScreenStart(kLoginBackground);
    loadUpdate("Veraviri", 5);
    EXPECT_EQ(loadScreenDrawCount(), 1);
}

TEST_F(LoadScreen, TheBarStopsAt98PercentUntilFinishingRunsItOut) {
    library({{"loading_screens/zone", "Veraviri_zone"}});
    loadScreenSelect("maps/zone/a.txt");
    loadScreenAddDepth(2);
    loadUpdate("Veraviri", 199000000);
    ASSERT_FALSE(g_drawn.bars.empty());
    EXPECT_EQ(g_drawn.bars.back(), kLoadBarCap);
    EXPECT_EQ(g_drawn.tipsLoaded, 1);
    loadScreenSetTip(4);
    g_nowMs += 100;
    loadScreenDraw();
    EXPECT_EQ(g_drawn.tipsLoaded, 1);  // once per picture
    EXPECT_EQ(g_drawn.tip, 4);

    // Finishing: 1,000,000 a step to the end; every step a report (the clock runs 25 ms a step
    // here, so each draws).
    static std::vector<int64_t>* bars = &g_drawn.bars;
    bars->clear();
    loadScreenResetProgress();
    TimerClock clock{};
    clock.counter = [] { return g_nowMs += 25; };
    clock.frequency = 1000;
    timerSetClock(&clock);
    loadUpdateFinish();
    EXPECT_EQ(loadScreenProgress(), kLoadBarTotal);
    EXPECT_GE(bars->size(), 200u);
    EXPECT_EQ(bars->back(), kLoadBarTotal);
    // Already full: at once.
    const size_t drawn = bars->size();
    loadUpdateFinish();
    EXPECT_EQ(bars->size(), drawn);
}

TEST_F(LoadScreen, FinishingWithoutAScreenUpEnds) {
    library({});
    loadUpdateFinish();
    EXPECT_EQ(loadScreenProgress(), kLoadBarTotal);
    EXPECT_EQ(loadScreenDrawCount(), 0);
}

TEST_F(LoadScreen, DepthNeverGoesBelowZero) {
    struct Case {
        std::vector<int> deltas;
        int depth;
    } cases[] = {{{2, -2}, 0}, {{-2}, 0}, {{-2, 2}, 2}, {{2, 2, -2}, 2}};
    for (const Case& c : cases) {
        loadScreenResetForTests();
        for (int d : c.deltas) loadScreenAddDepth(d);
        EXPECT_EQ(loadScreenDepth(), c.depth);
    }
}

TEST_F(LoadScreen, SoundFadesOutAsLoadingStartsAndBackInAfter) {
    library({});
    up();
    g_frame.frameCount = 10;
    loadUpdate("Veraviri", 1);  // draws: a loading period starts at 1000 ms
    ASSERT_EQ(loadScreenDrawCount(), 1);
    EXPECT_FLOAT_EQ(loadScreenFadeLevel(false), 0.0f);
    g_nowMs += 1000;
    EXPECT_FLOAT_EQ(loadScreenFadeLevel(true), 0.5f);   // 1 - 0.5 x 1 s into the period
    // The last draw counts as now while the frame of the draw or the next is current.
    EXPECT_FLOAT_EQ(loadScreenFadeLevel(false), 0.0f);
    g_frame.frameCount = 20;  // no draw for frames: fading back in over 2 s
    g_nowMs += 1000;
    EXPECT_FLOAT_EQ(loadScreenFadeLevel(false), 0.5f);
    g_nowMs += 3000;
    EXPECT_FLOAT_EQ(loadScreenFadeLevel(false), 1.0f);
}

TEST_F(LoadScreen, TheLoginBackgroundCoversASettingsChangeAndGivesTheStateBack) {
    library({});
    g_frame.gameState = kGameStatePlay;
    loadScreenShowLogin();
    EXPECT_TRUE(loadScreenLoginShown());
    EXPECT_EQ(g_frame.gameState, kGameStateDemo);
    EXPECT_STREQ(loadScreenPictureName(), kLoginBackground);
    EXPECT_EQ(g_drawn.sprites.back(), kLoginBackground);
    loadScreenShowLogin();  // once
    loadScreenEndLogin();
    EXPECT_FALSE(loadScreenLoginShown());
    EXPECT_EQ(g_frame.gameState, kGameStatePlay);
    EXPECT_EQ(loadScreenProgress(), kLoadBarTotal);
}

TEST_F(LoadScreen, ABrowsingListStepsWithArrowsAndAFullBarLeaves) {
    library({{"x", "Veraviri_a"}, {"x", "Veraviri_b"}});
    const char* list[] = {"Veraviri_a", "Veraviri_b"};
    loadScreenSetBrowseList(list, 2);
    loadScreenSelect("maps/zone/a.txt");
    EXPECT_STREQ(loadScreenPictureName(), "Veraviri_a");
    loadScreenAddDepth(2);
    g_clickArrow = 1;
    loadUpdate("Veraviri", 10);
    EXPECT_STREQ(loadScreenPictureName(), "Veraviri_b");
    EXPECT_EQ(g_drawn.tipsDrawn, 0);  // no tips over a browsing list
    EXPECT_EQ(g_drawn.arrows[0], 0);  // no left arrow on the first picture

    // The bar full: the leave tab replaces it and leaves for the game.
    loadUpdateFinish();
    g_clickArrow = 0;
    g_nowMs += 100;
    loadScreenDraw();
    EXPECT_EQ(g_drawn.menu, kGameMenuGame);
    EXPECT_EQ(g_frame.gameState, kGameStatePlay);
    EXPECT_EQ(g_drawn.leftUi, 1);

    loadScreenReset();
    loadScreenSelect("maps/zone/a.txt");
    EXPECT_STREQ(loadScreenPictureName(), kLoginBackground);
}

TEST_F(LoadScreen, AMissingPictureStartsTheLoginBackground) {
    library({});
    loadScreenStart("Veraviri_absent");
    EXPECT_STREQ(loadScreenPictureName(), kLoginBackground);
    EXPECT_EQ(loadScreenPicture()->data->state, kAtlasOwnTexture);
    EXPECT_NE(loadScreenPicture()->data->texture->id, 0);
}

}  // namespace
