// The drawing modules as the lower subsystems reach them after the program's installs.
#include "artfixture.h"

#include "app/pophelp.h"
#include "app/subsystems.h"
#include "widgets/uibox.h"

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

}  // namespace
