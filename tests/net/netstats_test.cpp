// Packet statistics per call site, their file and the recording's clock, the link options of
// new packets and the flags of each protocol version.
#include "net/netstats.h"

#include "net/netlink.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "support/errorcapture.h"
#include "support/netfixtures.h"
#include "support/packetcopy.h"
#include "support/testutil.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Lets a unique_ptr hand its packet back through pktFree, so a packet is returned at the end of
// its scope even when a failed ASSERT leaves the test early.
struct PacketDeleter {
    void operator()(Packet* p) const { pktFree(p); }
};
using PacketPtr = std::unique_ptr<Packet, PacketDeleter>;
// The file and line given here are the creator's and are the same for each packet. The rows of the
// statistics file are keyed by the line of the send instead, which is why the tests note the line
// of each send.
PacketPtr newPacket() { return PacketPtr(pktCreate(__FILE__, __LINE__)); }
// Covers the full written length, so two packets compare equal only when both their length and
// their content agree.
std::string allBits(const PacketPtr& p) { return vtrtest::bitString(p.get(), p->stream.bitLength); }

// Set anew by SetUp from the test's own temporary directory. It ends in a slash because statsPath
// appends the file name directly.
std::string g_folder;

// One line of the statistics file.
struct Row {
    int order = -1;  // its place in the file
    std::vector<long long> values;  // parameter, calls, zeros, bits, small negatives, significant, signed
};

// Gives each test an empty set of records and a folder of its own for the written file. Tests may
// leave a recording running, since TearDown ends it.
class NetStatsTest : public testing::Test {
protected:
    // Packet debugging is switched off because packets made while it is on are typed, and typed
    // packets are not counted. The folder has to be set before the log that uses it is built.
    void SetUp() override {
        packetStartup(kPacketDefaultMaxSize);
        pktSetDebugInfo(0);
        pktStatsClear();
        g_folder = dir_.path() + "/logs/";
        log_ = std::make_unique<vtrtest::PacketsLog>(0, g_folder);
    }
    // A recording left running is ended in its own way: the clock jumps 1000 ahead, well past the
    // longest start of 60, and a tick notices it. Only then does the clock go back. The debug
    // switch is cleared last because the end of a recording can turn it on again.
    void TearDown() override {
        if (pktStatsRecording()) {
            timerSetDebugOffset(1000);
            pktStatsTick();
        }
        timerSetDebugOffset(0);
        pktStatsClear();
        log_.reset();
        pktSetDebugInfo(0);
    }

    std::string statsPath() const { return g_folder + kPktStatsFileName; }

    // The rows of the written file by key.
    std::map<std::string, Row> readRows() const {
        // The result is empty when nothing was written. The text before the first tab is the key,
        // and the remaining cells are numbers; stoll throws on a cell that is not one, which fails
        // the test.
        std::map<std::string, Row> rows;
        std::istringstream in(vtrtest::readFile(statsPath()));
        std::string line;
        for (int order = 0; std::getline(in, line); ++order) {
            std::istringstream fields(line);
            std::string key, field;
            std::getline(fields, key, '\t');
            Row row;
            row.order = order;
            while (std::getline(fields, field, '\t')) row.values.push_back(std::stoll(field));
            // A later row with the same key would replace the earlier one, so the tests give each
            // call site one kind of send.
            rows[key] = row;
        }
        return rows;
    }

    // Must match the first column of the written file, which has the form "file (line)". A change
    // to that format has to be made here as well.
    static std::string keyOf(int line) { return std::string(__FILE__) + " (" + std::to_string(line) + ")"; }

    // Declared before log_ and therefore destroyed after it, so the folder outlives the log.
    vtrtest::TempDir dir_;
    std::unique_ptr<vtrtest::PacketsLog> log_;
};

// Writes the same fields into two packets, one through the public forms and one through the raw
// ones, first without a recording and then with one. Counting must not alter a single bit. A new
// public form needs its pair added here.
TEST_F(NetStatsTest, PublicFormsWriteWhatTheRawOnesWriteWhetherRecordingOrNot) {
    const float v3[3] = {1, 2, 3}, v4[4] = {4, 5, 6, 7};
    Mat4 m;
    identityMat4(m);
    // Puts a translation into the last row, so the matrix is not a plain identity and a lost
    // position would show.
    setVec3(m[3], 1.5f, 2, 3);
    const uint8_t bytes[3] = {1, 2, 3};
    for (int recording : {0, 1}) {
        // Nothing in the loop ends this recording; TearDown does.
        if (recording) pktStatsStart(60);
        PacketPtr pub = newPacket(), raw = newPacket();
        pktSendBits(pub.get(), 7, 99);              pktSendBitsRaw(raw.get(), 7, 99);
        pktSendBitsPack(pub.get(), 2, 1000);        pktSendBitsPackRaw(raw.get(), 2, 1000);
        pktSendBitsArray(pub.get(), 20, bytes);     pktSendBitsArrayRaw(raw.get(), 20, bytes);
        pktSendString(pub.get(), "s");              pktSendStringRaw(raw.get(), "s");
        pktSendStringAligned(pub.get(), "a");       pktSendStringAlignedRaw(raw.get(), "a");
        pktSendF32(pub.get(), 0.75f);               pktSendF32Raw(raw.get(), 0.75f);
        pktSendOptionalF32(pub.get(), 1);           pktSendOptionalF32Raw(raw.get(), 1);
        pktSendOptionalBitsPack(pub.get(), 3);      pktSendOptionalBitsPackRaw(raw.get(), 3);
        pktSendOptional4Bits(pub.get(), 5);         pktSendOptional4BitsRaw(raw.get(), 5);
        pktSendOptionalString(pub.get(), "o");      pktSendOptionalStringRaw(raw.get(), "o");
        pktSendBitsAuto(pub.get(), 77);             pktSendBitsAutoRaw(raw.get(), 77);
        pktSendBitsAuto64(pub.get(), 1ull << 33);   pktSendBitsAuto64Raw(raw.get(), 1ull << 33);
        pktSendVec3(pub.get(), v3);                 pktSendVec3Raw(raw.get(), v3);
        pktSendVec4(pub.get(), v4);                 pktSendVec4Raw(raw.get(), v4);
        pktSendIndexedValue(pub.get(), 9, nullptr); pktSendIndexedValueRaw(raw.get(), 9, nullptr);
        pktSendIndexedString(pub.get(), "i", nullptr); pktSendIndexedStringRaw(raw.get(), "i", nullptr);
        pktSendMat4(pub.get(), m);                  pktSendMat4Raw(raw.get(), m);
        pktSendByteBlock(pub.get(), bytes, 3, 4);   pktSendByteBlockRaw(raw.get(), bytes, 3, 4);
        pktSendZipped(pub.get(), bytes, 3);         pktSendZippedRaw(raw.get(), bytes, 3);
        pktAlignBitsArray(pub.get());               pktAlignBitsArrayRaw(raw.get());
        // Comparing the whole packets once is enough, because a field of a different length shifts
        // all that follow it.
        EXPECT_EQ(allBits(pub), allBits(raw)) << "recording " << recording;
        EXPECT_EQ(pub->stream.errorFlags, kBsErrorNone);
    }
}

TEST_F(NetStatsTest, OneCallSiteKeepsOneRecordWithTheFirstWidth) {
    pktStatsStart(60);
    PacketPtr p = newPacket();
    const int widths[] = {3, 7};
    const uint32_t values[] = {0, 0xFFFFFFFFu};
    int line = 0;
    for (int i = 0; i < 2; ++i) {
        // The send and __LINE__ have to share one source line: that line is the record's key. Both
        // rounds pass through it, so they land in one record, whose parameter stays at the first
        // width, 3, while the bits add up to 3 + 7 = 10. The value 0 counts as one significant
        // bit, and 0xFFFFFFFF as the small negative -1.
        pktSendBits(p.get(), widths[i], values[i]); line = __LINE__;
    }
    pktStatsWrite();
    const auto rows = readRows();
    // Stops here with the file's text when the row is absent, since at() below would throw.
    ASSERT_TRUE(rows.count(keyOf(line))) << vtrtest::readFile(statsPath());
    // parameter, calls, zeros, bits, small negatives, significant bits (1 + 32), signed bits (1 + 1)
    EXPECT_EQ(rows.at(keyOf(line)).values, (std::vector<long long>{3, 2, 1, 10, 1, 33, 2}));
}

TEST_F(NetStatsTest, EachKindMeasuresItsValuesInItsOwnTable) {
    struct Case {
        const char* name;
        // Each lambda keeps its send and its return of __LINE__ on one line, otherwise the key
        // looked up later would name the wrong line.
        std::function<int(Packet*)> send;  // answers the line of its call
        std::vector<long long> values;
    };
    const uint8_t bytes[2] = {1, 2};
    // Two bit counts worked out: 0xFFFFFFFE packed from width 1 tries widths 1, 2, 4, 8, 16 and
    // 32, 63 bits in all. As a 64-bit value -2 goes out as two halves, each with a 2-bit selector
    // and 32 bits, which makes 68. The compression switch writes no bits but still counts as a
    // call.
    const Case cases[] = {
        {"bits", [](Packet* p) { pktSendBits(p, 4, 5); return __LINE__; }, {4, 1, 0, 4, 0, 3, 3}},
        {"pack", [](Packet* p) { pktSendBitsPack(p, 1, 0xFFFFFFFE); return __LINE__; }, {1, 1, 0, 1 + 2 + 4 + 8 + 16 + 32, 1, 32, 2}},
        {"empty string", [](Packet* p) { pktSendString(p, ""); return __LINE__; }, {0, 1, 1, 8, 0, 0, 0}},
        {"compression", [](Packet* p) { pktSetCompression(p, 0); return __LINE__; }, {0, 1, 1, 0, 0, 0, 0}},
        {"array", [bytes](Packet* p) { pktSendBitsArray(p, 16, bytes); return __LINE__; }, {16, 1, 0, 16, 0, 0, 0}},
        {"auto64 of -2", [](Packet* p) { pktSendBitsAuto64(p, uint64_t(-2)); return __LINE__; }, {0, 1, 0, 68, 1, 64, 3}},
        {"false", [](Packet* p) { pktSendBool(p, 0); return __LINE__; }, {0, 1, 1, 1, 0, 0, 0}},
        {"null optional string", [](Packet* p) { pktSendOptionalString(p, nullptr); return __LINE__; }, {0, 1, 1, 1, 0, 0, 0}},
        {"compact float", [](Packet* p) { pktSendF32Compact(p, 2.5f); return __LINE__; }, {0, 1, 0, 7, 0, 0, 0}},
    };
    pktStatsStart(60);
    // Runs parallel to cases: entry i is the line that case i answered.
    std::vector<int> lines;
    for (const Case& c : cases) {
        PacketPtr p = newPacket();
        lines.push_back(c.send(p.get()));
    }
    pktStatsWrite();
    const auto rows = readRows();
    // Starts below 0 so that a first case on the file's first line, order 0, still passes the
    // strict comparison.
    int previous = -1;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = keyOf(lines[i]);
        ASSERT_TRUE(rows.count(key)) << cases[i].name;
        EXPECT_EQ(rows.at(key).values, cases[i].values) << cases[i].name;
        // The cases follow the table order, so the file lists them in this order.
        EXPECT_GT(rows.at(key).order, previous) << cases[i].name;
        previous = rows.at(key).order;
    }
}

TEST_F(NetStatsTest, TypedPacketsAreNotCountedAndNothingIsWrittenWithoutBitSends) {
    pktStatsStart(60);
    PacketPtr p = newPacket();
    // Set by hand because SetUp turned debugging off, so new packets are plain.
    p->flags |= kPacketFlagTyped;
    pktSendBits(p.get(), 8, 1);
    pktSendString(p.get(), "typed");
    pktStatsWrite();
    EXPECT_EQ(vtrtest::readFile(statsPath()), "");

    // A plain packet would be counted, but its only send is a string. Without a send of plain bits
    // the write still puts out nothing.
    PacketPtr plain = newPacket();
    pktSendString(plain.get(), "plain");
    pktStatsWrite();
    EXPECT_EQ(vtrtest::readFile(statsPath()), "") << "table 0 was never made";
}

// Starts with debugging on, so the test can see it switched off for the recording and restored
// when the clock runs out. Time is moved by the debug offset, so nothing waits.
TEST_F(NetStatsTest, RecordingEndsOnItsClockAndRestoresPacketDebugging) {
    vtrtest::ErrorCapture errors;
    pktSetDebugInfo(1);
    pktStatsStart(10);
    EXPECT_TRUE(pktStatsRecording());
    EXPECT_FALSE(pktGetDebugInfo());
    // Made after the start, while debugging is off, so it is a plain packet and its send is
    // counted.
    PacketPtr p = newPacket();
    pktSendBits(p.get(), 2, 1);
    pktStatsTick();
    EXPECT_TRUE(pktStatsRecording());

    // A second start lengthens the recording and keeps the switch the first one saved.
    pktStatsStart(20);
    // An offset of 5 lies before the end and 100 lies beyond it. The tick is what ends the
    // recording; moving the clock alone does nothing.
    timerSetDebugOffset(5);
    pktStatsTick();
    EXPECT_TRUE(pktStatsRecording());
    timerSetDebugOffset(100);
    pktStatsTick();
    EXPECT_FALSE(pktStatsRecording());
    // Would fail if the second start had saved the switch again, because by then it was already
    // off.
    EXPECT_TRUE(pktGetDebugInfo());
    EXPECT_TRUE(errors.saw("Packet debugging re-enabled."));
    // A tab shows that rows were written by the end of the recording itself, since this test has
    // not yet called pktStatsWrite.
    EXPECT_NE(vtrtest::readFile(statsPath()).find("\t"), std::string::npos);

    // Not recording: public sends count nothing.
    pktSetDebugInfo(0);
    pktStatsClear();
    pktSendBits(p.get(), 2, 1);
    pktStatsWrite();
    // The message about re-enabled debugging is the only one; writing with no records reports
    // nothing.
    EXPECT_EQ(errors.count(), 1u);
}

TEST_F(NetStatsTest, LinkOptionsChangeOnlyAnEmptyPacketsFormButAlwaysItsOrder) {
    NetLink link{};
    link.flags = kLinkFlagCompressPackets | kLinkFlagOrderedPackets;
    PacketPtr empty = newPacket();
    // Cleared so that the reliable flag seen afterwards must have come from the ordered option.
    empty->flags = 0;
    pktApplyLinkOptions(&link, empty.get());
    EXPECT_TRUE(pktGetCompression(empty.get()));
    EXPECT_TRUE(pktGetByteAligned(empty.get()));
    EXPECT_EQ(empty->flags, kPacketFlagCompressed | kPacketFlagOrdered | kPacketFlagReliable);

    PacketPtr full = newPacket();
    // Three bits are enough to fix the packet's form: compression and alignment decide how data is
    // laid out, so they may not change once some is written. The order flag does not touch the
    // layout and still follows the link.
    pktSendBitsRaw(full.get(), 3, 1);
    pktApplyLinkOptions(&link, full.get());
    EXPECT_FALSE(pktGetCompression(full.get()));
    EXPECT_FALSE(pktGetByteAligned(full.get()));
    EXPECT_TRUE(pktGetOrdered(full.get()));

    // Without the option the ordered flag is taken away again, but the reliable flag that came
    // with it stays.
    link.flags = 0;
    pktApplyLinkOptions(&link, full.get());
    EXPECT_FALSE(pktGetOrdered(full.get()));
    EXPECT_TRUE(full->flags & kPacketFlagReliable);
}

TEST(NetVersion, EachVersionSwitchesItsFlags) {
    constexpr uint32_t c = kLinkFlagCompressionAllowed, b = kLinkFlagCompressPackets,
                       n = kLinkFlagNewControlNumbering, o = kLinkFlagOrderedBits;
    struct Case {
        int version;
        uint32_t fromNone;  // starting with no flags
        uint32_t fromAll;   // starting with every flag
    };
    // The flags no version may touch. Each version runs from no flags, which shows what it sets,
    // and from all flags, which shows what it clears. Version 2, for example, sets c and clears b,
    // n, o and the ordered-packets flag. The unknown versions 6 and -1 set nothing and clear only
    // o and ordered packets.
    const uint32_t others = ~(c | b | n | o | kLinkFlagOrderedPackets);
    const Case cases[] = {
        {0, 0, others},
        {1, c | b, others | c | b},
        {2, c, others | c},
        {3, c, others | c},
        {4, c | n, others | c | n},
        {5, c | n | o, others | c | n | o},
        {6, 0, others | c | b | n},
        {-1, 0, others | c | b | n},
    };
    for (const Case& k : cases) {
        NetLink link{};
        netLinkApplyVersion(&link, k.version);
        EXPECT_EQ(link.flags, k.fromNone) << k.version;
        EXPECT_EQ(link.protocolVersion, k.version);
        link.flags = 0xFFFFFFFFu;
        netLinkApplyVersion(&link, k.version);
        EXPECT_EQ(link.flags, k.fromAll) << k.version;
    }
    EXPECT_EQ(netGetNewestVersion(), 5);
    // Expects the setting at its newest value, so a test that changes it has to put it back.
    EXPECT_EQ(netGetVersionSetting(), 5);
}

}  // namespace
