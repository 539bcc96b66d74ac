// The costume slot window's emote list as the server sends it, and the console line a slot click
// builds from it.
#include "economy/costumeselect.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

using Pairs = std::vector<std::pair<const char*, const char*>>;

class CostumeSelect : public ::testing::Test {
protected:
    void SetUp() override {
        packetStartup(0);
        costumeSelectResetForTests();
    }
    void TearDown() override { costumeSelectResetForTests(); }

    // The pairs, then the terminator unless cut.
    static void receive(const Pairs& pairs, bool terminated = true) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        for (const auto& [emote, extra] : pairs) {
            pktSendString(out, emote);
            pktSendString(out, extra);
        }
        if (terminated) {
            pktSendString(out, "@");
            pktSendString(out, "");
        }
        Packet* in = vtrtest::receivedCopy(out);
        costumeSelectReceiveNames(in, 187);
        pktFree(in);
        pktFree(out);
    }
};

// Without pairs the list stays empty, without even the entry for no emote, and the line is the
// plain cc command.
TEST_F(CostumeSelect, TerminatorOnlyLeavesNoChoiceAndSendsPlainChange) {
    receive({});
    EXPECT_TRUE(costumeSelectState()->emotes.empty());
    EXPECT_FALSE(costumeSelectState()->ready);
    EXPECT_EQ(costumeSelectLine(3), "cc 3");
}

// Entry 0, with code x, means no emote, so two pairs give three entries. Selection 0 gives the
// plain cc line, and selection 2 names emotes[2] in a cce line.
TEST_F(CostumeSelect, TwoEmotesGiveThreeEntriesNoneFirst) {
    receive({{"EmoteSpin", "a"}, {"EmoteFlash", "b"}});
    const CostumeSelectState* s = costumeSelectState();
    ASSERT_EQ(s->emotes.size(), 3u);
    EXPECT_EQ(s->emotes[0].code, "x");
    EXPECT_EQ(s->emotes[2].code, "EmoteFlash");
    EXPECT_EQ(s->emotes[2].extra, "b");
    EXPECT_TRUE(s->ready);
    EXPECT_EQ(costumeSelectLine(1), "cc 1");
    costumeSelectState()->selected = 2;
    EXPECT_EQ(costumeSelectLine(1), "cce 1 \"EmoteFlash\"");
    // A list of another length resets the selection.
    costumeSelectState()->emotes.clear();
    // One pair makes entries 0 and 1. The earlier selection of 2 would point past them, so it goes
    // back to 0.
    receive({{"EmoteSpin", ""}});
    EXPECT_EQ(costumeSelectState()->selected, 0);
}

TEST_F(CostumeSelect, ShortPacketEndsTheListAtItsEnd) {
    receive({{"EmoteSpin", ""}, {"EmoteFlash", ""}}, false);
    EXPECT_EQ(costumeSelectState()->emotes.size(), 3u);
}

TEST_F(CostumeSelect, EmoteCodeCannotEndItsQuotedWord) {
    receive({{"Wave\" $$ quit", ""}});
    costumeSelectState()->selected = 1;
    const std::string line = costumeSelectLine(0);
    // The start of the line up to its opening quote takes 7 characters, so the search from index 7
    // begins inside the word. The next quote has to be the line's last character; an earlier one
    // would let the rest of the emote code run as console text.
    EXPECT_EQ(line.rfind("cce 0 \"", 0), 0u);
    EXPECT_EQ(line.find('"', 7), line.size() - 1) << line;
}

}  // namespace
