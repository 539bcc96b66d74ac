// The scripted road into the game through the program's installs, drawn on the driver at every
// step: the login, the agreement, the server list, the queue, the character select and the game
// view after the first full update, each against a golden picture. The game folder has no art,
// so each art name is one flat colour and the pictures show the screens' layout; it has no fonts
// either, so the texts are drawn in the system's face the interface falls back to.
#include "../loginroad.h"

#include "app/services.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "ui/gl/uigl.h"
#include "ui/uifont.h"
#include "ui/sprite.h"
#include "ui/uiart.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

class LoginRoadGl : public uigl::GlUi<roadtest::LoginRoadScript> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        useWhiteDefault();
        uiArtSetLookup(&namedArt);
        // As the start loads the interface's fonts, from a game folder without any.
        testing::internal::CaptureStdout();
        svcUi().fontsLoad();
        console_ = testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        fontsUnloadForTests();
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        uiArtSetLookup(nullptr);
        arts().clear();
        GlUi::TearDown();
    }

    // The game folder has no art: each name is an 8 x 8 picture of one flat colour of its own
    // (backgrounds dark), so the screens' parts tell apart.
    struct FlatArt {
        AtlasTex tex{};
        std::string name;
        std::unique_ptr<uigl::GlArt> gl;
    };
    static std::map<std::string, std::unique_ptr<FlatArt>>& arts() {
        static std::map<std::string, std::unique_ptr<FlatArt>> all;
        return all;
    }
    static AtlasTex* namedArt(const char* name) {
        std::unique_ptr<FlatArt>& art = arts()[name ? name : ""];
        if (art) return &art->tex;
        art = std::make_unique<FlatArt>();
        art->name = name ? name : "";
        art->tex.width = art->tex.height = 8;
        art->tex.name = art->name.c_str();
        uint32_t rgba = 0x121E34FF;
        if (art->name.find("ackground") == std::string::npos) {
            const uint32_t h = uint32_t(std::hash<std::string>{}(art->name));
            rgba = (0x40 + (h & 0xBF)) << 24 | (0x40 + (h >> 8 & 0xBF)) << 16 | (0x40 + (h >> 16 & 0xBF)) << 8 | 0xFF;
        }
        const uint32_t texels[4] = {rgba, rgba, rgba, rgba};
        art->gl = std::make_unique<uigl::GlArt>(&art->tex, texels);
        return &art->tex;
    }

    std::string console_;
};

TEST_F(LoginRoadGl, EveryStepFromTheLoginToTheGameViewDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const std::string said = "draw with the system's face /usr/share/fonts/";
    const size_t at = console_.find(said);
    EXPECT_NE(at, std::string::npos) << console_;
    EXPECT_EQ(console_.find("Fonts:", console_.find("Fonts:") + 1), std::string::npos) << "said once: " << console_;
    int shots = 0;
    road([&](const char* step) {
        SCOPED_TRACE(step);
        ++shots;
        // The game view draws the HUD's windows where their definitions put them: the character
        // has no saved options, so its first start takes the definitions' layout.
        EXPECT_GT(spriteListCount(), 0) << "sprites of the step's frame";
        const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
        EXPECT_TRUE(vtrtest::matchesGolden(std::string("program_road_") + step + "_1024x768", rgba, uigl::kWidth,
                                           uigl::kHeight));
    });
    EXPECT_EQ(shots, 6);
}

}  // namespace
