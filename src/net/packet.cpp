// Packets: one message of a server link, a bit stream over a pooled buffer with the
// bookkeeping of reliable delivery, and the field operations every message is written with.
#include "net/packet.h"

#include "core/estring.h"
#include "core/membank.h"
#include "core/mempool.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "net/crypt.h"
#include "net/netstats.h"
#include "net/sock.h"
#include "system/error.h"
#include "system/strprintf.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

// Nonzero prints each raw write to the console. The raw functions do the printing, so a composite
// such as a vec3 shows up as its single fields; packets marked sensitive are left out.
int pktTraceSend = 0;
int pktTraceGet = 0;

namespace {

// Widths that the 2-bit selector chooses between, giving 4, 12, 26 or 34 bits in a plain packet.
// Sender and reader must use the same table, and the last entry must stay 32 so that every value
// fits.
constexpr int kBitsAutoWidths[4] = {2, 10, 24, 32};
constexpr int kBitsAutoSelectorBits = 2;
constexpr int kUnitFloat6Bits = 6;
constexpr int kUnitFloat6Max = (1 << kUnitFloat6Bits) - 1;
constexpr int kOptional4Bits = 4;

// Serialises packetStartup and packetShutdown only. Creating and freeing packets use the pools
// without taking it.
std::mutex g_startLock;
std::atomic<bool> g_started{false};
std::atomic<int> g_maxSize{kPacketDefaultMaxSize};
MemoryPool* g_packetPool = nullptr;
// First buffers of kPacketBufferSize bytes. A packet that outgrows its buffer moves to a loan from
// g_bank, and the pool buffer goes back.
MemoryPool* g_bufferPool = nullptr;
MemoryBank* g_bank = nullptr;
std::atomic<int32_t> g_uidCounter{0};
std::atomic<int> g_debugInfo{0};
std::atomic<uint32_t> g_netSeconds{0};
std::atomic<uint32_t> g_netTicks{0};
// One static buffer for the whole process: every caller of pktGetSendBuffer gets the same memory,
// so its content lasts only until the next use.
alignas(8) uint8_t g_sendBuffer[kPacketBufferSize];

BitStream* bsOf(Packet* packet) { return &packet->stream; }
bool typed(const Packet* packet) { return (packet->flags & kPacketFlagTyped) != 0; }
bool traceSend(const Packet* packet) { return pktTraceSend && !(packet->flags & kPacketFlagSensitive); }
bool traceGet(const Packet* packet) { return pktTraceGet && !(packet->flags & kPacketFlagSensitive); }
bool failed(const Packet* packet) { return packet->stream.errorFlags != kBsErrorNone; }

// Keeps the low n bits, so maskBits(0x1FF, 8) is 0xFF. Widths of 32 and more return early because
// shifting a 32-bit value by 32 is undefined.
uint32_t maskBits(uint32_t value, int n) {
    if (n >= 32) return value;
    return n <= 0 ? 0 : value & ((1u << n) - 1);
}

// Index of the narrowest width that holds the value: 3 needs 2 bits and gives 0, 1000 needs 10 and
// gives 1, 1024 needs 11 and gives 2. The loop ends at the latest at the 32-bit entry.
int bitsAutoSelector(uint32_t value) {
    const int needed = bsBitsNeeded(value);
    int j = 0;
    while (kBitsAutoWidths[j] < needed) ++j;
    return j;
}

// ---- composite writes shared by the raw and the public forms

void sendBool(Packet* packet, int value) { pktSendBitsRaw(packet, 1, value ? 1 : 0); }

// Maps -1..1 onto 0..63 by truncation. -1 and 1 come back exactly from pktGetUnitFloat6, but 0
// becomes 31.5, is cut to 31 and reads back as about -0.016.
void sendUnitFloat6(Packet* packet, float x) {
    // Values outside -1..1 are pinned to the ends instead of wrapping around in 6 bits.
    int n = pktTruncToInt(double(x + 1.0f) * 31.5);
    if (n < 0) n = 0;
    if (n > kUnitFloat6Max) n = kUnitFloat6Max;
    pktSendBitsRaw(packet, kUnitFloat6Bits, uint32_t(n));
}

// Four separate 8-bit fields, lowest byte first: 0x01020304 goes out as 04 03 02 01. In a typed
// packet each byte is a field of its own, so it must be read back as four 8-bit reads.
void sendU32AsBytes(Packet* packet, uint32_t value) {
    for (int i = 0; i < 4; ++i) pktSendBitsRaw(packet, 8, (value >> (8 * i)) & 0xFF);
}

// Formats into stack memory first. The string is passed by address because formatting may replace
// it, and it is destroyed through the same variable. The argument list is used up here and cannot
// be read again by the caller.
void sendStringVf(Packet* packet, const char* format, va_list args) {
    alignas(8) char block[kPacketStringfStackBytes];
    char* text = estrStackCreate(block, sizeof(block));
    estrConcatfv(&text, format, args);
    pktSendStringRaw(packet, text);
    estrDestroy(&text);
}

// Copies the whole of the source from its first bit, wherever its cursor stands, and leaves the
// source untouched. The bits go over as they are, with no new type information, so the reader of
// the target must expect the form the source was written in.
void append(Packet* to, const Packet* from) {
    // Appending a packet to itself would read from a buffer that its own writes extend and may
    // replace.
    if (to == from) return;
    const BitStream& src = from->stream;
    // A received packet's length comes from its header: never read past the buffer for it.
    uint64_t bits = src.bitLength;
    if (bits > uint64_t(src.capacity) * 8) bits = uint64_t(src.capacity) * 8;
    uint64_t pos = 0;
    // Copies whole words, then whole bytes, then the rest: 77 bits go as two words, one byte and 5
    // bits. Building the word byte by byte makes the result independent of the host's byte order
    // and alignment.
    for (; bits - pos >= 32; pos += 32) {
        const uint8_t* b = src.data + pos / 8;
        bsWriteBits(bsOf(to), 32, uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    for (; bits - pos >= 8; pos += 8) bsWriteBits(bsOf(to), 8, src.data[pos / 8]);
    if (bits > pos) {
        const int rest = int(bits - pos);
        // The last byte may hold other bits above the valid ones; the mask keeps them out of the
        // target.
        bsWriteBits(bsOf(to), rest, maskBits(src.data[pos / 8], rest));
    }
}

// Unlike append, this starts at the source's cursor and moves it to the end, so a second call adds
// nothing. With the cursor at bit 10 of 50 it copies 32 bits and then 8.
void appendRemainder(Packet* to, Packet* from) {
    if (to == from) return;
    BitStream* src = bsOf(from);
    while (src->errorFlags == kBsErrorNone && bsGetCursorBitPosition(src) < src->bitLength) {
        const uint32_t left = src->bitLength - bsGetCursorBitPosition(src);
        const int n = left < 32 ? int(left) : 32;
        const uint32_t value = bsReadBits(src, n);
        // A failed read leaves the loop before its value is written, so the target ends with the
        // last good piece.
        if (src->errorFlags != kBsErrorNone) break;
        bsWriteBits(bsOf(to), n, value);
    }
}

}  // namespace

// ---- Start-up and pools

void packetStartup(int maxSize) {
    std::lock_guard<std::mutex> lock(g_startLock);
    if (g_started.load()) return;
    sockStart();
    if (maxSize != 0) {
        if (maxSize < kPacketMinMaxSize) maxSize = kPacketMinMaxSize;
        if (maxSize > kPacketBufferSize) maxSize = kPacketBufferSize;
        g_maxSize.store(maxSize);
    }
    g_packetPool = createMemoryPool("Packet", __FILE__, __LINE__);
    initMemoryPool(g_packetPool, sizeof(Packet), kPacketPoolChunk);
    mpSetDefaultCompactParams(g_packetPool);
    g_bufferPool = createMemoryPool("PacketBuffer", __FILE__, __LINE__);
    initMemoryPool(g_bufferPool, kPacketBufferSize, kPacketBufferPoolChunk);
    // Every buffer is cleared where the stream needs it; zeroing 1,472 bytes a packet is waste.
    mpSetMode(g_bufferPool, 0);
    mpSetDefaultCompactParams(g_bufferPool);
    g_bank = memBankCreate();
    memBankInit(kPacketBankSlots, g_bank);
    cryptThreadInit();
    cryptMD5Init();
    cryptAdler32Init();
    // Set last, because pktCreate tests it without the lock: set any earlier, another thread could
    // allocate from a pool that does not exist yet.
    g_started.store(true);
}

// Destroys the pools and the bank along with everything still allocated from them, so no packet
// may be used afterwards. The maximum size is kept, and a later packetStartup(0) starts with it
// again.
void packetShutdown() {
    std::lock_guard<std::mutex> lock(g_startLock);
    if (!g_started.load()) return;
    g_started.store(false);
    mpDestroy(g_packetPool);
    mpDestroy(g_bufferPool);
    memBankDestroy(g_bank);
    g_packetPool = g_bufferPool = nullptr;
    g_bank = nullptr;
}

int packetIsStarted() { return g_started.load() ? 1 : 0; }

int packetGetMaxSize() { return g_maxSize.load(); }

// Both counts are 0 while the pools do not exist. A grown packet has given its pool buffer back,
// so fewer buffers than packets means that some packets live on bank loans.
void packetGetPoolUsage(int* packets, int* buffers) {
    *packets = g_packetPool ? mpGetAllocatedCount(g_packetPool) : 0;
    *buffers = g_bufferPool ? mpGetAllocatedCount(g_bufferPool) : 0;
}

uint8_t* pktGetSendBuffer() { return g_sendBuffer; }

// The two values are stored independently with relaxed order, so a reader must not rely on seconds
// and ticks coming from the same call.
void netSetCurrentTime(uint32_t seconds, uint32_t ticks) {
    g_netSeconds.store(seconds, std::memory_order_relaxed);
    g_netTicks.store(ticks, std::memory_order_relaxed);
}

uint32_t netGetCurrentSeconds() { return g_netSeconds.load(std::memory_order_relaxed); }

uint32_t netGetCurrentTicks() { return g_netTicks.load(std::memory_order_relaxed); }

// ---- Life of a packet

Packet* pktCreate(const char* file, int line) {
    // Starts the layer on first use with the current maximum size. Two threads arriving together
    // are sorted out by packetStartup, which tests the flag again under its lock.
    if (!g_started.load()) packetStartup(0);
    auto* packet = static_cast<Packet*>(mpAlloc(g_packetPool));
    // The atomic increment gives concurrent creators different numbers; the first packet gets 1.
    packet->uid = ++g_uidCounter;
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: create, addr: %x, req loc: %s, %i\n", packet->uid,
                 netTraceAddress(packet), file, line);
    auto* buffer = static_cast<uint8_t*>(mpAlloc(g_bufferPool));
    // The stream starts in the pool buffer and calls pktGrowBuffer when it needs more room.
    initBitStream(&packet->stream, buffer, kPacketBufferSize, 1, pktGrowBuffer);
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: Got BitStream buffer, addr: %x, req loc: %s, %i\n",
                 packet->uid, netTraceAddress(buffer), file, line);
    // Whether a packet is typed is fixed here. Switching the debug setting later affects new
    // packets only, so one packet never mixes the two forms. The assignment replaces all flags, so
    // it must come before pktApplyLinkOptions adds the compression and ordering flags.
    packet->flags = kPacketFlagReliable | (g_debugInfo.load() ? kPacketFlagTyped : 0);
    pktApplyLinkOptions(nullptr, packet);
    // Seconds from the last netSetCurrentTime, not a fresh clock reading; 0 until that was first
    // called.
    packet->creationTime = int32_t(netGetCurrentSeconds());
    packet->retransmitCount = 0;
    return packet;
}

void pktFree(Packet* packet) {
    if (!packet) return;
    // The hook runs first, while the packet and its buffer are still whole.
    if (packet->hasReleaseHook && packet->releaseHook) packet->releaseHook(packet);
    // After packetShutdown the pools are gone and their records with them.
    if (!g_packetPool) return;
    // ownerBlock tells where the buffer came from: a loan belongs to the bank, null means the
    // pool. pktGrowBuffer sets it when it moves the data, and the buffer has to go back to the
    // matching owner.
    if (auto* loan = static_cast<MemoryLoanImp*>(packet->stream.ownerBlock)) {
        netLogPrintf(kPacketTraceLevel, "ID: %i, msg: releasing packet buffer to memory bank, addr: %x\n",
                     packet->uid, netTraceAddress(packet->stream.data));
        memLoanReturn(loan);
    } else {
        netLogPrintf(kPacketTraceLevel, "ID: %i, msg: releasing packet buffer to memory pool, addr: %x\n",
                     packet->uid, netTraceAddress(packet->stream.data));
        mpFree(g_bufferPool, packet->stream.data);
    }
    // The packet record goes last because the steps above still read its stream.
    mpFree(g_packetPool, packet);
}

void pktFreeTraced(Packet* packet, const char* file, int line) {
    if (!packet) return;
    // Logged before the free, since the uid is gone with the packet.
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: free, addr: %x, req loc: %s, %i\n", packet->uid,
                 netTraceAddress(packet), file, line);
    pktFree(packet);
}

// Growth callback of every packet stream: doubles the buffer, so 1,472 bytes become 2,944, then
// 5,888. On failure it returns 0 with the stream's buffer and capacity unchanged.
int pktGrowBuffer(BitStream* stream) {
    // Refusing above half the limit keeps the doubled size within kPacketMaxBufferBytes. A
    // capacity of 0 is refused because doubling it gains nothing.
    if (!g_bank || stream->capacity == 0 || stream->capacity > kPacketMaxBufferBytes / 2) return 0;
    const size_t size = size_t(stream->capacity) * 2;
    auto* loan = static_cast<MemoryLoanImp*>(stream->ownerBlock);
    if (loan) {
        if (!memLoanResize(loan, size)) return 0;
    } else {
        // First growth: the data moves from the pool buffer to a bank loan. The copy has to come
        // before the pool buffer is given back, and ownerBlock must then be set so that pktFree
        // returns the loan.
        loan = memBankTakeLoan(g_bank, size);
        if (!loan) return 0;
        std::memcpy(memLoanGetMemory(loan), stream->data, stream->capacity);
        mpFree(g_bufferPool, stream->data);
        stream->ownerBlock = loan;
    }
    // Fetched again after every growth, as a resized loan may lie elsewhere. Pointers into the
    // packet's data must therefore not be kept across a write.
    stream->data = static_cast<uint8_t*>(memLoanGetMemory(loan));
    stream->capacity = uint32_t(size);
    return 1;
}

// ---- Flags

void pktSetDebugInfo(int on) { g_debugInfo.store(on ? 1 : 0); }

void pktSetDebugInfoOn() { pktSetDebugInfo(1); }

int pktGetDebugInfo() { return g_debugInfo.load(); }

// Switching it on also moves the stream to the next byte boundary at once; switching it off moves
// nothing. The compressed flag is not touched, which pktSetCompressionRaw does in addition.
void pktSetByteAligned(Packet* packet, int on) {
    packet->stream.byteAligned = on ? 1 : 0;
    if (on) bsAlignByte(&packet->stream);
}

int pktGetByteAligned(const Packet* packet) { return bsGetByteAligned(&packet->stream); }

void pktSetCompressionRaw(Packet* packet, int on) {
    // Once bits are written the call is ignored, since the alignment has to hold from the first
    // bit on.
    if (packet->stream.bitLength != 0) return;
    pktSetByteAligned(packet, on);
    if (on) packet->flags |= kPacketFlagCompressed;
    else packet->flags &= ~kPacketFlagCompressed;
}

int pktGetCompression(const Packet* packet) { return (packet->flags & kPacketFlagCompressed) ? 1 : 0; }

// Switching ordering on makes the packet reliable too; switching it off leaves it reliable.
void pktSetOrdered(Packet* packet, int on) {
    if (on) packet->flags |= kPacketFlagOrdered | kPacketFlagReliable;
    else packet->flags &= ~kPacketFlagOrdered;
}

int pktGetOrdered(const Packet* packet) { return (packet->flags & kPacketFlagOrdered) ? 1 : 0; }

// The flags in the mask are taken over whether set or clear; flags outside it keep the target's
// own values.
void pktCopyFlags(Packet* to, const Packet* from) {
    to->flags = (to->flags & ~kPacketCopiedFlags) | (from->flags & kPacketCopiedFlags);
}

// Keeps the values of later writes and reads out of the console trace, so it has to be set before
// the first sensitive field. Statistics still count the packet.
void pktSetSensitive(Packet* packet, int on) {
    if (on) packet->flags |= kPacketFlagSensitive;
    else packet->flags &= ~kPacketFlagSensitive;
}

// ---- Cursor and end

int pktEnd(const Packet* packet) { return bsEnded(&packet->stream); }

uint32_t pktGetCursorByte(const Packet* packet) { return bsGetCursorByte(&packet->stream); }

// Sets an absolute position, bit 64, and does not depend on where the cursor was.
void pktSkipPrefix(Packet* packet) { bsSetCursorBitPosition(&packet->stream, 8 * 8); }

// The plain form measures a pack of start width 1, so the answer fits only a pktSendBitsPack with
// that width.
int pktGetLengthBitsPack(const Packet* packet, uint32_t value) {
    return typed(packet) ? bsTypedGetLengthWriteBitsPack(&packet->stream, value)
                         : bsGetLengthWriteBitsPack(&packet->stream, 1, value);
}

// Goes through the typed stream for a typed packet, whereas pktAlignBitsToByte does the plain
// alignment for both kinds.
void pktAlignBitsArrayRaw(Packet* packet) {
    if (typed(packet)) bsTypedAlignBitsArray(bsOf(packet));
    else bsAlignByte(bsOf(packet));
}

void pktAlignBitsToByte(Packet* packet) {
    bsAlignByte(bsOf(packet));
}

// Smallest width, at least 1, whose range covers all slots: 64 slots give 6, 100 give 7. Sender
// and reader each compute it from their own table, so both tables must have the same number of
// slots or the index is misread.
int pktIndexBits(StashTable table) {
    const uint32_t slots = stashGetMaxSize(table);
    int n = 1;
    while (n < 32 && (uint64_t(1) << n) < slots) ++n;
    return n;
}

// ---- Raw writes

void pktSendBitsRaw(Packet* packet, int n, uint32_t value) {
    if (traceSend(packet)) consolePrintf("sending %d bits: %d\n", n, int(maskBits(value, n)));
    if (typed(packet)) bsTypedWriteBits(bsOf(packet), n, value);
    else bsWriteBits(bsOf(packet), n, value);
}

void pktSendBitsPackRaw(Packet* packet, int startWidth, uint32_t value) {
    if (traceSend(packet)) consolePrintf("sending %d bits pack: %d\n", startWidth, int(value));
    if (typed(packet)) bsTypedWriteBitsPack(bsOf(packet), startWidth, value);
    else bsWriteBitsPack(bsOf(packet), startWidth, value);
}

void pktSendBitsArrayRaw(Packet* packet, int nbits, const void* bytes) {
    if (traceSend(packet)) consolePrintf("sending %d bits array\n", nbits);
    if (typed(packet)) bsTypedWriteBitsArray(bsOf(packet), nbits, bytes);
    else bsWriteBitsArray(bsOf(packet), nbits, bytes);
}

void pktSendStringRaw(Packet* packet, const char* text) {
    // Null is sent as an empty string, and the reader cannot tell the two apart.
    if (!text) text = "";
    if (traceSend(packet)) consolePrintf("sending string: \"%s\"\n", text);
    if (typed(packet)) bsTypedWriteString(bsOf(packet), text);
    else bsWriteStringUnaligned(bsOf(packet), text);
}

void pktSendStringAlignedRaw(Packet* packet, const char* text) {
    if (!text) text = "";
    if (traceSend(packet)) consolePrintf("sending aligned string: \"%s\"\n", text);
    if (typed(packet)) bsTypedWriteStringAligned(bsOf(packet), text);
    else bsWriteStringAligned(bsOf(packet), text);
}

void pktSendF32Raw(Packet* packet, float x) {
    if (traceSend(packet)) consolePrintf("sending F32: %f\n", double(x));
    if (typed(packet)) bsTypedWriteF32(bsOf(packet), x);
    else bsWriteF32(bsOf(packet), x);
}

// One presence bit, then the value if it is not 0. Negative zero compares equal to 0, so it is
// sent as absent and reads back as plain 0.
void pktSendOptionalF32Raw(Packet* packet, float x) {
    sendBool(packet, x != 0);
    if (x != 0) pktSendF32Raw(packet, x);
}

// The reader has to pass the same kPacketOptionalPackWidth to pktGetOptionalBitsPack, because the
// width is not in the packet.
void pktSendOptionalBitsPackRaw(Packet* packet, uint32_t value) {
    sendBool(packet, value != 0);
    if (value != 0) pktSendBitsPackRaw(packet, kPacketOptionalPackWidth, value);
}

void pktSendOptional4BitsRaw(Packet* packet, uint32_t value) {
    // Only the low four bits count: 0x13 sends a 1 bit and then 3, while 0x10 is sent as absent.
    const uint32_t low = value & 0xF;
    sendBool(packet, low != 0);
    if (low != 0) pktSendBitsRaw(packet, kOptional4Bits, low);
}

// Null and empty text both cost a single 0 bit and read back as an empty string.
void pktSendOptionalStringRaw(Packet* packet, const char* text) {
    const bool present = text && *text;
    sendBool(packet, present);
    if (present) pktSendStringRaw(packet, text);
}

// Selector first, then the value in the chosen width: 100 needs 7 bits, so it goes as selector 1
// and 10 bits, 12 in all in a plain packet.
void pktSendBitsAutoRaw(Packet* packet, uint32_t value) {
    const int j = bitsAutoSelector(value);
    pktSendBitsRaw(packet, kBitsAutoSelectorBits, uint32_t(j));
    pktSendBitsRaw(packet, kBitsAutoWidths[j], value);
}

// Low half first, each half with its own selector. In a plain packet 5 costs 12 + 4 = 16 bits, and
// -1 costs the full 68.
void pktSendBitsAuto64Raw(Packet* packet, uint64_t value) {
    pktSendBitsAutoRaw(packet, uint32_t(value));
    pktSendBitsAutoRaw(packet, uint32_t(value >> 32));
}

void pktSendVec3Raw(Packet* packet, const float v[3]) {
    for (int i = 0; i < 3; ++i) pktSendF32Raw(packet, v[i]);
}

void pktSendVec4Raw(Packet* packet, const float v[4]) {
    for (int i = 0; i < 4; ++i) pktSendF32Raw(packet, v[i]);
}

// Order on the wire: a bit for non-null, a bit for found in the table, in typed packets the full
// text, then either the slot index or the text. pktGetIndexedString reads exactly this order, so
// the two must change together.
void pktSendIndexedStringRaw(Packet* packet, const char* text, StashTable table) {
    if (!text) {
        pktSendBitsRaw(packet, 1, 0);
        return;
    }
    pktSendBitsRaw(packet, 1, 1);
    int index = -1;
    // Without a table, or when the text is not in it, the text itself is sent and the reader needs
    // no table entry.
    const bool found = table && stashFindIndex(table, text, stashKeyLength(table, text), &index, nullptr);
    sendBool(packet, found);
    // Sent even when an index follows, so that the reader can compare its own table entry with the
    // text that was meant.
    if (typed(packet)) pktSendStringRaw(packet, text);
    if (found) pktSendBitsPackRaw(packet, pktIndexBits(table), uint32_t(index));
    else pktSendStringRaw(packet, text);
}

void pktSendIndexedValueRaw(Packet* packet, int key, StashTable table) {
    // The table's keys are integers held in pointers. Going through uint32_t keeps a negative key
    // from being sign-extended on 64-bit: -1 becomes 0xFFFFFFFF, and pktGetIndexedValue turns it
    // back.
    const void* keyWord = reinterpret_cast<const void*>(uintptr_t(uint32_t(key)));
    int index = -1;
    const bool found =
        key != 0 && table && stashFindIndex(table, keyWord, stashKeyLength(table, keyWord), &index, nullptr);
    sendBool(packet, found);
    // An additional copy of the key in typed packets. pktGetIndexedValue reads it only to step
    // over it.
    if (typed(packet)) pktSendBitsPackRaw(packet, 1, uint32_t(key));
    if (found) pktSendBitsPackRaw(packet, pktIndexBits(table), uint32_t(index));
    else pktSendBitsRaw(packet, 32, uint32_t(key));
}

// ---- Reads

uint32_t pktGetBits(Packet* packet, int n) {
    if (traceGet(packet)) consolePrintf("getting %d bits\n", n);
    return typed(packet) ? bsTypedReadBits(bsOf(packet), n) : bsReadBits(bsOf(packet), n);
}

uint32_t pktGetBitsPack(Packet* packet, int startWidth) {
    if (traceGet(packet)) consolePrintf("getting %d bits pack\n", startWidth);
    return typed(packet) ? bsTypedReadBitsPack(bsOf(packet), startWidth) : bsReadBitsPack(bsOf(packet), startWidth);
}

// The result tells whether the array was read; pktCopyBitsArray_dbg writes nothing when it is 0.
int pktGetBitsArray(Packet* packet, int nbits, void* out) {
    if (traceGet(packet)) consolePrintf("getting %d bits array\n", nbits);
    return typed(packet) ? bsTypedReadBitArray(bsOf(packet), nbits, out) : bsReadBitsArray(bsOf(packet), nbits, out);
}

const char* pktGetString(Packet* packet) {
    if (traceGet(packet)) consolePrintf("getting string\n");
    return typed(packet) ? bsTypedReadString(bsOf(packet), nullptr) : bsReadStringNoLen(bsOf(packet));
}

const char* pktGetStringAndLength(Packet* packet, int* length) {
    if (traceGet(packet)) consolePrintf("getting string\n");
    return typed(packet) ? bsTypedReadString(bsOf(packet), length) : bsReadString(bsOf(packet), length);
}

const char* pktGetStringAligned(Packet* packet) {
    if (traceGet(packet)) consolePrintf("getting string\n");
    return typed(packet) ? bsTypedReadStringAligned(bsOf(packet)) : bsReadStringAligned(bsOf(packet));
}

float pktGetF32(Packet* packet) {
    if (traceGet(packet)) consolePrintf("getting F32\n");
    return typed(packet) ? bsTypedReadF32(bsOf(packet)) : bsReadF32(bsOf(packet));
}

float pktGetOptionalF32(Packet* packet) { return pktGetBits(packet, 1) == 1 ? pktGetF32(packet) : 0; }

uint32_t pktGetOptionalBitsPack(Packet* packet, int startWidth) {
    return pktGetBits(packet, 1) == 1 ? pktGetBitsPack(packet, startWidth) : 0;
}

uint32_t pktGetOptionalBits(Packet* packet, int n) { return pktGetBits(packet, 1) == 1 ? pktGetBits(packet, n) : 0; }

const char* pktGetOptionalString(Packet* packet) { return pktGetBits(packet, 1) == 1 ? pktGetString(packet) : ""; }

// A failed selector read sets the error to a type mismatch and returns all ones. 0xFFFFFFFF is
// also a legal value, so callers must look at the stream's error flags to tell them apart.
uint32_t pktGetBitsAuto(Packet* packet) {
    const uint32_t j = pktGetBits(packet, kBitsAutoSelectorBits);
    if (failed(packet)) {
        packet->stream.errorFlags = kBsErrorTypeMismatch;
        return 0xFFFFFFFFu;
    }
    // The mask keeps the table index within 0..3 whatever the read returned.
    return pktGetBits(packet, kBitsAutoWidths[j & 3]);
}

uint64_t pktGetBitsAuto64(Packet* packet) {
    // Separate statements fix the order of the reads; inside one expression the compiler could
    // read the high half first.
    const uint64_t low = pktGetBitsAuto(packet);
    const uint64_t high = pktGetBitsAuto(packet);
    return low | high << 32;
}

// Inverse of sendUnitFloat6: 0 gives -1, 63 gives 1, and neighbouring steps lie 2/63 apart.
float pktGetUnitFloat6(Packet* packet) {
    const uint32_t n = pktGetBits(packet, kUnitFloat6Bits);
    return float(n) * 2.0f / float(kUnitFloat6Max) - 1.0f;
}

void pktGetStringToEString(Packet* packet, char** estring) { estrAppendCString(estring, pktGetString(packet)); }

// Returns null for a null that was sent, for a failed read and for an index without an entry.
// Otherwise the text belongs to the table or to the string cache, not to the packet.
const char* pktGetIndexedString(Packet* packet, StashTable table) {
    if (pktGetBits(packet, 1) != 1) return nullptr;
    const uint32_t found = pktGetBits(packet, 1);
    const char* check = nullptr;
    if (typed(packet)) {
        const char* text = pktGetString(packet);
        // Read here because the sender puts the full text before the index or the second copy.
        // Skipping it would shift every later field.
        if (!failed(packet)) check = stringCacheAdd(text);
    }
    if (failed(packet)) return nullptr;
    if (found) {
        const uint32_t index = pktGetBitsPack(packet, pktIndexBits(table));
        const void* key = nullptr;
        // The index comes from the other side, so it is checked against the slot count before it
        // is used, and a slot without a key is refused as well.
        if (failed(packet) || index >= stashGetMaxSize(table) || !stashGetKeyAtIndex(table, int(index), &key))
            return nullptr;
        const char* text = static_cast<const char*>(key);
        // A mismatch is only reported, and only with strict errors on; the table's text is still
        // returned.
        if (check && bsGetStrictErrors() && std::strcmp(text, check) != 0)
            Errorf("Indexed string mismatch: the table holds \"%s\" where \"%s\" was sent", text, check);
        return text;
    }
    const char* text = pktGetString(packet);
    return failed(packet) ? nullptr : stringCacheAdd(text);
}

// Returns 0 on a failed read or an unknown index. A key of 0 looks the same, so only the stream's
// error flags, or their absence together with a valid index, tell the cases apart.
int pktGetIndexedValue(Packet* packet, StashTable table) {
    const uint32_t present = pktGetBits(packet, 1);
    // Steps over the extra key that typed packets carry.
    if (typed(packet)) pktGetBitsPack(packet, 1);
    if (failed(packet)) return 0;
    if (!present) return int(pktGetBits(packet, 32));
    const uint32_t index = pktGetBitsPack(packet, pktIndexBits(table));
    const void* key = nullptr;
    if (failed(packet) || index >= stashGetMaxSize(table) || !stashGetKeyAtIndex(table, int(index), &key)) return 0;
    return int(uint32_t(reinterpret_cast<uintptr_t>(key)));
}

// Tells whether two values fall on different steps when min..max is cut into 2^n - 1 steps. With
// 0..1 and n = 2 there are 3 steps: 0.1 and 0.3 both give 0, while 0.34 gives 1 and so differs
// from 0.3. min and max must differ, as their distance is the divisor.
int quantizeDiffers(float min, float max, float a, float b, int n) {
    if (n < 1) n = 1;
    // At 31 bits the highest step is 2147483647, the largest that still fits an int.
    if (n > 31) n = 31;
    const double steps = double((uint32_t(1) << n) - 1);
    const double range = double(max) - double(min);
    auto step = [&](float x) { return pktTruncToInt((double(x) - double(min)) * steps / range); };
    return step(a) != step(b);
}

// ---- Public forms

void pktSendBits_dbg(Packet* packet, int n, uint32_t value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendBitsRaw(packet, n, value); },
             [&](uint32_t mark) { pktStatsCountValue(kPktStatsSendBits, packet, mark, file, line, n, value); });
}

void pktSendBitsPack_dbg(Packet* packet, int startWidth, uint32_t value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendBitsPackRaw(packet, startWidth, value); }, [&](uint32_t mark) {
        pktStatsCountValue(kPktStatsSendBitsPack, packet, mark, file, line, startWidth, value);
    });
}

void pktSendBitsArray_dbg(Packet* packet, int nbits, const void* bytes, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendBitsArrayRaw(packet, nbits, bytes); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendBitsArray, packet, mark, file, line, nbits); });
}

void pktSendString_dbg(Packet* packet, const char* text, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendStringRaw(packet, text); }, [&](uint32_t mark) {
        pktStatsCountZero(kPktStatsSendString, packet, mark, file, line, 0, !text || !*text);
    });
}

void pktSendStringAligned_dbg(Packet* packet, const char* text, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendStringAlignedRaw(packet, text); }, [&](uint32_t mark) {
        pktStatsCountZero(kPktStatsSendStringAligned, packet, mark, file, line, 0, !text || !*text);
    });
}

void pktSendF32_dbg(Packet* packet, float x, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendF32Raw(packet, x); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendF32, packet, mark, file, line, 0); });
}

// Sends 1 for any nonzero value but returns the value as given, so the call can serve as the
// condition of an if around the fields that depend on it.
int pktSendBool_dbg(Packet* packet, int value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendBool(packet, value); },
             [&](uint32_t mark) { pktStatsCountZero(kPktStatsSendBool, packet, mark, file, line, 0, !value); });
    return value;
}

void pktSendOptionalF32_dbg(Packet* packet, float x, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendOptionalF32Raw(packet, x); },
             [&](uint32_t mark) { pktStatsCountZero(kPktStatsSendOptionalF32, packet, mark, file, line, 0, x == 0); });
}

void pktSendOptionalBitsPack_dbg(Packet* packet, uint32_t value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendOptionalBitsPackRaw(packet, value); }, [&](uint32_t mark) {
        pktStatsCountZero(kPktStatsSendOptionalBitsPack, packet, mark, file, line, 0, value == 0);
    });
}

void pktSendOptional4Bits_dbg(Packet* packet, uint32_t value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendOptional4BitsRaw(packet, value); }, [&](uint32_t mark) {
        // Judged on the low four bits, as the write does, so 0x10 counts as zero.
        pktStatsCountZero(kPktStatsSendOptional4Bits, packet, mark, file, line, 0, (value & 0xF) == 0);
    });
}

void pktSendOptionalString_dbg(Packet* packet, const char* text, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendOptionalStringRaw(packet, text); }, [&](uint32_t mark) {
        pktStatsCountZero(kPktStatsSendOptionalString, packet, mark, file, line, 0, !text || !*text);
    });
}

void pktSendBitsAuto_dbg(Packet* packet, uint32_t value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendBitsAutoRaw(packet, value); },
             [&](uint32_t mark) { pktStatsCountValue(kPktStatsSendBitsAuto, packet, mark, file, line, 0, value); });
}

void pktSendBitsAuto64_dbg(Packet* packet, uint64_t value, const char* file, int line) {
    // Copies made by pktCopyBitsAuto64_dbg are counted in this same table.
    pktStatsRecorded(packet, [&] { pktSendBitsAuto64Raw(packet, value); },
             [&](uint32_t mark) { pktStatsCountValue64(kPktStatsBitsAuto64, packet, mark, file, line, value); });
}

void pktSendUnitFloat6_dbg(Packet* packet, float x, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendUnitFloat6(packet, x); }, [&](uint32_t mark) {
        pktStatsCountBits(kPktStatsSendUnitFloat6, packet, mark, file, line, 0);
    });
}

void pktSendU32AsBytes_dbg(Packet* packet, uint32_t value, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendU32AsBytes(packet, value); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendU32AsBytes, packet, mark, file, line, 0); });
}

void pktSendVec3_dbg(Packet* packet, const float v[3], const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendVec3Raw(packet, v); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendVec3, packet, mark, file, line, 0); });
}

void pktSendVec4_dbg(Packet* packet, const float v[4], const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendVec4Raw(packet, v); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendVec4, packet, mark, file, line, 0); });
}

void pktSendStringf_dbg(Packet* packet, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The argument list can be walked only once. That holds because pktStatsRecorded runs the
    // write exactly once, recording or not.
    pktStatsRecorded(packet, [&] { sendStringVf(packet, format, args); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendStringf, packet, mark, file, line, 0); });
    va_end(args);
}

// The caller started the argument list and must end it; it cannot be read again after this call.
void pktSendStringVf_dbg(Packet* packet, const char* file, int line, const char* format, va_list args) {
    pktStatsRecorded(packet, [&] { sendStringVf(packet, format, args); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendStringVf, packet, mark, file, line, 0); });
}

void pktSendIndexedString_dbg(Packet* packet, const char* text, StashTable table, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendIndexedStringRaw(packet, text, table); }, [&](uint32_t mark) {
        // Null and empty text are counted alike, although null takes one bit and empty text goes
        // through the table lookup.
        pktStatsCountZero(kPktStatsSendIndexedString, packet, mark, file, line, 0, !text || !*text);
    });
}

void pktSendIndexedValue_dbg(Packet* packet, int key, StashTable table, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSendIndexedValueRaw(packet, key, table); }, [&](uint32_t mark) {
        pktStatsCountValue(kPktStatsSendIndexedValue, packet, mark, file, line, 0, uint32_t(key));
    });
}

void pktAlignBitsArray_dbg(Packet* packet, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktAlignBitsArrayRaw(packet); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsAlignBitsArray, packet, mark, file, line, 0); });
}

void pktAppend_dbg(Packet* to, const Packet* from, const char* file, int line) {
    // Marked and counted on the target, the packet whose cursor the write moves.
    pktStatsRecorded(to, [&] { append(to, from); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsAppend, to, mark, file, line, 0); });
}

void pktAppendRemainder_dbg(Packet* to, Packet* from, const char* file, int line) {
    pktStatsRecorded(to, [&] { appendRemainder(to, from); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsAppendRemainder, to, mark, file, line, 0); });
}

// Reads in the source's form and writes in the target's, so a field can pass between a typed and
// an untyped packet, which append cannot do. The assignment inside the argument keeps the value
// for the count and the return.
uint32_t pktCopyBits_dbg(Packet* from, Packet* to, int n, const char* file, int line) {
    uint32_t value = 0;
    pktStatsRecorded(to, [&] { pktSendBitsRaw(to, n, value = pktGetBits(from, n)); },
             [&](uint32_t mark) { pktStatsCountValue(kPktStatsCopyBits, to, mark, file, line, n, value); });
    return value;
}

uint32_t pktCopyBitsPack_dbg(Packet* from, Packet* to, int startWidth, const char* file, int line) {
    uint32_t value = 0;
    pktStatsRecorded(to, [&] { pktSendBitsPackRaw(to, startWidth, value = pktGetBitsPack(from, startWidth)); },
             [&](uint32_t mark) { pktStatsCountValue(kPktStatsCopyBitsPack, to, mark, file, line, startWidth, value); });
    return value;
}

int pktCopyBitsArray_dbg(Packet* from, Packet* to, int nbits, void* buffer, const char* file, int line) {
    int ok = 0;
    pktStatsRecorded(to, [&] {
            ok = pktGetBitsArray(from, nbits, buffer);
            // After a failed read nothing is written. The count still runs and records the call
            // with 0 bits.
            if (ok) pktSendBitsArrayRaw(to, nbits, buffer);
        },
        [&](uint32_t mark) { pktStatsCountBits(kPktStatsCopyBitsArray, to, mark, file, line, nbits); });
    return ok;
}

const char* pktCopyString_dbg(Packet* from, Packet* to, const char* file, int line) {
    const char* text = nullptr;
    // If the read gives null, an empty string is written so that the target keeps the field, while
    // the caller still gets the null.
    pktStatsRecorded(to, [&] { pktSendStringRaw(to, (text = pktGetString(from)) ? text : ""); },
             [&](uint32_t mark) { pktStatsCountZero(kPktStatsCopyString, to, mark, file, line, 0, !text || !*text); });
    return text;
}

const char* pktCopyStringAligned_dbg(Packet* from, Packet* to, const char* file, int line) {
    const char* text = nullptr;
    pktStatsRecorded(to, [&] { pktSendStringAlignedRaw(to, (text = pktGetStringAligned(from)) ? text : ""); },
             [&](uint32_t mark) {
                 pktStatsCountZero(kPktStatsCopyStringAligned, to, mark, file, line, 0, !text || !*text);
             });
    return text;
}

float pktCopyF32_dbg(Packet* from, Packet* to, const char* file, int line) {
    float x = 0;
    pktStatsRecorded(to, [&] { pktSendF32Raw(to, x = pktGetF32(from)); },
             [&](uint32_t mark) { pktStatsCountBits(kPktStatsCopyF32, to, mark, file, line, 0); });
    return x;
}

uint32_t pktCopyBitsAuto_dbg(Packet* from, Packet* to, const char* file, int line) {
    uint32_t value = 0;
    // The width is chosen afresh for the target, so the copy may be shorter than a source field
    // that used a wider width than it needed.
    pktStatsRecorded(to, [&] { pktSendBitsAutoRaw(to, value = pktGetBitsAuto(from)); },
             [&](uint32_t mark) { pktStatsCountValue(kPktStatsCopyBitsAuto, to, mark, file, line, 0, value); });
    return value;
}

uint64_t pktCopyBitsAuto64_dbg(Packet* from, Packet* to, const char* file, int line) {
    uint64_t value = 0;
    pktStatsRecorded(to, [&] { pktSendBitsAuto64Raw(to, value = pktGetBitsAuto64(from)); },
             [&](uint32_t mark) { pktStatsCountValue64(kPktStatsBitsAuto64, to, mark, file, line, value); });
    return value;
}

// Take this before reading a secret field and pass it to pktWipeReadBits afterwards.
uint32_t pktReadBitPosition(Packet* packet) { return bsGetCursorBitPosition(bsOf(packet)); }

// Zeroes the bits from fromBit up to the cursor in the packet's own buffer and leaves the cursor
// alone. The field cannot be read again, and nothing happens when fromBit is not before the
// cursor.
void pktWipeReadBits(Packet* packet, uint32_t fromBit) {
    BitStream* bs = bsOf(packet);
    // Limited to the buffer, so a cursor beyond its end cannot lead to a write outside it.
    const uint32_t end = std::min(bsGetCursorBitPosition(bs), bs->capacity * 8);
    for (uint32_t bit = fromBit; bit < end;) {
        // Whole bytes are cleared at once, partial ones bit by bit so that neighbouring fields
        // survive. From bit 5 to 20: bits 5 to 7 singly, byte 1 whole, bits 16 to 19 singly.
        if (bit % 8 == 0 && end - bit >= 8) {
            bs->data[bit / 8] = 0;
            bit += 8;
        } else {
            bs->data[bit / 8] &= uint8_t(~(1u << (bit % 8)));
            ++bit;
        }
    }
}
