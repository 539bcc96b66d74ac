// Packets: one message of a server link, a bit stream over a pooled buffer with the
// bookkeeping of reliable delivery, and the field operations every message is written with.
//
// Every field operation picks the typed (debug) form when the packet is typed and prints a
// console trace while the trace switch of its direction is on. The send operations come in two
// forms: the raw one, and a public one (a macro carrying the caller's file and line) that also
// counts the field for the call site while a statistics recording runs (net/netstats.h).
#pragma once

#include "net/bitstream.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>

struct NetLink;
struct Packet;
typedef struct StashTableImp* StashTable;

// The largest datagram the layer ever builds, and the size of every pooled packet buffer.
inline constexpr int kPacketBufferSize = 1472;
// Where messages are split unless start-up is given a size (the client passes its "mtu").
inline constexpr int kPacketDefaultMaxSize = 1264;
inline constexpr int kPacketMinMaxSize = 50;
inline constexpr int kPacketPoolChunk = 128;
inline constexpr int kPacketBufferPoolChunk = 32;
inline constexpr int kPacketBankSlots = 8;
// A packet buffer stops doubling here; bodies are capped far below it (kBsMaxDecompressedBytes).
inline constexpr uint32_t kPacketMaxBufferBytes = 1u << 30;
// Life-cycle trace lines go to the "packets" log at this level.
inline constexpr int kPacketTraceLevel = 3;
// Start width of a packed integer whose width the caller does not choose.
inline constexpr int kPacketOptionalPackWidth = 8;
inline constexpr int kPacketStringfStackBytes = 1024;  // 1,008 bytes of text before the heap

// Packet flags.
inline constexpr uint32_t kPacketFlagReliable = 0x1;
inline constexpr uint32_t kPacketFlagTyped = 0x2;          // every field in the typed form
inline constexpr uint32_t kPacketFlagInResendQueue = 0x4;
inline constexpr uint32_t kPacketFlagInSendQueue = 0x8;
inline constexpr uint32_t kPacketFlagCompressed = 0x10;    // byte-aligned, compressed on the wire
inline constexpr uint32_t kPacketFlagOrdered = 0x20;
// The packet carries secrets (login data, keys): the field traces leave it out entirely.
inline constexpr uint32_t kPacketFlagSensitive = 0x40;
// The flags a packet passes on to the pieces or the copy made from it.
inline constexpr uint32_t kPacketCopiedFlags =
    kPacketFlagReliable | kPacketFlagTyped | kPacketFlagCompressed | kPacketFlagOrdered;

using PacketReleaseHook = void (*)(Packet* packet);

struct Packet {
    int32_t uid;              // creation serial number, the "ID" of the trace lines
    uint32_t id;              // delivery id, assigned when queued or read from the header
    uint32_t wireId;          // the id written into the header
    uint32_t flags;           // kPacketFlag*
    uint32_t orderedId;       // place in the link's ordered sequence; 0 when not assigned
    uint32_t siblingGroupId;  // the id shared by the pieces of a split message; 0 otherwise
    uint32_t siblingCount;    // 0 when not split
    uint32_t siblingIndex;
    uint32_t sendTime;        // scaled CPU ticks of queueing and of the last transmission
    int32_t creationTime;     // the network layer's current second at creation
    int32_t retransmitCount;
    uint32_t checksum;        // of the datagram the packet came in or went out as
    BitStream stream;         // its owner block is the memory-bank loan once the buffer grew
    int hasReleaseHook;       // the hook is called only when both are set
    PacketReleaseHook releaseHook;
    NetLink* link;            // the link it was made for; null for a bare pktCreate
};

// Field traces on the console, off by default; debug commands of the application set them.
extern int pktTraceSend;
extern int pktTraceGet;

// ---- Start-up and pools

// Once (until packetShutdown): starts sockets, takes a maxSize that is not 0 (clamped to
// 50..1,472) as the maximum packet size, makes the pools "Packet" and "PacketBuffer" and the
// memory bank, and sets up the calling thread's crypt state.
void packetStartup(int maxSize);
void packetShutdown();
int packetIsStarted();
int packetGetMaxSize();
// The allocated records of the two pools (0 for a pool that does not exist).
void packetGetPoolUsage(int* packets, int* buffers);
// The process's one datagram buffer of kPacketBufferSize bytes, in which the link layer builds
// each datagram it sends. It must not be rewritten before the send that uses it has returned.
uint8_t* pktGetSendBuffer();

// The network layer's current second and scaled tick count, set by each link receive pass;
// new packets take the second as their creation time.
void netSetCurrentTime(uint32_t seconds, uint32_t ticks);
uint32_t netGetCurrentSeconds();
uint32_t netGetCurrentTicks();

// Trace lines print "%x" of an address, as their readers expect: its low 32 bits.
inline unsigned netTraceAddress(const void* p) { return unsigned(reinterpret_cast<uintptr_t>(p)); }

// ---- Life of a packet (file and line name the requesting code in the trace lines)

// Reliable, typed when packet debugging is on, byte-aligned and compressed only as the default
// link record asks. Starts the layer with the default size when it was not started.
Packet* pktCreate(const char* file, int line);
void pktFree(Packet* packet);
// Null: nothing. Writes the "free" trace line, then frees.
void pktFreeTraced(Packet* packet, const char* file, int line);
// The stream's grow callback: the buffer moves into a memory-bank loan of twice its size, or
// the loan doubles. 0 when the bank cannot lend that much.
int pktGrowBuffer(BitStream* stream);

// ---- Flags

void pktSetDebugInfo(int on);   // new packets typed while on
void pktSetDebugInfoOn();
int pktGetDebugInfo();
void pktSetByteAligned(Packet* packet, int on);
int pktGetByteAligned(const Packet* packet);
// Only while nothing is written: byte-aligned mode and the compressed flag.
void pktSetCompressionRaw(Packet* packet, int on);
int pktGetCompression(const Packet* packet);
// Ordered implies reliable.
void pktSetOrdered(Packet* packet, int on);
int pktGetOrdered(const Packet* packet);
void pktCopyFlags(Packet* to, const Packet* from);
// Keeps the packet out of the field traces.
void pktSetSensitive(Packet* packet, int on);

// ---- Cursor and end

// 1 after a failed read or a typed mismatch, or when every bit has been read.
int pktEnd(const Packet* packet);
uint32_t pktGetCursorByte(const Packet* packet);
// Past the bit-length and checksum words of a received datagram.
void pktSkipPrefix(Packet* packet);
// The bits a packed write of value with start width 1 would add (with tag and width when typed).
int pktGetLengthBitsPack(const Packet* packet, uint32_t value);
// Reading: in a typed packet first a bit-array header, then alignment to a byte.
void pktAlignBitsArrayRaw(Packet* packet);
// Moves the read position to the next byte boundary (nothing when it is on one).
void pktAlignBitsToByte(Packet* packet);
// The smallest n with 2^n at least the table's slot count (at least 1).
int pktIndexBits(StashTable table);

// ---- Raw writes

void pktSendBitsRaw(Packet* packet, int n, uint32_t value);
void pktSendBitsPackRaw(Packet* packet, int startWidth, uint32_t value);
void pktSendBitsArrayRaw(Packet* packet, int nbits, const void* bytes);
void pktSendStringRaw(Packet* packet, const char* text);         // null sends ""
void pktSendStringAlignedRaw(Packet* packet, const char* text);  // null sends ""
void pktSendF32Raw(Packet* packet, float x);
void pktSendOptionalF32Raw(Packet* packet, float x);
void pktSendOptionalBitsPackRaw(Packet* packet, uint32_t value);  // start width 8
void pktSendOptional4BitsRaw(Packet* packet, uint32_t value);
void pktSendOptionalStringRaw(Packet* packet, const char* text);
void pktSendBitsAutoRaw(Packet* packet, uint32_t value);
void pktSendBitsAuto64Raw(Packet* packet, uint64_t value);
void pktSendVec3Raw(Packet* packet, const float v[3]);
void pktSendVec4Raw(Packet* packet, const float v[4]);
void pktSendIndexedStringRaw(Packet* packet, const char* text, StashTable table);
void pktSendIndexedValueRaw(Packet* packet, int key, StashTable table);

// ---- Reads: a failed read answers 0xFFFFFFFF for bits, "(null)" for strings (null for a typed
// mismatch), 0 or "" for the optional fields, and leaves the stream's error for pktEnd

uint32_t pktGetBits(Packet* packet, int n);
uint32_t pktGetBitsPack(Packet* packet, int startWidth);
int pktGetBitsArray(Packet* packet, int nbits, void* out);
// In the calling thread's string buffer, valid until its next string read.
const char* pktGetString(Packet* packet);
const char* pktGetStringAndLength(Packet* packet, int* length);
// Inside the packet's own buffer.
const char* pktGetStringAligned(Packet* packet);
float pktGetF32(Packet* packet);
float pktGetOptionalF32(Packet* packet);
uint32_t pktGetOptionalBitsPack(Packet* packet, int startWidth);
uint32_t pktGetOptionalBits(Packet* packet, int n);
const char* pktGetOptionalString(Packet* packet);
uint32_t pktGetBitsAuto(Packet* packet);
uint64_t pktGetBitsAuto64(Packet* packet);
float pktGetUnitFloat6(Packet* packet);
// Appends the string read to a growable string.
void pktGetStringToEString(Packet* packet, char** estring);
// Clears the bits read since fromBit (a cursor position) in the packet's buffer, so a secret
// that was read leaves no copy there; the bits around them are kept.
void pktWipeReadBits(Packet* packet, uint32_t fromBit);
uint32_t pktReadBitPosition(Packet* packet);
// Null for a null text and for an index the table has no live slot at; else the table's key,
// or the text read, interned in the string cache.
const char* pktGetIndexedString(Packet* packet, StashTable table);
// 0 for a slot the table does not hold.
int pktGetIndexedValue(Packet* packet, StashTable table);

// Whether a and b fall on different steps when min..max is cut into 2^n - 1 steps.
int quantizeDiffers(float min, float max, float a, float b, int n);

// A float truncated toward zero, held inside the int range (NaN gives 0): quantised fields are
// built from values of any size without undefined conversions.
inline int pktTruncToInt(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return int(std::trunc(x));
}

// ---- Public forms: file and line of the call site for the statistics

void pktSendBits_dbg(Packet* packet, int n, uint32_t value, const char* file, int line);
void pktSendBitsPack_dbg(Packet* packet, int startWidth, uint32_t value, const char* file, int line);
void pktSendBitsArray_dbg(Packet* packet, int nbits, const void* bytes, const char* file, int line);
void pktSendString_dbg(Packet* packet, const char* text, const char* file, int line);
void pktSendStringAligned_dbg(Packet* packet, const char* text, const char* file, int line);
void pktSendF32_dbg(Packet* packet, float x, const char* file, int line);
int pktSendBool_dbg(Packet* packet, int value, const char* file, int line);  // answers value
void pktSendOptionalF32_dbg(Packet* packet, float x, const char* file, int line);
void pktSendOptionalBitsPack_dbg(Packet* packet, uint32_t value, const char* file, int line);
void pktSendOptional4Bits_dbg(Packet* packet, uint32_t value, const char* file, int line);
void pktSendOptionalString_dbg(Packet* packet, const char* text, const char* file, int line);
void pktSendBitsAuto_dbg(Packet* packet, uint32_t value, const char* file, int line);
void pktSendBitsAuto64_dbg(Packet* packet, uint64_t value, const char* file, int line);
// A float in -1..1 in 6 bits: (x + 1) x 31.5, truncated, read back as n x 2/63 - 1.
void pktSendUnitFloat6_dbg(Packet* packet, float x, const char* file, int line);
void pktSendU32AsBytes_dbg(Packet* packet, uint32_t value, const char* file, int line);
void pktSendVec3_dbg(Packet* packet, const float v[3], const char* file, int line);
void pktSendVec4_dbg(Packet* packet, const float v[4], const char* file, int line);
void pktSendStringf_dbg(Packet* packet, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void pktSendStringVf_dbg(Packet* packet, const char* file, int line, const char* format, va_list args);
void pktSendIndexedString_dbg(Packet* packet, const char* text, StashTable table, const char* file, int line);
void pktSendIndexedValue_dbg(Packet* packet, int key, StashTable table, const char* file, int line);
void pktAlignBitsArray_dbg(Packet* packet, const char* file, int line);
// Every written bit of from, as raw fields (whole words, whole bytes, the rest).
void pktAppend_dbg(Packet* to, const Packet* from, const char* file, int line);
// The unread rest of from, read and written in raw fields of up to 32 bits.
void pktAppendRemainder_dbg(Packet* to, Packet* from, const char* file, int line);
// Relays: one field read from `from` and written to `to`; each answers the value read.
uint32_t pktCopyBits_dbg(Packet* from, Packet* to, int n, const char* file, int line);
uint32_t pktCopyBitsPack_dbg(Packet* from, Packet* to, int startWidth, const char* file, int line);
// buffer holds (nbits + 7) / 8 bytes.
int pktCopyBitsArray_dbg(Packet* from, Packet* to, int nbits, void* buffer, const char* file, int line);
const char* pktCopyString_dbg(Packet* from, Packet* to, const char* file, int line);
const char* pktCopyStringAligned_dbg(Packet* from, Packet* to, const char* file, int line);
float pktCopyF32_dbg(Packet* from, Packet* to, const char* file, int line);
uint32_t pktCopyBitsAuto_dbg(Packet* from, Packet* to, const char* file, int line);
uint64_t pktCopyBitsAuto64_dbg(Packet* from, Packet* to, const char* file, int line);

#define pktSendBits(packet, n, value) pktSendBits_dbg((packet), (n), (value), __FILE__, __LINE__)
#define pktSendBitsPack(packet, startWidth, value) \
    pktSendBitsPack_dbg((packet), (startWidth), (value), __FILE__, __LINE__)
#define pktSendBitsArray(packet, nbits, bytes) \
    pktSendBitsArray_dbg((packet), (nbits), (bytes), __FILE__, __LINE__)
#define pktSendString(packet, text) pktSendString_dbg((packet), (text), __FILE__, __LINE__)
#define pktSendStringAligned(packet, text) pktSendStringAligned_dbg((packet), (text), __FILE__, __LINE__)
#define pktSendF32(packet, x) pktSendF32_dbg((packet), (x), __FILE__, __LINE__)
#define pktSendBool(packet, value) pktSendBool_dbg((packet), (value), __FILE__, __LINE__)
#define pktSendOptionalF32(packet, x) pktSendOptionalF32_dbg((packet), (x), __FILE__, __LINE__)
#define pktSendOptionalBitsPack(packet, value) \
    pktSendOptionalBitsPack_dbg((packet), (value), __FILE__, __LINE__)
#define pktSendOptional4Bits(packet, value) pktSendOptional4Bits_dbg((packet), (value), __FILE__, __LINE__)
#define pktSendOptionalString(packet, text) pktSendOptionalString_dbg((packet), (text), __FILE__, __LINE__)
#define pktSendBitsAuto(packet, value) pktSendBitsAuto_dbg((packet), (value), __FILE__, __LINE__)
#define pktSendBitsAuto64(packet, value) pktSendBitsAuto64_dbg((packet), (value), __FILE__, __LINE__)
#define pktSendUnitFloat6(packet, x) pktSendUnitFloat6_dbg((packet), (x), __FILE__, __LINE__)
#define pktSendU32AsBytes(packet, value) pktSendU32AsBytes_dbg((packet), (value), __FILE__, __LINE__)
#define pktSendVec3(packet, v) pktSendVec3_dbg((packet), (v), __FILE__, __LINE__)
#define pktSendVec4(packet, v) pktSendVec4_dbg((packet), (v), __FILE__, __LINE__)
#define pktSendStringf(packet, ...) pktSendStringf_dbg((packet), __FILE__, __LINE__, __VA_ARGS__)
#define pktSendStringVf(packet, format, args) \
    pktSendStringVf_dbg((packet), __FILE__, __LINE__, (format), (args))
#define pktSendIndexedString(packet, text, table) \
    pktSendIndexedString_dbg((packet), (text), (table), __FILE__, __LINE__)
#define pktSendIndexedValue(packet, key, table) \
    pktSendIndexedValue_dbg((packet), (key), (table), __FILE__, __LINE__)
#define pktAlignBitsArray(packet) pktAlignBitsArray_dbg((packet), __FILE__, __LINE__)
#define pktAppend(to, from) pktAppend_dbg((to), (from), __FILE__, __LINE__)
#define pktAppendRemainder(to, from) pktAppendRemainder_dbg((to), (from), __FILE__, __LINE__)
#define pktCopyBits(from, to, n) pktCopyBits_dbg((from), (to), (n), __FILE__, __LINE__)
#define pktCopyBitsPack(from, to, startWidth) \
    pktCopyBitsPack_dbg((from), (to), (startWidth), __FILE__, __LINE__)
#define pktCopyBitsArray(from, to, nbits, buffer) \
    pktCopyBitsArray_dbg((from), (to), (nbits), (buffer), __FILE__, __LINE__)
#define pktCopyString(from, to) pktCopyString_dbg((from), (to), __FILE__, __LINE__)
#define pktCopyStringAligned(from, to) pktCopyStringAligned_dbg((from), (to), __FILE__, __LINE__)
#define pktCopyF32(from, to) pktCopyF32_dbg((from), (to), __FILE__, __LINE__)
#define pktCopyBitsAuto(from, to) pktCopyBitsAuto_dbg((from), (to), __FILE__, __LINE__)
#define pktCopyBitsAuto64(from, to) pktCopyBitsAuto64_dbg((from), (to), __FILE__, __LINE__)
