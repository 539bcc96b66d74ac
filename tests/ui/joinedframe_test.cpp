// Joined and elbow frames: the pieces by name and place, corner scales when the frame is too
// small, content boxes that never go negative, and the elbow's fall-backs and mirror images.
#include <string>
#include <vector>

#include "artfixture.h"
#include "ui/uijoinedframe.h"
#include "widgets/uibox.h"

namespace {

using uitest::ArtFixture;

struct Piece {
    std::string name;
    float x, y, w, h;
    uint32_t rgba;
    float depth;
};

std::vector<Piece> pieces() {
    std::vector<Piece> out;
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* s = spriteListGet(spriteListNext(i));
        const char* name = s->atlasTexture && s->atlasTexture->name ? s->atlasTexture->name : "-";
        // Back from the sprite's pixel rectangle (y up) to top-left coordinates: the game view is 1:1.
        int sw = 0, sh = 0;
        screenTargetSize(&sw, &sh);
        out.push_back({name, s->x0, float(sh) - s->y0, s->x1 - s->x0, s->y0 - s->y1, s->rgba[0], s->depth});
    }
    return out;
}

const Piece* find(const std::vector<Piece>& all, const std::string& name, int nth = 0) {
    for (const Piece& p : all)
        if (p.name == name && nth-- == 0) return &p;
    return nullptr;
}

class JoinedFrames : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        setWindow(1000, 1000);
        // Corners 10 x 10, 3-pixel edges of 8.
        for (const char* n : {"UL", "LL", "LR", "UR", "join_L", "join_R"}) {
            art(std::string("Frame_3px_10r_") + n + ".tga", 10, 10);
            art(std::string("Frame_Flat_3px_10r_") + n + ".tga", 10, 10);
        }
        for (const char* n : {"Background_UL", "Background_LL", "Background_LR", "Background_UR",
                              "join_Background_L", "join_Background_R"})
            art(std::string("Frame_3px_10r_") + n + ".tga", 10, 10);
        art("Frame_3px_vert.tga", 3, 8);
        art("Frame_3px_horiz.tga", 8, 3);
        spriteListReset();
    }
};

TEST_F(JoinedFrames, TwoSectionsPlaceTheJoinsAndTheBarAtTheDivision) {
    UIBox upper, lower;
    drawJoinedFrame(100, 100, 50, 1, 200, 60, 80, 0xff0000ffu, &lower, 0x00ff00ffu, &upper);
    const auto all = pieces();
    const Piece* joinL = find(all, "Frame_3px_10r_join_L.tga");
    const Piece* joinR = find(all, "Frame_3px_10r_join_R.tga");
    ASSERT_TRUE(joinL && joinR);
    EXPECT_FLOAT_EQ(joinL->x, 100);
    EXPECT_FLOAT_EQ(joinL->y, 150);  // y + h1 - C
    EXPECT_FLOAT_EQ(joinR->x, 290);
    EXPECT_EQ(joinL->rgba, 0xff0000ffu);
    // The bar: the third horizontal edge run, at y + h1 - px, w - 2C long.
    const Piece* bar = find(all, "Frame_3px_horiz.tga", 1);
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->y, 157);
    EXPECT_FLOAT_EQ(bar->x, 110);
    EXPECT_FLOAT_EQ(bar->w, 180);
    const Piece* lowerLeft = find(all, "Frame_3px_10r_LL.tga");
    ASSERT_TRUE(lowerLeft);
    EXPECT_FLOAT_EQ(lowerLeft->y, 230);  // y + h1 + h2 - C
    // Fill pieces lie 3 below the border's depth.
    const Piece* bg = find(all, "Frame_3px_10r_join_Background_L.tga");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->rgba, 0x00ff00ffu);
    EXPECT_LT(bg->depth, joinL->depth);
    // Content boxes: {x, y - s, w - s, h1} and {x, y + h1 - 3s, w - s, h2 + 2s}, inset by 3.
    EXPECT_FLOAT_EQ(upper.x, 103);
    EXPECT_FLOAT_EQ(upper.y, 102);
    EXPECT_FLOAT_EQ(upper.width, 193);
    EXPECT_FLOAT_EQ(upper.height, 54);
    EXPECT_FLOAT_EQ(lower.y, 160);
    EXPECT_FLOAT_EQ(lower.height, 76);
}

TEST_F(JoinedFrames, NarrowFramesShrinkTheCornersAndBoxesStayNonNegative) {
    struct Case {
        float w, h1, wantCornerW, wantCornerH;
    } cases[] = {
        {12, 60, 6, 10},   // the corners each take half the width
        {200, 8, 10, 4},   // and half the upper height
    };
    for (const Case& c : cases) {
        spriteListReset();
        UIBox upper, lower;
        drawJoinedFrameEx(3, 10, 0, 0, 10, 1, c.w, c.h1, 40, 0xffffffffu, 0x000000ffu, &upper, &lower, 0);
        const auto all = pieces();
        const Piece* ul = find(all, "Frame_3px_10r_UL.tga");
        ASSERT_TRUE(ul);
        EXPECT_FLOAT_EQ(ul->w, c.wantCornerW) << c.w;
        EXPECT_FLOAT_EQ(ul->h, c.wantCornerH) << c.w;
    }
    UIBox upper, lower;
    drawJoinedFrameEx(3, 10, 0, 0, 10, 1, 2, 1, 1, 0xffffffffu, 0x000000ffu, &upper, &lower, 1);
    for (const UIBox* b : {&upper, &lower}) {
        EXPECT_GE(b->width, 0);
        EXPECT_GE(b->height, 0);
    }
    EXPECT_TRUE(asked("Frame_Flat_3px_10r_join_L.tga"));
    EXPECT_TRUE(asked("Frame_3px_10r_join_Background_L.tga"));  // fills are never flat
}

TEST_F(JoinedFrames, ThreeSectionsNarrowerThanTwoCornersAreDrawnTwoCornersWide) {
    drawJoinedFrame3(0, 0, 10, 1, 8, 40, 30, 20, 0xffffffffu, 0x000000ffu);
    const auto all = pieces();
    const Piece* ur = find(all, "Frame_3px_10r_UR.tga");
    ASSERT_TRUE(ur);
    EXPECT_FLOAT_EQ(ur->x, 10);  // w raised to 2C
    EXPECT_FLOAT_EQ(ur->w, 10);
    // Two joins per side: at y + h1 - C and y + h1 + h2 - C.
    EXPECT_FLOAT_EQ(find(all, "Frame_3px_10r_join_L.tga", 0)->y, 30);
    EXPECT_FLOAT_EQ(find(all, "Frame_3px_10r_join_L.tga", 1)->y, 60);
    EXPECT_FLOAT_EQ(find(all, "Frame_3px_10r_LL.tga")->y, 80);
}

class ElbowFrames : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        setWindow(1000, 1000);
        for (const char* n : {"UL", "LL", "LR", "UR"}) {
            art(std::string("Frame_3px_22r_") + n + ".tga", 22, 22);
            art(std::string("Frame_3px_22r_Background_") + n + ".tga", 22, 22);
            art(std::string("frame_blue_background_elbow_") + n + ".tga", 10, 10);
        }
        art("Frame_3px_vert.tga", 3, 8);
        art("Frame_3px_horiz.tga", 8, 3);
        spriteListReset();
    }
};

TEST_F(ElbowFrames, SmallFramesFallBackOrGrowAndMove) {
    // 50 wide at scale 1: a plain rounded frame, no elbow piece.
    drawElbowFrame(0xffffffffu, 300, 300, 10, 50, 200, 1, 0x000000ffu, 0);
    for (const Piece& p : pieces()) EXPECT_EQ(p.name.find("elbow"), std::string::npos) << p.name;
    struct Case {
        int shape;
        float wantLeft;
    } cases[] = {{0, 290}, {1, 290}, {2, 300}, {3, 300}};
    for (const Case& c : cases) {
        spriteListReset();
        drawElbowFrame(0xffffffffu, 300, 300, 10, 80, 200, 1, 0x000000ffu, c.shape);
        float left = 1e9f, right = -1e9f;
        for (const Piece& p : pieces()) {
            left = std::min(left, p.x);
            right = std::max(right, p.x + p.w);
        }
        EXPECT_FLOAT_EQ(left, c.wantLeft) << c.shape;  // 80 becomes 100, 10 further left for 0 and 1
        EXPECT_FLOAT_EQ(right - left, 100) << c.shape;
    }
}

TEST_F(ElbowFrames, TheElbowSitsWhereTheBarsMeetForEveryShape) {
    // C 22, b 44, d 19: the elbow corner and fill of each shape.
    struct Case {
        int shape;
        const char* corner;
        float cx, cy;
        const char* fill;
        float fx, fy;
    } cases[] = {
        {0, "Frame_3px_22r_LR.tga", 400 - 44 - 19, 400 - 44 - 19, "frame_blue_background_elbow_LR.tga", 400 - 44 + 3 - 12,
         400 - 44 + 3 - 12},
        {1, "Frame_3px_22r_UR.tga", 400 - 44 - 19, 200 + 44 - 3, "frame_blue_background_elbow_UR.tga", 400 - 44 + 3 - 12,
         200 + 44 - 3},
        {2, "Frame_3px_22r_UL.tga", 200 + 44 - 3, 200 + 44 - 3, "frame_blue_background_elbow_UL.tga", 200 + 44 - 3,
         200 + 44 - 3},
        {3, "Frame_3px_22r_LL.tga", 200 + 44 - 3, 400 - 44 - 19, "frame_blue_background_elbow_LL.tga", 200 + 44 - 3,
         400 - 44 + 3 - 12},
    };
    for (const Case& c : cases) {
        spriteListReset();
        drawElbowFrame(0xff0000ffu, 200, 200, 10, 200, 200, 1, 0x00ff00ffu, c.shape);
        const auto all = pieces();
        const Piece* elbow = nullptr;
        for (const Piece& p : all)
            if (p.name == c.corner && p.depth > all.front().depth + 1e-6f) elbow = &p;
        ASSERT_TRUE(elbow) << c.shape;
        EXPECT_FLOAT_EQ(elbow->x, c.cx) << c.shape;
        EXPECT_FLOAT_EQ(elbow->y, c.cy) << c.shape;
        const Piece* fill = find(all, c.fill);
        ASSERT_TRUE(fill) << c.shape;
        EXPECT_FLOAT_EQ(fill->x, c.fx) << c.shape;
        EXPECT_FLOAT_EQ(fill->y, c.fy) << c.shape;
        EXPECT_FLOAT_EQ(fill->w, 12) << c.shape;  // at 1.2 times the scale
        EXPECT_EQ(fill->rgba, 0x00ff00ffu);
    }
}

}  // namespace
