// The render thread through the renderer's real installs, without a desktop: what the render
// thread raises is shown by the main thread while it waits, the reload of every shader waits for
// the shell's start step, and a shader folder joins the data folders.
#include "app/cmddebug.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startstages.h"
#include "app/startup.h"
#include "app/winmsg.h"
#include "entity/entclientsvc.h"
#include "file/file.h"
#include "protocol/playercmds.h"
#include "renderer/rdrinstall.h"
#include "renderer/specsinstall.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rttweak.h"
#include "renderthread/rtwin.h"
#include "support/glrecord/glrecord.h"
#include "system/workerthread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The shadow shader quality of the shared shadow-map settings picks the filtering the shadow
// variants of the programs are built with.
TEST_F(Installed, TheShadowShaderQualityPicksTheShadowVariantsFiltering) {
    const int32_t saved = shadowMapSettings().shaderSelect;
    const struct {
        int32_t quality;
        const char* define;
    } cases[] = {{1, nullptr}, {2, "SHADOWMAP_RUNTIME_PCF_2x2"}, {3, "SHADOWMAP_RUNTIME_PCF_4x4"}};
    for (const auto& c : cases) {
        shadowMapSettings().shaderSelect = c.quality;
        resetPreprocess();
        shaderVariantDefines(kBlendModeColorBlendDual, 0x2);
        for (const char* name : {"SHADOWMAP_RUNTIME_PCF_2x2", "SHADOWMAP_RUNTIME_PCF_4x4"})
            EXPECT_EQ(shaderHasDefine(name), c.define && std::string(c.define) == name) << c.quality << " " << name;
    }
    resetPreprocess();
    shadowMapSettings().shaderSelect = saved;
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

// What entities and sequencers let go of reaches the render thread behind the commands queued
// before it: buffer objects while the renderer uses them, plain memory otherwise.
TEST_F(Installed, DroppedDrawBuffersAreReleasedByTheRenderThread) {
    static std::vector<GLuint> deleted;
    deleted.clear();
    PlatGlRecorder rec;
    rec.backing.DeleteBuffersARB = [](GLsizei n, const GLuint* names) { deleted.insert(deleted.end(), names, names + n); };
    platGlRecordStart(&rec);
    rdrSetThreaded(false);
    const uint32_t flags = rdr_caps.rdrCapsFlags;

    rdr_caps.rdrCapsFlags = flags | kRdrCapsVbo;
    ASSERT_TRUE(entSvcRender().usesVbos && entSvcRender().usesVbos());
    GLuint entityBuffer = 41, boneBuffer = 42;
    entSvcRender().queueFreeVbo(&entityBuffer);
    entFreeDrawBuffer(&boneBuffer);
    EXPECT_EQ(deleted, (std::vector<GLuint>{41, 42}));

    // Without buffer objects the blocks are memory the render thread frees (or the leak
    // checker reports them).
    rdr_caps.rdrCapsFlags = flags & ~kRdrCapsVbo;
    EXPECT_FALSE(entSvcRender().usesVbos());
    entSvcRender().queueFree(std::malloc(48));
    entFreeDrawBuffer(std::malloc(96));
    EXPECT_EQ(deleted.size(), 2u);
    rdr_caps.rdrCapsFlags = flags;
    platGlRecordStop();
}

// The developer's key reaches the render thread's tweak menu as render command 96, and the open
// menu goes out through the graphics frame's text hook at the next swap.
TEST_F(Installed, TweakMenuKeysReachTheRenderThreadAndTheMenuIsDrawnAtTheSwap) {
    static std::vector<std::string> lines;
    lines.clear();
    PlatGlRecorder rec;
    platGlRecordStart(&rec);
    rdrSetThreaded(false);
    tweakReset();
    static int shown = 0;
    tweakAddBool("Veraviri glow", &shown);
    RtHooks hooks = rtHooks();
    hooks.tweakText = [](float, float, uint8_t, uint8_t, uint8_t, const char* text) { lines.emplace_back(text); };
    rtSetHooks(hooks);

    ASSERT_NE(devCmdServices().tweakMenuKey, nullptr);
    rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
    EXPECT_TRUE(lines.empty());  // hidden: nothing drawn
    devCmdServices().tweakMenuKey(kTweakKeyShow, 0);
    EXPECT_TRUE(tweakVisible());
    devCmdServices().tweakMenuKey(kTweakKeyMore, 0x1);
    EXPECT_EQ(shown, 1);
    devCmdServices().tweakMenuKey(0, 0);  // would end the list: dropped
    rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Veraviri glow"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "On"), lines.end());
    tweakReset();
    platGlRecordStop();
}

TEST_F(Installed, TheBugReportCarriesTheSystemLine) {
    rendererSpecsInstall();
    const char* line = commPlayerCmdServices().systemSpecs ? commPlayerCmdServices().systemSpecs() : nullptr;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line).rfind("CPU: ", 0), 0u) << line;
}

}  // namespace
