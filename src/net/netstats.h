// Packet statistics per call site while a recording runs, the link options a new packet takes
// from its link, and the process's protocol-version setting with the default link record.
#pragma once

#include <cstdint>

struct NetLink;
struct Packet;
typedef struct StashTableImp* StashTable;

// The statistics tables, one per kind of public operation, written in this order.
enum PktStatsKind : int {
    kPktStatsSendBits = 0,
    kPktStatsSendBitsPack = 1,
    kPktStatsSendOptional4Bits = 2,
    kPktStatsSendOptionalBitsPack = 3,
    kPktStatsSendString = 4,
    kPktStatsSendF32 = 5,
    kPktStatsSetCompression = 6,
    kPktStatsSendBitsArray = 7,
    kPktStatsSendStringAligned = 8,
    kPktStatsAlignBitsArray = 9,
    kPktStatsAppend = 10,
    kPktStatsAppendRemainder = 11,
    // 12 has no operation.
    kPktStatsSendOptionalF32 = 13,
    kPktStatsSendBitsAuto = 14,
    kPktStatsBitsAuto64 = 15,  // sends and copies
    kPktStatsSendBool = 16,
    kPktStatsSendByteBlock = 17,
    kPktStatsSendZipped = 18,
    kPktStatsCopyByteBlock = 19,
    kPktStatsCopyBitsAuto = 20,
    kPktStatsCopyStringAligned = 21,
    kPktStatsCopyBitsPack = 22,
    kPktStatsCopyBitsArray = 23,
    kPktStatsCopyF32 = 24,
    kPktStatsCopyString = 25,
    kPktStatsCopyBits = 26,
    kPktStatsSendU32AsBytes = 27,
    kPktStatsSendVec3 = 28,
    kPktStatsSendMat4Full = 29,
    kPktStatsSendVec4 = 30,
    kPktStatsSendUnitFloat6 = 31,
    kPktStatsSendOptionalString = 32,
    kPktStatsSendStringf = 33,
    kPktStatsSendStringVf = 34,
    kPktStatsSendIndexedString = 35,
    kPktStatsSendIndexedValue = 36,
    kPktStatsSendF32Compact = 37,
    // 38: a second form of the compact float, which this client does not have.
    kPktStatsSendMat4 = 39,
    kPktStatsKinds = 40,
};

inline constexpr int kPktStatsKeySize = 280;
inline constexpr const char kPktStatsFileName[] = "pktSendStats.txt";

// One call site of one kind of operation.
struct pktStatsRecord {
    char key[kPktStatsKeySize];  // "%s (%d)" of file and line
    int32_t parameter;           // the width parameter of the first call (0 where there is none)
    int64_t calls;
    int64_t zeros;               // calls whose value was 0 or whose text was empty
    int64_t bits;                // bits written
    int64_t smallNegatives;      // calls whose value lay in -65535..-1
    int64_t significantBits;     // sum of the values' significant bits
    int64_t signedBits;          // sum of the bits the values need as signed numbers
};

// ---- Recording

// Starts a recording of the given length; packet debugging is off meanwhile (typed packets
// are not counted).
void pktStatsStart(int seconds);
// Called regularly: counts the recording down and, when it is over, writes the file and
// restores packet debugging.
void pktStatsTick();
int pktStatsRecording();
// The tables as "pktSendStats.txt" in the network layer's log folder (netLogFolder): one line
// per call site, tab-separated. Nothing when nothing was sent with pktSendBits.
void pktStatsWrite();
void pktStatsClear();

// Counts one call in the record of file and line of *table, made on first use.
void pktStatsAdd(StashTable* table, const char* file, int line, int parameter, int bits, int isZero,
                 int isSmallNegative, int significantBits, int signedBits);

// For the public forms: where a recorded operation starts (the cursor of the packet written),
// and what it is counted with once it has run. The counters leave typed packets alone.
uint32_t pktStatsMark(const Packet* packet);
void pktStatsCountValue(int kind, const Packet* packet, uint32_t mark, const char* file, int line,
                        int parameter, uint32_t value);
void pktStatsCountValue64(int kind, const Packet* packet, uint32_t mark, const char* file, int line,
                          uint64_t value);
void pktStatsCountZero(int kind, const Packet* packet, uint32_t mark, const char* file, int line,
                       int parameter, int isZero);
void pktStatsCountBits(int kind, const Packet* packet, uint32_t mark, const char* file, int line,
                       int parameter);

// Runs a public form: its write alone, or while recording between a mark and its count.
template <class Write, class Count>
inline void pktStatsRecorded(const Packet* written, Write&& write, Count&& count) {
    if (!pktStatsRecording()) {
        write();
        return;
    }
    const uint32_t mark = pktStatsMark(written);
    write();
    count(mark);
}

// ---- Link options and the protocol version

// Compression (and byte alignment) of an empty packet, counted for the call site.
void pktSetCompression_dbg(Packet* packet, int on, const char* file, int line);
#define pktSetCompression(packet, on) pktSetCompression_dbg((packet), (on), __FILE__, __LINE__)

// What a new packet takes from its link (null: the default link record): compression and byte
// alignment (only while the packet is empty), and ordering, which implies reliable.
void pktApplyLinkOptions(const NetLink* link, Packet* packet);

inline constexpr int kNetNewestVersion = 5;
int netGetNewestVersion();
// The version this process offers and accepts; the newest at start.
int netGetVersionSetting();
void netSetVersionSetting(int version);
// The flags a protocol version switches (compression, byte-aligned packets, new control
// numbering, ordered bits), and the version stored in the link. A version outside 0..5 changes
// only the ordered bits. The link layer flushes the link before it changes a live one.
void netLinkApplyVersion(NetLink* link, int version);
// Applies the version setting to the default link record.
void netDefaultLinkSetVersion();
