// The auction search panel and result list over an invented catalogue: terms, the level range
// with its arrows, reset, the four ways a search finds items, the filters and their messages,
// sorting, the status sweeps, the selected row's history, offers, buying and find matching.
#include "auctionfixture.h"

#include "app/input.h"

#include "economy/auctionui.h"
#include "widgets/uiedit.h"

#include <string>
#include <vector>

namespace {

using auctiontest::AuctionFixture;
using auctiontest::clock;
using auctiontest::defs;
using auctiontest::player;

class AuctionSearchTest : public AuctionFixture {
protected:
    // One frame of the middle panel's work without drawing: the search, the sort, the filters
    // and the refresh, then the frame's end.
    std::vector<const AuctionCatalogItem*> frame() {
        AuctionSearch& s = auctionSearch();
        const bool searched = s.requested;
        if (searched) auctionRunSearch();
        if (auctionResults().sortPending) auctionSortResults();
        std::vector<int> noted;
        auto rows = auctionFilterRows(&noted);
        auctionResults().shown = rows;
        auctionStatusRefresh(noted, searched);
        auctionSearchFrameEnd();
        return rows;
    }
    static std::vector<std::string> names(const std::vector<const AuctionCatalogItem*>& rows) {
        std::vector<std::string> out;
        for (const auto* r : rows) out.push_back(r->displayName + "/" + std::to_string(r->level));
        return out;
    }
};

TEST_F(AuctionSearchTest, TermsAreSplitAtCommasWithoutLeadingBlanksAndPercentRunsCollapse) {
    struct Case {
        const char* text;
        std::vector<std::string> terms;
    } cases[] = {
        {"Veraviri, \t Quillan", {"Veraviri", "Quillan"}},
        {"50%% off,a%%%b", {"50% off", "a%b"}},
        {"one", {"one"}},
        {"", {""}},
        {"a,,b", {"a", "", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(auctionSplitTerms(c.text), c.terms) << c.text;
    auctionSetSearch("Shard, Dust", kAuctionKindSalvage);
    EXPECT_EQ(auctionSearch().terms, (std::vector<std::string>{"Shard", "Dust"}));
    EXPECT_EQ(auctionSearch().kind, kAuctionKindSalvage);
    EXPECT_TRUE(auctionSearch().requested);
}

TEST_F(AuctionSearchTest, LevelArrowsKeepTheRangeInOrderAndStopAtTheEnds) {
    // The fields start at 1 and 54: the minimum's down arrow and the maximum's up arrow are off.
    EXPECT_FALSE(auctionLevelArrowEnabled(kAuctionLevelMin, -1));
    EXPECT_FALSE(auctionLevelArrowEnabled(kAuctionLevelMax, +1));
    auctionLevelTyped(kAuctionLevelMin, "54");
    auctionLevelStep(kAuctionLevelMin, +1);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 54) << "the minimum is stuck at 54";
    // Raising the minimum above the maximum carries the maximum.
    auctionLevelTyped(kAuctionLevelMin, "30");
    auctionLevelTyped(kAuctionLevelMax, "30");
    auctionLevelStep(kAuctionLevelMin, +1);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 31);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMax), 31);
    // Lowering the maximum below the minimum carries the minimum.
    auctionLevelStep(kAuctionLevelMax, -1);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 30);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMax), 30);
    // A typed maximum of 10 under a minimum of 20 makes both 10 once the fields are left.
    auctionLevelTyped(kAuctionLevelMin, "20");
    auctionLevelTyped(kAuctionLevelMax, "10");
    auctionLevelSettle();
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 10);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMax), 10);
    // Typing keeps digits only, at most 54.
    auctionLevelTyped(kAuctionLevelMax, "9x9");
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMax), 54);
}

TEST_F(AuctionSearchTest, AHeldArrowStepsEverySixthOfASecondAndKeepsItsTotalWhenReleased) {
    auctionLevelTyped(kAuctionLevelMin, "10");
    auctionLevelTyped(kAuctionLevelMax, "40");
    for (int i = 0; i < 5; ++i) auctionLevelHold(kAuctionLevelMin, +1, true, 1);  // 5: not above 5
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 10);
    auctionLevelHold(kAuctionLevelMin, +1, false, 1);  // released: the total stays at 5
    auctionLevelHold(kAuctionLevelMin, +1, true, 1);   // 6
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 11);
    auctionLevelHold(kAuctionLevelMin, +1, true, 100);  // a long frame counts as 30
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 12);
}

TEST_F(AuctionSearchTest, ResetEmptiesTheLevelFieldsAndTheNextSearchUsesZeroTo54) {
    auctionSetSearch("Ovaren Plan", 0);
    auctionSearch().forSaleOnly = true;
    auctionSearch().rarities = {3};
    auctionSearchReset();
    EXPECT_EQ(auctionSearch().levelText[0], "");
    EXPECT_EQ(auctionSearch().levelText[1], "");
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMin), 0);
    EXPECT_EQ(auctionLevelValue(kAuctionLevelMax), 54);
    EXPECT_TRUE(auctionSearch().terms.empty());
    EXPECT_FALSE(auctionSearch().forSaleOnly);
    EXPECT_TRUE(auctionRarityAll());
    EXPECT_TRUE(auctionSearch().requested);
}

TEST_F(AuctionSearchTest, CompletionShowsTheIndexWordAndAcceptsIntoTheLastTerm) {
    auctionBrowseTree();  // sorts the word list
    ASSERT_NE(auctionCompletionFor("Dust, Veravi", 0), nullptr);
    EXPECT_STREQ(auctionCompletionFor("Dust, Veravi", 0), "Veraviri");
    auctionSearch().completionShown = "Veraviri Shard";
    EXPECT_EQ(auctionAcceptCompletion("Dust,  Veravi"), "Dust,  Veraviri Shard");
    EXPECT_EQ(auctionCompletionFor("Dust, ", 0), nullptr) << "an empty last term asks nothing";
    // Drawn after the typed text: the word's rest past the typed term (any case), or the whole
    // word the arrows stepped to.
    struct Case {
        const char* shown;
        const char* typed;
        const char* tail;
    } cases[] = {
        {"Veraviri Shard", "Dust,  Veravi", "ri Shard"},
        {"Veraviri Shard", "veraviri", " Shard"},
        {"Veraviri Shard", "Veraviri Shard", ""},
        {"Quillan Dust", "Dust, Veravi", "Quillan Dust"},
    };
    for (const Case& c : cases) {
        auctionSearch().completionShown = c.shown;
        EXPECT_EQ(auctionCompletionTail(c.typed), c.tail) << c.typed;
    }
}

TEST_F(AuctionSearchTest, FourWaysToSearch) {
    // Completion mode: the index entry of exactly the term, its items and its categories'.
    auctionSetSearch("Veraviri Shard", 0);
    EXPECT_EQ(names(frame()), (std::vector<std::string>{"Veraviri Shard/0"}));
    auctionBrowseTree();  // the tree's categories join the word index
    auctionSetSearch("components", 0);
    EXPECT_EQ(frame().size(), 2u) << "both salvage lie under the category";
    auctionSetSearch("Veravi", 0);
    EXPECT_TRUE(frame().empty()) << "a prefix is no index entry";
    // Without completion: substrings of the names, any case.
    auctionSearch().completion = false;
    auctionSetSearch("veravi", 0);
    EXPECT_EQ(names(frame()), (std::vector<std::string>{"Veraviri Shard/0", "Veraviri Transporter/0"}));
    // A category from the tree, with the kind filter.
    auctionSearch().completion = true;
    AuctionBrowseNode& root = auctionBrowseTree();
    AuctionBrowseNode* salvage = nullptr;
    for (auto& c : root.children)
        if (c->text == "UiInventoryTypeSalvage") salvage = c.get();
    ASSERT_NE(salvage, nullptr);
    auctionBrowseClick(salvage);
    EXPECT_TRUE(salvage->expanded);
    EXPECT_EQ(frame().size(), 2u);
    // An index list, with the indices outside the catalogue ignored; it is used once.
    auctionSearch().indices = {2, 99, -1};
    auctionSearch().haveIndices = true;
    auctionSearch().category = nullptr;
    auctionSearch().kind = 0;
    auctionSearch().requested = true;
    EXPECT_EQ(names(frame()), (std::vector<std::string>{"Ovaren Plan/20"}));
    EXPECT_FALSE(auctionSearch().haveIndices);
    EXPECT_EQ(auctionResults().selected, item(2)) << "a single result is opened without a click";
}

TEST_F(AuctionSearchTest, MessagesNameTheLargestRefusal) {
    auctionSetSearch("Zzqx", 0);
    frame();
    EXPECT_EQ(auctionResultMessages(), (std::vector<std::string>{"TooManyResults", "PleaseRefineSearch"}));
    // Rare only, and every match common.
    auctionSetSearch("Veraviri Shard, Ovaren Plan", 0);
    auctionSearch().rarities = {3};
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(auctionResultMessages(), (std::vector<std::string>{"NoResultsFound", "NoRarityMatches"}));
    // The enhancement at level 10 has a rare recipe: it passes; at 30 it has none and is not tested.
    auctionSetSearch("Science Accuracy", 0);
    EXPECT_EQ(frame().size(), 2u);
    // Level 40 to 54 leaves nothing; for-sale only counts offers (after level).
    auctionSearch().rarities = {kAuctionRarityAll};
    auctionLevelTyped(kAuctionLevelMin, "40");
    auctionSearch().requested = true;
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(auctionResultMessages(), (std::vector<std::string>{"NoResultsFound", "NothingInLevelRange"}));
    auctionLevelTyped(kAuctionLevelMin, "1");
    auctionSearch().forSaleOnly = true;
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(auctionResultMessages(), (std::vector<std::string>{"NoResultsFound", "NoResultsForSale"}));
    item(5)->forSale = 3;
    EXPECT_EQ(names(frame()), (std::vector<std::string>{"Science Accuracy/29"}));
    EXPECT_TRUE(auctionResultMessages().empty());
}

TEST_F(AuctionSearchTest, HeadersSortAndASecondClickReverses) {
    auctionSearch().completion = false;
    auctionSetSearch("a", 0);  // every name with an "a"
    frame();
    auctionHeaderClick(2);
    const std::vector<std::string> byLevel = names(frame());
    ASSERT_GE(byLevel.size(), 4u);
    EXPECT_EQ(byLevel[0], "Science Accuracy/29");
    EXPECT_EQ(byLevel[1], "Ovaren Plan/20");
    auctionHeaderClick(2);
    EXPECT_EQ(auctionResults().sortKey, -2);
    std::vector<std::string> reversed(byLevel.rbegin(), byLevel.rend());
    EXPECT_EQ(names(frame()), reversed);
    // Rarity: rare first, the rows without one (-1) last.
    auctionHeaderClick(3);
    const auto byRarity = names(frame());
    EXPECT_EQ(byRarity.front(), "Quillan Dust/0");
    EXPECT_EQ(byRarity.back(), "Veraviri Transporter/0");
}

TEST_F(AuctionSearchTest, StatusOfFewRowsIsAskedByIndexFiveSecondsApart) {
    auctionSetSearch("Veraviri Shard, Quillan Dust", 0);
    frame();
    EXPECT_TRUE(sent().empty()) << "the timer starts on first use";
    clock() += 5;
    frame();
    EXPECT_EQ(sent(), (std::vector<std::string>{"157 2 0 1"}));
    clock() += 10;
    frame();
    EXPECT_TRUE(sent().empty()) << "nothing more until the next search";
}

TEST_F(AuctionSearchTest, FiveHundredRowsFrom0To2500AreSweptInThreeBatches) {
    AuctionResults& r = auctionResults();
    std::vector<int> noted;
    for (int i = 0; i < 500; ++i) noted.push_back(i * 5);
    r.lowest = 0;
    r.highest = 2500;
    auctionStatusRefresh(noted, true);
    clock() += 5;
    auctionStatusRefresh(noted, false);
    EXPECT_EQ(sent(), (std::vector<std::string>{"156 0 1000"}));
    clock() += 0.2;
    auctionStatusRefresh(noted, false);
    EXPECT_TRUE(sent().empty());
    clock() += 0.14;
    auctionStatusRefresh(noted, false);
    EXPECT_EQ(sent(), (std::vector<std::string>{"156 1000 1000"}));
    clock() += 0.34;
    auctionStatusRefresh(noted, false);
    // The highest index is included: 2000 .. 2500 is 501 items.
    EXPECT_EQ(sent(), (std::vector<std::string>{"156 2000 501"}));
    EXPECT_EQ(r.state, kAuctionStatusIdle);
    clock() += 10;
    auctionStatusRefresh(noted, false);
    EXPECT_TRUE(sent().empty());
}

TEST_F(AuctionSearchTest, TheSelectedRowAsksItsHistoryOnSelectionThenEveryFiveSeconds) {
    auctionSelectRow(item(2));
    for (int i = 0; i < 10; ++i) {
        auctionHistoryPoll(item(2));
        clock() += 0.1;
    }
    EXPECT_EQ(sent(), (std::vector<std::string>{"150 12 Ovaren_Plan 20"}));
    clock() += 5;
    auctionHistoryPoll(item(2));
    EXPECT_EQ(sent(), (std::vector<std::string>{"150 12 Ovaren_Plan 20"}));
    auctionHistoryPoll(item(0));  // another row: at once
    EXPECT_EQ(sent(), (std::vector<std::string>{"150 11 Veraviri_Shard 0"}));
    EXPECT_EQ(auctionHistoryLines("12 Ovaren_Plan 20"), (std::vector<std::string>{"WaitingForHistory"}));
}

TEST_F(AuctionSearchTest, OffersNeedAPositiveTotalWithinInfluenceAndNoBar) {
    struct Case {
        const char* price;
        const char* quantity;
        bool allowed;
    } cases[] = {
        {"0", "", false},         {"", "3", false},          {"5000", "", true},
        {"5000", "10", true},     {"5001", "10", false},     {"2147483647", "10", false},
        {"50000", "1", true},
    };
    for (const Case& c : cases) {
        auctionResults().priceText = c.price;
        auctionResults().quantityText = c.quantity;
        EXPECT_EQ(auctionOfferAllowed(&player()), c.allowed) << c.price << " x " << c.quantity;
    }
    auctionResults().priceText = "2147483647";
    auctionResults().quantityText = "10";
    EXPECT_EQ(auctionOfferTotal(), 21474836470LL) << "64 bits: no wrap";
    auctionResults().priceText = "100";
    auctionResults().quantityText = "2";
    setBanned(true);
    EXPECT_FALSE(auctionOfferAllowed(&player()));
    setBanned(false);
    auctionMakeOffer(item(2));
    EXPECT_EQ(sent(), (std::vector<std::string>{"151 12 Ovaren_Plan 20 0 2 100 4 2"}));
    ASSERT_EQ(auctionOwn().entries.size(), 1u);
    EXPECT_EQ(auctionOwn().entries[0].status, kAuctionStatusBidding);
    EXPECT_EQ(auctionOwn().entries[0].otherCount, 2);
    auctionBuyFixed(item(6));
    EXPECT_EQ(sent(), (std::vector<std::string>{"151 1 Temporary.Veraviri_Transporter 0 0 1 10000 4 6"}));
}

TEST_F(AuctionSearchTest, FindMatchingSalvageAndRecipes) {
    auctionFindMatchingSalvage(&defs().plan);
    EXPECT_EQ(auctionSearch().text, "Quillan Dust, Veraviri Shard");
    EXPECT_EQ(auctionSearch().kind, kAuctionKindSalvage);
    EXPECT_EQ(auctionSearch().indices, (std::vector<int>{1, 0}));
    frame();
    EXPECT_TRUE(auctionSearch().requested) << "kept for one more frame";
    EXPECT_EQ(auctionResults().list.size(), 2u);
    frame();
    EXPECT_FALSE(auctionSearch().requested);

    InfoHooks h;
    h.recipesForSalvage = [](const char*, const DetailRecipe** out, int) {
        out[0] = &defs().plan;
        out[1] = &defs().plan;
        return 2;
    };
    infoSetHooks(h);
    auctionFindMatchingRecipes("Veraviri_Shard");
    EXPECT_EQ(auctionSearch().text, "Ovaren Plan") << "names given once";
    EXPECT_EQ(auctionSearch().kind, kAuctionKindRecipe);
    EXPECT_EQ(auctionSearch().indices, (std::vector<int>{2, 2}));
    infoSetHooks(InfoHooks{});
}

}  // namespace

namespace {

using auctiontest::AuctionFixture;
using auctiontest::clock;

class AuctionWindowTest : public AuctionFixture {};

// A focused field takes each typed character once a frame.
TEST_F(AuctionWindowTest, AFocusedFieldTakesATypedCharacterOnce) {
    UIEdit* field = uiEditCreateSimple();
    auctionEditField(field, 10, 10, 5, 300, 24, 1);
    uiEditTakeFocus(field);
    inpAddText('W', kInpTextChar, 0);
    inpAddText('e', kInpTextChar, 0);
    auctionEditField(field, 10, 10, 5, 300, 24, 1);
    inpClear();
    std::string text;
    uiEditGetUTF8Text(field, &text);
    EXPECT_EQ(text, "We");
    uiEditDestroy(field);
}

// Below the search panel 400 units at scale 1: the bottom may take 0.2 .. 0.8 of it while both
// parts keep 26 units (the middle also loses the 23-unit gap).
TEST_F(AuctionWindowTest, TheSplitStaysWithinItsFractionsAndTheParts26Units) {
    struct Case {
        float asked, below, scale, expected;
    } cases[] = {
        {0.5f, 400, 1, 0.5f},   {0.95f, 400, 1, 0.8f}, {0.0f, 400, 1, 0.2f},
        // 100 units: the middle needs 26 + 23, so the bottom gets at most 51.
        {0.8f, 100, 1, 0.51f},  {0.1f, 100, 1, 0.26f},
        {0.8f, 200, 2, 0.51f},  // the units scale
    };
    for (const Case& c : cases)
        EXPECT_NEAR(auctionClampSplit(c.asked, c.below, c.scale), c.expected, 1e-5f) << c.asked << " of " << c.below;
}

TEST_F(AuctionWindowTest, WhileBarredTheStateIsAskedForEverySecond) {
    auctionBannedPoll();
    EXPECT_TRUE(sent().empty()) << "not barred";
    setBanned(true);
    auctionBannedPoll();
    clock() += 1;
    auctionBannedPoll();
    EXPECT_TRUE(sent().empty()) << "more than a second";
    clock() += 0.01;
    auctionBannedPoll();
    clock() += 0.5;
    auctionBannedPoll();
    EXPECT_EQ(sent(), (std::vector<std::string>{"158"}));
    setBanned(false);
    clock() += 5;
    auctionBannedPoll();
    EXPECT_TRUE(sent().empty());
}

TEST_F(AuctionWindowTest, ClosingClearsTheFieldsButKeepsTheSearch) {
    auctionSetSearch("Veraviri Shard", 0);
    // The offer fields are read back every frame: the fields themselves are emptied too.
    uiEditSetUTF8Text(auctionOfferField(0), "100");
    uiEditSetUTF8Text(auctionOfferField(1), "3");
    auctionResults().priceText = "100";
    auctionOwn().priceText = "5";
    auctionClearFields();
    EXPECT_EQ(auctionSearch().text, "");
    EXPECT_EQ(auctionResults().priceText, "");
    EXPECT_EQ(auctionOwn().priceText, "");
    for (int f = 0; f < 2; ++f) {
        std::string text = "?";
        uiEditGetUTF8Text(auctionOfferField(f), &text);
        EXPECT_EQ(text, "") << f;
    }
    EXPECT_EQ(auctionSearch().terms, (std::vector<std::string>{"Veraviri Shard"}));
}

}  // namespace
