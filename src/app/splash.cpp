// The splash thread: it owns the logo window alone, fades it in with a 20 ms timer and closes
// it once the main thread sets the done flag.
#include "app/splash.h"

#include "app/window.h"
#include "platform/media/window.h"
#include "platform/thread.h"
#include "system/thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

constexpr int kSplashRepaintTicks = 10;  // after the fade: a repaint every 200 ms

std::atomic<bool> g_done{true};
bool g_enabled = true;
ThreadHandle g_thread = nullptr;

void splashThread(void*) {
    int variant = winProductVariant();
    std::vector<uint8_t> picture;
    winMakeLogo(variant, kSplashWidth, kSplashHeight, picture);
    PlatWindow* window = platWindowCreate(
        winVariantTitle(variant), kWindowDefaultX, kWindowDefaultY, kSplashWidth, kSplashHeight,
        kPlatWindowHidden | kPlatWindowBorderless | kPlatWindowNoTaskbar);
    if (!window) return;
    // Centred at the picture's size; it fades in where the desktop can fade windows.
    platWindowSetClientSize(window, kSplashWidth, kSplashHeight);
    platWindowSetPosition(window, kPlatWindowCentred, kPlatWindowCentred);
    int fadeStep = kSplashFadeStart;
    bool fading = platWindowSetOpacity(window, 0.0f);
    platWindowShow(window, PlatShow::Normal);
    platWindowPaint(window, picture.data(), kSplashWidth, kSplashHeight);
    for (int tick = 0; !g_done.load(std::memory_order_acquire); ++tick) {
        threadSleepMs(kSplashTickMs);
        if (fading) {
            int step = fadeStep++;
            platWindowSetOpacity(window, float(splashAlpha(step)) / 255.0f);
            fading = step < kSplashFadeEnd;
        }
        // Nothing tells this thread that the window was uncovered: paint now and then.
        if (fading || tick % kSplashRepaintTicks == 0)
            platWindowPaint(window, picture.data(), kSplashWidth, kSplashHeight);
    }
    platWindowDestroy(window);
}

}  // namespace

int splashAlpha(int step) {
    return step >= kSplashFadeEnd ? 255 : (step + 1) * 255 / 100;
}

void winShowSplash() {
    if (g_thread) return;
    g_done.store(false, std::memory_order_release);
    g_thread = createThreadNamed(&splashThread, nullptr, nullptr, __FILE__, __LINE__);
    if (!g_thread) g_done.store(true, std::memory_order_release);
    threadSleepMs(10);
}

void winHideSplash() {
    g_done.store(true, std::memory_order_release);
    if (!g_thread) return;
    threadJoin(g_thread);
    threadClose(g_thread);
    g_thread = nullptr;
}

bool winSplashShown() {
    return g_thread != nullptr;
}
void winSetSplashEnabled(bool enabled) {
    g_enabled = enabled;
}
bool winSplashEnabled() {
    return g_enabled;
}

void winMakeLogo(int variant, int width, int height, std::vector<uint8_t>& rgba) {
    // A diagonal band over a vertical gradient, in each variant's own colours.
    static constexpr uint8_t kColours[3][2][3] = {
        {{16, 40, 112}, {220, 180, 40}},
        {{64, 8, 24}, {200, 200, 210}},
        {{8, 64, 72}, {240, 120, 30}},
    };
    const auto& colours = kColours[std::clamp(variant, 0, 2)];
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            int shade = 255 - y * 96 / std::max(height, 1);
            int d = x * height - y * width;  // distance from the diagonal, scaled
            bool band = std::abs(d) < width * height / 8;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(band ? colours[1][c] : colours[0][c] * shade / 255);
        }
    }
}
