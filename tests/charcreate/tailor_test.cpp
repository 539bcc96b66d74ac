// The tailor: the payment table and its first state, the discounts and the fee line's numbers
// (single precision, truncated), the fee line's layouts, the check that blocks paying, what
// finishing sends and charges, and the slot's own costume back on every way out.
#include <gtest/gtest.h>

#include "powercustfixture.h"
#include "tailorsent.h"

#include <string>
#include <vector>

#include "app/services.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/sgcostume.h"
#include "charcreate/tailor.h"
#include "core/stringcache.h"
#include "character/powercust.h"
#include "costume/costumeapply.h"
#include "costume/costumenet.h"
#include "costume/costumetailor.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/clientcomm.h"
#include "protocol/economycmds.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "textparser/parserread.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

using powercusttest::PowerCustFixture;

std::vector<std::string>& chatLines() {
    static std::vector<std::string> lines;
    return lines;
}

TEST(TailorPayment, TheFirstStateComesFromThreeBits) {
    const int expected[8] = {0, 1, 3, 5, 8, 9, 8, 9};
    for (int bits = 0; bits < 8; ++bits) EXPECT_EQ(tailorFirstPaymentState(bits), expected[bits]) << bits;
}

TEST(TailorPayment, TheSwitchCyclesAndEachStateHasItsDiscount) {
    struct Case {
        int start;
        std::vector<int> cycle;
        bool half;
        std::vector<int> discounts;
        std::vector<bool> waived;
    } cases[] = {
        {5, {5, 6, 7, 5}, false, {0, 25, 0, 0}, {false, false, true, false}},  // free session and coupon
        {3, {3, 4, 3}, false, {0, 25, 0}, {false, false, false}},               // coupon alone
        {1, {1, 2, 1}, false, {0, 0, 0}, {false, true, false}},                  // free session alone
        {9, {9, 10, 9}, true, {50, 50, 50}, {false, true, false}},               // half price, every state
        {8, {8, 8}, true, {50, 50}, {false, false}},
        {0, {0, 0}, false, {0, 0}, {false, false}},
    };
    for (const Case& c : cases) {
        int state = c.start;
        for (size_t i = 0; i < c.cycle.size(); ++i) {
            SCOPED_TRACE(std::to_string(c.start) + " step " + std::to_string(i));
            EXPECT_EQ(state, c.cycle[i]);
            EXPECT_EQ(tailorDiscountFor(state, c.half), c.discounts[i]);
            EXPECT_EQ(tailorPaymentRow(state).freeUsed, c.waived[i]);
            state = tailorPaymentRow(state).next;
        }
    }
    EXPECT_EQ(tailorPaymentRow(0).switchLabel, nullptr);
    EXPECT_STREQ(tailorPaymentRow(5).switchLabel, "UseCouponString");
    EXPECT_STREQ(tailorPaymentRow(6).switchLabel, "UseFreeToken");
    EXPECT_STREQ(tailorPaymentRow(7).switchLabel, "PayFullCost");
}

// Golden values of truncate((100 - d) x 0.01 x T) in single precision.
TEST(TailorPayment, TheDiscountedCostIsTruncatedInSinglePrecision) {
    struct Case {
        int total, discount, final;
    } cases[] = {
        {1001, 25, 750}, {1000, 25, 750}, {1001, 50, 500}, {999, 50, 499}, {3, 25, 2},
        {100, 0, 100},   {0, 25, 0},      {123457, 25, 92592}, {7, 50, 3}, {2147483, 25, 1610612},
    };
    for (const Case& c : cases) EXPECT_EQ(tailorDiscounted(c.total, c.discount), c.final) << c.total << " " << c.discount;
}

TEST(TailorPayment, TheFeeLineSummandsOnBothScreens) {
    const TailorFee t = tailorComputeFee(400, 100, 60, 20, true, 0, false);
    EXPECT_STREQ(t.labels[0], "FeeString");
    EXPECT_STREQ(t.labels[1], "ChangeCost");
    EXPECT_STREQ(t.labels[2], "PowerCustFeeString");
    EXPECT_EQ(t.summands[0], 100);
    EXPECT_EQ(t.summands[1], 300);
    EXPECT_EQ(t.summands[2], 60);
    EXPECT_EQ(t.total, 460);
    EXPECT_EQ(t.final, 460);
    EXPECT_EQ(t.layout, 0);
    const TailorFee p = tailorComputeFee(400, 100, 60, 20, false, 25, false);
    EXPECT_STREQ(p.labels[0], "TailorString");
    EXPECT_STREQ(p.labels[1], "PowerCustFeeString");
    EXPECT_STREQ(p.labels[2], "ChangeCost");
    EXPECT_EQ(p.summands[1], 20);
    EXPECT_EQ(p.summands[2], 40);
    EXPECT_EQ(p.final, 345);
    EXPECT_EQ(p.layout, 2);
    EXPECT_EQ(tailorComputeFee(400, 100, 0, 0, true, 25, true).layout, 1);
}

TEST(TailorPayment, TheTurnInTakesTheShorterWayAndStopsOnTheYaw) {
    bool running = true;
    EXPECT_FLOAT_EQ(tailorTurnStep(0, 1, &running), 5);
    EXPECT_TRUE(running);
    EXPECT_FLOAT_EQ(tailorTurnStep(350, 1, &running), 5);  // 20 degrees the short way
    EXPECT_FLOAT_EQ(tailorTurnStep(40, 1, &running), -5);
    EXPECT_FLOAT_EQ(tailorTurnStep(8, 1, &running), 2);
    EXPECT_FALSE(running);
}

class TailorSessionTest : public PowerCustFixture {
protected:
    void SetUp() override {
        PowerCustFixture::SetUp();
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        ASSERT_TRUE(ParserReadText(
            "TailorCostSet\n MinLevel 1\n MaxLevel 50\n EntryFee 100\n HeadCost 40\n HeadSubCost 10\n"
            " UpperCost 225\n UpperSubCost 20\n LowerCost 50\n LoserSubCost 15\nEnd\n",
            ParseTailorCostList, &g_TailorCosts));
        costume_TailorResetCache();
        TailorHooks hooks = costumeTailorHooks();
        hooks.editedSgCostume = [] { return static_cast<const Costume*>(tailorSession().sgVariant); };
        hooks.tailorCostume = [] { return static_cast<const Costume*>(tailorSession().tailored); };
        costumeTailorSetHooks(hooks);
        savedChat_ = svcChat();
        ChatServices chat = savedChat_;
        chat.systemMessage = [](const char* text, int) { chatLines().emplace_back(text); };
        svcSetChat(chat);
        chatLines().clear();
        tailorResetForTests();
        economyCmdsResetForTests();
        commNewInputPacket();
        me->dbId = 7;
        me->pchar->influence = 100000;
        // The slot's costume as the menus dress it: no change until the editor makes one.
        costumeMenuFollowBodyType(me, true);
        menu(MENU_TAILOR);
    }
    void TearDown() override {
        if (tailorSessionActive()) tailorSessionEnd(true);
        tailorResetForTests();
        economyCmdsResetForTests();
        commNewInputPacket();
        svcSetChat(savedChat_);
        costumeTailorSetHooks(TailorHooks{});
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        costume_TailorResetCache();
        creation().bodyEditMode = 0;
        PowerCustFixture::TearDown();
    }
    // SERVER_TAILOR_OPEN as the map server sends it.
    static void open(uint32_t freeSessions, bool bodyChange, bool half, bool allowed) {
        economyCmdsInstallHandlers();
        Packet* out = pktCreate(__FILE__, __LINE__);
        pktSendBits(out, 32, freeSessions);
        pktSendBits(out, 1, bodyChange);
        pktSendBits(out, 1, half);
        pktSendBits(out, 1, allowed);
        Packet* in = vtrtest::receivedCopy(out);
        commGameCmdHandler(SERVER_TAILOR_OPEN)(in, SERVER_TAILOR_OPEN);
        pktFree(in);
        pktFree(out);
    }
    static std::vector<std::string> sent() { return tailortest::sentCommands(); }
    // Another chest texture: one upper-body part priced (20) and the entry fee (100).
    static void changeUpperBody() {
        Costume* c = tailorSession().tailored;
        const int chest = bodyPartIndexFromName("Chest");
        costume_SetPartTex1("Veraviri_Dots", c, chest);
        c->parts[chest]->regionName = stringCacheAdd("Upper Body");
    }
    static std::string chestTexture(const Costume* c) { return tailortest::chestTexture(c); }
    ChatServices savedChat_{};
};

TEST_F(TailorSessionTest, ASessionWithoutChangeShowsNoFeeAndSendsOnlyTheColourCodes) {
    open(0, false, false, false);
    tailorSessionStart(false);
    ASSERT_TRUE(tailorSessionActive());
    EXPECT_NE(tailorSession().tailored, costume);
    EXPECT_EQ(me->costume, tailorSession().tailored);
    tailorPaymentApply();
    EXPECT_EQ(tailorDrawFee(me, 1, 1), 0);
    EXPECT_FALSE(tailorSession().costFlag);
    tailorFinish();
    EXPECT_EQ(sent(), (std::vector<std::string>{"73 1 55555555 55555555 55555555 55555555 55555555 55555555 0"}));
    EXPECT_EQ(me->pchar->influence, 100000);
}

TEST_F(TailorSessionTest, FinishingAChangeSendsTheCodesThenTheTailoredCostumeAndCharges) {
    open(0, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    tailorPaymentApply();
    const int shown = tailorDrawFee(me, 1, 1);
    EXPECT_EQ(shown, 20 + 100);  // the part and the entry fee
    const std::string chest = chestTexture(tailorSession().tailored);
    EXPECT_NE(chest, chestTexture(costume));
    tailorFinish();
    const std::vector<std::string> got = sent();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].substr(0, 5), "73 1 ");
    EXPECT_EQ(got[1], "76 0 0 " + chest);
    EXPECT_EQ(me->pchar->influence, 100000 - shown);
    tailorSessionEnd(false);
    EXPECT_EQ(me->costume, costume) << "the slot's costume is worn until the server's update";
}

TEST_F(TailorSessionTest, PaymentChoicesSetTheBitsOf76AndWhatIsCharged) {
    struct Case {
        uint32_t free;
        bool coupon, half;
        int clicks;  // payment switch moves
        int flags;
        int charged;
    } cases[] = {
        {0, false, false, 0, 0, 120},
        {2, false, false, 1, 1, 0},   // the free session: nothing charged
        {0, true, false, 1, 2, 90},   // the coupon: 25 % off
        {3, true, false, 1, 2, 90},   // 5 -> 6: the coupon
        {3, true, false, 2, 1, 0},    // 5 -> 6 -> 7: the fee waived
        {0, false, true, 0, 0, 60},   // half price
        {1, false, true, 1, 1, 0},    // 9 -> 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + (c.coupon ? " coupon" : "") + (c.half ? " half" : ""));
        me->pchar->influence = 100000;
        open(c.free, false, c.half, false);
        tailorSessionStart(false);
        tailorSession().couponHeld = c.coupon;
        tailorSession().payment =
            tailorFirstPaymentState((c.free ? 1 : 0) | (c.coupon ? 2 : 0) | (c.half ? 4 : 0));
        for (int i = 0; i < c.clicks; ++i) tailorSession().payment = tailorPaymentRow(tailorSession().payment).next;
        changeUpperBody();
        tailorPaymentApply();
        tailorDrawFee(me, 1, 1);
        tailorFinish();
        const std::vector<std::string> got = sent();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1].substr(0, 6), "76 0 " + std::to_string(c.flags));
        EXPECT_EQ(100000 - me->pchar->influence, c.charged);
        tailorSessionEnd(true);
        costumeMenuFollowBodyType(me, true);  // the menus follow the slot again
    }
}

TEST_F(TailorSessionTest, OneBelowTheCostBlocksPayingUnlessTheFeeIsWaived) {
    open(1, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    tailorPaymentApply();
    const int final = tailorDrawFee(me, 1, 1);
    struct Case {
        int skin;
        const char* key;
    } cases[] = {{0, "CostumeNotEnoughInfluence"}, {1, "CostumeNotEnoughInfamy"}, {2, "CostumeNotEnoughInformation"}};
    for (const Case& c : cases) {
        menuMessagesSetUiSkin(c.skin);
        EXPECT_STREQ(tailorPaymentMessage(final, final - 1), c.key);
        EXPECT_EQ(tailorPaymentMessage(final, final), nullptr);
    }
    menuMessagesSetUiSkin(0);
    tailorSession().payment = tailorPaymentRow(tailorSession().payment).next;  // 1 -> 2: the free session
    tailorPaymentApply();
    EXPECT_EQ(tailorPaymentMessage(final, final - 1), nullptr);
}

TEST_F(TailorSessionTest, ABodyTypeChangeCostsFourUpperBodiesAndTheFeeAndSetsTheGenders) {
    open(0, true, false, false);
    tailorSessionStart(false);
    creation().bodyEditMode = kBodyEditBodyChanged;
    tailorSession().tailored->bodyType = 1;  // female
    tailorPaymentApply();
    const TailorFee f = tailorFeeNow(me, true);
    EXPECT_EQ(f.total, 4 * 225 + 100);
    EXPECT_EQ(f.summands[0], 100);
    EXPECT_EQ(f.summands[1], 4 * 225);
    tailorFinish();
    const std::vector<std::string> got = sent();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].substr(0, 6), "76 2 0");
    EXPECT_EQ(me->gender, 3);
    EXPECT_EQ(me->nameGender, 3);
}

TEST_F(TailorSessionTest, ALockedCostumeSendsNothingButSaysSoAndTheSessionEnds) {
    open(0, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    tailorPaymentApply();
    tailorDrawFee(me, 1, 1);
    me->pl->costumeChangeBlocked = 1;
    tailorFinish();
    const std::vector<std::string> got = sent();
    ASSERT_EQ(got.size(), 1u) << "the colour codes only";
    EXPECT_EQ(got[0].substr(0, 2), "73");
    EXPECT_EQ(chatLines(), (std::vector<std::string>{"CostumeCannotChange"}));
    EXPECT_EQ(me->pchar->influence, 100000);
    tailorSessionEnd(false);
    EXPECT_FALSE(tailorSessionActive());
    EXPECT_EQ(me->costume, costume);
}

TEST_F(TailorSessionTest, TheFeeLineLayoutsPlaceTheirItems) {
    open(2, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    auto xOf = [](const std::string& what) {
        for (const auto& p : uitest::artBook().printed)
            if (p.text == what) return p.x;
        return -1.0f;
    };
    struct Case {
        int payment;
        const char* total;
        float totalX;
        const char* extra;
        float extraX;
    } cases[] = {
        {1, "TotalTailorCost", 600, "AvaialableInfluence", 695},  // plain
        {2, "UsingFreeTailorSession", 640, "FeeWaived", 640},    // the free session
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        tailorSession().payment = c.payment;
        tailorPaymentApply();
        uitest::artBook().printed.clear();
        tailorDrawFee(me, 1, 1);
        EXPECT_FLOAT_EQ(xOf(c.total), c.totalX);
        EXPECT_FLOAT_EQ(xOf(c.extra), c.extraX);
        EXPECT_FLOAT_EQ(xOf("FeeString"), 300);
    }
    tailorSession().halfPrice = true;
    tailorSession().payment = 8;
    tailorPaymentApply();
    uitest::artBook().printed.clear();
    tailorDrawFee(me, 1, 1);
    EXPECT_FLOAT_EQ(xOf("FeeString"), 250);
    EXPECT_FLOAT_EQ(xOf("DiscountAmount"), 550);
    EXPECT_FLOAT_EQ(xOf("50%"), 550);
    EXPECT_FLOAT_EQ(xOf("FinalCost"), 620);
    EXPECT_FLOAT_EQ(xOf("AvaialableInfluence"), 705);
}

// Every way out: Back, a shapeshift, the supergroup screen's cancel, a finish.
TEST_F(TailorSessionTest, TheSlotsOwnCostumeReturnsOnEveryWayOut) {
    open(0, false, false, false);
    const char* ways[] = {"end", "end staying", "finish"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        tailorSessionStart(false);
        changeUpperBody();
        ASSERT_NE(me->costume, costume);
        const std::string way_ = way;
        if (way_ == "finish") tailorFinish();
        tailorSessionEnd(way_ == "end staying");
        EXPECT_FALSE(tailorSessionActive());
        EXPECT_EQ(me->costume, costume);
        EXPECT_EQ(powerCustEdit().editCopy, nullptr);
        EXPECT_EQ(me->powerCust, list_);
        sent();
        menu(MENU_TAILOR);
    }
}

TEST_F(TailorSessionTest, ABodyChangeVisitThatEndsWithoutPayingGivesTheSlotItsCostumeBack) {
    open(0, true, false, false);
    menu(MENU_BODY);
    bodyEditStart();
    Costume* copy = me->pl->costumes[0];
    ASSERT_NE(copy, costume) << "the body screen edits a copy in the slot";
    menu(MENU_TAILOR);
    tailorSessionStart(false);
    tailorSessionEnd(false);
    EXPECT_EQ(me->pl->costumes[0], costume);
    EXPECT_EQ(me->costume, costume);
}

TEST_F(TailorSessionTest, TheTailorsListsPriceEachRegion) {
    open(0, false, false, false);
    tailorSessionStart(false);
    uitest::artBook().printed.clear();
    EXPECT_EQ(tailorRegionCostLabel(me, "Upper Body", 300, 100), 0);
    changeUpperBody();
    EXPECT_EQ(tailorRegionCostLabel(me, "Upper Body", 300, 100), 20);
    ASSERT_EQ(uitest::artBook().printed.size(), 2u);
    EXPECT_EQ(uitest::artBook().printed[0].text, "(+0)");
    EXPECT_EQ(uitest::artBook().printed[0].top, 0xFFFFFFFFu);
    EXPECT_EQ(uitest::artBook().printed[1].text, "(+20)");
    EXPECT_EQ(uitest::artBook().printed[1].top, 0xFF0000FFu);
}

TEST_F(TailorSessionTest, SteppingBackToTheStartChoiceRestoresItsColours) {
    open(0, false, false, false);
    tailorSessionStart(false);
    CostumeGeoSet* geo = geoSet(editortest::kUpper, region(editortest::kUpper)->currentBoneSet, 0);
    ASSERT_NE(geo, nullptr);
    const int slot = bodyPartIndexFromName(geo->bodyPartName);
    CostumePart* p = tailorSession().tailored->parts[slot];
    const uint32_t start = p->color[0];
    p->color[0] = 0xFF123456u;
    geo->currentInfo = geo->tailorStartInfo;
    EXPECT_TRUE(tailorSelectStartChoice(geo, 2));
    EXPECT_EQ(tailorSession().tailored->parts[slot]->color[0], start);
    geo->currentInfo = geo->tailorStartInfo + 1;
    EXPECT_FALSE(tailorSelectStartChoice(geo, 2));
}

}  // namespace
