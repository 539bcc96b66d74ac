// The renderer's developer periphery through the program's own installs: the physics wrapper's
// debug shapes join the frame's batch, the console's performance test reaches the throughput
// test, and the text-on-texture editor opens at developer level only, runs its loop in game and
// shows the grab it would take on the interface's cursor.
#include <gtest/gtest.h>

#include "app/cmddebug.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebugtext.h"
#include "physics/nwwrapper.h"
#include "renderer/debugprim.h"
#include "renderer/renderperf.h"
#include "renderer/twedit.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "widgets/uicursor.h"

#include <algorithm>
#include <map>
#include <vector>
#include <string>

namespace {

// Drives renderer tools through the tables that appInstallProgram fills, so an entry left unfilled
// shows up here and not first in the running program. The callbacks handed to the program capture
// nothing, so they report through file-level counters and flags that are checked once the call
// under test returns. The editor's open call holds on to control until its loop ends, so those
// tests script the session by counting frames and send quit from inside the frame callback. Access
// level, frame count, dialogs, clock and art lookup are shared by the whole process, so the tests
// put them back.
TEST(RendererPeriphery, PhysicsDebugShapesAreBatchedForTheMainView) {
    appInstallProgram();
    // Shapes batched by an earlier test in the same process would add to the count below.
    debugPrimDiscard();
    const Vec3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
    ASSERT_NE(nwServices().drawLine, nullptr);
    nwServices().drawLine(a, b, 0xFFFF0000u, 2.0f);
    nwServices().drawTriangle(a, b, c, 0xFF00FF00u);
    // The batch counts shapes, not corners: one line and one triangle give 2, not 5.
    EXPECT_EQ(debugPrimBatched(), 2);
    debugPrimDiscard();
}

int g_runs = 0;

TEST(RendererPeriphery, TheConsolesPerfTestRunsTheThroughputTest) {
    appInstallProgram();
    perfModelsReset();
    g_runs = 0;
    perfSetRunner([](RtPerfTestRecord*, const RtPerfTestCmd*) { ++g_runs; });
    devCmdServices().perfTest(0, 3, 0);
    // No test models in this game folder: every row is skipped after one lookup of each.
    EXPECT_EQ(perfModelsLoads(), 2 * kPerfModelRows);
    // Read together with the load count: the rows were walked, yet none got as far as the runner.
    EXPECT_EQ(g_runs, 0);
    perfSetRunner(nullptr);
}

// Turns of the editor's loop, counted by the frameInput callbacks. Both editor tests start it
// again from 0.
int g_frames = 0;

TEST(RendererPeriphery, TheEditorOpensForDevelopersAndQuitsWhenConfirmed) {
    appInstallProgram();
    const int savedLevel = g_startupAccessLevel;
    const int savedFrames = g_frame.loopFrames;
    // Level 0 is refused and level 10 admitted. The two values lie on either side of the limit and
    // do not pin down where it is.
    g_startupAccessLevel = 0;
    EXPECT_FALSE(devCmdServices().texWordEditorAllowed());
    g_startupAccessLevel = 10;
    EXPECT_TRUE(devCmdServices().texWordEditorAllowed());

    g_frames = 0;
    TwEditDialogs d;
    // Answers yes to every question, so quit is not held up waiting for a person.
    d.confirm = [](const char*) { return true; };
    d.frameInput = [] {
        // This is the way out of the loop: without it the open call below would not return.
        if (++g_frames == 3) twEditCommand("quit", 0, 0);
    };
    twEditSetDialogs(d);
    g_frame.loopFrames = 1;  // a game is running
    devCmdServices().texWordEditorOpen("texture_library/veraviri/sign.texture");
    // Exactly 3 means that quit ended the loop in the turn that sent it, with no fourth call for
    // input.
    EXPECT_EQ(g_frames, 3);
    EXPECT_TRUE(twEditState().file.empty());  // closed again
    twEditSetDialogs(TwEditDialogs{});
    g_frame.loopFrames = savedFrames;
    g_startupAccessLevel = savedLevel;
}

// Looks at direct children only and compares the stored displayText exactly. A null parent gives
// null, so lookups can be nested without a check between them. Of two equal labels the first wins.
const DebugMenuItem* childNamed(const DebugMenuItem* parent, const char* label) {
    for (const DebugMenuItem* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling)
        if (std::string(c->displayText) == label) return c;
    return nullptr;
}

uint32_t g_menuMs = 0;
std::vector<std::string> g_topLabels;
// g_shownAfterClose starts as true, so the final check fails if the script never reaches frame 10.
bool g_whiteRan = false, g_shownAfterClose = true;

TEST(RendererPeriphery, TheEditorsMenuCommandOpensItsTreeInTheDebugMenu) {
    appInstallProgram();
    const int savedLevel = g_startupAccessLevel;
    const int savedFrames = g_frame.loopFrames;
    g_startupAccessLevel = 10;
    g_menuMs = 0;
    // Each reading moves the menu's time on by 40 ms (40, 80, 120 and so on), so timed behaviour
    // does not depend on the speed of the machine.
    debugMenuSetClock([] { return g_menuMs += 40; });
    g_frames = 0;
    g_topLabels.clear();
    g_whiteRan = false;
    TwEditDialogs d;
    d.confirm = [](const char*) { return true; };
    // The script of the session, keyed by frame number. The idle frames between steps give the
    // loop turns in which to open or close the menu before the next step looks at it.
    d.frameInput = [] {
        TwEditState& s = twEditState();
        switch (++g_frames) {
            case 2:
                // Black first, so that the white found in frame 6 cannot be a colour left from
                // before.
                s.colour[0] = s.colour[1] = s.colour[2] = 0;
                cmdParseDefault("menu");  // the "m" key's line
                break;
            case 6: {
                const DebugMenuItem* root = debugMenuState().root;
                for (const DebugMenuItem* c = root ? root->firstChild : nullptr; c; c = c->nextSibling)
                    g_topLabels.push_back(debugMenuShownText(c));
                // What choosing an entry does: its command through the console parser, under the
                // menu's own key profile.
                const DebugMenuItem* white = childNamed(childNamed(root, "Colors"), "White");
                // If the entry is not found nothing runs, g_whiteRan stays false and the test
                // fails after the loop instead of crashing inside it.
                if (white) entDebugRunCommands(white->commandText);
                g_whiteRan = s.colour[0] == 255 && s.colour[1] == 255 && s.colour[2] == 255;
                break;
            }
            case 8:
                // A file walk without the keep-menu flag closes it between frames.
                s.menuOpen = false;
                break;
            case 10:
                // Looked at two frames after the flag was cleared, while the editor is still
                // running, so the closing is not the work of quit.
                g_shownAfterClose = debugMenuState().root != nullptr;
                twEditCommand("quit", 0, 0);
                break;
        }
    };
    twEditSetDialogs(d);
    g_frame.loopFrames = 1;
    devCmdServices().texWordEditorOpen("texture_library/veraviri/sign.texture");
    EXPECT_EQ(g_frames, 10);
    const auto has = [](const char* label) {
        return std::find(g_topLabels.begin(), g_topLabels.end(), label) != g_topLabels.end();
    };
    EXPECT_TRUE(has("Colors"));
    // Which label appears depends on whether the texture has a TexWord, so either one is accepted.
    EXPECT_TRUE(has("Layers") || has("No TexWord defined for this texture"));
    EXPECT_TRUE(has("General Options"));
    EXPECT_TRUE(has("File"));
    EXPECT_TRUE(has("Quit"));
    EXPECT_TRUE(g_whiteRan);
    EXPECT_FALSE(g_shownAfterClose);
    EXPECT_EQ(debugMenuState().root, nullptr);
    twEditSetDialogs(TwEditDialogs{});
    debugMenuSetClock(nullptr);
    g_frame.loopFrames = savedFrames;
    g_startupAccessLevel = savedLevel;
}

// Each art name is a picture of its own, so the cursor's request can be read back by name.
AtlasTex* namedArt(const char* name) {
    // Map nodes do not move when others are added, so the pointers handed out stay good as further
    // names are looked up.
    static std::map<std::string, AtlasTex> arts;
    static std::map<std::string, std::string> names;
    const std::string key = name ? name : "";
    AtlasTex& tex = arts[key];
    names[key] = key;
    // The atlas entry holds a bare pointer to its name. It must point into the static map, because
    // key is gone when the function returns.
    tex.name = names[key].c_str();
    return &tex;
}

// Turns a null picture or a null name into "(none)", so the table below can state that there is no
// overlay as plain text.
std::string artName(const AtlasTex* tex) {
    return tex && tex->name ? tex->name : "(none)";
}

TEST(RendererPeriphery, TheEditorsExtentsGrabsSetTheInterfacesCursor) {
    appInstallProgram();
    uiArtSetLookup(&namedArt);
    TwEditState& s = twEditState();
    s.extents = TwEditExtents{};
    s.extents.on = true;
    s.extents.x0 = 10;
    s.extents.y0 = 10;
    s.extents.x1 = 110;
    s.extents.y1 = 60;
    twEditPreviewTransform(400, 300, 0, 0);  // stretch off: scale 1, offset (64, 64)
    float left, top, right, bottom;
    // The cases are placed relative to these converted corners. With scale 1 and offset 64, (10,
    // 10) becomes (74, 74) and (110, 60) becomes (174, 124).
    twEditToWindow(10, 10, &left, &top);
    twEditToWindow(110, 60, &right, &bottom);
    struct Case {
        const char* where;
        float x, y;
        const char* image;
        const char* overlay;
        int hotX, hotY;
    };
    // Some points lie 2 or 3 pixels off the line, to show that a grab need not be exact: the left
    // edge case is at (77, 99), with the edge at 74. The inside case expects both diagonal arrows,
    // one as image and one as overlay.
    const Case cases[] = {
        {"top-left corner", left + 2, top - 2, "cursor_win_diagresize_foreward.tga", "(none)", 10, 10},
        {"top-right corner", right, top, "cursor_win_diagresize_backward.tga", "(none)", 10, 10},
        {"left edge", left + 3, (top + bottom) / 2, "cursor_win_horizresize.tga", "(none)", 15, 10},
        {"bottom edge", (left + right) / 2, bottom - 3, "cursor_win_vertresize.tga", "(none)", 10, 15},
        {"inside", (left + right) / 2, (top + bottom) / 2, "cursor_win_diagresize_foreward.tga",
         "cursor_win_diagresize_backward.tga", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Clears the cursor first, so a case cannot pass on what the case before it set.
        cursorSet(nullptr, nullptr, 0, 0, 0);
        twEditExtentsCursor(c.x, c.y);
        EXPECT_EQ(artName(cursorState().image), c.image);
        EXPECT_EQ(artName(cursorState().overlay), c.overlay);
        EXPECT_EQ(cursorState().hotspotX, c.hotX);
        EXPECT_EQ(cursorState().hotspotY, c.hotY);
    }
    // Outside the rectangle the frame's pointer is left as it was.
    cursorSet(nullptr, nullptr, 0, 0, 0);
    twEditExtentsCursor(right + 40, bottom + 40);
    // Clearing with a null image reads back as the default cursor, so this name means that the
    // call changed nothing.
    EXPECT_EQ(artName(cursorState().image), kCursorDefault);
    s.extents = TwEditExtents{};
    uiArtSetLookup(nullptr);
}

}  // namespace
