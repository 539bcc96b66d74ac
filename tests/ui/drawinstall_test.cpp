// The drawing modules as the lower subsystems reach them after the program's installs.
#include "artfixture.h"

#include "app/pophelp.h"
#include "app/subsystems.h"
#include "widgets/install.h"
#include "widgets/uibox.h"
#include "widgets/uicursor.h"
#include "widgets/uistdbutton.h"

extern "C" const bool vtrSubsystemInterface;

namespace {

using namespace uitest;

class DrawInstalls : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        ASSERT_TRUE(vtrSubsystemInterface);
        appInstallProgram();
        menu(MENU_GAME);
    }
};

TEST_F(DrawInstalls, PopHelpFramesAndBoxBordersDraw) {
    art("Frame_3px_10r_UL.tga", 16, 16);
    ASSERT_NE(popHelpServices().drawFrame, nullptr);
    popHelpServices().drawFrame(10, 20, 5, 200, 100, 1);
    EXPECT_EQ(spriteListCount(), 17);
    EXPECT_TRUE(asked("Frame_3px_10r_UL.tga"));

    spriteListReset();
    UIBox box = {10, 20, 50, 30};
    uiBoxDrawBorder(&box, 3, 0xff0000ff, 0);
    const auto list = drawn();
    ASSERT_EQ(list.size(), 4u) << "four one-unit bars, no fill";
    EXPECT_EQ(list[0].name, "white");
    EXPECT_FLOAT_EQ(list[0].h, 1);
}

// The frame step ends by applying the frame's cursor request (software mode draws it last).
TEST_F(DrawInstalls, TheFrameStepAppliesTheCursor) {
    static std::vector<std::pair<int, int>> built;
    built.clear();
    CursorBackend b;
    b.build = [](int hx, int hy) {
        built.push_back({hx, hy});
        return static_cast<PlatCursor*>(nullptr);
    };
    b.mousePos = [](int* x, int* y) {
        *x = 40;
        *y = 50;
        return true;
    };
    cursorSetBackend(&b);
    // The program installs once a process and the fixture empties the step slots: the
    // widgets' own install puts the cursor step back.
    widgetsInstall();
    svcUi().serveMenus();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], std::make_pair(2, 2));

    menuSetHandler(MENU_GAME, [] { cursorSet(nullptr, "cursor_point.tga", 1, 0, 0); });
    svcUi().serveMenus();
    const auto list = drawn();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().name, "cursor_point.tga");
    EXPECT_FLOAT_EQ(list.back().x, 40);
    cursorSetBackend(nullptr);
}

// A frame of buttons as the 2-D pass takes it: a hovered standard button, a disabled one, a
// check box and a flat frame behind them.
TEST_F(DrawInstalls, ButtonsGolden) {
    for (const char* piece : {"L", "MID", "R"})
        for (const char* layer : {"highlight", "meat", "shadow", "dropshadow"})
            art(std::string("GenericButton_rest_") + piece + "_" + layer + ".tga", 16, 32);
    art("Frame_Flat_3px_10r_UL.tga", 16, 16);
    mouseSetFrameForTests(nullptr, 0, 200, 100);
    drawFlatFrame(0x101010ff, 0xffffffff, 3, 10, 100, 60, 1, 300, 200, 1);
    drawStdButton(200, 100, 10, 120, 32, 0x6080a0ff, "Veraviri", 1, 0);
    drawStdButton(200, 160, 10, 120, 32, 0x6080a0ff, "Veraviri", 1, kStdButtonDisabled);
    expectSpriteGolden("sprites_buttons.txt");
}

}  // namespace
