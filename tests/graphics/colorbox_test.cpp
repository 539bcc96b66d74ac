// The frame's filled boxes: corners in any order, the font code's boxes moved by an offset and
// truncated toward zero, a negative width, and the shell's squares through its table.
#include "graphics/colorbox.h"

#include <gtest/gtest.h>

#include "app/services.h"
#include "graphics/periphinstall.h"

namespace {

struct Case {
    ColorBox box;
    float dx, dy;
    int x0, y0, x1, y1;
};

TEST(ColorBox, EdgesFromTheRecordAndTheOffset) {
    const Case cases[] = {
        {{10, 20, 30, 40, {1, 2, 3, 4}}, 0, 0, 10, 20, 40, 60},
        {{10.7f, 20.2f, 30, 40, {1, 2, 3, 4}}, 0.5f, 0.5f, 11, 20, 41, 60},
        {{40, 20, -30, 40, {1, 2, 3, 4}}, 0, 0, 10, 20, 40, 60},  // as the positive width from x - 30
        {{-0.5f, -0.5f, 1, 1, {1, 2, 3, 4}}, 0, 0, 0, 0, 0, 0},   // toward zero, not down
    };
    for (const Case& c : cases) {
        frameBoxesReset();
        drawColorBox(&c.box, c.dx, c.dy);
        int r[4];
        uint32_t rgba[4];
        ASSERT_TRUE(frameBoxAt(0, r, rgba));
        EXPECT_EQ(r[0], c.x0);
        EXPECT_EQ(r[1], c.y0);
        EXPECT_EQ(r[2], c.x1);
        EXPECT_EQ(r[3], c.y1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rgba[i], c.box.rgba[i]);
    }
    frameBoxesReset();
    for (int i = 0; i < kFrameBoxMax + 5; ++i) drawColorBox(&cases[0].box, 0, 0);
    EXPECT_EQ(frameBoxCount(), kFrameBoxMax);
    frameBoxesReset();
}

TEST(ColorBox, TheShellsSquareIsAFrameBox) {
    gfxPeripheryInstall();
    frameBoxesReset();
    svcGraphics().drawSquare(5, 6, 10, 10, 0x80FF2010u);
    int r[4];
    uint32_t rgba[4];
    ASSERT_TRUE(frameBoxAt(0, r, rgba));
    EXPECT_EQ(r[2], 15);
    EXPECT_EQ(r[3], 16);
    EXPECT_EQ(rgba[0], 0xFF201080u);
    frameBoxesReset();
}

}  // namespace
