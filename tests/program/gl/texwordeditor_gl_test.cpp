// The text-on-texture editor on the driver through the program's installs: a small game folder
// holds a texture and its layout, the editor's own loop runs a few frames with one layer's
// extents being edited, and the window shows the composited preview, the extents outline and the
// title lines of the debug text (the game folder has no font picture: each character is a block).
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startstages.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "app/window.h"
#include "graphics/debugtext.h"
#include "platform/media/glapi.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderer/texlib.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "renderer/twedit.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtwin.h"
#include "support/gl/glharness.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/xdisplay.h"
#include "../../renderer/texkit.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace textest;

constexpr int kW = 320, kH = 240;

void writeTexture(const std::string& folder, const std::string& name, int w, int h, uint32_t (*texel)(int x, int y)) {
    Bytes bgra(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = texel(x, y);  // 0xRRGGBBAA
            uint8_t* p = bgra.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = uint8_t(c >> 8);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 24);
            p[3] = uint8_t(c);
        }
    writeLibraryTexture(folder, name, bgra, w, h);
}

// The sign's layout: a badge picture in the middle of the lower half.
constexpr const char* kSignLayout = R"(TexWord
	Size 128 96
	Layer
		Name Badge
		Type Image
		Image veraviri_badge
		Pos 32 48
		Size 64 32
	EndLayer
EndTexWord
)";

int g_frames = 0;
// Frames in a row that began with nothing on its way: no words being composed, no texture being
// loaded in the background (on a busy machine they arrive frames later).
int g_quietFrames = 0;
int g_extentsAt = 0;  // the frame that began the extents' editing
bool g_gaveUp = false;
// The age the status line is drawn at.
constexpr double kStatusAgeSeconds = 0.06;
// Only ends a wait that would never end.
constexpr auto kGiveUp = std::chrono::seconds(120);
std::chrono::steady_clock::time_point g_giveUpAt;
std::vector<uint8_t>* g_shot = nullptr;
int g_shotW = 0, g_shotH = 0;

// No game frame runs: the loop gives the render thread the window's viewport itself.
TEST(TexWordEditorGl, TheStandaloneLoopShowsThePreviewTheExtentsAndTheTitleLines) {
    vtrtest::keepDesktopLibrariesLoaded();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display with OpenGL";
    // An X server of its own: the pointer and the keys other tests press on a shared display
    // would reach the editor (its title line shows the mouse, its extents follow it).
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    if (!platVideoStart()) GTEST_SKIP() << "no display with OpenGL";
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
    for (const char* builtin : {"white", "grey", "black", "invisible"})
        writeTexture("system", builtin, 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    // A blue sign with a darker band at the top, so that the preview's orientation shows.
    writeTexture("veraviri", "sign", 128, 96, [](int, int y) { return y < 16 ? 0x203080FFu : 0x4060C0FFu; });
    writeTexture("veraviri", "veraviri_badge", 8, 8, [](int x, int y) { return (x + y) % 2 ? 0xE0C020FFu : 0xC02020FFu; });
    std::filesystem::create_directories("texts/Base/texture_library/veraviri");
    std::ofstream("texts/Base/texture_library/veraviri/sign.texword") << kSignLayout;

    PlatWindow* window = platWindowCreate("Veraviri editor", 0, 0, kW, kH, kPlatWindowOpenGl);
    ASSERT_NE(window, nullptr);
    g_gameWindow.window = window;
    appInstallProgram();
    // On the main thread, so that the window can be read back between frames.
    const int savedMode = g_startup.renderThreadMode;
    g_startup.renderThreadMode = kRenderThreadOff;
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");  // the scratch folder has no shaders
    svcRenderQueue().start();
    ASSERT_FALSE(rdrIsThreaded());
    rendererFinishInit();
    ASSERT_TRUE(svcTextures().loadHeaders());
    svcTextures().loadBuiltinTextures();
    texWordsEnableLoading();
    texWordsLoad();
    // Start-up gives the window the screen settings' size: the shot is the whole window.
    platWindowGetClientSize(window, &g_shotW, &g_shotH);
    ASSERT_GT(g_shotW, 0);
    ASSERT_GT(g_shotH, 0);

    const int savedLevel = g_startupAccessLevel;
    g_startupAccessLevel = 10;
    std::vector<uint8_t> shot;
    g_shot = &shot;
    g_frames = 0;
    g_quietFrames = 0;
    g_extentsAt = 0;
    g_gaveUp = false;
    g_giveUpAt = std::chrono::steady_clock::now() + kGiveUp;
    TwEditDialogs d;
    d.confirm = [](const char*) { return true; };
    d.beep = [](int, int) {};
    d.frameInput = [] {
        ++g_frames;
        const bool quiet = texWordsPendingCount() == 0 && texPendingLoads() == 0;
        g_quietFrames = quiet ? g_quietFrames + 1 : 0;
        g_gaveUp = std::chrono::steady_clock::now() > g_giveUpAt;
        // The layer's extents are edited once the layout and its pictures are in.
        if (!g_extentsAt) {
            if (g_quietFrames < 2 && !g_gaveUp) return;
            twEditCommand("layerextents 1", 0, 0);
            g_extentsAt = g_frames;
            g_quietFrames = 0;
            return;
        }
        // The status line fades with the clock: however long a busy machine takes over the
        // frames, it is drawn as it is a moment after the command (the golden's, its fade a
        // level or two below full; a later draw within a tenth of a second stays in tolerance).
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        twEditState().statusTime = double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - kStatusAgeSeconds;
        if (g_frames < g_extentsAt + 3 || (g_quietFrames < 3 && !g_gaveUp)) return;
        // Frames were drawn and shown with nothing on its way: the window holds the last. It
        // is taken once two in a row are alike (a late texture changes the picture).
        const PlatGlApi& gl = platGl();
        std::vector<uint8_t> drawn(size_t(g_shotW) * size_t(g_shotH) * 4, 0);
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(0, 0, g_shotW, g_shotH, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
        const bool settled = drawn == *g_shot;
        *g_shot = std::move(drawn);
        if (settled || g_gaveUp) {
            twEditCommand("quit", 0, 0);  // applies the extents and leaves that mode
            twEditCommand("quit", 0, 0);
        }
    };
    twEditSetDialogs(d);
    twEditState().file = "texture_library/veraviri/sign.texture";
    texWordsEditor(1);
    twEditSetDialogs(TwEditDialogs{});
    g_startupAccessLevel = savedLevel;
    g_startup.renderThreadMode = savedMode;
    g_shot = nullptr;

    EXPECT_GE(g_frames, 4);
    EXPECT_FALSE(g_gaveUp) << "the preview's words and textures were still on their way";
    ASSERT_EQ(shot.size(), size_t(g_shotW) * size_t(g_shotH) * 4);
    EXPECT_TRUE(vtrtest::matchesGolden("program_texword_editor", shot, g_shotW, g_shotH));

    texWordsStopForTests();
    texWordsResetForTests();
    texLibraryResetForTests();
    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    rdrQueueFlush();
    rdrDestroyQueue();
    rtWinReset();
    rtResetHooks();
    debugTextReset();
    svcResetAll();
    g_gameWindow.window = nullptr;
    platWindowDestroy(window);
    platVideoStop();
}

}  // namespace
