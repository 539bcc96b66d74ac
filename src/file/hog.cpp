// Hog archives: opening and validating (journal replay, repair of damaged entries), reading
// entries, the cross-process mutex and change counter, the queued changes and the archive thread
// that writes them in a crash-safe order, and the writing of new archives.
#include "file/hog.h"

#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/stashtable.h"
#include "file/file.h"
#include "file/fileops.h"
#include "file/hogdatalist.h"
#include "file/hogfreespace.h"
#include "file/memlog.h"
#include "file/pig.h"
#include "file/pigwriter.h"
#include "file/threadedfilecopy.h"
#include "net/crypt.h"
#include "net/endian.h"
#include "platform/callqueue.h"
#include "platform/fileio.h"
#include "platform/namedcounter.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "system/agnosticmutex.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kNameTableSize = 32;
constexpr uint32_t kSlackMax = 2048;
constexpr int kThrottleSleepMs = 100;
constexpr int kMutexRetryMs = 100;
// The archive thread multiplies this by kBatchWaitSteps, so a busy archive waits up to 50 * 10 =
// 500 ms for more changes before it writes.
constexpr int kBatchWaitMs = 50;
constexpr int kBatchWaitSteps = 10;
// An archive whose last seen change count is 2 or less is written without the gathering wait; from
// 3 on, hogThreadRunMod pauses first, so that a run of changes can share its syncs.
constexpr int64_t kBatchVersionFloor = 2;
// Keeps the low 27 bits of a delete's file index. The bounds check in hogJournalReplayOp and the
// write in hogApplyDelete both apply it, and they must go on agreeing, or a checked index would
// name a different slot from the one written.
constexpr uint32_t kDeleteIndexMask = 0x7FFFFFF;
// A new archive's temporary file left this long, and not locked by its writer, is a dead
// creation's: removed when the archive is next created or opened for writing.

// Record sizes of the operation journal.
constexpr uint32_t kJournalDeleteSize = 12;
// These sizes belong to the disk format: journalRecord fills a record to exactly this size and
// hogJournalReplayOp refuses a shorter one. In the journal area a record also needs 4 bytes of
// length before it and 4 of terminator after it, so a 64-byte add takes 72 bytes.
constexpr uint32_t kJournalAddSize = 64;
constexpr uint32_t kJournalUpdateSize = 56;
constexpr uint32_t kJournalMoveSize = 32;
constexpr uint32_t kJournalResizeSize = 28;
constexpr uint32_t kJournalFlushSize = 16;

// Codes of hogFileReadChecked; each matches one message of the open path.
enum HogOpenCode : int {
    kOpenErrOpen = 1,
    kOpenErrStat,
    kOpenErrEof,
    kOpenErrVersion,
    kOpenErrOpJournal,
    kOpenErrDLJournal,
    kOpenErrFlag,
    kOpenErrReplay,
    kOpenErrEAId,
    kOpenErrPastEnd,
    kOpenErrMissingDataList,
    kOpenErrCorruptDataList,
    kOpenErrDataListEntry,
    kOpenErrNameIndex,
    kOpenErrHeaderIndex,
    kOpenErrPrune,
    kOpenErrDrain,
};

// Thrown by fail and caught at the end of openArchive, which turns it into a HogOpenError and the
// return code. A number of -1 means that the message has no number to show.
struct OpenFailure {
    int code;
    const char* message;
    int number;
};

// A re-entrant lock that knows whether the calling thread holds it.
class OwnedLock {
public:
    // The owner is set on the outermost lock and cleared on the outermost unlock, both while the
    // mutex is held, so depth_ needs no atomic. heldByMe may be asked without the lock: other
    // threads change the owner meanwhile, but only the calling thread can store its own id, so the
    // answer about itself is right.
    void lock() {
        lock_.lock();
        if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock() {
        if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
        lock_.unlock();
    }
    bool heldByMe() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::recursive_mutex lock_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;
};
using Hold = std::lock_guard<OwnedLock>;

// The value is also the last hexadecimal digit of the error number that hogThreadRunMod reports,
// so a new type has to stay below 16 to keep that number readable.
enum ModType : int {
    kModDelete = 1,
    kModAdd = 2,
    kModUpdate = 3,
    kModMove = 4,
    kModDataListDiff = 5,
    kModTruncate = 6,
    kModFileListResize = 7,
    kModDataListFlush = 8,
};

}  // namespace

// One requested change on its way to the archive thread. It carries a copy of the values to be
// written, because the tables in memory move on as soon as the request returns and may already
// describe a later change. The mod owns its three buffers, and freeMod releases them with it.
struct HogMod {
    HogMod* next;
    int type;
    uint64_t fileListPos;
    uint64_t eaListPos;
    // delete, add, update, move
    uint32_t fileIndex;
    uint32_t eaId;
    uint32_t size;
    uint32_t timestamp;
    uint64_t headerdata;
    uint32_t checksum;
    uint64_t offset;   // add, update: where the data goes; move: the old place
    uint32_t unpackSize;
    uint32_t nameId;
    uint32_t headerDataId;
    uint8_t* data;     // add, update (owned)
    uint32_t inFlight; // add: bytes counted in the threaded copy's in-flight total
    uint64_t newOffset;   // move
    // DataList diff and flush
    uint64_t dlJournalPos;
    uint32_t diffSize;
    uint64_t appendPos;
    uint32_t newUsed;
    uint8_t* diffBytes;   // owned
    // truncate
    uint64_t newLength;
    // file list resize
    uint32_t newFileListSize;
    uint32_t oldEAListPos;
    uint32_t oldEAListSize;
    uint32_t newEAListPos;
    uint32_t newEAListSize;
    uint8_t* eaImage;   // owned
    uint64_t seq;       // request order across all archives
    bool replaces;      // add: over a slot in use, whose records must switch as one
};

namespace {

// The record here runs ahead of the disk: a request changes it at once and the archive thread
// writes it later. A slot can be free and still have a queued count, while the delete of its last
// file is on its way.
struct FileEntry {
    HogFileRecord rec;
    bool inUse;
    uint8_t* data;   // archive images built in memory only
    int queued;      // queued operations that write this file (under the data lock)
    int generation;  // names this content in the pig layer's unpack cache
};

// Name, header data and unpacked size of one file. The file record reaches its EA through the
// index packed into headerdata (eaTag); the EA holds no link back, so the open path has to walk
// the files to learn which EAs are in use.
struct EAEntry {
    HogEARecord rec;
    bool inUse;
};

// What a read-only archive "writes" while it is repaired: kept in memory and laid over reads.
struct OverlayWrite {
    uint64_t position;
    std::vector<uint8_t> bytes;
};

}  // namespace

// An open archive. dataLock guards the tables, the queue and the mutex depth, fileLock the stream
// and its position, and waitLock the two wait conditions. On a live archive dataLock is taken
// before either of the others; the opposite order could deadlock with a thread that holds dataLock
// and is about to touch the file.
struct HogFile {
    HogHeader header{};
    std::vector<FileEntry> files;
    int usedFiles = 0;
    std::vector<EAEntry> eas;
    DataList names{};
    std::string path;
    std::string mutexName;
    // Counts the acquisitions not yet given back. A queued change owns one of them until the
    // archive thread has written it, so the depth stays above zero while changes are pending.
    // hogAcquireMutex then skips the reload check, and a reload cannot throw away changes that
    // exist only in memory.
    int mutexDepth = 0;
    // The archive mutex's handle, open for the archive's life: taking and giving back an
    // uncontended one is then a lock and an unlock, not an open and a close each time.
    NamedMutex* mutex = nullptr;
    bool mutexHeld = false;
    bool mutexBorrowed = false;   // a reload's fresh copy: the live archive holds the mutex
    // Zero stands for an archive that is not loaded. hogAcquireMutex skips its reload check then,
    // which lets openArchive take the mutex before it has read anything.
    uint64_t archiveSize = 0;
    FileWrapper* file = nullptr;
    bool readOnly = false;
    bool dirty = false;
    bool repairing = false;       // while opening: repairs may change a read-only archive in memory
    std::vector<OverlayWrite> overlay;
    HogMod* queueHead = nullptr;
    HogMod* queueTail = nullptr;
    uint32_t dlJournalUsed = 0;
    // Length of the record now in the operation journal, zero when there is none. hogJournalClear
    // finds the terminator with it.
    uint32_t opJournalRecordSize = 0;
    OwnedLock fileLock;
    bool unflushed = true;        // under fileLock: written since the last sync
    OwnedLock dataLock;
    std::mutex waitLock;
    std::condition_variable finished;
    std::condition_variable wake;  // the archive thread's batching wait
    int waiting = 0;              // under waitLock
    int batchedDone = 0;          // under dataLock: mods carried out ahead of their thread calls
    int lastError = 0;
    std::atomic<int> queued{0};
    StashTable nameTable = nullptr;
    std::vector<int> freeFiles;   // stacks: the lowest free index on top (at the back)
    std::vector<int> freeEAs;
    HogFreeSpaceTracker freeSpace{};
    // Set when space is given up, cleared by hogBuildFreeSpace. Adds, replacements, in-place
    // updates and list growth look at it before they choose a place, so the map is rebuilt from
    // the file table once and not after every single free.
    bool rebuildFreeSpace = false;
    bool reloaded = false;
    // With lastVersion, the state of the archive that the tables were read from or last written
    // as. A difference in either one at the next outermost acquire makes hogAcquireMutex reload.
    uint32_t lastChanged = 0;
    std::string versionName;
    int64_t lastVersion = 0;
    NamedCounter* counter = nullptr;
    bool callbacksEnabled = false;
    HogDeletedCallback deleted = nullptr;
    HogAddedCallback added = nullptr;
    HogChangedCallback changed = nullptr;
    void* user = nullptr;
};

namespace {

MemLog g_hogLog;
// The unpack cache knows an entry by (object, index, size): a slot reused by another file of the
// same size, or rewritten, must not find the old bytes there, so each content gets its own number.
std::atomic<int> g_generation{0};
int nextGeneration() {
    return g_generation.fetch_add(1, std::memory_order_relaxed) + 1;
}
std::atomic<HogWriteHook> g_writeHook{nullptr};

unsigned addr(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

// The memory log takes no lock and two writers a ring apart may share a line; the archive's
// lines come from every thread at once, so they are written one at a time.
void hogLogLine(const void* hog, const char* text) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    memlogPrintf(&g_hogLog, "0x%08x: %s", addr(hog), text);
}

void hogLogf(const void* hog, const char* format, ...) __attribute__((format(printf, 2, 3)));
void hogLogf(const void* hog, const char* format, ...) {
    char text[kMemLogLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    hogLogLine(hog, text);
}

#define HOGLOG(hog, format, ...) hogLogf(hog, format, ##__VA_ARGS__)

[[noreturn]] void hogFatalError(const char* path, const char* message, int number) {
    char text[1024];
    bufPrintf(text, sizeof text, "%s: %s %d", path ? path : "", message, number);
    consolePrintf("%s\n", text);
    FatalErrorf("%s\n\n%s", text, kHogCorruptAdvice);
}

[[noreturn]] void hogFatal(HogFile* hog, const char* message, int number) {
    hogFatalError(hog ? hog->path.c_str() : "", message, number);
}

// ---- Little-endian fields ----

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    endianWriteLe32(p, v);
}
void put64(uint8_t* p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint16_t get16(const uint8_t* p) {
    return endianReadLe16(p);
}
uint32_t get32(const uint8_t* p) {
    return endianReadLe32(p);
}
uint64_t get64(const uint8_t* p) {
    return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32);
}

// The header takes 24 bytes, the last two written as zero. hogApplyFileListResize overwrites the
// words at 8 and 12 directly, so the places of the two list sizes must stay the same in both
// functions.
void encodeHeader(const HogHeader& h, uint8_t out[kHogHeaderSize]) {
    put32(out, h.hog_header_flag);
    put16(out + 4, h.version);
    put16(out + 6, h.op_journal_size);
    put32(out + 8, h.file_list_size);
    put32(out + 12, h.ea_list_size);
    put32(out + 16, h.datalist_fileno);
    put16(out + 20, h.dl_journal_size);
    put16(out + 22, 0);
}

HogHeader decodeHeader(const uint8_t* p) {
    HogHeader h{};
    h.hog_header_flag = get32(p);
    h.version = get16(p + 4);
    h.op_journal_size = get16(p + 6);
    h.file_list_size = get32(p + 8);
    h.ea_list_size = get32(p + 12);
    h.datalist_fileno = get32(p + 16);
    h.dl_journal_size = get16(p + 20);
    h.reserved = get16(p + 22);
    return h;
}

// A record takes 32 bytes, with a zero word at 20. The offset comes first, and hogApplyMove relies
// on that when it rewrites just the first 8 bytes of a record.
void encodeFileRecord(const HogFileRecord& r, uint8_t out[kHogFileRecordSize]) {
    put64(out, r.offset);
    put32(out + 8, r.size);
    put32(out + 12, r.timestamp);
    put32(out + 16, r.checksum);
    put32(out + 20, 0);
    put64(out + 24, r.headerdata);
}

HogFileRecord decodeFileRecord(const uint8_t* p) {
    return {get64(p), get32(p + 8), get32(p + 12), get32(p + 16), get32(p + 20), get64(p + 24)};
}

void encodeEARecord(const HogEARecord& r, uint8_t out[kHogEARecordSize]) {
    put32(out, r.name_id);
    put32(out + 4, r.header_data_id);
    put32(out + 8, r.unpacked_size);
    put32(out + 12, r.flags);
}

HogEARecord decodeEARecord(const uint8_t* p) {
    return {get32(p), get32(p + 4), get32(p + 8), get32(p + 12)};
}

// A free slot is told by its size field alone, which holds kHogFreeSize. No stored file may have
// that size, or the next open would take its slot for a free one.
HogFileRecord freeFileRecord() {
    HogFileRecord r{};
    r.size = kHogFreeSize;
    return r;
}

// The tag fills the low 16 bits and the EA index the high 32. For EA 5 the upper word is 5, and
// tagEAId gets it back with a shift by 32.
uint64_t eaTag(uint32_t eaId) {
    return kHogEATag | (static_cast<uint64_t>(eaId) << 32);
}
// The cast keeps the low 16 bits, so bits 16 to 31 take no part in the test. Without the tag,
// headerdata is an opaque value and the file has neither a name nor an unpacked size.
bool hasEATag(uint64_t headerdata) {
    return static_cast<uint16_t>(headerdata) == kHogEATag;
}
uint32_t tagEAId(uint64_t headerdata) {
    return static_cast<uint32_t>(headerdata >> 32);
}

uint32_t firstWord(const uint8_t digest[16]) {
    return get32(digest);
}

// No data digests as the empty string does (an entry prepared by the pig writer brings its own
// all-zero digest instead).
uint32_t md5FirstWord(const uint8_t* data, uint32_t size) {
    uint8_t digest[kCryptMD5Bytes];
    cryptMD5Init();
    if (size && data) cryptMD5Update(data, size);
    cryptMD5Final(digest);
    return firstWord(digest);
}

// ---- Positions ----

uint64_t opJournalOffset() {
    return kHogHeaderSize;
}
uint64_t dlJournalOffset(const HogHeader& h) {
    return kHogHeaderSize + h.op_journal_size;
}
uint64_t fileListOffset(const HogHeader& h) {
    return dlJournalOffset(h) + h.dl_journal_size;
}
uint64_t eaListOffset(const HogHeader& h) {
    return fileListOffset(h) + h.file_list_size;
}
// The regions follow one another: header, operation journal, DataList journal, file list, EA list,
// data. Growing the file list therefore moves the EA list and the start of the data, which is why
// hogGrowFileAndEAList moves files out of the way first.
uint64_t dataOffset(const HogHeader& h) {
    return eaListOffset(h) + h.ea_list_size;
}

// ---- Raw file access: every write, flush and truncate passes the hook first ----

void callHook(HogFile* hog, HogWriteEvent event, uint64_t position, const void* bytes, size_t size) {
    if (HogWriteHook hook = g_writeHook.load(std::memory_order_acquire))
        hook(event, hog->path.c_str(), position, bytes, size);
}

// 0, 1 when the seek fails, 2 when fewer bytes moved.
int hogFileWriteAt(size_t size, HogFile* hog, const void* data, uint64_t position) {
    if (size == 0) return 0;
    Hold hold(hog->fileLock);
    // The bytes are remembered instead of written, and hogFileReadAt lays them over what it reads.
    // Journal replay can so run through the same apply steps on an archive that cannot be written.
    if (hog->readOnly) {
        const auto* b = static_cast<const uint8_t*>(data);
        hog->overlay.push_back({position, std::vector<uint8_t>(b, b + size)});
        return 0;
    }
    callHook(hog, kHogWriteData, position, data, size);
    // Set before the write, because a write that fails may still have moved some bytes, and those
    // need a sync as well.
    hog->unflushed = true;
    if (x_fseek(hog->file, static_cast<int64_t>(position), SEEK_SET) != 0) return 1;
    return x_fwrite(data, 1, size, hog->file) == size ? 0 : 2;
}

int hogFileReadAt(HogFile* hog, void* buffer, size_t size, uint64_t position) {
    if (size == 0) return 0;
    Hold hold(hog->fileLock);
    if (x_fseek(hog->file, static_cast<int64_t>(position), SEEK_SET) != 0) return 1;
    if (x_fread(buffer, 1, size, hog->file) != size) return 2;
    auto* out = static_cast<uint8_t*>(buffer);
    // Later writes are laid over earlier ones, so the newest bytes win. For a read of 50 bytes at
    // 100 and a remembered write of 10 bytes at 120, from is 120 and to is 130, and the 10 bytes
    // land at out + 20.
    for (const OverlayWrite& w : hog->overlay) {
        uint64_t from = std::max(position, w.position);
        uint64_t to = std::min(position + size, w.position + w.bytes.size());
        if (from < to) std::memcpy(out + (from - position), w.bytes.data() + (from - w.position), to - from);
    }
    return 0;
}

int writeWord(HogFile* hog, uint64_t position, uint32_t value) {
    uint8_t bytes[4];
    put32(bytes, value);
    return hogFileWriteAt(4, hog, bytes, position);
}

// The runtime's commit-on-flush mode does not exist here: a flush of an archive is a flush of
// the stream and of the descriptor to the disk, or the journal's ordering means nothing. With
// nothing written since the last one there is nothing to order, and no sync is spent.
int hogFlush(HogFile* hog) {
    Hold hold(hog->fileLock);
    if (hog->readOnly || !hog->unflushed) return 0;
    callHook(hog, kHogWriteFlush, 0, nullptr, 0);
    if (x_fflush(hog->file) != 0) return 1;
    // The bytes and the size that finds them; the file's times are not part of any change.
    if (x_fdatasync(hog->file) != 0) return 1;
    // Reached only when both the stream flush and the sync worked. After a failure the flag stays
    // set, so the next flush does not skip its work.
    hog->unflushed = false;
    return 0;
}

// Hands the written bytes to the system, where other processes read them; no sync.
int hogFlushStream(HogFile* hog) {
    Hold hold(hog->fileLock);
    if (hog->readOnly) return 0;
    return x_fflush(hog->file) == 0 ? 0 : 1;
}

int hogTruncate(HogFile* hog, uint64_t length) {
    Hold hold(hog->fileLock);
    if (hog->readOnly) return 0;
    callHook(hog, kHogWriteTruncate, length, nullptr, 0);
    hog->unflushed = true;
    return fileTruncate(hog->file, static_cast<int64_t>(length)) == 0 ? 0 : 1;
}

// ---- The operation journal ----

int hogJournalWrite(HogFile* hog, const uint8_t* record, uint32_t size) {
    // Whatever the record depends on, such as file data at a new offset or a moved EA list, has to
    // be on the disk before the record can be. Otherwise a replay could switch a file to bytes
    // that were never written.
    if (hogFlush(hog)) return 1;
    hog->opJournalRecordSize = size;
    // Length, record and terminator share one sync and may reach the disk in any order. That is
    // harmless: journalCounts accepts a record only with its terminator in place, and
    // hogJournalClear has zeroed the earlier record. The sync at the end makes the record durable
    // before the caller touches the lists.
    if (int e = writeWord(hog, opJournalOffset(), size)) return e * 16 + 2;
    if (int e = hogFileWriteAt(size, hog, record, opJournalOffset() + 4)) return e * 16 + 3;
    if (int e = writeWord(hog, opJournalOffset() + 4 + size, kHogJournalTerminator)) return e * 16 + 4;
    return hogFlush(hog) ? 5 : 0;
}

// The terminator goes first, so that a record cut short by a crash never counts.
int hogJournalClear(HogFile* hog) {
    uint32_t size = hog->opJournalRecordSize;
    // Without a length the place of the terminator is unknown, so clearing a journal that holds
    // nothing is answered as an error.
    if (!size) return 1;
    if (int e = writeWord(hog, opJournalOffset() + 4 + size, 0)) return e * 16 + 2;
    std::vector<uint8_t> zeros(size + 4, 0);
    if (int e = hogFileWriteAt(zeros.size(), hog, zeros.data(), opJournalOffset())) return e * 16 + 3;
    // No sync follows the erase; the next flush carries it to the disk. If a crash comes first,
    // the record is replayed once more, and since records hold absolute positions and values, that
    // writes the same bytes again.
    hog->opJournalRecordSize = 0;
    return 0;
}

// ---- Apply steps: the list writes of each change, from the thread and from journal replay ----

int hogApplyDelete(HogFile* hog, uint64_t L, uint64_t E, uint32_t fileIndex, uint32_t eaId) {
    uint8_t rec[kHogFileRecordSize];
    encodeFileRecord(freeFileRecord(), rec);
    if (int e = hogFileWriteAt(sizeof rec, hog, rec, L + uint64_t(kHogFileRecordSize) * (fileIndex & kDeleteIndexMask)))
        return e * 16 + 1;
    // A file without an EA carries kHogNoId here, and just its file record is freed. The two
    // writes are not atomic together; the journal record around them lets a replay finish the
    // second.
    if (eaId != kHogNoId) {
        uint8_t ea[kHogEARecordSize];
        encodeEARecord({0, 0, 0, kHogEAFlagFree}, ea);
        if (int e = hogFileWriteAt(sizeof ea, hog, ea, E + uint64_t(kHogEARecordSize) * eaId)) return e * 16 + 2;
    }
    return 0;
}

int hogApplyFileRecord(HogFile* hog, uint64_t L, uint32_t fileIndex, const HogFileRecord& r) {
    uint8_t rec[kHogFileRecordSize];
    encodeFileRecord(r, rec);
    return hogFileWriteAt(sizeof rec, hog, rec, L + uint64_t(kHogFileRecordSize) * fileIndex);
}

// Writes the file record and then the EA it names. It serves replay and replacements of a live
// file, where both records must change as one, so it has to run under a journal record. Adds into
// free slots are written by runAddBatch instead, in the opposite order.
int hogApplyAdd(HogFile* hog, uint64_t L, uint64_t E, const HogMod& m) {
    HogFileRecord r{m.offset, m.size, m.timestamp, m.checksum, 0, m.headerdata};
    if (int e = hogApplyFileRecord(hog, L, m.fileIndex, r)) return e * 16 + 1;
    if (hasEATag(m.headerdata) && tagEAId(m.headerdata) != kHogNoId) {
        uint8_t ea[kHogEARecordSize];
        encodeEARecord({m.nameId, m.headerDataId, m.unpackSize, 0}, ea);
        if (int e = hogFileWriteAt(sizeof ea, hog, ea, E + uint64_t(kHogEARecordSize) * tagEAId(m.headerdata)))
            return e * 16 + 2;
    }
    return 0;
}

int hogApplyUpdate(HogFile* hog, uint64_t L, const HogMod& m) {
    HogFileRecord r{m.offset, m.size, m.timestamp, m.checksum, 0, m.headerdata};
    return hogApplyFileRecord(hog, L, m.fileIndex, r);
}

// Changes just the 8 offset bytes at the front of the record. Size, timestamp, checksum and EA tag
// stay as they are on the disk.
int hogApplyMove(HogFile* hog, uint64_t L, uint32_t fileIndex, uint64_t newOffset) {
    uint8_t bytes[8];
    put64(bytes, newOffset);
    return hogFileWriteAt(8, hog, bytes, L + uint64_t(kHogFileRecordSize) * fileIndex);
}

int hogApplyFileListResize(HogFile* hog, uint64_t L, const HogMod& m) {
    // The answer 1 is kept for a record that contradicts itself; the live path and replay both
    // turn it into a fatal message. Write errors cannot be mistaken for it, as they come back as e
    // * 16 plus a step of 2 or more.
    if (m.newEAListPos != L + m.newFileListSize) return 1;
    // The place of the old EA list becomes free file records. When the list grows from 100 to 120
    // slots, the EA list moves up by 20 * 32 = 640 bytes, and 640 / 32 = 20 free records are
    // written where it began. By then the new EA list is already on the disk beyond that area, so
    // overwriting the old one loses nothing.
    if (m.newEAListPos >= m.oldEAListPos && m.newEAListPos - m.oldEAListPos >= kHogFileRecordSize) {
        uint32_t count = (m.newEAListPos - m.oldEAListPos) / kHogFileRecordSize;
        std::vector<uint8_t> image(uint64_t(count) * kHogFileRecordSize);
        for (uint32_t i = 0; i < count; ++i) encodeFileRecord(freeFileRecord(), image.data() + i * kHogFileRecordSize);
        if (int e = hogFileWriteAt(image.size(), hog, image.data(), m.oldEAListPos)) return e * 16 + 2;
    }
    if (int e = writeWord(hog, 8, m.newFileListSize)) return e * 16 + 3;
    if (int e = writeWord(hog, 12, m.newEAListSize)) return e * 16 + 4;
    return 0;
}

// The four header words in an order that leaves (inuse_flag, oldsize) naming the valid bytes
// at every moment.
int hogWriteDLJournalHeader(HogFile* hog, uint64_t at, uint32_t used) {
    // The words are (inuse, size, oldsize), and a reader trusts oldsize while inuse is 1 and size
    // otherwise. Growing from 40 to 50 valid bytes goes from (0,40,40) through (1,40,40) and
    // (1,50,40), which still read as 40, to (0,50,40) and (0,50,50), which read as 50.
    if (int e = writeWord(hog, at, 1)) return e * 16 + 1;
    if (int e = writeWord(hog, at + 4, used)) return e * 16 + 2;
    if (int e = writeWord(hog, at, 0)) return e * 16 + 3;
    if (int e = writeWord(hog, at + 8, used)) return e * 16 + 4;
    return 0;
}

// With a length of zero the diff bytes stay in the journal area but no longer count. The next
// append starts over at the front of it.
int hogApplyDataListFlush(HogFile* hog, uint64_t sizeOffset) {
    return hogWriteDLJournalHeader(hog, sizeOffset, 0);
}

// ---- Journal records ----

std::vector<uint8_t> journalRecord(const HogMod& m) {
    // The 64-bit fields sit at multiples of 8, and the gaps this leaves stay zero. DataList diffs
    // and truncations give an empty record, since neither goes through the operation journal. A
    // change of layout here has to be made in hogJournalReplayOp as well.
    std::vector<uint8_t> r;
    switch (m.type) {
    case kModDelete:
        r.assign(kJournalDeleteSize, 0);
        put32(&r[0], kHogJournalDelete);
        put32(&r[4], m.fileIndex);
        put32(&r[8], m.eaId);
        break;
    case kModAdd:
    case kModUpdate:
        r.assign(m.type == kModAdd ? kJournalAddSize : kJournalUpdateSize, 0);
        put32(&r[0], m.type == kModAdd ? kHogJournalAdd : kHogJournalUpdate);
        put32(&r[8], m.fileIndex);
        put32(&r[12], m.size);
        put32(&r[16], m.timestamp);
        put64(&r[24], m.headerdata);
        put32(&r[32], m.checksum);
        put64(&r[40], m.offset);
        if (m.type == kModAdd) {
            put32(&r[48], m.unpackSize);
            put32(&r[52], m.nameId);
            put32(&r[56], m.headerDataId);
        }
        break;
    case kModMove:
        r.assign(kJournalMoveSize, 0);
        put32(&r[0], kHogJournalMove);
        put32(&r[8], m.fileIndex);
        put32(&r[12], m.size);
        put64(&r[16], m.offset);
        put64(&r[24], m.newOffset);
        break;
    case kModFileListResize:
        r.assign(kJournalResizeSize, 0);
        put32(&r[0], kHogJournalFileListResize);
        put32(&r[4], m.newFileListSize);
        put32(&r[8], m.oldEAListPos);
        put32(&r[12], m.oldEAListSize);
        put32(&r[16], m.newEAListPos);
        put32(&r[20], m.newEAListSize);
        break;
    case kModDataListFlush:
        r.assign(kJournalFlushSize, 0);
        put32(&r[0], kHogJournalDataListFlush);
        put64(&r[8], m.dlJournalPos);
        break;
    default: break;
    }
    return r;
}

// ---- The archive thread ----

struct ArchiveThread {
    CallQueue* queue = nullptr;
    uint32_t processId = 0;
    uint32_t threadId = 0;
};
std::mutex g_threadLock;
ArchiveThread g_thread;
HogMod g_lastMod;   // the last mod taken, for crash reports
std::atomic<uint64_t> g_modSeq{0};

// The loop has no exit: the thread and its queue last as long as the process, and they serve every
// archive opened in it.
void archiveThreadMain(void* arg) {
    auto* queue = static_cast<CallQueue*>(arg);
    for (;;) callQueueWait(queue, kCallQueueWaitForever);
}

// One thread per process: a child forked from a process that had one starts its own.
CallQueue* archiveQueue() {
    std::lock_guard<std::mutex> hold(g_threadLock);
    uint32_t pid = processCurrentId();
    if (g_thread.queue && g_thread.processId == pid) return g_thread.queue;
    CallQueue* queue = callQueueCreate();
    ThreadHandle thread = createThreadNamed(archiveThreadMain, queue, &g_thread.threadId, __FILE__, __LINE__);
    if (!thread) FatalErrorf("Unable to start the hog archive thread");
    // Gives up the handle, not the thread. Nobody joins it; waiting for work to finish goes
    // through the archive's own count of queued changes.
    threadClose(thread);
    g_thread.queue = queue;
    g_thread.processId = pid;
    return queue;
}

void hogThreadRunMod(void* arg);

void freeMod(HogMod* m) {
    std::free(m->data);
    std::free(m->diffBytes);
    std::free(m->eaImage);
    delete m;
}

void lowerFileCount(HogFile* hog, uint32_t fileIndex) {
    Hold hold(hog->dataLock);
    if (fileIndex < hog->files.size() && hog->files[fileIndex].queued > 0) --hog->files[fileIndex].queued;
}

// The last touch of the archive by the thread step.
void noteModDone(HogFile* hog) {
    std::lock_guard<std::mutex> hold(hog->waitLock);
    // The count falls and the waiters are notified under waitLock. A thread in
    // hogFileWaitForPendingMods can go on only once this lock is free, so it cannot destroy the
    // archive while the notification is still using it.
    hog->queued.fetch_sub(1, std::memory_order_acq_rel);
    hog->finished.notify_all();
}

// Under the data lock. A read-only archive changes in memory only: nothing is written.
void hogQueueMod(HogFile* hog, HogMod* m) {
    // The list positions are taken when the change is requested. A later growth may move the EA
    // list, but it is written after this change, and its EA image is built from tables that
    // already contain this change, so the old position is the right one here. The caller must have
    // acquired the mutex once for this mod; that acquisition goes with it.
    m->fileListPos = fileListOffset(hog->header);
    m->eaListPos = eaListOffset(hog->header);
    if (hog->readOnly) {
        // The archive thread will not see this mod, so what it would have given back is given back
        // here: the file's queued count, the buffers and the mutex acquisition. A timestamp-only
        // update has no data and did not raise the count.
        if (m->type == kModAdd || m->type == kModMove || m->type == kModDelete ||
            (m->type == kModUpdate && m->data)) {
            if (m->fileIndex < hog->files.size() && hog->files[m->fileIndex].queued > 0)
                --hog->files[m->fileIndex].queued;
        }
        freeMod(m);
        hogReleaseMutex(hog, false);
        return;
    }
    m->next = nullptr;
    // Numbers run across all archives. runAddBatch gets only mods with consecutive numbers, so a
    // gap shows that another archive was changed in between.
    m->seq = g_modSeq.fetch_add(1, std::memory_order_relaxed) + 1;
    if (hog->queueTail) hog->queueTail->next = m;
    else hog->queueHead = m;
    hog->queueTail = m;
    // Pending adds hold memory that counts against the threaded copy's budget.
    if (m->type == kModAdd && m->data && m->size) {
        m->inFlight = m->size;
        tfcAddInFlight(m->inFlight);
    }
    {
        std::lock_guard<std::mutex> w(hog->waitLock);
        hog->queued.fetch_add(1, std::memory_order_acq_rel);
        hog->wake.notify_all();
    }
    // One call is posted for one mod, even if an earlier call ends up writing several.
    // hogThreadRunMod evens this out with batchedDone.
    callQueuePost(archiveQueue(), hogThreadRunMod, hog);
}

// The journal record is durable before the lists are touched, and the lists are synced before the
// record is erased. A crash in between is repaired by replaying the record at the next open. Each
// failure shifts the inner error up by one hexadecimal digit and adds its own step.
int runWithJournal(HogFile* hog, const HogMod& m, int (*apply)(HogFile*, const HogMod&)) {
    std::vector<uint8_t> record = journalRecord(m);
    if (int e = hogJournalWrite(hog, record.data(), static_cast<uint32_t>(record.size()))) return e * 16 + 1;
    if (int e = apply(hog, m)) return e * 16 + 2;
    if (hogFlush(hog)) return 4 * 16 + 2;
    if (int e = hogJournalClear(hog)) return e * 16 + 3;
    return 0;
}

int writeData(HogFile* hog, const uint8_t* data, uint32_t size, uint64_t offset) {
    // A timestamp-only update comes here without data, and an empty file has none to write.
    // Neither spends a sync.
    if (!size || !data) return 0;
    // Shared with the threaded copy, so that archive data and copies never interleave on disk.
    tfcDiskWriteLock();
    int e = hogFileWriteAt(size, hog, data, offset);
    int flushed = e ? 0 : hogFlush(hog);
    tfcDiskWriteUnlock();
    if (e) return e * 16 + 1;
    return flushed ? 2 : 0;
}

// Everything but adds into free slots and name-list appends (runAddBatch).
int runMod(HogFile* hog, HogMod& m) {
    switch (m.type) {
    case kModDelete:
        return runWithJournal(hog, m, [](HogFile* h, const HogMod& x) {
            return hogApplyDelete(h, x.fileListPos, x.eaListPos, x.fileIndex, x.eaId);
        });
    case kModAdd:
        if (int e = writeData(hog, m.data, m.size, m.offset)) return e * 16 + 4;
        return runWithJournal(hog, m, [](HogFile* h, const HogMod& x) { return hogApplyAdd(h, x.fileListPos, x.eaListPos, x); });
    case kModUpdate:
        if (int e = writeData(hog, m.data, m.size, m.offset)) return e * 16 + 4;
        return runWithJournal(hog, m, [](HogFile* h, const HogMod& x) { return hogApplyUpdate(h, x.fileListPos, x); });
    case kModMove: {
        // The bytes are copied to the new place and synced before the journaled change of the
        // offset. Until that change lands, the record still points at the old copy, which nothing
        // has overwritten, because writes that reuse the old space are queued behind this mod.
        std::vector<uint8_t> bytes(m.size);
        if (int e = hogFileReadAt(hog, bytes.data(), m.size, m.offset)) return e * 16 + 4;
        if (int e = hogFileWriteAt(m.size, hog, bytes.data(), m.newOffset)) return e * 16 + 5;
        if (hogFlush(hog)) return 6;
        return runWithJournal(hog, m, [](HogFile* h, const HogMod& x) {
            return hogApplyMove(h, x.fileListPos, x.fileIndex, x.newOffset);
        });
    }
    // Needs no journal: the bytes cut off belong to no file by the time this runs, as the delete
    // before it in the queue has been written. A crash before the cut leaves a longer file and
    // nothing else.
    case kModTruncate:
        if (int e = hogTruncate(hog, m.newLength)) return e;
        return hogFlush(hog) ? 2 : 0;
    case kModFileListResize: {
        uint64_t at = m.newEAListPos;
        uint64_t from = 0;
        // When the EA list keeps its place, only the slots past its old end are new. The existing
        // records are live and are left alone; writing them again here would not be covered by the
        // journal.
        if (m.newEAListPos == m.oldEAListPos) from = m.oldEAListSize;
        if (from < m.newEAListSize) {
            if (int e = hogFileWriteAt(m.newEAListSize - from, hog, m.eaImage + from, at + from)) return e * 16 + 4;
        }
        if (hogFlush(hog)) return 5;
        std::vector<uint8_t> record = journalRecord(m);
        if (int e = hogJournalWrite(hog, record.data(), kJournalResizeSize)) return e * 16 + 1;
        int e = hogApplyFileListResize(hog, m.fileListPos, m);
        if (e == 1) hogFatal(hog, "Inconsistent operation data ", 0);
        if (e) return e * 16 + 2;
        if (hogFlush(hog)) return 4 * 16 + 2;
        if (int c = hogJournalClear(hog)) return c * 16 + 3;
        return 0;
    }
    case kModDataListFlush:
        return runWithJournal(hog, m, [](HogFile* h, const HogMod& x) { return hogApplyDataListFlush(h, x.dlJournalPos); });
    default: return 15;
    }
}

// An add into a free slot changes nothing a reader of the old archive looks at until its file
// record lands; an add over a slot in use (a replacement) rewrites a live EA and goes through
// the journal.
bool batchable(const HogMod* m) { return (m->type == kModAdd && !m->replaces) || m->type == kModDataListDiff; }

// Adds, and the name-list appends they come with, are carried out together: every byte an add
// needs (its data, its names, its EA record) goes to the disk first, under one sync, and only
// then the file records that make the adds visible, under a second. A crash before a file record
// lands leaves an EA and names that no file reaches, which the next open prunes: each add of the
// run is then either wholly there or wholly absent, and a run of any length costs two syncs.
int runAddBatch(HogFile* hog, const std::vector<HogMod*>& batch, int* failedType) {
    bool adds = false;
    for (HogMod* m : batch) {
        *failedType = m->type;
        if (m->type == kModDataListDiff) {
            if (int e = hogFileWriteAt(m->diffSize, hog, m->diffBytes, m->appendPos)) return e * 16 + 1;
            // The diff bytes go first, and then the header that counts them. Bytes beyond the
            // counted length are ignored by a reader, so an append cut short looks as if it had
            // not been made.
            if (int e = hogWriteDLJournalHeader(hog, m->dlJournalPos, m->newUsed)) return e * 16;
            continue;
        }
        adds = true;
        if (m->size && m->data) {
            // Shared with the threaded copy, so that archive data and copies never interleave on disk.
            tfcDiskWriteLock();
            int e = hogFileWriteAt(m->size, hog, m->data, m->offset);
            tfcDiskWriteUnlock();
            if (e) return (e * 16 + 1) * 16 + 4;
        }
        // Written before the sync, in contrast to hogApplyAdd. The slot was free and no file
        // record names it yet, so a reader of the old archive does not look at it.
        if (hasEATag(m->headerdata) && tagEAId(m->headerdata) != kHogNoId) {
            uint8_t ea[kHogEARecordSize];
            encodeEARecord({m->nameId, m->headerDataId, m->unpackSize, 0}, ea);
            if (int e = hogFileWriteAt(sizeof ea, hog, ea, m->eaListPos + uint64_t(kHogEARecordSize) * tagEAId(m->headerdata)))
                return (e * 16 + 2) * 16 + 2;
        }
    }
    if (!adds) {
        // A change queued behind (the add or delete these appends belong to) syncs before it
        // journals anything, which carries these bytes to the disk first.
        bool followed;
        {
            Hold hold(hog->dataLock);
            followed = hog->queueHead != nullptr;
        }
        return followed || !hogFlush(hog) ? 0 : 2;
    }
    if (hogFlush(hog)) return 4 * 16 + 2;
    for (HogMod* m : batch) {
        if (m->type != kModAdd) continue;
        *failedType = m->type;
        HogFileRecord r{m->offset, m->size, m->timestamp, m->checksum, 0, m->headerdata};
        if (int e = hogApplyFileRecord(hog, m->fileListPos, m->fileIndex, r)) return (e * 16 + 1) * 16 + 2;
    }
    *failedType = kModAdd;
    return hogFlush(hog) ? 4 * 16 + 2 : 0;
}

void hogThreadRunMod(void* arg) {
    auto* hog = static_cast<HogFile*>(arg);
    HogMod* m;
    {
        Hold hold(hog->dataLock);
        if (hog->batchedDone > 0) {
            // This call's mod went out with an earlier call's run; only its count is left.
            --hog->batchedDone;
            m = nullptr;
        } else {
            m = hog->queueHead;
            // Taken together, posted calls and queued mods match, so an empty queue means there is
            // nothing left to do and no count to lower.
            if (!m) return;
            hog->queueHead = m->next;
            if (!hog->queueHead) hog->queueTail = nullptr;
            g_lastMod = *m;
        }
    }
    if (!m) {
        noteModDone(hog);
        return;
    }
    // A busy archive gathers more changes before the mutex goes back to the other processes.
    // It stops at once when another change is queued or somebody starts waiting (both wake it).
    if (hog->lastVersion > kBatchVersionFloor) {
        std::unique_lock<std::mutex> w(hog->waitLock);
        hog->wake.wait_for(w, std::chrono::milliseconds(kBatchWaitMs * kBatchWaitSteps), [hog] {
            return hog->waiting > 0 || hog->queued.load(std::memory_order_acquire) > 1;
        });
    }
    std::vector<HogMod*> batch{m};
    if (batchable(m)) {
        // Only mods requested right after one another: a change of another archive in between
        // keeps its place in the order.
        Hold hold(hog->dataLock);
        while (HogMod* next = hog->queueHead) {
            if (!batchable(next) || next->seq != batch.back()->seq + 1) break;
            hog->queueHead = next->next;
            if (!hog->queueHead) hog->queueTail = nullptr;
            batch.push_back(next);
        }
        // A batch of three adds 2 here. The next two posted calls find batchedDone above zero,
        // take no mod and merely lower the queued count, so a waiter is not let through before the
        // calls have caught up.
        hog->batchedDone += static_cast<int>(batch.size()) - 1;
        g_lastMod = *batch.back();
    }
    int type = m->type;
    int error = batchable(m) ? runAddBatch(hog, batch, &type) : runMod(hog, *m);
    if (!error) {
        // The change is on the disk: the count moves now, while the mutex is still held, so that
        // a find in another process sees it even when this process dies before letting go.
        const int64_t v = hogBumpVersion(hog);
        // The archive's own step is noted as seen. Without this, the next acquire would find a
        // count it does not know and reload the archive for a change made here. A negative result
        // is not stored.
        if (v >= 0) {
            Hold hold(hog->dataLock);
            hog->lastVersion = v;
        }
        for (HogMod* b : batch)
            if (b->type == kModDelete || b->type == kModAdd || b->type == kModMove || (b->type == kModUpdate && b->data))
                lowerFileCount(hog, b->fileIndex);
    }
    for (HogMod* b : batch) {
        if (b->inFlight) tfcSubInFlight(b->inFlight);
        freeMod(b);
    }
    if (error) {
        // The number reads from the right in hexadecimal. A delete (1) whose file record write
        // moved too few bytes (2) gives 0x21 in hogApplyDelete, 0x212 in runWithJournal and 0x2121
        // here, which is printed as 8481: type 1, apply step 2, first write 1, short write 2.
        error = error * 16 + type;
        {
            Hold hold(hog->dataLock);
            hog->lastError = error;
        }
        hogFatalError(hog->path.c_str(), "Error modifying .hogg file Err#", error);
    }
    // The mutex goes back before the count falls: a waiter may destroy the archive after that.
    for (size_t i = 0; i < batch.size(); ++i) hogReleaseMutex(hog, true);
    noteModDone(hog);
}

// ---- Tables ----

FileEntry* entryAt(HogFile* hog, int index) {
    if (index < 0 || static_cast<size_t>(index) >= hog->files.size()) return nullptr;
    FileEntry* e = &hog->files[index];
    return e->inUse ? e : nullptr;
}

// For requests that make no sense without the file: a bad or free index ends the program with a
// message. Lookups that may fail use entryAt, which answers null.
FileEntry* entryOrFail(HogFile* hog, int index) {
    if (index < 0 || static_cast<size_t>(index) >= hog->files.size()) hogFatal(hog, "Inavlid file index ", index);
    FileEntry* e = &hog->files[index];
    if (!e->inUse) hogFatal(hog, "Inavlid file index (file removed) ", index);
    return e;
}

// Null when the file has no tag, has no EA index, or names an EA that is out of range or free. The
// pointer goes into a vector, so growing the EA list makes it stale and callers fetch it again
// after any step that may grow.
EAEntry* eaOf(HogFile* hog, const FileEntry* e) {
    if (!e || !hasEATag(e->rec.headerdata)) return nullptr;
    uint32_t id = tagEAId(e->rec.headerdata);
    if (id == kHogNoId || id >= hog->eas.size() || !hog->eas[id].inUse) return nullptr;
    return &hog->eas[id];
}

void sortDescending(std::vector<int>& v) {
    std::sort(v.begin(), v.end(), [](int a, int b) { return a > b; });
}

// An unpacked size of zero means that the bytes are stored as they are. With 300 bytes stored and
// an unpacked size of 1000, the logical size is 1000 and packedSize gives 300; with an unpacked
// size of 0, the logical size is 300 and packedSize gives 0.
uint32_t logicalSize(HogFile* hog, const FileEntry* e) {
    const EAEntry* ea = eaOf(hog, e);
    return ea && ea->rec.unpacked_size ? ea->rec.unpacked_size : e->rec.size;
}

uint32_t packedSize(HogFile* hog, const FileEntry* e) {
    const EAEntry* ea = eaOf(hog, e);
    return ea && ea->rec.unpacked_size ? e->rec.size : 0;
}

// Whether the logical size can be true before a buffer of that size is made: both sizes come
// from the archive, and an unpacked size with nothing stored claims bytes that are not there.
bool sizesPlausible(HogFile* hog, const FileEntry* e) {
    uint32_t logical = logicalSize(hog, e), packed = packedSize(hog, e);
    return packed ? pigUnpackedSizePossible(logical, packed) : logical <= e->rec.size;
}

const char* nameOf(HogFile* hog, const FileEntry* e) {
    const EAEntry* ea = eaOf(hog, e);
    if (!ea || ea->rec.name_id == kHogNoId) return nullptr;
    return dataListGetString(&hog->names, static_cast<int>(ea->rec.name_id));
}

// Rebuilds the map from the file table alone: the gaps between files in offset order are free.
// With data starting at 100 and files at 100-200, 150-180 and 250-300, the cursor goes to 200,
// stays there for the overlapping file and frees 200-250 before it moves to 300. Empty files
// occupy nothing and are left out.
void hogBuildFreeSpace(HogFile* hog) {
    HogFreeSpaceTracker* t = &hog->freeSpace;
    hfstClear(t);
    uint64_t start = dataOffset(hog->header);
    hfstSetMinimum(t, start);
    std::vector<const HogFileRecord*> used;
    uint64_t end = start;
    for (const FileEntry& e : hog->files) {
        if (!e.inUse || !e.rec.size) continue;
        used.push_back(&e.rec);
        end = std::max(end, e.rec.offset + e.rec.size);
    }
    hfstSetEnd(t, end);
    std::sort(used.begin(), used.end(), [](const HogFileRecord* a, const HogFileRecord* b) { return a->offset < b->offset; });
    uint64_t cursor = start;
    for (const HogFileRecord* r : used) {
        uint64_t fileEnd = r->offset + r->size;
        if (r->offset >= cursor) {
            if (r->offset > cursor) hfstFree(t, cursor, r->offset - cursor);
            cursor = fileEnd;
        } else if (fileEnd > cursor) {
            cursor = fileEnd;
        }
    }
    hog->rebuildFreeSpace = false;
}

// The space counts as free at once, though the change that gives it up may still be queued. That
// holds because whatever reuses it is queued later and written later.
void hogFileFreeSpace(HogFile* hog, uint64_t offset, uint32_t size) {
    HOGLOG(hog, "Freeing offs: %" PRIu64 " size: %u", offset, size);
    if (!size) return;
    hfstFree(&hog->freeSpace, offset, size);
    hog->rebuildFreeSpace = true;
}

// Asks for the size and, if it can be had, the slack on top, so that a file that often grows has
// room after it. An answer of 0 means that no place was found; it cannot be a real place, because
// the header lies there.
uint64_t hogFileAllocSpace(HogFile* hog, uint32_t size, uint32_t slack) {
    hfstSetMinimum(&hog->freeSpace, dataOffset(hog->header));
    return hfstAlloc(&hog->freeSpace, size, uint64_t(size) + slack);
}

// Takes the slot on top of the free stack and marks it used, with a record the caller must fill
// in: until then its size is the mark of a free slot. Growing the table moves it, so pointers to
// other entries must be fetched again afterwards.
int hogFileAllocFileSlot(HogFile* hog) {
    int index;
    if (!hog->freeFiles.empty()) {
        index = hog->freeFiles.back();
        hog->freeFiles.pop_back();
    } else {
        // Only when the fit step could not make room: the on-disk list has no such slot.
        HOGLOG(hog, "AllocFileSlot: no free slot, list grown in memory only");
        index = static_cast<int>(hog->files.size());
        hog->files.push_back({});
    }
    FileEntry& e = hog->files[index];
    int queued = e.queued;   // a delete of the slot's last file may still be on its way
    e = {};
    e.queued = queued;
    e.inUse = true;
    e.generation = nextGeneration();
    e.rec.size = kHogFreeSize;
    e.rec.timestamp = kHogFreeSize;
    ++hog->usedFiles;
    return index;
}

// Ties a fresh EA to the file by writing the tag into its headerdata. Name and header data start
// as kHogNoId, so the EA is valid before the caller fills it. The caller holds the file pointer,
// which stays good because only the EA table can grow here.
int hogFileAllocEA(HogFile* hog, FileEntry* file) {
    int id;
    if (!hog->freeEAs.empty()) {
        id = hog->freeEAs.back();
        hog->freeEAs.pop_back();
    } else {
        HOGLOG(hog, "AllocEA: no free slot, list grown in memory only");
        id = static_cast<int>(hog->eas.size());
        hog->eas.push_back({});
    }
    EAEntry& ea = hog->eas[id];
    ea.inUse = true;
    ea.rec = {kHogNoId, kHogNoId, 0, 0};
    file->rec.headerdata = eaTag(static_cast<uint32_t>(id));
    return id;
}

int usedEAs(const HogFile* hog) {
    int n = 0;
    for (const EAEntry& ea : hog->eas) n += ea.inUse;
    return n;
}

void clearTables(HogFile* hog) {
    if (hog->nameTable) stashTableClear(hog->nameTable);
    hog->files.clear();
    hog->eas.clear();
    hog->usedFiles = 0;
    dataListDestroy(&hog->names);
    hog->names = {};
    hog->freeFiles.clear();
    hog->freeEAs.clear();
    hfstClear(&hog->freeSpace);
    hog->overlay.clear();
}

// ---- Cross-process names ----

std::string hogMakeSyncName(const char* path, const char* suffix) {
    const char* p = path;
    // The name is built from the absolute path, so that processes that opened the archive by
    // different relative paths share one mutex and one counter. For /game/piggs/a.hogg and the
    // suffix "Ver" it is "_game_piggs_a.hoggVer".
    if ((p[0] == '.' && (p[1] == '/' || p[1] == '\\'))) p += 2;
    char absolute[kFileDiskPathSize];
    makeAbsolutePathFromCwd(p, absolute, sizeof absolute);
    forwardSlashes(absolute);
    collapseDoubleSlashes(absolute);
    std::string out = absolute;
    for (char& c : out)
        if (c == '/' || c == ':' || c == '\\') c = '_';
    return out + suffix;
}

// ---- Opening ----

void fail(int code, const char* message, int number = -1) {
    throw OpenFailure{code, message, number};
}

bool journalCounts(HogFile* hog, const uint8_t* area, uint32_t areaSize, uint32_t* recordSize) {
    uint32_t size = areaSize >= 4 ? get32(area) : 0;
    if (size == 0) {
        HOGLOG(hog, "Journal:None");
        return false;
    }
    HOGLOG(hog, "Journal:Size: %u", size);
    // The 8 are the length word and the terminator. In an area of 72 bytes a 64-byte record just
    // fits; a 65-byte one would put its terminator past the end of the buffer read below.
    if (uint64_t(size) + 8 > areaSize) {
        HOGLOG(hog, "Journal:Too large");
        return false;
    }
    if (get32(area + 4 + size) != kHogJournalTerminator) {
        HOGLOG(hog, "Journal:Not terminated");
        return false;
    }
    HOGLOG(hog, "Journal:Found and terminated");
    *recordSize = size;
    return true;
}

// The indexes a replayed record names must lie in the lists as they stand, so that a damaged
// record cannot write outside them.
int hogJournalReplayOp(HogFile* hog, const uint8_t* r, uint32_t size) {
    // Besides the codes of failed writes, 16 + type means a record too short for its type and 32 +
    // type an index or position outside the lists. openArchive treats every nonzero answer alike;
    // the parts are there for someone debugging.
    uint32_t type = size >= 4 ? get32(r) : 0;
    HOGLOG(hog, "Journal:Op: %u", type);
    const HogHeader& h = hog->header;
    uint64_t L = fileListOffset(h), E = eaListOffset(h);
    uint32_t slots = h.file_list_size / kHogFileRecordSize;
    uint32_t eaSlots = h.ea_list_size / kHogEARecordSize;
    auto need = [&](uint32_t n) { return size >= n; };
    HogMod m{};
    switch (type) {
    case kHogJournalDelete: {
        if (!need(kJournalDeleteSize)) return 16 + 1;
        uint32_t fi = get32(r + 4), ea = get32(r + 8);
        HOGLOG(hog, "Journal:Del: file_id:%u ea_id:%d", fi, static_cast<int>(ea));
        if ((fi & kDeleteIndexMask) >= slots || (ea != kHogNoId && ea >= eaSlots)) return 32 + 1;
        if (int e = hogApplyDelete(hog, L, E, fi, ea)) return e * 16 + 1;
        return 0;
    }
    case kHogJournalAdd:
    case kHogJournalUpdate: {
        bool add = type == kHogJournalAdd;
        if (!need(add ? kJournalAddSize : kJournalUpdateSize)) return 16 + type;
        m.fileIndex = get32(r + 8);
        m.size = get32(r + 12);
        m.timestamp = get32(r + 16);
        m.headerdata = get64(r + 24);
        m.checksum = get32(r + 32);
        m.offset = get64(r + 40);
        const char* what = add ? "Add" : "Update";
        HOGLOG(hog, "Journal:%s: file_id:%u size:%u timestamp:%u offset:%" PRIu64, what, m.fileIndex, m.size,
               m.timestamp, m.offset);
        if (add) {
            m.unpackSize = get32(r + 48);
            m.nameId = get32(r + 52);
            m.headerDataId = get32(r + 56);
            if (hasEATag(m.headerdata))
                HOGLOG(hog, "Journal:Add: ea_id:%d  unpacksize:%u name_id:%d header_data_id:%d crc:%08X",
                       static_cast<int>(tagEAId(m.headerdata)), m.unpackSize, static_cast<int>(m.nameId),
                       static_cast<int>(m.headerDataId), m.checksum);
            else
                HOGLOG(hog, "Journal:Add: NO ea_id; headerdata: 0x%" PRIx64, m.headerdata);
        } else if (hasEATag(m.headerdata)) {
            HOGLOG(hog, "Journal:Update: ea_id:%d  crc:%08X", static_cast<int>(tagEAId(m.headerdata)), m.checksum);
        } else {
            HOGLOG(hog, "Journal:Update: NO ea_id; headerdata: 0x%" PRIx64, m.headerdata);
        }
        if (m.fileIndex >= slots) return 32 + type;
        if (add && hasEATag(m.headerdata) && tagEAId(m.headerdata) != kHogNoId && tagEAId(m.headerdata) >= eaSlots)
            return 32 + type;
        int e = add ? hogApplyAdd(hog, L, E, m) : hogApplyUpdate(hog, L, m);
        return e ? e * 16 + type : 0;
    }
    case kHogJournalMove: {
        if (!need(kJournalMoveSize)) return 16 + 4;
        uint32_t fi = get32(r + 8);
        uint64_t to = get64(r + 24);
        HOGLOG(hog, "Journal:Move: file_id:%u offset:%" PRIu64, fi, to);
        if (fi >= slots) return 32 + 4;
        if (int e = hogApplyMove(hog, L, fi, to)) return e * 16 + 4;
        return 0;
    }
    case kHogJournalFileListResize: {
        if (!need(kJournalResizeSize)) return 16 + 5;
        m.newFileListSize = get32(r + 4);
        m.oldEAListPos = get32(r + 8);
        m.oldEAListSize = get32(r + 12);
        m.newEAListPos = get32(r + 16);
        m.newEAListSize = get32(r + 20);
        HOGLOG(hog, "Journal:FileListResize: old ea pos:0x%x  new ea pos:0x%x  new ea size:%u", m.oldEAListPos,
               m.newEAListPos, m.newEAListSize);
        // The new EA list was written before the record: it lies inside the file.
        if (m.newEAListPos < m.oldEAListPos ||
            uint64_t(m.newEAListPos) + m.newEAListSize > hog->archiveSize)
            return 32 + 5;
        // The same step as in a live change, with the same fatal message for inconsistent data.
        int e = hogApplyFileListResize(hog, L, m);
        if (e == 1) fail(kOpenErrReplay, "Inconsistent operation data ", 0);
        if (e) return e * 16 + 5;
        // The words in the file were changed by the apply step; this brings the header in memory
        // into line. The rest of openArchive computes the places and sizes of both lists from it,
        // so it has to happen before they are read.
        hog->header.file_list_size = m.newFileListSize;
        hog->header.ea_list_size = m.newEAListSize;
        return 0;
    }
    case kHogJournalDataListFlush: {
        if (!need(kJournalFlushSize)) return 16 + 6;
        uint64_t at = get64(r + 8);
        HOGLOG(hog, "Journal:DataListFlush");
        if (at != dlJournalOffset(h)) return 32 + 6;
        if (int e = hogApplyDataListFlush(hog, at)) return e * 16 + 6;
        return 0;
    }
    default: fail(kOpenErrReplay, "Invalid item in journal", static_cast<int>(type));
    }
    return 0;
}

void readOrFail(HogFile* hog, void* buffer, size_t size, uint64_t position) {
    if (hogFileReadAt(hog, buffer, size, position)) fail(kOpenErrEof, "Unexpected end of file");
}

// The whole stored content of an entry, inflated; false when it cannot be read.
bool readWhole(HogFile* hog, const FileEntry* e, std::vector<uint8_t>* out) {
    uint32_t size = logicalSize(hog, e);
    uint32_t packed = packedSize(hog, e);
    if (!sizesPlausible(hog, e)) return false;
    out->assign(size, 0);
    if (!size) return true;
    // The pig reader goes to the stream directly and would miss bytes kept in memory for a
    // read-only archive. Unpacked content is therefore read through hogFileReadAt when there is an
    // overlay.
    if (!packed && !hog->overlay.empty()) return hogFileReadAt(hog, out->data(), size, e->rec.offset) == 0;
    Hold hold(hog->fileLock);
    return pigReadEntryBytes(hog->file, hog, e->generation, out->data(), 0, size, e->rec.offset, size, packed,
                             false) == size;
}

void closeFile(HogFile* hog) {
    if (hog->file) x_fclose(hog->file);
    hog->file = nullptr;
}

void hogReloadChanges(HogFile* hog);

// Opens, repairs and loads an archive under its cross-process mutex. The order matters: the
// operation journal is replayed before the lists are read, the name list is completed from its own
// journal before names are looked up, and only then are damaged entries removed, by the same
// queued changes as in normal use. Zero means success; on failure the object is emptied and can be
// destroyed.
int openArchive(HogFile* hog, const char* name, HogOpenError* error, bool borrowMutex) {
    pigLockInit();
    std::string chosen = name ? name : "";
    // A name that exists as given is used as it is. Otherwise ".hog" and then ".hogg" are
    // appended, and the first file found is taken.
    if (!fileExists(chosen.c_str())) {
        for (const char* ext : {".hog", ".hogg"}) {
            std::string tried = chosen + ext;
            if (fileExists(tried.c_str())) {
                chosen = tried;
                break;
            }
        }
    }
    char located[kFileDiskPathSize];
    if (chosen.empty() || !fileLocateWrite(chosen.c_str(), located, sizeof located)) {
        if (error) *error = {kOpenErrOpen, "Error opening hog file", -1};
        return kOpenErrOpen;
    }
    hog->path = located;
    hog->mutexName = hogMakeSyncName(located, "");
    hog->versionName = hogMakeSyncName(located, "Ver");
    if (!hog->counter) hog->counter = namedCounterOpen(hog->versionName.c_str(), 0);
    hog->mutexBorrowed = borrowMutex;
    HOGLOG(hog, "Loading %s", located);
    hogAcquireMutex(hog);
    std::vector<int> toDelete;
    try {
        // Both locks live inside the try block, so they are free before the catch body and the
        // code after it run. Those wait for the repairs queued here, and the archive thread needs
        // these locks to carry them out; holding them there would hang.
        Hold data(hog->dataLock);
        Hold file(hog->fileLock);
        hog->repairing = true;
        hog->file = x_fopen(located, "r+b~");
        if (!hog->file) {
            // The archive could not be opened for writing. From here on its repairs stay in
            // memory, and later requests for changes are refused once repairing is off.
            hog->readOnly = true;
            hog->file = x_fopen(located, "rb~");
        } else if (!borrowMutex) {
            fioRemoveStaleTempFiles(located, kFileStaleTempSeconds);
        }
        if (!hog->file) fail(kOpenErrOpen, "Error opening hog file");
        int64_t length = fileSize64(located);
        if (length < 0) fail(kOpenErrStat, "Error statting hog file");
        hog->lastChanged = fileLastChanged(located);
        // Time and count are noted under the mutex and before the content is read. The next
        // acquire compares against them to decide on a reload.
        hog->lastVersion = hogReadVersion(hog);
        hog->archiveSize = static_cast<uint64_t>(length);
        HOGLOG(hog, "File size: %" PRId64, length);

        uint8_t head[kHogHeaderSize];
        readOrFail(hog, head, sizeof head, 0);
        HogHeader h = decodeHeader(head);
        if (h.version != kHogVersion) fail(kOpenErrVersion, "Hog file incorrect/unreadable version", h.version);
        if (h.op_journal_size > kHogOpJournalSize) fail(kOpenErrOpJournal, "Hog file has too large of op journal to read");
        if (h.dl_journal_size > kHogDLJournalSize) fail(kOpenErrDLJournal, "Hog file has too large of dl journal to read");
        if (h.hog_header_flag != kHogHeaderFlag)
            fail(kOpenErrFlag, "Hog file has invalid header flag", static_cast<int>(h.hog_header_flag));
        hog->header = h;

        std::vector<uint8_t> journal(h.op_journal_size);
        readOrFail(hog, journal.data(), journal.size(), opJournalOffset());
        uint32_t recordSize = 0;
        if (journalCounts(hog, journal.data(), h.op_journal_size, &recordSize)) {
            HOGLOG(hog, "Has OP Journal");
            if (hogJournalReplayOp(hog, journal.data() + 4, recordSize))
                fail(kOpenErrReplay, "Failed to recover from op journal");
            // Erased as after every change, so that no stale record stays behind a shorter one.
            hog->opJournalRecordSize = recordSize;
            if (hogJournalClear(hog) || hogFlush(hog)) fail(kOpenErrReplay, "Failed to recover from op journal");
        }
        const HogHeader& hh = hog->header;

        std::vector<uint8_t> dlJournal(hh.dl_journal_size);
        readOrFail(hog, dlJournal.data(), dlJournal.size(), dlJournalOffset(hh));

        // Lists larger than the file are damage, found before memory is reserved for them.
        if (eaListOffset(hh) + hh.ea_list_size > hog->archiveSize) fail(kOpenErrEof, "Unexpected end of file");
        uint32_t slots = hh.file_list_size / kHogFileRecordSize;
        std::vector<uint8_t> list(hh.file_list_size);
        readOrFail(hog, list.data(), list.size(), fileListOffset(hh));
        hog->files.assign(slots, FileEntry{});
        // Walking from the last slot to the first pushes the lowest free index last, so it is
        // handed out first and the used slots stay near the front of the list.
        for (int i = static_cast<int>(slots) - 1; i >= 0; --i) {
            HogFileRecord r = decodeFileRecord(list.data() + size_t(i) * kHogFileRecordSize);
            if (r.size == kHogFreeSize) {
                hog->freeFiles.push_back(i);
                continue;
            }
            hog->files[i].rec = r;
            hog->files[i].inUse = true;
            hog->files[i].generation = nextGeneration();
            ++hog->usedFiles;
        }
        uint32_t eaSlots = hh.ea_list_size / kHogEARecordSize;
        list.assign(hh.ea_list_size, 0);
        readOrFail(hog, list.data(), list.size(), eaListOffset(hh));
        hog->eas.assign(eaSlots, EAEntry{});
        for (int i = static_cast<int>(eaSlots) - 1; i >= 0; --i) {
            HogEARecord r = decodeEARecord(list.data() + size_t(i) * kHogEARecordSize);
            if (r.flags & kHogEAFlagFree) {
                hog->freeEAs.push_back(i);
                continue;
            }
            hog->eas[i].rec = r;
            hog->eas[i].inUse = true;
        }
        sortDescending(hog->freeFiles);
        sortDescending(hog->freeEAs);

        for (uint32_t i = 0; i < slots; ++i) {
            const FileEntry& e = hog->files[i];
            if (!e.inUse) continue;
            if (hasEATag(e.rec.headerdata)) {
                uint32_t id = tagEAId(e.rec.headerdata);
                // A tag that leads to a free or missing EA ends the open. A file without an EA is
                // accepted; it has no name in the table and is listed as "autofiles/" with its
                // index.
                if (id != kHogNoId && (id >= eaSlots || !hog->eas[id].inUse))
                    fail(kOpenErrEAId, "Invalid ea_id", static_cast<int>(id));
            }
            if (e.rec.size && e.rec.offset + e.rec.size > hog->archiveSize)
                fail(kOpenErrPastEnd, "Fileheader extends past end of .hogg, probably corrupt .hogg file!  #",
                     static_cast<int>(i));
        }

        if (hh.datalist_fileno != kHogNoId) {
            const FileEntry* dl = entryAt(hog, static_cast<int>(hh.datalist_fileno));
            std::vector<uint8_t> bytes;
            if (!dl || hh.datalist_fileno > INT32_MAX || !readWhole(hog, dl, &bytes))
                fail(kOpenErrMissingDataList, "Missing DataList in Hogg file");
            if (dataListRead(&hog->names, bytes.data(), static_cast<int>(bytes.size())) < 0)
                fail(kOpenErrCorruptDataList, "Corrupt DataList in Hogg file");
        }

        // DataList journal: inuse_flag and oldsize make a half-written append invisible.
        {
            uint32_t inuse = hh.dl_journal_size >= 12 ? get32(dlJournal.data()) : 0;
            uint32_t size = hh.dl_journal_size >= 12 ? get32(dlJournal.data() + 4) : 0;
            uint32_t oldsize = hh.dl_journal_size >= 12 ? get32(dlJournal.data() + 8) : 0;
            HOGLOG(hog, "DLJournal: inuse: %u old: %u new: %u", inuse, oldsize, size);
            uint32_t valid = inuse ? oldsize : size;
            uint32_t room = hh.dl_journal_size >= 12 ? hh.dl_journal_size - kHogDLJournalHeaderSize : 0;
            // A length that does not fit the area is treated as an empty journal, and the list is
            // used as stored in its file. The next append then starts at the front.
            if (valid > room) {
                HOGLOG(hog, "DLJournal: failed to apply");
                valid = 0;
            } else if (valid) {
                DataListDiff diff{static_cast<int>(valid), dlJournal.data() + kHogDLJournalHeaderSize, 0};
                if (dataListApplyDiff(&diff, &hog->names) != 0) HOGLOG(hog, "DLJournal: failed to apply");
            }
            hog->dlJournalUsed = valid;
        }

        int dlCount = dataListCount(&hog->names);
        auto present = [&](uint32_t id) {
            int n = 0;
            return id <= INT32_MAX && static_cast<int>(id) < dlCount &&
                   dataListGetData(static_cast<int>(id), &hog->names, &n) != nullptr;
        };
        // Marks the EAs that some file names. The rest come from adds whose file record did not
        // reach the disk, and the loop after this one frees them.
        std::vector<bool> eaReached(eaSlots, false);
        for (uint32_t i = 0; i < slots; ++i) {
            FileEntry& e = hog->files[i];
            if (!e.inUse) continue;
            EAEntry* ea = eaOf(hog, &e);
            if (!ea) continue;
            eaReached[ea - hog->eas.data()] = true;
            bool nameOk = ea->rec.name_id == kHogNoId || present(ea->rec.name_id);
            bool headerOk = ea->rec.header_data_id == kHogNoId || present(ea->rec.header_data_id);
            if (!nameOk || !headerOk) {
                HOGLOG(hog, "Pruning corrupt file (missing name or header_data) #%u", i);
                toDelete.push_back(static_cast<int>(i));
                continue;
            }
            if (ea->rec.name_id != kHogNoId) {
                const char* n = dataListGetString(&hog->names, static_cast<int>(ea->rec.name_id));
                if (n) stashAddInt(hog->nameTable, n, static_cast<int>(i), true);
            }
        }
        for (uint32_t i = 0; i < eaSlots; ++i) {
            if (hog->eas[i].inUse && !eaReached[i]) {
                HOGLOG(hog, "Pruning unused ea list item #%u", i);
                // Freed in memory only. On the disk the record keeps its old content until an add
                // takes the slot or the EA list is written anew, and until then each open prunes
                // it again.
                hog->eas[i].inUse = false;
                hog->freeEAs.push_back(static_cast<int>(i));
            }
        }
        if (hh.datalist_fileno != kHogNoId) {
            int found = -1;
            // The name table must lead from the list's own name back to the slot the header gives.
            // This catches a header that points at an ordinary file whose bytes happened to be
            // readable as a name list.
            if (!stashFindInt(hog->nameTable, kHogDataListName, &found) || found != static_cast<int>(hh.datalist_fileno))
                fail(kOpenErrDataListEntry, "Corrupt ?DataList entry in Hogg file");
        }
        hogBuildFreeSpace(hog);

        // Deleted from the highest index down, so that the lowest one is pushed on the free stack
        // last and reused first.
        for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it) {
            FileEntry& e = hog->files[*it];
            EAEntry* ea = eaOf(hog, &e);
            if (ea) {
                // An entry another file still names stays in place.
                for (uint32_t* id : {&ea->rec.name_id, &ea->rec.header_data_id}) {
                    // hogFileModifyDelete removes from the name list whatever the EA still names.
                    // Setting a shared index to kHogNoId first keeps the string or header data
                    // alive for the other file.
                    if (*id == kHogNoId) continue;
                    for (const EAEntry& other : hog->eas) {
                        if (&other == ea || !other.inUse) continue;
                        if (other.rec.name_id == *id || other.rec.header_data_id == *id) {
                            *id = kHogNoId;
                            break;
                        }
                    }
                }
            }
            hogFileModifyDelete(hog, *it);
        }

        // Counted after the deletions, so names that belonged to the removed files are not taken
        // for used. What is left unmarked, such as names of adds that were cut off, is dropped
        // from the list below with one diff for all of it.
        std::vector<bool> dlUsed(static_cast<size_t>(dlCount), false);
        for (const EAEntry& ea : hog->eas) {
            if (!ea.inUse) continue;
            if (ea.rec.name_id != kHogNoId) {
                if (!present(ea.rec.name_id))
                    fail(kOpenErrNameIndex, "File with invalid filename index", static_cast<int>(ea.rec.name_id));
                dlUsed[ea.rec.name_id] = true;
            }
            if (ea.rec.header_data_id != kHogNoId) {
                if (!present(ea.rec.header_data_id))
                    fail(kOpenErrHeaderIndex, "File with invalid header data index",
                         static_cast<int>(ea.rec.header_data_id));
                dlUsed[ea.rec.header_data_id] = true;
            }
        }
        DataListDiff diff{};
        for (int i = 0; i < dlCount; ++i) {
            int n = 0;
            const uint8_t* bytes = dataListGetData(i, &hog->names, &n);
            if (!bytes || dlUsed[i]) continue;
            char six[7] = {};
            std::memcpy(six, bytes, static_cast<size_t>(std::min(n, 6)));
            uint32_t word = 0;
            std::memcpy(&word, bytes, static_cast<size_t>(std::min(n, 4)));
            HOGLOG(hog, "Pruning unused data list item #%d: (0x%x) \"%s\"...", i, word, six);
            dataListRemove(&hog->names, i, &diff);
        }
        if (diff.length) {
            int e = hogFileModifyDataListDiff(hog, &diff);
            dataListDiffFree(&diff);
            if (e) fail(kOpenErrPrune, "Error while pruning invalid DataList entries");
        }
        dataListDiffFree(&diff);
        hog->repairing = false;
    } catch (const OpenFailure& f) {
        hog->repairing = false;
        HOGLOG(hog, "Open failed: %s %d", f.message, f.number);
        // Repairs may already be queued and refer to this archive. They have to finish before its
        // file is closed and its tables are emptied.
        hogFileWaitForPendingMods(hog);
        {
            Hold data(hog->dataLock);
            closeFile(hog);
            clearTables(hog);
            hog->archiveSize = 0;
            hog->readOnly = false;
        }
        hogReleaseMutex(hog, false);
        if (error) *error = {f.code, f.message, f.number};
        return f.code;
    }
    // The mutex is still held while the repairs drain, so another process cannot open the archive
    // half repaired.
    int drained = hogFileWaitForPendingMods(hog);
    hogReleaseMutex(hog, false);
    if (drained) {
        Hold data(hog->dataLock);
        closeFile(hog);
        clearTables(hog);
        hog->archiveSize = 0;
        if (error) *error = {kOpenErrDrain, "Error modifying .hogg file Err#", drained};
        return drained;
    }
    return 0;
}

// ---- The pig set's reader ----

HogFile* readerOpen(const char* path, int* result) {
    HogFile* hog = hogFileAlloc();
    HogOpenError error{};
    int r = hogFileReadChecked(hog, path, &error);
    if (result) *result = r;
    // Unlike hogFileRead, a failure here is not fatal: the code goes back through result, the
    // object is destroyed and the pig layer gets null.
    if (r) {
        HOGLOG(hog, "Not opened: %s %d", error.message, error.number);
        hogFileDestroy(hog);
        return nullptr;
    }
    return hog;
}

const PigHogReader kReader = [] {
    PigHogReader r{};
    r.open = readerOpen;
    r.destroy = hogFileDestroy;
    r.path = hogFileGetArchiveFileName;
    r.numFiles = hogFileGetNumFiles;
    r.fileName = hogFileGetFileName;
    r.fileSize = hogFileGetFileSize;
    r.timestamp = hogFileGetFileTimestamp;
    r.checksum = hogFileGetFileChecksum;
    r.headerData = hogFileGetHeaderData;
    r.isSpecialFile = hogFileIsSpecialFile;
    r.find = hogFileFind;
    r.extract = hogFileExtract;
    r.readEntry = hogFileReadEntry;
    r.setCallbacks = hogFileSetCallbacks;
    r.acquireMutex = hogAcquireMutex;
    // Releases with finished as false, since this reader changes nothing. An archive that the
    // archive thread has marked dirty is still flushed by the last release.
    r.releaseMutex = [](HogFile* hog) { hogReleaseMutex(hog, false); };
    r.printInfo = hogFilePrintInfo;
    return r;
}();

}  // namespace

void hogInit() {
    pigLockInit();
    pigSetHogReaderIfNone(&kReader);
}

void hogSetWriteHook(HogWriteHook hook) {
    g_writeHook.store(hook, std::memory_order_release);
}

// ---- Opening and closing ----

HogFile* hogFileAlloc() {
    auto* hog = new HogFile;
    hogFileCreate(hog);
    return hog;
}

// Prepares an object with empty lists and the default journal sizes. It also starts the archive
// thread if this process has none yet, so that queueing a change finds it running.
void hogFileCreate(HogFile* hog) {
    hog->header = {kHogHeaderFlag, kHogVersion, kHogOpJournalSize, 0, 0, kHogNoId, kHogDLJournalSize, 0};
    hog->names = {};
    if (!hog->nameTable) hog->nameTable = stashTableCreateWithStringKeys(kNameTableSize, 0, __FILE__, __LINE__);
    archiveQueue();
}

int hogFileRead(HogFile* hog, const char* name) {
    HogOpenError error{};
    int result = hogFileReadChecked(hog, name, &error);
    if (result) hogFatalError(hog->path.empty() ? name : hog->path.c_str(), error.message, error.number);
    return result;
}

// Reports an archive it cannot open through the return code and error, which also carries the
// message and its number. hogFileRead is the variant for callers that cannot go on without the
// archive: it ends the program with the same message.
int hogFileReadChecked(HogFile* hog, const char* name, HogOpenError* error) {
    if (error) *error = {0, "", -1};
    if (!hog) return kOpenErrOpen;
    return openArchive(hog, name, error, false);
}

HogFile* hogFileReadOrCreate(const char* name, bool* created) {
    if (created) *created = false;
    char located[kFileDiskPathSize];
    if (!name || !fileLocateWrite(name, located, sizeof located)) hogFatalError(name, "Unable to create hogg file! ", 0);
    // A missing file and an empty one are both replaced by a new archive without entries, which is
    // then opened like any other.
    if (fileSize64(located) <= 0) {
        if (!hogFileCreateFromEntries(nullptr, 0, located)) hogFatalError(located, "Unable to create hogg file! ", 0);
        if (created) *created = true;
    }
    HogFile* hog = hogFileAlloc();
    HogOpenError error{};
    int result = hogFileReadChecked(hog, located, &error);
    if (result) hogFatalError(located, "Unable to read from hogg file! ", result);
    return hog;
}

void hogFileDestroy(HogFile* hog) {
    if (!hog) return;
    // Queued changes point at this object, so they have to be written before anything is freed.
    // The data lock below is taken in its own block because it is a member and must be released
    // before the delete.
    hogFileWaitForPendingMods(hog);
    HOGLOG(hog, "Destroy");
    {
        Hold data(hog->dataLock);
        if (hog->nameTable) stashTableDestroy(hog->nameTable);
        hog->nameTable = nullptr;
        clearTables(hog);
        closeFile(hog);
        namedCounterClose(hog->counter);
        hog->counter = nullptr;
        if (hog->mutex && !hog->mutexBorrowed) namedMutexClose(hog->mutex);
        hog->mutex = nullptr;
    }
    delete hog;
}

void hogFileSetCallbacks(HogFile* hog, void* user, HogDeletedCallback deleted, HogAddedCallback added,
                         HogChangedCallback changed) {
    Hold data(hog->dataLock);
    hog->user = user;
    hog->deleted = deleted;
    hog->added = added;
    hog->changed = changed;
    // Reload and change requests test this one flag before they gather names for the callbacks.
    hog->callbacksEnabled = deleted || added || changed;
}

// ---- Locking ----

namespace {

// The cross-process mutex of the archive whose sync name is given; null (reported) when it
// cannot be made.
NamedMutex* openArchiveMutex(const std::string& mutexName) {
    char key[kAgnosticMutexNameMax + 1];
    agnosticMutexName(mutexName.c_str(), key);
    NamedMutex* mutex = namedMutexOpen(key);
    if (!mutex) Errorf("Could not make the cross-process mutex \"%s\"", key);
    return mutex;
}

// A failed wait is tried again after a pause, as the caller has nothing else to do.
void lockArchiveMutex(NamedMutex* mutex) {
    if (mutex)
        while (!namedMutexLock(mutex)) threadSleepMs(kMutexRetryMs);
}

}  // namespace

void hogAcquireMutex(HogFile* hog) {
    // Nested calls just raise the depth. The outermost one locks the cross-process mutex and
    // compares the file's time and the change count with those last seen. If another process
    // changed the archive, the tables are reloaded here, so an index found before an outermost
    // acquire may name another file after it.
    Hold data(hog->dataLock);
    if (hog->mutexDepth == 0 && !hog->mutexBorrowed) {
        hogLogLine(hog, "hogAcquireMutex:acquireThreadAgnosticMutex()");  // with every read: formatted once
        if (!hog->mutex) hog->mutex = openArchiveMutex(hog->mutexName);
        lockArchiveMutex(hog->mutex);
        hog->mutexHeld = hog->mutex != nullptr;
        if (hog->archiveSize != 0) {
            uint32_t changedAt = fileLastChanged(hog->path.c_str());
            // Writers change the count only while holding the mutex held here.
            int64_t version = namedCounterPeek(hog->counter);
            if (changedAt != hog->lastChanged || version != hog->lastVersion) {
                HOGLOG(hog, "hogAcquireMutex:Got Mutex, need reload");
                // The reload opens and reads the archive and may call back into functions that
                // acquire the mutex. A raised depth makes those calls nested ones; at zero they
                // would lock again and start another reload.
                ++hog->mutexDepth;   // the reload reads under this acquisition
                hogReloadChanges(hog);
                --hog->mutexDepth;
            }
        }
    }
    ++hog->mutexDepth;
}

void hogReleaseMutex(HogFile* hog, bool finished) {
    Hold data(hog->dataLock);
    if (finished) hog->dirty = true;
    // Only the last release gives the mutex back, whichever thread makes it: an acquisition made
    // by a caller for a queued change is released by the archive thread.
    if (hog->mutexDepth == 1 && !hog->mutexBorrowed) {
        if (hog->dirty && hog->file) {
            // Every step synced what its order needs, and moved the change count; other
            // processes only need the bytes.
            HOGLOG(hog, "hogReleaseMutex:fflush()");
            hogFlushStream(hog);
            hog->dirty = false;
            // A reader left the file as the acquire found it: nothing new to note.
            if (!hog->path.empty()) hog->lastChanged = fileLastChanged(hog->path.c_str());
        }
        hogLogLine(hog, "hogReleaseMutex:releaseThreadAgnosticMutex()");  // with every read: formatted once
        // The depth is counted even when the mutex could not be made, so mutexHeld tells whether
        // there is something to unlock.
        if (hog->mutexHeld) namedMutexUnlock(hog->mutex);
        hog->mutexHeld = false;
    }
    if (hog->mutexDepth > 0) --hog->mutexDepth;
}

int64_t hogReadVersion(HogFile* hog) {
    return namedCounterRead(hog->counter);
}

int64_t hogBumpVersion(HogFile* hog) {
    return namedCounterAdd(hog->counter, 1);
}

namespace {

// Tables, file and counter move between the two; the mutex, the locks, the queue and the
// callbacks stay with their object.
void swapContents(HogFile* a, HogFile* b) {
    std::swap(a->header, b->header);
    std::swap(a->files, b->files);
    std::swap(a->usedFiles, b->usedFiles);
    std::swap(a->eas, b->eas);
    std::swap(a->names, b->names);
    std::swap(a->path, b->path);
    std::swap(a->archiveSize, b->archiveSize);
    std::swap(a->file, b->file);
    std::swap(a->readOnly, b->readOnly);
    std::swap(a->overlay, b->overlay);
    std::swap(a->dlJournalUsed, b->dlJournalUsed);
    std::swap(a->opJournalRecordSize, b->opJournalRecordSize);
    std::swap(a->nameTable, b->nameTable);
    std::swap(a->freeFiles, b->freeFiles);
    std::swap(a->freeEAs, b->freeEAs);
    std::swap(a->freeSpace, b->freeSpace);
    std::swap(a->rebuildFreeSpace, b->rebuildFreeSpace);
    std::swap(a->lastChanged, b->lastChanged);
    std::swap(a->versionName, b->versionName);
    std::swap(a->lastVersion, b->lastVersion);
    std::swap(a->counter, b->counter);
}

void hogReloadChanges(HogFile* hog) {
    loadStartPrintf("Reloading changes to %s...", hog->path.c_str());
    if (!fileExists(hog->path.c_str())) {
        loadEndPrintf("deleted!");
        // The tables stay as they were, so what was loaded can still be looked up. The noted time
        // becomes 0xFFFFFFFF, and a file that comes back later shows a different one and is loaded
        // at the next acquire.
        hog->lastChanged = static_cast<uint32_t>(-1);
        hog->lastVersion = -1;
        return;
    }
    HogFile* fresh = hogFileAlloc();
    fresh->mutexName = hog->mutexName;
    HogOpenError error{};
    // The copy borrows the mutex that the live archive holds and does not lock it itself. It is
    // opened completely before the live tables change, and a failure is fatal, as the old tables
    // no longer describe the file.
    if (openArchive(fresh, hog->path.c_str(), &error, true)) {
        hogFileDestroy(fresh);
        hogFatalError(hog->path.c_str(), error.message, error.number);
    }
    swapContents(hog, fresh);
    hog->reloaded = true;
    if (hog->callbacksEnabled) {
        // Slots are compared by index: fresh holds the old state and hog the new one. A slot whose
        // name changed is reported as a delete and an add, one with the same name as changed if
        // its size or timestamp differs. New content with the same size and timestamp is not
        // reported.
        int count = static_cast<int>(std::max(hog->files.size(), fresh->files.size()));
        for (int i = 0; i < count; ++i) {
            bool oldSpecial = hogFileIsSpecialFile(fresh, i), newSpecial = hogFileIsSpecialFile(hog, i);
            const char* oldName = oldSpecial ? nullptr : hogFileGetFileName(fresh, i);
            // The old name is copied because both lookups may answer with the same thread-local
            // buffer when a file has no name. The second call would overwrite the first answer.
            std::string was = oldName ? oldName : "";
            const char* newName = newSpecial ? nullptr : hogFileGetFileName(hog, i);
            if (!newName && !oldName) continue;
            FileEntry* n = entryAt(hog, i);
            if (newName && !oldName) {
                if (hog->added) hog->added(hog->user, newName, logicalSize(hog, n), n->rec.timestamp);
            } else if (!newName) {
                if (hog->deleted) hog->deleted(hog->user, was.c_str());
            } else if (!nocase::equal(was.c_str(), newName)) {
                if (hog->deleted) hog->deleted(hog->user, was.c_str());
                if (hog->added) hog->added(hog->user, newName, logicalSize(hog, n), n->rec.timestamp);
            } else {
                FileEntry* o = entryAt(fresh, i);
                if (logicalSize(fresh, o) != logicalSize(hog, n) || o->rec.timestamp != n->rec.timestamp) {
                    if (hog->changed) hog->changed(hog->user, newName, logicalSize(hog, n), n->rec.timestamp);
                }
            }
        }
    }
    fresh->mutexBorrowed = true;
    hogFileDestroy(fresh);
    loadEndPrintf("done.");
}

// Takes the mutex and the data lock and waits until the entry has no queued writes; returns
// with both held (null entry: none).
FileEntry* hogFileWaitForFile(HogFile* hog, int index) {
    // The caller must not hold the data lock when the entry has queued writes: the loop gives back
    // one level of it, and the archive thread needs the lock free to finish them. Calls nested
    // under an earlier wait are fine, since that one already returned with no writes queued and
    // kept the lock.
    hogAcquireMutex(hog);
    hog->dataLock.lock();
    for (;;) {
        FileEntry* e = entryAt(hog, index);
        if (!e || e->queued == 0) return e;
        hog->dataLock.unlock();
        hogFileWaitForPendingMods(hog);
        hog->dataLock.lock();
    }
}

void hogFileDoneWithFile(HogFile* hog) {
    hog->dataLock.unlock();
    hogReleaseMutex(hog, false);
}

}  // namespace

// ---- Finding and reading ----

int hogFileFind(HogFile* hog, const char* name) {
    if (!hog || !name) return -1;
    // A find takes the mutex only to reload what another process changed, and every change
    // this code commits (each queued change as it reaches the disk, a new archive put in the
    // old one's place) raises the change count under the mutex. So while the count in shared
    // memory is the one last seen (a look, no system call) there is nothing to reload, and the
    // mutex is taken only when it moved. Only a file some other program puts in place without
    // the count is left to the next read, which takes the mutex and compares the file's time.
    bool unchanged;
    {
        Hold data(hog->dataLock);
        // With the depth above zero this process holds the mutex, so nobody else can have changed
        // the archive and the name table is current. An archive that is not loaded or has no
        // counter goes the long way.
        unchanged = hog->mutexDepth > 0 || hog->mutexBorrowed ||
                    (hog->archiveSize != 0 && hog->counter && namedCounterPeek(hog->counter) == hog->lastVersion);
    }
    if (!unchanged) {
        hogAcquireMutex(hog);
        hogReleaseMutex(hog, false);
    }
    Hold data(hog->dataLock);
    int index = -1;
    if (!hog->nameTable || !stashFindInt(hog->nameTable, name, &index)) return -1;
    return index;
}

void hogFileGetFileSize(HogFile* hog, int index, uint32_t* size, uint32_t* packed) {
    Hold data(hog->dataLock);
    FileEntry* e = entryAt(hog, index);
    if (size) *size = e ? logicalSize(hog, e) : 0;
    if (packed) *packed = e ? packedSize(hog, e) : 0;
}

uint32_t hogFileGetLogicalSize(HogFile* hog, int index) {
    uint32_t size = 0;
    hogFileGetFileSize(hog, index, &size, nullptr);
    return size;
}

bool hogFileIsZipped(HogFile* hog, int index) {
    uint32_t packed = 0;
    hogFileGetFileSize(hog, index, nullptr, &packed);
    return packed != 0;
}

// Answers the unpacked content in a buffer from malloc, one byte longer than the file and ended
// with a zero, so text can be used as a string. The size leaves out that byte. An index of -1
// gives null, but an entry that has gone or cannot be read is fatal.
uint8_t* hogFileExtract(HogFile* hog, int index, uint32_t* size) {
    if (size) *size = 0;
    if (!hog || index == -1 || !hog->file) return nullptr;
    FileEntry* e = hogFileWaitForFile(hog, index);
    if (!e) hogFatal(hog, "File disapepared while reading", index);
    uint32_t logical = logicalSize(hog, e);
    if (!sizesPlausible(hog, e)) hogFatal(hog, "Read wrong number of bytes", 0);
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(logical) + 1));
    if (!out) hogFatal(hog, "Failed to allocate memory", static_cast<int>(logical));
    uint32_t got = logical ? hogFileReadEntry(hog, index, out, 0, logical) : 0;
    if (got != logical) hogFatal(hog, "Read wrong number of bytes", static_cast<int>(got));
    out[logical] = 0;
    if (size) *size = logical;
    hogFileDoneWithFile(hog);
    return out;
}

uint32_t hogFileReadEntry(HogFile* hog, int index, void* buffer, uint32_t position, uint32_t count) {
    if (!hog) return 0;
    FileEntry* e = hogFileWaitForFile(hog, index);
    uint32_t got = 0;
    if (e) {
        Hold file(hog->fileLock);
        // The generation goes into the cache key, so unpacked bytes of an earlier file in this
        // slot cannot be handed out for this one. Both locks are held, so neither the entry nor
        // the stream position can change during the read.
        got = pigReadEntryBytes(hog->file, hog, e->generation, buffer, position, count, e->rec.offset,
                                logicalSize(hog, e), packedSize(hog, e), false);
    }
    hogFileDoneWithFile(hog);
    return got;
}

uint32_t hogFileExtractRawBytes(HogFile* hog, int index, void* buffer, uint32_t count) {
    if (!hog) return 0;
    FileEntry* e = hogFileWaitForFile(hog, index);
    uint32_t got = 0;
    // Reads stored bytes without unpacking them. A count above the stored size is refused whole
    // with 0 rather than cut; a smaller one reads the front of the entry.
    if (e && count <= e->rec.size) {
        Hold file(hog->fileLock);
        pigLockEnter();
        if (x_fseek(hog->file, static_cast<int64_t>(e->rec.offset), SEEK_SET) == 0 &&
            x_fread(buffer, 1, count, hog->file) == count)
            got = count;
        pigLockLeave();
    }
    hogFileDoneWithFile(hog);
    return got;
}

// Gives the packed bytes as stored, for callers that copy them on without unpacking. A file stored
// unpacked has no such form and gives null with a size of 0, which the caller has to tell apart by
// reading it with hogFileExtract.
uint8_t* hogFileExtractCompressed(HogFile* hog, int index, uint32_t* size) {
    if (size) *size = 0;
    if (!hog || !hog->file) return nullptr;
    FileEntry* e = hogFileWaitForFile(hog, index);
    if (!e) hogFatal(hog, "File disappeared while reading", index);
    uint32_t packed = packedSize(hog, e);
    uint8_t* out = nullptr;
    if (packed) {
        out = static_cast<uint8_t*>(std::malloc(packed));
        if (!out) hogFatal(hog, "Failed to allocate memory", static_cast<int>(packed));
        if (hogFileExtractRawBytes(hog, index, out, packed) != packed) {
            std::free(out);
            out = nullptr;
        } else if (size) {
            *size = packed;
        }
    }
    hogFileDoneWithFile(hog);
    return out;
}

const char* hogFileGetFileName(HogFile* hog, int index) {
    // Shared by all archives on this thread: the next lookup of a file without a name overwrites
    // it. Callers that keep such a name have to copy it.
    thread_local char autoName[32];
    Hold data(hog->dataLock);
    FileEntry* e = entryAt(hog, index);
    if (!e) return nullptr;
    if (const char* name = nameOf(hog, e)) return name;
    bufPrintf(autoName, sizeof autoName, "autofiles/%08d.dat", index);
    return autoName;
}

uint32_t hogFileGetFileTimestamp(HogFile* hog, int index) {
    Hold data(hog->dataLock);
    FileEntry* e = entryAt(hog, index);
    return e ? e->rec.timestamp : 0;
}

uint32_t hogFileGetFileChecksum(HogFile* hog, int index) {
    Hold data(hog->dataLock);
    FileEntry* e = entryAt(hog, index);
    return e ? e->rec.checksum : 0;
}

const uint8_t* hogFileGetHeaderData(HogFile* hog, int index, uint32_t* length) {
    if (length) *length = 0;
    Hold data(hog->dataLock);
    const EAEntry* ea = eaOf(hog, entryAt(hog, index));
    if (!ea || ea->rec.header_data_id == kHogNoId || ea->rec.header_data_id > INT32_MAX) return nullptr;
    int n = 0;
    const uint8_t* bytes = dataListGetData(static_cast<int>(ea->rec.header_data_id), &hog->names, &n);
    if (bytes && length) *length = static_cast<uint32_t>(n);
    return bytes;
}

bool hogFileIsSpecialFile(HogFile* hog, int index) {
    Hold data(hog->dataLock);
    return index >= 0 && static_cast<uint32_t>(index) == hog->header.datalist_fileno;
}

// The number of slots, free ones included, so that it bounds a loop over indexes. Such a loop has
// to expect free slots; hogFileGetNumUsedFiles gives the number of files.
int hogFileGetNumFiles(HogFile* hog) {
    Hold data(hog->dataLock);
    return static_cast<int>(hog->files.size());
}

int hogFileGetNumUsedFiles(HogFile* hog) {
    Hold data(hog->dataLock);
    return hog->usedFiles;
}

int hogFileGetNumEAs(HogFile* hog) {
    Hold data(hog->dataLock);
    return static_cast<int>(hog->eas.size());
}

int hogFileGetNumUsedEAs(HogFile* hog) {
    Hold data(hog->dataLock);
    return usedEAs(hog);
}

const char* hogFileGetArchiveFileName(HogFile* hog) {
    return hog->path.c_str();
}

const HogHeader* hogFileGetHeader(HogFile* hog) {
    return &hog->header;
}

bool hogFileGetRecord(HogFile* hog, int index, HogFileRecord* record) {
    Hold data(hog->dataLock);
    FileEntry* e = entryAt(hog, index);
    if (!e) return false;
    if (record) *record = e->rec;
    return true;
}

uint64_t hogOpJournalOffset(HogFile*) {
    return opJournalOffset();
}
uint64_t hogDLJournalOffset(HogFile* hog) {
    return dlJournalOffset(hog->header);
}
uint64_t hogFileListOffset(HogFile* hog) {
    return fileListOffset(hog->header);
}
uint64_t hogEAListOffset(HogFile* hog) {
    return eaListOffset(hog->header);
}
uint64_t hogDataOffset(HogFile* hog) {
    return dataOffset(hog->header);
}

uint64_t hogFileGetDataEnd(HogFile* hog) {
    Hold data(hog->dataLock);
    uint64_t end = dataOffset(hog->header);
    for (const FileEntry& e : hog->files)
        if (e.inUse && e.rec.size) end = std::max(end, e.rec.offset + e.rec.size);
    return end;
}

uint64_t hogFileGetArchiveSize(HogFile* hog) {
    Hold data(hog->dataLock);
    return hog->archiveSize;
}

// The share of the data area that no file fills, slack included. With data from 1000 to 2000 and
// files of 750 bytes in total, it is (1000 - 750) / 1000 = 0.25. An archive without data gives 0.
float hogFileGetFragmentation(HogFile* hog) {
    Hold data(hog->dataLock);
    uint64_t start = dataOffset(hog->header), end = hogFileGetDataEnd(hog);
    if (end <= start) return 0.0f;
    uint64_t used = 0;
    for (const FileEntry& e : hog->files)
        if (e.inUse) used += e.rec.size;
    uint64_t span = end - start;
    return used >= span ? 0.0f : static_cast<float>(span - used) / static_cast<float>(span);
}

// The callback runs without the data lock. The number of slots is read once, so slots added during
// the walk are not visited, and a slot freed meanwhile is skipped because it has no name.
void hogFileForEachFile(HogFile* hog, void (*fn)(HogFile* hog, const char* name)) {
    int count = hogFileGetNumFiles(hog);
    for (int i = 0; i < count; ++i) {
        if (hogFileIsSpecialFile(hog, i)) continue;
        const char* name = hogFileGetFileName(hog, i);
        if (name) fn(hog, name);
    }
}

// Header mode 1 prints the summary and then the files, 2 the summary alone, and 0 just the files.
// A detail of 0 gives bare names; values above 1 add the checksum and the unpacked size.
void hogFilePrintInfo(HogFile* hog, int detail, int headerMode) {
    Hold data(hog->dataLock);
    if (headerMode == 1 || headerMode == 2) {
        consolePrintf("HogFile Info:\n");
        consolePrintf("  HogFile version: %d\n", hog->header.version);
        consolePrintf("  Number of Files: %ld (%ld)\n", long(hog->usedFiles), long(hog->files.size()));
        consolePrintf("  Number of EAs: %ld (%ld)\n", long(usedEAs(hog)), long(hog->eas.size()));
        consolePrintf("  Number of Names and HeaderData blocks: %ld (%ld)\n", long(dataListNumUsed(&hog->names)),
                      long(dataListCount(&hog->names)));
        consolePrintf("  Fragmentation/Slack: %1.1f%%\n", hogFileGetFragmentation(hog) * 100.0);
        if (headerMode == 2) return;
    }
    for (size_t i = 0; i < hog->files.size(); ++i) {
        const FileEntry& e = hog->files[i];
        if (!e.inUse) continue;
        const EAEntry* ea = eaOf(hog, &e);
        const char* name = nameOf(hog, &e);
        if (!detail) {
            consolePrintf("%s\n", name ? name : "NONAME");
            continue;
        }
        consolePrintf("%06d: ", static_cast<int>(i));
        if (headerMode)
            consolePrintf("0x%010" PRIX64 " %c ", e.rec.offset,
                          ea && ea->rec.header_data_id != kHogNoId ? 'H' : ' ');
        if (detail > 1) consolePrintf("%08x ", e.rec.checksum);
        consolePrintf("%10ld", long(e.rec.size));
        if (detail > 1) consolePrintf("/%10ld", long(ea ? ea->rec.unpacked_size : 0));
        time_t t = static_cast<time_t>(e.rec.timestamp);
        char when[64] = "";
        if (const char* text = std::ctime(&t)) {
            bufPrintf(when, sizeof when, "%s", text);
            when[std::strcspn(when, "\n")] = 0;
        }
        consolePrintf(" %16s %s\n", when, name ? name : "NONAME");
    }
}

// Reading the mark clears it, so one reload is reported once, to whichever caller asks first.
bool hogFileWasReloaded(HogFile* hog) {
    Hold data(hog->dataLock);
    bool was = hog->reloaded;
    hog->reloaded = false;
    return was;
}

void hogPrintfIfLong(const char* format, ...) {
    char text[266];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (std::strlen(text) > 9) consolePrintf("%s", text);
}

// ---- Changes ----

uint32_t hogSlackForName(const char* name, uint32_t size) {
    if (!name || !name[0]) return 0;
    bool often = name[0] == '?' || nocase::endsWith(name, ".ms") || nocase::endsWith(name, ".bin") ||
                 nocase::endsWith(name, ".def");
    if (!often) return 0;
    // A twentieth of the size, at most 2048 bytes: 10000 bytes get 500, files from 40960 bytes on
    // get 2048, and files below 20 bytes get none.
    return std::min<uint32_t>(size / 20, kSlackMax);
}

namespace {

HogMod* newMod(int type) {
    auto* m = new HogMod{};
    m->type = type;
    return m;
}

bool refuseReadOnly(HogFile* hog) {
    // While an archive is being opened, its repairs may go through the normal change functions
    // even when it is read-only. hogQueueMod then keeps them in memory.
    return hog->readOnly && !hog->repairing;
}

}  // namespace

int hogFileWaitForPendingMods(HogFile* hog) {
    if (!hog) return 0;
    {
        // Must not be called with the data lock held while changes are queued, as the archive
        // thread needs that lock. Raising waiting and waking the thread ends its gathering pause,
        // so a waiter does not sit through the 500 ms.
        std::unique_lock<std::mutex> lock(hog->waitLock);
        ++hog->waiting;
        hog->wake.notify_all();
        hog->finished.wait(lock, [hog] { return hog->queued.load(std::memory_order_acquire) == 0; });
        --hog->waiting;
    }
    Hold data(hog->dataLock);
    int error = hog->lastError;
    hog->lastError = 0;
    return error;
}

// Each finished change wakes it, so the caller goes on as soon as the queue has room.
void hogFileThrottle(HogFile* hog) {
    // A caller that holds the data lock would wait for a thread that needs that same lock. Nested
    // requests, such as those made while the archive is opened or the name list is rewritten,
    // therefore pass without waiting, and the queue may exceed its limit for a while.
    if (hog->dataLock.heldByMe()) return;
    std::unique_lock<std::mutex> lock(hog->waitLock);
    while (hog->queued.load(std::memory_order_acquire) > kHogMaxQueuedMods)
        hog->finished.wait_for(lock, std::chrono::milliseconds(kThrottleSleepMs));
}

int hogFileQueuedMods(HogFile* hog) {
    return hog->queued.load(std::memory_order_acquire);
}

// Frees the entry in memory at once and queues up to three steps: the delete, the shorter name
// list and the truncation. The space, the EA and the slot can be reused immediately, because
// whatever reuses them is written after these steps. The deleted callback runs under the data
// lock.
int hogFileModifyDelete(HogFile* hog, int index) {
    if (!hog || index == -1) return -1;
    if (refuseReadOnly(hog)) return kHogErrReadOnly;
    std::string name;
    int result = 0;
    hogAcquireMutex(hog);
    {
        Hold data(hog->dataLock);
        FileEntry* e = entryAt(hog, index);
        if (!e) {
            hogReleaseMutex(hog, false);
            return -1;
        }
        HOGLOG(hog, "Mod:Delete %d Offs:%" PRIu64 ", size:%u", index, e->rec.offset, e->rec.size);
        HogMod* m = newMod(kModDelete);
        m->fileIndex = static_cast<uint32_t>(index);
        m->eaId = hasEATag(e->rec.headerdata) ? tagEAId(e->rec.headerdata) : kHogNoId;
        hogFileFreeSpace(hog, e->rec.offset, e->rec.size);
        EAEntry* ea = eaOf(hog, e);
        bool hadName = false;
        DataListDiff diff{};
        if (ea) {
            if (ea->rec.name_id != kHogNoId) {
                const char* n = dataListGetString(&hog->names, static_cast<int>(ea->rec.name_id));
                if (n) {
                    hadName = true;
                    if (hog->callbacksEnabled) name = n;
                    int found = -1;
                    // The name is removed only if it leads to this slot. A later file may have
                    // been given the same name, and its table entry has to stay.
                    if (stashFindInt(hog->nameTable, n, &found) && found == index) stashRemove(hog->nameTable, n);
                }
                dataListRemove(&hog->names, static_cast<int>(ea->rec.name_id), &diff);
            }
            if (ea->rec.header_data_id != kHogNoId)
                dataListRemove(&hog->names, static_cast<int>(ea->rec.header_data_id), &diff);
            ea->rec = {0, 0, 0, kHogEAFlagFree};
            ea->inUse = false;
            hog->freeEAs.push_back(static_cast<int>(ea - hog->eas.data()));
        }
        int queuedOnFile = e->queued;
        *e = {};
        // The cleared slot keeps its pending writes and gains this delete. A file that takes the
        // slot next is then not read before the delete has reached the disk.
        e->queued = queuedOnFile + 1;
        hog->freeFiles.push_back(index);
        --hog->usedFiles;
        uint64_t end = hogFileGetDataEnd(hog);
        bool truncate = end < hog->archiveSize;
        // Each queued mod needs an acquisition of its own. This one is taken before the delete is
        // queued, because on a read-only archive queueing gives the delete's acquisition back at
        // once, and the depth must not fall to zero halfway.
        if (truncate) hogAcquireMutex(hog);
        hogQueueMod(hog, m);
        if (diff.length) {
            int err = hogFileModifyDataListDiff(hog, &diff);
            if (err) result = err * 16 + 2;
        }
        dataListDiffFree(&diff);
        if (truncate) {
            // Computed again, because the name list change may have rewritten "?DataList" at
            // another place. Cutting at the earlier value could then remove its new bytes.
            uint64_t to = hogFileGetDataEnd(hog);
            HOGLOG(hog, "Mod:Truncate:%" PRIu64, to);
            HogMod* t = newMod(kModTruncate);
            t->newLength = to;
            hogQueueMod(hog, t);
        }
        if (hadName && hog->callbacksEnabled && hog->deleted) hog->deleted(hog->user, name.c_str());
    }
    hogFileThrottle(hog);
    return result;
}

// Takes over the diff's bytes and empties the diff, so the caller's dataListDiffFree afterwards
// does not free what the queued mod owns. An empty diff does nothing.
int hogFileModifyDataListDiff(HogFile* hog, DataListDiff* diff) {
    Hold data(hog->dataLock);
    uint32_t n = static_cast<uint32_t>(diff->length);
    if (n == 0) return 0;
    // When the diff would not fit, it is dropped and the complete list is written instead. Nothing
    // is lost, as the caller has already made the change in the list in memory.
    if (uint64_t(hog->dlJournalUsed) + n + kHogDLJournalHeaderSize >= hog->header.dl_journal_size) {
        dataListDiffFree(diff);
        *diff = {};
        return hogFileFlushDataListDiff(hog);
    }
    hogAcquireMutex(hog);
    HOGLOG(hog, "Mod:  DataListDiff size %u", n);
    HogMod* m = newMod(kModDataListDiff);
    m->dlJournalPos = dlJournalOffset(hog->header);
    m->diffSize = n;
    m->appendPos = dlJournalOffset(hog->header) + kHogDLJournalHeaderSize + hog->dlJournalUsed;
    m->newUsed = hog->dlJournalUsed + n;
    m->diffBytes = diff->bytes;   // handed over
    *diff = {};
    hog->dlJournalUsed += n;
    hogQueueMod(hog, m);
    return 0;
}

// Writes the complete name list as the content of "?DataList" and then empties its journal. The
// update is queued first: emptying the journal before the list is on the disk would lose the diffs
// on a crash. The acquisition made here goes with the second mod; the update makes its own.
int hogFileFlushDataListDiff(HogFile* hog) {
    Hold data(hog->dataLock);
    int index = hog->header.datalist_fileno == kHogNoId ? -1 : static_cast<int>(hog->header.datalist_fileno);
    if (!entryAt(hog, index)) return 1;
    hogAcquireMutex(hog);
    HOGLOG(hog, "hogFileFlushDataListDiff:Modifying DataList file");
    int size = 0;
    uint8_t* bytes = dataListWrite(&hog->names, &size);
    int err = hogFileModifyUpdate(hog, index, bytes, static_cast<uint32_t>(size), static_cast<uint32_t>(std::time(nullptr)), true);
    if (err) {
        hogReleaseMutex(hog, false);
        return err * 16 + 1;
    }
    HOGLOG(hog, "Mod:FlushDataListDiff");
    HogMod* m = newMod(kModDataListFlush);
    m->dlJournalPos = dlJournalOffset(hog->header);
    hog->dlJournalUsed = 0;
    hogQueueMod(hog, m);
    return 0;
}

// Gives a file a new place at or above minimum, without changing its content. The old space is
// freed in memory after the move is queued, so a later change that reuses it is written once the
// bytes have been copied. An answer of 1 means that no place was found.
int hogFileModifyMove(HogFile* hog, int index, uint64_t minimum) {
    if (refuseReadOnly(hog)) return kHogErrReadOnly;
    hogAcquireMutex(hog);
    Hold data(hog->dataLock);
    FileEntry* e = entryOrFail(hog, index);
    hfstSetMinimum(&hog->freeSpace, minimum);
    uint32_t size = e->rec.size;
    uint64_t to = hfstAlloc(&hog->freeSpace, size, uint64_t(size) + hogSlackForName(nameOf(hog, e), size));
    if (!to) {
        hogReleaseMutex(hog, false);
        return 1;
    }
    HOGLOG(hog, "Mod:Move %d From:%" PRIu64 ", To: %" PRIu64 ", size:%u", index, e->rec.offset, to, size);
    HogMod* m = newMod(kModMove);
    m->fileIndex = static_cast<uint32_t>(index);
    m->size = size;
    m->offset = e->rec.offset;
    m->newOffset = to;
    ++e->queued;
    if (to + size > hog->archiveSize) hog->archiveSize = to + size;
    hogQueueMod(hog, m);
    hogFileFreeSpace(hog, e->rec.offset, size);
    e->rec.offset = to;
    return 0;
}

namespace {

// Whether a list of n slots with u in use is to grow. A list without a slot in use grows only
// when it has no slot at all (the ratio would divide by zero).
bool listNeedsGrowth(size_t n, size_t u, double ratio) {
    // With 100 slots and 96 in use, 4 / 96 is about 0.042 and below the 0.05 asked for file slots,
    // so the list grows. With 90 in use, 10 / 90 is about 0.11 and it stays.
    if (u == 0) return n == 0;
    return static_cast<double>(n - u) / static_cast<double>(u) < ratio;
}

// Grows by a fifth, but by 16 slots at least: 100 become 120, and 50 become 66 rather than 60.
size_t grownCount(size_t n) {
    return std::max(static_cast<size_t>(n * 1.2), n + 16);
}

// Free slots are written out as freshly freed records, whatever their memory still holds, so the
// image matches what deletes would have put on the disk.
void buildEAListImage(const HogFile* hog, std::vector<uint8_t>* image) {
    image->assign(hog->eas.size() * kHogEARecordSize, 0);
    for (size_t i = 0; i < hog->eas.size(); ++i) {
        HogEARecord r = hog->eas[i].inUse ? hog->eas[i].rec : HogEARecord{0, 0, 0, kHogEAFlagFree};
        encodeEARecord(r, image->data() + i * kHogEARecordSize);
    }
}

}  // namespace

// Enlarges the file list, the EA list or both, as their free slots run low. Files in the way of
// the larger lists are moved first; then the tables grow in memory and one resize mod carries the
// new EA list and the new sizes. Pointers into both tables are stale afterwards.
int hogGrowFileAndEAList(HogFile* hog) {
    if (refuseReadOnly(hog)) return kHogErrReadOnly;
    hogAcquireMutex(hog);
    Hold data(hog->dataLock);
    HOGLOG(hog, "GrowFileAndEAList");
    size_t n = hog->files.size(), u = static_cast<size_t>(hog->usedFiles);
    size_t m = hog->eas.size(), v = static_cast<size_t>(usedEAs(hog));
    size_t newN = n, newM = m;
    if (listNeedsGrowth(n, u, 0.05)) {
        newN = grownCount(n);
        // The file list grows by at least the size of the old EA list, so the new EA list starts
        // past the end of the old one and can be written while the old one is still valid. With
        // 100 file slots and 100 EAs of 16 bytes, 1600 / 32 = 50 more slots are needed, so the
        // count goes to 150 and not 120.
        newN = std::max<size_t>(newN, n + (hog->header.ea_list_size + kHogFileRecordSize - 1) / kHogFileRecordSize);
    }
    if (listNeedsGrowth(m, v, 0.15)) newM = grownCount(m);
    HOGLOG(hog, "GrowFileAndEAList: FileList:%u->%u EAList:%u->%u", hog->header.file_list_size,
           static_cast<unsigned>(newN * kHogFileRecordSize), hog->header.ea_list_size,
           static_cast<unsigned>(newM * kHogEARecordSize));
    if (newN == n && newM == m) {
        hogReleaseMutex(hog, false);
        return 0;
    }
    uint64_t L = fileListOffset(hog->header);
    uint64_t newEAPos = L + newN * kHogFileRecordSize;
    uint64_t newDataStart = newEAPos + newM * kHogEARecordSize;
    // The resize mod and its journal record hold list positions in 32 bits, so lists that would
    // end beyond that are refused before anything has moved.
    if (newDataStart > UINT32_MAX) {
        hogReleaseMutex(hog, false);
        return 2;
    }
    if (hog->rebuildFreeSpace) hogBuildFreeSpace(hog);
    for (size_t i = 0; i < hog->files.size(); ++i) {
        const FileEntry& e = hog->files[i];
        if (!e.inUse || !e.rec.size || e.rec.offset >= newDataStart) continue;
        // The moves are queued ahead of the resize, so the space is empty on the disk before the
        // lists spread into it. If one fails, the files moved so far stay in their new places,
        // which is valid, and the lists are left as they were.
        if (int err = hogFileModifyMove(hog, static_cast<int>(i), newDataStart)) {
            hogReleaseMutex(hog, false);
            return err * 16 + 1;
        }
    }
    uint32_t oldEAPos = static_cast<uint32_t>(eaListOffset(hog->header));
    uint32_t oldEASize = hog->header.ea_list_size;
    for (size_t i = n; i < newN; ++i) {
        FileEntry e{};
        e.rec = freeFileRecord();
        hog->files.push_back(e);
        hog->freeFiles.push_back(static_cast<int>(i));
    }
    for (size_t i = m; i < newM; ++i) {
        hog->eas.push_back({{0, 0, 0, kHogEAFlagFree}, false});
        hog->freeEAs.push_back(static_cast<int>(i));
    }
    sortDescending(hog->freeFiles);
    sortDescending(hog->freeEAs);
    hog->header.file_list_size = static_cast<uint32_t>(newN * kHogFileRecordSize);
    hog->header.ea_list_size = static_cast<uint32_t>(newM * kHogEARecordSize);
    std::vector<uint8_t> image;
    // Taken after the tables have grown, so it has the new free slots and all changes requested so
    // far. Some of those may still be queued, but they are written before the resize.
    buildEAListImage(hog, &image);
    HogMod* mod = newMod(kModFileListResize);
    mod->newFileListSize = hog->header.file_list_size;
    mod->oldEAListPos = oldEAPos;
    mod->oldEAListSize = oldEASize;
    mod->newEAListPos = static_cast<uint32_t>(newEAPos);
    mod->newEAListSize = hog->header.ea_list_size;
    mod->eaImage = static_cast<uint8_t*>(std::malloc(image.size() ? image.size() : 1));
    if (!image.empty()) std::memcpy(mod->eaImage, image.data(), image.size());
    hfstSetMinimum(&hog->freeSpace, newDataStart);
    // The lists may now reach past the last byte of a small archive. The size has to follow, or a
    // later delete would judge the end of the file by a stale value.
    if (newDataStart > hog->archiveSize) hog->archiveSize = newDataStart;
    hogQueueMod(hog, mod);
    return 0;
}

// Makes sure of one free file slot before an add. Growth may also enlarge the EA list in the same
// step, so hogFitEAList often finds nothing left to do.
int hogFitFileList(HogFile* hog) {
    Hold data(hog->dataLock);
    if (!hog->freeFiles.empty()) return 0;
    HOGLOG(hog, "FitFileList:Growing");
    return hogGrowFileAndEAList(hog);
}

int hogFitEAList(HogFile* hog) {
    Hold data(hog->dataLock);
    if (!hog->freeEAs.empty()) return 0;
    HOGLOG(hog, "FitEAList:Growing");
    return hogGrowFileAndEAList(hog);
}

// Adds a file whose bytes are already in their stored form. The data belongs to this function from
// the call on: it is freed on failure and goes with the queued mod on success. A non-zero unpacked
// size marks the data as packed, and the checksum comes from the digest if there is one, else from
// the data. It does not look for an existing file of the same name.
int hogFileModifyAdd(HogFile* hog, const char* name, uint8_t* data, uint32_t size, uint32_t timestamp,
                     const uint8_t* headerData, uint32_t headerDataLength, uint32_t unpackedSize,
                     const uint8_t* digest) {
    HOGLOG(hog, "hogFileModifyAdd: %s data:%08x size:%u", name ? name : "", addr(data), size);
    if (refuseReadOnly(hog) || !name) {
        std::free(data);
        return kHogErrReadOnly;
    }
    hogAcquireMutex(hog);
    int result = 0;
    {
        Hold lock(hog->dataLock);
        if (hog->rebuildFreeSpace) hogBuildFreeSpace(hog);
        if (int e = hogFitFileList(hog)) result = e * 16 + 1;
        else if (int e2 = hogFitEAList(hog)) result = e2 * 16 + 2;
        // The place is chosen before any table changes, so that a failure leaves nothing behind,
        // and goes into the file table at once: the name list change below may rewrite
        // "?DataList", which rebuilds the free-space map from that table.
        uint64_t offset = 0;
        if (!result && size) {
            offset = hogFileAllocSpace(hog, size, hogSlackForName(name, size));
            if (!offset) result = 1;
        }
        if (result) {
            std::free(data);
            hogReleaseMutex(hog, false);
            return result;
        }
        int index = hogFileAllocFileSlot(hog);
        FileEntry* e = &hog->files[index];
        e->rec.size = size;
        e->rec.timestamp = timestamp;
        e->rec.offset = offset;
        DataListDiff diff{};
        int nameId = dataListAdd(&hog->names, name, static_cast<int>(std::strlen(name) + 1), true, &diff);
        int headerId = headerData ? dataListAdd(&hog->names, headerData, static_cast<int>(headerDataLength), false, &diff) : -1;
        if (int err = hogFileModifyDataListDiff(hog, &diff)) result = err * 16 + 3;
        dataListDiffFree(&diff);
        // The name list change may have grown or changed the tables, so the pointer taken before
        // it is fetched again by index.
        e = &hog->files[index];
        const char* key = dataListGetString(&hog->names, nameId);
        if (key) stashAddInt(hog->nameTable, key, index, true);
        int eaId = hogFileAllocEA(hog, e);
        EAEntry* ea = &hog->eas[eaId];
        ea->rec.unpacked_size = unpackedSize;
        ea->rec.name_id = static_cast<uint32_t>(nameId);
        ea->rec.header_data_id = headerId < 0 ? kHogNoId : static_cast<uint32_t>(headerId);
        e->rec.checksum = digest ? firstWord(digest) : md5FirstWord(data, size);
        // The size is raised when the add is requested. Later requests in the queue then plan with
        // the length the file will have.
        if (offset + size > hog->archiveSize) hog->archiveSize = offset + size;
        HOGLOG(hog, "Mod:Add file %d Offs:%" PRIu64 ", size:%u", index, offset, size);
        HogMod* m = newMod(kModAdd);
        m->fileIndex = static_cast<uint32_t>(index);
        m->size = size;
        m->timestamp = timestamp;
        m->headerdata = e->rec.headerdata;
        m->checksum = e->rec.checksum;
        m->offset = offset;
        m->unpackSize = unpackedSize;
        m->nameId = ea->rec.name_id;
        m->headerDataId = ea->rec.header_data_id;
        m->data = data;
        ++e->queued;
        hogQueueMod(hog, m);
        if (hog->callbacksEnabled && hog->added) hog->added(hog->user, name, unpackedSize ? unpackedSize : size, timestamp);
    }
    hogFileThrottle(hog);
    return result;
}

// Packs the entry as the pig writer would and adds it. A name that is already there is refused
// with -1, and the entry's data then stays with the caller; after that check the data is taken
// over and entry->data is set to null, even if the add fails.
int hogFileModifyAddEntry(NewPigEntry* entry, HogFile* hog) {
    if (!entry || !entry->name) return -1;
    if (hogFileFind(hog, entry->name) >= 0) return -1;
    pigPrepareEntry(entry);
    uint32_t hdLength = 0;
    const uint8_t* hd = pigGetHeaderData(entry, &hdLength);
    // Copied, so that the header data no longer depends on the entry, whose buffer is handed over
    // below.
    std::vector<uint8_t> header(hd, hd + (hd ? hdLength : 0));
    uint32_t stored = entry->packSize ? entry->packSize : entry->size;
    // An entry that was packed stores packSize bytes and records size as its unpacked size. For
    // one left as it is, the unpacked size is 0, which is how readers tell the two apart.
    uint32_t unpacked = entry->packSize ? entry->size : 0;
    uint8_t* data = entry->data;
    entry->data = nullptr;
    return hogFileModifyAdd(hog, entry->name, data, stored, entry->timestamp, hd ? header.data() : nullptr, hdLength,
                            unpacked, entry->checksum);
}

namespace {

// New content for a file, packed and with header data as a new entry would be. The bytes go to
// a new place first; one journaled add record over the same file and EA slots then switches the
// file to them, so a crash leaves the old content or the new, never a deleted file. The old
// header data leaves the name list and the old space is reused only after that switch.
// The entry keeps the file's name; its data becomes the module's.
int hogFileReplaceEntry(HogFile* hog, int index, const std::string& name, NewPigEntry& entry) {
    const uint32_t timestamp = entry.timestamp;
    pigPrepareEntry(&entry);
    uint32_t hdLength = 0;
    const uint8_t* hd = pigGetHeaderData(&entry, &hdLength);
    std::vector<uint8_t> header(hd, hd + (hd ? hdLength : 0));
    uint32_t stored = entry.packSize ? entry.packSize : entry.size;
    uint32_t unpacked = entry.packSize ? entry.size : 0;
    uint8_t* bytes = entry.data;
    int result = 0;
    hogAcquireMutex(hog);
    {
        Hold lock(hog->dataLock);
        if (hog->rebuildFreeSpace) hogBuildFreeSpace(hog);
        FileEntry* e = entryOrFail(hog, index);
        if (!eaOf(hog, e)) {
            // Content with a name and header data needs an EA slot of its own.
            if (int err = hogFitEAList(hog)) result = err * 16 + 2;
            e = entryOrFail(hog, index);   // growing the lists may have moved the tables
            if (!result) hogFileAllocEA(hog, e);
        }
        if (result) {
            std::free(bytes);
            hogReleaseMutex(hog, false);
            return result;
        }
        // The new header data goes in before the new place is chosen: its name list change may
        // rewrite "?DataList", which rebuilds the free-space map from the file table, and that
        // table shows the new place only from the switch below.
        EAEntry* ea = eaOf(hog, e);
        uint32_t oldHeaderId = ea->rec.header_data_id;
        DataListDiff diff{};
        int headerId = hd ? dataListAdd(&hog->names, header.data(), static_cast<int>(hdLength), false, &diff) : -1;
        if (int err = hogFileModifyDataListDiff(hog, &diff)) result = err * 16 + 3;
        dataListDiffFree(&diff);
        e = entryOrFail(hog, index);
        ea = eaOf(hog, e);
        uint64_t to = 0;
        if (stored) {
            // The new place is chosen while the old one still counts as used, so the two cannot
            // overlap. The old content stays whole on the disk until the journaled switch.
            to = hogFileAllocSpace(hog, stored, hogSlackForName(name.c_str(), stored));
            if (!to) {
                // The header entry just added is left to the next open, which prunes it.
                std::free(bytes);
                hogReleaseMutex(hog, false);
                return 1;
            }
        }
        HOGLOG(hog, "Mod:Replace file %d Offs:%" PRIu64 "->%" PRIu64 ", size:%u->%u", index, e->rec.offset, to,
               e->rec.size, stored);
        hogFileFreeSpace(hog, e->rec.offset, e->rec.size);
        e->rec.offset = to;
        e->rec.size = stored;
        e->rec.timestamp = timestamp;
        e->rec.checksum = firstWord(entry.checksum);
        // The slot keeps its index, and the size may be the same as before. A new number is what
        // keeps readers from getting the old unpacked bytes from the cache.
        e->generation = nextGeneration();
        ea->rec.unpacked_size = unpacked;
        ea->rec.header_data_id = headerId < 0 ? kHogNoId : static_cast<uint32_t>(headerId);
        if (to + stored > hog->archiveSize) hog->archiveSize = to + stored;
        HogMod* m = newMod(kModAdd);
        m->fileIndex = static_cast<uint32_t>(index);
        m->size = stored;
        m->timestamp = timestamp;
        m->headerdata = e->rec.headerdata;
        m->checksum = e->rec.checksum;
        m->offset = to;
        m->unpackSize = unpacked;
        m->nameId = ea->rec.name_id;
        m->headerDataId = ea->rec.header_data_id;
        m->data = bytes;
        // Keeps this add out of runAddBatch. There the EA is written before the file record
        // without a journal, and a crash between them would join the new unpacked size to the old
        // bytes.
        m->replaces = true;
        ++e->queued;
        hogQueueMod(hog, m);
        if (oldHeaderId != kHogNoId) {
            DataListDiff removed{};
            dataListRemove(&hog->names, static_cast<int>(oldHeaderId), &removed);
            if (int err = hogFileModifyDataListDiff(hog, &removed); err && !result) result = err * 16 + 4;
            dataListDiffFree(&removed);
        }
        if (hog->callbacksEnabled && hog->changed)
            hog->changed(hog->user, name.c_str(), unpacked ? unpacked : stored, timestamp);
    }
    hogFileThrottle(hog);
    return result;
}

std::string fileNameAt(HogFile* hog, int index) {
    Hold lock(hog->dataLock);
    const char* n = nameOf(hog, entryOrFail(hog, index));
    return n ? n : "";
}

// Replaces the content from raw bytes under the name the file already has. The entry is local, and
// its data belongs to hogFileReplaceEntry from the call on.
int hogFileReplaceContent(HogFile* hog, int index, uint8_t* data, uint32_t size, uint32_t timestamp) {
    std::string name = fileNameAt(hog, index);
    NewPigEntry entry{};
    entry.name = name.c_str();
    entry.timestamp = timestamp;
    entry.data = data;
    entry.size = size;
    return hogFileReplaceEntry(hog, index, name, entry);
}

}  // namespace

// The normal way packs the new content and switches file and EA records together. In place, only
// the file record changes and the bytes are stored as given, which suits "?DataList", whose name
// and EA stay the same. The data is taken over in both cases.
int hogFileModifyUpdate(HogFile* hog, int index, uint8_t* data, uint32_t size, uint32_t timestamp, bool inPlace) {
    if (refuseReadOnly(hog)) {
        std::free(data);
        return kHogErrReadOnly;
    }
    if (!inPlace) return hogFileReplaceContent(hog, index, data, size, timestamp);
    hogAcquireMutex(hog);
    {
        Hold lock(hog->dataLock);
        if (hog->rebuildFreeSpace) hogBuildFreeSpace(hog);
        FileEntry* e = entryOrFail(hog, index);
        // The EA keeps its unpacked size in place: raw bytes would then be read as a zlib stream.
        if (const EAEntry* ea = eaOf(hog, e); ea && ea->rec.unpacked_size) {
            std::free(data);
            hogReleaseMutex(hog, false);
            return kHogErrPackedInPlace;
        }
        uint32_t checksum = md5FirstWord(data, size);
        uint64_t to = 0;
        if (size) {
            to = hogFileAllocSpace(hog, size, hogSlackForName(nameOf(hog, e), size));
            if (!to) {
                std::free(data);
                hogReleaseMutex(hog, false);
                return 1;
            }
        }
        hogFileFreeSpace(hog, e->rec.offset, e->rec.size);
        HOGLOG(hog, "Mod:Update file %d, Offs:%" PRIu64 "->%" PRIu64 ", size:%u->%u", index, e->rec.offset, to,
               e->rec.size, size);
        e->rec.offset = to;
        e->rec.size = size;
        e->rec.timestamp = timestamp;
        e->rec.checksum = checksum;
        e->generation = nextGeneration();
        if (to + size > hog->archiveSize) hog->archiveSize = to + size;
        HogMod* m = newMod(kModUpdate);
        m->fileIndex = static_cast<uint32_t>(index);
        m->size = size;
        m->timestamp = timestamp;
        m->headerdata = e->rec.headerdata;
        m->checksum = checksum;
        m->offset = to;
        // A data pointer marks the update as one that writes the file: the archive thread and the
        // read-only path lower the queued count only then. Empty content gets a one-byte buffer
        // for that purpose, which is not written because the size is 0.
        m->data = data ? data : static_cast<uint8_t*>(std::malloc(1));
        ++e->queued;
        hogQueueMod(hog, m);
    }
    hogFileThrottle(hog);
    return 0;
}

// One call for three cases: null data deletes the file, data for an unknown name adds it, and data
// for a known one replaces it. Deleting a name that is not there succeeds without doing anything.
int hogFileModifyUpdateNamed(HogFile* hog, const char* name, uint8_t* data, uint32_t size, uint32_t timestamp) {
    int index = hogFileFind(hog, name);
    if (index < 0) {
        if (!data) return 0;
        NewPigEntry entry{};
        entry.name = name;
        entry.timestamp = timestamp;
        entry.data = data;
        entry.size = size;
        int result = hogFileModifyAddEntry(&entry, hog);
        // Frees the data if the add refused the entry before taking it over. Otherwise entry.data
        // is null by now and this does nothing.
        std::free(entry.data);
        return result;
    }
    if (data) {
        HOGLOG(hog, "hogFileModifyUpdateNamed:hogFileModifyUpdate: %s data:%08x size:%u  index = %d", name,
               addr(data), size, index);
        return hogFileModifyUpdate(hog, index, data, size, timestamp, false);
    }
    HOGLOG(hog, "hogFileModifyUpdateNamed:hogFileModifyDelete: %s data:%08x size:%u  index = %d", name, 0u, size, index);
    return hogFileModifyDelete(hog, index);
}

// Never delete first: a crash between the two steps would lose the file. Under the same name the
// content is switched in one journaled step; under another name the new entry is added before
// the old file goes, so a crash between them leaves both.
int hogFileModifyReplace(HogFile* hog, int index, NewPigEntry* entry) {
    if (!entry || !entry->name) return -1;
    if (refuseReadOnly(hog)) {
        // As an add would: the entry's data is the module's either way.
        std::free(entry->data);
        entry->data = nullptr;
        return kHogErrReadOnly;
    }
    std::string name = fileNameAt(hog, index);
    if (nocase::equal(name.c_str(), entry->name)) {
        int result = hogFileReplaceEntry(hog, index, name, *entry);
        entry->data = nullptr;
        return result;
    }
    int result = hogFileModifyAddEntry(entry, hog);
    // If the add fails, for instance because the new name belongs to another file, the old file is
    // left untouched.
    if (result) return result;
    return hogFileModifyDelete(hog, index);
}

int hogFileModifyUpdateTimestamp(HogFile* hog, int index, uint32_t timestamp) {
    if (refuseReadOnly(hog)) return kHogErrReadOnly;
    hogAcquireMutex(hog);
    {
        Hold lock(hog->dataLock);
        FileEntry* e = entryOrFail(hog, index);
        HOGLOG(hog, "Mod:UpdateTimestamp file %d, timestamp:%u->%u", index, e->rec.timestamp, timestamp);
        e->rec.timestamp = timestamp;
        // An update without data: offset, size and checksum repeat what the record already has, so
        // the journaled write changes just the timestamp. The queued count is not raised, since
        // the content stays readable throughout.
        HogMod* m = newMod(kModUpdate);
        m->fileIndex = static_cast<uint32_t>(index);
        m->size = e->rec.size;
        m->timestamp = timestamp;
        m->headerdata = e->rec.headerdata;
        m->checksum = e->rec.checksum;
        m->offset = e->rec.offset;
        hogQueueMod(hog, m);
    }
    hogFileThrottle(hog);
    return 0;
}

// ---- New archives ----

namespace {

// Adds a file to an archive image that exists only in memory, with nothing queued and no place in
// the file chosen; hogFileWriteNew sets the offsets. The image borrows the data pointer, so the
// bytes must live until the image has been written.
int hogFileAddInMemory(HogFile* image, const char* name, uint8_t* data, uint32_t size, uint32_t timestamp,
                       uint32_t unpacked, const uint8_t* headerData, uint32_t headerLength, uint32_t checksum) {
    int index = hogFileAllocFileSlot(image);
    FileEntry* e = &image->files[index];
    e->rec.size = size;
    e->rec.timestamp = timestamp;
    e->rec.checksum = checksum;
    e->data = data;
    int eaId = hogFileAllocEA(image, e);
    EAEntry* ea = &image->eas[eaId];
    ea->rec.unpacked_size = unpacked;
    int nameId = dataListAdd(&image->names, name, static_cast<int>(std::strlen(name) + 1), true, nullptr);
    ea->rec.name_id = static_cast<uint32_t>(nameId);
    if (const char* key = dataListGetString(&image->names, nameId)) stashAddInt(image->nameTable, key, index, true);
    if (headerData)
        ea->rec.header_data_id = static_cast<uint32_t>(
            dataListAdd(&image->names, headerData, static_cast<int>(headerLength), false, nullptr));
    return index;
}

bool writeAll(FileWrapper* f, const void* bytes, size_t size) {
    return size == 0 || x_fwrite(bytes, 1, size, f) == size;
}

// Writes in pieces of up to 4096 bytes: a count of 10000 becomes 4096, 4096 and 1808. A count of 0
// writes nothing and succeeds.
bool writeZeros(FileWrapper* f, uint64_t count) {
    static const uint8_t zeros[4096] = {};
    while (count) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, sizeof zeros));
        if (!writeAll(f, zeros, n)) return false;
        count -= n;
    }
    return true;
}

// Writes the image to a new file at path; 1 on success.
int hogFileWriteNew(const char* path, HogFile* image) {
    FileWrapper* f = x_fopen(path, "wb~");
    if (!f) return 0;
    // Held until the file is closed: a file beside the archive that nobody holds is stale.
    x_flock(f, kFileLockExclusive);
    Hold file(image->fileLock);
    Hold data(image->dataLock);
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    // The name list holds its own name only once it has been added, so it is written twice.
    int size = 0;
    // The first version gives "?DataList" a slot and puts its name in the list, which makes the
    // list longer. The second has that name in it, so its size and checksum replace those of the
    // first, whose buffer is freed.
    uint8_t* first = dataListWrite(&image->names, &size);
    int dlIndex = hogFileAddInMemory(image, kHogDataListName, first, static_cast<uint32_t>(size), now, 0, nullptr, 0, 0);
    std::free(first);
    uint8_t* dlBytes = dataListWrite(&image->names, &size);
    FileEntry* dl = &image->files[dlIndex];
    dl->data = dlBytes;
    dl->rec.size = static_cast<uint32_t>(size);
    dl->rec.checksum = md5FirstWord(dlBytes, dl->rec.size);

    bool ok = writeZeros(f, kHogHeaderSize);
    size_t fileSlots = image->files.size(), eaSlots = image->eas.size();
    // A fifth more free slots are added to the lists, so the first changes to the archive need no
    // growth: 100 files get 20 free slots. Fewer than five slots get none, as the division rounds
    // down.
    for (size_t i = 0; i < fileSlots / 5; ++i) {
        FileEntry e{};
        e.rec = freeFileRecord();
        image->files.push_back(e);
    }
    for (size_t i = 0; i < eaSlots / 5; ++i) image->eas.push_back({{0, 0, 0, kHogEAFlagFree}, false});
    HogHeader& h = image->header;
    h.file_list_size = static_cast<uint32_t>(image->files.size() * kHogFileRecordSize);
    h.ea_list_size = static_cast<uint32_t>(image->eas.size() * kHogEARecordSize);
    h.datalist_fileno = static_cast<uint32_t>(dlIndex);
    ok = ok && writeZeros(f, uint64_t(h.op_journal_size) + h.dl_journal_size);
    uint64_t position = dataOffset(h);
    // Files are laid out in slot order from the start of the data, with slack after those that
    // often change. The offsets have to be known before the file list is written, because the list
    // comes first in the file.
    for (FileEntry& e : image->files) {
        if (!e.inUse) continue;
        if (!e.rec.size) {
            e.rec.offset = 0;
            continue;
        }
        e.rec.offset = position;
        position += uint64_t(e.rec.size) + hogSlackForName(nameOf(image, &e), e.rec.size);
    }
    std::vector<uint8_t> lists(h.file_list_size);
    for (size_t i = 0; i < image->files.size(); ++i) {
        const FileEntry& e = image->files[i];
        encodeFileRecord(e.inUse ? e.rec : freeFileRecord(), lists.data() + i * kHogFileRecordSize);
    }
    ok = ok && writeAll(f, lists.data(), lists.size());
    buildEAListImage(image, &lists);
    ok = ok && writeAll(f, lists.data(), lists.size());
    uint64_t at = dataOffset(h);
    for (const FileEntry& e : image->files) {
        if (!e.inUse || !e.rec.size) continue;
        // Fills the distance from the end of the last file, its slack, with zeros. The files come
        // in the order of their offsets, so the difference cannot be negative.
        ok = ok && writeZeros(f, e.rec.offset - at) && writeAll(f, e.data, e.rec.size);
        at = e.rec.offset + e.rec.size;
    }
    uint8_t head[kHogHeaderSize];
    encodeHeader(h, head);
    // The real header replaces the zeros only after everything else has been written. Until then
    // the file has no valid version or flag, and an open would refuse it.
    ok = ok && x_fseek(f, 0, SEEK_SET) == 0 && writeAll(f, head, sizeof head) && writeZeros(f, h.op_journal_size);
    ok = ok && x_fflush(f) == 0 && x_fsync(f) == 0;
    ok = x_fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}

}  // namespace

// Builds a complete archive from entries, without queue or journal, and puts it at path in one
// step. Returns 1 on success and 0 on any failure, which leaves an existing archive at path as it
// was. The entries are packed in place, and their data still belongs to the caller afterwards.
int hogFileCreateFromEntries(NewPigEntry* entries, int count, const char* path) {
    if (!path) return 0;
    char located[kFileDiskPathSize];
    if (!fileLocateWrite(path, located, sizeof located)) return 0;
    std::vector<NewPigEntry*> sorted;
    for (int i = 0; i < count; ++i) sorted.push_back(&entries[i]);
    // Sorted by name so that the slots follow name order; entries whose names compare equal keep
    // the order they were given in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const NewPigEntry* a, const NewPigEntry* b) { return pigEntryCompareNames(a, b) < 0; });
    HogFile* image = hogFileAlloc();
    for (NewPigEntry* entry : sorted) {
        pigPrepareEntry(entry);
        uint32_t hdLength = 0;
        const uint8_t* hd = pigGetHeaderData(entry, &hdLength);
        uint32_t stored = entry->packSize ? entry->packSize : entry->size;
        uint32_t unpacked = entry->packSize ? entry->size : 0;
        hogFileAddInMemory(image, entry->name, entry->data, stored, entry->timestamp, unpacked, hd, hdLength,
                           firstWord(entry->checksum));
    }
    // A new archive goes to a temporary file beside its place and is renamed over it only once
    // complete and on the disk: a failed write never leaves a broken archive at path.
    char temp[kFileDiskPathSize];
    int ok = 0;
    fioRemoveStaleTempFiles(located, kFileStaleTempSeconds);
    if (fioMakeTempFileBeside(located, temp, sizeof temp)) {
        ok = hogFileWriteNew(temp, image);
        // The new archive takes the old one's place under the archive's mutex, and the change
        // count moves with it: a process that has the old one open sees the new one at its next
        // look, as it sees any other committed change.
        NamedMutex* mutex = ok ? openArchiveMutex(hogMakeSyncName(located, "")) : nullptr;
        lockArchiveMutex(mutex);
        if (ok && !fioReplaceFile(temp, located)) ok = 0;
        if (ok) {
            NamedCounter* counter = namedCounterOpen(hogMakeSyncName(located, "Ver").c_str(), 0);
            namedCounterAdd(counter, 1);
            namedCounterClose(counter);
        }
        if (mutex) namedMutexClose(mutex);
        // A failed write or a failed rename leaves the temporary file behind, so it is removed
        // here and not left to the stale-file sweep.
        if (!ok) std::remove(temp);
    }
    {
        // The entries' data stays theirs; the name list's bytes are the image's.
        Hold data(image->dataLock);
        int dl = static_cast<int>(image->header.datalist_fileno);
        if (FileEntry* e = entryAt(image, dl)) std::free(e->data);
        // hogFileDestroy does not free the data of single files, but the pointers are cleared all
        // the same, so that the image no longer refers to buffers the caller may free.
        for (FileEntry& e : image->files) e.data = nullptr;
    }
    hogFileDestroy(image);
    return ok;
}
