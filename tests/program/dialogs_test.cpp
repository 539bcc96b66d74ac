// What the server connections queue as dialogs reaches the interface's queue through the
// program's own installs: shown by the frame step, answered by the console commands.
#include <gtest/gtest.h>

#include "app/cmdparse.h"
#include "program.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapservices.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

using namespace clienttest;

int g_yes = 0, g_no = 0;

class Dialogs : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        menuSetGame();
        dialogResetForTests();
        g_yes = g_no = 0;
    }
    void TearDown() override {
        dialogResetForTests();
        Program::TearDown();
    }
};

TEST_F(Dialogs, AServerQuestionIsShownByTheFrameAndAnsweredByTheConsole) {
    MapDialog d{kMapDialogTwoButtons, "Veraviri invites you", "First", +[] { ++g_yes; }, kMapDialogFlagKeep};
    d.secondButton = "Second";
    d.onNo = +[] { ++g_no; };
    gcmdQueueDialog(d);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "Veraviri invites you");
    for (int i = 0; i < 12; ++i) serve_menus();
    EXPECT_EQ(windowGetMode(kWdwDialog), kWdwOpen) << "the frame step shows it";

    cmdParseDefault("dialog_yes");
    EXPECT_EQ(g_yes + g_no, 0) << "two labelled buttons: no yes answer";
    cmdParseDefault("dialog_answer second");
    EXPECT_EQ(g_no, 1);
    EXPECT_EQ(dialogFront(), nullptr);
    serve_menus();
    serve_menus();
    EXPECT_EQ(windowGetMode(kWdwDialog), kWdwClosed);
}

TEST_F(Dialogs, EnteringTheGameClearsBothClasses) {
    MapDialog kept{kMapDialogYesNo, "kept", nullptr, +[] { ++g_yes; }, kMapDialogFlagKeep};
    kept.onNo = +[] { ++g_no; };
    MapDialog plain{kMapDialogOk, "plain", nullptr, +[] { ++g_yes; }, 0};
    gcmdQueueDialog(kept);
    gcmdQueueDialog(plain);
    gameStartServices().dialogsClear();
    EXPECT_EQ(dialogQueueList().size(), 0u);
    EXPECT_EQ(g_no, 1) << "the question's negative answer";
    EXPECT_EQ(g_yes, 1) << "the notice's only answer";
}

}  // namespace
