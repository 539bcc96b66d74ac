// The shader sets through the renderer's real installs: the developers' commands point the
// render thread at the game's shader tree and pick the Cg mode, the sets build on the driver,
// and a blend-mode program bound through the state cache colours what is drawn.
#include "app/cmddebug.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "platform/media/glapi.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrinstall.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ShaderSetsInstall, TheCgSetsBuildOnTheDriverAndTheirProgramsDraw) {
    vtrtest::keepDesktopLibrariesLoaded();
    if (!std::getenv("DISPLAY") || !platVideoStart()) GTEST_SKIP() << "no display with OpenGL";
    const std::string cache = std::filesystem::temp_directory_path() / ("vtr-shaders-" + std::to_string(getpid()));
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    PlatWindow* window = platWindowCreate("gl test", 0, 0, 64, 48, kPlatWindowOpenGl);
    ASSERT_NE(window, nullptr);
    g_gameWindow.window = window;
    svcResetAll();
    rendererInstall();
    // Inline: this thread owns the context, so the test binds and draws itself.
    g_startup.renderThreadMode = kRenderThreadOff;
    svcRenderQueue().start();
    ASSERT_TRUE(renderQueueExists());
    ASSERT_TRUE(rdr_caps.chip & kRdrChipArbFp);

    // What the start-up's render path decision leaves: vertex programs in use, every feature.
    rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
    rdrFeaturesAllowed = rdrFeaturesEnabled = 0x1ffff;
    g_rendererState |= 1;
    devCmdServices().setShaderPath(VTR_SOURCE_DIR "/data/");
    rdrSetShaderMode(1);  // arbvp1/arbfp1
    rdrQueueFlush();

    ASSERT_EQ(rtShaderMode(), 1);
    // Every program built: no feature was dropped, every needed slot holds a loaded program.
    EXPECT_EQ(rdrFeaturesAllowed, 0x1ffffu);
    const RtShaderSlots& slots = rtShaderSlots();
    int built = 0;
    for (int mode = 0; mode < kShaderBlendModes; ++mode)
        for (int v = 0; v < kShaderVariants; ++v) {
            if (!shaderVariantNeeded(mode, v)) continue;
            CgProgramSlot* slot = cgSlot(int(slots.fragment[mode * 64 + v]));
            ASSERT_NE(slot, nullptr) << mode << "/" << v;
            EXPECT_NE(slot->program, nullptr) << mode << "/" << v;
            ++built;
        }
    EXPECT_GT(built, 100);
    for (uint32_t s : slots.effect) EXPECT_NE(cgSlot(int(s))->program, nullptr);
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}) {
        EXPECT_NE(cgSlot(int(slots.vertex[s]))->program, nullptr) << "vertex " << s;
        EXPECT_NE(cgSlot(int(slots.vertexHq[s]))->program, nullptr) << "hq vertex " << s;
    }
    // The compiled programs went to the cache of this source folder.
    int companions = 0;
    std::error_code error;
    for (auto& entry : std::filesystem::recursive_directory_iterator(shaderCacheFolder(), error))
        companions += entry.path().extension() == ".txt";
    EXPECT_GT(companions, built);

    // The error program's magenta, bound through the state cache as a draw would bind it.
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    ASSERT_TRUE(loadProgram(int(slots.effect[14]), 0, kShaderKindFragment, "shaders/cgfx/errorfp.cg", kShaderLoadCg));
    const PlatGlApi& gl = platGl();
    gl.Viewport(0, 0, 64, 48);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    WCW_BindFragmentProgram(slots.effect[14]);
    WCW_EnableFragmentProgram();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Begin(GL_QUADS);
    gl.Vertex2f(-1, -1);
    gl.Vertex2f(1, -1);
    gl.Vertex2f(1, 1);
    gl.Vertex2f(-1, 1);
    gl.End();
    uint32_t pixel = 0;
    RtReadFrameBufferCmd read{10, 10, 1, 1, &pixel, kRtReadRgba};
    rdrQueue(RDRCMD_READ_FRAME_BUFFER, &read, sizeof read);
    rdrQueueFlush();
    EXPECT_EQ(pixel & 0xffffff, 0xff00ffu);
    WCW_DisableFragmentProgram();

    rtShaderSetsReset();
    rtShaderReset();
    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    rdrQueueFlush();
    rdrDestroyQueue();
    rtWinReset();
    rtResetHooks();
    svcResetAll();
    g_rendererState = 0;
    g_gameWindow.window = nullptr;
    platWindowDestroy(window);
    platVideoStop();
    std::filesystem::remove_all(cache);
}

}  // namespace
