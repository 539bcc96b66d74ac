// Interface rectangles: normalising, overlap, containment, growth, keeping inside, the pool.
#include "../ui/uifixture.h"

#include "widgets/uibox.h"

namespace {

using uitest::UiFixture;

// Checks the rectangle helpers with small tables of inputs and results, compared field by field
// with exact float equality, which holds because the values used are exactly representable. The
// plain tests need only arithmetic, while the mouse and screen tests use the interface fixture
// because they depend on the mouse frame, the menu and the sprite position mode. Several helpers
// rewrite the box they are given, so the tests compare the changed box or start again from a fresh
// one.
bool same(const UIBox& a, const UIBox& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(UIBoxes, NormaliseAndCorners) {
    // A negative size reaches back from the corner: x 10 with width -4 covers 6 to 10, and y 10
    // with height -6 covers 4 to 10.
    UIBox box = {10, 10, -4, -6};
    uiBoxNormalize(&box);
    EXPECT_TRUE(same(box, {6, 4, 4, 6}));
    CBox corners;
    uiBoxToCorners(&box, &corners);
    EXPECT_EQ(corners.hx, 10);
    EXPECT_EQ(corners.hy, 10);
    UIBox back;
    uiBoxFromCorners(&back, &corners);
    EXPECT_TRUE(same(back, box));
    // The calls with null have no expectation of their own; returning at all is what they check.
    uiBoxNormalize(nullptr);
    uiBoxToCorners(nullptr, &corners);
    uiBoxSet(nullptr, 1, 2, 3, 4);
    uiBoxSet(&box, 1, 2, 3, 4);
    EXPECT_TRUE(same(box, {1, 2, 3, 4}));
}

TEST(UIBoxes, IntersectsCountsTouchingAndNormalises) {
    struct {
        UIBox a, b;
        bool hit;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true},   // corner contact
        {{0, 0, 10, 10}, {10.5f, 0, 5, 5}, false},
        {{0, 0, 10, 10}, {2, 2, 1, 1}, true},     // inside
        {{20, 20, -10, -10}, {0, 0, 10, 10}, true},  // {10, 10, 10, 10} after normalising
        {{0, 0, 10, 10}, {0, 11, 10, 10}, false},
    };
    for (auto& c : cases) EXPECT_EQ(uiBoxIntersects(&c.a, &c.b), c.hit) << c.b.x << "," << c.b.y;
    UIBox a = {0, 0, 1, 1};
    EXPECT_FALSE(uiBoxIntersects(&a, nullptr));
}

TEST(UIBoxes, Contains) {
    const UIBox outer = {0, 0, 100, 100};
    // Equal edges count as contained. The second box ends at 50 + 51 = 101, one unit past the
    // outer right side.
    const UIBox edges = {0, 0, 100, 100}, over = {50, 50, 51, 10}, inside = {10, 10, 5, 5};
    EXPECT_TRUE(uiBoxContains(&outer, &edges));
    EXPECT_TRUE(uiBoxContains(&outer, &inside));
    EXPECT_FALSE(uiBoxContains(&outer, &over));
    EXPECT_FALSE(uiBoxContains(nullptr, &inside));
}

TEST(UIBoxes, AlterMovesSidesAndNeverInvertsThem) {
    struct {
        UIBox in;
        // Each flagged side moves outward by size times scale. In the first row that is 3 * 2 = 6,
        // so left goes from 10 to 4, right from 30 to 36, and the width is 32. A negative size
        // moves sides inward until they meet the opposite one, leaving 0 and not a negative width.
        // In the last row the box first normalises to {10, 10, 20, 20}, then all four sides grow
        // by 1.
        int size, scale, flags;
        UIBox out;
    } cases[] = {
        {{10, 10, 20, 20}, 3, 2, kUIBoxAlterLeft | kUIBoxAlterRight, {4, 10, 32, 20}},
        {{10, 10, 20, 20}, -20, 1, kUIBoxAlterLeft, {30, 10, 0, 20}},
        {{10, 10, 20, 20}, -20, 1, kUIBoxAlterTop, {10, 30, 20, 0}},
        {{10, 10, 20, 20}, -30, 1, kUIBoxAlterRight | kUIBoxAlterBottom, {10, 10, 0, 0}},
        // The left side moves in first; the right side then stops at it.
        {{10, 10, 20, 20}, -15, 1, kUIBoxAlterLeft | kUIBoxAlterRight, {25, 10, 0, 20}},
        {{30, 30, -20, -20}, 1, 1, 15, {9, 9, 22, 22}},
    };
    for (auto& c : cases) {
        uiBoxAlter(&c.in, c.size, c.scale, c.flags);
        EXPECT_TRUE(same(c.in, c.out)) << c.in.x << "," << c.in.y << "," << c.in.width << "," << c.in.height;
    }
}

TEST(UIBoxes, ConstrainKeepsSizeAndPrefersTheTopLeft) {
    const UIBox bounds = {0, 0, 100, 100};
    struct {
        // The first box ends at 110 and moves back by 10. The second, 200 wide, cannot fit in 100,
        // so its left side is placed at 0 and the right side sticks out.
        UIBox in, out;
    } cases[] = {{{90, 90, 20, 20}, {80, 80, 20, 20}},
                 {{-5, 0, 200, 10}, {0, 0, 200, 10}},
                 {{-5, -5, 10, 10}, {0, 0, 10, 10}},
                 {{40, 40, 10, 10}, {40, 40, 10, 10}}};
    for (auto& c : cases) {
        uiBoxConstrain(&c.in, &bounds);
        EXPECT_TRUE(same(c.in, c.out)) << c.in.x << "," << c.in.y;
    }
}

TEST(UIBoxes, PooledBoxesAreZeroed) {
    UIBox* a = uiBoxAlloc();
    ASSERT_NE(a, nullptr);
    *a = {1, 2, 3, 4};
    uiBoxFree(a);
    // The first box was filled before its return, so if the pool hands the same one out again, its
    // old values must have been cleared.
    UIBox* b = uiBoxAlloc();
    EXPECT_TRUE(same(*b, {0, 0, 0, 0}));
    uiBoxFree(b);
    uiBoxFree(nullptr);
}

class BoxMouse : public UiFixture {};

TEST_F(BoxMouse, MouseTestsNormaliseTheBox) {
    menu(MENU_GAME);
    const MouseEvent events[] = {{50, 50, 0, 0, 0, kMouseClick}, {50, 50, 0, kMouseUp, 0, 0}};
    mouseSetFrameForTests(events, 2, 50, 50);
    // Normalised, this covers 40 to 60 both ways and holds the mouse at 50, 50.
    UIBox box = {60, 60, -20, -20};
    EXPECT_TRUE(uiMouseClickHitBox(&box));
    EXPECT_TRUE(same(box, {40, 40, 20, 20}));
    // The click test wrote the normalised box back, so each further test needs its own box with
    // negative sizes.
    UIBox up = {60, 60, -20, -20};
    EXPECT_TRUE(uiMouseUpHitBox(&up));
    UIBox over = {60, 60, -20, -20};
    EXPECT_TRUE(uiMouseCollisionBox(&over));
    UIBox away = {0, 0, 10, 10};
    EXPECT_FALSE(uiMouseClickHitBox(&away));
    EXPECT_FALSE(uiMouseCollisionBox(nullptr));
}

TEST_F(BoxMouse, FromScreenUnscalesPixelModes) {
    // This window is twice 1024 by 768, so pixel positions and sizes are halved on the way to
    // interface units.
    setWindow(2048, 1536);
    menu(MENU_ORIGIN);
    setSpritePositionMode(kPosModePixelPos);
    UIBox box;
    uiBoxFromScreen(&box, 100, 50, 20, 10);
    EXPECT_TRUE(same(box, {50, 25, 10, 5}));
    uiBoxFromScreen(nullptr, 1, 1, 1, 1);
}

}  // namespace
