// The colour picker: the indices a colour sets (grey, pure red), the HSL round trip within one
// unit per channel, choosing a grid cell (lightness pulled off 0), a grey and a lightness step,
// read-only panels, and the chat tab colour window (97) through the chat owner's hooks.
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "ui/uiwindows.h"
#include "widgets/install.h"
#include "widgets/uicolorpicker.h"
#include "widgets/uiownerhooks.h"

#include <cstdlib>

namespace {

using namespace uitest;
using namespace widgettest;

// A panel at (0, 0), 332 x 112: inner area from 6, 6, 320 x 100; cells 10 wide, rows 11 tall;
// the grey band from y 84 to 106; lightness steps 28/3 wide from x 46.
constexpr float kW = 332, kH = 112;

// Each test sets up a ColorPicker, feeds it one made-up mouse frame and draws it once, since the
// draw call both reads the mouse and works out the colour. The panel sits at the origin, so mouse
// positions are also panel positions. The picker's own state is reset before and after each test,
// and the last test goes through the chat tab window instead of a bare panel.
class ColorPickers : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        colorPickerResetForTests();
        // One time unit a frame makes the fade of grow predictable: 1 falls to 0.9 in one draw.
        TIMESTEP = 1;
    }
    void TearDown() override {
        colorPickerResetForTests();
        // An empty set of hooks keeps a later test from reaching g_tab through the ones installed
        // here.
        widgetSetOwnerHooks({});
        ArtFixture::TearDown();
    }
    // Returns what the draw answers: 1 when the event changed the picker, 0 when it did not.
    static int clickAt(ColorPicker* p, int x, int y, int state, int readOnly = 0) {
        mouseFrame(x, y, {leftEvent(x, y, state)});
        return colorPickerDraw(p, 0, 0, 10, kW, kH, readOnly);
    }
};

TEST_F(ColorPickers, SettingAColourPicksItsIndices) {
    struct Case {
        uint32_t rgba;
        int hue, saturation, lightness;
    } cases[] = {
        {0x808080FFu, -1, -1, 14},  // 0.502 x 28 = 14.06
        {0xFF0000FFu, 0, 5, 14},
        {0x000000FFu, -1, -1, 1},   // kept within 1 .. 27
        {0xFFFFFFFFu, -1, -1, 27},
        {0x0000FFFFu, 21, 5, 14},   // hue 2/3 x 32 = 21.3
    };
    // A new picker for each case, so no index can be left over from the case before.
    for (const Case& c : cases) {
        ColorPicker p;
        colorPickerSetColor(c.rgba, &p);
        EXPECT_EQ(p.hueIndex, c.hue) << std::hex << c.rgba;
        EXPECT_EQ(p.saturationIndex, c.saturation) << std::hex << c.rgba;
        EXPECT_EQ(p.lightnessIndex, c.lightness) << std::hex << c.rgba;
    }
    ColorPicker red;
    colorPickerSetColorRGB(255, 0, 0, &red);
    EXPECT_FLOAT_EQ(red.hue, 0);
    EXPECT_FLOAT_EQ(red.saturation, 1);
    EXPECT_FLOAT_EQ(red.lightness, 0.5f);
    // Setting a colour fills in hue, saturation, lightness and the indices only; the packed colour
    // stays opaque black until a draw.
    EXPECT_EQ(red.colour, 0x000000FFu) << "the colour waits for the next draw";
    mouseFrame(0, 0);
    colorPickerDraw(&red, 0, 0, 10, kW, kH, 0);
    EXPECT_EQ(red.colour, 0xFF0000FFu);
}

TEST_F(ColorPickers, HslRoundTripWithinOneUnit) {
    srand(7);
    for (int n = 0; n < 4000; ++n) {
        const uint32_t rgb = uint32_t(rand()) & 0xFFFFFFu;
        const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
        float h = 0, s = 0, l = 0;
        rgbToHsl(uint8_t(r), uint8_t(g), uint8_t(b), &h, &s, &l);
        // Hue stays below 1, so hue x 32 can never give a column past 31.
        ASSERT_TRUE(h >= 0 && h < 1 && s >= 0 && s <= 1 && l >= 0 && l <= 1) << rgb;
        // The result holds red in the top byte and alpha in the lowest, so its channels sit 8 bits
        // higher than in rgb.
        const uint32_t back = hslToRgba(h, s, l);
        EXPECT_EQ(back & 0xFF, 0xFFu);
        // The cast to int comes before the subtraction; unsigned values would wrap when the result
        // is one lower.
        EXPECT_LE(std::abs(int(back >> 24) - r), 1) << std::hex << rgb;
        EXPECT_LE(std::abs(int((back >> 16) & 0xFF) - g), 1) << std::hex << rgb;
        EXPECT_LE(std::abs(int((back >> 8) & 0xFF) - b), 1) << std::hex << rgb;
    }
}

TEST_F(ColorPickers, ChoosingCellsGreysAndSteps) {
    ColorPicker p;
    colorPickerSetColor(0x000000FFu, &p);
    p.lightness = 0;
    // Grid column 3, row 1 (saturation 4).
    EXPECT_EQ(clickAt(&p, 40, 22, kMouseClick), 1);
    // Column (40 - 6) / 10 = 3 and row (22 - 6) / 11 = 1; saturation runs downwards from 5, so row
    // 1 is 4, or 4/5 = 0.8.
    EXPECT_EQ(p.hueIndex, 3);
    EXPECT_EQ(p.saturationIndex, 4);
    EXPECT_FLOAT_EQ(p.hue, 3.0f / 32);
    EXPECT_FLOAT_EQ(p.saturation, 0.8f);
    EXPECT_FLOAT_EQ(p.lightness, 1.0f / 28) << "a lightness of 0 moves to the first step";
    EXPECT_EQ(p.colour, hslToRgba(3.0f / 32, 0.8f, 1.0f / 28));
    // The middle grey.
    EXPECT_EQ(clickAt(&p, 20, 95, kMouseClick), 1);
    // A grey has no hue, so both indices go to -1, the same as when a grey is set directly.
    EXPECT_EQ(p.hueIndex, -1);
    EXPECT_EQ(p.saturationIndex, -1);
    EXPECT_FLOAT_EQ(p.lightness, 0.5f);
    EXPECT_EQ(p.lightnessIndex, 14);
    // 0.5 x 255 = 127.5 is cut to 127, hence 7F and not 80.
    EXPECT_EQ(p.colour, 0x7F7F7FFFu);
    // Lightness step 5 (the chosen step 14 is three steps wide; the rest one).
    p.previousLightness = 14;
    // (88 - 46) / 9.33 = 4.5 lands in the fifth step, and steps count from 1. The wide step 14
    // lies further right, so it does not shift this one.
    EXPECT_EQ(clickAt(&p, 88, 95, kMouseUp), 1);
    EXPECT_EQ(p.lightnessIndex, 5);
    EXPECT_EQ(p.previousLightness, 14);
    EXPECT_FLOAT_EQ(p.lightness, 5.0f / 28);
    EXPECT_FLOAT_EQ(p.grow, 1);
    mouseFrame(0, 0);
    EXPECT_EQ(colorPickerDraw(&p, 0, 0, 10, kW, kH, 0), 0);
    EXPECT_FLOAT_EQ(p.grow, 0.9f);
}

TEST_F(ColorPickers, AReadOnlyPanelIsDrawnButNotChanged) {
    ColorPicker p;
    colorPickerSetColor(0xFF0000FFu, &p);
    const ColorPicker before = p;
    // The same two points changed the picker in the test above; here both must answer 0.
    EXPECT_EQ(clickAt(&p, 40, 22, kMouseClick, 1), 0);
    EXPECT_EQ(clickAt(&p, 88, 95, kMouseUp, 1), 0);
    EXPECT_EQ(p.hueIndex, before.hueIndex);
    EXPECT_EQ(p.lightnessIndex, before.lightnessIndex);
    // More than 5 rows of 32 cells shows that the grid is still drawn.
    EXPECT_GT(spriteListCount(), 5 * 32);
}

// The chat tab the window edits.
struct Tab {
    uint32_t first = 0xFF0000FFu, second = 0x808080FFu;
    int sends = 0;
} g_tab;

TEST_F(ColorPickers, TheChatTabColourWindowAppliesBothColours) {
    windowsResetForTests();
    windowInitAll(true);
    widgetsInstallLists();
    // The tab outlives the test, so a repeated run would otherwise start with the old send count.
    g_tab = Tab{};
    WidgetOwnerHooks hooks;
    // The hooks hand the tab around as an untyped pointer, which the other hooks cast back to Tab.
    hooks.chatTabFind = [](const char* name) -> void* { return std::string(name) == "Veraviri" ? &g_tab : nullptr; };
    hooks.chatTabName = [](void*) { return "Veraviri"; };
    hooks.chatTabColours = [](void* t, uint32_t* a, uint32_t* b) {
        *a = static_cast<Tab*>(t)->first;
        *b = static_cast<Tab*>(t)->second;
    };
    hooks.chatTabSetColours = [](void* t, uint32_t a, uint32_t b) {
        static_cast<Tab*>(t)->first = a;
        static_cast<Tab*>(t)->second = b;
    };
    hooks.chatSettingsSend = [] { ++g_tab.sends; };
    widgetSetOwnerHooks(hooks);

    chatTabColourOpen("Ondalo");
    EXPECT_NE(windowGetMode(kChatTabColourWindow), kWdwGrowing) << "no such tab: nothing opens";
    chatTabColourOpen("Veraviri");
    EXPECT_EQ(windowGetMode(kChatTabColourWindow), kWdwGrowing);
    EXPECT_EQ(chatTabColourPicker(0)->hueIndex, 0);
    EXPECT_EQ(chatTabColourPicker(1)->lightnessIndex, 14);
    // Skips the growing phase so that the window can be drawn at full size at once.
    windowSetMode(kChatTabColourWindow, kWdwOpen);
    WindowState* w = windowState(kChatTabColourWindow);
    ASSERT_NE(w->drawFunction, nullptr);
    mouseFrame(0, 0);
    // This first draw also turns the stored hue, saturation and lightness of both pickers into the
    // packed colours that apply hands over.
    w->drawFunction();
    // The apply button, centred 228 units below the top (18 + 15 + 20 + 80 + 80 + 15).
    float x = 0, y = 0, wd = 0, sc = 1;
    windowGetDims(kChatTabColourWindow, &x, &y, nullptr, &wd, nullptr, &sc, nullptr, nullptr);
    const int bx = int(x + wd / 2), by = int(y + 228 * sc);
    // The press gets a frame and a draw of its own before the release and click arrive.
    mouseFrame(bx, by, {leftEvent(bx, by, kMouseDown)}, true);
    w->drawFunction();
    mouseFrame(bx, by, {leftEvent(bx, by, kMouseUp), leftEvent(bx, by, kMouseClick)});
    w->drawFunction();
    // Release and click come in one frame, yet the settings must be sent just once.
    EXPECT_EQ(g_tab.sends, 1);
    EXPECT_EQ(g_tab.first, 0xFF0000FFu);
    EXPECT_EQ(g_tab.second, 0x808080FFu);
    windowsResetForTests();
}

}  // namespace
