// The tailor: the payment table and its first state, the discounts and the fee line's numbers
// (single precision, truncated), the fee line's layouts, the check that blocks paying, what
// finishing sends and charges, and the slot's own costume back on every way out.
#include <gtest/gtest.h>

#include "powercustfixture.h"
#include "tailorsent.h"

#include <cctype>
#include <string>
#include <vector>

#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "app/services.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumescreen.h"
#include "charcreate/creation.h"
#include "charcreate/genderscreen.h"
#include "core/earray.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/sgcostume.h"
#include "charcreate/tailor.h"
#include "core/stringcache.h"
#include "character/powercust.h"
#include "costume/costumeapply.h"
#include "costume/costumenet.h"
#include "costume/costumetailor.h"
#include "entity/entclientsvc.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/clientcomm.h"
#include "protocol/economycmds.h"
#include "protocol/mapcmds.h"
#include "renderer/texlib.h"
#include "support/packetcopy.h"
#include "textparser/parserread.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

using powercusttest::PowerCustFixture;

// Function-local storage, because the chat hook installed in SetUp is a lambda that captures
// nothing and needs somewhere fixed to append. It outlives a single test, so SetUp clears it.
std::vector<std::string>& chatLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Bit 1 stands for a free session, 2 for a coupon and 4 for half price, the same sum the payment
// test further down builds. At half price the coupon makes no difference: 4 and 6 both start in
// state 8, 5 and 7 both in state 9.
TEST(TailorPayment, TheFirstStateComesFromThreeBits) {
    const int expected[8] = {0, 1, 3, 5, 8, 9, 8, 9};
    for (int bits = 0; bits < 8; ++bits) EXPECT_EQ(tailorFirstPaymentState(bits), expected[bits]) << bits;
}

// Walks each cycle through the table's next field. The last entry of a cycle repeats its start, so
// a row also proves that the switch comes round again: 5, 6, 7 and back to 5.
TEST(TailorPayment, TheSwitchCyclesAndEachStateHasItsDiscount) {
    // The three vectors run in step: discounts[i] and waived[i] belong to the state in cycle[i]. A
    // new state has to be added to all of them.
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
            // Discount and waiver are separate answers. State 10 still reports 50 per cent while
            // its freeUsed is set, and it is the waiver that brings the charge down to nothing.
            EXPECT_EQ(tailorDiscountFor(state, c.half), c.discounts[i]);
            EXPECT_EQ(tailorPaymentRow(state).freeUsed, c.waived[i]);
            state = tailorPaymentRow(state).next;
        }
    }
    // A null label goes with a state that has nothing to switch to; state 0 leads back to itself.
    // Elsewhere the label names the choice the next click brings, not the present one: state 5
    // offers the coupon because its next state, 6, is the one with 25 per cent off.
    EXPECT_EQ(tailorPaymentRow(0).switchLabel, nullptr);
    EXPECT_STREQ(tailorPaymentRow(5).switchLabel, "UseCouponString");
    EXPECT_STREQ(tailorPaymentRow(6).switchLabel, "UseFreeToken");
    EXPECT_STREQ(tailorPaymentRow(7).switchLabel, "PayFullCost");
}

// Golden values of truncate((100 - d) x 0.01 x T) in single precision.
TEST(TailorPayment, TheDiscountedCostIsTruncatedInSinglePrecision) {
    // Rows with a fraction tell truncation from rounding: 1001 at 25 is 750.75 and gives 750, 999
    // at 50 is 499.5 and gives 499. The row 1000 at 25 lands exactly on 750, so a factor slightly
    // under 0.75 could show up there as 749.
    struct Case {
        int total, discount, final;
    } cases[] = {
        {1001, 25, 750}, {1000, 25, 750}, {1001, 50, 500}, {999, 50, 499}, {3, 25, 2},
        {100, 0, 100},   {0, 25, 0},      {123457, 25, 92592}, {7, 50, 3}, {2147483, 25, 1610612},
    };
    for (const Case& c : cases) EXPECT_EQ(tailorDiscounted(c.total, c.discount), c.final) << c.total << " " << c.discount;
}

// The first amount already contains the second, and the third contains the fourth. On the tailor's
// screen 400 with an entry fee of 100 is shown as 100 + 300, then 60 for powers, 460 in all. On
// the other screen the 60 is split instead, into 20 and 40.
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
    // 460 at 25 per cent off is 345. A discount alone selects layout 2.
    EXPECT_EQ(p.final, 345);
    EXPECT_EQ(p.layout, 2);
    // The waiver wins over the discount: with 25 per cent and a used free session together the
    // layout is 1, not 2.
    EXPECT_EQ(tailorComputeFee(400, 100, 0, 0, true, 25, true).layout, 1);
}

// The values fit a target yaw of 10 and a limit of 5 degrees for a time step of 1. From 40 the way
// is 30 degrees down, so the step is -5; from 8 only 2 degrees are left, so the step is those 2
// and the running flag drops.
TEST(TailorPayment, TheTurnInTakesTheShorterWayAndStopsOnTheYaw) {
    bool running = true;
    EXPECT_FLOAT_EQ(tailorTurnStep(0, 1, &running), 5);
    EXPECT_TRUE(running);
    EXPECT_FLOAT_EQ(tailorTurnStep(350, 1, &running), 5);  // 20 degrees the short way
    EXPECT_FLOAT_EQ(tailorTurnStep(40, 1, &running), -5);
    EXPECT_FLOAT_EQ(tailorTurnStep(8, 1, &running), 2);
    EXPECT_FALSE(running);
}

// Gives the tests a small price table, pricing hooks that read the running session, and a chat
// service that records its lines. These are program-wide globals, so what SetUp installs TearDown
// has to take out again, or later tests would see it.
class TailorSessionTest : public PowerCustFixture {
protected:
    void SetUp() override {
        PowerCustFixture::SetUp();
        // The cost list is global, so it is emptied before parsing to keep entries from another
        // test out of it.
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        // The numbers the tests below count on: EntryFee 100, UpperSubCost 20 for a changed
        // upper-body part, and UpperCost 225, which a body type change takes four times. Changing
        // one here changes the expected fees, charges and labels.
        ASSERT_TRUE(ParserReadText(
            "TailorCostSet\n MinLevel 1\n MaxLevel 50\n EntryFee 100\n HeadCost 40\n HeadSubCost 10\n"
            " UpperCost 225\n UpperSubCost 20\n LowerCost 50\n LoserSubCost 15\nEnd\n",
            ParseTailorCostList, &g_TailorCosts));
        // The cache is reset whenever the table changes, here and in TearDown, so that no price
        // worked out from the former table survives.
        costume_TailorResetCache();
        // Starts from the hooks already installed and replaces only two. Both look the session up
        // at the time of the call, so they stay right when a test ends one session and starts
        // another.
        TailorHooks hooks = costumeTailorHooks();
        hooks.editedSgCostume = [] { return static_cast<const Costume*>(tailorSession().sgVariant); };
        hooks.tailorCostume = [] { return static_cast<const Costume*>(tailorSession().tailored); };
        costumeTailorSetHooks(hooks);
        // The whole service table is copied and only systemMessage replaced; TearDown puts the
        // saved copy back.
        savedChat_ = svcChat();
        ChatServices chat = savedChat_;
        chat.systemMessage = [](const char* text, int) { chatLines().emplace_back(text); };
        svcSetChat(chat);
        chatLines().clear();
        tailorResetForTests();
        economyCmdsResetForTests();
        // Starts an empty input packet, so that sent() finds only commands of this test.
        commNewInputPacket();
        me->dbId = 7;
        // Far more than any fee here, and the round figure from which the tests read the charge as
        // a difference.
        me->pchar->influence = 100000;
        // The slot's costume as the menus dress it: no change until the editor makes one.
        costumeMenuFollowBodyType(me, true);
        menu(MENU_TAILOR);
    }
    void TearDown() override {
        // The session ends first, while the hooks, the price table and the fixture's entity it
        // works with are still in place. A test may therefore stop with its session running.
        if (tailorSessionActive()) tailorSessionEnd(true);
        tailorResetForTests();
        economyCmdsResetForTests();
        commNewInputPacket();
        svcSetChat(savedChat_);
        costumeTailorSetHooks(TailorHooks{});
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        costume_TailorResetCache();
        // Global editor state which several tests set by hand; left on, it would make the next
        // test look like a body change visit.
        creation().bodyEditMode = 0;
        PowerCustFixture::TearDown();
    }
    // SERVER_TAILOR_OPEN as the map server sends it.
    static void open(uint32_t freeSessions, bool bodyChange, bool half, bool allowed) {
        // The handler must be installed before it is looked up below. Going through a packet
        // instead of setting the session's fields also tests the wire order: 32 bits of free
        // sessions, then one bit each for body change, half price and allowed.
        economyCmdsInstallHandlers();
        Packet* out = pktCreate(__FILE__, __LINE__);
        pktSendBits(out, 32, freeSessions);
        pktSendBits(out, 1, bodyChange);
        pktSendBits(out, 1, half);
        pktSendBits(out, 1, allowed);
        // What was written has to be turned into a packet that can be read. Both packets belong to
        // this function, which frees them after the handler has run.
        Packet* in = vtrtest::receivedCopy(out);
        commGameCmdHandler(SERVER_TAILOR_OPEN)(in, SERVER_TAILOR_OPEN);
        pktFree(in);
        pktFree(out);
    }
    // Returns the commands sent since the last call and starts afresh. Some tests call it just to
    // throw away what a step has sent, so that the next check sees its own commands only.
    static std::vector<std::string> sent() { return tailortest::sentCommands(); }
    // Another chest texture: one upper-body part priced (20) and the entry fee (100).
    static void changeUpperBody() {
        // Works on the session's tailored copy, so a session has to be running. The region name is
        // set as well because prices are asked for by region.
        Costume* c = tailorSession().tailored;
        const int chest = bodyPartIndexFromName("Chest");
        costume_SetPartTex1("Veraviri_Dots", c, chest);
        c->parts[chest]->regionName = stringCacheAdd("Upper Body");
    }
    static std::string chestTexture(const Costume* c) { return tailortest::chestTexture(c); }
    ChatServices savedChat_{};
};

// The entry fee is due only together with a change: with none, the fee is 0 although the table
// asks 100, no 76 command goes out and the influence stays as it was.
TEST_F(TailorSessionTest, ASessionWithoutChangeShowsNoFeeAndSendsOnlyTheColourCodes) {
    open(0, false, false, false);
    tailorSessionStart(false);
    ASSERT_TRUE(tailorSessionActive());
    // The session edits a copy and dresses the player in it; the slot's own costume must not be
    // the object being edited.
    EXPECT_NE(tailorSession().tailored, costume);
    EXPECT_EQ(me->costume, tailorSession().tailored);
    // The payment state is applied before the fee is drawn, so that the line shows the price under
    // the chosen payment.
    tailorPaymentApply();
    EXPECT_EQ(tailorDrawFee(me, 1, 1), 0);
    EXPECT_FALSE(tailorSession().costFlag);
    tailorFinish();
    EXPECT_EQ(sent(), (std::vector<std::string>{"73 1 55555555 55555555 55555555 55555555 55555555 55555555 0"}));
    EXPECT_EQ(me->pchar->influence, 100000);
}

TEST_F(TailorSessionTest, TheSessionRaisesTheTextureCounterOnceAndItsEndStopsTheBodyChangeEffect) {
    // Static so that the lambda, which captures nothing, can reach it. It keeps its contents if
    // the test is run again in the same process, hence the clear.
    static std::vector<int> deleted;
    deleted.clear();
    // Restored by the last line of the test. The checks in between are EXPECT, which do not return
    // early, so that line is reached even when one fails.
    const EntFxServices saved = entSvcFx();
    EntFxServices fx = saved;
    fx.fxDelete = [](int handle, bool) { deleted.push_back(handle); };
    entSvcSetFx(fx);
    open(0, true, false, false);
    const int foreground = texForegroundCount();
    tailorSessionStart(false);
    // Starting an already active session must change nothing. A second raise would leave the
    // counter one too high after the single end below.
    tailorSessionStart(false);
    EXPECT_EQ(texForegroundCount(), foreground + 1) << "raised once for the session";
    // Any handle other than 0 will do. Ending the session hands it to fxDelete and then zeroes it,
    // which is why the second session's end deletes nothing.
    genderScreen().effect = 41;
    tailorSessionEnd(true);
    EXPECT_EQ(texForegroundCount(), foreground);
    EXPECT_EQ(deleted, std::vector<int>{41});
    EXPECT_EQ(genderScreen().effect, 0);
    tailorSessionStart(false);
    tailorSessionEnd(true);
    EXPECT_EQ(deleted.size(), 1u) << "no effect running: nothing to stop";
    entSvcSetFx(saved);
}

TEST_F(TailorSessionTest, FinishingAChangeSendsTheCodesThenTheTailoredCostumeAndCharges) {
    open(0, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    tailorPaymentApply();
    // The value returned by the drawing is kept, since finishing must charge exactly what the
    // player was shown.
    const int shown = tailorDrawFee(me, 1, 1);
    EXPECT_EQ(shown, 20 + 100);  // the part and the entry fee
    const std::string chest = chestTexture(tailorSession().tailored);
    EXPECT_NE(chest, chestTexture(costume));
    tailorFinish();
    const std::vector<std::string> got = sent();
    ASSERT_EQ(got.size(), 2u);
    // The colour codes come first and the costume second. In the second command the flags field is
    // 0, for neither a free session nor the coupon was used.
    EXPECT_EQ(got[0].substr(0, 5), "73 1 ");
    EXPECT_EQ(got[1], "76 0 0 " + chest);
    // The client takes the fee off its own figure at once, without waiting for an answer.
    EXPECT_EQ(me->pchar->influence, 100000 - shown);
    tailorSessionEnd(false);
    EXPECT_EQ(me->costume, costume) << "the slot's costume is worn until the server's update";
}

// In the flags, 1 means the free session was used and 2 the coupon. The full price is 20 + 100 =
// 120, so the coupon leaves 90 and half price 60. Half price sets no flag.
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
        // Refilled for each case, so that the charge can be read as the distance from 100000.
        me->pchar->influence = 100000;
        open(c.free, false, c.half, false);
        tailorSessionStart(false);
        // The coupon is put into the session after its start, so the first payment state has to be
        // worked out again here from the same three bits.
        tailorSession().couponHeld = c.coupon;
        tailorSession().payment =
            tailorFirstPaymentState((c.free ? 1 : 0) | (c.coupon ? 2 : 0) | (c.half ? 4 : 0));
        // Does what clicks on the payment switch do: each follows the table's next field. Two
        // clicks from state 5 pass the coupon in 6 and reach the free session in 7.
        for (int i = 0; i < c.clicks; ++i) tailorSession().payment = tailorPaymentRow(tailorSession().payment).next;
        changeUpperBody();
        tailorPaymentApply();
        tailorDrawFee(me, 1, 1);
        tailorFinish();
        // Reading the commands also empties the record, so the next case again finds exactly two.
        const std::vector<std::string> got = sent();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1].substr(0, 6), "76 0 " + std::to_string(c.flags));
        EXPECT_EQ(100000 - me->pchar->influence, c.charged);
        tailorSessionEnd(true);
        costumeMenuFollowBodyType(me, true);  // the menus follow the slot again
    }
}

// The message function takes the price and the influence held. Having exactly the price is enough;
// one less gives a key that depends on the interface skin.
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
    // The skin is global and goes back to 0 for the tests that follow.
    menuMessagesSetUiSkin(0);
    tailorSession().payment = tailorPaymentRow(tailorSession().payment).next;  // 1 -> 2: the free session
    tailorPaymentApply();
    // The same two numbers as before now give no message, so the check also looks at the session's
    // payment state and not only at the amounts.
    EXPECT_EQ(tailorPaymentMessage(final, final - 1), nullptr);
}

// The price here is a flat one: four times UpperCost plus the entry fee, 4 x 225 + 100 = 1000,
// with no part's own price added.
TEST_F(TailorSessionTest, ABodyTypeChangeCostsFourUpperBodiesAndTheFeeAndSetsTheGenders) {
    open(0, true, false, false);
    tailorSessionStart(false);
    // Both are set, as the body screen is not run here: the mode marks the visit as one with a
    // changed body, and the tailored copy carries the new type.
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
    // The first number after 76 is 2 here, against 0 in the tests where the body type stays.
    EXPECT_EQ(got[1].substr(0, 6), "76 2 0");
    // Finishing sets both genders on the player at once, in the client, along with sending the
    // command.
    EXPECT_EQ(me->gender, 3);
    EXPECT_EQ(me->nameGender, 3);
}

TEST_F(TailorSessionTest, ALockedCostumeSendsNothingButSaysSoAndTheSessionEnds) {
    open(0, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    tailorPaymentApply();
    tailorDrawFee(me, 1, 1);
    // The lock comes after the fee was drawn, so it is tailorFinish itself that has to notice it.
    // It then leaves out the 76 command and the charge, and says why in the chat.
    me->pl->costumeChangeBlocked = 1;
    tailorFinish();
    const std::vector<std::string> got = sent();
    ASSERT_EQ(got.size(), 1u) << "the colour codes only";
    EXPECT_EQ(got[0].substr(0, 2), "73");
    EXPECT_EQ(chatLines(), (std::vector<std::string>{"CostumeCannotChange"}));
    EXPECT_EQ(me->pchar->influence, 100000);
    // A refused finish does not leave the player in the edited copy: ending the session still
    // brings back the slot's costume.
    tailorSessionEnd(false);
    EXPECT_FALSE(tailorSessionActive());
    EXPECT_EQ(me->costume, costume);
}

TEST_F(TailorSessionTest, TheFeeLineLayoutsPlaceTheirItems) {
    open(2, false, false, false);
    tailorSessionStart(false);
    changeUpperBody();
    // Finds a text by its message key, which is what gets printed here, and gives the x of the
    // first match. A missing text gives -1, which no expected position equals.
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
    // States 1 and 2 use the plain and the free-session layout. Both keep the first summand at x
    // 300; only the total and the text after it change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        tailorSession().payment = c.payment;
        tailorPaymentApply();
        // Cleared before each drawing because xOf takes the first match and would otherwise find
        // the text of the previous layout.
        uitest::artBook().printed.clear();
        tailorDrawFee(me, 1, 1);
        EXPECT_FLOAT_EQ(xOf(c.total), c.totalX);
        EXPECT_FLOAT_EQ(xOf(c.extra), c.extraX);
        EXPECT_FLOAT_EQ(xOf("FeeString"), 300);
    }
    // The visit was opened without half price, so it is switched on in the session by hand to go
    // with state 8. The discount layout moves the summands left to 250, which makes room for the
    // discount and final cost columns.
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
    // The first two differ in the argument of tailorSessionEnd, which is true for staying. The
    // third finishes first and then ends like the first.
    const char* ways[] = {"end", "end staying", "finish"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        tailorSessionStart(false);
        changeUpperBody();
        ASSERT_NE(me->costume, costume);
        // Made a std::string so that == compares the characters; on two const char pointers it
        // would compare addresses.
        const std::string way_ = way;
        if (way_ == "finish") tailorFinish();
        tailorSessionEnd(way_ == "end staying");
        EXPECT_FALSE(tailorSessionActive());
        EXPECT_EQ(me->costume, costume);
        // The power customisation goes the same way as the costume: the edit copy is gone and the
        // player has the original list again.
        EXPECT_EQ(powerCustEdit().editCopy, nullptr);
        EXPECT_EQ(me->powerCust, list_);
        // Drops the commands of this round, then sets the menu again, so that each way out starts
        // from the tailor.
        sent();
        menu(MENU_TAILOR);
    }
}

TEST_F(TailorSessionTest, ABodyChangeVisitThatEndsWithoutPayingGivesTheSlotItsCostumeBack) {
    open(0, true, false, false);
    menu(MENU_BODY);
    // Replaces the costume in slot 0 by a copy. The tailor session that follows starts on that
    // copy, so its end has to put back both the slot's pointer and the costume worn.
    bodyEditStart();
    Costume* copy = me->pl->costumes[0];
    ASSERT_NE(copy, costume) << "the body screen edits a copy in the slot";
    menu(MENU_TAILOR);
    tailorSessionStart(false);
    tailorSessionEnd(false);
    EXPECT_EQ(me->pl->costumes[0], costume);
    EXPECT_EQ(me->costume, costume);
}

TEST_F(TailorSessionTest, BackOnTheClassicBodyStepOfABodyChangeEndsTheVisit) {
    open(0, true, false, false);
    menu(MENU_TAILOR);
    tailorSessionStart(false);
    // Body editing is on but no body type has been changed yet; this is the state in which Back
    // has nothing to keep.
    creation().bodyEditMode = kBodyEditOn;
    menu(MENU_GENDER);
    genderMenu();  // the kept-costume session starts and the frame ends
    ASSERT_NE(me->pl->costumes[0], costume);
    genderBack();
    // Back here closes the whole visit and not just one step: the session, the edit mode and the
    // menu all go, and the game is requested.
    EXPECT_FALSE(tailorSessionActive());
    EXPECT_EQ(creation().bodyEditMode, kBodyEditOff);
    EXPECT_EQ(menuRequested(), MENU_GAME);
    EXPECT_EQ(me->pl->costumes[0], costume) << "the slot has its own costume back";
}

// The label prints the region's price and also returns it. The entry fee is not part of it: a
// changed upper body shows 20, not 120. A price of zero is white, anything above it red.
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

// Going back to the choice the session began with must also undo a recolouring, or the part would
// still differ from the start. The function acts only while currentInfo equals tailorStartInfo;
// one index further it returns false.
TEST_F(TailorSessionTest, SteppingBackToTheStartChoiceRestoresItsColours) {
    open(0, false, false, false);
    tailorSessionStart(false);
    CostumeGeoSet* geo = geoSet(editortest::kUpper, region(editortest::kUpper)->currentBoneSet, 0);
    ASSERT_NE(geo, nullptr);
    const int slot = bodyPartIndexFromName(geo->bodyPartName);
    CostumePart* p = tailorSession().tailored->parts[slot];
    // Read before the colour is overwritten, as it is the value the restore has to bring back.
    const uint32_t start = p->color[0];
    p->color[0] = 0xFF123456u;
    geo->currentInfo = geo->tailorStartInfo;
    EXPECT_TRUE(tailorSelectStartChoice(geo, 2));
    EXPECT_EQ(tailorSession().tailored->parts[slot]->color[0], start);
    geo->currentInfo = geo->tailorStartInfo + 1;
    EXPECT_FALSE(tailorSelectStartChoice(geo, 2));
}


// The screen itself: frames of MENU_TAILOR with the pointer at rest, or one click at (x, y).
class TailorScreenTest : public TailorSessionTest {
protected:
    void SetUp() override {
        TailorSessionTest::SetUp();
        // Both the present and the last tab mode are set, so that the screen opens in edit mode
        // and does not see a change of tab.
        creationNavMode = creationLastTabMode = kNavEdit;
        open(0, false, false, false);
        // The slot's costume as the menus build it, so that only the test's steps are changes.
        ASSERT_EQ(me->costume, costume);
        costumeMenuFollowBodyType(me, true);
        costumeMenuRefreshParts(false);
    }
    void TearDown() override {
        // Set by the chooser test, which ends with a supergroup still in place.
        me->supergroupId = 0;
        TailorSessionTest::TearDown();
    }
    // Runs whole frames, the menu and then its tidying up. A click is given in the first frame
    // only; in the rest the pointer stays at the same place with no button. The first frame also
    // starts the session, so the tests need not do it.
    static void frames(int count, int x = 5, int y = 5, bool click = false) {
        for (int i = 0; i < count; ++i) {
            pointer(x, y, click && i == 0);
            tailorMenu(false);
            creationFrameTidy();
        }
    }
    // The chest's geo set in the upper body's current bone set.
    CostumeGeoSet* chestGeo() {
        // Gives null when the bone set has no chest, so callers check the result. The name is
        // tested for null before the comparison because a std::string cannot be built from a null
        // pointer.
        CostumeRegion* upper = region(editortest::kUpper);
        CostumeBoneSet* bone = upper->boneSets[upper->currentBoneSet];
        for (int g = 0; g < eaSize(&bone->geo); ++g)
            if (bone->geo[g]->bodyPartName && std::string(bone->geo[g]->bodyPartName) == "Chest") return bone->geo[g];
        return nullptr;
    }
    // The positions are compared exactly, so x must be the very column the screen prints at.
    static std::vector<uitest::PrintedText> printedAt(float x) {
        std::vector<uitest::PrintedText> out;
        for (const auto& p : uitest::artBook().printed)
            if (p.x == x) out.push_back(p);
        return out;
    }
};

// Compares the session's start part with the tailored one. Another texture or another body set
// costs UpperSubCost, 20. Two differences are free: the sets "weapons" and "Veraviri Weapons"
// count as the same, and a mask geometry costs nothing even when the set differs.
TEST_F(TailorScreenTest, EachChoiceIsPricedAgainstTheSlotsTailorStartPart) {
    frames(1);
    ASSERT_TRUE(tailorSessionActive());
    CostumeGeoSet* geo = chestGeo();
    ASSERT_NE(geo, nullptr);
    const int chest = bodyPartIndexFromName("Chest");
    CostumePart* was = tailorSession().start->parts[chest];
    CostumePart* now = tailorSession().tailored->parts[chest];
    now->regionName = stringCacheAdd("Upper Body");
    struct Case {
        const char* name;
        const char *startSet, *nowSet, *startGeo, *nowGeo, *nowTex;
        const char* label;
        uint32_t colour;
    } cases[] = {
        {"unchanged", "Tights", "Tights", "Veraviri_Shirt", "Veraviri_Shirt", nullptr, "(+0)", 0xFFFFFFFFu},
        {"another texture", "Tights", "Tights", "Veraviri_Shirt", "Veraviri_Shirt", "Veraviri_Dots", "(+20)", 0xFF0000FFu},
        {"the weapons pair", "weapons", "Veraviri Weapons", "Veraviri_Shirt", "Veraviri_Shirt", nullptr, "(+0)",
         0xFFFFFFFFu},
        {"another body set", "Tights", "Jackets", "Veraviri_Shirt", "Veraviri_Shirt", nullptr, "(+20)", 0xFF0000FFu},
        {"a mask geometry", "Tights", "Jackets", "Veraviri_Mask", "Veraviri_Mask", nullptr, "(+0)", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        was->bodySetName = stringCacheAdd(c.startSet);
        now->bodySetName = stringCacheAdd(c.nowSet);
        was->geometry = stringCacheAdd(c.startGeo);
        now->geometry = stringCacheAdd(c.nowGeo);
        // A case without a texture takes the start's, and the second texture is always made equal.
        // This undoes the previous case, so that only the named difference is priced.
        now->texture1 = c.nowTex ? stringCacheAdd(c.nowTex) : was->texture1;
        now->texture2 = was->texture2;
        uitest::artBook().printed.clear();
        const int cost = tailorPartCostLabel(me, geo, 300, 200);
        ASSERT_EQ(uitest::artBook().printed.size(), 1u);
        EXPECT_EQ(uitest::artBook().printed[0].text, c.label);
        EXPECT_EQ(uitest::artBook().printed[0].top, c.colour);
        // The returned cost and the printed label must agree, because callers use the number and
        // the player sees the text.
        EXPECT_EQ("(+" + std::to_string(cost) + ")", c.label);
    }
}

TEST_F(TailorScreenTest, TheOpenRegionShowsItsPricesAndItsResetButtonPutsItBack) {
    frames(1);
    CostumeGeoSet* geo = chestGeo();
    ASSERT_NE(geo, nullptr);
    const int chest = bodyPartIndexFromName("Chest");
    // The chest's tailor-start choice and colour.
    std::string startTexture = geo->info[geo->tailorStartInfo]->texName1;
    // chestTexture gives the name in lower case, so the menu's name is lowered to match. The cast
    // is needed because tolower is undefined for negative char values.
    for (char& ch : startTexture) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // The part's first spare word holds the colour it had at the session's start; the reset is
    // later checked against it.
    const uint32_t startColour = tailorSession().tailored->parts[chest]->words[0];
    costumeEditor().openRegion = editortest::kUpper;
    geo->isOpen = 1;
    // A step of the chest's choice, as its chooser makes it, and a new colour.
    costumeStepCombined(geo, true);
    costumeMenuRefreshParts(false);
    tailorSession().tailored->parts[chest]->color[0] = 0xFF123456u;
    ASSERT_NE(chestTexture(tailorSession().tailored), startTexture) << "the menu offers a second chest choice";
    ASSERT_NE(geo->currentInfo, geo->tailorStartInfo);
    // Enough frames for the opened region to unfold and show its rows.
    frames(30);
    // The region's header (the list's first red price) and the chest's row, priced at x 300.
    std::vector<uitest::PrintedText> red;
    for (const auto& p : printedAt(300))
        if (p.top == 0xFF0000FFu) red.push_back(p);
    ASSERT_GE(red.size(), 2u);
    // The header stands above its rows, so it is the red price with the smallest y. The click goes
    // a little above that text, at the left where the reset button is.
    float headerY = red[0].y;
    for (const auto& p : red) headerY = std::min(headerY, p.y);
    frames(1, 28, int(headerY - 5), true);
    // The reset has to undo three things: the chooser's index, the part's texture and its colour.
    // Restoring the index alone would leave the player wearing the changed part.
    EXPECT_EQ(geo->currentInfo, geo->tailorStartInfo);
    EXPECT_EQ(chestTexture(tailorSession().tailored), startTexture);
    EXPECT_EQ(tailorSession().tailored->parts[chest]->color[0], startColour);
}

// Without a supergroup the chooser offers only the plain costume; with one it offers two.
// Switching closes the open panel first and changes costume when the other panel starts to open.
TEST_F(TailorScreenTest, TheChooserSwitchesAtTheAlternatePanelsClosedEdge) {
    struct Case {
        int supergroup;
        std::vector<std::string> choices;
    } cases[] = {{0, {"CostumeStr"}}, {5, {"CostumeStr", "SuperGroupStr"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supergroup);
        me->supergroupId = c.supergroup;
        frames(1);
        const char* labels[2] = {};
        const int n = costumeTailorChoices(labels);
        EXPECT_EQ(std::vector<std::string>(labels, labels + n), c.choices);
        tailorSessionEnd(true);
        sent();
    }
    me->supergroupId = 5;
    frames(1);
    sent();
    // Kept to show that the variant is a separate costume: the tailored one must be the same
    // object when the player switches back.
    Costume* tailored = tailorSession().tailored;
    ASSERT_TRUE(costumeTailorChoose(1));
    EXPECT_FALSE(costumeTailorChoose(0)) << "locked for three seconds";
    // The normal panel closes first; the variant is worn as the alternate panel opens.
    frames(5);
    EXPECT_EQ(me->costume, tailored);
    EXPECT_GT(costumeScreenState().normalPanelHeight, 0);
    frames(20);
    EXPECT_EQ(tailorSession().sgRow, 1);
    ASSERT_NE(tailorSession().sgVariant, nullptr);
    EXPECT_EQ(me->costume, tailorSession().sgVariant);
    EXPECT_TRUE(costumeScreenState().altPanelOpen);
    // One command for the whole switch, although some twenty-five frames have been run since the
    // choice.
    EXPECT_EQ(sent(), (std::vector<std::string>{"75 0"}));
    // Stands in for waiting out the three seconds; with the lock still set the next choice would
    // be refused.
    costumeScreenState().tailorLockUntil = 0;  // the lock ran out
    ASSERT_TRUE(costumeTailorChoose(0));
    frames(30);
    EXPECT_EQ(tailorSession().sgRow, 0);
    // Going back drops the variant altogether, and the normal panel grows to its full height
    // again.
    EXPECT_EQ(tailorSession().sgVariant, nullptr);
    EXPECT_EQ(me->costume, tailored);
    EXPECT_FALSE(costumeScreenState().altPanelOpen);
    EXPECT_FLOAT_EQ(costumeScreenState().normalPanelHeight, kCostumePanelHeight);
    EXPECT_TRUE(sent().empty()) << "the plain costume sends nothing";
}

// A changed scale is priced at 450, which equals twice the table's UpperCost. Once the body type
// has changed, the panel's header and the price must both be gone.
TEST_F(TailorScreenTest, ScaleControlsAndTheirPriceHideOnceTheBodyTypeChanged) {
    struct Case {
        int bodyEdit;
        bool scaled;
        const char* price;  // at R - 84, or none
    } cases[] = {{kBodyEditOff, false, "(+0)"}, {kBodyEditOff, true, "(+450)"}, {kBodyEditBodyChanged, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bodyEdit) + (c.scaled ? " scaled" : ""));
        frames(1);
        creation().bodyEditMode = c.bodyEdit;
        // Set from the slot's costume each time, so the half step is measured from there and does
        // not add up over the cases.
        tailorSession().tailored->scales[2] = costume->scales[2] + (c.scaled ? 0.5f : 0);
        frames(15);
        const std::vector<uitest::PrintedText> at = printedAt(1024 - 84);
        bool header = false;
        for (const auto& p : uitest::artBook().printed) header = header || p.text == "Scales";
        EXPECT_EQ(header, c.price != nullptr) << "the scale panel's header";
        if (c.price) {
            ASSERT_EQ(at.size(), 1u);
            EXPECT_EQ(at[0].text, c.price);
        } else {
            EXPECT_TRUE(at.empty());
        }
        creation().bodyEditMode = 0;
        tailorSessionEnd(true);
        sent();
    }
}

TEST_F(TailorScreenTest, ThePreviewPlaysTheOpenPartsAnimationElseItStands) {
    // A blank sequencer takes the place of the player's own, so that the states read below were
    // set by the preview. It lives on the stack, so the player's own has to be back before the
    // test returns.
    SeqInst seq{};
    SeqInst* own = me->seq;
    me->seq = &seq;
    frames(1);
    CostumeGeoSet* geo = chestGeo();
    ASSERT_NE(geo, nullptr);
    // The geo set belongs to the shared menus. Its list is kept aside and put back before the one
    // made here is destroyed.
    const char** bits = geo->animBits;
    const char** jump = nullptr;
    eaPush(&jump, "JUMP");
    geo->animBits = jump;
    struct Case {
        bool open;
        const char* on;
        const char* off;
    } cases[] = {{true, "JUMP", "PROFILE"}, {false, "PROFILE", "JUMP"}};
    // The part stays in the open region in both cases; only its own open flag changes. Each frame
    // must also clear the state set by the other case, or the preview would hold both at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        costumeEditor().openRegion = editortest::kUpper;
        geo->isOpen = c.open;
        frames(1);
        EXPECT_TRUE(seqGetState(seq.state, seqGetStateNumberFromName(c.on)));
        EXPECT_FALSE(seqGetState(seq.state, seqGetStateNumberFromName(c.off)));
    }
    geo->animBits = bits;
    eaDestroy(&jump);
    // The session ends while the borrowed sequencer is still attached, and the player's own
    // returns after that.
    tailorSessionEnd(true);
    me->seq = own;
}


// The work is split in two: tailorReselectParts finds the start choice again and raises
// menusReloaded, and the next frame writes the start colours back into the spare words and drops
// the flag. Dropping it keeps later frames from recording again.
TEST_F(TailorScreenTest, AMenuReloadRecordsTheTailorStartAgainAndItsColoursOnce) {
    frames(1);
    CostumeGeoSet* geo = chestGeo();
    ASSERT_NE(geo, nullptr);
    const int start = geo->tailorStartInfo;
    const int chest = bodyPartIndexFromName("Chest");
    // New menus know nothing of the session; the spare words lost the start colours.
    geo->tailorStartInfo = -1;
    tailorSession().tailored->parts[chest]->words[0] = 0;
    tailorReselectParts(me);
    EXPECT_EQ(geo->tailorStartInfo, start);
    EXPECT_TRUE(tailorSession().menusReloaded);
    frames(1);
    EXPECT_FALSE(tailorSession().menusReloaded);
    // The colour comes from the slot's own costume, which the session has not edited, so it is the
    // true start colour even if the tailored part was recoloured.
    EXPECT_EQ(tailorSession().tailored->parts[chest]->words[0], costume->parts[chest]->color[0]);
}

}  // namespace
