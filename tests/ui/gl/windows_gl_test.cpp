// Windows drawn on the driver: the chat window with its group window attached above it, and a
// window near the top of the screen whose chrome strip and tabs flip below it.
#include "uigl.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entity.h"
#include "ui/uiwindows.h"

namespace {

using namespace uitest;

class WindowPictures : public uigl::GlUi<ArtFixture> {
protected:
    static WindowPictures* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        windowsResetForTests();
        windowsPassResetForTests();
        EntityServices e = svcEntities();
        e.controlled = [] { return &player_; };
        svcSetEntities(e);
        setWindow(uigl::kWidth, uigl::kHeight);
        menu(MENU_GAME);
        TIMESTEP = 1;
        art("Jelly_meat.tga", 8, 18);
        for (const char* end : {"Jelly_sm_end_L.tga", "Jelly_sm_end_R.tga"}) art(end, 6, 18);
        for (const char* b : {"Jelly_close_bevel.tga", "Jelly_close_click.tga", "Jelly_close_rest.tga"}) art(b, 12, 12);
        uiArtSetLookup(&paintedArt);
        windowInitAll(true);
        windowResetDefaults();
        for (int id : {kWdwChat, kWdwGroup, kWdwInfo}) windowSetDrawFunction(id, &content);
    }
    void TearDown() override {
        current = nullptr;
        windowsResetForTests();
        GlUi::TearDown();
    }
    // The strip's pieces white (tinted by the window colour), the close button's rest piece
    // orange; everything else white.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        current->paint(tex, std::string(name) == "Jelly_close_rest.tga" ? 0xff8000ffu : 0xffffffffu);
        return tex;
    }
    // A window's content: its rectangle filled with a colour of its own.
    static int content() {
        const int id = windowCurrent();
        float x = 0, y = 0, z = 0, w = 0, h = 0;
        if (!windowGetDims(id, &x, &y, &z, &w, &h, nullptr, nullptr, nullptr)) return 0;
        const uint32_t fill = id == kWdwChat ? 0x2060c0ffu : id == kWdwGroup ? 0x20a040ffu : 0xc04040ffu;
        displaySpriteClipped(fakeArt("white"), x, y, z, w / 8, h / 8, fill);
        return 0;
    }
    static void open(int id) {
        windowState(id)->base.mode = kWdwOpen;
        windowState(id)->chromeAlpha2 = 1;  // full chrome, whatever the hover
    }
    static inline Entity player_{};
};
WindowPictures* WindowPictures::current = nullptr;

TEST_F(WindowPictures, AnAttachedAndAFlippedWindowDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    mouseSetFrameForTests(nullptr, 0, 1000, 740);
    // The chat window at the bottom left, its group window attached above it.
    WindowState* chat = windowState(kWdwChat);
    chat->base.x = 40;
    chat->base.y = 740;
    chat->base.height = 150;
    open(kWdwChat);
    open(kWdwGroup);
    // The info window near the top: its strip and tabs hang below it.
    WindowState* info = windowState(kWdwInfo);
    info->base.x = 560;
    info->base.y = 40;
    info->base.height = 300;
    open(kWdwInfo);
    windowSetColor(kWdwInfo, 0xe0d020ffu);
    windowSetColor(kWdwChat, 0xffffffffu);
    for (int frame = 0; frame < 3; ++frame) {
        spriteListReset();
        windowsProcessAll();
    }
    EXPECT_EQ(info->tabsFlipped, 1);
    EXPECT_EQ(windowState(kWdwGroup)->parent, chat);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x101010);
    float cx = 0, cy = 0, gx = 0, gy = 0, gw = 0, gh = 0;
    windowGetDims(kWdwChat, &cx, &cy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    windowGetDims(kWdwGroup, &gx, &gy, nullptr, &gw, &gh, nullptr, nullptr, nullptr);
    // The group window sits on the chat window's strip: 18 units above the chat window.
    EXPECT_FLOAT_EQ(gy + gh + kWdwStripHeight, cy);
    EXPECT_FLOAT_EQ(gx, cx);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {int(cx) + 50, int(cy) + 20, 0x2060c0},           // chat content
        {int(gx) + 20, int(gy) + 10, 0x20a040},           // group content above it
        {int(cx) + 200, int(cy) - 9, 0xffffff},           // the chat strip between them, white
        {600, 200, 0xc04040},                             // info content
        {700, 40 + 300 + 9, 0xe0d020},                    // its strip below it, in its colour
        {700, 40 - 9, 0x101010},                          // nothing above it
    };
    for (const auto& p : probes)
        EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, p.x, p.y), p.rgb))
            << p.x << "," << p.y << " " << std::hex << uigl::pixelAt(rgba, p.x, p.y);
    EXPECT_TRUE(vtrtest::matchesGolden("ui_windows_attached_flipped", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
