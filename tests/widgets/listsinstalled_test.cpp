// The combo box, list view, amount prompt and colour picker as the program installs them: the
// frame step's window pass draws the prompt in window 84 and its answer reaches the owner, the
// map server's column widths reach a bound column through the protocol's receiver, and the
// key-mapping page's profile chooser is a combo box in the options window.
#include "widgetfixture.h"

#include "app/keymap.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/playersettings.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"
#include "widgets/uiamountprompt.h"
#include "widgets/install.h"
#include "widgets/uiedit.h"
#include "widgets/uilistview.h"

extern "C" const bool vtrSubsystemInterface;

namespace {

using namespace uitest;
using namespace widgettest;

std::vector<int> g_amounts;

class ListsInstalled : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        ASSERT_TRUE(vtrSubsystemInterface);
        installProgramOverFakes([] { return &player_; });
        widgetsInstallLists();  // the contents of windows 84 and 97, as the program's install
        menu(MENU_GAME);
        windowInitAll(true);
        windowResetDefaults();
        amountPromptResetForTests();
        listViewResetForTests();
        inpClear();
        g_amounts.clear();
    }
    void TearDown() override {
        amountPromptResetForTests();
        listViewResetForTests();
        inpClear();
        windowsResetForTests();
        ArtFixture::TearDown();
    }
    static inline Entity player_{};
    static void frame() {
        mouseFrame(0, 0);
        svcUi().serveMenus();
    }
};

TEST_F(ListsInstalled, TheWindowPassDrawsThePromptAndItsAnswerReachesTheOwner) {
    int owner = 0;
    amountPromptOpen(&owner, [](int amount, void*) { g_amounts.push_back(amount); }, 20, nullptr, 0);
    frame();
    ASSERT_NE(amountPromptField(), nullptr) << "window 84's content ran in the window pass";
    uiEditSetUTF8Text(amountPromptField(), "12");
    frame();
    inpAddText(INP_RETURN, kInpTextKey, 0);
    frame();
    inpClear();
    EXPECT_EQ(g_amounts, (std::vector<int>{12}));
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_EQ(windowGetMode(kAmountPromptWindow), kWdwClosed);
    EXPECT_EQ(g_amounts.size(), 1u);
}

TEST_F(ListsInstalled, TheServersWidthsReachABoundColumn) {
    UIListView* list = listViewCreate();
    listViewAddColumn(list->header.get(), "EmailSubject", nullptr, 20, 400, 1);
    Packet* out = pktCreate(__FILE__, __LINE__);
    for (uint32_t w : {90u, 91u, 92u, 93u, 240u, 95u, 96u, 97u}) pktSendBitsPack(out, kDividerBits, w);
    Packet* in = vtrtest::receivedCopy(out);
    receiveDividers(in);
    EXPECT_EQ(in->stream.errorFlags, 0u);
    EXPECT_FLOAT_EQ(list->header->columns[0]->width, 240);
    pktFree(in);
    pktFree(out);
    listViewDestroy(list);
}

TEST_F(ListsInstalled, TheKeyMappingChooserIsAComboBoxInTheOptionsWindow) {
    ASSERT_NE(keymapServices().comboBox, nullptr);
    const char* names[] = {"KeyProfileVeraviri", "KeyProfileOndalo"};
    windowSetMode(kWdwOptions, kWdwClosed);
    mouseFrame(0, 0);
    EXPECT_EQ(keymapServices().comboBox(names, 2, 1, 20), 1);
    EXPECT_EQ(spriteListCount(), 0) << "nothing while the options window is closed";
    windowSetMode(kWdwOptions, kWdwOpen);
    mouseFrame(0, 0);
    EXPECT_EQ(keymapServices().comboBox(names, 2, 1, 20), 1);
    EXPECT_GT(spriteListCount(), 0);
    bool shown = false;
    for (const PrintedText& t : artBook().printed) shown = shown || t.text == "KeyProfileOndalo";
    EXPECT_TRUE(shown) << "the selected profile shows in the closed box";
}

}  // namespace
