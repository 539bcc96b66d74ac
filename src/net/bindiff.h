// Byte-level diffs: a new buffer as copies out of an old one plus the bytes that are new, found
// with a rolling block checksum, so a peer that holds the old bytes rebuilds the new ones.
//
// Diff layout, fixed little-endian whatever the host: u32 N; N operations {i32 source offset,
// u32 length}; then the literal bytes of every literal operation in order. An operation with
// the source offset kBinDiffLiteral takes its bytes from the literal area.
#pragma once

#include <cstdint>

inline constexpr int32_t kBinDiffLiteral = INT32_MIN;  // 0x80000000
inline constexpr int kBinDiffOperationBytes = 8;
inline constexpr int kBinDiffHeaderBytes = 4;
// Without the old bytes a checksum match is trusted only over this many whole blocks.
inline constexpr int kBinDiffChecksumOnlyMinBlocks = 3;

// The builder's state for one diff (opaque outside the module); bindiffBlockChecksum leaves the
// two running sums in it so that a caller can roll the checksum on.
struct BinDiffBuilder;

// The rolling checksum of one block (net/rollsum.h). state may be null when nothing rolls on.
uint32_t bindiffBlockChecksum(BinDiffBuilder* state, int length, const uint8_t* bytes);
// One checksum per whole block of the buffer (length / blockSize entries; a partial last block
// is left out), in a new array that the caller frees with free(). Null for no whole block.
uint32_t* bindiffBlockChecksums(int blockSize, const uint8_t* bytes, int length);

// Each returns the diff's length and a new buffer (free()) through result. Block size 0 (or
// less) makes one literal of the whole new data.
int bindiffCreate(const uint8_t* oldData, const uint8_t* newData, int newLength, uint8_t** result,
                  int blockSize, int oldLength);
// The same without the old bytes: only their block checksums are known, and the old length is
// blockCount x blockSize.
int bindiffCreateFromChecksums(const uint32_t* oldChecksums, const uint8_t* newData, int newLength,
                               uint8_t** result, int blockCount, int blockSize);

// Rebuilds the new data: its length and a new buffer (free()) through result. -1 with nothing
// allocated when the diff has a copy and oldData is null, or when the diff is malformed: shorter
// than its operations, a literal running past its bytes, a copy outside the old data, or a total
// beyond maxLength (at most INT32_MAX). The diff comes from a peer, so nothing in it is trusted.
int bindiffApply(const uint8_t* diff, int diffLength, const uint8_t* oldData, int oldLength,
                 uint8_t** result, int64_t maxLength = INT32_MAX);

// What the calling thread's last build produced.
struct BinDiffStats {
    int literalBytes;
    int literalOperations;
    int copyOperations;
    int copiedBytes;
};
BinDiffStats bindiffLastStats();
