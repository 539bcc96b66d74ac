// A loading picture started while the loader thread is busy with background texture loads: the
// loader is held through its own queue, the picture loads on the main thread, and the held
// loads are taken over after.
#include "../renderer/texlibfixture.h"

#include "anim/geoloader.h"
#include "graphics/atlas.h"
#include "graphics/loadscreen.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace textest;

class LoadScreenThreads : public TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        conSetLinePrinter([](const char*) {});
    }
    void TearDown() override {
        geoLoaderStopForTests();
        loadScreenResetForTests();
        atlasResetForTests();
        TexLibFixture::TearDown();
    }
};

TEST_F(LoadScreenThreads, APictureStartsWhileTheLoaderWorks) {
    constexpr int kTextures = 24;
    writeTex("loading", "VTR_LogInScreen_Background", 64, 64);
    for (int i = 0; i < 4; ++i) writeTex("loading_screens/zone", "Veraviri_" + std::to_string(i), 64, 64);
    for (int i = 0; i < kTextures; ++i) writeTex("world", "Stone" + std::to_string(i), 16, 16);
    ASSERT_GT(texLoadHeaders(), 0);
    texLoadBuiltins();
    geoLoaderStart();

    std::vector<BasicTexture*> stones;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < kTextures; ++i) {
            BasicTexture* t = texFind(("Stone" + std::to_string(i)).c_str());
            if (round == 0) stones.push_back(t);
            texFree(t, 0);
            texLoad(t, kTexLoadInBackground, kTexUseDefault, 0);
        }
        loadScreenSelect(round % 2 ? "maps/zone/a.txt" : "maps/zone/b.txt");
        AtlasTex* picture = loadScreenPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(std::string(loadScreenPictureName()).rfind("Veraviri_", 0), 0u);
        EXPECT_EQ(picture->data->state, kAtlasOwnTexture);
        EXPECT_EQ(picture->data->texture->load_state[0], kTexLoaded);
    }
    // Nothing stays held: every background load finishes.
    for (int spin = 0; spin < 5000 && texPendingLoads() > 0; ++spin) {
        texProcessFinishedLoads();
        threadSleepMs(1);
    }
    texProcessFinishedLoads();
    EXPECT_EQ(texPendingLoads(), 0);
    for (BasicTexture* t : stones) EXPECT_EQ(t->load_state[0], kTexLoaded) << t->name;
}

}  // namespace
