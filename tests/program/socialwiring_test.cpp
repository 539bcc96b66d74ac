// Chat and social through the program's own installs: the shell's start-up steps load the word
// and title lists and make the chat windows, the costume code's name check finds a listed word,
// and a "link_info" console line reaches the text links through the game command table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/cmdparse.h"
#include "app/services.h"
#include "character/loaddef.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/locale.h"
#include "costume/pccservices.h"
#include "entity/entclient.h"
#include "file/file.h"
#include "frontend/optionswindow.h"
#include "program.h"
#include "social/chatmodel.h"
#include "social/profanity.h"
#include "social/socialhooks.h"
#include "social/textlink.h"
#include "social/titles.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicolorpicker.h"

namespace {

const Salvage* g_shownSalvage = nullptr;

class SocialWiring : public clienttest::Program {
protected:
    maptest::MapServer server;
    std::filesystem::path root;
    std::filesystem::path texts;
    Salvage gear{};

    void SetUp() override {
        Program::SetUp();
        root = std::filesystem::temp_directory_path() / ("vtr-social-wiring-" + std::to_string(getpid()));
        texts = root / "texts" / locGetName(locGetRegistryLocale());
        std::filesystem::create_directories(texts);
        fileAddDataDir(root.c_str());
    }
    void TearDown() override {
        profanityResetForTests();
        titlesResetForTests();
        textLinkFree();
        socialSetInfoHooks(SocialInfoHooks{});
        eaDestroy(&g_SalvageDefs.ppSalvage);
        std::filesystem::remove_all(root);
        leave();
        Program::TearDown();
    }
    void put(const char* name, const char* text) { std::ofstream(texts / name, std::ios::binary) << text; }
};

TEST_F(SocialWiring, StartUpStepsLoadTheListsTheNameChecksUse) {
    put("cebsnar.txt", "zorbly\n");
    put("titles.def", "Origin Base\n{\n Titles \"\" \"The\"\n ChooseList \"\" \"The\"\n Gender undefined male\n"
                      " AttachArticle No No\n}\n");
    svcChat().profanityLoad();
    svcChat().titlesLoad();
    EXPECT_STREQ(pccProfanityFirstBadWord("a zorbly name"), "zorbly");
    // The costume code's critter names go through the name rules.
    EXPECT_EQ(pccNameValidate("Big Zorbly", false), kNameProfane);
    EXPECT_EQ(pccNameValidate("Vera..viri", true), kNameBadForm);
    EXPECT_EQ(pccNameValidate("Veraviri", true), kNameOk);
    EXPECT_EQ(nameValidateLimited("The Veraviri", true, 20), kNameBadForm);

    svcChat().initWindows();
    for (int i = 0; i < kChatWindowCount; ++i) EXPECT_NE(chatWindowByIndex(i)->top, nullptr);
}

TEST_F(SocialWiring, LinkInfoReachesTheTextLinks) {
    gear.pchName = "S_Gear";
    gear.pchDisplayName = "Gear";
    eaPush(&g_SalvageDefs.ppSalvage, &gear);
    loaddef_Hooks().textLinksLoad();  // the character loader's "loading text links.." step
    SocialInfoHooks info;
    info.showSalvage = [](const Salvage* s) { g_shownSalvage = s; };
    socialSetInfoHooks(info);
    g_shownSalvage = nullptr;
    cmdParse("link_info Gear", 0, 0);
    EXPECT_EQ(g_shownSalvage, &gear);
}

// The channel colour window finds a joined channel by name and shows its two colours.
TEST_F(SocialWiring, TheColourWindowEditsAJoinedChannel) {
    ASSERT_NE(enterGame(server), nullptr);
    ChatChannel* channel = chatChannelCreate("Veraviri", false);
    ASSERT_NE(channel, nullptr);
    chatChannelMarkJoined(channel);
    channel->colour = 0xff0000ffu;
    channel->colour2 = 0x808080ffu;
    chatTabColourOpen("veraviri");
    // The pickers take the colours as grid cells: red and a grey.
    EXPECT_EQ(chatTabColourPicker(0)->hueIndex, 0);
    EXPECT_EQ(chatTabColourPicker(0)->saturationIndex, 5);
    EXPECT_EQ(chatTabColourPicker(1)->hueIndex, -1);
    EXPECT_EQ(chatTabColourPicker(1)->lightnessIndex, 14);
    // Left while the window is open: its next frame reads no freed channel record.
    serve_menus();  // the first window pass lays the windows out
    windowState(kChatTabColourWindow)->base.mode = kWdwOpen;
    chatChannelDestroy(channel);
    serve_menus();
    windowState(kChatTabColourWindow)->base.mode = kWdwModeNone;
}

// A channel left while its colour window is open: the window's next frame finds no channel by
// that name and closes, without touching the freed record.
TEST_F(SocialWiring, TheColourWindowClosesWhenItsChannelIsLeft) {
    ASSERT_NE(enterGame(server), nullptr);
    ChatChannel* channel = chatChannelCreate("Nokarel", false);
    ASSERT_NE(channel, nullptr);
    chatChannelMarkJoined(channel);
    chatTabColourOpen("nokarel");
    ASSERT_TRUE(windowIsOpen(kChatTabColourWindow));
    serve_menus();
    chatChannelDestroy(channel);
    serve_menus();
    EXPECT_FALSE(windowIsOpen(kChatTabColourWindow));
}

// The options page's sample bubble is the world's chat bubble: its frame in the chosen colours,
// made opaque.
TEST_F(SocialWiring, TheOptionsSampleBubbleIsTheWorldsBubble) {
    ASSERT_NE(optionsWindowHooks().drawBubbleSample, nullptr);
    spriteListReset();
    optionsWindowHooks().drawBubbleSample("BubbleLook", 300, 200, 10, 1, 0xFF000000u, 0x2040FF00u);
    int fills = 0;
    for (int i = 0; i < spriteListCount(); ++i) fills += spriteListGet(i)->rgba[0] == 0x2040FFFFu;
    spriteListReset();
    EXPECT_GT(fills, 0);
}

}  // namespace
