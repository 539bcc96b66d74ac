// The opened pack's cards window (125: a face-down back, a turning card and a turned one with
// its texts) and the reward choice window (37: three rows, the lower chosen, Accept and the red
// decline button) drawn on the driver, matched against their goldens.
#include "../../ui/gl/uigl.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "economy/cardpack.h"
#include "economy/econhooks.h"
#include "economy/rewardchoice.h"
#include "protocol/economycmds.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"

#include <map>
#include <string>

namespace {

using namespace uitest;

// Reads a set with one card from text, brings each window into a chosen state through its own
// functions, and compares the drawn result with a stored picture. The opened pack, the offer and
// the card sets are global state, so SetUp and TearDown both reset them. The lookup index is built
// from the card sets and has to be rebuilt whenever they change. Movement is driven by hand: the
// cards are turned before drawing and then held still.
constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kClear = 0x182030;

// The salvage name Veraviri_Pack and the product AAAA are the keys by which the test opens the
// pack and adds its cards, so they must match the strings used there.
const char kCards[] =
    "Set\n\tName Veraviri\n\tDisplayName Veraviri Pack\n\tIcon set_icon.tga\n\tCardBack card_back.tga\n"
    "\tSalvage Veraviri_Pack\n"
    "\tCard\n\t\tProduct AAAA\n\t\tRarity Rare\n\t\tTitle Ember Shard\n\t\tCategory Salvage\n"
    "\t\tDescription A warm stone\n\t\tBorder card_border.tga\n\t\tIcon card_icon.tga\n\t\tDisplayCount 3\n"
    "\t\tNumber 1\n\t\tCount 1\n\tEnd\n"
    "End\n";

// Gives each piece of card art its own flat colour so that it can be told apart in the picture. A
// name that is not in the table, such as the empty checkbox, becomes white.
uint32_t artColour(const std::string& name) {
    static const std::map<std::string, uint32_t> colours = {
        {"card_back.tga", 0x803030ffu}, {"card_border.tga", 0xd0c080ffu}, {"card_icon.tga", 0x30a060ffu},
        {"set_icon.tga", 0x2040c0ffu},  {"SuperPackTextBox.tga", 0x404040ffu}};
    const auto found = colours.find(name);
    return found != colours.end() ? found->second : 0xffffffffu;
}

class CardPackGl : public economygl::ChromeGl {
protected:
    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        useChrome(MENU_GAME);
        art("card_back.tga", 120, 180);
        art("card_border.tga", 120, 180);
        art("card_icon.tga", 80, 60);
        art("set_icon.tga", 16, 16);
        art("SuperPackTextBox.tga", 110, 40);
        art("Context_checkbox_empty.tga", 12, 12);
        paintArtWith(&artColour);
        EconomyHooks h;
        h.atlasTexture = &uiArt;
        economySetHooks(h);
        scrollBarResetArtForTests();
        cardPackResetForTests();
        rewardChoiceResetForTests();
        // Empties the global list first, so that sets loaded by an earlier test don't mix with
        // this one.
        StructClearAndZero(ParseCardSetList, &cardSets(), sizeof(CardSetList));
        ParserReadText(kCards, ParseCardSetList, &cardSets());
        cardIndexBuild();
    }
    void TearDown() override {
        if (ready()) {
            cardPackResetForTests();
            rewardChoiceResetForTests();
            StructClearAndZero(ParseCardSetList, &cardSets(), sizeof(CardSetList));
            // Rebuilding over the emptied list keeps the index from referring to cards that have
            // just been cleared.
            cardIndexBuild();
            scrollBarResetArtForTests();
            economySetHooks(EconomyHooks{});
            windowSetMode(kWindowCardPack, kWdwModeNone);
            windowSetMode(kWindowRewardChoiceId, kWdwModeNone);
        }
        ChromeGl::TearDown();
    }
};

TEST_F(CardPackGl, TheCardsWindowDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    cardPackBegin("Veraviri_Pack");
    // The same card three times, so the three differ only in how far they are turned.
    for (int i = 0; i < 3; ++i) cardPackAdd("AAAA", 1, "Rare");
    // The order sets the stages: card 2 gets the full 30 before card 1 starts, and card 1 then
    // gets only 15, half a turn. Card 0 is never started and stays face down.
    cardPackStartTurn(2);
    cardPackAdvance(30, false);  // the third turned, texts shown
    cardPackStartTurn(1);
    cardPackAdvance(15, false);  // the second half way, its front widening
    economygl::openWindow(kWindowCardPack, kFrameColour, kBackColour, 12, 100, 1000, 400);
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    TIMESTEP = 0;  // the cards stay where they are
    spriteListReset();
    windowSetCurrent(kWindowCardPack);
    cardPackWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, kClear);
    // The time step is global, so it is set back to 1 for whatever is drawn next.
    TIMESTEP = 1;
    EXPECT_TRUE(vtrtest::matchesGolden("economy_card_pack", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(CardPackGl, TheRewardChoiceWindowDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    RewardChoice offer{};
    offer.description = "Choose one reward";
    for (const char* key : {"An ember shard", "A cinder cloak", "A frost charm"})
        offer.choices.push_back(RewardChoiceEntry{true, 0, key, key});
    // Disabling the middle row puts a choice that can't be taken beside two that can.
    offer.choices[1].flag = 1;  // disabled
    rewardChoiceReceive(&offer);
    // Index 2 is the last of the three rows. It refers to the offer just received, so the
    // selection has to follow it.
    rewardChoiceSelect(2);
    economygl::openWindow(kWindowRewardChoiceId, kFrameColour, kBackColour, 200, 100, 570, 276);
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    TIMESTEP = 1;
    for (int frame = 0; frame < 2; ++frame) {  // the second frame at the fitted height
        // Without this reset the sprites placed for the first frame's height would be drawn along
        // with those of the second.
        spriteListReset();
        windowSetCurrent(kWindowRewardChoiceId);
        rewardChoiceWindow();
    }
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, kClear);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_reward_choice", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
