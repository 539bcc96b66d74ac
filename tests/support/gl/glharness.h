// The GL test harness: a game window (128 x 96 unless a fixture sets its size before SetUp) on the virtual display with the render thread
// on it (vsync off), read-backs through render command 12 and a flush, and PNG goldens compared
// within +-2 a channel on at most 0.1 % of the pixels. VTR_UPDATE_GOLDENS=1 writes the goldens
// anew; a failed comparison leaves a diff picture beside the test's working folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct PlatWindow;

namespace vtrtest {

inline constexpr int kGlWindowWidth = 128;
// Each frame a test ends moves the render thread's frame timer by this much.
inline constexpr double kGlFrameMs = 1000.0 / 60.0;
inline constexpr int kGlWindowHeight = 96;

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pixels of (x, y, width, height) in the read-back kind (2 RGBA bytes, 3 depth, ...), bottom
    // row first, read before the swap.
    std::vector<uint8_t> readRgba(int x, int y, int width, int height);
    std::vector<uint32_t> readWords(int x, int y, int width, int height, int kind);
    std::vector<float> readDepth(int x, int y, int width, int height);
    // The frame's end: render command 7, then a flush; the frame timer moves one frame on.
    void swap();

    PlatWindow* window_ = nullptr;
    bool threaded_ = true;
    // The window's client size; it must fit the virtual screen (scripts/test.sh: 1280 x 1024).
    int windowWidth_ = kGlWindowWidth;
    int windowHeight_ = kGlWindowHeight;
};

// Render commands 6 (the viewport, scissored to it when asked) and 10 with 4 (a clear of colour
// and depth to the colour).
void queueViewport(int x, int y, int width, int height, bool scissor);
void queueClear(float red, float green, float blue);

// Compares a picture (RGBA, bottom row first) with tests/data/gl/<name>.png.
::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                         int height);

// Whether two pictures of the same size agree within the goldens' tolerance.
bool withinGoldenTolerance(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& golden, int width, int height);

bool pngWrite(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              const std::string& glVersion);
bool pngRead(const std::string& path, std::vector<uint8_t>* rgba, int* width, int* height, std::string* glVersion);

}  // namespace vtrtest

#define VTR_SKIP_WITHOUT_GL()                                                \
    if (window_) {                                                           \
    } else                                                                   \
        GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)"
