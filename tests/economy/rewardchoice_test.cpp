// The reward choice window: offers read by the protocol (129) reach the window through the
// arrival member; rows keep the server's indexes, Accept sends the selected one (95), a new
// offer starts unselected, unknown keys show as text, the window grows to 500, and declining
// asks before running "clearRewardChoice".
#include <gtest/gtest.h>

#include "../widgets/widgetfixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/keybind.h"
#include "core/language/msgstore.h"
#include "economy/rewardchoice.h"
#include "font/smf.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "support/gamecmdreceive.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// One slot of an offer. When present is false, write sends nothing but that flag, so disabled and
// key are ignored.
struct Entry {
    bool present;
    bool disabled;
    std::string key;
};

// SetUp builds a message store, a recording console and a fresh input packet around each test;
// TearDown takes them down again, so neither an offer nor a queued dialog passes from one test to
// the next.
class RewardChoiceWindow : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        scrollBarResetArtForTests();
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        // Just these three keys have a translation. Button keys such as "AcceptReward" are left
        // out, which is why the tests look for the bare key among the printed texts.
        msLoadFromMemory(store_, "\"RewardShield\" \"Take the shield\"\n\"RewardCape\" \"Take the cape\"\n"
                                 "\"PickOne\" \"Pick one reward\"\n");
        localizedSetMainStore(store_);
        lines_.clear();
        // Console commands land in lines_, so a test can tell whether declining ran anything.
        keybind_pushProfile(widgettest::consoleRecorder(&lines_));
        packetStartup(0);
        commNewInputPacket();
        // Kept so that TearDown can put back the services that the empty set below replaces.
        saved_ = commGameCmdServices();
        commSetGameCmdServices(GameCmdServices{});
        economyCmdsInstallHandlers();
        rewardChoiceResetForTests();
        rewardChoiceInstall();
    }
    void TearDown() override {
        dialogClearQueue(0);
        rewardChoiceResetForTests();
        economyCmdsResetForTests();
        commSetGameCmdServices(saved_);
        keybind_popProfile(widgettest::consoleRecorder(nullptr));
        commNewInputPacket();
        // The global pointer is cleared before the store is destroyed; in the other order,
        // localized lookups would be left with a dangling store.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store_);
        scrollBarResetArtForTests();
        GameWindowsFixture::TearDown();
    }
    // One offer as the map server writes it, then the end of the commands.
    static void write(Packet* p, const char* description, bool mustChoose, const std::vector<Entry>& entries) {
        pktSendBitsPack(p, 1, SERVER_SEND_REWARD_CHOICE);
        pktSendString(p, description);
        pktSendBits(p, 1, mustChoose ? 1 : 0);
        // The 3 is a packing width and no limit on the count: offers of 40 entries pass through
        // here too.
        pktSendBitsPack(p, 3, uint32_t(entries.size()));
        for (const Entry& e : entries) {
            pktSendBits(p, 1, e.present ? 1 : 0);
            // An absent entry ends after its single 0 bit. Sending more would shift the bits of
            // the entries behind it.
            if (!e.present) continue;
            pktSendBits(p, 1, e.disabled ? 1 : 0);
            pktSendString(p, e.key.c_str());
        }
    }
    static bool offer(const char* description, bool mustChoose, const std::vector<Entry>& entries) {
        return vtrtest::receiveGameCommands([&](Packet* p) { write(p, description, mustChoose, entries); });
    }
    static void open(float height = 276) {
        windowSetMode(kWindowRewardChoiceId, kWdwOpen);
        // Scale 1 and a fixed corner at 100, 100 let a test work out screen positions by plain
        // addition.
        windowState(kWindowRewardChoiceId)->base.scale = 1;
        windowSetDims(kWindowRewardChoiceId, 100, 100, 570, height);
    }
    static float height() {
        float x, y, z, w, h, s;
        uint32_t c, b;
        windowGetDims(kWindowRewardChoiceId, &x, &y, &z, &w, &h, &s, &c, &b);
        return h;
    }
    // The rewards sent so far, as (id, index) pairs.
    static std::vector<int> sentIndexes() {
        std::vector<int> out;
        // Reads a copy, so the live input packet is not consumed by the check.
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        // The error flag also ends the loop, so a malformed packet cannot keep it running.
        while (!pktEnd(p) && !p->stream.errorFlags) {
            EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_REWARDCHOICE));
            out.push_back(int(pktGetBitsPack(p, 3)));
        }
        pktFree(p);
        return out;
    }
    // The height an open window takes for an offer of that many rows.
    static float grownHeight(int rows) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(offer("PickOne", false, std::vector<Entry>(size_t(rows), Entry{true, false, "RewardCape"})));
        // 100 is below the smallest height a row can need, so the value read back comes from the
        // window's own growth during the draw.
        open(100);
        rewardChoiceWindow();
        return height();
    }
    // Looks for an exact match in the texts recorded so far. The list builds up across draws, so a
    // caller interested in one draw clears it first.
    static bool printed(const std::string& text) {
        for (const uitest::PrintedText& t : uitest::artBook().printed)
            if (t.text == text) return true;
        return false;
    }
    MessageStore* store_ = nullptr;
    std::vector<std::string> lines_;
    GameCmdServices saved_;
};

// The seeds of fuzz_reward_choice_offers, each read whole here. With VTR_ECONOMY_SEED_DIR set
// they are written to its "reward_choice_offers" folder.
TEST_F(RewardChoiceWindow, TheFuzzSeedsAreReadWhole) {
    struct Seed {
        const char* name;
        const char* description;
        bool mustChoose;
        std::vector<Entry> entries;
    };
    const Seed seeds[] = {
        {"three_second_absent", "PickOne", false, {{true, false, "RewardShield"}, {false, false, ""}, {true, false, "RewardCape"}}},
        {"must_choose_disabled", "PickOne", true, {{true, true, "RewardShield"}, {true, false, "<i>raw</i>"}}},
        {"none_closes", "", false, {}},
        {"forty", "PickOne", false, std::vector<Entry>(40, Entry{true, false, "RewardShield"})},
    };
    const char* dir = std::getenv("VTR_ECONOMY_SEED_DIR");
    for (const Seed& seed : seeds) {
        EXPECT_TRUE(offer(seed.description, seed.mustChoose, seed.entries)) << seed.name;
        // Without the folder variable the test still checks that the seeds are read; it just
        // writes no files.
        if (!dir) continue;
        Packet* p = pktCreate(__FILE__, __LINE__);
        write(p, seed.description, seed.mustChoose, seed.entries);
        // write puts down the offer alone, so the 0 command that ends the list is added here.
        pktSendBitsPack(p, 1, 0);
        // An ofstream creates no folders, so "reward_choice_offers" has to exist already.
        std::ofstream out(std::string(dir) + "/reward_choice_offers/" + seed.name, std::ios::binary);
        // Rounds the bit length up to whole bytes: 17 bits give (17 + 7) / 8 = 3 bytes.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        pktFree(p);
    }
}

TEST_F(RewardChoiceWindow, TheSecondEntryAbsentTheLowerRowSendsTwo) {
    ASSERT_TRUE(offer("PickOne", false, {{true, false, "RewardShield"}, {false, false, ""}, {true, false, "RewardCape"}}));
    const RewardChoiceState& s = rewardChoiceState();
    ASSERT_EQ(s.choices.size(), 3u);
    EXPECT_EQ(s.choices[1].visible, 0);
    EXPECT_EQ(s.choices[2].label, "Take the cape");
    open();
    rewardChoiceWindow();
    // Starts an empty packet, so the indexes read at the end come from the accept calls below.
    commNewInputPacket();
    EXPECT_FALSE(rewardChoiceAccept()) << "nothing chosen yet";
    EXPECT_FALSE(rewardChoiceSelect(1)) << "an absent row cannot be chosen";
    EXPECT_TRUE(rewardChoiceSelect(2));
    EXPECT_TRUE(rewardChoiceAccept());
    EXPECT_EQ(sentIndexes(), std::vector<int>{2});
}

TEST_F(RewardChoiceWindow, APressOnTheLowerRowChoosesItInTheWindow) {
    // The description's and a row's heights from the window's growth.
    const float one = grownHeight(1), step = grownHeight(2) - one;
    // Solves the layout backwards: one row takes d + 33 + u + 8 + 70, and a further row adds u +
    // 18. With heights of 135 and 165, step is 30, u is 12 and d is 12.
    const float u = step - 18, d = one - 33 - u - 8 - 70;
    ASSERT_TRUE(offer("PickOne", false, {{true, false, "RewardShield"}, {false, false, ""}, {true, false, "RewardCape"}}));
    // Measuring left the window at its two-row height, so it is opened again at a known size and
    // place.
    open();
    rewardChoiceWindow();
    // The list starts 33 below the description; the absent row takes no room.
    const int rowY = int(100 + d + 33 + step + (u + 14) / 2);
    // The press is queued first and handled by the draw that follows. With u and d both 12, rowY
    // is 100 + 12 + 33 + 30 + 13 = 188.
    widgettest::mouseFrame(300, rowY, {widgettest::leftEvent(300, rowY, kMouseDown)}, true);
    rewardChoiceWindow();
    // The second visible row reports 2, its place in the offer, and not 1, its place on screen.
    EXPECT_EQ(rewardChoiceState().selected, 2);
}

TEST_F(RewardChoiceWindow, EachOfferStartsWithNothingSelected) {
    ASSERT_TRUE(offer("PickOne", false, {{true, false, "RewardShield"}, {true, false, "RewardCape"}}));
    ASSERT_TRUE(rewardChoiceSelect(1));
    // The same offer again, so the selection has to be dropped even when the rows have not
    // changed.
    ASSERT_TRUE(offer("PickOne", false, {{true, false, "RewardShield"}, {true, false, "RewardCape"}}));
    EXPECT_EQ(rewardChoiceState().selected, -1);
    EXPECT_FALSE(rewardChoiceAccept());
    EXPECT_TRUE(sentIndexes().empty());
}

TEST_F(RewardChoiceWindow, DisabledRowsCannotBeChosenAndAnOfferWithoutEntriesClearsTheWindow) {
    ASSERT_TRUE(offer("PickOne", true, {{true, true, "RewardShield"}, {true, false, "RewardCape"}}));
    // A disabled row is present and holds its index, yet it is refused just like an absent one.
    EXPECT_FALSE(rewardChoiceSelect(0));
    EXPECT_TRUE(rewardChoiceSelect(1));
    EXPECT_TRUE(rewardChoiceState().mustChoose);
    ASSERT_TRUE(offer("", false, {}));
    EXPECT_TRUE(rewardChoiceState().choices.empty());
    EXPECT_EQ(rewardChoiceState().selected, -1);
}

TEST_F(RewardChoiceWindow, UnknownKeysShowAsTheTextTheyAre) {
    ASSERT_TRUE(offer("<b>Pick</b>", false, {{true, false, "<a href='cmd:quit'>Free</a>"}}));
    // A key without a translation becomes the label itself, so markup sent as a key must not
    // survive into text the window draws.
    EXPECT_EQ(rewardChoiceState().choices[0].label.find('<'), std::string::npos) << rewardChoiceState().choices[0].label;
    EXPECT_EQ(rewardChoiceDescriptionText().find('<'), std::string::npos);
    ASSERT_TRUE(offer("PickOne", false, {{true, false, "RewardShield"}}));
    EXPECT_EQ(rewardChoiceDescriptionText(), "Pick one reward");
}

TEST_F(RewardChoiceWindow, AnOfferKeepsItsFirstThirtyTwoEntriesAndReadsTheRest) {
    std::vector<Entry> many(40, Entry{true, false, "RewardShield"});
    // A true result matters here: entries past the kept ones must still be consumed, or their bits
    // would be taken for the next command.
    ASSERT_TRUE(offer("PickOne", false, many));
    EXPECT_EQ(rewardChoiceState().choices.size(), size_t(kRewardChoicesKept));
}

TEST_F(RewardChoiceWindow, TheWindowGrowsWithItsRowsUpToFiveHundred) {
    // Braced initializers run left to right, and each call sends its own offer and reopens the
    // window at 100, so the measurements do not affect one another.
    const float heights[] = {grownHeight(1), grownHeight(2), grownHeight(3), grownHeight(30)};
    // The end of the last row (text + 8), 70 more: at least 33 + 8 + 70 for one row.
    EXPECT_GE(heights[0], 33 + 8 + 70);
    EXPECT_GE(heights[1] - heights[0], 18);
    EXPECT_FLOAT_EQ(heights[2] - heights[1], heights[1] - heights[0]) << "each row adds its text and 18";
    // Thirty rows need at least 111 + 29 * 18 = 633, well past the limit, so the height must stop
    // at the maximum.
    EXPECT_FLOAT_EQ(heights[3], kRewardChoiceMaxHeight);
}

TEST_F(RewardChoiceWindow, MustChooseOffersOnlyAcceptAndDecliningAsksFirst) {
    ASSERT_TRUE(offer("PickOne", true, {{true, false, "RewardShield"}}));
    open();
    // Cleared before each draw, so a text left from an earlier one cannot satisfy or spoil the
    // checks.
    uitest::artBook().printed.clear();
    rewardChoiceWindow();
    EXPECT_TRUE(printed("AcceptReward"));
    EXPECT_FALSE(printed("ChooseNothingString"));
    ASSERT_TRUE(offer("PickOne", false, {{true, false, "RewardShield"}}));
    uitest::artBook().printed.clear();
    rewardChoiceWindow();
    EXPECT_TRUE(printed("ChooseNothingString"));

    // Declining only queues a dialog; the command waits for the answer.
    rewardChoiceDecline();
    ASSERT_EQ(dialogQueueList().size(), 1u);
    Dialog* d = dialogQueueList().front();
    EXPECT_STREQ(d->label1, "IWantSomething");
    dialogAnswer(d, d->onButton1);
    EXPECT_TRUE(lines_.empty()) << "IWantSomething leaves the choice open";
    EXPECT_EQ(rewardChoiceState().choices.size(), 1u);
    rewardChoiceDecline();
    // Fetched again, since the first dialog has been answered and the second decline queued its
    // own.
    d = dialogQueueList().front();
    EXPECT_STREQ(d->label2, "IWantNothing");
    dialogAnswer(d, d->onButton2);
    // Exactly one line: the earlier "IWantSomething" answer added none.
    EXPECT_EQ(lines_, std::vector<std::string>{"clearRewardChoice"});
}

}  // namespace
