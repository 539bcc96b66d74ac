// The shell's render queue through the renderer's real installs: start-up makes the context on
// the render thread, the frame loop's clear goes through render commands, and the swap counts the
// frame as done.
#include "app/idleframe.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderer/rdrinstall.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtwin.h"
#include "support/gl/glharness.h"
#include "support/xdisplay.h"
#include "system/errordialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(RendererInstall, TheShellClearsTheGameWindowThroughTheRenderThread) {
    vtrtest::keepDesktopLibrariesLoaded();
    if (!std::getenv("DISPLAY") || !platVideoStart()) GTEST_SKIP() << "no display with OpenGL";
    PlatWindow* window = platWindowCreate("gl test", 0, 0, 64, 48, kPlatWindowOpenGl);
    ASSERT_NE(window, nullptr);
    g_gameWindow.window = window;
    svcResetAll();
    rendererInstall();
    g_startup.renderThreadMode = kRenderThreadForced;
    svcRenderQueue().start();
    ASSERT_TRUE(renderQueueExists());
    EXPECT_TRUE(rdrIsThreaded());
    EXPECT_TRUE(rtHasContext());

    // The frame loop's clear, then a read-back before the swap it queues.
    const float color[3] = {kIdleFrameRed, kIdleFrameGreen, kIdleFrameBlue};
    renderQueueSendData(kRenderCmdSetClearColor, color, int(sizeof color));
    renderQueueSendInt(kRenderCmdClear, kRenderClearDepthAndColor);
    uint32_t pixel = 0;
    RtReadFrameBufferCmd read{10, 10, 1, 1, &pixel, kRtReadRgba};
    rdrQueue(RDRCMD_READ_FRAME_BUFFER, &read, sizeof read);
    renderQueueWait();
    renderQueueFlush();
    EXPECT_NEAR(int(pixel & 0xff), int(kIdleFrameRed * 255 + 0.5f), 1);
    EXPECT_NEAR(int((pixel >> 8) & 0xff), int(kIdleFrameGreen * 255 + 0.5f), 1);
    EXPECT_NEAR(int((pixel >> 16) & 0xff), int(kIdleFrameBlue * 255 + 0.5f), 1);
    EXPECT_EQ(renderQueueFramesInFlight(), 0);

    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    rdrQueueFlush();
    rdrDestroyQueue();
    rtWinReset();
    rtResetHooks();
    svcResetAll();
    g_gameWindow.window = nullptr;
    platWindowDestroy(window);
    platVideoStop();
}

// A context that cannot be made: the main thread shows the box (no title, the error icon), saves
// the default graphics settings for the next start and leaves through the exit routine with 0.
bool showBoxOnStderr(const DialogBoxRequest* request, int* pressed) {
    std::fprintf(stderr, "box [%s] icon %d: %s\n", request->caption, int(request->icon), request->text);
    *pressed = kDialogIdOk;
    return true;
}
const DialogPresenter kPresenter = {&showBoxOnStderr, nullptr};

void startWithoutAContext() {
    vtrtest::keepDesktopLibrariesLoaded();
    if (!platVideoStart()) std::exit(2);
    g_gameWindow.window = platWindowCreate("gl test", 0, 0, 64, 48, kPlatWindowOpenGl);
    if (!g_gameWindow.window) std::exit(3);
    svcResetAll();
    dialogSetPresenter(&kPresenter);
    GraphicsServices graphics{};
    graphics.saveDefaultSettings = [] { std::fprintf(stderr, "default graphics settings saved\n"); };
    svcSetGraphics(graphics);
    rendererInstall();
    rtPlatform().createContext = [](PlatWindow*, int, int) -> PlatGlContext* { return nullptr; };
    g_startup.renderThreadMode = kRenderThreadForced;
    svcRenderQueue().start();
    std::fprintf(stderr, "the start went on\n");
    std::exit(4);
}

TEST(RendererInstallDeathTest, AContextThatCannotBeMadeShowsItsBoxSavesTheDefaultsAndEnds) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display with OpenGL";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startWithoutAContext(), testing::ExitedWithCode(0),
                "box \\[\\] icon 3: Failed to Create OpenGL Rendering Context\\.\n.*default graphics settings saved");
}

}  // namespace
