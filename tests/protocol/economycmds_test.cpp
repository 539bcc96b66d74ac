// The economy windows' commands: trade, combining, stores, salvage, the auction and the closing
// rule, the tailor, respecification, reward choices, the tray, tokens and villain costumes.
#include "protocol/economycmds.h"

#include "app/services.h"
#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using namespace gcw;
using maptest::rec;

namespace {

class Economy : public GameCmdTest {};

TEST_F(Economy, TradeCombiningStoresAndTokens) {
    // The commands travel in one packet, and the recorded calls follow its order. The combine
    // replies carry success first and the side second, while the double notes the side first:
    // fields 1 and 0 give combine 0 1, and the booster's 0 and 1 give combine 1 0. The tray
    // command carries just 3 and 12; the kind 1 and the scale 1 noted around them come from the
    // handler.
    runOk({{SERVER_TRADE_INIT, {pack(1, 4021)}},
           {SERVER_TRADE_CANCEL, {str("TradeCancelledByOther")}},
           {SERVER_TRADE_SUCESS, {str("TradeDone")}},
           {SERVER_COMBINE_RESPONSE, {pack(1, 1), pack(1, 0)}},
           {SERVER_BOOSTER_RESPONSE, {pack(1, 0), pack(1, 1)}},
           {SERVER_CATALYST_RESPONSE, {pack(1, 1), pack(1, 1)}},
           {SERVER_STORE_OPEN, {pack(12, 77), pack(2, 2), str("Ixatrel Supply"), str("Kovumane Goods")}},
           {SERVER_SEND_TRAY_ADD, {pack(1, 3), pack(1, 12)}},
           {SERVER_SEND_TOKEN, {str("OvarendiToken"), au(5), au(1)}},
           {SERVER_SEND_TOKEN, {str("QuillanMark"), au(9), au(0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{
                                "tradeInit 4021", "windowOpen 19", "tradeCancelled", "tradeClose",
                                "combine 0 1", "combine 1 0", "combine 1 1",
                                "store 77 2 Ixatrel Supply Kovumane Goods", "windowOpen 27",
                                "trayAdd 1 3 12 1.000000", "token OvarendiToken 5 1", "token QuillanMark 9 0"}));
    // The cancel's reason, then the success text, as notices.
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"15:TradeCancelledByOther", "15:TradeDone"}));
}

TEST_F(Economy, Salvage) {
    game().salvage = {"S_Ixatrel"};
    // Of the status 0x1203 the double receives 3, so the higher bits are dropped. An unknown name
    // such as S_Unheard still opens the confirmation, with null for the salvage. The results hold
    // a count of 3 and then name, amount and kind per item: Bolt, 2, 1 becomes Bolt Salvage 2, and
    // kind 9, which the kinds table lacks, is shown as its number.
    runOk({{SERVER_SALVAGE_IMMEDIATE_USE_STATUS, {str("S_Ixatrel"), au(0x1203), str("Ready")}},
           {SERVER_OPEN_SALVAGE_REQUEST, {str("S_Ixatrel"), au(99)}},
           {SERVER_OPEN_SALVAGE_REQUEST, {str("S_Unheard"), au(0)}},
           {SERVER_OPEN_SALVAGE_RESULTS,
            {str("S_Ixatrel"), au(3), str("Bolt"), au(2), au(1), str("Plan"), au(1), au(2), str("Odd"), au(4), au(9)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{
                                "salvageStatus S_Ixatrel 3 Ready", "salvageConfirm S_Ixatrel",
                                "salvageConfirm (none)", "salvageSelect S_Ixatrel", "salvageResult Bolt Salvage 2",
                                "salvageResult Plan Recipe 1", "salvageResult Odd 9 4", "windowOpen 125"}));
}

// The auction window opens when it is not shown and closes otherwise; a window that is
// closing or closed is left alone, and only in the game is the closed state sent.
TEST_F(Economy, TheAuctionOpensOrClosesByTheClosingRule) {
    svcSetUi({.gameViewActive = [] { return true; }});
    // No mode is scripted yet, so the double reports the window closed, and the set bit opens it.
    runOk({{SERVER_AUCTION_OPEN, {bits(1, 1)}}});
    EXPECT_TRUE(called("windowOpen 113"));

    // The first row has the bit set on a window already open, and it still closes: the bit does
    // not keep a visible window up.
    const struct {
        int mode;
        uint32_t open;
        std::vector<std::string> calls;
    } cases[] = {
        {kWindowModeOpen, 1, {"windowShrink 113", "windowSend 113"}},
        {kWindowModeGrowing, 0, {"windowShrink 113", "windowSend 113"}},
        {kWindowModeShrinking, 0, {}},
        {kWindowModeClosed, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        game().calls.clear();
        // Set per row, because windowStartShrinking in the doubles leaves the window in
        // kWindowModeShrinking.
        game().windowModes[kWindowAuction] = c.mode;
        runOk({{SERVER_AUCTION_OPEN, {bits(1, c.open)}}});
        EXPECT_EQ(game().calls, c.calls);
    }
    game().calls.clear();
    // The last row left the window closed, so it is opened again. The game view still counts as
    // active, which leaves base editing as the reason nothing is sent.
    game().windowModes[kWindowAuction] = kWindowModeOpen;
    svcSetBases({.editMode = [] { return true; }});
    runOk({{SERVER_AUCTION_OPEN, {bits(1, 0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"windowShrink 113"})) << "base editing sends nothing";

    runOk({{SERVER_AUCTION_BANNED_UPDATE, {bits(1, 1)}}});
    EXPECT_TRUE(auctionBanned());
}

TEST_F(Economy, TheTailor) {
    // The 32-bit field decides the fee: 0 leaves noFee false and 3, further down, makes it true.
    runOk({{SERVER_TAILOR_OPEN, {bits(32, 0), bits(1, 0), bits(1, 1), bits(1, 1)}}});
    EXPECT_FALSE(tailorState()->noFee);
    EXPECT_EQ(tailorState()->selectionMode, 1) << "no body-type choice for this player";
    EXPECT_TRUE(called("windowOpen 34"));

    game().bodyTypeChoice = true;
    runOk({{SERVER_TAILOR_OPEN, {bits(32, 3), bits(1, 0), bits(1, 0), bits(1, 1)}}});
    EXPECT_TRUE(tailorState()->noFee);
    EXPECT_EQ(tailorState()->selectionMode, 2);

    game().calls.clear();
    // With the first one-bit field set and the last one clear, the full tailor and menu 5 take the
    // place of the window.
    runOk({{SERVER_TAILOR_OPEN, {bits(32, 0), bits(1, 1), bits(1, 0), bits(1, 0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"tailorFull", "startMenu 5"}));

    game().calls.clear();
    // The command below repeats the one before, so the refusal comes from the shapeshifted state
    // alone, and it shows as a dialog instead of calls.
    game().shapeshifted = true;
    runOk({{SERVER_TAILOR_OPEN, {bits(32, 0), bits(1, 1), bits(1, 0), bits(1, 0)}}});
    EXPECT_TRUE(game().calls.empty());
    EXPECT_EQ(lastDialog().text, "CantChangeShapshifted");
}

TEST_F(Economy, RespecAndVillainCostumes) {
    runOk({{SERVER_RESPEC_OPEN, {}}});
    EXPECT_TRUE(called("startMenu 16"));
    game().calls.clear();
    game().respecTooLow = true;
    runOk({{SERVER_RESPEC_OPEN, {}}});
    EXPECT_TRUE(game().calls.empty()) << "the respec screen answered for itself";

    // Costume 4 is already being edited, so its command changes nothing; 6 is not, so it starts an
    // edit and opens menu 8.
    game().villainEdited = 4;
    runOk({{SERVER_EDIT_VILLAIN_COSTUME, {bits(32, 4)}}, {SERVER_EDIT_VILLAIN_COSTUME, {bits(32, 6)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"villainEdit 6", "startMenu 8"}));
}

TEST_F(Economy, RewardChoicesOpenTheirWindowAndNoneClosesIt) {
    useMessages("\"RewardOvarendi\" \"Take the shield\"\n", "");
    // After the description, a flag bit and the count 3, a choice starts with a present bit, and a
    // flag and a message key follow just when that bit is set. The second choice is therefore the
    // single 0 right after the first key.
    runOk({{SERVER_SEND_REWARD_CHOICE,
            {str("Pick one"), bits(1, 1), pack(3, 3), bits(1, 1), bits(1, 0), str("RewardOvarendi"), bits(1, 0),
             bits(1, 1), bits(1, 1), str("RewardOther")}}});
    const RewardChoice* r = rewardChoice();
    EXPECT_EQ(r->description, "Pick one");
    EXPECT_EQ(r->flag, 1);
    ASSERT_EQ(r->choices.size(), 3u);
    EXPECT_EQ(r->choices[0].caption, "Take the shield");
    EXPECT_FALSE(r->choices[1].present) << "an absent choice keeps its place";
    EXPECT_EQ(r->choices[2].flag, 1);
    EXPECT_TRUE(called("windowOpen 37"));

    // The windowOpen double records the call without changing the mode, so the open window has to
    // be scripted before the empty choice can shrink it.
    game().windowModes[kWindowRewardChoice] = kWindowModeOpen;
    runOk({{SERVER_SEND_REWARD_CHOICE, {str(""), bits(1, 0), pack(3, 0)}}});
    EXPECT_TRUE(rewardChoice()->choices.empty());
    EXPECT_TRUE(called("windowShrink 37"));
}

}  // namespace
