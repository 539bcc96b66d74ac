// Card packs: the card index (later card wins, codes cut to 8), the opened pack's results (five
// cards, the rest and cardless rewards told at once), turning by click and by auto-flip, and
// the announcements of cards closed unturned; the map server's results (225) through the
// protocol's reader.
#include <gtest/gtest.h>

#include "../widgets/widgetfixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/services.h"
#include "core/staticdefine.h"
#include "economy/cardpack.h"
#include "economy/econhooks.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "support/gamecmdreceive.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

namespace {

// Two sets of one pack, the second's later card of a key winning; a third set of another pack.
const char kCards[] =
    "Set\n\tName Veraviri\n\tDisplayName VeraviriPackTitle\n\tIcon set_icon.tga\n\tCardBack back.tga\n"
    "\tSalvage Veraviri_Pack\n"
    "\tCard\n\t\tProduct ABCDEFGH\n\t\tRarity Rare\n\t\tTitle CardA\n\t\tDisplayCount 1\n\t\tNumber 1\n"
    "\t\tCount 1\n\tEnd\n"
    "\tCard\n\t\tProduct QRSTUVWX\n\t\tRarity Common\n\t\tTitle CardB\n\t\tDisplayCount 3\n\t\tNumber 2\n"
    "\t\tCount 3\n\tEnd\n"
    "\tCard\n\t\tProduct ABCDEFGH\n\t\tRarity Rare\n\t\tTitle CardALater\n\t\tDisplayCount 1\n\t\tNumber 3\n"
    "\t\tCount 1\n\tEnd\n"
    "\tCard\n\t\tProduct MNOP\n\t\tRarity VeryRare\n\t\tTitle CardC\n\t\tDisplayCount 2\n\t\tNumber 4\n"
    "\t\tCount 2\n\tEnd\n"
    "End\n"
    "Set\n\tName Talomir\n\tDisplayName TalomirPackTitle\n\tCardBack back2.tga\n\tSalvage Talomir_Crate\n"
    "\tCard\n\t\tProduct ZZZ\n\t\tRarity Uncommon\n\t\tTitle CardZ\n\t\tDisplayCount 1\n\t\tNumber 1\n"
    "\t\tCount 1\n\tEnd\n"
    "End\n";

// The systemMessage hook pushes one text and one type per message, so the two vectors stay equally
// long and one index serves both. SetUp assigns a fresh Chat before a test counts lines.
struct Chat {
    std::vector<std::string> lines;
    std::vector<int> types;
};
Chat& chat() {
    static Chat c;
    return c;
}
// Both option hooks work on this array, so a box ticked in the window shows up here. optionGet
// answers 0 for an id outside 0 to 127.
int options[128] = {};

class CardPacks : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        cardPackResetForTests();
        // The list is cleared before the parse so that the sets of kCards are the whole list. The
        // index is built after both, because it is made from the parsed cards.
        StructClearAndZero(ParseCardSetList, &cardSets(), sizeof(CardSetList));
        ASSERT_TRUE(ParserReadText(kCards, ParseCardSetList, &cardSets()));
        cardIndexBuild();
        chat() = Chat{};
        std::fill(std::begin(options), std::end(options), 0);
        savedChat_ = svcChat();
        ChatServices c = svcChat();
        c.systemMessage = [](const char* text, int type) {
            chat().lines.emplace_back(text);
            chat().types.push_back(type);
        };
        svcSetChat(c);
        EconomyHooks h;
        h.atlasTexture = &uitest::fakeArt;
        h.optionSet = [](int id, int value) { options[id] = value; };
        economySetHooks(h);
        UiFrontendHooks f = uiFrontendHooks();
        f.optionGet = [](int id) { return id >= 0 && id < 128 ? options[id] : 0; };
        uiSetFrontendHooks(f);
        windowSetDrawFunction(kWindowCardPack, &cardPackWindow);
    }
    void TearDown() override {
        cardPackResetForTests();
        StructClearAndZero(ParseCardSetList, &cardSets(), sizeof(CardSetList));
        // Building again over the emptied list drops the entries of the cards just cleared. An
        // index left as it was could hand out a card that is gone.
        cardIndexBuild();
        svcSetChat(savedChat_);
        uiSetFrontendHooks(UiFrontendHooks{});
        economySetHooks(EconomyHooks{});
        GameWindowsFixture::TearDown();
    }
    static std::string title(int i) { return cardPack().cards[i].card ? cardPack().cards[i].card->title : "(none)"; }
    // The click test relies on these numbers: with x 12, y 100 and a size of 1000 by 400 at scale
    // 1, the centre is at x 512 and the bottom at y 500.
    static void openWindow() {
        windowSetMode(kWindowCardPack, kWdwOpen);
        windowState(kWindowCardPack)->base.scale = 1;
        windowSetDims(kWindowCardPack, 12, 100, 1000, 400);
    }
    ChatServices savedChat_;
};

// A key is the set name, product, count and rarity in one line. Cards 1 and 3 of Veraviri share
// "Veraviri ABCDEFGH 1 Rare", and the one read later is found. The misses change the set, the
// count or the rarity alone, to show that all three take part.
TEST_F(CardPacks, TheIndexKeysCardsBySetProductCountAndRarityAndTheLaterCardWins) {
    struct Case {
        const char* key;
        const char* title;
    } cases[] = {
        {"Veraviri ABCDEFGH 1 Rare", "CardALater"},
        {"veraviri abcdefgh 1 rare", "CardALater"},  // case ignored
        {"Veraviri QRSTUVWX 3 Common", "CardB"},
        {"Veraviri QRSTUVWX 2 Common", nullptr},     // another count
        {"Veraviri QRSTUVWX 3 Rare", nullptr},       // another rarity
        {"Talomir ZZZ 1 Uncommon", "CardZ"},
        {"Veraviri ZZZ 1 Uncommon", nullptr},        // another set
    };
    for (const Case& c : cases) {
        const Card* card = cardIndexFind(c.key);
        if (!c.title) {
            EXPECT_EQ(card, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(card, nullptr) << c.key;
        EXPECT_STREQ(card->title, c.title) << c.key;
    }
}

// The code is cut before the lookup, so "ABCDEFGHIJKLMN" becomes "ABCDEFGH" and finds its card.
// This is no prefix search: the 7 characters of "ABCDEFG" stay as they are and find nothing, while
// "MNOP" is that card's whole product.
TEST_F(CardPacks, RewardsMatchTheirCardsByTheCodesFirstEightCharacters) {
    struct Case {
        const char* code;
        int count;
        const char* rarity;
        const char* shown;  // null: no card, the code is told at once
    } cases[] = {
        {"ABCDEFGH", 1, "Rare", "CardALater"},
        {"ABCDEFGHIJKLMN", 1, "Rare", "CardALater"},  // longer than 8
        {"ABCDEFG", 1, "Rare", nullptr},              // shorter than the product
        {"MNOP", 2, "VeryRare", "CardC"},
        {"MNOP", 2, "4", nullptr},                    // an unknown rarity code's decimal text
    };
    for (const Case& c : cases) {
        cardPackResetForTests();
        chat() = Chat{};
        // The set's Salvage is written Veraviri_Pack, so this also shows that packs match without
        // regard to case. The pack has to be begun first, since its set is part of the key a
        // reward is looked up by.
        cardPackBegin("veraviri_pack");
        cardPackAdd(c.code, c.count, c.rarity);
        if (c.shown) {
            ASSERT_EQ(cardPack().count, 1) << c.code;
            EXPECT_EQ(title(0), c.shown) << c.code;
            EXPECT_TRUE(chat().lines.empty()) << c.code;
        } else {
            EXPECT_EQ(cardPack().count, 0) << c.code;
            ASSERT_EQ(chat().lines.size(), 1u) << c.code;
            EXPECT_EQ(chat().lines[0], cardRewardText(c.code, c.count));
        }
    }
}

// Two different texts reach the chat. A reward without a card is told by its code, whose markup
// must not arrive as a tag, and its count. A sixth card is told by its card's announcement, since
// it has a card and lacks just a place.
TEST_F(CardPacks, ARewardWithoutACardIsToldWithItsCodeAsTextAndTheSixthCardIsToldNotShown) {
    cardPackBegin("Veraviri_Pack");
    cardPackAdd("<b>X</b>", 5, "Rare");
    ASSERT_EQ(chat().lines.size(), 1u);
    EXPECT_EQ(chat().types[0], kCardChatType);
    EXPECT_EQ(chat().lines[0].find("<b>"), std::string::npos) << chat().lines[0];
    EXPECT_NE(chat().lines[0].find("x5"), std::string::npos);
    chat() = Chat{};
    // Equal rewards take a place each, so five fill kCardPackMax and exactly one line is left for
    // the sixth.
    for (int i = 0; i < 6; ++i) cardPackAdd("QRSTUVWX", 3, "Common");
    EXPECT_EQ(cardPack().count, kCardPackMax);
    ASSERT_EQ(chat().lines.size(), 1u);
    EXPECT_EQ(chat().lines[0], cardAnnouncementText(cardIndexFind("Veraviri QRSTUVWX 3 Common")));
}

TEST_F(CardPacks, TheAnnouncementNamesTheTitleInItsRarityColourAndTheDisplayCount) {
    EXPECT_EQ(cardAnnouncementText(cardIndexFind("Veraviri MNOP 2 VeryRare")),
              "ReceivedCardString: CardC, <font color='Purple'>VeryRare</font>, x2");
    EXPECT_EQ(cardAnnouncementText(cardIndexFind("Veraviri ABCDEFGH 1 Rare")),
              "ReceivedCardString: CardALater, <font color='#FF5500'>Rare</font>, x1");
    EXPECT_EQ(cardAnnouncementText(cardIndexFind("Talomir ZZZ 1 Uncommon")),
              "ReceivedCardString: CardZ, <font color='#FFFF00'>Uncommon</font>, x1");
    EXPECT_EQ(cardAnnouncementText(cardIndexFind("Veraviri QRSTUVWX 3 Common")),
              "ReceivedCardString: CardB, <font color='White'>Common</font>, x3");
}

// A name that no set carries changes nothing. A known one starts new results, and the old cards
// that were not yet turned are announced first, or the player would not learn of them. The last
// begin finds no cards left to tell.
TEST_F(CardPacks, AnUnknownPackKeepsTheOldResultsAndNewResultsTellWhatTheOldHid) {
    cardPackBegin("Veraviri_Pack");
    cardPackAdd("MNOP", 2, "VeryRare");
    cardPackAdd("QRSTUVWX", 3, "Common");
    cardPackBegin("Nothing_Pack");
    EXPECT_EQ(cardPack().count, 2);
    EXPECT_TRUE(chat().lines.empty());
    cardPackBegin("Talomir_Crate");
    EXPECT_EQ(cardPack().count, 0);
    EXPECT_EQ(chat().lines.size(), 2u) << "both hidden cards told once";
    cardPackBegin("Veraviri_Pack");
    EXPECT_EQ(chat().lines.size(), 2u) << "nothing told twice";
}

// Auto-flip turns one card at a time, at 0.1 a tick. Card 0 ends near tick 30, so at tick 45 card
// 1 has turned for 15 ticks and stands at 1.5 while card 2 waits at 0. The loop runs on to 92 in
// case the last turn ends just after tick 90.
TEST_F(CardPacks, AutoFlipTurnsThreeCardsInThreeSecondsOneAfterAnotherEachToldAsItEnds) {
    cardPackBegin("Veraviri_Pack");
    cardPackAdd("ABCDEFGH", 1, "Rare");
    cardPackAdd("QRSTUVWX", 3, "Common");
    cardPackAdd("MNOP", 2, "VeryRare");
    std::vector<int> toldAtTick;
    for (int tick = 1; tick <= 92; ++tick) {
        const size_t before = chat().lines.size();
        cardPackAdvance(1, true);
        // A tick is recorded once however many lines it added, so three entries mean that the
        // cards ended at three different ticks.
        if (chat().lines.size() > before) toldAtTick.push_back(tick);
        if (tick == 45) {
            EXPECT_FLOAT_EQ(cardPack().cards[0].progress, kCardTurned);
            EXPECT_NEAR(cardPack().cards[1].progress, 1.5f, 1e-4f);
            EXPECT_EQ(cardPack().cards[2].progress, 0);
        }
    }
    // Float steps of 0.1 land within a tick of each second.
    ASSERT_EQ(toldAtTick.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(toldAtTick[size_t(i)], 30 * (i + 1), 1) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cardPack().cards[i].progress, kCardTurned);
    EXPECT_NE(chat().lines[0].find("CardALater"), std::string::npos);
    EXPECT_NE(chat().lines[2].find("CardC"), std::string::npos);
}

// A click puts the card just above 0, which marks it as turning: 0.001 and ten ticks of 0.1 make
// 1.001. The second click returns false and leaves the progress alone. Thirty more ticks would
// overshoot, so the value stops at kCardTurned. Place 7 holds no card and is refused.
TEST_F(CardPacks, AClickStartsOneCardsTurnAndAClickOnATurningCardDoesNothingMore) {
    cardPackBegin("Veraviri_Pack");
    cardPackAdd("ABCDEFGH", 1, "Rare");
    cardPackAdd("MNOP", 2, "VeryRare");
    EXPECT_TRUE(cardPackStartTurn(1));
    cardPackAdvance(10, false);
    const float turning = cardPack().cards[1].progress;
    EXPECT_NEAR(turning, 1.001f, 1e-4f);
    EXPECT_EQ(cardPack().cards[0].progress, 0) << "an unclicked card stays face down";
    EXPECT_FALSE(cardPackStartTurn(1));
    EXPECT_FLOAT_EQ(cardPack().cards[1].progress, turning);
    cardPackAdvance(30, false);
    EXPECT_FLOAT_EQ(cardPack().cards[1].progress, kCardTurned);
    ASSERT_EQ(chat().lines.size(), 1u);
    EXPECT_FALSE(cardPackStartTurn(7));
}

// Card 0 ends its turn within the 40 ticks and is told then, so closing has cards 1 and 2 left to
// tell, in pack order. They are told when the window function runs closed after it has run open
// with these results; a second closed run adds nothing.
TEST_F(CardPacks, ClosingTheWindowEarlyTellsEachUnturnedCardOnce) {
    cardPackBegin("Veraviri_Pack");
    cardPackAdd("ABCDEFGH", 1, "Rare");
    cardPackAdd("QRSTUVWX", 3, "Common");
    cardPackAdd("MNOP", 2, "VeryRare");
    cardPackStartTurn(0);
    cardPackAdvance(40, false);
    ASSERT_EQ(chat().lines.size(), 1u);
    windowSetMode(kWindowCardPack, kWdwClosed);
    cardPackWindow();
    EXPECT_EQ(chat().lines.size(), 1u) << "never drawn since the results came: the window may still open";
    openWindow();
    cardPackWindow();
    windowSetMode(kWindowCardPack, kWdwClosed);
    cardPackWindow();
    cardPackWindow();
    ASSERT_EQ(chat().lines.size(), 3u);
    EXPECT_NE(chat().lines[1].find("CardB"), std::string::npos);
    EXPECT_NE(chat().lines[2].find("CardC"), std::string::npos);
}

TEST_F(CardPacks, TheWindowDrawsBacksAndTheTitleAndItsBoxTogglesAutoFlip) {
    cardPackBegin("Veraviri_Pack");
    cardPackAdd("ABCDEFGH", 1, "Rare");
    openWindow();
    uitest::artBook().asked.clear();
    uitest::artBook().printed.clear();
    cardPackWindow();
    bool back = false, box = false;
    for (const std::string& a : uitest::artBook().asked) {
        back |= a == "back.tga";
        box |= a == "Context_checkbox_empty.tga";
    }
    EXPECT_TRUE(back && box);
    bool titled = false, hint = false;
    for (const uitest::PrintedText& t : uitest::artBook().printed) {
        titled |= t.text == "VeraviriPackTitle";
        hint |= t.text == "ClickToFlipString";
    }
    EXPECT_TRUE(titled && hint);
    // The box starts 175 right of the centre and 45 above the bottom.
    widgettest::mouseFrame(12 + 500 + 200, 100 + 400 - 35, {widgettest::leftEvent(712, 465, kMouseClick)});
    // The click is at 712, 465. The box starts at 512 + 175 = 687 and 500 - 45 = 455, so the
    // pointer is 25 right of its corner and 10 below. SetUp left the option at 0, so one toggle
    // makes it 1.
    cardPackWindow();
    EXPECT_EQ(options[kOptionAutoFlip], 1);
}

// The map server's results through the protocol's reader into the installed members.
class CardPackCommands : public CardPacks {
protected:
    // The services are emptied before the handlers are installed, then read back and given three
    // members more. Starting the second step from a blank GameCmdServices would lose what the
    // install put in.
    void SetUp() override {
        CardPacks::SetUp();
        saved_ = commGameCmdServices();
        commSetGameCmdServices(GameCmdServices{});
        economyCmdsInstallHandlers();
        GameCmdServices game = commGameCmdServices();
        game.salvageOpenSelect = &cardPackBegin;
        // The reader passes item, kind, amount, while cardPackAdd takes code, count, rarity: the
        // last two change places here.
        game.salvageOpenAddResult = [](const char* item, const char* kind, int amount) {
            cardPackAdd(item, amount, kind);
        };
        // These names turn the rarity number in the packet into the word used in a card's key: 3
        // is Rare and 4 VeryRare. A number without a name arrives as its decimal text.
        game.itemKinds = &cardRarityCodes;
        commSetGameCmdServices(game);
    }
    void TearDown() override {
        commSetGameCmdServices(saved_);
        CardPacks::TearDown();
    }
    // The results then one more command; true when all was read to the last bit.
    static void write(Packet* p, const char* pack, const std::vector<std::tuple<std::string, int, int>>& rewards) {
        // The reader takes the fields in this same order, with code, count and rarity repeated for
        // each reward, so a change here needs its match there.
        pktSendBitsPack(p, 1, SERVER_OPEN_SALVAGE_RESULTS);
        pktSendString(p, pack);
        pktSendBitsAuto(p, uint32_t(rewards.size()));
        for (const auto& [code, count, rarity] : rewards) {
            pktSendString(p, code.c_str());
            pktSendBitsAuto(p, uint32_t(count));
            pktSendBitsAuto(p, uint32_t(rarity));
        }
    }
    static bool receive(const char* pack, const std::vector<std::tuple<std::string, int, int>>& rewards) {
        return vtrtest::receiveGameCommands([&](Packet* p) { write(p, pack, rewards); });
    }
    GameCmdServices saved_;
};

// The seeds of fuzz_card_pack_results (the results as the server writes them, each read whole
// here) and of fuzz_card_definitions (a text of sets after an odd byte). With
// VTR_ECONOMY_SEED_DIR set they are written to its "card_pack_results" and "card_definitions"
// folders.
TEST_F(CardPackCommands, TheFuzzSeedsAreReadWhole) {
    struct Seed {
        const char* name;
        const char* pack;
        std::vector<std::tuple<std::string, int, int>> rewards;
    };
    const Seed seeds[] = {
        {"three_cards", "Veraviri_Pack", {{"ABCDEFGHIJ", 1, 3}, {"QRSTUVWX", 3, 1}, {"MNOP", 2, 4}}},
        {"six_and_cardless", "Veraviri_Pack",
         {{"MNOP", 2, 4}, {"MNOP", 2, 4}, {"MNOP", 2, 4}, {"MNOP", 2, 4}, {"MNOP", 2, 4}, {"MNOP", 2, 4},
          {"<b>odd</b>", 9, 77}}},
        {"unknown_pack", "Nothing_Pack", {{"ZZZ", 1, 2}}},
    };
    // Without the variable the test still checks that each seed reads whole. An ofstream makes
    // files but no folders, so both folders have to exist beforehand.
    const char* dir = std::getenv("VTR_ECONOMY_SEED_DIR");
    for (const Seed& seed : seeds) {
        cardPackResetForTests();
        EXPECT_TRUE(receive(seed.pack, seed.rewards)) << seed.name;
        if (!dir) continue;
        Packet* p = pktCreate(__FILE__, __LINE__);
        write(p, seed.pack, seed.rewards);
        pktSendBitsPack(p, 1, 0);
        std::ofstream out(std::string(dir) + "/card_pack_results/" + seed.name, std::ios::binary);
        // Rounds the bits up to whole bytes: 17 bits give (17 + 7) / 8 = 3.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        pktFree(p);
    }
    if (!dir) return;
    std::ofstream(std::string(dir) + "/card_definitions/two_sets", std::ios::binary) << '\x01' << kCards;
    std::ofstream(std::string(dir) + "/card_definitions/one_card", std::ios::binary)
        << '\x01' << "Set\n\tName A\n\tSalvage A_Pack\n\tCard\n\t\tProduct P\n\t\tRarity Rare\n\t\tCount 1\n\tEnd\nEnd\n";
    // The zero byte goes out as a char of its own. At the head of the string literal it would end
    // the C string, and nothing would be written.
    std::ofstream(std::string(dir) + "/card_definitions/not_a_bin", std::ios::binary) << '\x00' << "QuillanS";
}

TEST_F(CardPackCommands, ResultsNameRaritiesByCodeAndOpenTheWindow) {
    ASSERT_TRUE(receive("Veraviri_Pack", {{"ABCDEFGHXYZ", 1, 3}, {"MNOP", 2, 4}, {"MNOP", 2, 9}}));
    ASSERT_EQ(cardPack().count, 2);
    EXPECT_EQ(title(0), "CardALater");
    EXPECT_EQ(title(1), "CardC");
    ASSERT_EQ(chat().lines.size(), 1u) << "rarity 9 matches nothing and is told";
    EXPECT_EQ(chat().lines[0], cardRewardText("MNOP", 2));
}

// NOCARD has no card, so a reward that reaches cardPackAdd leaves one chat line and the lines
// count those kept. Of 70 sent, 64 are told. The other 6 still have to be read, or the next
// command would start in the middle of them.
TEST_F(CardPackCommands, ResultsPastTheSixtyFourthAreReadAndDropped) {
    std::vector<std::tuple<std::string, int, int>> rewards(70, {"NOCARD", 1, 1});
    ASSERT_TRUE(receive("Veraviri_Pack", rewards));
    EXPECT_EQ(chat().lines.size(), size_t(kOpenSalvageRewardsKept));
}

}  // namespace
