// The login screen's later steps drawn on the driver through the renderer's 2-D pass, each
// against a golden picture at the reference size: the agreement, the server list of fifteen
// servers at every load, and the character select with its rows and buttons.
#include "frontend/agreement.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "frontend/slotcache.h"
#include "../charlist.h"
#include "../keptloginsteps.h"

#include "app/mainloop.h"
#include "core/earray.h"
#include "protocol/authclient.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "support/settingsfolder.h"
#include "system/timing.h"
#include "ui/gl/uigl.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

#include <cstdio>
#include <cstdlib>

namespace {

using LoginStepsGl = uigl::GlUi<uitest::ArtFixture>;

struct Art {
    const char* name;
    int width, height;
    uint32_t rgba;
};
constexpr Art kArt[] = {
    {"VTR_LogInScreen_Background", 1024, 768, 0x121E34FF},
    {"background.tga", 1024, 768, 0x1B2436FF},
    {"MissionPicker_icon_round.tga", 24, 24, 0xFFFFFFFF},
    {"botline_0", 800, 4, 0x5E7D9BFF},
    {"icon_createcharacter_0.tga", 32, 32, 0x78BE5AFF},
    {"CreateSymbol_Lock.tga", 32, 32, 0x808080FF},
    {"createsymbol_hero.tga", 40, 40, 0x3C78DCFF},
    {"createsymbol_Villain.tga", 40, 40, 0xC83232FF},
    {"flooricon_herologo", 200, 60, 0x3C78DCFF},
    {"icon_pageindicator_0", 12, 12, 0xFFFFFFFF},
};

class Steps : public LoginStepsGl {
protected:
    void SetUp() override {
        LoginStepsGl::SetUp();
        dialogResetForTests();
        loginResetForTests();
        serverListResetForTests();
        charSelectResetForTests();
        agreementResetForTests();
        dbResetForTests();
        authServerListClear();
        loginSetStepHooks(frontendStepHooks());
    }
    void TearDown() override {
        authServerListClear();
        dbResetForTests();
        scrollBarResetArtForTests();  // its art handles are this test's
        charSelectResetForTests();
        serverListResetForTests();
        loginResetForTests();
        LoginStepsGl::TearDown();
    }
    // Frames of the login screen in a state until its screen has faded in; the last one's
    // sprites stay in the list.
    static void settle(int state) {
        const float saved = TIMESTEP;
        TIMESTEP = 1;
        for (int i = 0; i < 12; ++i) {
            spriteListReset();
            loginSetState(state);
            loginUpdate();
        }
        TIMESTEP = saved;
    }
    dbtest::KeptDbHooks keptHooks_;  // the link's resets below forget them
    frontendtest::KeptLoginSteps keptSteps_;  // the login resets below forget them
    vtrtest::ScopedSettingsFolder settings_;
    void paintArt() {
        for (const Art& a : kArt) art(a.name, a.width, a.height);
        useWhiteDefault();
        for (const Art& a : kArt) paint(uiArt(a.name), a.rgba);
    }
};

TEST_F(Steps, TheAgreementDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    paintArt();
    settle(kLoginAgreement);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 20, 20), 0x121E34));
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_agreement_1024x768", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(Steps, FifteenServersDrawTheirRowsLoadsAndScrollBar) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    paintArt();
    const int users[] = {10, 300, 1200, 4500, 0};
    for (int i = 0; i < 15; ++i) {
        AuthServerEntry e{};
        e.id = uint8_t(i + 1);
        e.up = i != 4;
        e.users = uint16_t(users[i % 5]);
        e.userLimit = 4500;
        std::snprintf(e.name, sizeof e.name, "Veraviri%02d", i);
        authServerListAdd(&e);
    }
    settle(kLoginServerList);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    // A row's frame in its idle colour.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 900, 280), 0x7D95AC));
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_servers_1024x768", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(Steps, TheCharacterSelectDrawsItsRowsAndButtons) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    paintArt();
    frontendtest::addCharacters({"Ilsa Morrow", "Brannoc", "EMPTY"});
    DbCharacterList& list = dbState()->list;
    list.slots[1]->side = 1;
    list.slotCount = 3;
    list.characterCount = 2;
    list.secondCount = 4;
    loginSetQueueReadyTime(0);
    settle(kLoginCharacterSelect);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 1000, 400), 0x1B2436)) << "the background";
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_charselect_1024x768", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
