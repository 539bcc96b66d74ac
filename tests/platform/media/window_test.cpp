// Game windows on a real X server: a GL context made on one thread draws on another, and a
// desktop without OpenGL still gets its window.
#include "platform/media/window.h"

#include "mediatest.h"
#include "platform/media/glcontext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using DesktopWindow = mediatest::DesktopVideo;
using HeadlessWindow = mediatest::HeadlessVideo;

// A context may be current on one thread at a time, so the test hands it over: created here,
// released here, taken by the drawer, released there, and destroyed here once the drawer has
// ended.
TEST_F(DesktopWindow, ContextMadeOnTheMainThreadDrawsOnAnother) {
    PlatWindow* window = platWindowCreate("Veraviri", 100, 100, 64, 48, kPlatWindowOpenGl);
    ASSERT_NE(window, nullptr) << platVideoError();
    ASSERT_TRUE(platWindowHasOpenGl(window));
    PlatGlContext* context = platGlContextCreate(window);
    ASSERT_NE(context, nullptr) << platVideoError();
    // Without this release the context would still be current on the main thread, and the drawer
    // could not take it.
    ASSERT_TRUE(platGlMakeCurrent(window, nullptr));

    unsigned char pixel[4] = {};
    bool current = false;
    // The drawer writes pixel and current by reference without a lock. That is sound because the
    // main thread reads them only after join.
    std::thread drawer([&] {
        current = platGlMakeCurrent(window, context);
        if (!current) return;
        glViewport(0, 0, 64, 48);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        // The pixel is read before the swap, since the back buffer's contents are undefined after
        // it.
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        platGlSwap(window);
        platGlMakeCurrent(window, nullptr);
    });
    drawer.join();
    EXPECT_TRUE(current) << platVideoError();
    // The clear color 1, 0, 1 comes back as the bytes 255, 0, 255. Alpha is left unchecked because
    // a window's framebuffer need not store it.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    platGlContextDestroy(context);
    platWindowDestroy(window);
}

TEST_F(DesktopWindow, ClearFillsTheWholeWindow) {
    PlatWindow* window = platWindowCreate("Veraviri", 100, 100, 64, 48, kPlatWindowOpenGl);
    ASSERT_NE(window, nullptr) << platVideoError();
    // Nothing makes the context current before the GL calls below, so this test relies on
    // platGlContextCreate leaving it current on the calling thread.
    PlatGlContext* context = platGlContextCreate(window);
    ASSERT_NE(context, nullptr) << platVideoError();
    // A viewport smaller than the window leaves no corner uncleared.
    glViewport(0, 0, 8, 8);
    platGlClear(0.0f, 1.0f, 1.0f);
    glFinish();
    unsigned char corner[4] = {}, far[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    // In a 64 by 48 window the last pixel is 63, 47, far outside the 8 by 8 viewport, while 0, 0
    // lies inside it. glClear ignores the viewport, so both must be cyan.
    glReadPixels(63, 47, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, far);
    for (const unsigned char* pixel : {corner, far}) {
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(pixel[2], 255);
    }
    platGlContextDestroy(context);
    platWindowDestroy(window);
}

TEST_F(DesktopWindow, SizePlaceAndStateAsAsked) {
    PlatWindow* window = platWindowCreate("Veraviri", 120, 90, 320, 200, kPlatWindowHidden);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(platWindowStatus(window).shown);
    platWindowShow(window, PlatShow::Normal);
    platWindowSetClientSize(window, 300, 180);
    platWindowSetPosition(window, 40, 30);
    // An X server and its window manager apply a move in their own time, so events are pumped
    // until the new position is reported. The wait's result is not used: the checks below report a
    // move that never came.
    mediatest::pumpUntil([&] {
        int x = 0, y = 0;
        platWindowGetPosition(window, &x, &y);
        return x == 40 && y == 30;
    });
    int w = 0, h = 0, x = 0, y = 0;
    platWindowGetClientSize(window, &w, &h);
    platWindowGetPosition(window, &x, &y);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 180);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_TRUE(platWindowStatus(window).shown);

    // A plain window shows a picture; the gamma ramp reads back what was set where the
    // desktop lets the game change it.
    std::vector<uint8_t> picture(300 * 180 * 4, 200);
    // The picture is 300 * 180 pixels of 4 bytes, 216000 bytes, and has the client size set above.
    EXPECT_TRUE(platWindowPaint(window, picture.data(), 300, 180)) << platVideoError();
    uint16_t ramp[3][kPlatGammaRampSize];
    // The factor 257 spreads 8 bits over 16: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
    for (int i = 0; i < kPlatGammaRampSize; ++i)
        ramp[0][i] = ramp[1][i] = ramp[2][i] = uint16_t(i * 257);
    if (platWindowSetGammaRamp(window, ramp[0], ramp[1], ramp[2])) {
        uint16_t back[3][kPlatGammaRampSize] = {};
        ASSERT_TRUE(platWindowGetGammaRamp(window, back[0], back[1], back[2]));
        EXPECT_EQ(back[1][128], ramp[1][128]);
    }
    platWindowDestroy(window);
}

// kPlatWindowOpenGl is a wish, not a condition: creation succeeds without it, so a caller has to
// ask platWindowHasOpenGl before counting on a context.
TEST_F(HeadlessWindow, ADesktopWithoutOpenGlStillGetsItsWindow) {
    PlatWindow* window =
        platWindowCreate("Veraviri", 0, 0, 800, 600, kPlatWindowOpenGl | kPlatWindowHidden);
    ASSERT_NE(window, nullptr) << platVideoError();
    EXPECT_FALSE(platWindowHasOpenGl(window));
    EXPECT_EQ(platGlContextCreate(window), nullptr);
    int w = 0, h = 0;
    platWindowGetClientSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    platWindowDestroy(window);
}

TEST(MediaWindow, NoWindowIsNothing) {
    // Both start at 1, so the zeros below prove that the call wrote them.
    int w = 1, h = 1;
    platWindowGetClientSize(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(platWindowHasFocus(nullptr));
    EXPECT_FALSE(platWindowPaint(nullptr, nullptr, 1, 1));
    EXPECT_EQ(platWindowId(nullptr), 0u);
}

}  // namespace
