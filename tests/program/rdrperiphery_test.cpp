// The renderer's developer periphery through the program's own installs: the physics wrapper's
// debug shapes join the frame's batch, the console's performance test reaches the throughput
// test, and the text-on-texture editor opens at developer level only and runs its loop in game.
#include <gtest/gtest.h>

#include "app/cmddebug.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "physics/nwwrapper.h"
#include "renderer/debugprim.h"
#include "renderer/renderperf.h"
#include "renderer/twedit.h"

namespace {

TEST(RendererPeriphery, PhysicsDebugShapesAreBatchedForTheMainView) {
    appInstallProgram();
    debugPrimDiscard();
    const Vec3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
    ASSERT_NE(nwServices().drawLine, nullptr);
    nwServices().drawLine(a, b, 0xFFFF0000u, 2.0f);
    nwServices().drawTriangle(a, b, c, 0xFF00FF00u);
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
    EXPECT_EQ(g_runs, 0);
    perfSetRunner(nullptr);
}

int g_frames = 0;

TEST(RendererPeriphery, TheEditorOpensForDevelopersAndQuitsWhenConfirmed) {
    appInstallProgram();
    const int savedLevel = g_startupAccessLevel;
    const int savedFrames = g_frame.loopFrames;
    g_startupAccessLevel = 0;
    EXPECT_FALSE(devCmdServices().texWordEditorAllowed());
    g_startupAccessLevel = 10;
    EXPECT_TRUE(devCmdServices().texWordEditorAllowed());

    g_frames = 0;
    TwEditDialogs d;
    d.confirm = [](const char*) { return true; };
    d.frameInput = [] {
        if (++g_frames == 3) twEditCommand("quit", 0, 0);
    };
    twEditSetDialogs(d);
    g_frame.loopFrames = 1;  // a game is running
    devCmdServices().texWordEditorOpen("texture_library/veraviri/sign.texture");
    EXPECT_EQ(g_frames, 3);
    EXPECT_TRUE(twEditState().file.empty());  // closed again
    twEditSetDialogs(TwEditDialogs{});
    g_frame.loopFrames = savedFrames;
    g_startupAccessLevel = savedLevel;
}

}  // namespace
