// Rounded frames: the art names of a style, the set cache, corner shrinking, the nine-piece
// frame's masks, colours and gradients, and the special frames.
#include "artfixture.h"

#include "widgets/uibox.h"

#include <cmath>

namespace {

using namespace uitest;

// The tests draw rounded frames with art of fixed sizes and read the result back as a list of
// sprites. SetUp registers 16-pixel corners and 3-pixel edge strips, and the expected positions
// below are worked out from those two sizes. A test calls a draw function, takes the sprites with
// drawn() and picks them out by art name, or by position where draw order matters. The sprite list
// is shared by successive draws, so a test that draws again and inspects the new sprites resets it
// first. Changing the art sizes here changes the expected numbers throughout.
class Frames : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        // 16-pixel corners for every style the tests use.
        for (const char* style : {"Frame_3px_10r_", "Frame_Flat_3px_10r_", "Frame_2px_", "Frame_2px_16r_",
                                  "Frame_3px_", "Frame_2px_4r_"})
            for (const char* corner : {"UL", "LL", "LR", "UR"}) art(std::string(style) + corner + ".tga", 16, 16);
        // The 2px strips are 3 thick as well, whatever their name says. Expected positions follow
        // the art's size, not the style's number.
        for (const char* edge : {"Frame_3px_", "Frame_Flat_3px_", "Frame_2px_"}) {
            art(std::string(edge) + "vert.tga", 3, 16);
            art(std::string(edge) + "horiz.tga", 16, 3);
        }
    }
};

TEST_F(Frames, StyleNames) {
    struct Case {
        int mode, px, radius;
        const char *ul, *background, *vert;
    } cases[] = {
        {1, 3, 10, "Frame_Flat_3px_10r_UL.tga", "Frame_3px_10r_Background_UL.tga", "Frame_Flat_3px_vert.tga"},
        {3, 3, 10, "Frame_3px_10r_UL.tga", "Frame_3px_10r_Background_UL.tga", "Frame_3px_vert.tga"},
        {0, 2, 0, "Frame_2px_UL.tga", "Frame_2px_Background_UL.tga", "Frame_2px_vert.tga"},
        {1, 2, 0, "Frame_Flat_2px_UL.tga", "Frame_2px_Background_UL.tga", "Frame_Flat_2px_vert.tga"},
    };
    // Mode 1 puts "Flat" into the border and edge names but leaves it out of the backgrounds, so
    // flat frames share the normal fill art. A radius of 0 drops the "10r" part, and the edge
    // names carry no radius in either case.
    for (const Case& c : cases) {
        char names[10][64];
        frameTextureNames(c.mode, c.px, c.radius, names);
        EXPECT_STREQ(names[0], c.ul) << c.mode << " " << c.radius;
        EXPECT_STREQ(names[4], c.background) << c.mode << " " << c.radius;
        EXPECT_STREQ(names[8], c.vert) << c.mode << " " << c.radius;
    }
    // Slots 0 to 3 hold the border corners starting UL, LL, slots 4 to 7 the backgrounds ending
    // with UR, and slots 8 and 9 the vertical and horizontal edges.
    char names[10][64];
    frameTextureNames(1, 3, 10, names);
    EXPECT_STREQ(names[1], "Frame_Flat_3px_10r_LL.tga");
    EXPECT_STREQ(names[7], "Frame_3px_10r_Background_UR.tga");
    EXPECT_STREQ(names[9], "Frame_Flat_3px_horiz.tga");
}

TEST_F(Frames, SetsAreCachedPerExactKey) {
    FrameTextureSet* a = frameTextureSetGet(0, 3, 10);
    // Taken after the first request, which asks for ten names: four corners, four backgrounds and
    // two edges. The count needs an empty lookup log and no cached set for this key at the start.
    const size_t lookups = artBook().asked.size();
    EXPECT_EQ(lookups, 10u);
    EXPECT_EQ(frameTextureSetGet(0, 3, 10), a);
    EXPECT_EQ(artBook().asked.size(), lookups) << "a hit looks nothing up";
    FrameTextureSet* b = frameTextureSetGet(2, 3, 10);
    EXPECT_NE(b, a) << "modes 0 and 2 are separate entries";
    // The key holds the mode number itself, not the names it leads to. Modes 0 and 2 therefore get
    // two sets that point at the same art.
    EXPECT_EQ(b->ul, a->ul) << "with the same art";
    EXPECT_STREQ(frameTextureSetGet(1, 3, 10)->ul->name, "Frame_Flat_3px_10r_UL.tga");
}

// Mode 1 draws the flat art over normal corner backgrounds (sprite-dump golden).
TEST_F(Frames, FlatFrameGolden) {
    drawFrame(10, 3, 100, 50, 20, 200, 100, 1, 0xff0000ff, 0x00ff0080, kFrameModeFlat);
    const auto list = drawn();
    // Nine fill pieces (centre, four sides, four corner backgrounds) and eight border pieces (four
    // corners, four edges) make 17.
    ASSERT_EQ(list.size(), 17u) << "a frame is 17 sprites";
    ASSERT_NE(findDrawn(list, "Frame_Flat_3px_10r_UL.tga"), nullptr);
    ASSERT_NE(findDrawn(list, "Frame_3px_10r_Background_UL.tga"), nullptr);
    EXPECT_EQ(findDrawn(list, "Frame_Flat_3px_10r_Background_UL.tga"), nullptr);
    expectSpriteGolden("sprites_frame_flat.txt");
}

// A side shorter than two scaled corners gives half its length to each corner, and width and
// height are judged separately. With w = 60 and scale 2, 60 < 64, so the corner is 30 wide while h
// = 64 keeps it 32 high.
TEST_F(Frames, CornersShrinkBelowTwiceTheCornerSize) {
    struct Case {
        float w, h, scale;
        float cornerW, cornerH;
    } cases[] = {
        {32, 40, 1, 16, 16},      // exactly 2C keeps the corners
        {31, 40, 1, 15.5f, 16},   // one less: half the width each
        {80, 20, 1, 16, 10},      // height alone
        {64, 64, 2, 32, 32},      // the corner scale counts
        {60, 64, 2, 30, 32},
    };
    for (const Case& c : cases) {
        // Without the reset findDrawn would return the first case's corners, since it looks for
        // the first sprite of that name.
        spriteListReset();
        drawFrame(0, 3, 10, 10, 0, c.w, c.h, c.scale, 0xffffffff, 0x000000ff, kFrameModeNormal);
        const auto list = drawn();
        const Drawn* ul = findDrawn(list, "Frame_3px_UL.tga");
        const Drawn* lr = findDrawn(list, "Frame_3px_LR.tga");
        ASSERT_TRUE(ul && lr);
        EXPECT_FLOAT_EQ(ul->w, c.cornerW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ul->h, c.cornerH) << c.w << "x" << c.h;
        // For w = 31 the right corner runs from 25.5 to 41, so halved corners still meet the
        // frame's far side without a gap or overlap.
        EXPECT_FLOAT_EQ(lr->x + lr->w, 10 + c.w) << "the corners end at the frame's edge";
        EXPECT_FLOAT_EQ(lr->y + lr->h, 10 + c.h);
    }
}

TEST_F(Frames, StandardFrameFollowsTheScreenScale) {
    menu(MENU_LOGIN);
    // The scale is 1280 / 1024 = 1.25. The 768-high screen becomes 960, and the remaining 64
    // pixels split into 32 above and below.
    setWindow(1280, 1024);  // 1.25 wide and tall; letterboxed by 32
    drawFrame(0, 3, 100, 100, 0, 200, 100, 1, 0xffffffff, 0, kFrameModeNormal);
    const auto list = drawn(1024);
    const Drawn* ul = findDrawn(list, "Frame_3px_UL.tga");
    ASSERT_NE(ul, nullptr);
    EXPECT_FLOAT_EQ(ul->x, 125);
    EXPECT_FLOAT_EQ(ul->w, 16) << "corner scale is not screen-scaled";
    const Drawn* lr = findDrawn(list, "Frame_3px_LR.tga");
    // The right edge is (100 + 200) * 1.25 = 375: position and size scale although the corner
    // stays 16.
    EXPECT_FLOAT_EQ(lr->x + lr->w, 375);
}

// Colours for the nine pieces, row by row from top left to bottom right, with the centre at 0x55.
// The values differ so that a piece using the wrong cell shows up.
uint32_t cells9[9] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};

TEST_F(Frames, OpenTopMaskDrawsNoTopRow) {
    drawFrameEx(10, 3, 100, 50, 0, 200, 100, 1, 0, kFramePiecesOpenTop, cells9, 0);
    const auto list = drawn();
    EXPECT_EQ(findDrawn(list, "Frame_3px_10r_UL.tga"), nullptr);
    EXPECT_EQ(findDrawn(list, "Frame_3px_10r_UR.tga"), nullptr);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "white");
    EXPECT_FLOAT_EQ(list[0].y, 50) << "the centre starts at y";
    // Only the bottom row is taken off the height, leaving 84. With a top row present the centre
    // would start at 66 instead.
    EXPECT_FLOAT_EQ(list[0].h, 100 - 16);
    EXPECT_EQ(list[0].rgba[0], 0x55u);
    const Drawn* horiz = findDrawn(list, "Frame_3px_horiz.tga");
    ASSERT_NE(horiz, nullptr);
    EXPECT_FLOAT_EQ(horiz->y, 50 + 100 - 3) << "only the bottom edge";
    // Index 1 asks for a second strip of the same name, which would be the top edge.
    EXPECT_EQ(findDrawn(list, "Frame_3px_horiz.tga", 1), nullptr);
}

TEST_F(Frames, OneColumnNarrowerThanACornerHalvesByTwo) {
    // Only the left column: w = 10 < C = 16 gives sx = 10 / 32, not 10 / 16.
    drawFrameEx(10, 3, 0, 0, 0, 10, 100, 1, 0, kFramePieceUL | kFramePieceLeft | kFramePieceLL, cells9, 0);
    const auto list = drawn();
    const Drawn* ul = findDrawn(list, "Frame_3px_10r_UL.tga");
    ASSERT_NE(ul, nullptr);
    // 16 * 10 / 32 = 5, so the corner fills half of the narrow column even though no right column
    // is drawn.
    EXPECT_FLOAT_EQ(ul->w, 5);
}

TEST_F(Frames, BorderColourOverridesEveryBorderPiece) {
    // A border colour of 0 means no override, so the pieces fall back to their own cells. A border
    // that is really 0 has to come from the cells.
    for (uint32_t border : {0u, 0xabcdefffu}) {
        spriteListReset();
        drawFrameEx(10, 3, 0, 0, 0, 200, 100, 1, 0, kFramePiecesAll, cells9, border);
        const auto list = drawn();
        const struct {
            const char* name;
            uint32_t cell;
        } pieces[] = {{"Frame_3px_10r_UL.tga", 0x11}, {"Frame_3px_10r_UR.tga", 0x33}, {"Frame_3px_10r_LR.tga", 0x99},
                      {"Frame_3px_10r_LL.tga", 0x77}, {"Frame_3px_vert.tga", 0x66}};
        // The vertical strip found first has cell 0x66, the right edge. The left edge would show
        // 0x44, so this entry depends on draw order.
        for (const auto& p : pieces) {
            const Drawn* d = findDrawn(list, p.name);
            ASSERT_NE(d, nullptr) << p.name;
            EXPECT_EQ(d->rgba[0], border ? border : p.cell) << p.name;
        }
        EXPECT_EQ(findDrawn(list, "Frame_3px_10r_Background_UL.tga")->rgba[0], 0x11u) << "fills keep the cell";
    }
}

TEST_F(Frames, GradientHalvesMeetAtTheMiddle) {
    // Horizontal: the centre's two halves come first.
    drawFrameEx(10, 3, 100, 50, 0, 200, 100, 1, kFrameGradientX, kFramePiecesAll, cells9, 0);
    auto list = drawn();
    ASSERT_GE(list.size(), 2u);
    // The centre spans 116 to 284 and splits at 100 + 200 / 2 = 200. The left half blends 0x44
    // into 0x55 and the right half goes on to 0x66, so the colours agree at the seam. The rgba
    // indices run clockwise from the upper left.
    EXPECT_FLOAT_EQ(list[0].x + list[0].w, 200);
    EXPECT_FLOAT_EQ(list[1].x, 200);
    EXPECT_EQ(list[0].rgba[0], 0x44u);
    EXPECT_EQ(list[0].rgba[1], 0x55u);
    EXPECT_EQ(list[1].rgba[2], 0x66u);

    // Vertical: both side strips are halves of h/2 - C*sy meeting at y + h/2.
    spriteListReset();
    drawFrameEx(10, 3, 100, 50, 0, 200, 100, 1, kFrameGradientY, kFramePiecesAll, cells9, 0);
    list = drawn();
    // The left strip starts inside the 3-pixel border at 100 + 3, the right one at the corner
    // column, 300 - 16. The exact float comparison works because both are whole numbers.
    for (float stripX : {103.0f, 284.0f}) {
        std::vector<Drawn> halves;
        for (const Drawn& d : list)
            if (d.name == "white" && d.x == stripX) halves.push_back(d);
        ASSERT_EQ(halves.size(), 2u) << stripX;
        // The upper half covers 66 to 100 and the lower 100 to 134, where the bottom corners
        // begin.
        EXPECT_FLOAT_EQ(halves[0].y, 66);
        EXPECT_FLOAT_EQ(halves[0].h, 50 - 16);
        EXPECT_FLOAT_EQ(halves[1].y, 100);
        EXPECT_FLOAT_EQ(halves[1].h, 50 - 16);
        EXPECT_EQ(halves[0].rgba[0], stripX < 200 ? 0x11u : 0x33u);
        EXPECT_EQ(halves[1].rgba[3], stripX < 200 ? 0x77u : 0x99u);
    }

    spriteListReset();
    // With both gradients the centre is one sprite whose corners take the four outer corner cells.
    // The edge cells and 0x55 are not used.
    drawFrameEx(10, 3, 100, 50, 0, 200, 100, 1, kFrameGradientX | kFrameGradientY, kFramePieceCentre, cells9, 0);
    list = drawn();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rgba[0], 0x11u);
    EXPECT_EQ(list[0].rgba[1], 0x33u);
    EXPECT_EQ(list[0].rgba[2], 0x99u);
    EXPECT_EQ(list[0].rgba[3], 0x77u);
}

TEST_F(Frames, ConnectorIgnoresPointOrder) {
    for (bool horizontalFirst : {false, true}) {
        spriteListReset();
        const float a = drawFrameConnector(10, 3, 50, 40, 150, 140, 0, horizontalFirst, 1, 0xffffffff);
        const std::string first = dumpSprites();
        spriteListReset();
        // Swapping the end points must not swap the bend. Going right and then down turns at the
        // upper right, going down and then right at the lower left, and the flag picks the same
        // bend whichever point comes first.
        const float b = drawFrameConnector(10, 3, 150, 140, 50, 40, 0, horizontalFirst, 1, 0xffffffff);
        EXPECT_EQ(dumpSprites(), first);
        EXPECT_FLOAT_EQ(a, 16);
        EXPECT_FLOAT_EQ(b, 16);
        EXPECT_NE(first.find(horizontalFirst ? "Frame_3px_10r_UR" : "Frame_3px_10r_LL"), std::string::npos);
    }
    spriteListReset();
    EXPECT_FLOAT_EQ(drawFrameConnector(10, 3, 50, 40, 50, 140, 0, false, 1, 0xffffffff), 0) << "straight: no corner";
    const auto list = drawn();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Frame_3px_vert.tga");
    // Half of the 3-pixel strip lies on either side: 50 - 1.5 = 48.5.
    EXPECT_FLOAT_EQ(list[0].x, 48.5f) << "centred on the points";
}

TEST_F(Frames, TitleGapLeavesTheTopOpen) {
    drawFrameTitleGap(100, 50, 0, 200, 100, 150, 220);
    const auto list = drawn();
    // The first two horizontal strips drawn must be the top's two parts. They run from the left
    // corner's end, 100 + 16, to 150 and from 220 to the right corner's start, 300 - 16; the gap's
    // ends are screen positions, not offsets from x.
    const Drawn* first = findDrawn(list, "Frame_2px_horiz.tga", 0);
    const Drawn* second = findDrawn(list, "Frame_2px_horiz.tga", 1);
    ASSERT_TRUE(first && second);
    EXPECT_FLOAT_EQ(first->x, 116);
    EXPECT_FLOAT_EQ(first->x + first->w, 150);
    EXPECT_FLOAT_EQ(second->x, 220);
    EXPECT_FLOAT_EQ(second->x + second->w, 284);
    EXPECT_EQ(first->rgba[0], 0x808080ffu);
}

TEST_F(Frames, PinchedFrameKeepsItsUpperBoxTallEnough) {
    // The upper box is asked to be 10 high but is raised to 2 * 16 + 7 = 39, which puts its top at
    // 261. The lower part ends at 300 + 100.
    drawPinchedFrame(100, 300, 0, 200, 10, 100);
    const auto list = drawn();
    const Drawn* ul = findDrawn(list, "Frame_3px_10r_UL.tga");
    ASSERT_NE(ul, nullptr);
    EXPECT_FLOAT_EQ(ul->y, 300 - (2 * 16 + 7)) << "at least 2C + 7 above the pinch";
    const Drawn* lr = findDrawn(list, "Frame_3px_10r_LR.tga");
    EXPECT_FLOAT_EQ(lr->y + lr->h, 400);
    // Pieces are sorted by name: white ones are fill, corner backgrounds are skipped, and the rest
    // must have the border's colour and depth.
    for (const Drawn& d : list) {
        if (d.name == "white") {
            EXPECT_EQ(d.rgba[0], 0x000000ffu);
        } else if (d.name.find("Background") == std::string::npos) {
            EXPECT_EQ(d.rgba[0], 0xe6febaffu) << d.name;
            EXPECT_FLOAT_EQ(d.depth, 10 * 0.0001f - 98) << "border pieces over the fill";
        }
    }
}

TEST_F(Frames, ContentBoxAndBoxBorder) {
    UIBox content;
    drawFrameWithContentBox(0, 0xffffffff, &content, 10, 20, 0, 100, 50);
    // The insets are uneven: 3 left and 4 right, 2 above and 4 below. That takes 7 off the width
    // and 6 off the height.
    EXPECT_FLOAT_EQ(content.x, 13);
    EXPECT_FLOAT_EQ(content.y, 22);
    EXPECT_FLOAT_EQ(content.width, 93);
    EXPECT_FLOAT_EQ(content.height, 44);
    UIBox tiny;
    // 4 - 7 and 4 - 6 would both be negative, so the sizes have to be clamped.
    drawFrameWithContentBox(0, 0xffffffff, &tiny, 10, 20, 0, 4, 4);
    EXPECT_GE(tiny.width, 0) << "a box smaller than the inset keeps no negative size";
    EXPECT_GE(tiny.height, 0);

    spriteListReset();
    // The box is given by two corners, (10, 20) and (60, 40), not by a width and height. The
    // second strip therefore sits at y = 40 - 1 and the last at x = 60 - 1.
    const CBox box = {10, 20, 60, 40};
    drawBoxBorder(&box, 0xff0000ff, 5, 0x00ff00ff, 2);
    const auto list = drawn();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].rgba[0], 0x00ff00ffu) << "the fill lies one below";
    EXPECT_FLOAT_EQ(list[1].w, 51);
    EXPECT_FLOAT_EQ(list[2].y, 39);
    EXPECT_FLOAT_EQ(list[3].h, 17);
    EXPECT_FLOAT_EQ(list[4].x, 59);
}

}  // namespace
