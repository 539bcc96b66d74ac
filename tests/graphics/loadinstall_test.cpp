// The atlas's and the loading screen's start-up wiring, driven through the lower subsystems that
// call it: the texture library's progress, the world's map name and loading-screen list, the
// shell's services and console command, the map link and the game start.
#include "atlasfixture.h"

#include "anim/geoloader.h"
#include "app/cmddebug.h"
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/earray.h"
#include "entity/dooranim.h"
#include "entity/initclient.h"
#include "graphics/loadscreen.h"
#include "protocol/mapservices.h"
#include "support/quietinput.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace atlastest;

namespace {

// Calls go in through the service and hook tables, and the results are read back from the
// loadScreen and atlas functions, so an entry tied to the wrong function shows up as a wrong
// depth, byte count, picture name or priority. The fixture installs the loading screen after the
// base set-up and writes its textures before startLibrary, so the tests can find them by name.
// Progress, depth, the map's list and g_frame outlive a single test, which is why TearDown puts
// them back before the base tears down.
class LoadInstall : public AtlasFixture {
protected:
    void SetUp() override {
        AtlasFixture::SetUp();
        loadScreenInstall();
        devices_ = vtrtest::kQuietInputDevices;
        inpSetDevices(&devices_);
        savedFrame_ = g_frame;
        writeTex("loading", kLoginBackground, 64, 64);
        writeTex("loading", kDefaultLoadPicture, 64, 64);
        writeTex("loading_screens/zone", "Veraviri_zone", 64, 64);
        writeTex("loading", "Veraviri_listed", 64, 64);
        writeTex("ui", "Veraviri_cursor", 24, 16);
        startLibrary();
    }
    void TearDown() override {
        WorldMapState& map = worldMapState();
        // The list holds strdup copies, so each string is freed before eaDestroy drops the array
        // that points to them.
        for (int i = 0; i < eaSize(&map.loadScreens); ++i) std::free(map.loadScreens[i]);
        eaDestroy(&map.loadScreens);
        loadScreenResetForTests();
        // The input code was handed a pointer to devices_, a member of this fixture, so it must
        // let go before the fixture is destroyed.
        inpSetDevices(nullptr);
        g_frame = savedFrame_;
        AtlasFixture::TearDown();
    }
    InputDevices devices_{};
    FrameValues savedFrame_{};
};

TEST_F(LoadInstall, LoadersReportThroughTheirTablesWhileAScreenIsUp) {
    svcDemo().addLoading(2);
    EXPECT_EQ(loadScreenDepth(), 2);
    svcGraphics().loadScreenStart(kLoginBackground);
    EXPECT_TRUE(svcGraphics().loadScreenShown());

    // Starting the picture loaded textures, and their progress came the same way.
    const int64_t before = loadScreenProgress();
    // The reports add 1000 and 2000 to what the start already counted, so the difference is
    // checked and not the total.
    geoFrameHooks()->loadUpdate("bg_anims", 1000);
    worldSvcGraphics().loadUpdate("groups", 2000);
    EXPECT_EQ(loadScreenProgress() - before, 3000);
    const int draws = loadScreenDrawCount();
    EXPECT_GE(draws, 1);
    svcGraphics().drawLoadScreen();
    EXPECT_EQ(loadScreenDrawCount(), draws + 1);

    svcDemo().resetLoadProgress();
    EXPECT_EQ(loadScreenProgress(), 0);
    // Ten bytes go in first, so the zero after it shows that this second way to reset works too.
    geoFrameHooks()->loadUpdate("again", 10);
    gameStartServices().loadScreenReset();
    EXPECT_EQ(loadScreenProgress(), 0);
    commMapServices().loadUpdate("Requesting scene");  // text only: no bytes
    worldReceiveServices().loadUpdate("Welding");
    svcGraphics().loadUpdate("gfx Reload");
    EXPECT_EQ(loadScreenProgress(), 0);
    svcGraphics().setLoadingTip(3);
    EXPECT_EQ(loadScreenTip(), 3);
    svcDemo().addLoading(-2);
    EXPECT_FALSE(svcGraphics().loadScreenShown());
}

TEST_F(LoadInstall, TheWorldsMapNameAndListChooseThePicture) {
    // The search tries zone/area/hall, then zone/area, then zone, where the picture lies: two
    // climbs, the most it makes.
    worldSetMapName("maps/zone/area/hall.txt");
    EXPECT_STREQ(loadScreenPictureName(), "Veraviri_zone");
    // The server's list of loading screens becomes the browsing list.
    eaPush(&worldMapState().loadScreens, strdup("Veraviri_listed"));
    worldReceiveServices().loadScreensChanged();
    EXPECT_STREQ(loadScreenPictureName(), "Veraviri_listed");
    // The reset drops the browsing list, which would otherwise still supply Veraviri_listed for
    // the next map.
    commMapServices().loadScreenReset();
    loadScreenSelect("maps/nowhere/x.txt");
    EXPECT_STREQ(loadScreenPictureName(), kLoginBackground);
}

TEST_F(LoadInstall, ShellAndConsoleReachTheAtlas) {
    const AtlasPicture* cursor = svcGraphics().atlasPicture("Veraviri_cursor.tga");
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->name, "Veraviri_cursor");
    EXPECT_EQ(cursor->width, 24);
    EXPECT_EQ(cursor->height, 16);
    // Both spellings must give the same entry, so the extension plays no part in the lookup.
    EXPECT_EQ(svcGraphics().atlasPicture("Veraviri_cursor"), cursor);

    AtlasTex* icon = atlasLoadTexture("Veraviri_cursor");
    atlasBindTexture(icon);
    EXPECT_EQ(icon->data->priority, 1);
    svcGraphics().clearAtlasUse();
    EXPECT_EQ(icon->data->priority, 0);

    g_gameVars.atlasDisplay = 0;
    const int savedLevel = g_startupAccessLevel;
    g_startupAccessLevel = 9;
    cmdGameInit();
    cmdDebugInstall();
    // From 0, two steps forward and one back end at 1; a dead "prev" would leave 2.
    cmdParse("atlas_display_next", 0, 0);
    cmdParse("atlas_display_next", 0, 0);
    cmdParse("atlas_display_prev", 0, 0);
    g_startupAccessLevel = savedLevel;
    EXPECT_EQ(g_gameVars.atlasDisplay, 1);
    cmdGameResetForTests();
}

TEST_F(LoadInstall, DoorsAskForPendingLoadsAndFillTheScreen) {
    EXPECT_FALSE(doorGfxServices().loadsPending());
    BasicTexture* t = texFind("Veraviri_cursor");
    geoLoaderStart();
    texFree(t, 0);
    // Pausing before the load is queued keeps the loader from finishing it before the pending
    // check; the flush then completes it.
    texPauseBackgroundLoads();
    texLoad(t, kTexLoadInBackground, kTexUseDefault, 0);
    EXPECT_TRUE(doorGfxServices().loadsPending());
    texFlushBackgroundLoads();
    EXPECT_FALSE(doorGfxServices().loadsPending());

    // The fade: one quad over the window inside the 2-D bracket, drawn by the render thread.
    rec_.clear();
    const uint8_t rgba[4] = {0, 0, 0, 128};
    // The recorder was emptied just before, so a count above zero comes from this fill.
    doorGfxServices().fillScreen(64, 48, rgba);
    EXPECT_GT(rec_.total, 0u);
}

}  // namespace
