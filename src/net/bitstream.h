// Bit streams: the bit-level encodings in which every message of every server link travels.
#pragma once

#include <atomic>
#include <cstdint>

struct BitStream;
struct z_stream_s;  // zlib's z_stream; links keep persistent ones for compression

// Called when a write does not fit: must enlarge data and capacity (it may move data).
// Answers 0 when it could not.
using BitStreamGrowCallback = int (*)(BitStream* bs);
// Receives the text of a typed-stream report.
using BitStreamErrorCallback = void (*)(const char* text);

inline constexpr int kBsModeRead = 0;
inline constexpr int kBsModeWrite = 1;

// Error values; every one is sticky until bsRewind or a mode change.
inline constexpr int kBsErrorNone = 0;
inline constexpr int kBsErrorWriteOverflow = 1;  // a write did not fit and the buffer could not grow
inline constexpr int kBsErrorReadOverflow = 2;   // a read ran past the bit length
inline constexpr int kBsErrorTypeMismatch = 3;   // a typed read found another tag or width
inline constexpr int kBsErrorCompression = 4;    // compression or decompression failed

// Tags of the typed (debug) form, written in 3 bits before every value.
inline constexpr int kBsTypeBits = 3;
inline constexpr int kBsTypePackedBits = 4;
inline constexpr int kBsTypeBitArray = 5;
inline constexpr int kBsTypeString = 6;
inline constexpr int kBsTypeF32 = 7;

// A body shorter than this stays uncompressed.
inline constexpr uint32_t kBsMinCompressBytes = 12;
// The largest body a peer may announce for decompression. Messages are far smaller; the limit
// keeps a hostile length from reserving memory.
inline constexpr uint32_t kBsMaxDecompressedBytes = 64u << 20;
// deflate never expands more than about 1032:1, so a larger announced body is a lie.
inline constexpr uint32_t kBsMaxInflateRatio = 1032;

// Statistics of packed values, indexed by the value's significant bits (1..32): written or read
// in the first group, needing further groups, and written or read with start width 1.
inline constexpr int kBsStatsPackedSize = 33;
extern std::atomic<uint32_t> bsStatsPackedFirstFit[kBsStatsPackedSize];
extern std::atomic<uint32_t> bsStatsPackedOverflow[kBsStatsPackedSize];
extern std::atomic<uint32_t> bsStatsPackedPack1[kBsStatsPackedSize];

// A cursor over a byte buffer that it does not own. Bit k of the stream is bit k % 8 of byte
// k / 8; a value written in n bits goes least significant bit first.
struct BitStream {
    int mode;               // kBsModeWrite or kBsModeRead
    uint32_t cursorByte;    // byte that holds the cursor
    uint32_t cursorBit;     // bit of the cursor inside that byte, 0..7
    uint8_t* data;
    uint32_t size;          // bytes written; a partly written last byte is not counted
    uint32_t capacity;      // usable bytes of data
    uint32_t bitLength;     // high-water mark in bits: the end of the data for a reader
    BitStreamGrowCallback growCallback;  // null: the stream cannot grow
    void* ownerBlock;       // free for the owner of the buffer
    int byteAligned;        // every field takes whole bytes (compressible data)
    int errorFlags;         // kBsError*
};

// Setup and cursor.
void initBitStream(BitStream* bs, uint8_t* buffer, uint32_t capacity, int byteAligned,
                   BitStreamGrowCallback growCallback);
void bsChangeMode(BitStream* bs, int mode);
void bsRewind(BitStream* bs);
uint32_t bsGetBitLength(const BitStream* bs);
int bsGetByteAligned(const BitStream* bs);
int bsGetErrorFlags(const BitStream* bs);
uint32_t bsGetCursorBitPosition(const BitStream* bs);
uint32_t bsGetCursorByte(const BitStream* bs);
void bsSetCursorBitPosition(BitStream* bs, uint32_t bit);
// Cursor, size and bit length all go to bit; the bits at and above it in its byte are cleared.
void bsSetEndOfStreamPosition(BitStream* bs, uint32_t bit);
// 1 after a failed read or typed mismatch, or when the cursor is at or past the bit length.
int bsEnded(const BitStream* bs);
void bsAlignByte(BitStream* bs);
void bsCopyState(const BitStream* from, BitStream* to);
// Significant bits of v; 1 for 0 and 1.
int bsBitsNeeded(uint32_t v);

// Writing: nothing happens in read mode or once an error is set. n and widths above 32 count
// as 32; start widths below 1 count as 1.
void bsWriteBits(BitStream* bs, int n, uint32_t value);
// The start width doubles while the value does not fit: start 4, value 20 is 15 in 4 bits,
// then 5 in 8. In byte-aligned mode a plain 32-bit field.
void bsWriteBitsPack(BitStream* bs, int startWidth, uint32_t value);
// Aligns, then copies (nbits + 7) / 8 bytes. 1, or 0 when nothing was written.
int bsWriteBitsArray(BitStream* bs, int nbits, const void* bytes);
// The text and its terminating zero as 8-bit fields at the cursor (null writes "").
void bsWriteStringUnaligned(BitStream* bs, const char* text);
void bsWriteStringAligned(BitStream* bs, const char* text);
void bsWriteF32(BitStream* bs, float x);

// Reading: a failed read sets kBsErrorReadOverflow; bit and packed reads then answer
// 0xFFFFFFFF, arrays 0 and strings "(null)".
uint32_t bsReadBits(BitStream* bs, int n);
uint32_t bsReadBitsPack(BitStream* bs, int startWidth);
int bsReadBitsArray(BitStream* bs, int nbits, void* out);
// The string copied into the calling thread's buffer, valid until its next bsReadString.
const char* bsReadString(BitStream* bs, int* length);
const char* bsReadStringNoLen(BitStream* bs);
// Aligns, then answers the string inside the stream's own buffer.
const char* bsReadStringAligned(BitStream* bs);
float bsReadF32(BitStream* bs);

// Bits a write would add; 0 in read mode or once an error is set.
int bsGetLengthWriteBits(const BitStream* bs, int n);
int bsGetLengthWriteBitsPack(const BitStream* bs, int startWidth, uint32_t value);
// The same for a typed packed write with start width 1 (tag, width and value).
int bsTypedGetLengthWriteBitsPack(const BitStream* bs, uint32_t value);

// Typed (debug) form: a 3-bit tag and the width (packed, start width 5) before every value, so
// that a reader expecting something else stops at the first wrong field (kBsErrorTypeMismatch).
void bsTypedWriteBits(BitStream* bs, int n, uint32_t value);
void bsTypedWriteBitsPack(BitStream* bs, int startWidth, uint32_t value);
int bsTypedWriteBitsArray(BitStream* bs, int nbits, const void* bytes);
void bsTypedWriteString(BitStream* bs, const char* text);
void bsTypedWriteStringAligned(BitStream* bs, const char* text);
void bsTypedWriteF32(BitStream* bs, float x);
uint32_t bsTypedReadBits(BitStream* bs, int n);
uint32_t bsTypedReadBitsPack(BitStream* bs, int startWidth);
int bsTypedReadBitArray(BitStream* bs, int nbits, void* out);
// length may be null.
const char* bsTypedReadString(BitStream* bs, int* length);
const char* bsTypedReadStringAligned(BitStream* bs);
float bsTypedReadF32(BitStream* bs);
// Reads a bit-array header, then aligns.
void bsTypedAlignBitsArray(BitStream* bs);

// Diagnostics of the typed form; reports are printed only while strict errors are on.
const char* bsTypeName(int tag);
// Describes the value found where another was expected (reads its width, and a string's text).
void bsReportTypeError(BitStream* bs, int foundTag, int expectedTag);
void bsReportWrongSize(const char* what, int right, int wrong);
// Reads a tag; 1 when it is the expected one, else reports and sets kBsErrorTypeMismatch.
int bsTypedCheckTag(BitStream* bs, int expectedTag);
// Prints every remaining value of a typed stream, starting with one whose tag and width are read.
void checkDataTypeError(BitStream* bs, int tag, int width);

// Compresses a byte-aligned stream in place: the first value (packed, start width 1) stays, the
// body becomes packed(8) body length, then the zlib bytes. Bodies under 12 bytes are left alone.
// deflater: a link's persistent stream (sync flush), or null for one-shot compression.
void bsCompress(BitStream* bs, int typed, z_stream_s* deflater);
// Undoes bsCompress and leaves the stream in read mode at bit 0. inflater: a link's persistent
// stream, or null for the process's shared one.
void bsDecompress(BitStream* bs, int typed, z_stream_s* inflater);

// Strict errors make typed-stream mismatches print reports and compression failures fatal; a
// peer's bad compressed data is then reported through Errorf, never fatal.
void bsSetStrictErrors(int on);
int bsGetStrictErrors();
// Answers the previous callback.
BitStreamErrorCallback bsSetErrorCallback(BitStreamErrorCallback fn);
