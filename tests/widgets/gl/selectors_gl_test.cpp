// An open scroll-selector list and a picture browser drawn on the driver from flat art: the
// list's band fades in at both ends between its gold edge lines, the current row is highlighted
// on the bar, and the browser's still sits 10 units inside its position at its text scale.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "widgets/uipicturebrowser.h"
#include "widgets/uiscrollselector.h"

#include <string>

namespace {

using namespace uitest;

// Filler for the selector: five items appended in order, with the third (index 2) made current.
// The expected geometry below depends on both the count and this index.
void fiveRows(ScrollSelector* s, void*) {
    // The second argument is the list's size before the call, so an empty list gets 0 to 4.
    for (const char* name : {"Ruvelo", "Tasmiri", "Okandra", "Pelluvi", "Zorasti"})
        scrollSelectorAddItem(s, int(s->items.size()), name, 0, 0, 0, 0, 0, nullptr);
    s->selected = 2;
}

class SelectorsGl : public uigl::GlUi<ArtFixture> {
protected:
    // The art lookup is a static function with no context argument, so it reaches the fixture, and
    // through it the driver, by this pointer.
    static SelectorsGl* current;
    void SetUp() override {
        GlUi::SetUp();
        // Without a display the rest is skipped and current stays null; each test repeats the
        // ready() check and skips itself. TearDown still runs in that case.
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        menu(MENU_GAME);
        TIMESTEP = 1;
        // Both captures are 256 units square, the size both browsers are initialised with.
        art("mmShot_still1", 256, 256);
        art("mmShot_motion2", 256, 256);
        uiArtSetLookup(&paintedArt);
        scrollSelectorsResetForTests();
        pictureBrowserResetForTests();
    }
    void TearDown() override {
        scrollSelectorsResetForTests();
        pictureBrowserResetForTests();
        // Cleared before the base tears down, so a lookup made from then on returns its image
        // unpainted instead of using this fixture.
        current = nullptr;
        GlUi::TearDown();
    }
    // The captures are green, every other image white.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        // An image that already has data is returned as it is.
        if (!tex || tex->data || !current) return tex;
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        // The colours are RGBA: 0x20c040ff here is the 0x20c040 that the pixel checks expect.
        current->paint(tex, std::string(name).rfind("mmShot_", 0) == 0 ? 0x20c040ffu : 0xffffffffu);
        return tex;
    }
};
SelectorsGl* SelectorsGl::current = nullptr;

TEST_F(SelectorsGl, AnOpenListDrawsItsBandAroundTheBar) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    scrollSelectorSetFiller(&fiveRows);
    int owner = 0;
    ScrollSelector* s = scrollSelectorCreate(3, &owner, 512, 384, 100, 300, 1, nullptr);
    ASSERT_NE(s, nullptr);
    // The mouse stays at 1000, 20, outside the list. The sprite list is emptied on each pass, so
    // the frame drawn afterwards holds the last pass only.
    for (int i = 0; i < 3; ++i) {
        mouseSetFrameForTests(nullptr, 0, 1000, 20);
        uiMouseCaptured = 0;
        spriteListReset();
        scrollSelectorList(s);
        scrollSelectorDrawAll(0, 768);
    }
    // Seven rows of 30 with the current (third) row on the bar: 90 above, 120 below.
    ASSERT_FLOAT_EQ(s->top, 384 - 90);
    ASSERT_FLOAT_EQ(s->listHeight, 210);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    // y 424 is inside the band, which runs from 294 to 504, and away from the bar's own y of 384.
    // The lowest byte of a pixel is blue.
    const uint32_t middle = uigl::pixelAt(rgba, 512, 384 + 40);
    EXPECT_GT(middle & 0xff, 0x80u) << std::hex << middle << ": the band is blue";
    // The list is 300 wide around x 512, so it starts at 362; 363 is just inside its left end.
    const uint32_t leftEnd = uigl::pixelAt(rgba, 363, 384 + 40);
    EXPECT_LT(leftEnd & 0xff, middle & 0xff) << std::hex << leftEnd << ": fading in at the left";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 512, int(s->top)), 0xfbcf31)) << "the gold top line";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 512, int(s->top) - 3), 0x000000)) << "nothing above";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 300, 384), 0x000000)) << "nothing beside";
    EXPECT_NE(uigl::pixelAt(rgba, 512, 384 + 5), middle) << "the current row's highlight on the bar";
    EXPECT_TRUE(vtrtest::matchesGolden("widgets_scroll_selector_list", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(SelectorsGl, APictureBrowserDrawsItsStillAtItsTextScale) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    static int token = 0;
    // Static, so that the lambdas below can use them without a capture. The counter is set to 0
    // again because a static outlives one run of the test.
    static int shots = 0;
    shots = 0;
    PictureCaptureSeam seam;
    seam.makeModel = [](const void*, int) { return reinterpret_cast<Entity*>(&token); };
    // A picture that already exists is handed back for reuse. Otherwise the first request gets
    // still1 and later ones motion2. Both browsers share the counter, but both names are painted
    // the same green, so the pixel checks hold whichever picture a browser shows.
    seam.capture = [](PictureBrowserPreview* p, AtlasTex* into, const char*) -> AtlasTex* {
        p->captureBox[2] = p->captureBox[3] = 1;
        if (into) return into;
        return uiArt(("mmShot_" + std::string(shots++ == 0 ? "still1" : "motion2")).c_str());
    };
    pictureBrowserSetCaptureSeam(seam);
    PictureBrowser* b = pictureBrowser_Create();
    pictureBrowser_Init(b, 256, 256);
    pictureBrowser_SetModel(b, &token);
    b->x = 200, b->y = 100, b->z = 50;
    mouseSetFrameForTests(nullptr, 0, 1000, 700);
    uiMouseCaptured = 0;
    spriteListReset();
    // The result includes the browser's own y of 100.
    EXPECT_EQ(pictureBrowser_Draw(b), 100 + 291);
    // Half the text scale: half the picture and its margins.
    PictureBrowser* small = pictureBrowser_Create();
    pictureBrowser_Init(small, 256, 256);
    small->scale = 0.5f;
    pictureBrowser_SetModel(small, &token);
    small->x = 600, small->y = 100, small->z = 50;
    // Drawn into the same sprite list as the first browser, so one frame shows both.
    pictureBrowser_Draw(small);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    // The still covers 210 to 466 across and 110 to 366 down (200 + 10 + 256 and 100 + 10 + 256).
    // The far corner is checked 2 units either side of its edge, at 464 and 468.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 212, 112), 0x20c040)) << "the still, 10 units inside";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 205, 105), 0x000000)) << "the margin";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 464, 364), 0x20c040));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 468, 368), 0x000000)) << "256 units wide";
    // At half scale the still runs from 605 to 733 across and 105 to 233 down, so 731 is inside
    // and 735 outside.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 607, 107), 0x20c040)) << "5 units inside at half scale";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 602, 102), 0x000000));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 731, 231), 0x20c040));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 735, 235), 0x000000)) << "128 units wide at half scale";
    EXPECT_TRUE(vtrtest::matchesGolden("widgets_picture_browser", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
