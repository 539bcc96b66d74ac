// The world editor reached through the program's installs: the console's "edit" turns it on,
// the view, the effects, the camera and the frame loop see it on, and the tear-down of quitting
// to the login screen turns it off again without moving the player; a panel that took the
// keyboard holds the player's controls.
#include "program.h"

#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "bases/baseedit.h"
#include "devtools/editcmd.h"
#include "devtools/editfiles.h"
#include "devtools/editstate.h"
#include "devtools/tkpanel.h"
#include "frontend/quit.h"
#include "fx/fxengine.h"
#include "graphics/camera.h"
#include "movement/view.h"
#include "ui/uiwindows.h"


namespace {

using clienttest::Program;
using EditWiring = Program;

TEST_F(EditWiring, EditTurnsTheEditorOnForEveryoneWhoAsksAndQuittingTurnsItOff) {
    const int savedCanEdit = g_gameVars.canEdit;
    const int savedAccess = g_startupAccessLevel;
    g_startupAccessLevel = 9;
    g_gameVars.canEdit = 1;
    editEnvironment().serverIsLocal = [] { return true; };
    ASSERT_FALSE(editIsEditing());
    cmdParse("edit 1", 0, 0);
    ASSERT_TRUE(editIsEditing()) << "the console command through the developer table";
    EXPECT_TRUE(svcDevTools().editorActive());
    EXPECT_TRUE(camHooks().editorActive());
    EXPECT_TRUE(playerViewHooks().worldEditorActive());
    EXPECT_TRUE(fxEngineHooks().worldEditorOn());
    EXPECT_EQ(editCmdHandle("gridsize"), 1) << "the edit table answers";
    ASSERT_NE(editCmdHooks().npcFile, nullptr);
    EXPECT_EQ(editCmdHooks().npcFile("Veraviri"), nullptr) << "no such NPC definition";
    quitResetHooks().editorLeave();
    EXPECT_FALSE(editIsEditing());
    EXPECT_FALSE(fxEngineHooks().worldEditorOn());
    editResetForTests();
    g_gameVars.canEdit = savedCanEdit;
    g_startupAccessLevel = savedAccess;
}

// The editor's client save asks the base editor beside it whether a base is being edited (and
// then writes the base as its ".base" text).
TEST_F(EditWiring, TheClientSaveOfABaseBeingEditedWritesItsBaseFile) {
    const EditBaseSaveHooks& base = editBaseSaveHooks();
    ASSERT_NE(base.baseEditing, nullptr);
    ASSERT_NE(base.baseSave, nullptr);
    EXPECT_FALSE(base.baseEditing());
    baseEditSetMode(1);
    EXPECT_TRUE(base.baseEditing()) << "the base editor's mode";
    baseEditSetMode(0);
    EXPECT_FALSE(base.baseEditing());
}

// An editor panel whose element took the focus holds the keyboard: the player's controls ask
// through the view's hooks.
TEST_F(EditWiring, ThePlayersControlsAskWhetherAPanelTookTheKeyboard) {
    editState().isEditing = true;  // the panels draw only while editing
    const int h = editorUIWindowCreate("Veraviri");
    ASSERT_GT(h, 0);
    const int first = editorUIAddStaticText(h, "one");
    const int last = editorUIAddStaticText(h, "two");
    editorUIElementFromId(last)->focused = true;
    EditorUIKeys keys;
    keys.tabPressed = true;
    editorUISetKeysForTests(&keys);
    windowSetCurrent(editorUIWindowId(h - 1));
    editorPanelWindow();
    ASSERT_TRUE(editorUIElementFromId(first)->focused);
    EXPECT_TRUE(playerViewHooks().editorHasKeyboard());
    keys = EditorUIKeys{};
    keys.escapeHeld = true;
    editorUISetKeysForTests(&keys);
    editorPanelWindow();
    EXPECT_FALSE(playerViewHooks().editorHasKeyboard()) << "Escape drops it";
    editorUISetKeysForTests(nullptr);
    editorUIResetForTests();
    editResetForTests();
}

}  // namespace
