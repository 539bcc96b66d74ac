// An entity asks for a texture binding by name through the program's real installs: the header
// scan finds the file, the geometry loader thread reads its pixels, the frame's take-over
// uploads them on the render thread, and the driver holds exactly the file's texels.
#include "anim/geo.h"
#include "anim/geoloader.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "entity/entclientsvc.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "platform/thread.h"
#include "renderer/rdrinstall.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "renderthread/rtwin.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/xdisplay.h"
#include "../texkit.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace textest;

TEST(TextureLibraryInstall, AnEntityTextureIsLoadedInTheBackgroundAndUploaded) {
    vtrtest::keepDesktopLibrariesLoaded();
    // With DISPLAY unset the video start isn't even tried, and a skip here leaves nothing to tear
    // down.
    if (!std::getenv("DISPLAY") || !platVideoStart()) GTEST_SKIP() << "no display with OpenGL";
    vtrtest::TempDir dir;
    // Declared after dir, so it is destroyed first: the working directory is left before the
    // folder's own object goes.
    vtrtest::ScopedCwd cwd{dir.path()};
    const int w = 4, h = 4;
    Bytes bgra(size_t(w) * h * 4);
    // 13 is odd, so the 64 bytes all differ and a swapped channel, row or texel can't go
    // unnoticed. The first texel is 5, 18, 31, 44 in B, G, R, A order.
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = uint8_t(i * 13 + 5);
    // All four are plain 0xFF, even black and grey, since no check here looks at their pixels.
    for (const char* builtin : {"white", "grey", "black", "invisible"}) {
        writeLibraryTexture("system", builtin, Bytes(16 * 4, 0xFF), 4, 4);
    }
    writeLibraryTexture("Heroes/Veraviri", "Cape_Veraviri", bgra, w, h);

    PlatWindow* window = platWindowCreate("gl test", 0, 0, 64, 48, kPlatWindowOpenGl);
    ASSERT_NE(window, nullptr);
    g_gameWindow.window = window;
    svcResetAll();
    rendererInstall();
    // The context belongs to the render thread in this mode, so the test reads texels back through
    // the queue, not by GL calls of its own.
    g_startup.renderThreadMode = kRenderThreadForced;
    svcRenderQueue().start();
    ASSERT_TRUE(rdrIsThreaded());
    geoLoaderStart();

    ASSERT_TRUE(svcTextures().loadHeaders());
    svcTextures().loadBuiltinTextures();
    const EntTextureServices& ent = entSvcTextures();
    ASSERT_NE(ent.bindLoadByName, nullptr);
    EXPECT_EQ(ent.bindLoadByName("Nobody_Veraviri"), nullptr);
    TexBind* bind = ent.bindLoadByName("Cape_Veraviri.tga");
    ASSERT_NE(bind, nullptr);
    BasicTexture* tex = bind->layers[0];
    ASSERT_NE(tex, nullptr);
    EXPECT_STREQ(tex->dirname, "Heroes/Veraviri");
    // Waits at least 2 seconds before giving up; running out isn't an error here, the assertion
    // after the loop reports it.
    for (int frame = 0; frame < 2000 && tex->load_state[0] != kTexLoaded; ++frame) {
        threadSleepMs(1);
        svcTextures().processFinishedLoads();
    }
    ASSERT_EQ(tex->load_state[0], kTexLoaded);
    ASSERT_NE(tex->id, 0);
    // A non-zero id alone would also fit the white texture.
    EXPECT_NE(tex->id, ent.white()->id);
    EXPECT_TRUE(tex->use & kTexUseCharacter);

    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    // The command carries a bare pointer into rgba, so the flush has to come before the
    // comparison.
    RtTexReadBackCmd read{uint32_t(tex->id), nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA, rgba.data()};
    rdrQueue(RDRCMD_TEX_READ_BACK, &read, sizeof read);
    rdrQueueFlush();
    // Red and blue trade places: the first texel must read back as 31, 18, 5, 44.
    for (size_t p = 0; p < size_t(w) * h; ++p) {
        EXPECT_EQ(rgba[p * 4 + 0], bgra[p * 4 + 2]) << p;
        EXPECT_EQ(rgba[p * 4 + 1], bgra[p * 4 + 1]) << p;
        EXPECT_EQ(rgba[p * 4 + 2], bgra[p * 4 + 0]) << p;
        EXPECT_EQ(rgba[p * 4 + 3], bgra[p * 4 + 3]) << p;
    }

    geoLoaderStopForTests();
    texLibraryResetForTests();
    // Goes through the queue, so it must precede the queue's destruction, and the window outlives
    // both.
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

}  // namespace
