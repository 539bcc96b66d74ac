// The render thread through the renderer's real installs, without a desktop: what the render
// thread raises is shown by the main thread while it waits, the reload of every shader waits for
// the shell's start step, and a shader folder joins the data folders.
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startstages.h"
#include "app/startup.h"
#include "app/winmsg.h"
#include "file/file.h"
#include "renderer/rdrinstall.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtwin.h"
#include "system/workerthread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        svcResetAll();
        rtResetHooks();
        rendererInstall();
    }
    void TearDown() override {
        rdrDestroyQueue();
        rtWinReset();
        rtResetHooks();
        svcResetAll();
        g_noPopup = 0;
        g_rendererState = 0;
    }
};

// On the render thread: an error report, then an alert; each waits until the main thread has
// shown it.
void raiseOnRenderThread(void*) {
    winErrorPrint(nullptr, "Veraviri shader did not build", "Renderer", nullptr);
    winMsgAlert("Veraviri texture missing");
}

TEST_F(Installed, WhatTheRenderThreadRaisesIsShownWhileTheFrameWaits) {
    g_noPopup = 1;  // shown as console lines
    rdrSetThreaded(true);
    rdrStartWorker();
    ASSERT_TRUE(renderQueueExists());
    testing::internal::CaptureStdout();
    // The render thread stops in the call until both are shown; the frame's swap waits behind
    // it, so the next end of frame has to wait for it, showing what was posted meanwhile.
    wtQueueCall(rdrQueueWorker(), &raiseOnRenderThread, nullptr, 0);
    renderQueueWait();
    renderQueueWait();
    const std::string shownByTheFrameWait = testing::internal::GetCapturedStdout();
    rdrQueueFlush();
    EXPECT_NE(shownByTheFrameWait.find("ERROR: Veraviri shader did not build\n"), std::string::npos)
        << shownByTheFrameWait;
    EXPECT_NE(shownByTheFrameWait.find("winMsgAlert: Veraviri texture missing\n"), std::string::npos)
        << shownByTheFrameWait;
    EXPECT_EQ(renderQueueFramesInFlight(), 0);
}

TEST_F(Installed, ReloadingEveryShaderWaitsForTheRenderersStartStep) {
    static int reloads = 0;
    reloads = 0;
    RtHooks hooks = rtHooks();
    hooks.shaderSetsDelete = [] { ++reloads; };
    rtSetHooks(hooks);
    // The start step applies the graphics settings afterwards: nothing of that is saved here.
    GraphicsServices graphics{};
    graphics.getSettings = [](GfxSettings*) {};
    graphics.applySettings = [](const GfxSettings*) {};
    svcSetGraphics(graphics);
    rdrSetThreaded(false);
    rdrQueue4(RDRCMD_RELOAD_SHADERS, 0);
    EXPECT_EQ(reloads, 0);
    testing::internal::CaptureStdout();
    rendererFinishInit();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(out.find("Renderer initialization complete.\n"), std::string::npos) << out;
    rdrQueue4(RDRCMD_RELOAD_SHADERS, 0);
    EXPECT_EQ(reloads, 1);
}

TEST_F(Installed, AShaderFolderOutsideTheDataFoldersJoinsThem) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("rdrinstall-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "run");
    fs::create_directories(base / "veraviri_shaders" / "arb");
    std::ofstream(base / "veraviri_shaders" / "arb" / "glow.fp") << "!!ARBfp1.0\nEND\n";
    const fs::path before = fs::current_path();
    fs::current_path(base / "run");  // the data folders are chosen in the working folder
    rdrSetThreaded(false);
    const std::string folder = (base / "veraviri_shaders").string();
    rdrQueue(RDRCMD_SET_SHADER_PATH, folder.c_str(), folder.size() + 1);
    EXPECT_TRUE(fileDataDirListed(folder.c_str()));
    const int count = fileDataDirCount();
    rdrQueue(RDRCMD_SET_SHADER_PATH, folder.c_str(), folder.size() + 1);  // already listed
    EXPECT_EQ(fileDataDirCount(), count);
    fs::current_path(before);
    fs::remove_all(base);
}

}  // namespace
