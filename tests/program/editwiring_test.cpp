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
#include "bases/base.h"
#include "bases/baseedit.h"
#include "bases/basekit.h"
#include "core/estring.h"
#include "devtools/editcmd.h"
#include "devtools/editfiles.h"
#include "devtools/editprompt.h"
#include "devtools/editstate.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "frontend/quit.h"
#include "fx/fxengine.h"
#include "graphics/camera.h"
#include "movement/view.h"
#include "support/world/worldkit.h"
#include "ui/uiwindows.h"
#include "world/group.h"

#include <fstream>
#include <iterator>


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

// The editor's client save of a map on which a base is being edited writes the held base as
// the ".base" beside the map, through the base editor the program's wiring puts beside it.
TEST_F(EditWiring, TheClientSaveOfABaseBeingEditedWritesItsBaseFile) {
    vtrtest::WorldScope world;
    const EditBaseSaveHooks& hooks = editBaseSaveHooks();
    ASSERT_NE(hooks.baseEditing, nullptr);
    ASSERT_NE(hooks.baseSave, nullptr);
    GroupDef* custom = vtrtest::kitCube("grpVeraviri", 8);
    vtrtest::kitFinish(custom);
    vtrtest::kitRoot(custom, 0, 0, 0);
    baseClear(&g_base);
    g_base.roomBlockSize = 32;
    g_base.supergroupId = 7001;
    basekit::addRoom(&g_base, 1, 2, 2, 0, 0);
    char* expected = nullptr;
    ASSERT_TRUE(baseToText(&g_base, &expected));
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", "maps/city");
    EXPECT_FALSE(hooks.baseEditing());
    baseEditSetMode(1);
    EXPECT_TRUE(hooks.baseEditing()) << "the base editor's mode";
    editState().clientsave = 1;
    editFileRequestsStep();
    EXPECT_EQ(editState().clientsave, 0);
    char disk[kFilePathSize];
    ASSERT_NE(fileLocateRead("maps/city.clientsave.base", disk, sizeof disk), nullptr);
    std::ifstream in(disk, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, expected) << "the held base, whole";
    EXPECT_EQ(fileLocateRead("maps/city.clientsave.txt", disk, sizeof disk), nullptr) << "no map file for a base";
    estrDestroy(&expected);
    baseEditSetMode(0);
    EXPECT_FALSE(hooks.baseEditing());
    baseClear(&g_base);
    editResetForTests();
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

// The sound-name prompt asks the program's sound table for the file its dialog starts at.
TEST_F(EditWiring, TheSoundPromptLooksItsFileUpInTheSoundTable) {
    ASSERT_NE(editPromptHooks().soundFile, nullptr);
    EXPECT_EQ(editPromptHooks().soundFile("Veraviri_no_such_hum"), nullptr);
}

}  // namespace
