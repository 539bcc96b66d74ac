// The path decision's and the frame state's members through the shell's tables after the real
// installs: start-up's frame settings and lighting state reach the render thread, the debug
// primitives take the plain-colour set-up, and the developers' switches change the words.
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrinstall.h"
#include "renderer/rdrpath.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtwin.h"
#include "support/glrecord/glrecord.h"

#include <gtest/gtest.h>

namespace {

// Checks that after rendererInstall the shell's service tables lead to the real renderer and on to
// the render thread's state. A test sets game variables or capabilities, calls through svcTextures
// or devCmdServices, and reads the result from the state behind them. The queue runs unthreaded,
// so results can be read right after a call. These states are global, so set-up and tear-down
// reset them around each test.
class PathInstalled : public ::testing::Test {
protected:
    void SetUp() override {
        savedVars_ = g_gameVars;
        svcResetAll();
        rtResetHooks();
        // The tables and hooks are reset first, as a reset after the install would take the
        // installed members out again.
        rendererInstall();
        platGlRecordStart(&rec_);
        rdrSetThreaded(false);
        rdrCreateQueue(1 << 12);
        rtDrawStateReset();
    }
    void TearDown() override {
        // The queue goes while the recorder is still in place to take any GL calls.
        rdrDestroyQueue();
        platGlRecordStop();
        rtWinReset();
        rtResetHooks();
        rtDrawStateReset();
        rtCapsReset();
        svcResetAll();
        g_gameVars = savedVars_;
        g_rendererState = 0;
    }
    PlatGlRecorder rec_;
    GameCmdVars savedVars_{};
};

TEST_F(PathInstalled, StartUpFrameStateReachesTheRenderThread) {
    g_gameVars.sliFBOs = 0;
    g_gameVars.sliLimit = 9;
    svcTextures().sendFrameSettings();
    // The limit of 9 is cut to 6, and an sliFBOs of 0 goes out as 1 in bits 8 to 15 of the
    // settings.
    EXPECT_EQ(rtSliLimit(), 6);
    EXPECT_EQ((rtState().frameSettings >> 8) & 0xff, 1u);
    svcTextures().sendLightingState();
    EXPECT_FLOAT_EQ(rtLighting().ambient[0], 0.15f);
    EXPECT_FLOAT_EQ(rtLighting().diffuse[3], 0.19f);
    EXPECT_FLOAT_EQ(rtLighting().lightPosition[1], 10000.0f);
    EXPECT_NE(rec_.count(kPlatGl_ClearColor) + rec_.count(kPlatGl_LightModelfv), 0u);
}

TEST_F(PathInstalled, DebugLinesTakeThePlainColourSetUp) {
    RtDebugPrimitive line{};
    line.x2 = 1;
    line.color1 = line.color2 = 0xffffffff;
    line.width = 1;
    rdrQueue(RDRCMD_DRAW_LINE_3D, &line, sizeof line);
    EXPECT_EQ(rtDrawState().drawType, 3);
    EXPECT_EQ(rtDrawState().blendMode, 0u);
}

TEST_F(PathInstalled, WithoutARenderThreadNothingIsDecided) {
    rdrDestroyQueue();  // a desktop without OpenGL starts no render queue
    svcTextures().rendererInit();
    EXPECT_FALSE(devCmdServices().rendererUp());
    EXPECT_EQ(rdr_caps.chip, 0u);
}

TEST_F(PathInstalled, RendererInitDecidesAndDeveloperSwitches) {
    // Describes a capable card by hand; rendererInit bases its choice on these fields, so they
    // come first.
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
    rdr_caps.numTexUnits = 16;
    rdr_caps.maxFpNativeTemporaries = rdr_caps.maxFpLocalParams = 64;
    rdr_caps.maxFpNativeInstructions = rdr_caps.maxFpEnvParams = 256;
    g_gameVars.enablevbos = 1;
    const DevCmdServices& dev = devCmdServices();
    EXPECT_FALSE(dev.rendererUp());
    svcTextures().rendererInit();
    EXPECT_TRUE(dev.rendererUp());
    EXPECT_EQ(rtState().featuresEnabled, rdrFeaturesEnabled);
    EXPECT_TRUE(rdrFeaturesEnabled & kGfxFeatureBumpmaps);
    EXPECT_TRUE(dev.extendedTexUnits());
    dev.applyTexUnits(6);
    EXPECT_EQ(rdr_caps.numTexUnits, 6);
    // One command sets both counts, which have to stay equal.
    EXPECT_EQ(rdr_caps.numBlendUnits, 6);
    const bool vertex = (rdr_caps.rdrCapsFlags & kRdrCapsFixedFunctionVp) != 0;
    EXPECT_TRUE(dev.toggleFixedFunction(true));
    EXPECT_FALSE(dev.toggleFixedFunction(true));
    // This call flips the vertex flag read above, so it returns the opposite of that value.
    EXPECT_EQ(dev.toggleFixedFunction(false), !vertex);
}

TEST_F(PathInstalled, UseCgReloadsTheShadersOnlyWhenItChanges) {
    // Static, because the hook is a lambda without captures.
    static int deletes = 0;
    deletes = 0;
    RtHooks hooks = rtHooks();
    hooks.shaderSetsDelete = [] { ++deletes; };
    rtSetHooks(hooks);
    g_rendererState |= 1;  // command 83 waits for the renderer to be up
    rdrUseCgReset();
    const DevCmdServices& dev = devCmdServices();
    struct Step {
        int value;
        int reloads;
    } steps[] = {{0, 0}, {1, 1}, {1, 1}, {2, 2}, {0, 3}, {0, 3}};
    // The reload counts add up: 0 to 1, 1 to 2 and 2 to 0 each add one, repeated values none,
    // which ends at 3.
    for (const Step& s : steps) {
        dev.shaderPathSwitch(199, s.value);
        EXPECT_EQ(rdrUseCg(), s.value);
        EXPECT_EQ(deletes, s.reloads) << "useCg " << s.value;
    }
    rdrUseCgReset();
}

}  // namespace
