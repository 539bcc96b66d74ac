// A formatted-text page drawn on the driver: a table with cell backgrounds, floated pictures
// with text wrapping around them, and links (one hovered), in the monospaced invented face.
#include "uigl.h"

#include "font/smffixture.h"

namespace {

// A page of formatted text is laid out, rendered into the sprite list, drawn by GL and checked by
// block positions, a few pixels and a golden picture. SetUp installs an art lookup that gives
// images a flat texture when they are first asked for, so the page's pictures have known colours.
// Without a GL window SetUp stops early and the test skips.
class SmfPage : public uigl::GlUi<smftest::SmfFixture> {
protected:
    // The art lookup is a plain function without a fixture argument, so it reaches the running
    // test through this pointer.
    static SmfPage* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        art("pic", 8, 8);
        art("pic2", 8, 8);
        uiArtSetLookup(&paintedArt);
    }
    void TearDown() override {
        // Cleared before the GL window goes, so a later lookup returns the art unpainted instead
        // of creating a texture.
        current = nullptr;
        GlUi::TearDown();
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = uitest::fakeArt(name);
        // Art that already has data was painted earlier; painting it again would add another
        // texture at each request.
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        current->paint(tex, n == "pic" ? 0xe04040ffu : n == "pic2" ? 0xe0c040ffu : 0xffffffffu);
        return tex;
    }
};
SmfPage* SmfPage::current = nullptr;

TEST_F(SmfPage, TableFloatsAndLinksDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const char* page =
        "<table><tr border=0 highlight=0><td width=40 border=4 cellbg=#4060C0FF>ALPHA CELL</td>"
        "<td border=4 cellbg=#40A040FF valign=bottom>BETA<br>SECOND</td></tr></table>"
        "<img src=pic align=right width=60 height=50 border=0>"
        "TEXT WRAPS LEFT OF THE FLOAT <linkhoverbg #806020FF><a href=one>A LINK</a> THEN "
        "<a href=two>ANOTHER</a> AND MORE WORDS UNDER IT. "
        "<img src=pic2 align=left width=30 height=30 border=0><color red><color2 yellow>LEFT FLOAT "
        "TEXT</color2></color> ENDS.";
    SMBlock* root = layout(page, 400);
    // The first link is marked by hand, after layout has created its block and before rendering
    // reads it.
    static_cast<LinkData*>(byRow(root, kSmfRowA)->data)->hovered = 1;
    TextAttribs a;
    smf_InitTextAttribs(&a, &defaults_);
    smf_RenderBegin();
    smf_Render(root, &a, 100, 80, 10);

    const SMBlock* td0 = byRow(root, kSmfRowTd, 0);
    const SMBlock* td1 = byRow(root, kSmfRowTd, 1);
    const SMBlock* pic = byRow(root, kSmfRowImg, 0);
    const SMBlock* pic2 = byRow(root, kSmfRowImg, 1);
    // The first cell takes 40 percent of the 400-wide page, and the second gets the other 240.
    EXPECT_EQ(td0->width, 160);
    EXPECT_EQ(td1->width, 240);
    // 400 - 60 = 340 puts the picture against the right margin.
    EXPECT_EQ(pic->x, 340) << "floated right";
    EXPECT_EQ(pic2->x, 0) << "floated left";

    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x101010);
    // Cell backgrounds at alpha 0x88 over the backdrop, the floats in their art's colour.
    const auto at = [&](const SMBlock* n, int dx, int dy) {
        // Block positions are relative to the page, so the origin (100, 80) given to smf_Render is
        // added.
        return uigl::pixelAt(rgba, int(100 + n->x) + dx, int(80 + n->y) + dy);
    };
    EXPECT_TRUE(uigl::nearRgb(at(td0, 154, 34), 0x2b3c6f)) << std::hex << at(td0, 154, 34);
    // Green is 160 * 136 / 255 + 16 * 119 / 255, about 92 or 0x5c. The probe must miss glyphs,
    // which would show the text's colour.
    EXPECT_TRUE(uigl::nearRgb(at(td1, 234, 6), 0x295c29)) << std::hex << at(td1, 234, 6);
    EXPECT_TRUE(uigl::nearRgb(at(pic, 30, 25), 0xe04040)) << std::hex << at(pic, 30, 25);
    EXPECT_TRUE(uigl::nearRgb(at(pic2, 15, 15), 0xe0c040)) << std::hex << at(pic2, 15, 15);
    EXPECT_TRUE(vtrtest::matchesGolden("ui_smf_page", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
