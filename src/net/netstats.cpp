// Packet statistics per call site while a recording runs, the link options a new packet takes
// from its link, and the process's protocol-version setting with the default link record.
#include "net/netstats.h"

#include "core/stashtable.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A hint for the first allocation only. pktStatsAdd creates a table the first time its kind is
// counted.
constexpr int kStatsTableInitialSize = 64;
// One output line is the key plus one int and six 64-bit numbers. At their longest the numbers
// take 11 + 6 * 20 = 131 characters, and the tabs, newline and terminator add 9, so 256 beyond the
// key is enough.
constexpr int kStatsLineSize = kPktStatsKeySize + 256;
// Lower end of the range counted as small negatives: the magnitude still fits in 16 bits, though
// the value fills all 32 as an unsigned number.
constexpr int32_t kSmallNegativeMin = -65535;

// Recording is the main loop's: the tables are not locked.
StashTable g_tables[kPktStatsKinds];
std::atomic<int> g_remaining{0};   // seconds left; 0 while not recording
// Server second up to which the countdown has been charged. pktStatsTick subtracts only the time
// since then, so it may be called at any rate.
uint32_t g_notedSecond = 0;
// The debug switch as it was before the recording. It is written only by the start that begins a
// recording, because a later start would save the 0 that the first one set.
int g_savedDebugInfo = 0;

std::atomic<int> g_versionSetting{kNetNewestVersion};

// Width of the value or of its negation, whichever is shorter. For -1 the plain form needs 32 bits
// and the negated form (1) needs 1, so the result is 1; the sign bit itself is not included.
int bitsForSigned(uint32_t value) {
    const int plain = bsBitsNeeded(value);
    const int negated = bsBitsNeeded(0u - value);
    return plain < negated ? plain : negated;
}

bool isSmallNegative(int64_t value) { return value >= kSmallNegativeMin && value <= -1; }

// The bits the cursor of the written packet moved since the mark.
int bitsSince(const Packet* packet, uint32_t mark) {
    // A cursor that did not move past the mark counts as 0 bits, which also keeps the unsigned
    // subtraction from wrapping.
    const uint32_t now = bsGetCursorBitPosition(&packet->stream);
    return now > mark ? int(now - mark) : 0;
}

// Common end of the pktStatsCount functions. Typed packets are dropped here because their extra
// type information would distort the bit counts, and the range check keeps an unknown kind from
// indexing outside g_tables.
void count(int kind, const Packet* packet, uint32_t mark, const char* file, int line, int parameter, int isZero,
           int isSmallNeg, int significantBits, int signedBits) {
    if (kind < 0 || kind >= kPktStatsKinds || (packet->flags & kPacketFlagTyped)) return;
    pktStatsAdd(&g_tables[kind], file, line, parameter, bitsSince(packet, mark), isZero, isSmallNeg, significantBits,
                signedBits);
}

NetLink makeDefaultLink() {
    NetLink link{};
    link.flags &= ~kLinkFlagConnected;
    netLinkApplyVersion(&link, netGetVersionSetting());
    return link;
}

// Built on first use from the version setting of that moment. A later netSetVersionSetting does
// not reach it until netDefaultLinkSetVersion is called.
NetLink& defaultLink() {
    static NetLink link = makeDefaultLink();
    return link;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// ---- Recording

void pktStatsStart(int seconds) {
    if (seconds <= 0) return;
    // A second start only lengthens the recording: the switch saved by the first one stays.
    if (g_remaining.load() <= 0) {
        g_savedDebugInfo = pktGetDebugInfo();
        pktSetDebugInfo(0);
    }
    // The elapsed time is measured from here again, so a second start replaces the remaining
    // seconds rather than adding to them.
    g_notedSecond = timerServerSecondsSince2000();
    g_remaining.store(seconds);
}

// Charges the seconds passed since the last tick: with 10 left and 3 seconds gone, 7 remain.
// Several ticks within one second change nothing.
void pktStatsTick() {
    int remaining = g_remaining.load();
    if (remaining <= 0) return;
    const uint32_t now = timerServerSecondsSince2000();
    if (now != g_notedSecond) {
        remaining -= int(now - g_notedSecond);
        g_notedSecond = now;
    }
    if (remaining > 0) {
        g_remaining.store(remaining);
        return;
    }
    // Recording ends before the file is written and debugging is restored. The tables are kept, so
    // a later recording adds to the same counts unless pktStatsClear runs in between.
    g_remaining.store(0);
    pktStatsWrite();
    pktSetDebugInfo(g_savedDebugInfo);
    if (g_savedDebugInfo) Errorf("Packet debugging re-enabled.");
}

int pktStatsRecording() { return g_remaining.load(std::memory_order_relaxed) > 0 ? 1 : 0; }

void pktStatsWrite() {
    if (!g_tables[kPktStatsSendBits]) return;
    std::string path = netLogFolder();
    makeDirectories(path.c_str());
    // The name is joined without a separator, so netLogFolder has to return a path that ends in
    // one.
    path += kPktStatsFileName;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file) {
        Errorf("Could not write the packet statistics to %s", path.c_str());
        return;
    }
    char line[kStatsLineSize];
    for (StashTable table : g_tables) {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(table, &it);
        while (stashGetNextElement(&it, &element)) {
            const auto* r = static_cast<const pktStatsRecord*>(stashElementGetValue(element));
            bufPrintf(line, sizeof(line),
                      "%s\t%d\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\n",
                      r->key, r->parameter, r->calls, r->zeros, r->bits, r->smallNegatives, r->significantBits,
                      r->signedBits);
            std::fputs(line, file.get());
        }
    }
}

void pktStatsClear() {
    for (StashTable& table : g_tables) {
        // Each record came from calloc in pktStatsAdd and contains its own key, so freeing the
        // record frees both. The null set afterwards makes the next count create a new table.
        stashTableDestroyEx(table, [](void* record) { std::free(record); });
        table = nullptr;
    }
}

void pktStatsAdd(StashTable* table, const char* file, int line, int parameter, int bits, int isZero,
                 int isSmallNegative, int significantBits, int signedBits) {
    if (!*table) *table = stashTableCreateWithStringKeys(kStatsTableInitialSize, kStashCreateCaseSensitive, __FILE__, __LINE__);
    char key[kPktStatsKeySize];
    // The key is the call site, for example "link.cpp (42)", so two operations of one kind on the
    // same source line share a record.
    bufPrintf(key, sizeof(key), "%s (%d)", file ? file : "", line);
    pktStatsRecord* record = nullptr;
    if (!stashFindPointer(*table, key, &record)) {
        // calloc starts the counters at zero. If it fails, this call is simply not counted.
        record = static_cast<pktStatsRecord*>(std::calloc(1, sizeof(pktStatsRecord)));
        if (!record) return;
        std::memcpy(record->key, key, sizeof(key));
        // Taken from the first call only; a site that varies its width still shows the first one.
        record->parameter = parameter;
        // The record holds the key the table points at.
        stashAddPointer(*table, record->key, record, false);
    }
    record->calls += 1;
    record->zeros += isZero ? 1 : 0;
    record->bits += bits;
    record->smallNegatives += isSmallNegative ? 1 : 0;
    record->significantBits += significantBits;
    record->signedBits += signedBits;
}

uint32_t pktStatsMark(const Packet* packet) { return bsGetCursorBitPosition(&packet->stream); }

void pktStatsCountValue(int kind, const Packet* packet, uint32_t mark, const char* file, int line, int parameter,
                        uint32_t value) {
    count(kind, packet, mark, file, line, parameter, value == 0, isSmallNegative(int32_t(value)), bsBitsNeeded(value),
          bitsForSigned(value));
}

// The halves are measured separately, as pktSendBitsAuto64Raw writes them, while zero and small
// negative are judged on the whole value. For -5 the signed size is 3 bits for the low half plus 1
// for the high half, so 4.
void pktStatsCountValue64(int kind, const Packet* packet, uint32_t mark, const char* file, int line, uint64_t value) {
    const uint32_t low = uint32_t(value), high = uint32_t(value >> 32);
    count(kind, packet, mark, file, line, 0, value == 0, isSmallNegative(int64_t(value)),
          bsBitsNeeded(low) + bsBitsNeeded(high), bitsForSigned(low) + bitsForSigned(high));
}

void pktStatsCountZero(int kind, const Packet* packet, uint32_t mark, const char* file, int line, int parameter,
                       int isZero) {
    count(kind, packet, mark, file, line, parameter, isZero, 0, 0, 0);
}

void pktStatsCountBits(int kind, const Packet* packet, uint32_t mark, const char* file, int line, int parameter) {
    count(kind, packet, mark, file, line, parameter, 0, 0, 0, 0);
}

// ---- Link options and the protocol version

void pktSetCompression_dbg(Packet* packet, int on, const char* file, int line) {
    pktStatsRecorded(packet, [&] { pktSetCompressionRaw(packet, on); },
                     [&](uint32_t mark) { pktStatsCountZero(kPktStatsSetCompression, packet, mark, file, line, 0, !on); });
}

void pktApplyLinkOptions(const NetLink* link, Packet* packet) {
    const NetLink* options = link ? link : &defaultLink();
    // This goes through the counted form, so while recording, untyped packets are all counted
    // under this one line and not under the code that created them.
    pktSetCompression(packet, (options->flags & kLinkFlagCompressPackets) != 0);
    pktSetOrdered(packet, (options->flags & kLinkFlagOrderedPackets) != 0);
}

int netGetNewestVersion() { return kNetNewestVersion; }

int netGetVersionSetting() { return g_versionSetting.load(); }

// Stores the number only. Links, the default record included, keep their flags until
// netLinkApplyVersion runs on them.
void netSetVersionSetting(int version) { g_versionSetting.store(version); }

void netLinkApplyVersion(NetLink* link, int version) {
    constexpr uint32_t kVersionFlags =
        kLinkFlagCompressionAllowed | kLinkFlagCompressPackets | kLinkFlagNewControlNumbering;
    // Cleared for every version, known or not. Only version 5 sets the ordered bits again, and no
    // version sets ordered packets.
    link->flags &= ~(kLinkFlagOrderedBits | kLinkFlagOrderedPackets);
    uint32_t set = 0;
    switch (version) {
        case 0: break;
        case 1: set = kLinkFlagCompressionAllowed | kLinkFlagCompressPackets; break;
        case 2:
        case 3: set = kLinkFlagCompressionAllowed; break;
        case 4: set = kLinkFlagCompressionAllowed | kLinkFlagNewControlNumbering; break;
        case 5: set = kLinkFlagCompressionAllowed | kLinkFlagNewControlNumbering | kLinkFlagOrderedBits; break;
        // An unknown version is stored, but the compression and numbering flags stay as the link
        // had them.
        default: link->protocolVersion = version; return;
    }
    // Clears the whole group before setting the new flags, so nothing lingers from the previous
    // version: going from 1 to 4 drops kLinkFlagCompressPackets and adds the new control
    // numbering.
    link->flags = (link->flags & ~kVersionFlags) | set;
    link->protocolVersion = version;
}

void netDefaultLinkSetVersion() { netLinkApplyVersion(&defaultLink(), netGetVersionSetting()); }
