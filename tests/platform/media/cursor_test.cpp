// Cursors made from the game's pictures on a real X server.
#include "platform/media/cursor.h"

#include "mediatest.h"
#include "platform/media/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DesktopCursor = mediatest::DesktopVideo;

// Makes a colour cursor from RGBA bytes and a two-colour one from two bit planes, sets each in
// turn and then none, and destroys both before the window. A width of 30 is refused, since 30 bits
// do not fill whole bytes.
TEST_F(DesktopCursor, ColourAndTwoColourCursorsAreMadeAndShown) {
    PlatWindow* window = platWindowCreate("Veraviri", 0, 0, 200, 200, 0);
    ASSERT_NE(window, nullptr);
    std::vector<uint8_t> rgba(64 * 64 * 4, 0);
    // Makes the top 16 of 64 rows opaque; the rest keeps alpha 0.
    for (int i = 0; i < 16 * 64; ++i)
        rgba[std::size_t(i) * 4 + 3] = 255;
    PlatCursor* colour = platCursorCreateColour(rgba.data(), 64, 3, 4);
    ASSERT_NE(colour, nullptr) << platVideoError();
    // One bit a pixel: 128 bytes a plane.
    std::vector<uint8_t> transparent(32 * 32 / 8, 0x0F), white(32 * 32 / 8, 0xF0);
    PlatCursor* mono = platCursorCreateTwoColour(transparent.data(), white.data(), 32, 0, 0);
    ASSERT_NE(mono, nullptr) << platVideoError();
    platCursorSet(colour);
    platCursorSet(mono);
    platCursorSet(nullptr);
    // Two-colour planes come in whole bytes a row.
    EXPECT_EQ(platCursorCreateTwoColour(transparent.data(), white.data(), 30, 0, 0), nullptr);
    platCursorDestroy(colour);
    platCursorDestroy(mono);
    platWindowDestroy(window);
}

}  // namespace
