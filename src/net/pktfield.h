// Packet field helpers: compact floats, 4x3 transforms sent as their parts when that rebuilds
// them bit for bit, angle and coordinate quantisers, counted and zipped byte blocks, the float
// accuracy rows of the structure serialiser, and string tables.
#pragma once

#include "net/bitstream.h"
#include "system/mathutil.h"

#include <cstdint>

struct Packet;
typedef struct StashTableImp* StashTable;

// The largest byte block, packed or unpacked, that a reader accepts from a peer: the same
// bound as a compressed message body. A block must also lie wholly in the packet.
inline constexpr uint32_t kPktMaxBlockBytes = kBsMaxDecompressedBytes;

// ---- Floats and transforms

float pktGetF32Compact(Packet* packet);
void pktGetMat4Full(Packet* packet, Mat4 m);
// 1 and the present parts (translation, pitch/yaw/roll, scale) when they rebuild all 48 bytes
// of the matrix; otherwise 0 and the 12 floats.
void pktSendMat4Raw(Packet* packet, const Mat4 m);
void pktGetMat4(Packet* packet, Mat4 m);
void pktGetVec3(Packet* packet, Vec3 v);

// ---- Byte blocks

// packed(1) count, packed(1) tag, then the bytes as a byte-aligned bit array.
void pktSendByteBlockRaw(Packet* packet, const void* bytes, int count, int tag);
// A new heap buffer of count bytes (the caller frees it); null, with count and tag 0 and the
// stream's error set, for a count beyond kPktMaxBlockBytes or beyond the packet's data.
void* pktGetByteBlock(Packet* packet, int* count, int* tag);
// A byte block of the zlib stream of the bytes (level 5), whose tag is their size.
void pktSendZippedRaw(Packet* packet, const void* bytes, int size);
// A new heap buffer of the unpacked bytes with a zero byte after them, and their size. Null,
// with size 0 and the stream's error set, for a block that does not lie in the packet
// (kBsErrorReadOverflow) or whose size is beyond maxBytes (at most kPktMaxBlockBytes) or more
// than zlib can make of its bytes, or that does not inflate (kBsErrorCompression).
void* pktGetZipped(int* size, Packet* packet, uint32_t maxBytes = kPktMaxBlockBytes);

// ---- Quantisers

int quantizeSinAngle(int n, float s);
float unquantizeSinAngle(int code, int n);
int quantizeSinAngleQuarter(int n, float s);
float unquantizeSinAngleQuarter12(int code);
int quantizeAngle14(float angle);
float unquantizeAngle14(int code);
int quantizeFixed6(float x);
float unquantizeFixed6(int code);
float roundFixed6(float x);

// ---- Float accuracy rows: a parsed record's float field sent as a small integer

struct FloatAccuracyRow {
    const char* keyword;   // the accuracy keyword of the field's definition
    float toFloat;
    float fromFloat;
    int bits;              // the width the integer is sent in
};
inline constexpr FloatAccuracyRow kFloatAccuracyRows[] = {
    {nullptr, 1.0f, 1.0f, 32},  // no accuracy: the float goes raw
    {"HUNDRETHS", 0.01f, 100.0f, 8},
    {"TENTHS", 0.1f, 10.0f, 6},
    {"ONES", 1.0f, 1.0f, 7},
    {"FIVES", 5.0f, 0.2f, 5},
    {"TENS", 10.0f, 0.1f, 4},
};
inline constexpr int kFloatAccuracyRowCount = int(sizeof(kFloatAccuracyRows) / sizeof(kFloatAccuracyRows[0]));

// Rounded half up; a positive value never becomes 0. A row outside the table counts as row 0.
int floatAccuracyFromFloat(int row, float x);
float floatAccuracyToFloat(int row, int n);
int floatAccuracyBits(int row);

// ---- String tables

// A count (packed, start width 1), then that many strings, into a new string-keyed table with
// copied keys.
StashTable pktGetStringTable(Packet* packet);
// The process's profanity word set in that form (count 0 until the chat module installs it).
void pktSendStringTable(Packet* packet);
void pktSetProfanityWordsHook(StashTable (*profanityWords)());

// ---- Public forms: file and line of the call site for the statistics

// 2x whole and within 32 bits: 1, the sign, then |2x| packed with start width 5; otherwise 0
// and the 32 float bits.
void pktSendF32Compact_dbg(Packet* packet, float x, const char* file, int line);
// The 12 floats in memory order.
void pktSendMat4Full_dbg(Packet* packet, const Mat4 m, const char* file, int line);
void pktSendMat4_dbg(Packet* packet, const Mat4 m, const char* file, int line);
void pktSendByteBlock_dbg(Packet* packet, const void* bytes, int count, int tag, const char* file, int line);
void pktSendZipped_dbg(Packet* packet, const void* bytes, int size, const char* file, int line);
// Reads a byte block from `from` and writes it to `to` (nothing is written when it is refused).
void pktCopyByteBlock_dbg(Packet* from, Packet* to, const char* file, int line);

#define pktSendF32Compact(packet, x) pktSendF32Compact_dbg((packet), (x), __FILE__, __LINE__)
#define pktSendMat4Full(packet, m) pktSendMat4Full_dbg((packet), (m), __FILE__, __LINE__)
#define pktSendMat4(packet, m) pktSendMat4_dbg((packet), (m), __FILE__, __LINE__)
#define pktSendByteBlock(packet, bytes, count, tag) \
    pktSendByteBlock_dbg((packet), (bytes), (count), (tag), __FILE__, __LINE__)
#define pktSendZipped(packet, bytes, size) pktSendZipped_dbg((packet), (bytes), (size), __FILE__, __LINE__)
#define pktCopyByteBlock(from, to) pktCopyByteBlock_dbg((from), (to), __FILE__, __LINE__)
