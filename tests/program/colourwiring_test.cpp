// The colour picker reached through the program's installs: the text-on-texture editor's colour
// dialog holds the editor's loop while the on-screen picker runs and hands back what was picked,
// and the world editor's frame runs the fog colour pair and the destructible controls.
#include "program.h"

#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "devtools/editcolour.h"
#include "devtools/editdestruct.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/install.h"
#include "net/packet.h"
#include "renderer/twedit.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"

#include <cstring>

namespace {

using clienttest::Program;
using ColourWiring = Program;

int g_frames = 0;
uint8_t g_colour[4] = {0, 0, 0, 0};
EditColourInput g_input{0, 0, 1024, 768, false, false};

// Where a row of the on-screen picker is, for the scripted mouse.
void pointAt(int row, bool alpha = true) {
    const EditColourRow& r = editColourRow(row);
    const int w = r.width ? r.width : 8 * int(std::strlen(r.label));
    g_input.mouseX = r.x + kEditColourLeft + w / 2;
    g_input.mouseY = g_input.screenHeight - kEditColourAbove + r.y + r.height / 2 +
                     (alpha && row >= 1 && row <= 3 ? kEditColourAlphaShift : 0);
}

// A text-on-texture editor session at developer level whose frames the script plays, the
// picker's mouse scripted; the picker's frames inside the colour dialog count as frames too.
void textureEditorSession(void (*script)()) {
    const int savedLevel = g_startupAccessLevel;
    const int savedFrames = g_frame.loopFrames;
    g_startupAccessLevel = 10;
    g_frames = 0;
    EditColourEnv env;
    env.input = [](EditColourInput* in) { *in = g_input; };
    env.shiftHeld = [] { return false; };
    editColourSetEnvForTests(&env);
    const TwEditDialogs saved = twEditDialogs();
    TwEditDialogs d = saved;
    d.confirm = [](const char*) { return true; };
    d.frameInput = script;
    twEditSetDialogs(d);
    g_frame.loopFrames = 1;  // a game is running
    devCmdServices().texWordEditorOpen("texture_library/veraviri/sign.texture");
    editColourSetEnvForTests(nullptr);
    twEditSetDialogs(saved);
    g_frame.loopFrames = savedFrames;
    g_startupAccessLevel = savedLevel;
}

TEST_F(ColourWiring, TheTextureEditorsColourDialogRunsThePickerUntilOk) {
    ASSERT_NE(twEditDialogs().pickColour, nullptr);
    textureEditorSession([] {
        TwEditState& s = twEditState();
        switch (++g_frames) {
            case 2:
                s.colour[0] = 10, s.colour[1] = 20, s.colour[2] = 30, s.colour[3] = 200;
                twEditCommand("colorpick 1", 0, 0);  // runs the dialog's frames (3 to 6) inside
                break;
            case 4:  // inside the dialog: red " + " twice, then OK
            case 5:
                pointAt(13);
                editState().sel = 1;
                break;
            case 6:
                pointAt(2);
                editState().sel = 1;
                break;
            case 7:
                std::memcpy(g_colour, s.colour, 4);
                break;
            case 8:
                twEditCommand("quit", 0, 0);
                break;
        }
    });
    EXPECT_EQ(g_frames, 8);
    EXPECT_EQ(g_colour[0], 12) << "red stepped twice";
    EXPECT_EQ(g_colour[1], 20);
    EXPECT_EQ(g_colour[2], 30);
    EXPECT_EQ(g_colour[3], 200);
}

uint8_t g_picked[4] = {0, 0, 0, 0};

// The dialog called as the table member: what it hands back, the caller's alpha kept.
TEST_F(ColourWiring, ThePickedColourComesBackThroughTheDialogsTable) {
    textureEditorSession([] {
        switch (++g_frames) {
            case 2: {
                uint8_t rgba[4] = {10, 20, 30, 200};
                if (!twEditDialogs().pickColour(rgba)) rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
                std::memcpy(g_picked, rgba, 4);
                break;
            }
            case 3:
                pointAt(15);  // green " + "
                editState().sel = 1;
                break;
            case 4:
                pointAt(2);
                editState().sel = 1;
                break;
            case 6:
                twEditCommand("quit", 0, 0);
                break;
        }
    });
    EXPECT_EQ(g_picked[0], 10);
    EXPECT_EQ(g_picked[1], 21);
    EXPECT_EQ(g_picked[2], 30);
    EXPECT_EQ(g_picked[3], 200) << "the caller's alpha is kept";
}

std::vector<std::string> g_sent;

TEST_F(ColourWiring, TheEditorFrameRunsTheFogColourPairAndTheHealthControls) {
    clienttest::ProgramWorld world;
    editResetForTests();
    editColourResetForTests();
    editDestructResetForTests();
    devtoolsInstall();  // the registrar again: the resets (here and in earlier tests) empty the steps
    const int savedNewPicker = g_gameVars.useNewColorPicker;
    g_gameVars.useNewColorPicker = 0;
    editEnvironment().serverIsLocal = [] { return true; };
    g_sent.clear();
    editSetMessageSink([](Packet* pkt) {
        g_sent.emplace_back("message");
        pktFree(pkt);
    });
    EditColourEnv env;
    env.input = [](EditColourInput* in) { *in = g_input; };
    env.shiftHeld = [] { return false; };
    editColourSetEnvForTests(&env);
    GroupDef* group = vtrtest::kitCube("grpVeraviri", 8);
    vtrtest::kitFinish(group);
    DefTracker* root = vtrtest::kitRoot(group, 0, 0, 0);
    groupDefSetProperty(group, "Health", "50");
    editConfirmNoLocalServer(1, 0);
    ASSERT_TRUE(editIsEditing());
    editSelectTracker(root, root->id, kEditSelAdd, 0);
    std::memset(group->color, 0, sizeof group->color);
    EditState& s = editState();
    s.fogcolor1 = 1;
    editUpdate();
    ASSERT_EQ(g_sent.size(), 1u);  // the item as it was
    editServerReplied();
    pointAt(13, false);
    s.sel = 1;
    editUpdate();
    EXPECT_EQ(group->color[0][0], 1);
    EXPECT_EQ(group->color[1][0], 1);
    pointAt(2, false);
    s.sel = 1;
    editUpdate();
    EXPECT_EQ(s.fogcolor1, 0);
    EXPECT_EQ(g_sent.size(), 2u);
    editServerReplied();

    editSelectTracker(root, root->id, kEditSelAdd, 0);
    static uint32_t now = 1000;
    editEnvironment().nowMs = [] { return now; };
    editDestructState().repairSpeed = 20;
    s.destroy = 1;
    editUpdate();
    now += 3000;
    editUpdate();
    EXPECT_STREQ(groupDefFindPropertyValue(group, "Health"), "0.000000-");

    editConfirmNoLocalServer(0, 0);
    editSetMessageSink(nullptr);
    editColourResetForTests();
    editDestructResetForTests();
    editResetForTests();
    devtoolsInstall();  // the program's editor wiring again, as the tests after this one find it
    g_gameVars.useNewColorPicker = savedNewPicker;
}

}  // namespace
