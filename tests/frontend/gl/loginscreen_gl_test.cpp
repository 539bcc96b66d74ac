// The account screen drawn on the driver: the login screen's frame with flat art of the sizes
// its layout uses, through the renderer's 2-D pass, against golden pictures at the reference
// size and at 1920 x 1080 (off-screen: the virtual display is smaller), plus its sprite list at
// 1920 x 1080; then its labels and typed text in a box-glyph face on windows smaller and larger
// than the reference screen.
#include "frontend/login.h"
#include "../keptloginsteps.h"

#include "app/mainloop.h"
#include "core/language/msgstore.h"
#include "font/smffixture.h"
#include "protocol/loginfields.h"
#include "ui/gl/uigl.h"
#include "ui/uifont.h"
#include "widgets/uidialog.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class LoginScreenGl : public uigl::GlUi<uitest::ArtFixture> {
protected:
    frontendtest::KeptLoginSteps keptSteps_;  // the login resets of settle() forget them
};

struct Art {
    const char* name;
    int width, height;
    uint32_t rgba;
};
constexpr Art kArt[] = {
    {"VTR_LogInScreen_Background", 1024, 768, 0x121E34FF},
    {"loginscreen_typefield", 342, 30, 0x364254FF},
    {"loginscreen_checkfield.tga", 13, 13, 0x465060FF},
    {"loginscreen_checkfield_selected.tga", 13, 13, 0x78BE5AFF},
};

// The frames of a fresh login screen until the account screen has faded in; the last one's
// sprites stay in the list.
void settle() {
    const float saved = TIMESTEP;
    TIMESTEP = 1;
    dialogResetForTests();
    loginResetForTests();
    for (int i = 0; i < 12; ++i) {
        spriteListReset();
        loginUpdate();
    }
    TIMESTEP = saved;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(LoginScreenGl, TheAccountScreenDrawsItsGoldenPictures) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    for (const Art& a : kArt) art(a.name, a.width, a.height);

    setWindow(1920, 1080);
    settle();
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/frontend/login_1920x1080.txt";
    const std::string got = uitest::dumpSprites();
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && update[0] == '1')
        std::ofstream(path) << got;
    else
        EXPECT_EQ(got, readText(path));
    spriteListReset();

    useWhiteDefault();
    for (const Art& a : kArt) paint(uiArt(a.name), a.rgba);
    setWindow(uigl::kWidth, uigl::kHeight);
    settle();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    // The background, the two typing fields and the ticked box of the remembered name.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 20, 20), 0x121E34));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 700, 300), 0x364254));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 700, 415), 0x364254));
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_login_1024x768", rgba, uigl::kWidth, uigl::kHeight));

    // Wider than 4:3 the login screen keeps its shape: 1.40625 times the reference, centred.
    uigl::Offscreen target(1920, 1080);
    ASSERT_TRUE(target.ready()) << "no frame-buffer objects on this driver";
    setWindow(1920, 1080);
    settle();
    const std::vector<uint8_t> wide = uigl::drawFrameSized(gl_, 0, 1920, 1080, true);
    const auto at = [&](float x, float y) {
        return uigl::pixelAtSized(wide, 1920, 1080, int(240 + x * 1.40625f), int(y * 1.40625f));
    };
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAtSized(wide, 1920, 1080, 100, 500), 0)) << "letterbox";
    EXPECT_TRUE(uigl::nearRgb(at(20, 20), 0x121E34));
    EXPECT_TRUE(uigl::nearRgb(at(700, 300), 0x364254));
    EXPECT_TRUE(uigl::nearRgb(at(700, 415), 0x364254));
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_login_1920x1080", wide, 1920, 1080));
}

// The account screen with its words: the interface's body and default faces are the invented
// box-glyph face, the labels come from a message store, and a name is typed in.
class LoginTextGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    frontendtest::KeptLoginSteps keptSteps_;  // the login resets of settle() forget them
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        menu(MENU_LOGIN);
        savedBody_ = bodyFont;
        savedDefault_ = defaultFont;
        bodyFont = defaultFont = mono_;
        savedStore_ = localizedGetMainStore();
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_,
                         "\"AccountString\", \"Account name\"\r\n"
                         "\"PasswordString\", \"Password\"\r\n"
                         "\"RememberAccountName\", \"Remember account name\"\r\n"
                         "\"LinkToExistingAccountString\", \"Link an existing account\"\r\n");
        localizedSetMainStore(store_);
        std::strcpy(loginFields()->accountName, "Veraviri Two");
        // Labels are measured in the face they are drawn in, as the client's own text seam does.
        UiTextSeam seam = uiTextSeam();
        seam.width = [](int, float scale, const char* text) {
            return float(textWidthNoTranslate(text, &defaultFont, scale, scale));
        };
        uiTextSetSeam(seam);
        useWhiteDefault();
        for (const Art& a : kArt) {
            art(a.name, a.width, a.height);
            paint(uiArt(a.name), a.rgba);
        }
    }
    void TearDown() override {
        if (store_) {
            localizedSetMainStore(savedStore_);
            destroyMessageStore(store_);
            loginFields()->accountName[0] = 0;
            bodyFont = savedBody_;
            defaultFont = savedDefault_;
        }
        GlUi::TearDown();
    }

    TTDrawContext savedBody_{}, savedDefault_{};
    MessageStore* savedStore_ = nullptr;
    MessageStore* store_ = nullptr;
};

// The runs of glyph pixels (near white) along the row, between the columns.
int glyphRuns(const std::vector<uint8_t>& rgba, int width, int height, int y, int x0, int x1) {
    int runs = 0;
    bool inRun = false;
    for (int x = x0; x < x1; ++x) {
        const uint32_t p = uigl::pixelAtSized(rgba, width, height, x, y);
        const bool lit = (p >> 16 & 0xff) > 0xc0 && (p >> 8 & 0xff) > 0xc0 && (p & 0xff) > 0xc0;
        if (lit && !inRun) ++runs;
        inRun = lit;
    }
    return runs;
}

// The most glyph runs of any row in the reference rectangle: the letters or words of a label.
int mostRuns(const std::vector<uint8_t>& rgba, int width, int height, float x0, float y0, float x1, float y1) {
    const float s = std::min(float(width) / 1024.0f, float(height) / 768.0f);
    const float left = (float(width) - 1024.0f * s) * 0.5f, top = (float(height) - 768.0f * s) * 0.5f;
    int best = 0;
    for (int y = int(top + y0 * s); y < int(top + y1 * s); ++y)
        best = std::max(best, glyphRuns(rgba, width, height, y, int(left + x0 * s), int(left + x1 * s)));
    return best;
}

TEST_F(LoginTextGl, LabelWordsKeepTheirSpacesOnEveryWindowSize) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    struct Case {
        int width, height;
        const char* golden;
    };
    const Case cases[] = {
        {800, 600, "frontend_login_text_800x600"},
        {1024, 768, "frontend_login_text_1024x768"},
        {1280, 1024, "frontend_login_text_1280x1024"},
    };
    int wantAccount = -1, wantLink = -1, wantTyped = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        uigl::Offscreen target(c.width, c.height);
        ASSERT_TRUE(target.ready()) << "no frame-buffer objects on this driver";
        setWindow(c.width, c.height);
        ttFontFlushDimensions();
        settle();
        const std::vector<uint8_t> rgba = uigl::drawFrameSized(gl_, 0, c.width, c.height, true);
        // Words that run together merge their runs: every size shows as many as the reference.
        const int account = mostRuns(rgba, c.width, c.height, 642, 254, 984, 290);
        const int link = mostRuns(rgba, c.width, c.height, 642, 598, 984, 625);
        const int typed = mostRuns(rgba, c.width, c.height, 654, 296, 984, 322);
        if (wantAccount < 0) {
            wantAccount = account, wantLink = link, wantTyped = typed;
            EXPECT_GE(account, 2) << "the label shows its two words";
            EXPECT_GE(typed, 2) << "the typed name shows";
        }
        EXPECT_EQ(account, wantAccount);
        EXPECT_EQ(link, wantLink);
        EXPECT_EQ(typed, wantTyped);
        EXPECT_TRUE(vtrtest::matchesGolden(c.golden, rgba, c.width, c.height));
    }
}

// Each tick box stands clear of its label's letters: every glyph beside the tick on its row
// starts right of it, on windows smaller than, equal to and larger than the reference screen.
TEST_F(LoginTextGl, TickBoxesStandClearOfTheirLabels) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    for (const auto& [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 1024}}) {
        SCOPED_TRACE(w);
        setWindow(w, h);
        ttFontFlushDimensions();
        settle();
        std::vector<const SpriteRecord*> ticks, glyphs;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* r = spriteListGet(spriteListNext(i));
            if (!r->atlasTexture || !r->atlasTexture->name) continue;
            const std::string name = r->atlasTexture->name;
            if (name.rfind("loginscreen_checkfield", 0) == 0) ticks.push_back(r);
            else if (name == "ttChar") glyphs.push_back(r);
        }
        ASSERT_EQ(ticks.size(), 2u);
        for (const SpriteRecord* tick : ticks) {
            const float top = std::max(tick->y0, tick->y1), bottom = std::min(tick->y0, tick->y1);
            int beside = 0;
            for (const SpriteRecord* g : glyphs) {
                if (std::min(g->y0, g->y1) >= top || std::max(g->y0, g->y1) <= bottom) continue;
                ++beside;
                EXPECT_GE(g->x0, tick->x1) << "a letter under the tick";
            }
            EXPECT_GE(beside, 10) << "the label is on the tick's row";
        }
    }
    spriteListReset();
}

}  // namespace
