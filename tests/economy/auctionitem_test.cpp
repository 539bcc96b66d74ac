// Auction item descriptions by kind, built once per entry, and the one hover record the
// enhancement icons keep while their tooltips show.
#include "auctionfixture.h"

#include "../widgets/widgetfixture.h"

#include <string>
#include <vector>

#include "character/boostsetfixture.h"
#include "economy/uienhancement.h"
#include "widgets/uitooltip.h"

namespace {

using auctiontest::AuctionFixture;
using auctiontest::defs;

class AuctionDescription : public AuctionFixture {};

TEST_F(AuctionDescription, EachKindDescribesItselfAndTheSameEntryIsBuiltOnce) {
    const int before = auctionDescriptionBuilds();
    EXPECT_EQ(auctionItemDescriptionText(kAuctionKindInspiration, &defs().luck, 0), "Luck help");
    for (int i = 0; i < 5; ++i) auctionItemDescriptionText(kAuctionKindInspiration, &defs().luck, 0);
    EXPECT_EQ(auctionDescriptionBuilds(), before + 1);
    // Base salvage: its short help alone.
    EXPECT_EQ(auctionItemDescriptionText(kAuctionKindSalvage, &defs().dust, 0), "Short help<br>");
    // Invention salvage: the workshop's recipes, then every recipe that uses it, last first.
    InfoHooks h;
    h.workshopRecipesUsing = [](const Salvage*, const DetailRecipe** out, int) {
        out[0] = &defs().plan;
        return 1;
    };
    h.recipesForSalvage = [](const char*, const DetailRecipe** out, int) {
        out[0] = &defs().plan;
        out[1] = &defs().tradeless;
        return 2;
    };
    infoSetHooks(h);
    EXPECT_EQ(auctionItemDescriptionText(kAuctionKindSalvage, &defs().shard, 0),
              "Short help<br>SalvageDropUseful<br>&nbsp;&nbsp;&nbsp;Ovaren Plan<br>SalvageDropUseless"
              "<br>&nbsp;&nbsp;&nbsp;Ovaren Plan<br>&nbsp;&nbsp;&nbsp;Ovaren Plan");
    infoSetHooks(InfoHooks{});
    // A recipe that makes no enhancement: short help, then its help.
    EXPECT_EQ(auctionItemDescriptionText(kAuctionKindRecipe, &defs().plan, 20), "Plan short<br><br>Plan help");
    EXPECT_EQ(auctionItemDescriptionText(99, &defs().plan, 0), "");
}

// The icons over the interface's mouse and tooltips, with the enhancement sets' powers.
class AuctionHover : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        toolTipsResetForTests();
        auctionHouseResetForTests();
    }
    void TearDown() override {
        auctionHouseResetForTests();
        toolTipsResetForTests();
        GameWindowsFixture::TearDown();
    }
    void icon(const BasePower* p, int mx, int my, float x) {
        widgettest::mouseFrame(mx, my);
        auctionItemIcon(kAuctionKindEnhancement, p, 9, x, 100, 1, 1);
    }
    chartest::LivePowers powers_{chartest::kSetCategories, chartest::kSetSets, chartest::kSetPowers};
};

TEST_F(AuctionHover, HoveringOneEnhancementAfterAnotherKeepsOneRecord) {
    const BasePower* a = chartest::LivePowers::power("Boosts.Veravi.Veravi_Acc_A");
    const BasePower* b = chartest::LivePowers::power("Boosts.Plain.Plain_Acc");
    ASSERT_TRUE(a && b);
    icon(a, 500, 500, 100);  // not hovered: the record is freed at once
    EXPECT_EQ(auctionHoverRecord(), nullptr);
    icon(a, 130, 130, 100);
    uiEnhancement* first = auctionHoverRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->definition, a);
    icon(b, 330, 130, 300);
    ASSERT_NE(auctionHoverRecord(), nullptr);
    EXPECT_EQ(auctionHoverRecord()->definition, b);
    EXPECT_EQ(toolTipCount(), 1) << "the old record's tooltip went with it";
    icon(a, 500, 500, 100);  // a record drawn unhovered does not replace the hovered one
    EXPECT_EQ(auctionHoverRecord()->definition, b);
}

TEST_F(AuctionHover, APowerIconShowsItsThreeTextsAtOnce) {
    BasePower luck{};
    luck.pchDisplayName = "Luck";
    luck.pchDisplayShortHelp = "Brief";
    luck.pchDisplayHelp = "Long";
    widgettest::mouseFrame(110, 110);
    auctionItemIcon(kAuctionKindInspiration, &luck, 0, 100, 100, 1, 1);
    ASSERT_NE(toolTipCurrent(), nullptr);
    ASSERT_NE(toolTipCurrent()->key, nullptr);
    EXPECT_STREQ(toolTipCurrent()->key, "<color InfoBlue><b>Luck</b></color><p><color vestral>Brief</color><p>"
                                        "<color white>Long</color><p>");
    EXPECT_EQ(toolTipCurrent()->menu, kToolTipGameMenu);
    EXPECT_EQ(toolTipCurrent()->window, kAuctionWindow);
}

}  // namespace
