// SMF drawing: sprites of text runs, selections, backgrounds, highlights and images against
// hand values on the monospaced face.
#include "font/smffixture.h"

namespace {

using smftest::SmfFixture;
using uitest::Drawn;

// The tests lay out markup, set hover or selection state by hand on the nodes, and then compare
// the sprites that one drawing pass leaves in the sprite list. Positions follow from the
// monospaced face, 10 units to a character and 20 to a line, and from the default origin at (100,
// 50).
class SmfRender : public SmfFixture {
protected:
    // Laid out, then drawn at (x, y) as the display pass does, with the node states as set.
    std::vector<Drawn> render(SMBlock* root, float x = 100, float y = 50) {
        // Without the reset the sprites of an earlier pass would be returned again, and several
        // tests render more than once.
        spriteListReset();
        TextAttribs a;
        // Every pass begins with fresh stacks, so no colour or link state carries over from the
        // pass before.
        smf_InitTextAttribs(&a, &defaults_);
        smf_RenderBegin();
        smf_Render(root, &a, x, y, 10);
        return uitest::drawn();
    }
    // The sprites keep their drawing order, which is why a test can take boxes[0] for the first
    // word's background.
    static std::vector<Drawn> named(const std::vector<Drawn>& all, const std::string& name) {
        std::vector<Drawn> out;
        for (const Drawn& d : all)
            if (d.name == name) out.push_back(d);
        return out;
    }
    // Whatever is not named white or pic counts as a letter. A test that draws other art, such as
    // pic2 or the corner pieces, has to look it up with named instead.
    static std::vector<Drawn> glyphs(const std::vector<Drawn>& all) {
        std::vector<Drawn> out;
        for (const Drawn& d : all)
            if (d.name != "white" && d.name != "pic") out.push_back(d);
        return out;
    }
};

// The change lightens the dark channels and dims the bright ones of a strong colour: red goes from
// FF to D1 while its zeros rise to 49. White stays as it is, and the alpha is passed through, as
// the 80 in the third case shows.
TEST_F(SmfRender, SoftenTransform) {
    struct Case {
        uint32_t in, out;
    } cases[] = {{0xFF0000FFu, 0xD14949FFu}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x00000080u, 0x33333380u},
                 {0x0000FFFFu, 0x4949D1FFu}};
    for (const Case& c : cases) EXPECT_EQ(smf_Soften(c.in), c.out) << std::hex << c.in;
}

TEST_F(SmfRender, WordsDrawOneGlyphEachInTheStacksColours) {
    SMBlock* root = layout("<color red><color2 blue>ab</color2></color> c");
    const auto all = render(root);
    const auto g = glyphs(all);
    // The blank draws no sprite, so "ab c" gives three. The assertion also guards the indexing
    // below.
    ASSERT_EQ(g.size(), 3u);
    // Top red fading to blue at the bottom; the third glyph in the default white.
    for (int i = 0; i < 2; ++i) {
        // Corners 0 and 1 are the top of the glyph and take the first colour; corners 2 and 3 are
        // the bottom and take color2.
        EXPECT_EQ(g[size_t(i)].rgba[0], 0xFF0000FFu);
        EXPECT_EQ(g[size_t(i)].rgba[1], 0xFF0000FFu);
        EXPECT_EQ(g[size_t(i)].rgba[2], 0x0000FFFFu);
        EXPECT_EQ(g[size_t(i)].rgba[3], 0x0000FFFFu);
    }
    EXPECT_EQ(g[2].rgba[0], 0xFFFFFFFFu);
    // Glyphs advance 10 units from the block's origin at (100, 50).
    EXPECT_NEAR(g[1].x - g[0].x, 10, 0.01);
    // The blank still takes up its 10 units: a is at 0, b at 10, the blank at 20 and c at 30.
    EXPECT_NEAR(g[2].x - g[0].x, 30, 0.01);
    EXPECT_GE(g[0].x, 100);
    EXPECT_LT(g[0].x, 102);
    EXPECT_GE(g[0].y, 50);
    EXPECT_LE(g[0].y + g[0].h, 70 + 0.01) << "inside the line";
    EXPECT_TRUE(named(all, "white").empty()) << "no background outside links";
}

TEST_F(SmfRender, SelectedTextIsSoftenedOnTheSelectionBackground) {
    SMBlock* root = layout("<color red>ab</color> cd");
    // No selection update runs in this test, so both the flags on the words and the range they
    // belong to are set by hand.
    word(root, "ab")->selected = 1;
    word(root, "cd")->selected = 1;
    smfSelection()->startBlock = smfSelection()->endBlock = block_;
    smfSelection()->startIndex = 0;
    // An end beyond the five characters of the text is allowed and selects up to the last one.
    smfSelection()->endIndex = 99;
    const auto all = render(root);
    const auto g = glyphs(all);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].rgba[0], 0xD14949FFu);
    EXPECT_EQ(g[2].rgba[0], 0xFFFFFFFFu) << "selected white stays white";
    const auto boxes = named(all, "white");
    // There is one box for each selected word. The blank between them was not flagged and gets
    // none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rgba[0], 0x333333FFu);
    EXPECT_NEAR(boxes[0].x, 100, 0.01);
    EXPECT_NEAR(boxes[0].w, 20, 0.01);
}

TEST_F(SmfRender, MiddleOfAWordSelectedDrawsThreePieces) {
    SMBlock* root = layout("abcde");
    word(root, "abcde")->selected = 1;
    smfSelection()->startBlock = smfSelection()->endBlock = block_;
    // The two ends are sorted to 1 and 4, so b, c and d are selected. Their box starts one
    // character in, at 100 + 10, and is three characters wide.
    smfSelection()->startIndex = 4;  // given end first: taken in text order
    smfSelection()->endIndex = 1;
    const auto all = render(root);
    const auto g = glyphs(all);
    ASSERT_EQ(g.size(), 5u);
    const uint32_t normal = 0xFFFFFFFFu, soft = smf_Soften(0xFFFFFFFFu);
    // Softening leaves white unchanged, so colour can't tell the selected piece from the others
    // here; the background box does that instead.
    EXPECT_EQ(soft, normal);
    const auto boxes = named(all, "white");
    ASSERT_EQ(boxes.size(), 1u) << "only the middle piece has a background";
    EXPECT_NEAR(boxes[0].x, 110, 0.01);
    EXPECT_NEAR(boxes[0].w, 30, 0.01);
    EXPECT_NEAR(g[4].x - g[0].x, 40, 0.01) << "pieces follow one another";
}

TEST_F(SmfRender, LinksNestedLinksAndTheCaret) {
    SMBlock* root = layout("<a href=one>x<a href=two>y</a></a>z");
    auto g = glyphs(render(root));
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].rgba[0], 0x80E080FFu) << "the default link colour";
    EXPECT_EQ(g[1].rgba[0], 0x80E080FFu) << "nested: always this colour";
    EXPECT_EQ(g[2].rgba[0], 0xFFFFFFFFu);
    // A hovered link takes its hover colour and background.
    root = layout("<linkhoverbg red><a href=one>x</a>");
    // Hovering is set on the link's data after the layout, on the tree that is about to be drawn.
    static_cast<LinkData*>(byRow(root, kSmfRowA)->data)->hovered = 1;
    const auto all = render(root);
    EXPECT_EQ(glyphs(all).at(0).rgba[0], 0x66FF66FFu);
    ASSERT_EQ(named(all, "white").size(), 1u);
    EXPECT_EQ(named(all, "white")[0].rgba[0], 0xFF0000FFu);
    // The caret of the focused block: one unit wide before the character at its index.
    block_->interactMode = 3;
    root = layout("abc");
    *smfSelection() = SmfSelection{};
    smfSelection()->focusBlock = block_;
    // The caret stands before the third character, two advances from the origin: 100 + 2 * 10 =
    // 120. It is drawn as a white sprite, and as the selection was reset above, no other white
    // sprite is expected.
    smfSelection()->caretIndex = 2;
    smfSelection()->caretOn = true;
    const auto caret = named(render(root), "white");
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_NEAR(caret[0].x, 120, 0.01);
    EXPECT_NEAR(caret[0].w, 1, 0.01);
    EXPECT_NEAR(caret[0].h, 20, 0.01);
}

TEST_F(SmfRender, CellBackgroundsAndRowHighlights) {
    // The rounded frame of a highlight is built from these corner pieces, so the test finds it by
    // their names.
    art("UL.tga", 4, 4);
    art("UR.tga", 4, 4);
    art("LL.tga", 4, 4);
    art("LR.tga", 4, 4);
    SMBlock* root = layout("<table><tr highlight=0><td cellbg=red border=2>a</td></tr></table>", 200);
    auto boxes = named(render(root), "white");
    ASSERT_EQ(boxes.size(), 1u);
    // The cell was given opaque red, but its background is drawn with an alpha of 88.
    EXPECT_EQ(boxes[0].rgba[0], 0xFF000088u);
    const SMBlock* td = byRow(root, kSmfRowTd);
    // The box is inset by the border of 2 on each side, so it starts 2 further right and is 4
    // narrower than the cell.
    EXPECT_NEAR(boxes[0].x, 100 + td->x + 2, 0.01);
    EXPECT_NEAR(boxes[0].w, td->width - 4, 0.01);
    // A row highlight inside a link: a rounded frame of the link background.
    root = layout("<linkbg blue><a href=x><table><tr><td>a</td></tr></table></a>", 200);
    const auto all = render(root);
    // The link is not hovered and the row asks for no highlight, yet the frame is drawn: inside a
    // link it is on by default.
    EXPECT_EQ(named(all, "UL.tga").size(), 1u);
    EXPECT_EQ(named(all, "LR.tga").size(), 1u);
    EXPECT_EQ(named(all, "UL.tga")[0].rgba[0], 0x0000FFFFu);
    const SMBlock* tr = byRow(root, kSmfRowTr);
    EXPECT_NEAR(named(all, "UL.tga")[0].y, 50 + tr->y + 1, 0.01);
}

TEST_F(SmfRender, ImagesAndCulling) {
    art("pic", 30, 20);
    SMBlock* root = layout("<img src=pic border=2 color=lime>a");
    auto all = render(root);
    auto pics = named(all, "pic");
    ASSERT_EQ(pics.size(), 1u);
    // The border moves the picture in by 2 from the origin on both axes but does not shrink it;
    // the width stays that of the art. The color attribute tints it.
    EXPECT_NEAR(pics[0].x, 102, 0.01);
    EXPECT_NEAR(pics[0].y, 52, 0.01);
    EXPECT_NEAR(pics[0].w, 30, 0.01);
    EXPECT_EQ(pics[0].rgba[0], 0x00FF00FFu);
    // Scrolled to a negative y the image is skipped; the word on its line is still drawn.
    byRow(root, kSmfRowImg)->y = -5;
    word(root, "a")->y = -5;
    all = render(root);
    EXPECT_TRUE(named(all, "pic").empty());
    EXPECT_EQ(glyphs(all).size(), 1u);
    // Hovered in a link: the hover image and a highlight box.
    art("pic2", 30, 20);
    root = layout("<a href=x><img src=pic srchover=pic2 highlight=3 border=0></a>");
    static_cast<LinkData*>(byRow(root, kSmfRowA)->data)->hovered = 1;
    all = render(root);
    EXPECT_EQ(named(all, "pic2").size(), 1u);
    ASSERT_EQ(named(all, "white").size(), 1u);
    // The highlight box reaches 3 units past the picture on each side: 30 + 2 * 3 = 36.
    EXPECT_NEAR(named(all, "white")[0].w, 36, 0.01);
    // Sources that name game objects go through their hooks.
    struct Seen {
        int index = -1;
        float x = 0, y = 0;
    };
    // A lambda without captures can still reach a static, so the hook can store its arguments
    // here. Statics keep their value when a test is repeated, hence the reset that follows.
    static Seen seen;
    seen = {};
    SmfImageHooks hooks;
    hooks.pictureBrowserSize = [](int, float, int* w, int* h) { return *w = 40, *h = 30, true; };
    hooks.pictureBrowserDraw = [](int index, float x, float y, float) { seen = {index, x, y}; };
    smfSetImageHooks(hooks);
    root = layout("<img src=picturebrowser:3 border=1>");
    // The hook reports a width of 40, and the border adds 1 on each side.
    EXPECT_EQ(byRow(root, kSmfRowImg)->minWidth, 42);
    render(root);
    // The number after the colon in the source is what reaches the hook as the index.
    EXPECT_EQ(seen.index, 3);
    EXPECT_NEAR(seen.x, 101, 0.01);
    // Powers: an icon, or an enhancement centred on the image at width / 48.
    static float enhancementScale = 0;
    hooks.powerKind = [](const char* name) { return std::string(name) == "Set.Boost" ? 1 : 0; };
    hooks.powerIcon = [](const char* text, AtlasTex** icon, bool* enhancement) {
        *enhancement = std::string(text) == "Set.Boost";
        *icon = *enhancement ? nullptr : uitest::fakeArt("icon_blast");
        return std::string(text) != "Nope";
    };
    hooks.drawEnhancement = [](const char*, float, float, float, float scale, uint32_t) { enhancementScale = scale; };
    // The hooks are set again now that the power entries are filled in; the picture entries are
    // still in the same struct.
    smfSetImageHooks(hooks);
    all = render(layout("<img src=pow:Set.Blast border=0><img src=pow:Nope border=0><img src=pow:Set.Boost border=0>"));
    // One icon comes from three images: Set.Blast has one, Nope is refused by the hook, and
    // Set.Boost returns no icon and goes to drawEnhancement.
    ASSERT_EQ(named(all, "icon_blast").size(), 1u);
    EXPECT_NEAR(named(all, "icon_blast")[0].w, 32, 0.01);
    // The variable starts at 0, so a value of 1 also proves that the enhancement hook was called.
    EXPECT_NEAR(enhancementScale, 1.0f, 0.001f);
    // A path in markup is never looked up.
    render(layout("<img src=../secret.tga width=5 height=5>"));
    EXPECT_FALSE(asked("../secret.tga"));
}

TEST_F(SmfRender, DisplayClipsToTheBlocksRectangle) {
    // The clipper's depth is noted before drawing, so the last check can tell whether the display
    // pass pops as many clip rectangles as it pushes.
    const int depth = clipperGetCount();
    // At 10 units a character, a and b end at 20 and fit within the 25 units, while c starts at 30
    // and is dropped with d.
    smf_SetClipRect(block_, 0, 0, 25, 100);
    display("ab cd", 0, 0);
    const auto g = glyphs(uitest::drawn());
    EXPECT_EQ(g.size(), 2u) << "the clip rectangle drops what lies outside it";
    EXPECT_EQ(clipperGetCount(), depth) << "popped again";
}

}  // namespace
