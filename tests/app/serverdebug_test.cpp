// The map server's debug data: the items of "ShowBeaconDebugInfo", path recordings, other
// command words, items cut short, and emptying the line list.
#include "app/serverdebug.h"

#include "app/services.h"
#include "net/packet.h"
#include "support/packetcopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds copies of the points by component, because the arrays handed to the double need not
// outlive the call.
struct Mark {
    float start[3], end[3];
    uint32_t rgb;
};
std::vector<Mark> g_marks;
int g_recordings = 0;

class ServerDebug : public ::testing::Test {
protected:
    void SetUp() override {
        svcResetAll();
        beaconDebugLinesClear();
        g_marks.clear();
        g_recordings = 0;
        DevToolsServices dev{};
        dev.markTrackerAt = [](const Vec3 start, const Vec3 end, uint32_t rgb) {
            g_marks.push_back({{start[0], start[1], start[2]}, {end[0], end[1], end[2]}, rgb});
        };
        // Reads the eight bits that the recordings test sends after its command word, as a real
        // receiver would consume its payload.
        dev.aStarRecordingReceive = [](Packet* packet) {
            ++g_recordings;
            pktGetBits(packet, 8);
        };
        svcSetDevTools(dev);
        // Read before the first packet is created, so TearDown can tell a packet layer that was
        // already up from one started during the test, and shuts down only the latter.
        packetsStarted = packetIsStarted();
        out = pktCreate(__FILE__, __LINE__);
    }
    void TearDown() override {
        pktFree(out);
        // Later tests of the program start the packet layer with settings of their own.
        if (!packetsStarted) packetShutdown();
        beaconDebugLinesClear();
        svcResetAll();
    }
    void vec(float x, float y, float z) {
        pktSendF32(out, x);
        pktSendF32(out, y);
        pktSendF32(out, z);
    }
    void receive() {
        // The command is read from a copy, which is freed here; out stays with the fixture until
        // TearDown or a test replaces it.
        Packet* in = vtrtest::receivedCopy(out);
        commReceiveDebugCmd(in);
        pktFree(in);
    }
    // Writes each line as start-end and two colours in hex without leading zeros, so 0x0000FFFF
    // reads "ffff" and a colour of zero reads "0".
    std::vector<std::string> lines() {
        std::vector<std::string> text;
        for (int i = 0; i < beaconDebugLineCount(); ++i) {
            const BeaconDebugLine* l = beaconDebugLines()[i];
            char buf[160];
            std::snprintf(buf, sizeof buf, "%g,%g,%g-%g,%g,%g %x %x", l->start[0], l->start[1], l->start[2], l->end[0],
                          l->end[1], l->end[2], l->startColor, l->endColor);
            text.push_back(buf);
        }
        return text;
    }
    Packet* out = nullptr;
    bool packetsStarted = false;
};

TEST_F(ServerDebug, BeaconItemsBecomeLinesSignsAndTrackerMarks) {
    // Sent in lower case here and in mixed case in the last test: the word matches either way.
    pktSendString(out, "showbeacondebuginfo");
    // Each item opens with its kind: 1 is a line, 2 a sign, 0 a tracker mark. The fields after it
    // depend on that kind, so the order of the sends is the format.
    pktSendBitsPack(out, 2, 1);  // a line in one colour
    vec(1, 2, 3);
    vec(4, 5, 6);
    pktSendBits(out, 32, 0xFF00FF00u);
    // A clear bit means no second colour follows, and the end point takes the first: ff00ff00
    // appears twice in the expected text.
    pktSendBits(out, 1, 0);
    pktSendBitsPack(out, 2, 1);  // a line fading to a second colour
    vec(0, 0, 0);
    vec(1, 1, 1);
    pktSendBits(out, 32, 0x11111111u);
    pktSendBits(out, 1, 1);
    pktSendBits(out, 32, 0x22222222u);
    pktSendBitsPack(out, 2, 2);  // a sign without a colour
    vec(10, 20, 30);
    pktSendBits(out, 1, 0);
    pktSendBitsPack(out, 2, 0);  // a tracker mark
    vec(7, 8, 9);
    pktSendBits(out, 32, 0xAB123456u);
    receive();
    // The sign at 10,20,30 becomes three lines: a post from y 18 to 19.8, that is from 2 below the
    // point to 0.2 below it, and two short strokes at its foot that meet at 10.1,18.2. Without a
    // colour they come out as 0.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "1,2,3-4,5,6 ff00ff00 ff00ff00",
                           "0,0,0-1,1,1 11111111 22222222",
                           "10,18,30-10,19.8,30 0 0",
                           "10,18,30-10.1,18.2,30 0 0",
                           "10,18.2,30-10.1,18.2,30 0 0",
                       }));
    ASSERT_EQ(g_marks.size(), 1u);
    // The top byte of the sent colour is dropped: 0xAB123456 arrives as 0x123456.
    EXPECT_EQ(g_marks[0].rgb, 0x123456u);
    EXPECT_FLOAT_EQ(g_marks[0].start[1], 8);
    // The mark runs 5 units straight up from its point, from y 8 to 13, with x unchanged.
    EXPECT_FLOAT_EQ(g_marks[0].end[1], 13);
    EXPECT_FLOAT_EQ(g_marks[0].end[0], 7);

    beaconDebugLinesClear();
    EXPECT_EQ(beaconDebugLineCount(), 0);
}

TEST_F(ServerDebug, OtherWordsReadNothingFurtherAndRecordingsGoToTheDevTools) {
    // One letter more than the known word. The command must match as a whole, so the complete sign
    // behind it gives no lines.
    pktSendString(out, "ShowBeaconDebugInfoX");
    pktSendBitsPack(out, 2, 2);
    vec(1, 1, 1);
    pktSendBits(out, 1, 0);
    receive();
    EXPECT_EQ(beaconDebugLineCount(), 0);
    EXPECT_EQ(g_recordings, 0);

    // A fresh packet is needed, since the old one still begins with the first command word.
    pktFree(out);
    out = pktCreate(__FILE__, __LINE__);
    pktSendString(out, "ASTARRECORDING");
    pktSendBits(out, 8, 5);
    receive();
    EXPECT_EQ(g_recordings, 1);
    EXPECT_EQ(beaconDebugLineCount(), 0);
}

TEST_F(ServerDebug, AnItemCutShortIsDroppedAndWhatCameBeforeItStays) {
    pktSendString(out, "ShowBeaconDebugInfo");
    pktSendBitsPack(out, 2, 2);
    vec(0, 0, 0);
    pktSendBits(out, 1, 1);
    pktSendBits(out, 32, 0x0000FFFFu);
    pktSendBitsPack(out, 2, 1);
    vec(1, 2, 3);  // the end point and colour never come
    receive();
    // The three lines are those of the complete sign; the unfinished line item adds none, not even
    // one with a zero end point.
    EXPECT_EQ(beaconDebugLineCount(), 3);
    for (const std::string& l : lines()) EXPECT_NE(l.find(" ffff ffff"), std::string::npos) << l;
}

}  // namespace
