// Packets: start-up and pools, buffer growth into the memory bank, the exact bits of the
// composite fields, round trips in the plain and typed forms, failed reads, traces, indexed
// strings and values, appends and relays.
#include "net/packet.h"

#include "core/estring.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "net/netlink.h"
#include "net/netstats.h"
#include "support/netfixtures.h"
#include "support/packetcopy.h"
#include "system/strprintf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vtrtest::bitString;
using vtrtest::fieldBits;
using vtrtest::receivedCopy;

// Frees through pktFree at the end of the scope. Packets held this way are gone before TearDown
// counts the pool, even after a failed ASSERT.
struct PacketDeleter {
    void operator()(Packet* p) const { pktFree(p); }
};
using PacketPtr = std::unique_ptr<Packet, PacketDeleter>;

PacketPtr newPacket() { return PacketPtr(pktCreate(__FILE__, __LINE__)); }
// Gives a separate packet to read from, as if it had arrived. The source is left as it was, so one
// packet can be copied several times when each read is expected to fail.
PacketPtr copyOf(const PacketPtr& p) { return PacketPtr(receivedCopy(p.get())); }

std::string allBits(const PacketPtr& p) { return bitString(p.get(), p->stream.bitLength); }

// Copies the float's bytes into an integer, so the expected text holds the exact bit pattern and
// not a rounded value.
std::string floatBits(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof(u));
    return fieldBits(u, 32);
}

// Each test starts with plain packets and no traces, and must return what it took: TearDown checks
// both pools for leftovers.
class PacketTest : public testing::Test {
protected:
    // The start-up call does nothing if the packets are already started, so the maximum size in
    // force is the one from the last real start.
    void SetUp() override {
        packetStartup(kPacketDefaultMaxSize);
        pktSetDebugInfo(0);
        pktTraceSend = pktTraceGet = 0;
    }
    // Puts the traces and the debug switch back even when a test stopped halfway.
    void TearDown() override {
        pktTraceSend = pktTraceGet = 0;
        pktSetDebugInfo(0);
        // Starting from -1 makes the checks fail if the call does not fill in both counts.
        int packets = -1, buffers = -1;
        packetGetPoolUsage(&packets, &buffers);
        EXPECT_EQ(packets, 0) << "a packet was not freed";
        EXPECT_EQ(buffers, 0);
    }
};

// ---- start-up and pools

TEST(PacketStartup, ClampsTheMaximumSizeOnceAndRunsOnlyOnce) {
    // This test uses no fixture because it shuts the pools down itself, and no packet may be alive
    // when that happens.
    struct Case {
        int asked;
        int maxSize;
    };
    // Sizes are held between 50 and 1472, so 20 becomes 50 and 4000 becomes 1472. Zero stands for
    // the default, 548.
    const Case cases[] = {{20, 50}, {4000, 1472}, {548, 548}, {0, 548}, {1472, 1472}, {50, 50}};
    for (const Case& c : cases) {
        // Needed before each start, because a start-up while already running is ignored and the
        // previous case's size would remain.
        packetShutdown();
        EXPECT_FALSE(packetIsStarted());
        packetStartup(c.asked);
        EXPECT_TRUE(packetIsStarted());
        EXPECT_EQ(packetGetMaxSize(), c.maxSize) << c.asked;
        packetStartup(900);  // a second call changes nothing
        EXPECT_EQ(packetGetMaxSize(), c.maxSize) << c.asked;
    }
    // One live packet accounts for one packet and one buffer. It is freed before the shutdown, and
    // the counts can still be asked for afterwards.
    Packet* p = pktCreate(__FILE__, __LINE__);
    int packets = 0, buffers = 0;
    packetGetPoolUsage(&packets, &buffers);
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(buffers, 1);
    pktFree(p);
    packetShutdown();
    packetGetPoolUsage(&packets, &buffers);
    EXPECT_EQ(packets, 0);
    EXPECT_EQ(buffers, 0);
    // Leaves the packets started for whatever runs next in the same process.
    packetStartup(kPacketDefaultMaxSize);
}

TEST_F(PacketTest, NewPacketIsReliableAndTakesAlignmentFromTheDefaultLink) {
    // The first argument is the time that new packets take as their creation time.
    netSetCurrentTime(1234, 99);
    // Declarators in one statement are initialised from left to right, so first gets the lower
    // number.
    PacketPtr first = newPacket(), second = newPacket();
    EXPECT_EQ(second->uid, first->uid + 1);
    EXPECT_EQ(first->flags, kPacketFlagReliable);
    EXPECT_FALSE(pktGetOrdered(first.get()));
    EXPECT_FALSE(pktGetByteAligned(first.get()));  // the newest version sends plain packets
    EXPECT_FALSE(pktGetCompression(first.get()));
    EXPECT_EQ(first->creationTime, 1234);
    EXPECT_EQ(first->stream.capacity, uint32_t(kPacketBufferSize));
    EXPECT_EQ(first->link, nullptr);

    // Version 1 compresses every packet, so new ones are byte-aligned.
    netSetVersionSetting(1);
    // Setting the version is not enough by itself: new packets look at the default link, which has
    // to take the version over. The same pair of calls below restores the newest version, or later
    // tests would get aligned packets.
    netDefaultLinkSetVersion();
    PacketPtr old = newPacket();
    EXPECT_TRUE(pktGetByteAligned(old.get()));
    EXPECT_TRUE(pktGetCompression(old.get()));
    netSetVersionSetting(kNetNewestVersion);
    netDefaultLinkSetVersion();

    // Debugging adds the typed flag when a packet is made. Packets created earlier keep their
    // form, and TearDown switches it off.
    pktSetDebugInfoOn();
    PacketPtr typed = newPacket();
    EXPECT_EQ(typed->flags, kPacketFlagReliable | kPacketFlagTyped);
}

TEST_F(PacketTest, FlagsFollowTheirRules) {
    PacketPtr p = newPacket();
    // Works only because the packet is still empty. Compression brings byte alignment with it.
    pktSetCompressionRaw(p.get(), 1);
    EXPECT_TRUE(pktGetCompression(p.get()));
    EXPECT_TRUE(pktGetByteAligned(p.get()));
    // A single bit is enough to count as data, after which the form is frozen.
    pktSendBitsRaw(p.get(), 1, 1);
    pktSetCompressionRaw(p.get(), 0);  // a packet that holds data keeps its form
    EXPECT_TRUE(pktGetCompression(p.get()));
    EXPECT_TRUE(pktGetByteAligned(p.get()));

    p->flags = 0;
    // Ordering implies reliability: from no flags at all both appear, and switching the order off
    // leaves the reliable one.
    pktSetOrdered(p.get(), 1);
    EXPECT_EQ(p->flags, kPacketFlagOrdered | kPacketFlagReliable);
    pktSetOrdered(p.get(), 0);
    EXPECT_EQ(p->flags, kPacketFlagReliable);

    PacketPtr q = newPacket();
    // The source carries more flags than may be copied, while the target has one of its own. Only
    // the flags in kPacketCopiedFlags may cross over, and the target's own in-send-queue flag must
    // survive.
    p->flags = 0x3F | kPacketFlagSensitive;
    q->flags = kPacketFlagInSendQueue;
    pktCopyFlags(q.get(), p.get());
    EXPECT_EQ(q->flags, kPacketCopiedFlags | kPacketFlagInSendQueue);
    // Gives p ordinary flags again before it is freed at the end of the test.
    p->flags = kPacketFlagReliable;

    // Writing moves the cursor from the start; the received prefix is skipped in one step.
    pktSkipPrefix(q.get());
    EXPECT_EQ(pktGetCursorByte(q.get()), 8u);
}

TEST_F(PacketTest, ReleaseHookRunsOnlyWhenBothPartsAreSet) {
    // Static, so the hook can count without capturing anything. It is set to zero separately
    // because a static keeps its value if the test is repeated.
    static int calls;
    calls = 0;
    Packet* p = pktCreate(__FILE__, __LINE__);
    p->releaseHook = [](Packet*) { ++calls; };
    // A hook without its flag is ignored, so code that installs one has to set both fields.
    p->hasReleaseHook = 0;
    pktFree(p);
    EXPECT_EQ(calls, 0);
    p = pktCreate(__FILE__, __LINE__);
    p->releaseHook = [](Packet*) { ++calls; };
    p->hasReleaseHook = 1;
    // The traced form runs the hook as well. These packets are freed by hand and not by a
    // PacketPtr, so the test can look at the counter straight after. A null packet, as in the last
    // call, is accepted.
    pktFreeTraced(p, __FILE__, __LINE__);
    EXPECT_EQ(calls, 1);
    pktFreeTraced(nullptr, __FILE__, __LINE__);
}

TEST_F(PacketTest, LargeMessagesMoveIntoTheMemoryBankAndGiveTheBlockBack) {
    std::vector<uint8_t> bytes(3000);
    // Neighbouring bytes differ, so data that is shifted or cut while the buffer moves is noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
    PacketPtr p = newPacket();
    // 2000 bytes do not fit into a pool buffer, so the data moves to a block of 2944, which is 2 *
    // 1472. The next 1000 bytes make 3000 and double the block to 5888.
    pktSendBitsArrayRaw(p.get(), 2000 * 8, bytes.data());
    EXPECT_EQ(p->stream.capacity, 2944u);
    // Asserted first: an owner block is the sign that the data now lies in the memory bank.
    ASSERT_NE(p->stream.ownerBlock, nullptr);
    int packets = 0, buffers = 0;
    packetGetPoolUsage(&packets, &buffers);
    EXPECT_EQ(buffers, 0) << "the pool buffer goes back once the bank holds the data";
    pktSendBitsArrayRaw(p.get(), 1000 * 8, bytes.data() + 2000);
    EXPECT_EQ(p->stream.capacity, 5888u);
    // Compares all 3000 bytes, so it also shows that the first 2000 survived the second move.
    EXPECT_EQ(std::memcmp(p->stream.data, bytes.data(), bytes.size()), 0);
    // Only the address is kept for the comparison below; it must not be read once p is freed.
    const uint8_t* block = p->stream.data;
    p.reset();

    // The block went back to its slot: the next large packet gets the same one.
    PacketPtr q = newPacket();
    pktSendBitsArrayRaw(q.get(), 2000 * 8, bytes.data());
    EXPECT_EQ(q->stream.data, block);
    // Shows that a large message can also be read back, beyond looking right in the writer's
    // memory.
    PacketPtr r = copyOf(q);
    std::vector<uint8_t> back(2000);
    ASSERT_TRUE(pktGetBitsArray(r.get(), 2000 * 8, back.data()));
    EXPECT_EQ(std::memcmp(back.data(), bytes.data(), back.size()), 0);
}

// ---- exact bits of the composite fields

TEST_F(PacketTest, CompositeFieldsLayOutTheirBits) {
    struct Case {
        const char* name;
        // Writes one field into an empty packet.
        std::function<void(Packet*)> write;
        // The expected bits in the order they are sent, lowest bit first: selector 1 in two bits
        // reads "10" and selector 2 reads "01".
        std::string bits;
    };
    // The automatic width takes the smallest of 2, 10, 24 and 32 bits that holds the value, hence
    // the cases on both sides of 3 and 1023. Unit floats are clamped to -1..1 and then scaled to
    // 0..63: 0.0 gives 31.5 and is cut to 31. The optional 4 bits look only at the low four, so
    // 0x13 sends a 3 while 0x10 counts as zero and sends just the absent bit.
    const Case cases[] = {
        {"auto 3: selector 0, 2 bits", [](Packet* p) { pktSendBitsAutoRaw(p, 3); }, "00" + fieldBits(3, 2)},
        {"auto 4: selector 1, 10 bits", [](Packet* p) { pktSendBitsAutoRaw(p, 4); }, "10" + fieldBits(4, 10)},
        {"auto 1023", [](Packet* p) { pktSendBitsAutoRaw(p, 1023); }, "10" + fieldBits(1023, 10)},
        {"auto 1024: selector 2, 24 bits", [](Packet* p) { pktSendBitsAutoRaw(p, 1024); }, "01" + fieldBits(1024, 24)},
        {"auto 2^24: selector 3, 32 bits", [](Packet* p) { pktSendBitsAutoRaw(p, 16777216); },
         "11" + fieldBits(16777216, 32)},
        {"auto64: low half, then high half", [](Packet* p) { pktSendBitsAuto64Raw(p, 0x0000000500000003ull); },
         "00" + fieldBits(3, 2) + "10" + fieldBits(5, 10)},
        {"unit float 1.0 is 63", [](Packet* p) { pktSendUnitFloat6(p, 1.0f); }, fieldBits(63, 6)},
        {"unit float -1.0 is 0", [](Packet* p) { pktSendUnitFloat6(p, -1.0f); }, fieldBits(0, 6)},
        {"unit float 0.0 is 31", [](Packet* p) { pktSendUnitFloat6(p, 0.0f); }, fieldBits(31, 6)},
        {"unit float 2.0 stays 63", [](Packet* p) { pktSendUnitFloat6(p, 2.0f); }, fieldBits(63, 6)},
        {"unit float -3.0 stays 0", [](Packet* p) { pktSendUnitFloat6(p, -3.0f); }, fieldBits(0, 6)},
        {"null string is the empty string", [](Packet* p) { pktSendStringRaw(p, nullptr); }, fieldBits(0, 8)},
        {"optional float 0", [](Packet* p) { pktSendOptionalF32Raw(p, 0); }, "0"},
        {"optional float 2.5", [](Packet* p) { pktSendOptionalF32Raw(p, 2.5f); }, "1" + floatBits(2.5f)},
        {"optional 4 bits of 0x13", [](Packet* p) { pktSendOptional4BitsRaw(p, 0x13); }, "1" + fieldBits(3, 4)},
        {"optional 4 bits of 0x10", [](Packet* p) { pktSendOptional4BitsRaw(p, 0x10); }, "0"},
        {"optional pack 0", [](Packet* p) { pktSendOptionalBitsPackRaw(p, 0); }, "0"},
        {"optional pack 5 in start width 8", [](Packet* p) { pktSendOptionalBitsPackRaw(p, 5); }, "1" + fieldBits(5, 8)},
        {"optional string null", [](Packet* p) { pktSendOptionalStringRaw(p, nullptr); }, "0"},
        {"optional string empty", [](Packet* p) { pktSendOptionalStringRaw(p, ""); }, "0"},
        {"optional string a", [](Packet* p) { pktSendOptionalStringRaw(p, "a"); }, "1" + fieldBits('a', 8) + fieldBits(0, 8)},
        {"bool", [](Packet* p) { EXPECT_EQ(pktSendBool(p, 7), 7); }, "1"},
        {"u32 as bytes, low byte first", [](Packet* p) { pktSendU32AsBytes(p, 0x11223344); },
         fieldBits(0x44, 8) + fieldBits(0x33, 8) + fieldBits(0x22, 8) + fieldBits(0x11, 8)},
    };
    for (const Case& c : cases) {
        // A fresh packet for each case, so the field starts at bit 0 and the comparison also
        // catches surplus bits behind it.
        PacketPtr p = newPacket();
        c.write(p.get());
        EXPECT_EQ(allBits(p), c.bits) << c.name;
    }
}

TEST_F(PacketTest, UnitFloatsReadBackOnTheirGrid) {
    struct Case {
        float sent;
        float read;
    };
    // A step k reads back as k * 2 / 63 - 1. For 0.5 the sender gets 1.5 * 31.5 = 47.25 and sends
    // 47, which reads as about 0.492. Zero lies between two steps and comes back as about -0.016,
    // so it does not survive the trip; only the two ends are exact here.
    const Case cases[] = {{1.0f, 1.0f}, {-1.0f, -1.0f}, {0.0f, 31 * 2.0f / 63 - 1}, {0.5f, 47 * 2.0f / 63 - 1}};
    for (const Case& c : cases) {
        PacketPtr p = newPacket();
        pktSendUnitFloat6(p.get(), c.sent);
        PacketPtr r = copyOf(p);
        EXPECT_FLOAT_EQ(pktGetUnitFloat6(r.get()), c.read) << c.sent;
    }
    EXPECT_NEAR(31 * 2.0f / 63 - 1, -0.016f, 0.001f);
}

TEST_F(PacketTest, LengthOfAPackedValueMatchesTheWrite) {
    for (int typed : {0, 1}) {
        // Packets take their form when they are made, so the switch has to be set before the loop
        // creates any. Typed packets also carry type information, which the prediction has to
        // include.
        pktSetDebugInfo(typed);
        for (uint32_t value : {0u, 1u, 5u, 300u, 0xFFFFFFFFu}) {
            PacketPtr p = newPacket();
            // Takes no start width and so has to agree with a write that starts at width 1, as the
            // one below does. It is asked before the write, while the packet is still empty.
            const int predicted = pktGetLengthBitsPack(p.get(), value);
            pktSendBitsPackRaw(p.get(), 1, value);
            EXPECT_EQ(uint32_t(predicted), p->stream.bitLength) << value << " typed " << typed;
        }
    }
}

// ---- round trips

TEST_F(PacketTest, EveryFieldReadsBackInThePlainAndTypedForms) {
    // Owned by a smart pointer so that the table is destroyed even if an ASSERT leaves the test.
    // It knows "cape" but not "boots", which covers both forms of an indexed string.
    auto table = std::unique_ptr<StashTableImp, void (*)(StashTable)>(
        stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__), stashTableDestroy);
    stashAddInt(table.get(), "cape", 1, false);
    const float vec3[3] = {1.5f, -2.25f, 1e20f};
    const float vec4[4] = {0, -0.0f, 3.0f, 4.5f};
    const uint8_t array[5] = {1, 2, 3, 4, 5};
    // Longer than the largest packet size of 1472, so the packet has to grow in the middle of its
    // fields.
    const std::string longText(1500, 'z');
    // Runs all four combinations of typed and aligned. The reads further down must follow the
    // sends in the same order and with the same widths, so a field added to one list needs its
    // partner in the other.
    for (int typed : {0, 1}) {
        for (int aligned : {0, 1}) {
            pktSetDebugInfo(typed);
            PacketPtr p = newPacket();
            // Possible only now, before the first field is written.
            pktSetByteAligned(p.get(), aligned);
            pktSendBits(p.get(), 5, 17);
            pktSendBitsPack(p.get(), 3, 100000);
            pktSendString(p.get(), "hello");
            // 37 bits are four whole bytes and the low five bits of the fifth.
            pktSendBitsArray(p.get(), 37, array);
            pktSendStringAligned(p.get(), "aligned");
            pktSendF32(p.get(), -7.75f);
            pktSendBool(p.get(), 1);
            pktSendOptionalF32(p.get(), 0.0f);
            pktSendOptionalF32(p.get(), 8.5f);
            pktSendOptionalBitsPack(p.get(), 77);
            pktSendOptional4Bits(p.get(), 9);
            pktSendOptionalString(p.get(), "opt");
            pktSendBitsAuto(p.get(), 70000);
            pktSendBitsAuto64(p.get(), 0x123456789ABCDEF0ull);
            pktSendUnitFloat6(p.get(), 1.0f);
            pktSendU32AsBytes(p.get(), 0xA1B2C3D4);
            pktSendVec3(p.get(), vec3);
            pktSendVec4(p.get(), vec4);
            pktSendStringf(p.get(), "%s-%d", "x", 42);
            pktSendStringf(p.get(), "%s", longText.c_str());
            pktSendIndexedString(p.get(), "cape", table.get());
            pktSendIndexedString(p.get(), "boots", table.get());
            pktSendIndexedValue(p.get(), 12, nullptr);
            // Stops before reading if any write failed, since the reads would then report errors
            // that are not their own.
            ASSERT_EQ(p->stream.errorFlags, kBsErrorNone);

            PacketPtr r = copyOf(p);
            const std::string where = "typed " + std::to_string(typed) + " aligned " + std::to_string(aligned);
            EXPECT_EQ(pktGetBits(r.get(), 5), 17u) << where;
            EXPECT_EQ(pktGetBitsPack(r.get(), 3), 100000u) << where;
            EXPECT_STREQ(pktGetString(r.get()), "hello") << where;
            uint8_t back[5] = {};
            EXPECT_TRUE(pktGetBitsArray(r.get(), 37, back));
            EXPECT_EQ(std::memcmp(back, array, 4), 0);
            // Only the low five bits of the last byte were sent, so the rest is masked off on both
            // sides.
            EXPECT_EQ(back[4] & 0x1F, array[4] & 0x1F);
            EXPECT_STREQ(pktGetStringAligned(r.get()), "aligned") << where;
            EXPECT_EQ(pktGetF32(r.get()), -7.75f);
            // A bool has no reader of its own here: it travels as a field of one bit, in the typed
            // form too.
            EXPECT_EQ(pktGetBits(r.get(), 1), 1u);
            EXPECT_EQ(pktGetOptionalF32(r.get()), 0.0f);
            EXPECT_EQ(pktGetOptionalF32(r.get()), 8.5f);
            // The reader has to pass the start width that the sender uses by itself.
            EXPECT_EQ(pktGetOptionalBitsPack(r.get(), kPacketOptionalPackWidth), 77u);
            EXPECT_EQ(pktGetOptionalBits(r.get(), 4), 9u);
            EXPECT_STREQ(pktGetOptionalString(r.get()), "opt");
            EXPECT_EQ(pktGetBitsAuto(r.get()), 70000u);
            EXPECT_EQ(pktGetBitsAuto64(r.get()), 0x123456789ABCDEF0ull);
            EXPECT_EQ(pktGetUnitFloat6(r.get()), 1.0f);
            // Four separate bytes, lowest first: 0xD4, 0xC3, 0xB2 and 0xA1 are shifted by 0, 8, 16
            // and 24 bits.
            uint32_t word = 0;
            for (int i = 0; i < 4; ++i) word |= pktGetBits(r.get(), 8) << (8 * i);
            EXPECT_EQ(word, 0xA1B2C3D4u);
            // Vectors are sent as plain floats in a row, so they can be read one at a time.
            for (float x : vec3) EXPECT_EQ(pktGetF32(r.get()), x);
            for (float x : vec4) EXPECT_EQ(pktGetF32(r.get()), x);
            // The formatted send arrives as an ordinary string.
            EXPECT_STREQ(pktGetString(r.get()), "x-42");
            int length = 0;
            EXPECT_EQ(pktGetStringAndLength(r.get(), &length), longText);
            EXPECT_EQ(length, 1500);
            // Indexed strings are compared by address. A name the table knows comes back as the
            // table's own key, and one it does not know comes back as the entry of the string
            // cache.
            const void* storedCape = nullptr;
            ASSERT_TRUE(stashGetKey(table.get(), "cape", &storedCape));
            EXPECT_EQ(pktGetIndexedString(r.get(), table.get()), storedCape) << where;
            EXPECT_EQ(pktGetIndexedString(r.get(), table.get()), stringCacheAdd("boots")) << where;
            EXPECT_EQ(pktGetIndexedValue(r.get(), nullptr), 12);
            EXPECT_EQ(r->stream.errorFlags, kBsErrorNone) << where;
            // True only if the reads used up exactly what was written.
            EXPECT_TRUE(pktEnd(r.get())) << where;
        }
    }
}

TEST_F(PacketTest, StringsAppendToAGrowableString) {
    PacketPtr p = newPacket();
    pktSendString(p.get(), "tail");
    PacketPtr r = copyOf(p);
    char* text = nullptr;
    // The text already there must be kept, with the packet's string added behind it. The test owns
    // the growable string and destroys it.
    estrCopyCString(&text, "head-");
    pktGetStringToEString(r.get(), &text);
    EXPECT_STREQ(text, "head-tail");
    estrDestroy(&text);
}

// ---- failed reads

TEST_F(PacketTest, ReadsPastTheEndFailAndLeaveTheEndFlag) {
    PacketPtr p = newPacket();
    pktSendBitsRaw(p.get(), 3, 5);
    PacketPtr r = copyOf(p);
    EXPECT_EQ(pktGetBits(r.get(), 3), 5u);
    // Reaching the end is no error; only the next read sets the overflow flag.
    EXPECT_TRUE(pktEnd(r.get()));
    // A failed read of bits answers all ones, the same as a real 0xFFFFFFFF, so a caller who needs
    // to tell them apart has to look at the error flags.
    EXPECT_EQ(pktGetBits(r.get(), 1), 0xFFFFFFFFu);
    EXPECT_EQ(r->stream.errorFlags, kBsErrorReadOverflow);
    EXPECT_STREQ(pktGetString(r.get()), "(null)");
    // The optional and indexed readers treat a failed read as an absent field and answer zero, an
    // empty string or null, never the all-ones value.
    EXPECT_EQ(pktGetOptionalF32(r.get()), 0.0f);
    EXPECT_EQ(pktGetOptionalBits(r.get(), 4), 0u);
    EXPECT_EQ(pktGetOptionalBitsPack(r.get(), 8), 0u);
    EXPECT_STREQ(pktGetOptionalString(r.get()), "");
    EXPECT_EQ(pktGetIndexedString(r.get(), nullptr), nullptr);
    EXPECT_EQ(pktGetIndexedValue(r.get(), nullptr), 0);
    EXPECT_TRUE(pktEnd(r.get()));

    // An auto-width integer whose selector cannot be read is a typed mismatch of its own.
    PacketPtr one = newPacket();
    // The selector takes two bits and only one is there.
    pktSendBitsRaw(one.get(), 1, 1);
    PacketPtr s = copyOf(one);
    EXPECT_EQ(pktGetBitsAuto(s.get()), 0xFFFFFFFFu);
    EXPECT_EQ(s->stream.errorFlags, kBsErrorTypeMismatch);
    EXPECT_TRUE(pktEnd(s.get()));
}

TEST_F(PacketTest, AligningToAByteSkipsToTheNextWholeByte) {
    PacketPtr p = newPacket();
    pktSendBitsRaw(p.get(), 3, 5);
    // Five filler bits complete the first byte: the reader stops at bit 3 and aligning moves it to
    // bit 8, where the 0xA7 begins.
    pktSendBitsRaw(p.get(), 5, 0);
    pktSendBitsRaw(p.get(), 8, 0xA7);
    PacketPtr r = copyOf(p);
    EXPECT_EQ(pktGetBits(r.get(), 3), 5u);
    pktAlignBitsToByte(r.get());
    EXPECT_EQ(pktGetBits(r.get(), 8), 0xA7u);
    pktAlignBitsToByte(r.get());  // already on a boundary: nothing moves
    EXPECT_TRUE(pktEnd(r.get()));
}

TEST_F(PacketTest, TypedReaderStopsAtTheFirstWrongField) {
    pktSetDebugInfo(1);
    PacketPtr p = newPacket();
    pktSendBitsRaw(p.get(), 8, 200);
    // Each wrong read gets its own copy, because a mismatch moves the reader to the end and
    // nothing could be read after it.
    PacketPtr r = copyOf(p);
    EXPECT_EQ(pktGetBitsPack(r.get(), 8), 0u);
    EXPECT_EQ(r->stream.errorFlags, kBsErrorTypeMismatch);
    EXPECT_TRUE(pktEnd(r.get()));

    // A string where bits were sent reads as null; the readers that use the text take it as "".
    PacketPtr s = copyOf(p);
    // A mismatch answers null, unlike a read past the end, which answers the text "(null)". Code
    // that uses the pointer directly has to allow for both.
    EXPECT_EQ(pktGetString(s.get()), nullptr);
    EXPECT_EQ(s->stream.errorFlags, kBsErrorTypeMismatch);
    PacketPtr t = copyOf(p);
    char* text = nullptr;
    estrCopyCString(&text, "kept");
    pktGetStringToEString(t.get(), &text);
    // The failed string adds nothing, and the earlier text is not lost.
    EXPECT_STREQ(text, "kept");
    estrDestroy(&text);
    PacketPtr u = copyOf(p);
    PacketPtr out = newPacket();
    // The relay passes on the null but still writes an empty string, so the receiver of the
    // outgoing packet finds a field in the expected place.
    EXPECT_EQ(pktCopyString(u.get(), out.get()), nullptr);
    PacketPtr relayed = copyOf(out);
    EXPECT_STREQ(pktGetString(relayed.get()), "");
}

// ---- traces

TEST_F(PacketTest, FieldTracesPrintEachFieldExceptInSensitivePackets) {
    // Formatted by the same kind of call as the trace, so the expected digits do not have to be
    // written out here.
    char f32[64];
    bufPrintf(f32, sizeof(f32), "sending F32: %f\n", 1.5);
    // The value sent in five bits is 35, and the trace shows what really goes out: 35 - 32 = 3.
    // Reading an aligned string prints the same line as reading a plain one.
    const std::string expected = std::string("sending 5 bits: 3\n") + "sending 1 bits pack: 9\n" +
                                 "sending 16 bits array\n" + "sending string: \"hi\"\n" +
                                 "sending aligned string: \"al\"\n" + f32 + "getting 5 bits\n" +
                                 "getting 1 bits pack\n" + "getting 16 bits array\n" + "getting string\n" +
                                 "getting string\n" + "getting F32\n";
    const uint8_t bytes[2] = {7, 8};
    for (int sensitive : {0, 1}) {
        pktTraceSend = pktTraceGet = 1;
        PacketPtr p = newPacket();
        // Has to come before the first field, as each field prints its line while it is sent.
        pktSetSensitive(p.get(), sensitive);
        testing::internal::CaptureStdout();
        pktSendBitsRaw(p.get(), 5, 35);
        pktSendBitsPackRaw(p.get(), 1, 9);
        pktSendBitsArrayRaw(p.get(), 16, bytes);
        pktSendStringRaw(p.get(), "hi");
        pktSendStringAlignedRaw(p.get(), "al");
        pktSendF32Raw(p.get(), 1.5f);
        // Switched off before the copy is made, so that only the sends above can appear in the
        // captured text.
        pktTraceSend = 0;
        PacketPtr r = copyOf(p);
        // Set on the copy separately, since the reading side decides by its own flag.
        pktSetSensitive(r.get(), sensitive);
        pktGetBits(r.get(), 5);
        pktGetBitsPack(r.get(), 1);
        uint8_t back[2];
        pktGetBitsArray(r.get(), 16, back);
        pktGetString(r.get());
        pktGetStringAligned(r.get());
        pktGetF32(r.get());
        pktTraceGet = 0;
        // Ends the capture that this round began; the next round starts another.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), sensitive ? "" : expected);
    }
}

TEST_F(PacketTest, LifeCycleLinesGoToThePacketsLogAtLevelThree) {
    // At level 2 creating and freeing a packet must log nothing, which the first packet checks.
    // The level is then raised for the second one.
    vtrtest::PacketsLog log(2);
    Packet* quiet = pktCreate("quiet.cpp", 1);
    pktFreeTraced(quiet, "quiet.cpp", 2);
    EXPECT_TRUE(log.lines().empty());

    log.setLevel(3);
    Packet* p = pktCreate("maker.cpp", 10);
    char address[32], buffer[32];
    // The addresses and the number are turned into text while the packet is alive, because the
    // packet and its buffer are gone once it is freed.
    bufPrintf(address, sizeof(address), "%x", netTraceAddress(p));
    bufPrintf(buffer, sizeof(buffer), "%x", netTraceAddress(p->stream.data));
    const std::string id = std::to_string(p->uid);
    pktFreeTraced(p, "freer.cpp", 20);
    // The order matters: the packet is named before its buffer both when it is made and when it is
    // freed. The last line has no location, and the first three carry the caller's file and line.
    const std::vector<std::string> expected = {
        "6 3 ID: " + id + ", msg: create, addr: " + address + ", req loc: maker.cpp, 10\n",
        "6 3 ID: " + id + ", msg: Got BitStream buffer, addr: " + buffer + ", req loc: maker.cpp, 10\n",
        "6 3 ID: " + id + ", msg: free, addr: " + address + ", req loc: freer.cpp, 20\n",
        "6 3 ID: " + id + ", msg: releasing packet buffer to memory pool, addr: " + buffer + "\n",
    };
    EXPECT_EQ(log.lines(), expected);
}

// ---- indexed strings and values

TEST_F(PacketTest, IndexedStringsSendKnownNamesAsSlotNumbers) {
    StashTable table = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__);
    stashAddInt(table, "alpha", 1, false);
    stashAddInt(table, "beta", 1, false);
    // The number of bits follows from the table's size, 8 slots giving 3, so both sides need
    // tables of the same size and layout to understand a slot number.
    ASSERT_EQ(pktIndexBits(table), 3);  // 8 slots
    int betaSlot = -1;
    // The slot depends on the hash, so it is looked up and not written into the test.
    ASSERT_TRUE(stashFindIndex(table, "beta", 4, &betaSlot, nullptr));

    PacketPtr p = newPacket();
    pktSendIndexedStringRaw(p.get(), "beta", table);
    const uint32_t knownBits = p->stream.bitLength;
    pktSendIndexedStringRaw(p.get(), "gamma", table);
    pktSendIndexedStringRaw(p.get(), nullptr, table);
    // The first bit says that there is a string and the second that it is a known name; the slot
    // number follows.
    EXPECT_EQ(bitString(p.get(), knownBits), "11" + fieldBits(uint32_t(betaSlot), 3));
    // "gamma" is unknown and costs two flag bits plus six bytes, the text and its closing zero. A
    // null string costs a single bit.
    EXPECT_EQ(p->stream.bitLength, knownBits + 2 + 6 * 8 + 1);

    PacketPtr r = copyOf(p);
    // Pointers again: the known name must be the table's key itself and not an equal text.
    const void* stored = nullptr;
    stashGetKey(table, "beta", &stored);
    EXPECT_EQ(pktGetIndexedString(r.get(), table), stored);
    EXPECT_EQ(pktGetIndexedString(r.get(), table), stringCacheAdd("gamma"));
    EXPECT_EQ(pktGetIndexedString(r.get(), table), nullptr);
    EXPECT_TRUE(pktEnd(r.get()));

    // Slot numbers the table does not hold give nothing.
    int emptySlot = 0;
    while (stashGetKeyAtIndex(table, emptySlot, nullptr)) ++emptySlot;
    // Three kinds of bad slot: one inside the table but empty, the first one past its end, and one
    // far beyond it.
    for (uint32_t slot : {uint32_t(emptySlot), 8u, 1000u}) {
        PacketPtr hostile = newPacket();
        // The value 3 sets both flag bits, so the reader takes what follows for a slot number.
        pktSendBitsRaw(hostile.get(), 2, 3);
        pktSendBitsPackRaw(hostile.get(), 3, slot);
        PacketPtr h = copyOf(hostile);
        EXPECT_EQ(pktGetIndexedString(h.get(), table), nullptr) << slot;
        // A second copy, because the first has been read. With no table at all a slot number also
        // gives null.
        PacketPtr n = copyOf(hostile);
        EXPECT_EQ(pktGetIndexedString(n.get(), nullptr), nullptr) << slot;
    }
    // Done last, since the stored key compared above belongs to the table.
    stashTableDestroy(table);
}

TEST_F(PacketTest, IndexedValuesSendKnownKeysAsSlotNumbers) {
    StashTable table = stashTableCreateInt(8, __FILE__, __LINE__);
    stashIntAddInt(table, 42, 1, false);
    stashIntAddInt(table, 7, 1, false);
    for (int typed : {0, 1}) {
        pktSetDebugInfo(typed);
        PacketPtr p = newPacket();
        pktSendIndexedValueRaw(p.get(), 42, table);
        if (!typed) {
            // One flag bit and a 3-bit slot. Checked only in the plain form, because typed fields
            // also carry their type information.
            EXPECT_EQ(p->stream.bitLength, 1u + 3u);
        }
        // Keys the table lacks are sent as they are, and so is 7 when the sender has no table. The
        // flag tells the reader which form it gets, so it may pass its table even for that last
        // value and does not take the 7 for a slot number.
        pktSendIndexedValueRaw(p.get(), 5, table);
        pktSendIndexedValueRaw(p.get(), 0, table);
        pktSendIndexedValueRaw(p.get(), 7, nullptr);
        PacketPtr r = copyOf(p);
        EXPECT_EQ(pktGetIndexedValue(r.get(), table), 42);
        EXPECT_EQ(pktGetIndexedValue(r.get(), table), 5);
        EXPECT_EQ(pktGetIndexedValue(r.get(), table), 0);
        EXPECT_EQ(pktGetIndexedValue(r.get(), table), 7);
        EXPECT_TRUE(pktEnd(r.get()));
        EXPECT_EQ(r->stream.errorFlags, kBsErrorNone);
    }
    pktSetDebugInfo(0);
    PacketPtr hostile = newPacket();
    pktSendBitsRaw(hostile.get(), 1, 1);
    // Slot 6000 lies far outside the table, and the reader answers 0. That is also what a real 0
    // reads as, so the value alone does not show the failure.
    pktSendBitsPackRaw(hostile.get(), 3, 6000);
    PacketPtr h = copyOf(hostile);
    EXPECT_EQ(pktGetIndexedValue(h.get(), table), 0);
    stashTableDestroy(table);
}

// ---- appends and relays

TEST_F(PacketTest, AppendCopiesEveryWrittenBitAndRemainderTheUnreadRest) {
    PacketPtr from = newPacket();
    // The fields add up to 32 + 8 + 3 + 7 = 50 bits, so the source does not end on a byte
    // boundary.
    pktSendBitsRaw(from.get(), 32, 0xDEADBEEF);
    pktSendBitsRaw(from.get(), 8, 0x5A);
    pktSendBitsRaw(from.get(), 3, 5);
    pktSendBitsRaw(from.get(), 7, 99);
    const std::string source = allBits(from);
    ASSERT_EQ(source.size(), 50u);

    PacketPtr to = newPacket();
    // Three bits come first so that the appended data starts in the middle of a byte and has to be
    // shifted.
    pktSendBitsRaw(to.get(), 3, 6);
    pktAppend(to.get(), from.get());
    EXPECT_EQ(allBits(to), fieldBits(6, 3) + source);

    PacketPtr received = copyOf(from);
    // Leaves the reader inside the first field. The remainder has to start at exactly that bit, so
    // 40 of the 50 are copied.
    pktGetBits(received.get(), 10);
    PacketPtr rest = newPacket();
    pktAppendRemainder(rest.get(), received.get());
    EXPECT_EQ(allBits(rest), source.substr(10));
    // Taking the remainder reads it, so the source is used up afterwards. The plain append above
    // works on what was written, whatever has been read.
    EXPECT_TRUE(pktEnd(received.get()));
}

TEST_F(PacketTest, RelaysCopyEachFieldAndAnswerItsValue) {
    const uint8_t array[3] = {9, 8, 7};
    PacketPtr p = newPacket();
    pktSendBitsRaw(p.get(), 12, 0xABC);
    pktSendBitsPackRaw(p.get(), 4, 20);
    pktSendBitsArrayRaw(p.get(), 24, array);
    pktSendStringRaw(p.get(), "relay");
    pktSendStringAlignedRaw(p.get(), "aligned");
    pktSendF32Raw(p.get(), 2.5f);
    pktSendBitsAutoRaw(p.get(), 5000);
    pktSendBitsAuto64Raw(p.get(), 1ull << 40);
    // Each relay call reads one field and writes it again, so the calls below have to repeat the
    // order and the widths of the sends above.
    PacketPtr in = copyOf(p);
    PacketPtr out = newPacket();
    EXPECT_EQ(pktCopyBits(in.get(), out.get(), 12), 0xABCu);
    EXPECT_EQ(pktCopyBitsPack(in.get(), out.get(), 4), 20u);
    // The array relay needs a buffer from the caller and answers only whether the read worked; the
    // other relays answer the value.
    uint8_t buffer[3];
    EXPECT_TRUE(pktCopyBitsArray(in.get(), out.get(), 24, buffer));
    EXPECT_STREQ(pktCopyString(in.get(), out.get()), "relay");
    EXPECT_STREQ(pktCopyStringAligned(in.get(), out.get()), "aligned");
    EXPECT_EQ(pktCopyF32(in.get(), out.get()), 2.5f);
    EXPECT_EQ(pktCopyBitsAuto(in.get(), out.get()), 5000u);
    EXPECT_EQ(pktCopyBitsAuto64(in.get(), out.get()), 1ull << 40);
    // The relayed packet must match the original bit for bit, so each field has to be written in
    // the same form in which it was read.
    EXPECT_EQ(allBits(out), allBits(p));
}

TEST(PacketQuantize, DiffersWhenTheValuesFallOnDifferentSteps) {
    struct Case {
        float min, max, a, b;
        int n;
        int differs;
    };
    // With n bits the range has 2^n - 1 steps. For n = 2 the values 0.1 and 0.15 scale to 0.3 and
    // 0.45 and share a step, while 0.4 scales to 1.2. For n = 10 over -10..10 the value 0 falls at
    // 511.5, 0.005 at about 511.76 and 0.05 at about 514.
    const Case cases[] = {
        {0, 1, 0.1f, 0.15f, 2, 0},  // 3 steps: both on step 0
        {0, 1, 0.1f, 0.4f, 2, 1},
        {-10, 10, 0, 0.005f, 10, 0},
        {-10, 10, 0, 0.05f, 10, 1},
        {0, 0, 1, 2, 4, 0},         // an empty range puts everything on one step
    };
    for (const Case& c : cases) EXPECT_EQ(quantizeDiffers(c.min, c.max, c.a, c.b, c.n), c.differs) << c.a << " " << c.b;
}

}  // namespace
