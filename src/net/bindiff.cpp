// Byte-level diffs built with a rolling block checksum, and their application.
#include "net/bindiff.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/stashtable.h"
#include "net/endian.h"
#include "net/rollsum.h"

namespace {

// Turns new data into an operation list plus literal bytes, and plays such a list back. Both
// create functions fill a BinDiffBuilder and hand it to bindiffBuild, which indexes the old block
// checksums, lets bindiffMatch slide a window over the new data, and has bindiffFinish serialise
// the result. Whether oldData is set decides how a checksum hit is confirmed: by comparing bytes,
// or by a run of matching blocks. bindiffApply is independent of the builder and works from the
// diff alone. The statistics are per thread and restart with each build.
constexpr int64_t kMaxMatchBytes = INT32_MAX;  // the whole match stays below 2^31 bytes

struct Operation {
    // Either a byte offset into the old data or kBinDiffLiteral; the marker is negative, so no
    // real offset can equal it.
    int32_t source;
    uint32_t length;
};

thread_local BinDiffStats tlsStats{};

}  // namespace

struct BinDiffBuilder {
    int blockSize = 0;
    StashTable blocks = nullptr;  // block checksum -> old block index
    // Null when only checksums are known, which switches bindiffMatch to its checksum-only rule.
    const uint8_t* oldData = nullptr;
    int64_t oldLength = 0;
    const uint8_t* newData = nullptr;
    int newLength = 0;
    std::vector<Operation> operations;
    std::vector<uint8_t> literals;
    RollsumState sum{0, 0};   // of the window at the scan position
    // Borrowed: bindiffCreate frees its own array after the build, and bindiffCreateFromChecksums
    // points at the caller's.
    const uint32_t* oldChecksums = nullptr;
    int oldBlockCount = 0;
};

uint32_t bindiffBlockChecksum(BinDiffBuilder* state, int length, const uint8_t* bytes) {
    return rollsumStart(state ? &state->sum : nullptr, length, bytes);
}

uint32_t* bindiffBlockChecksums(int blockSize, const uint8_t* bytes, int length) {
    return rollsumBlocks(blockSize, bytes, length);
}

namespace {

void appendLiteral(BinDiffBuilder* s, int start, int end) {
    if (end <= start) return;
    s->operations.push_back({kBinDiffLiteral, static_cast<uint32_t>(end - start)});
    s->literals.insert(s->literals.end(), s->newData + start, s->newData + end);
    tlsStats.literalOperations++;
    tlsStats.literalBytes += end - start;
}

// How many whole new blocks from pos match old blocks k, k+1, ... by checksum, in bytes.
int64_t bindiffMatchedBlocks(BinDiffBuilder* s, int pos, int k) {
    const int n = s->blockSize;
    int64_t matched = 0;
    // With 16-byte blocks, pos 10 and 100 new bytes, the windows start at 10, 26, 42, 58 and 74;
    // one at 90 would end at 106, so a run covers at most 80 bytes.
    for (int block = k; block < s->oldBlockCount; ++block) {
        int64_t at = pos + matched;
        if (at + n > s->newLength) break;
        // The null state keeps the scan's running sums intact, because bindiffMatch slides on from
        // them when the run proves too short.
        if (bindiffBlockChecksum(nullptr, n, s->newData + at) != s->oldChecksums[block]) break;
        matched += n;
    }
    return matched;
}

// Grows a candidate match at pos against old offset oldAt byte by byte in both directions.
void bindiffExtendMatch(BinDiffBuilder* s, int pos, int literalStart, int64_t oldAt, int64_t* back,
                        int64_t* forward) {
    int64_t b = 0;
    // Going back stops at literalStart, since earlier bytes already belong to an emitted
    // operation, and at old offset 0, so the copy's source can't become negative.
    while (b < pos - literalStart && b < oldAt && s->newData[pos - 1 - b] == s->oldData[oldAt - 1 - b])
        ++b;
    int64_t f = 0;
    while (pos + f < s->newLength && oldAt + f < s->oldLength && b + f < kMaxMatchBytes &&
           s->newData[pos + f] == s->oldData[oldAt + f])
        ++f;
    *back = b;
    *forward = f;
}

void bindiffMatch(BinDiffBuilder* s) {
    const int n = s->blockSize;
    int pos = 0, literalStart = 0;
    bool full = true;
    uint32_t sum = 0;
    // Widened to 64 bits so that pos + n can't overflow when the new data is close to 2^31 bytes.
    while (static_cast<int64_t>(pos) + n <= s->newLength) {
        // A full checksum is needed at the start and after each copy, because the sums can only be
        // rolled between windows one byte apart.
        sum = full ? bindiffBlockChecksum(s, n, s->newData + pos) : sum;
        full = false;
        int k = -1;
        // Zero checksums are never put in the table by bindiffBuild, so a window that sums to zero
        // is not looked up.
        if (sum != 0 && stashIntFindInt(s->blocks, static_cast<int>(sum), &k)) {
            int64_t start = 0, length = 0, source = 0;
            int64_t oldAt = static_cast<int64_t>(n) * k;
            if (!s->oldData) {
                length = bindiffMatchedBlocks(s, pos, k);
                // With 16-byte blocks, a run below 48 bytes is dropped and its bytes stay in the
                // pending literal.
                if (length < static_cast<int64_t>(kBinDiffChecksumOnlyMinBlocks) * n) length = 0;
                start = pos;
                source = oldAt;
            } else {
                int64_t back = 0, forward = 0;
                bindiffExtendMatch(s, pos, literalStart, oldAt, &back, &forward);
                // The bytes decide, not the checksum: a chance hit that yields less than one block
                // in total is ignored.
                if (back + forward >= n) length = back + forward;
                start = pos - back;
                source = oldAt - back;
            }
            if (length > 0) {
                // The pending literal goes out before the copy because operations rebuild the data
                // in order. For n 16, literalStart 30, pos 40 and k 2, oldAt is 32; with 3 bytes
                // back and 20 forward, the literal covers 30 to 36, then 23 bytes are copied from
                // old offset 29 and the scan resumes at 60.
                appendLiteral(s, literalStart, static_cast<int>(start));
                s->operations.push_back({static_cast<int32_t>(source), static_cast<uint32_t>(length)});
                tlsStats.copyOperations++;
                tlsStats.copiedBytes += static_cast<int>(length);
                // If the match lay wholly before pos, pos stays where it is; literalStart now
                // equals it, so the next try can't extend back and the scan still moves on.
                pos = literalStart = static_cast<int>(start + length);
                full = true;
                continue;
            }
        }
        // Slides only if the next window fits; otherwise the loop is about to end and needs no
        // sum.
        if (static_cast<int64_t>(pos) + n + 1 <= s->newLength)
            sum = rollsumSlide(&s->sum, s->newData + pos + 1, n);
        ++pos;
    }
    // Whatever follows the last copy becomes a literal, or the whole new data if nothing matched.
    appendLiteral(s, literalStart, s->newLength);
}

int bindiffFinish(BinDiffBuilder* s, uint8_t** result) {
    size_t ops = s->operations.size();
    // Two operations with 5 literal bytes take 4 + 16 + 5 = 25 bytes.
    size_t total = kBinDiffHeaderBytes + kBinDiffOperationBytes * ops + s->literals.size();
    auto* out = static_cast<uint8_t*>(std::malloc(total));
    endianWriteLe32(out, static_cast<uint32_t>(ops));
    uint8_t* p = out + kBinDiffHeaderBytes;
    for (const Operation& op : s->operations) {
        endianWriteLe32(p, static_cast<uint32_t>(op.source));
        endianWriteLe32(p + 4, op.length);
        p += kBinDiffOperationBytes;
    }
    if (!s->literals.empty()) std::memcpy(p, s->literals.data(), s->literals.size());
    if (s->blocks) stashTableDestroy(s->blocks);
    s->blocks = nullptr;
    s->operations = {};
    s->literals = {};
    *result = out;
    return static_cast<int>(total);
}

int bindiffBuild(BinDiffBuilder* s, uint8_t** result) {
    tlsStats = {};
    if (!s->newData) s->newLength = 0;
    if (s->blockSize > 0 && s->oldBlockCount > 0 && s->newLength >= s->blockSize) {
        // Asks for about four slots per old block: 1600 old bytes in blocks of 16 give 400 for 100
        // blocks.
        int initial = static_cast<int>(s->oldLength * 4 / s->blockSize);
        s->blocks = stashTableCreateInt(initial, __FILE__, __LINE__);
        for (int i = 0; i < s->oldBlockCount; ++i)
            if (s->oldChecksums[i] != 0)
                stashIntAddInt(s->blocks, static_cast<int>(s->oldChecksums[i]), i, true);
        bindiffMatch(s);
    } else {
        appendLiteral(s, 0, s->newLength);
    }
    return bindiffFinish(s, result);
}

}  // namespace

int bindiffCreate(const uint8_t* oldData, const uint8_t* newData, int newLength, uint8_t** result,
                  int blockSize, int oldLength) {
    BinDiffBuilder s;
    s.blockSize = blockSize;
    s.oldData = oldData;
    s.oldLength = oldData && oldLength > 0 ? oldLength : 0;
    s.newData = newData;
    s.newLength = newLength > 0 ? newLength : 0;
    uint32_t* sums = nullptr;
    // Old data shorter than one block leaves the block count at 0, so the build emits one literal.
    if (blockSize > 0 && s.oldLength >= blockSize) {
        sums = bindiffBlockChecksums(blockSize, oldData, static_cast<int>(s.oldLength));
        s.oldChecksums = sums;
        s.oldBlockCount = sums ? static_cast<int>(s.oldLength / blockSize) : 0;
    }
    int length = bindiffBuild(&s, result);
    std::free(sums);
    return length;
}

int bindiffCreateFromChecksums(const uint32_t* oldChecksums, const uint8_t* newData, int newLength,
                               uint8_t** result, int blockCount, int blockSize) {
    BinDiffBuilder s;
    s.blockSize = blockSize;
    s.newData = newData;
    s.newLength = newLength > 0 ? newLength : 0;
    if (oldChecksums && blockCount > 0 && blockSize > 0) {
        s.oldChecksums = oldChecksums;
        s.oldBlockCount = blockCount;
        s.oldLength = static_cast<int64_t>(blockCount) * blockSize;
    }
    return bindiffBuild(&s, result);
}

int bindiffApply(const uint8_t* diff, int diffLength, const uint8_t* oldData, int oldLength,
                 uint8_t** result, int64_t maxLength) {
    *result = nullptr;
    if (!diff || diffLength < kBinDiffHeaderBytes) return -1;
    uint32_t count = endianReadLe32(diff);
    // Computed in 64 bits because count is any 32-bit value from the diff; three operations put
    // the literals at offset 28.
    int64_t literalStart = kBinDiffHeaderBytes + static_cast<int64_t>(count) * kBinDiffOperationBytes;
    if (literalStart > diffLength) return -1;
    if (!oldData) oldLength = 0;

    // Check every operation before anything is allocated.
    int64_t total = 0, literalEnd = literalStart;
    // Literal lengths and the total are checked after each addition, so the 64-bit sums can't run
    // away, and the second pass can copy without repeating the bounds checks.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* op = diff + kBinDiffHeaderBytes + static_cast<int64_t>(i) * kBinDiffOperationBytes;
        auto source = static_cast<int32_t>(endianReadLe32(op));
        uint32_t length = endianReadLe32(op + 4);
        if (source == kBinDiffLiteral) {
            literalEnd += length;
            if (literalEnd > diffLength) return -1;
        } else {
            // The sum is 64-bit, so a large length can't wrap around to a small end offset. A copy
            // without old data fails even at length 0.
            if (!oldData || source < 0 || static_cast<int64_t>(source) + length > oldLength) return -1;
        }
        total += length;
        if (total > INT32_MAX || total > maxLength) return -1;
    }

    // An empty result still gets one byte, as malloc(0) may return null and would look like a
    // failure.
    auto* out = static_cast<uint8_t*>(std::malloc(total > 0 ? static_cast<size_t>(total) : 1));
    if (!out) return -1;
    uint8_t* p = out;
    const uint8_t* literal = diff + literalStart;
    // Literal operations store no offset, so this pass must visit them in diff order to keep the
    // literal pointer in step.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* op = diff + kBinDiffHeaderBytes + static_cast<int64_t>(i) * kBinDiffOperationBytes;
        auto source = static_cast<int32_t>(endianReadLe32(op));
        uint32_t length = endianReadLe32(op + 4);
        if (length == 0) continue;
        if (source == kBinDiffLiteral) {
            std::memcpy(p, literal, length);
            literal += length;
        } else {
            std::memcpy(p, oldData + source, length);
        }
        p += length;
    }
    *result = out;
    return static_cast<int>(total);
}

BinDiffStats bindiffLastStats() {
    return tlsStats;
}
