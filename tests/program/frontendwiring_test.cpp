// What the front end installs in the tables of the subsystems below it, called the way those
// subsystems call it: the developer commands, the skin changes of the entity code and the
// player commands, the server name shown, and the character select's state that the interface
// reads.
#include "program.h"

#include "app/cmddebug.h"
#include "core/language/menumessages.h"
#include "entity/entlooksvc.h"
#include "frontend/agreement.h"
#include "graphics/atlas.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "frontend/optionrows.h"
#include "app/services.h"
#include "frontend/serverlist.h"
#include "protocol/clientcomm.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"

#include <string>

namespace {

using clienttest::Program;

using FrontendWiring = Program;

TEST_F(FrontendWiring, SkinsFromTheEntityCodeAndThePlayerCommandsSetTheNumberAndTheMessagePrefix) {
    ASSERT_NE(entLookUi().setUISkin, nullptr);
    entLookUi().setUISkin(1);
    EXPECT_EQ(commPlayerCmdServices().uiSkin(), 1);
    EXPECT_EQ(menuMessagesGetUiSkin(), 1) << "the \"v_\" keys";
    commPlayerCmdServices().setUISkin(2);
    EXPECT_EQ(uiSkin(), 2);
    commPlayerCmdServices().setUISkin(0);
    EXPECT_EQ(uiSkin(), 0);
}

// The interface's text scale follows the status window's scale.
TEST_F(FrontendWiring, TheGlobalInterfaceScaleIsTheStatusWindows) {
    ASSERT_NE(uiStepSlots().globalScale, nullptr);
    windowsInitFromDefs();
    WindowState* status = windowState(kWdwStatus);
    ASSERT_NE(status, nullptr);
    const float saved = status->base.scale;
    status->base.scale = 1.5f;
    EXPECT_FLOAT_EQ(uiStepSlots().globalScale(), 1.5f);
    status->base.scale = 0;
    EXPECT_FLOAT_EQ(uiStepSlots().globalScale(), 1.0f) << "an unset scale is 1";
    status->base.scale = saved;
}

// The atlas picks a skin's prefixed art by the interface skin and draws its debug pages as
// interface sprites.
TEST_F(FrontendWiring, TheAtlasFollowsTheInterfaceSkinAndDrawsThroughTheSpriteList) {
    const AtlasUiHooks& atlas = atlasUiHooks();
    ASSERT_NE(atlas.skinVariant, nullptr);
    ASSERT_NE(atlas.sprite, nullptr);
    ASSERT_NE(atlas.mousePos, nullptr);
    for (int skin : {1, 2, 0}) {
        commPlayerCmdServices().setUISkin(skin);
        EXPECT_EQ(atlas.skinVariant(), skin);
    }
    spriteListReset();
    const int before = spriteListCount();
    atlas.sprite(atlasWhite(), 300, 140, -2, 2, 2, 0xffffffffu);
    EXPECT_EQ(spriteListCount(), before + 1);
}

// Every graphics quality preset ends with the options code's ambient and shadow-map presets:
// the start's defaults for this machine and the options window's quality row both carry them.
TEST_F(FrontendWiring, QualityPresetsEndWithTheOptionsAmbientAndShadowPresets) {
    GfxSettings defaults{};
    svcGraphics().getDefaultSettings(&defaults);
    EXPECT_FLOAT_EQ(defaults.ambientOptionScale, 0.0f) << "ambient preset 0";
    EXPECT_EQ(defaults.ambientStrength, 0);
    EXPECT_EQ(defaults.ambientResolution, 1);
    EXPECT_EQ(defaults.ambientBlur, 3);

    GfxSettings& w = optionsWorking().working;
    w = GfxSettings{};
    optionsApplyQualityPreset(1.0f);
    EXPECT_EQ(w.shadowMode, 4);
    EXPECT_EQ(w.shadowMapShader, 3) << "the shadow-map preset of mode 4";
    EXPECT_EQ(w.shadowMapSize, 1);
    EXPECT_EQ(w.shadowMapDistance, 2);
    EXPECT_EQ(w.ambientStrength, 1) << "ambient preset 1";
    EXPECT_EQ(w.ambientResolution, 0);
    EXPECT_EQ(w.ambientBlur, 1);
    optionRowsResetForTests();
}

TEST_F(FrontendWiring, DeveloperCommandsReachTheCreationStepAndTheAgreement) {
    agreementAccept("veraviri");
    devCmdServices().clearAgreementSignatures();
    EXPECT_FALSE(agreementAcceptedFor("veraviri"));

    menuSetLogin();
    clienttest::resetCharSelectKeepingHooks();
    loginSetCharSelectMode(1);
    devCmdServices().loginReset();
    EXPECT_EQ(loginCharSelectMode(), 0);
    EXPECT_EQ(menuRequested(), MENU_ORIGIN);
    menuSetLogin();
    loginSetCharSelectMode(1);
}

TEST_F(FrontendWiring, TheInterfaceReadsTheCharacterSelectAndTheServerName) {
    const UiFrontendHooks& ui = uiFrontendHooks();
    ASSERT_NE(ui.charSelectPagePos, nullptr);
    EXPECT_EQ(ui.charSelectPagePos(), charSelectPagePos());
    EXPECT_FALSE(ui.charSelectLaunched());
    ui.clearLaunchFlag();
    ui.clearLoginResetDone();
    EXPECT_FALSE(ui.charSelectLaunched());
    EXPECT_STREQ(commPlayerCmdServices().serverNameShown(), loginCurrentServerName());
}

// The map link's move into the game hands the shell to the game view: from the login screen
// with the creation menu Play asked for, and from the no-menu of a map transfer; a mode set
// again while in the game changes no menu.
TEST_F(FrontendWiring, TheLinkEnteringTheGameTakesTheShellToTheGameView) {
    struct Case {
        const char* name;
        int startMode;
        void (*shell)();
        int current, requested;
    };
    const Case cases[] = {
        {"after Play", kGameModeLoadingMap, [] { menuSetLogin(); start_menu(MENU_ORIGIN); }, MENU_GAME, -1},
        {"after a map transfer", kGameModeLoadingMap, [] { commMapServices().menuClear(); }, MENU_GAME, -1},
        {"already in the game", kGameModeInGame, [] { menuSetLogin(); start_menu(MENU_TAILOR); }, MENU_LOGIN,
         MENU_TAILOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commSetGameMode(c.startMode);
        c.shell();
        commSetGameMode(kGameModeInGame);
        EXPECT_EQ(menuCurrent(), c.current);
        EXPECT_EQ(menuRequested(), c.requested);
    }
    commSetGameMode(0);
    menuSetLogin();
}

}  // namespace
