// What the front end installs in the tables of the subsystems below it, called the way those
// subsystems call it: the developer commands, the skin changes of the entity code and the
// player commands, the server name shown, and the character select's state that the interface
// reads.
#include "program.h"

#include "app/cmddebug.h"
#include "core/language/menumessages.h"
#include "entity/entlooksvc.h"
#include "frontend/agreement.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"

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

TEST_F(FrontendWiring, DeveloperCommandsReachTheCreationStepAndTheAgreement) {
    agreementAccept("veraviri");
    devCmdServices().clearAgreementSignatures();
    EXPECT_FALSE(agreementAcceptedFor("veraviri"));

    menuSetLogin();
    charSelectResetForTests();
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

}  // namespace
