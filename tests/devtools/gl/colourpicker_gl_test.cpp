// The on-screen colour picker drawn on the driver (its rows, gradients, ticks, labels and the two
// swatches, the mouse over " OK "), matched against its picture; and the desktop pick on the
// virtual display: a window of a known colour under the pointer, read back through the root
// window while Shift is down.
#include "../../ui/gl/uigl.h"

#include "app/cmdgamevars.h"
#include "devtools/editcolour.h"
#include "devtools/editstate.h"
#include "devtools/entdebugtext.h"
#include "devtools/tklist.h"
#include "platform/media/desktoppixel.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {

EditColourInput g_input{0, 0, uigl::kWidth, uigl::kHeight, false, false};

class ColourPickerPicture : public uigl::GlUi<uitest::ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        faces_.install();
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        editColourResetForTests();
        editListResetForTests();
    }
    void TearDown() override {
        if (ready()) {
            editColourResetForTests();
            editListResetForTests();
            entDebugFontResetForTests();  // the editor lists' font is a chain over these faces
            faces_.remove();
        }
        GlUi::TearDown();
    }
    uigl::StandInFaces faces_;
};

TEST_F(ColourPickerPicture, TheOnScreenPickerWithTheMouseOverOk) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    if (!faces_.installed) GTEST_SKIP() << "a font package is missing";
    menu(MENU_GAME);
    useWhiteDefault();
    const int savedNewPicker = g_gameVars.useNewColorPicker;
    g_gameVars.useNewColorPicker = 0;
    EditColourEnv env;
    env.input = [](EditColourInput* in) { *in = g_input; };
    env.shiftHeld = [] { return false; };
    editColourSetEnvForTests(&env);
    editColourPicker().anySelection = true;  // a pick with no world-editor selection
    editState().colormemory = 1;
    uint32_t value = 0xFE3080D0u;
    spriteListReset();
    editColorPicker(&value, false);  // takes the colour and its start
    // Red stepped up once: the swatches differ. The mouse rests over " OK ".
    const EditColourRow& plus = editColourRow(13);
    g_input.mouseX = plus.x + kEditColourLeft + 4;
    g_input.mouseY = uigl::kHeight - kEditColourAbove + plus.y + 4;
    editState().sel = 1;
    spriteListReset();
    editColorPicker(&value, false);
    const EditColourRow& ok = editColourRow(2);
    g_input.mouseX = ok.x + kEditColourLeft + 8;
    g_input.mouseY = uigl::kHeight - kEditColourAbove + ok.y + 4;
    spriteListReset();
    EXPECT_EQ(editColorPicker(&value, false), 0);
    EXPECT_EQ(value, 0xFE3180D0u);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x30405a);
    // The pick area shows the colour.
    const int top = uigl::kHeight - kEditColourAbove;
    EXPECT_TRUE(uigl::boxShows(rgba, kEditColourLeft + 10, top + 10, kEditColourLeft + 100, top + 100, 0x3180D0));
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_colour_picker", rgba, uigl::kWidth, uigl::kHeight));
    g_gameVars.useNewColorPicker = savedNewPicker;
}

// A plain X window of one colour, above everything, where the test puts it.
struct ColourWindow {
    Display* display = nullptr;
    Window window = 0;
    ColourWindow(int x, int y, int w, int h, unsigned long rgb) {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = rgb;
        const int screen = DefaultScreen(display);
        window = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(w), unsigned(h), 0,
                               DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
                               CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(display, window);
        XClearWindow(display, window);
        XSync(display, False);
    }
    void pointerTo(int x, int y) {
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XSync(display, False);
    }
    ~ColourWindow() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

TEST(DesktopPick, ShiftTakesTheDesktopPixelUnderThePointer) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (DISPLAY unset)";
    ColourWindow w(300, 200, 40, 30, 0xC86432);
    ASSERT_NE(w.display, nullptr);
    w.pointerTo(315, 210);
    int x = 0, y = 0;
    bool shift = true;
    ASSERT_TRUE(platDesktopPointer(&x, &y, &shift));
    EXPECT_EQ(x, 315);
    EXPECT_EQ(y, 210);
    EXPECT_FALSE(shift);
    uint8_t rgb[3] = {0, 0, 0};
    // The window maps asynchronously on some servers: a few tries.
    for (int i = 0; i < 50 && !(rgb[0] == 0xC8 && rgb[1] == 0x64 && rgb[2] == 0x32); ++i) {
        ASSERT_TRUE(platDesktopPixel(315, 210, rgb));
        if (rgb[0] != 0xC8) XSync(w.display, False);
    }
    EXPECT_EQ(rgb[0], 0xC8);
    EXPECT_EQ(rgb[1], 0x64);
    EXPECT_EQ(rgb[2], 0x32);
    EXPECT_FALSE(platDesktopPixel(-1, 5, rgb));

    // The windowed picker's screen pick while Shift is down, through the real desktop.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    editColourResetForTests();
    ASSERT_EQ(std::system("xdotool keydown shift"), 0);
    const bool picked = colorPickerScreenPick();
    std::system("xdotool keyup shift");
    EXPECT_TRUE(picked);
    const EditColourPicker& p = editColourPicker();
    EXPECT_EQ(p.cur[0], 0xC8);
    EXPECT_EQ(p.cur[1], 0x64);
    EXPECT_EQ(p.cur[2], 0x32);
    EXPECT_EQ(p.rgbaF[0], 200.0f) << "the sliders follow";
    EXPECT_FALSE(colorPickerScreenPick()) << "Shift is up again";
    editColourResetForTests();
}

}  // namespace
