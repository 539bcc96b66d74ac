// Binary diffs: the operations chosen for known shapes, the little-endian wire form, rebuilding
// after random edits, the rolling checksum keeping matches after a shift, and diffs from a peer
// that lie about their offsets.
#include "net/bindiff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// std::mt19937 gives the same sequence for a given seed on any platform, so the buffers, and with
// them the diffs, are the same in each run.
Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

// The top byte is cast before its shift because a byte of 0x80 or more, promoted to int, would
// reach the sign bit. For {0x80, 2, 0, 0} the result is 0x80 + 2 * 256 = 640.
uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// On the wire an operation takes 8 bytes. The source is either a byte offset into the old data or
// kBinDiffLiteral, which takes the next bytes of the literal area instead.
struct Op {
    int32_t source;
    uint32_t length;
};

// The diff's operations and literal bytes, read back from the wire form.
struct Parsed {
    std::vector<Op> ops;
    Bytes literals;
};

// The layout is a 4-byte count, then 8 bytes per operation, then the literals, so with one
// operation the literals start at byte 12. The count is taken at its word, so this is for diffs
// that the create functions have just made.
Parsed parse(const uint8_t* diff, int length) {
    Parsed p;
    uint32_t n = le32(diff);
    for (uint32_t i = 0; i < n; ++i)
        p.ops.push_back({static_cast<int32_t>(le32(diff + 4 + 8 * i)), le32(diff + 8 + 8 * i)});
    p.literals.assign(diff + 4 + 8 * n, diff + length);
    return p;
}

// An empty old buffer is passed as null. The diff arrives in a malloc block that the caller must
// free; parse copies what it needs, so the result outlives it.
Parsed diffOf(const Bytes& oldData, const Bytes& newData, int blockSize) {
    uint8_t* diff = nullptr;
    int length = bindiffCreate(oldData.empty() ? nullptr : oldData.data(), newData.data(),
                               static_cast<int>(newData.size()), &diff, blockSize,
                               static_cast<int>(oldData.size()));
    Parsed p = parse(diff, length);
    std::free(diff);
    return p;
}

// Returns the rebuilt bytes, or none when the diff is refused. The return value can't tell a
// refusal from an empty rebuild, so tests that care pass `result`. The pointer starts as null,
// which makes the free harmless when no buffer was handed out.
Bytes apply(const uint8_t* diff, int length, const Bytes& oldData, int* result = nullptr) {
    uint8_t* out = nullptr;
    int n = bindiffApply(diff, length, oldData.empty() ? nullptr : oldData.data(),
                         static_cast<int>(oldData.size()), &out);
    if (result) *result = n;
    Bytes rebuilt;
    if (n >= 0) rebuilt.assign(out, out + n);
    std::free(out);
    return rebuilt;
}

// Ten matching blocks of 64 must merge into a single copy, so the diff is 4 + 8 = 12 bytes: count
// 1, source 0, length 640. As 640 is 0x0280, its bytes are 0x80, 2, 0, 0.
TEST(BinDiff, IdenticalBuffersAreOneCopyInLittleEndianWireForm) {
    Bytes data = randomBytes(10 * 64, 1);
    uint8_t* diff = nullptr;
    int length = bindiffCreate(data.data(), data.data(), 640, &diff, 64, 640);
    ASSERT_EQ(length, 12);
    const uint8_t expected[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0x80, 2, 0, 0};
    EXPECT_EQ(0, std::memcmp(diff, expected, 12));
    BinDiffStats stats = bindiffLastStats();
    EXPECT_EQ(stats.copyOperations, 1);
    EXPECT_EQ(stats.copiedBytes, 640);
    EXPECT_EQ(stats.literalOperations, 0);
    EXPECT_EQ(apply(diff, length, data), data);
    std::free(diff);
}

TEST(BinDiff, NothingToMatchGivesOneLiteralOfTheWholeNewData) {
    Bytes newData = randomBytes(300, 2), old = randomBytes(300, 3);
    struct Case {
        const char* what;
        Bytes old;
        Bytes fresh;
        int blockSize;
    } cases[] = {
        {"empty old buffer", {}, newData, 32},
        {"new data shorter than a block", newData, Bytes(newData.begin(), newData.begin() + 31), 32},
        {"block size 0", newData, newData, 0},
        {"unrelated old data", old, newData, 32},
    };
    for (const Case& c : cases) {
        Parsed p = diffOf(c.old, c.fresh, c.blockSize);
        ASSERT_EQ(p.ops.size(), 1u) << c.what;
        EXPECT_EQ(p.ops[0].source, kBinDiffLiteral) << c.what;
        EXPECT_EQ(p.ops[0].length, c.fresh.size()) << c.what;
        EXPECT_EQ(p.literals, c.fresh) << c.what;
    }
    // Empty new data yields no operation, not a literal of length 0.
    EXPECT_TRUE(diffOf(old, {}, 32).ops.empty());
}

// With checksums alone a match can't be confirmed byte by byte, so a short run of equal sums is
// not enough. With three blocks the new data is 7 + 48 + 9 bytes, and the diff is a literal, a
// copy from offset 32 and a literal.
TEST(BinDiff, WithoutOldBytesOnlyThreeOrMoreMatchingBlocksBecomeACopy) {
    const int n = 16;
    Bytes old = randomBytes(8 * n, 4);
    // The array holds one sum per whole block, eight here, and belongs to the caller, who frees it
    // after the last diff.
    uint32_t* sums = bindiffBlockChecksums(n, old.data(), static_cast<int>(old.size()));
    ASSERT_NE(sums, nullptr);
    for (int blocks : {2, 3, 5}) {
        // Fresh bytes, then old blocks 2.. for the given count, then fresh bytes.
        Bytes fresh = randomBytes(7, 5);
        // The 7 fresh bytes in front put the old blocks at offsets that are no multiple of 16, so
        // they are found only by trying positions between block boundaries.
        fresh.insert(fresh.end(), old.begin() + 2 * n, old.begin() + (2 + blocks) * n);
        Bytes tail = randomBytes(9, 6);
        fresh.insert(fresh.end(), tail.begin(), tail.end());
        uint8_t* diff = nullptr;
        int length = bindiffCreateFromChecksums(sums, fresh.data(), static_cast<int>(fresh.size()),
                                                &diff, 8, n);
        Parsed p = parse(diff, length);
        if (blocks < 3) {
            ASSERT_EQ(p.ops.size(), 1u);
            EXPECT_EQ(p.literals, fresh);
        } else {
            ASSERT_EQ(p.ops.size(), 3u) << blocks;
            EXPECT_EQ(p.ops[1].source, 2 * n);
            EXPECT_EQ(p.ops[1].length, static_cast<uint32_t>(blocks * n));
            EXPECT_EQ(apply(diff, length, old), fresh);
        }
        std::free(diff);
    }
    std::free(sums);
}

// 100 bytes hold three blocks of 32; the 4 bytes left over get no sum. With 31 bytes there is no
// whole block and the answer is null, so nothing needs freeing.
TEST(BinDiff, ChecksumsCoverWholeBlocksOnly) {
    Bytes data = randomBytes(100, 7);
    uint32_t* sums = bindiffBlockChecksums(32, data.data(), 100);
    ASSERT_NE(sums, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sums[i], bindiffBlockChecksum(nullptr, 32, data.data() + 32 * i));
        EXPECT_LT(sums[i], 1u << 24);
    }
    std::free(sums);
    EXPECT_EQ(bindiffBlockChecksums(32, data.data(), 31), nullptr);
}

// Every edit keeps the rebuild exact; small edits keep the diff small, which only holds while
// the rolled checksum finds the old blocks again after bytes were inserted or removed.
TEST(BinDiff, RandomEditsRebuildExactlyAndStaySmall) {
    std::mt19937 rng(8);
    for (int round = 0; round < 40; ++round) {
        Bytes old = randomBytes(20000 + rng() % 5000, round);
        Bytes fresh = old;
        int edits = 1 + rng() % 5;
        for (int e = 0; e < edits; ++e) {
            // At most five edits remove at most 20 bytes each from at least 20000, so the size
            // used as divisor can't reach 0.
            size_t at = rng() % fresh.size();
            switch (rng() % 3) {
                case 0: fresh.insert(fresh.begin() + at, 1 + rng() % 20, static_cast<uint8_t>(rng())); break;
                case 1: fresh.erase(fresh.begin() + at, fresh.begin() + std::min(fresh.size(), at + 1 + rng() % 20)); break;
                default: fresh[at] ^= 0x5A; break;
            }
        }
        // The same edit goes through both creators. Applying needs the old bytes in either case,
        // even when the diff was made from their checksums.
        for (bool withOld : {true, false}) {
            const int n = 64;
            uint8_t* diff = nullptr;
            int length;
            if (withOld) {
                length = bindiffCreate(old.data(), fresh.data(), static_cast<int>(fresh.size()), &diff,
                                       n, static_cast<int>(old.size()));
            } else {
                uint32_t* sums = bindiffBlockChecksums(n, old.data(), static_cast<int>(old.size()));
                length = bindiffCreateFromChecksums(sums, fresh.data(), static_cast<int>(fresh.size()),
                                                    &diff, static_cast<int>(old.size()) / n, n);
                std::free(sums);
            }
            ASSERT_EQ(apply(diff, length, old), fresh) << round << " " << withOld;
            // Each edit costs at most a few blocks of literal bytes around it.
            EXPECT_LT(length, edits * 6 * n + 400) << round << " " << withOld;
            std::free(diff);
        }
    }
}

TEST(BinDiff, ApplyWithoutOldDataNeedsLiteralsOnly) {
    Bytes data = randomBytes(500, 9);
    uint8_t* diff = nullptr;
    int length = bindiffCreate(nullptr, data.data(), 500, &diff, 32, 0);
    EXPECT_EQ(apply(diff, length, {}), data);
    std::free(diff);

    // Identical buffers give a copy, which can't be carried out without old data, so the second
    // apply must answer -1.
    length = bindiffCreate(data.data(), data.data(), 500, &diff, 32, 500);
    int result = 0;
    apply(diff, length, {}, &result);
    EXPECT_EQ(result, -1);
    std::free(diff);
}

TEST(BinDiff, ApplyRefusesDiffsThatReachOutsideTheirBuffers) {
    Bytes old(100, 7);
    auto op = [](Bytes& d, int32_t source, uint32_t length) {
        for (uint32_t v : {static_cast<uint32_t>(source), length})
            for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The count is given apart from the list of operations, so a header can claim more operations
    // than follow it.
    auto diffWith = [&](uint32_t count, std::vector<Op> ops, size_t literalBytes) {
        Bytes d = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                   static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
        for (const Op& o : ops) op(d, o.source, o.length);
        d.insert(d.end(), literalBytes, 0xAB);
        return d;
    };
    // The bounds are tried on both sides: 10 + 90 ends exactly at the old data's 100 bytes, 10 +
    // 91 is one past it. In the last case the lengths add up to 0x100000044, which cut to 32 bits
    // would look like a harmless 68.
    struct Case {
        const char* what;
        Bytes diff;
        int expected;
    } cases[] = {
        {"in bounds", diffWith(2, {{10, 90}, {kBinDiffLiteral, 3}}, 3), 93},
        {"header cut short", Bytes{1, 0}, -1},
        {"more operations than bytes", diffWith(3, {{0, 1}}, 0), -1},
        {"operation count near 2^32", diffWith(0xFFFFFFFF, {{0, 1}}, 0), -1},
        {"copy past the old end", diffWith(1, {{10, 91}}, 0), -1},
        {"negative source", diffWith(1, {{-1, 1}}, 0), -1},
        {"literal past the diff end", diffWith(1, {{kBinDiffLiteral, 4}}, 3), -1},
        {"total beyond 2^31", diffWith(3, {{0, 0x7FFFFFF0}, {0, 0x7FFFFFF0}, {0, 100}}, 0), -1},
    };
    for (const Case& c : cases) {
        // Starting at 0, which no case expects, shows that the result was really set by the call.
        int result = 0;
        apply(c.diff.data(), static_cast<int>(c.diff.size()), old, &result);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

}  // namespace
