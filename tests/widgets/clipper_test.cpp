// The clip stack: pushes and restricted pushes in whole units, the pixel rectangle under the
// letterboxed scale, the scissor pairs and the quad cut.
#include "../ui/uifixture.h"

namespace {

using uitest::UiFixture;

// Pushes rectangles onto the shared clip stack and checks what the top entry then holds, which
// pixels it covers and how it cuts a quad. Boxes measure y downward from the top, while pixel
// rectangles measure it upward from the bottom, so expected values are flipped by the window
// height. Window size and menu decide the scale and are set before the pushes that depend on them.
// Pushes are paired with pops, so that no entry reaches a later check.
class Clipper : public UiFixture {};

TEST_F(Clipper, EmptyStackClipsNothing) {
    UIBox box = {5000, 5000, 1, 1};
    EXPECT_TRUE(clipperIntersects(&box));
    EXPECT_EQ(clipperGetCurrent(), nullptr);
    EXPECT_EQ(clipperPixelBox(nullptr), nullptr);
    const float lt[2] = {0, 0}, rb[2] = {1, 1};
    EXPECT_TRUE(clipperTestValues(nullptr, lt, rb));
    // These calls must accept an empty stack and leave the count at 0, without creating an entry.
    clipperPop();  // nothing to pop
    clipperSetScrollData(nullptr, 3);
    clipperModifyCurrent(&box);
    EXPECT_EQ(clipperGetCount(), 0);
}

TEST_F(Clipper, PushRestrictInWholeUnits) {
    // The parent's right side is at 120. In the first row x 50.7 becomes 50, the far side at 150.7
    // is cut to 120, and the width is 120 - 50 = 70. Two kinds of empty differ: a box touching the
    // side keeps its position with width 0, while one starting past it becomes all zeros.
    struct {
        const char* what;
        UIBox box;
        UIBox out;
    } cases[] = {
        {"truncated and cut to the parent", {50.7f, 10, 100, 20}, {50, 10, 70, 20}},
        {"touching the right edge gives width 0", {120, 10, 30, 30}, {120, 10, 0, 30}},
        {"starting right of it gives nothing", {121, 10, 30, 30}, {0, 0, 0, 0}},
        {"negative sizes normalised first", {60, 60, -20, -20}, {40, 40, 20, 20}},
        {"wholly inside", {1, 1, 2, 2}, {1, 1, 2, 2}},
    };
    menu(MENU_GAME);
    const UIBox parent = {0, 0, 120, 200};
    for (auto& c : cases) {
        clipperPush(&parent);
        clipperPushRestrict(&c.box);
        // This refers to the entry on the stack, so it is read before the pops below.
        const UIBox& got = clipperGetCurrent()->box;
        EXPECT_EQ(got.x, c.out.x) << c.what;
        EXPECT_EQ(got.y, c.out.y) << c.what;
        EXPECT_EQ(got.width, c.out.width) << c.what;
        EXPECT_EQ(got.height, c.out.height) << c.what;
        EXPECT_EQ(clipperGetCount(), 2);
        clipperPop();
        clipperPop();
    }
    clipperPushRestrict(nullptr);
    EXPECT_EQ(clipperGetCurrent()->box.width, kClipWholeScreen) << "null: the whole screen";
    clipperPop();
    // The fraction in 3.5 survives here, whereas under a parent 50.7 was truncated.
    UIBox alone = {3.5f, 4, 5, 6};
    clipperPushRestrict(&alone);
    EXPECT_EQ(clipperGetCurrent()->box.x, 3.5f) << "an empty stack pushes the box unchanged";
    clipperPop();
}

TEST_F(Clipper, PixelRectangleFollowsTheLetterbox) {
    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    const UIBox box = {0, 0, 100, 100};
    clipperPush(&box);
    // The smaller ratio, 1080 / 768 = 1.40625, sets the scale. The picture is then 1024 * 1.40625
    // = 1440 wide, which leaves (1920 - 1440) / 2 = 240 on each side. The box is 140.625 high, so
    // its lower edge lies at 1080 - 140.625 = 939.375.
    const UIBox* p = clipperPixelBox(clipperGetCurrent());
    EXPECT_FLOAT_EQ(p->x, 240);
    EXPECT_FLOAT_EQ(p->y, 939.375f);
    EXPECT_FLOAT_EQ(p->width, 140.625f);
    EXPECT_FLOAT_EQ(p->height, 140.625f);
    clipperPop();

    // In the game view the pixel rectangle is the box itself, flipped.
    menu(MENU_GAME);
    const UIBox game = {10, 20, 30, 40};
    clipperPush(&game);
    p = clipperPixelBox(clipperGetCurrent());
    EXPECT_EQ(p->x, 10);
    // The box ends 20 + 40 = 60 below the top, and no scale applies.
    EXPECT_EQ(p->y, 1080 - 60);
    clipperPop();
}

TEST_F(Clipper, ScissorPairsAndScrollData) {
    setScissor(0, __FILE__, __LINE__);
    EXPECT_EQ(clipperGetCount(), 0) << "off with an empty stack does nothing";
    // With nothing on the stack the box is held until setScissor(1) pushes it, which is where the
    // width of 3 comes from. The file and line arguments become that entry's scroll data and
    // value.
    setScissorBox(1, 2, 3, 4);
    setScissor(1, "panel.cpp", 77);
    ASSERT_EQ(clipperGetCount(), 1);
    EXPECT_EQ(clipperGetCurrent()->box.width, 3);
    EXPECT_STREQ(static_cast<const char*>(clipperGetCurrent()->scrollData), "panel.cpp");
    EXPECT_EQ(clipperGetCurrent()->scrollValue, 77);
    setScissorBox(5, 6, 7, 8);
    EXPECT_EQ(clipperGetCurrent()->box.x, 5) << "the box applies to the top entry";
    setScissor(0, __FILE__, __LINE__);
    EXPECT_EQ(clipperGetCount(), 0);
}

TEST_F(Clipper, QuadCutMovesTextureCoordinates) {
    menu(MENU_GAME);
    setWindow(200, 200);
    const UIBox box = {50, 50, 100, 100};  // pixels 50..150 both ways (y upward 50..150)
    clipperPush(&box);
    ClipEntry* e = clipperGetCurrent();
    // The quad spans 0 to 100 and the clip 50 to 150, so left and bottom each move to 50, halfway
    // across. Their texture coordinates, u0 and v1, move by the same half, while right and top
    // already lie inside and stay.
    float l = 0, t = 100, r = 100, b = 0, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    ASSERT_TRUE(clipperClipQuad(e, &l, &t, &r, &b, &u0, &v0, &u1, &v1));
    EXPECT_EQ(l, 50);
    EXPECT_FLOAT_EQ(u0, 0.5f);
    EXPECT_EQ(b, 50);
    EXPECT_FLOAT_EQ(v1, 0.5f);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(u1, 1);
    // This quad starts at 160, past the clip's right side at 150, so nothing of it is left to
    // draw.
    float l2 = 160, t2 = 100, r2 = 170, b2 = 90, a = 0, bb = 0, c = 1, d = 1;
    EXPECT_FALSE(clipperClipQuad(e, &l2, &t2, &r2, &b2, &a, &bb, &c, &d));
    clipperPop();
}

}  // namespace
