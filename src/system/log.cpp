// Logging: categorized messages and named log files, handed to one writer thread that owns
// every log file, so that callers only format and copy their text and never wait for the disk.
//
// Producers copy a message into a ring of 32-byte items under the producer lock and publish
// the write index with a release store; the writer alone moves the read index, also with a
// release store once it is done with the items. The ring only grows while it is empty and the
// writer idle (the busy flag is clear), so the writer never holds on to an array that a
// producer replaces. Everything about files (records, buffers, rotation, date names, sorted
// lines) belongs to the writer thread and needs no lock.
#include "system/log.h"

#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "file/file.h"
#include "net/rsa.h"
#include "net/sock.h"
#include "platform/crashsignal.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/oserror.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "system/error.h"
#include "system/hash.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/thread.h"
#include "system/timing.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kCategoryNames[kLogCategoryCount] = {
    "crashDetails", "debug", "persist", "error", "old", "TestClient", "packets", "delete", "offline",
    "SystemSpecs", "OverloadProtection", "CharSlotApply", "entity", "powers", "supergroup", "bug",
    "chat", "cheaters", "rewards", "sze_rewards", "survey", "cmds", "internalcmds", "RATEGUARD",
    "Admin", "Performance", "DuplicateMessageIDs", "Account", "Transaction", "ArenaEvent", "Auction",
    "Xaction", "DeletedArcs", "missionserver", "iop", "statserver", "turnstile",
};
// Every category's level; nothing in the program raises it.
constexpr int kCategoryLevel = 0;
constexpr int kVerbosePrintf2Level = 2;
constexpr int kNamedEchoVerboseLevel = 2;

// Item flags: the item count in the low bits, the kind above.
constexpr uint32_t kFlagCountMask = 0x1FFFFFFF;
constexpr uint32_t kFlagSortedBlock = 1u << 29;
constexpr uint32_t kFlagGzip = 1u << 30;
constexpr uint32_t kFlagTextMode = 1u << 31;
// Header fields: the interned file name, then the flags; a sorted block adds its separator and
// its compressed and uncompressed lengths before the compressed bytes. The 8-byte name takes
// the room of a 4-byte name and a reserved word, so that a header still fills 12 bytes and a
// 20-byte message still fits one item.
constexpr int kHeaderNameAt = 0;
constexpr int kHeaderFlagsAt = int(sizeof(const char*));
constexpr int kBlockSeparatorAt = kLogItemHeaderBytes;
constexpr int kBlockCompressedAt = kBlockSeparatorAt + int(sizeof(const char*));
constexpr int kBlockLengthAt = kBlockCompressedAt + 4;
constexpr int kBlockHeaderBytes = kBlockLengthAt + 4;
static_assert(sizeof(const char*) + sizeof(uint32_t) == kLogItemHeaderBytes, "name and flags fill the header");
// The largest message: a ring of 2^30 bytes.
constexpr uint64_t kMaxMessageItems = uint64_t(kLogQueueSizeMaxBytes) / kLogItemBytes;
constexpr uint32_t kMinQueueItems = 2;   // one item always stays free

constexpr int kProducerSpinCount = 4000;
constexpr uint32_t kWaitStepMs = 1;
constexpr double kPassSeconds = 4.0;
constexpr uint32_t kPassClockEvery = 64;   // messages between looks at the pass's clock
constexpr int kOpenAttempts = 6;
constexpr int kRotateStepsMax = 100000;
constexpr int kGzipRotateDivisor = 8;
constexpr int kPrintfFirstBytes = 1008;
constexpr int kNamedLineFirstBytes = 2048;
constexpr int kErrorTextBytes = 256;

constexpr char kPacketsLog[] = "packets.log";
constexpr char kDefaultFileFormat[] = "%s.log";
constexpr char kLogsFolderFormat[] = "%s/logs/%s/";

// Date-suffixed names.
constexpr std::size_t kDateStampMin = 19;
constexpr std::size_t kDateHourChars = 13;   // "YYYY-MM-DD-HH" after the suffix's '_'
constexpr std::size_t kDbStampChars = 16;
constexpr char kDbStartText[] = "_UNKNOWN_"
                                "          "
                                "\"_UNKNOWN_\""
                                "        "
                                "0 [DBServer:Start]\n";
static_assert(sizeof(kDbStartText) - 1 == 57, "the database start line");
constexpr const char* kBeginFilePrograms[] = {"logserver", "dbserver"};

// Sorted blocks.
constexpr std::size_t kSortStampMinChars = 13;   // a line needs more than this to carry its own slot
constexpr std::size_t kSortMinutesAt = 10;
constexpr std::size_t kSortSecondsAt = 13;
constexpr int kSortHoldSeconds = 60;
constexpr int kSortReopenEvery = 10;
constexpr std::size_t kSortSlotShrinkLines = 10000;
constexpr std::size_t kSortSlotInitialLines = 2;

// ---- small helpers

// The producers' lock, held only while a message is copied into the ring: a waiter spins a
// while (reading, so that it does not fight the holder for the cache line) before it sleeps.
// State 0 is free, 1 held, 2 held with a sleeper to wake.
class ProducerLock {
public:
    void lock() {
        int expected = 0;
        if (state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
        for (int i = 0; i < kProducerSpinCount; ++i) {
            if (state_.load(std::memory_order_relaxed) == 0) {
                expected = 0;
                if (state_.compare_exchange_weak(expected, 1, std::memory_order_acquire)) return;
            }
            relax();
        }
        while (state_.exchange(2, std::memory_order_acquire) != 0) state_.wait(2, std::memory_order_relaxed);
    }
    bool try_lock() {
        int expected = 0;
        return state_.compare_exchange_strong(expected, 1, std::memory_order_acquire);
    }
    void unlock() {
        if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
    }

private:
    static void relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::atomic<int> state_{0};
};

double secondsSince(int64_t startTicks) { return timerTicksToSeconds(timerCpuTicks64() - startTicks); }

std::string errorText(int code) {
    char text[kErrorTextBytes];
    if (!osErrorText(code, text, sizeof(text))) bufPrintf(text, sizeof(text), "error %d", code);
    return text;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A name that already says where it lies: a drive, '.', an absolute path, a network share.
bool nameIsFullPath(const char* name) {
    return pathHasDriveLetter(name) || name[0] == '.' || name[0] == '/' || (name[0] == '\\' && name[1] == '\\');
}

// ---- interned names
//
// Items carry the file name as a pointer that stays valid for the whole run: the string
// cache's copy, which folds case as the Windows file system does, so "Game" and "game" are one
// file.

const char* internName(const char* name) {
    // Most callers name the same file over and over.
    thread_local std::string lastName;
    thread_local const char* lastInterned = nullptr;
    if (lastInterned && lastName == name) return lastInterned;
    const char* interned = stringCacheAdd(name);
    lastName = name;
    lastInterned = interned;
    return interned;
}

// Separators are matched byte for byte, so they keep their case.
std::mutex g_separatorLock;
const char* internSeparator(const char* separator) {
    static StashTable separators =
        stashTableCreateWithStringKeys(8, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__, __LINE__);
    std::lock_guard<std::mutex> lock(g_separatorLock);
    const void* stored = nullptr;
    if (!stashGetKey(separators, separator, &stored)) {
        stashAddInt(separators, separator, kStashKeyPresentValue, false);
        stashGetKey(separators, separator, &stored);
    }
    return static_cast<const char*>(stored);
}

std::atomic<const char*> g_categoryNames[kLogCategoryCount];

const char* categoryFileName(int category) {
    const char* name = g_categoryNames[category].load(std::memory_order_acquire);
    if (!name) {
        name = internName(kCategoryNames[category]);
        g_categoryNames[category].store(name, std::memory_order_release);
    }
    return name;
}

// ---- folder and default file

std::mutex g_pathLock;
char g_folder[kLogPathMax];
std::atomic<bool> g_folderSet{false};
std::atomic<uint32_t> g_folderVersion{0};
std::atomic<const char*> g_defaultFile{nullptr};   // interned

const char* defaultFileName() {
    const char* name = g_defaultFile.load(std::memory_order_acquire);
    return name ? name : "";
}

void ensureFolder() {
    if (!g_folderSet.load(std::memory_order_acquire)) logInit("");
}

// ---- log files on disk
//
// Every open, write, flush and close of a log file goes through the file layer here. Its
// streams are unbuffered (descriptors, or a runtime stream set so): each record buffers itself.

struct DiskFile {
    FileWrapper* file = nullptr;
    bool gzip = false;
    // Bytes on disk; for gzip the compressed bytes, which grow as zlib hands them on.
    int64_t size = 0;
};

int64_t sizeOnDisk(FileWrapper* file) {
    int64_t size = x_fsize(file);
    return size > 0 ? size : 0;
}

// "a+b", "a+t" or the gzip kind "a+bz3" (level 3); text mode wins over gzip. null with the
// system's error in *error.
DiskFile* diskOpen(const std::string& path, bool textMode, bool gzip, int* error) {
    if (path.size() >= std::size_t(kFilePathSize)) {
        // The file layer would cut it, and so write some other file.
        *error = ENAMETOOLONG;
        return nullptr;
    }
    bool zipped = gzip && !textMode;
    FileWrapper* file = x_fopen(path.c_str(), textMode ? "a+t" : zipped ? "a+bz3" : "a+b");
    if (!file) {
        *error = osLastError();
        return nullptr;
    }
    x_setvbuf(file);
    return new DiskFile{file, zipped, sizeOnDisk(file)};
}

bool diskWrite(DiskFile* file, const void* bytes, std::size_t length) {
    if (length == 0) return true;
    if (x_fwrite(bytes, 1, length, file->file) != length) return false;
    file->size = file->gzip ? sizeOnDisk(file->file) : file->size + int64_t(length);
    return true;
}

bool diskFlush(DiskFile* file) {
    bool ok = x_fflush(file->file) == 0;
    if (file->gzip) file->size = sizeOnDisk(file->file);
    return ok;
}

// Flushes the stream and the system's buffers of the file, then closes it.
void diskClose(DiskFile* file) {
    x_fflush(file->file);
    x_fsync(file->file);
    x_fclose(file->file);
    delete file;
}

bool diskExists(const std::string& path) {
    FsInfo info{};
    return fsStat(path.c_str(), &info);
}

// ---- the ring

struct alignas(kLogItemBytes) LogItem {
    unsigned char bytes[kLogItemBytes];
};

struct Queue {
    std::atomic<LogItem*> items{nullptr};
    std::atomic<uint32_t> size{0};
    std::atomic<uint32_t> limit{kLogQueueItemsLimit};
    std::atomic<uint32_t> initialSize{kLogQueueItemsInitial};
    // Apart from each other, so that the writer's stores and the producers' do not share a line.
    alignas(64) std::atomic<uint32_t> read{0};
    alignas(64) std::atomic<uint32_t> write{0};
    alignas(64) ProducerLock lock;
};
Queue g_queue;

template <class T>
void putField(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof(value));
}
template <class T>
T getField(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// ---- writer state shared with producers

std::mutex g_startLock;
ThreadHandle g_writer = nullptr;          // under g_startLock
bool g_startedOnce = false;               // under g_startLock
std::atomic<bool> g_running{false};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_abort{false};
std::atomic<bool> g_lastRunAborted{false};
std::atomic<bool> g_flushAll{false};
thread_local bool t_onWriter = false;

std::atomic<int64_t> g_dropped{0};
std::atomic<int64_t> g_rotateBytes{kLogRotateBytes};
std::atomic<bool> g_dateMode{false};

std::atomic<LogCallback> g_callback{nullptr};
std::atomic<LogPacketCallback> g_packetCallback{nullptr};

// What the writer changes on every pass, and the producers' shared line counter, each on a
// cache line of its own: every producer call reads the flags above, which must not be thrown
// out of its cache whenever one of these changes.
struct alignas(64) WriterProgress {
    std::atomic<bool> busy{false};
    std::atomic<uint64_t> passes{0};
    std::atomic<int64_t> bytesWritten{0};
    std::atomic<int64_t> heldBytes{0};
};
WriterProgress g_progress;
struct alignas(64) LineCounter {
    std::atomic<int> value{0};
};
LineCounter g_lineNumber;

// Texts logged with the "once" option, by hash, with the time they were first logged. The
// table cannot hold the key 0, so that hash is remembered beside it.
std::mutex g_onceLock;
StashTable g_onceTable = nullptr;   // under g_onceLock
bool g_onceZeroSeen = false;        // under g_onceLock

// ---- hooks for the modules below

void categoryWriteHook(int category, int level, const char* text) { logPrintf(category, level, 0, "%s", text); }
void errorWriteHook(const char* text) { logPrintf(kLogError, 0, 0, "%s", text); }
void shutdownHook() { logShutdown(); }
const ErrorLogHooks kErrorHooks = {logGetDir, logIsEnabled, categoryWriteHook, shutdownHook};
const SockLogHooks kSockHooks = {logIsEnabled, categoryWriteHook, logGetDir};
// Installed again by every set-up of the log, so that a log set up after the hooks were taken
// away (by a test of the modules below) still receives their reports.
void installHooks() {
    errorSetLogHooks(&kErrorHooks);
    sockSetLogHooks(&kSockHooks);
    rsaSetLogHook(errorWriteHook);
}

void shutdownAtExit() { logShutdown(); }

void shutdownOnInterrupt() {
    printfStderr("Shutting down log thread due to interrupt\n");
    logShutdown();
}

// ---- file records (writer thread only)

struct FileRecord {
    std::string path;         // the path now written: rotation and date suffixes, no extension
    const char* extension = "";
    bool gzip = false;
    bool textMode = false;
    DiskFile* file = nullptr;
    int buffered = 0;
    int bufferedMessages = 0;
    bool writtenSinceFlush = false;
    uint32_t lastWrite = 0;   // seconds since 2000
    bool dbStartPending = false;
    bool dropReported = false;
    char buffer[kLogFileBufferBytes];
};

struct LogSortBlock {
    FileRecord* record;
    char* path;
    char* text;
    int length;
    int references;   // lines not yet written
    int16_t lastSlot;
    bool dateMode;
};

struct SortLine {
    LogSortBlock* block;
    const char* start;
    int length;
};

// File kinds by extension: ".log", ".log.gz", ".txt".
constexpr int kKindPlain = 0;
constexpr int kKindGzip = 1;
constexpr int kKindText = 2;
constexpr int kKinds = 3;

struct WriterFiles {
    StashTable records = nullptr;   // by path and extension
    // The same records by interned name, one table a kind, so that most messages find theirs
    // without making a path; emptied when the folder changes.
    StashTable byName[kKinds] = {};
    std::string folder;
    uint32_t folderVersion = UINT32_MAX;
    bool beginWritten = false;
    std::vector<SortLine> slots[kLogSortSlots];
    int nextSlot = -1;
    MemoryPool* blockPool = nullptr;
};

WriterFiles& files() {
    static auto* state = new WriterFiles;   // the writer may still run while statics are destroyed
    return *state;
}

std::string fullPath(const FileRecord* rec) { return rec->path + rec->extension; }

void countDropped(FileRecord* rec, int messages, const char* why) {
    if (messages <= 0) return;
    g_dropped.fetch_add(messages, std::memory_order_relaxed);
    if (!rec->dropReported) {
        rec->dropReported = true;
        std::string path = fullPath(rec);
        Errorf("Log file %s cannot be written (%s): its messages are lost", path.c_str(), why);
    }
}

void forgetFile(FileRecord* rec) {
    diskClose(rec->file);
    rec->file = nullptr;
    rec->buffered = 0;
    rec->bufferedMessages = 0;
    rec->writtenSinceFlush = false;
}

bool flushBuffer(FileRecord* rec) {
    if (!rec->file || rec->buffered == 0) return true;
    if (diskWrite(rec->file, rec->buffer, std::size_t(rec->buffered))) {
        g_progress.bytesWritten.fetch_add(rec->buffered, std::memory_order_relaxed);
        rec->buffered = 0;
        rec->bufferedMessages = 0;
        return true;
    }
    std::string path = fullPath(rec);
    printfStderr("Failed to flush log file (%s)\n", path.c_str());
    countDropped(rec, rec->bufferedMessages, "a write failed");
    forgetFile(rec);
    return false;
}

void closeRecord(FileRecord* rec) {
    if (!rec->file) return;
    if (flushBuffer(rec)) {
        diskFlush(rec->file);
        forgetFile(rec);
    }
}

// The suffix of a line's time stamp: "_YYYY-MM-DD-HH-00-00", or to the second; false when the
// line carries no usable stamp.
bool dateSuffix(const char* line, std::size_t length, bool toSecond, std::string* out) {
    if (length < kDateStampMin) return false;
    std::string s = "_";
    auto part = [&](std::size_t at, std::size_t n) { s.append(line + at, n); };
    if (line[2] == '-') {   // "MM-DD-YYYY HH:MM:SS"
        part(6, 4), s += '-', part(0, 2), s += '-', part(3, 2), s += '-', part(11, 2);
        if (toSecond) s += '-', part(14, 2), s += '-', part(17, 2);
    } else {                // "YYMMDD HH:MM:SS"
        s += "20", part(0, 2), s += '-', part(2, 2), s += '-', part(4, 2), s += '-', part(7, 2);
        if (toSecond) s += '-', part(10, 2), s += '-', part(13, 2);
    }
    if (!toSecond) s += "-00-00";
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!(s[i] == '-' || (s[i] >= '0' && s[i] <= '9'))) return false;
    *out = std::move(s);
    return true;
}

// The path without its date suffix: cut at the last '_' of the file's own name.
std::string withoutSuffix(const std::string& path) {
    std::size_t underscore = path.rfind('_');
    std::size_t slash = path.find_last_of("/\\");
    if (underscore == std::string::npos || (slash != std::string::npos && underscore < slash)) return path;
    return path.substr(0, underscore);
}

// game -> game_1 -> game_2 ...; a name whose last '_' is not followed by digits gets "_1".
std::string nextNumberedPath(const std::string& path) {
    std::size_t underscore = path.rfind('_');
    if (underscore != std::string::npos) {
        std::string digits = path.substr(underscore + 1);
        bool numeric = !digits.empty() && digits.size() <= 18 &&
                       std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (numeric) return path.substr(0, underscore + 1) + std::to_string(std::stoull(digits) + 1);
    }
    return path + "_1";
}

std::string programPath() {
    char path[4096];
    return crashSignalProgramPath(path, sizeof(path)) ? std::string(path) : std::string();
}

// Log-server programs mark the start of a run with a file of their own path.
void writeBeginFile(const std::string& suffix) {
    WriterFiles& w = files();
    if (w.beginWritten) return;
    std::string program = programPath();
    bool logServer = false;
    for (const char* name : kBeginFilePrograms) logServer = logServer || program.find(name) != std::string::npos;
    if (!logServer) {
        w.beginWritten = true;
        return;
    }
    std::string path = w.folder + "db" + suffix + ".begin";
    int error = 0;
    DiskFile* file = nullptr;
    for (int i = 0; i < kOpenAttempts && !file; ++i) {
        if (i) threadSleepMs(kWaitStepMs);
        file = diskOpen(path, true, false, &error);
    }
    if (!file) {
        printfStderr("Failed to write to log file (%s): %s\n", path.c_str(), path.c_str());
        return;
    }
    diskWrite(file, program.data(), program.size());
    diskClose(file);
    w.beginWritten = true;
}

void refreshFolder() {
    WriterFiles& w = files();
    uint32_t version = g_folderVersion.load(std::memory_order_acquire);
    if (version == w.folderVersion) return;
    std::lock_guard<std::mutex> lock(g_pathLock);
    w.folder = g_folder;
    w.folderVersion = version;
    for (StashTable& table : w.byName)
        if (table) stashTableClear(table);
}

// Where a message for the name goes, without its extension.
std::string messagePath(const char* name, bool textMode) {
    std::string path;
    if (nameIsFullPath(name)) {
        path = name;
    } else {
        refreshFolder();
        path = files().folder + name;
    }
    const char* extension = textMode ? ".txt" : ".log";
    if (nocase::endsWith(path.c_str(), extension)) path.resize(path.size() - std::strlen(extension));
    return path;
}

FileRecord* findRecord(const std::string& path, bool gzip, bool textMode, bool dateMode, const char* line,
                       std::size_t length) {
    WriterFiles& w = files();
    const char* extension = textMode ? ".txt" : gzip ? ".log.gz" : ".log";
    std::string key = path + extension;
    if (!w.records) w.records = stashTableCreateWithStringKeys(64, kStashCreateCopyKeys, __FILE__, __LINE__);
    FileRecord* found = nullptr;
    if (stashFindPointer(w.records, key.c_str(), &found)) return found;

    auto* rec = new FileRecord;
    rec->path = path;
    rec->extension = extension;
    rec->gzip = gzip && !textMode;
    rec->textMode = textMode;
    rec->dbStartPending = path.find("db_") != std::string::npos;
    std::string hourly, toSecond;
    if (dateMode && dateSuffix(line, length, false, &hourly)) {
        rec->path = path + hourly;
        if (diskExists(rec->path + extension) && dateSuffix(line, length, true, &toSecond)) rec->path = path + toSecond;
        writeBeginFile(hourly);
    }
    stashAddPointer(w.records, key.c_str(), rec, false);
    return rec;
}

bool openRecord(FileRecord* rec) {
    std::string path = fullPath(rec);
    // The folder made at start-up may have gone (a new working folder, a cleaned game folder),
    // and a named log may lie in a subfolder of its own.
    makeDirectoriesForFile(path.c_str());
    int error = 0;
    for (int i = 0; i < kOpenAttempts && !rec->file; ++i) {
        if (i) threadSleepMs(kWaitStepMs);
        rec->file = diskOpen(path, rec->textMode, rec->gzip, &error);
    }
    if (rec->file) return true;
    std::string why = errorText(error);
    printfStderr("Failed to write to log file (%s): %s\n", path.c_str(), why.c_str());
    countDropped(rec, 1, why.c_str());
    return false;
}

void appendBytes(FileRecord* rec, const char* bytes, std::size_t length) {
    if (length > std::size_t(kLogFileBufferBytes - rec->buffered) && !flushBuffer(rec)) {
        countDropped(rec, 1, "a write failed");
        return;
    }
    if (length <= std::size_t(kLogFileBufferBytes - rec->buffered)) {
        std::memcpy(rec->buffer + rec->buffered, bytes, length);
        rec->buffered += int(length);
        ++rec->bufferedMessages;
    } else if (diskWrite(rec->file, bytes, length)) {
        g_progress.bytesWritten.fetch_add(int64_t(length), std::memory_order_relaxed);
    } else {
        std::string path = fullPath(rec);
        printfStderr("Failed to flush log file (%s)\n", path.c_str());
        countDropped(rec, 1, "a write failed");
        forgetFile(rec);
        return;
    }
    rec->writtenSinceFlush = true;
}

int64_t rotateLimit(const FileRecord* rec) {
    int64_t limit = g_rotateBytes.load(std::memory_order_relaxed);
    return rec->gzip ? limit / kGzipRotateDivisor : limit;
}

void writeRecord(FileRecord* rec, const char* bytes, std::size_t length, bool dateMode) {
    std::string hourly;
    bool dated = dateMode && dateSuffix(bytes, length, false, &hourly);
    if (dated && rec->path.find(hourly.substr(1, kDateHourChars)) == std::string::npos) {
        closeRecord(rec);
        rec->path = withoutSuffix(rec->path) + hourly;
    }
    for (int step = 0;; ++step) {
        if (!rec->file && !openRecord(rec)) return;
        if (rec->file->size + rec->buffered < rotateLimit(rec) || step >= kRotateStepsMax) break;
        std::string next, toSecond;
        if (dated && dateSuffix(bytes, length, true, &toSecond))
            next = withoutSuffix(rec->path) + toSecond;
        else
            next = nextNumberedPath(rec->path);
        if (next == rec->path) break;
        closeRecord(rec);
        rec->path = next;
    }
    if (rec->dbStartPending) {
        rec->dbStartPending = false;
        appendBytes(rec, bytes, std::min(length, kDbStampChars));
        if (rec->file) appendBytes(rec, kDbStartText, sizeof(kDbStartText) - 1);
        if (!rec->file) return;
    }
    appendBytes(rec, bytes, length);
    rec->lastWrite = timerSecondsSince2000();
}

template <class Visit>
void forEachRecord(Visit visit) {
    StashTable records = files().records;
    if (!records) return;
    StashTableIterator it;
    stashGetIterator(records, &it);
    StashElement element;
    while (stashGetNextElement(&it, &element)) visit(static_cast<FileRecord*>(stashElementGetValue(element)));
}

void flushAndCloseIdle() {
    uint32_t now = timerSecondsSince2000();
    forEachRecord([now](FileRecord* rec) {
        if (!rec->file || !flushBuffer(rec)) return;
        if (rec->writtenSinceFlush && diskFlush(rec->file)) rec->writtenSinceFlush = false;
        if (int64_t(now) - int64_t(rec->lastWrite) >= kLogIdleCloseSeconds) closeRecord(rec);
    });
}

void closeAll() {
    forEachRecord(closeRecord);
}

// ---- sorted blocks (writer thread only)

void freeBlock(LogSortBlock* block) {
    g_progress.heldBytes.fetch_sub(block->length, std::memory_order_relaxed);
    std::free(block->path);
    std::free(block->text);
    mpFree(files().blockPool, block);
}

int stampNumber(const char* line, std::size_t length, std::size_t at) {
    int n = 0;
    for (std::size_t i = at; i < at + 2 && i < length && line[i] >= '0' && line[i] <= '9'; ++i) n = n * 10 + (line[i] - '0');
    return n;
}

void fileSortedBlock(const char* name, const unsigned char* item, uint32_t count) {
    WriterFiles& w = files();
    const char* separator = getField<const char*>(item + kBlockSeparatorAt);
    int32_t compressed = getField<int32_t>(item + kBlockCompressedAt);
    int32_t length = getField<int32_t>(item + kBlockLengthAt);
    if (!separator || !*separator) separator = "\n";
    if (compressed < 0 || length < 0 || length >= kLogQueueSizeMaxBytes ||
        uint64_t(kBlockHeaderBytes) + uint64_t(compressed) > uint64_t(count) * kLogItemBytes)
        return;
    // One byte more than the text, for the line feed of a last line without a separator.
    char* text = static_cast<char*>(std::malloc(std::size_t(length) + 2));
    if (!text) return;
    uLongf inflated = uLongf(length);
    if (uncompress(reinterpret_cast<Bytef*>(text), &inflated, item + kBlockHeaderBytes, uLong(compressed)) != Z_OK ||
        inflated != uLongf(length)) {
        std::free(text);
        return;
    }
    text[length] = '\0';

    if (!w.blockPool) {
        w.blockPool = createMemoryPool("SortLogBlock", __FILE__, __LINE__);
        initMemoryPool(w.blockPool, sizeof(LogSortBlock), 64);
    }
    auto* block = static_cast<LogSortBlock*>(mpAlloc(w.blockPool));
    std::string path = messagePath(name, false);
    block->path = static_cast<char*>(std::malloc(path.size() + 1));
    if (block->path) std::memcpy(block->path, path.c_str(), path.size() + 1);
    block->text = text;
    block->length = length;
    block->references = 0;
    block->lastSlot = -1;
    block->dateMode = g_dateMode.load(std::memory_order_relaxed);
    block->record = nullptr;
    g_progress.heldBytes.fetch_add(length, std::memory_order_relaxed);
    if (!block->path) {
        freeBlock(block);
        return;
    }

    std::size_t separatorLength = std::strlen(separator);
    char* end = text + length;
    int slot = 0;
    for (char* p = text; p < end;) {
        char* at = std::search(p, end, separator, separator + separatorLength);
        std::size_t before = std::size_t(at - p);
        char* next;
        if (at == end) {
            *end = '\n';   // a last line without its separator still ends in a line feed
            next = end;
        } else {
            *at = '\n';
            next = at + separatorLength;
        }
        if (before > kSortStampMinChars)
            slot = (stampNumber(p, before, kSortMinutesAt) * 60 + stampNumber(p, before, kSortSecondsAt)) % kLogSortSlots;
        std::vector<SortLine>& lines = w.slots[slot];
        if (lines.capacity() == 0) lines.reserve(kSortSlotInitialLines);
        lines.push_back({block, p, int(before + 1)});
        ++block->references;
        p = next;
    }
    if (block->references == 0) freeBlock(block);
}

void writeSortSlot(int slot) {
    std::vector<SortLine>& lines = files().slots[slot];
    for (const SortLine& line : lines) {
        LogSortBlock* block = line.block;
        if (!block->record || (slot % kSortReopenEvery == 0 && block->lastSlot != slot)) {
            block->record = findRecord(block->path, true, false, block->dateMode, line.start, std::size_t(line.length));
            block->lastSlot = int16_t(slot);
        }
        writeRecord(block->record, line.start, std::size_t(line.length), block->dateMode);
        if (--block->references == 0) freeBlock(block);
    }
    if (lines.size() > kSortSlotShrinkLines) {
        std::vector<SortLine>().swap(lines);
    } else {
        lines.clear();
    }
}

// Writes the slots whose second is more than a minute old (every slot when asked), and more
// while too much is held back.
void writeSortSlots(bool all) {
    WriterFiles& w = files();
    int now = int(timerSecondsSince2000() % kLogSortSlots);
    if (w.nextSlot < 0) w.nextSlot = now;
    int due = all ? kLogSortSlots : ((now - w.nextSlot + kLogSortSlots) % kLogSortSlots) - kSortHoldSeconds;
    if (due < 1 && g_progress.heldBytes.load(std::memory_order_relaxed) < kLogSortHoldLimit) return;
    int written = 0;
    while (written < kLogSortSlots &&
           (written < due || g_progress.heldBytes.load(std::memory_order_relaxed) > kLogSortHoldLimit)) {
        writeSortSlot((w.nextSlot + written) % kLogSortSlots);
        ++written;
    }
    w.nextSlot = (w.nextSlot + std::max(due, written)) % kLogSortSlots;
}

// ---- the writer thread

void writeItem(const char* name, uint32_t flags, const unsigned char* item, uint32_t count) {
    if (flags & kFlagSortedBlock) {
        fileSortedBlock(name, item, count);
        return;
    }
    bool textMode = (flags & kFlagTextMode) != 0;
    bool gzip = (flags & kFlagGzip) != 0;
    const char* text = reinterpret_cast<const char*>(item + kLogItemHeaderBytes);
    std::size_t length = strnlen(text, std::size_t(count) * kLogItemBytes - kLogItemHeaderBytes);
    bool dateMode = g_dateMode.load(std::memory_order_relaxed);
    WriterFiles& w = files();
    refreshFolder();
    StashTable& byName = w.byName[textMode ? kKindText : gzip ? kKindGzip : kKindPlain];
    if (!byName) byName = stashTableCreateAddress(64, __FILE__, __LINE__);
    FileRecord* rec = nullptr;
    if (!stashFindPointer(byName, name, &rec)) {
        rec = findRecord(messagePath(name, textMode), gzip, textMode, dateMode, text, length);
        stashAddPointer(byName, name, rec, false);
    }
    writeRecord(rec, text, length, dateMode);
}

void writerPass(int passTimer) {
    timerStart(passTimer);
    g_progress.busy.store(true);
    uint32_t read = g_queue.read.load(std::memory_order_relaxed);
    uint32_t taken = 0;
    while (!g_abort.load(std::memory_order_relaxed)) {
        if (read == g_queue.write.load(std::memory_order_acquire)) break;
        LogItem* items = g_queue.items.load(std::memory_order_acquire);
        uint32_t size = g_queue.size.load(std::memory_order_acquire);
        const unsigned char* item = items[read].bytes;
        const char* name = getField<const char*>(item + kHeaderNameAt);
        uint32_t flags = getField<uint32_t>(item + kHeaderFlagsAt);
        uint32_t count = flags & kFlagCountMask;
        if (count == 0 || count > size - read) count = size - read;   // stays inside the ring whatever it holds
        if (name) writeItem(name, flags, item, count);
        read = (read + count) & (size - 1);
        g_queue.read.store(read, std::memory_order_release);
        if (++taken % kPassClockEvery == 0 && timerElapsed(passTimer) >= kPassSeconds) break;
    }
    writeSortSlots(g_flushAll.load(std::memory_order_acquire));
    flushAndCloseIdle();
    g_progress.passes.fetch_add(1);
    // Idle only once this pass's bytes are in their files, so that a flush that waits for an
    // idle writer finds them there.
    g_progress.busy.store(false);
}

void writerMain(void*) {
    t_onWriter = true;
    files().nextSlot = -1;   // a run starts its sorting window afresh: the last run wrote every slot
    int passTimer = timerAlloc(__FILE__, __LINE__);
    for (;;) {
        writerPass(passTimer);
        if (g_abort.load()) break;
        if (g_stop.load() && g_queue.read.load(std::memory_order_relaxed) == g_queue.write.load(std::memory_order_acquire))
            break;
        threadSleepMs(kWaitStepMs);
    }
    printfStderr("Flushing log files to disk\n");
    writeSortSlots(true);
    closeAll();
    timerFree(passTimer);
    g_lastRunAborted.store(g_abort.load());
    g_running.store(false, std::memory_order_release);
}

// Joins a writer that has ended. Under g_startLock.
void reapWriter() {
    if (g_writer && !g_running.load(std::memory_order_acquire)) {
        threadJoin(g_writer);
        threadClose(g_writer);
        g_writer = nullptr;
    }
}

// Starts the writer unless it runs; false when it cannot be started.
bool ensureWriter() {
    if (g_running.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(g_startLock);
    if (g_running.load(std::memory_order_acquire)) return true;
    if (!g_startedOnce) {
        g_startedOnce = true;
        installHooks();
        uint32_t size = g_queue.initialSize.load();
        g_queue.items.store(new LogItem[size], std::memory_order_release);
        g_queue.size.store(size, std::memory_order_release);
        std::atexit(shutdownAtExit);
        interruptAddHandler(shutdownOnInterrupt);
    }
    reapWriter();
    if (g_lastRunAborted.exchange(false)) {
        // What an aborted writer left behind is thrown away, as the abort said.
        g_queue.read.store(g_queue.write.load(std::memory_order_acquire), std::memory_order_release);
    }
    g_stop.store(false);
    g_abort.store(false);
    g_running.store(true, std::memory_order_release);
    g_writer = createThreadNamed(writerMain, nullptr, nullptr, __FILE__, __LINE__);
    if (!g_writer) g_running.store(false, std::memory_order_release);
    return g_writer != nullptr;
}

// Under the producer lock: waits until the ring is empty and the writer idle, then doubles
// the ring; false when the writer went away meanwhile.
bool growRing() {
    for (;;) {
        if (!g_running.load(std::memory_order_acquire)) return false;
        if (g_queue.read.load(std::memory_order_acquire) == g_queue.write.load(std::memory_order_relaxed) &&
            !g_progress.busy.load())
            break;
        threadSleepMs(kWaitStepMs);
    }
    uint32_t size = g_queue.size.load(std::memory_order_relaxed);
    LogItem* old = g_queue.items.load(std::memory_order_relaxed);
    g_queue.items.store(new LogItem[std::size_t(size) * 2], std::memory_order_release);
    g_queue.size.store(size * 2, std::memory_order_release);
    delete[] old;
    return true;
}

void queueMessage(const char* name, uint32_t kind, const void* extra, int extraLength, const void* payload,
                  std::size_t payloadLength) {
    uint64_t headerBytes = uint64_t(kLogItemHeaderBytes) + uint64_t(extraLength);
    uint64_t items = (uint64_t(payloadLength) + headerBytes - 1) / kLogItemBytes + 1;
    if (items > kMaxMessageItems || !ensureWriter()) {
        g_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    uint32_t count = uint32_t(items);
    std::unique_lock<ProducerLock> lock(g_queue.lock, std::defer_lock);
    if (t_onWriter) {
        // The writer reporting something itself (an error handler that logs) must never wait
        // for a producer, who may be waiting for the writer.
        if (!lock.try_lock()) {
            g_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    } else {
        lock.lock();
    }
    uint32_t write = g_queue.write.load(std::memory_order_relaxed);
    uint32_t filler = 0;
    for (;;) {
        uint32_t size = g_queue.size.load(std::memory_order_relaxed);
        uint32_t read = g_queue.read.load(std::memory_order_acquire);
        filler = write + count > size ? size - write : 0;
        if (uint64_t(count) + filler <= ((read - write - 1) & (size - 1))) break;
        if (t_onWriter) {
            // The writer reporting something itself: it cannot wait for its own progress.
            g_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (!g_running.load(std::memory_order_acquire)) {
            if (!ensureWriter()) {
                g_dropped.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            continue;
        }
        if ((size < g_queue.limit.load(std::memory_order_relaxed) || uint64_t(count) + filler > size - 1) && growRing())
            continue;
        threadSleepMs(kWaitStepMs);
    }
    LogItem* ring = g_queue.items.load(std::memory_order_relaxed);
    uint32_t size = g_queue.size.load(std::memory_order_relaxed);
    if (filler) {
        unsigned char* pad = ring[write].bytes;
        putField<const char*>(pad + kHeaderNameAt, nullptr);
        putField<uint32_t>(pad + kHeaderFlagsAt, filler);
        write = 0;
    }
    unsigned char* item = ring[write].bytes;
    putField<const char*>(item + kHeaderNameAt, name);
    putField<uint32_t>(item + kHeaderFlagsAt, count | kind);
    if (extraLength) std::memcpy(item + kLogItemHeaderBytes, extra, std::size_t(extraLength));
    std::memcpy(item + headerBytes, payload, payloadLength);
    // Zeros after the bytes: the writer finds the end of a text that came without its terminator.
    std::size_t used = std::size_t(headerBytes) + payloadLength;
    std::memset(item + used, 0, std::size_t(count) * kLogItemBytes - used);
    g_queue.write.store((write + count) & (size - 1), std::memory_order_release);
}

// ---- time stamps, made once a second per thread

int processId() {
    static const int id = int(processCurrentId());
    return id;
}

struct StampCache {
    uint32_t second = UINT32_MAX;
    int length = 0;
    char text[48] = {};
};

// "YYMMDD HH:MM:SS" of now.
const char* categoryStamp(int* length) {
    thread_local StampCache cache;
    uint32_t now = timerSecondsSince2000();
    if (now != cache.second) {
        timeSecondsToDigits(now, cache.text, sizeof(cache.text));
        cache.length = int(std::strlen(cache.text));
        cache.second = now;
    }
    *length = cache.length;
    return cache.text;
}

// "MM-DD-YYYY HH:MM:SS", then the process id in 5 columns and a blank.
const char* namedPrefix(int* length) {
    thread_local StampCache cache;
    uint32_t now = timerSecondsSince2000();
    if (now != cache.second) {
        char stamp[32];
        timeLocalNowString(stamp, sizeof(stamp));
        cache.length = bufPrintf(cache.text, sizeof(cache.text), "%s %5d ", stamp, processId());
        cache.second = now;
    }
    *length = cache.length;
    return cache.text;
}

// The number right-aligned in width columns, wider when it needs more, as "%*d" writes it.
int putNumber(char* out, int number, int width) {
    char digits[12];
    int count = 0;
    unsigned value = number < 0 ? 0u - unsigned(number) : unsigned(number);
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    if (number < 0) digits[count++] = '-';
    int pad = width > count ? width - count : 0;
    std::memset(out, ' ', std::size_t(pad));
    for (int i = 0; i < count; ++i) out[pad + i] = digits[count - 1 - i];
    return pad + count;
}

// True the first time a text is seen in this run.
bool firstTimeSeen(const char* text) {
    uint32_t hash = hashJenkinsSeeded(kHashSeed, text, std::strlen(text));
    std::lock_guard<std::mutex> lock(g_onceLock);
    if (hash == 0) return !std::exchange(g_onceZeroSeen, true);
    if (!g_onceTable) g_onceTable = stashTableCreateInt(64, __FILE__, __LINE__);
    return stashIntAddInt(g_onceTable, int(hash), int(timerSecondsSince2000()), false);
}

// A heap buffer only when the stack one is too small.
class TextBuffer {
public:
    char* reserve(std::size_t size) {
        if (size <= sizeof(stack_)) return stack_;
        heap_.reset(new char[size]);
        return heap_.get();
    }

private:
    char stack_[kNamedLineFirstBytes];
    std::unique_ptr<char[]> heap_;
};

}  // namespace

// ---- folder and files

void logInit(const char* name) {
    if (!name) name = "";
    installHooks();
    bool fullPath = (name[0] == '\\' && name[1] == '\\') || std::strchr(name, ':') || name[0] == '/';
    // Asked before the lock: setting the data folders up may report, and a report may log.
    const char* data = fullPath ? "" : fileDataDir();
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_pathLock);
        if (!g_defaultFile.load(std::memory_order_acquire)) {
            char file[kLogPathMax];
            bufPrintf(file, sizeof(file), kDefaultFileFormat, name);
            g_defaultFile.store(internName(file), std::memory_order_release);
        }
        if (!fullPath && !data[0]) return;   // no data folder, no log folder
        if (fullPath) {
            folder = name;
            if (!isSeparator(folder.back())) folder += '/';
        } else {
            // The folder beside the data folder: its path less the last element.
            std::string parent = data;
            std::size_t cut = parent.find_last_of("/\\");
            if (cut == std::string::npos)
                parent = ".";
            else
                parent.resize(cut);
            char made[kLogPathMax * 2];
            bufPrintf(made, sizeof(made), kLogsFolderFormat, parent.c_str(), name);
            folder = made;
        }
        if (folder.size() < sizeof(g_folder)) {
            std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
            mkdirtree(g_folder);
            g_folderSet.store(true, std::memory_order_release);
            g_folderVersion.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
    }
    // A cut folder would be some other folder: the one there is stays.
    Errorf("Log folder %s is longer than %d characters", folder.c_str(), kLogPathMax - 1);
}

const char* logGetDir() {
    ensureFolder();
    return g_folder;
}

void logSetDefaultFile(const char* name) {
    char file[kLogPathMax];
    bufPrintf(file, sizeof(file), "%s", name ? name : "");
    g_defaultFile.store(internName(file), std::memory_order_release);
}

void logSetDateMode(bool on) { g_dateMode.store(on, std::memory_order_relaxed); }
bool logGetDateMode() { return g_dateMode.load(std::memory_order_relaxed); }

// ---- categorized messages

bool logIsEnabled(int category, int level) {
    return category >= 0 && category < kLogCategoryCount && level <= kCategoryLevel;
}

void logSetCallback(LogCallback callback) { g_callback.store(callback, std::memory_order_release); }

void logWrite(int category, int level, int options, const char* text) {
    if (!text) text = "";
    if (!logIsEnabled(category, level)) {
        if (options & kLogOptionStderrAlways) printfStderr("%s", text);
        return;
    }
    if ((options & kLogOptionOnce) && !firstTimeSeen(text)) return;
    if (options & (kLogOptionStderr | kLogOptionStderrAlways)) printfStderr("%s", text);
    LogCallback callback = g_callback.load(std::memory_order_acquire);
    if (callback && !(options & kLogOptionAlwaysFile)) {
        callback(category, text);
        return;
    }
    // "<stamp> <level> <text>"
    std::size_t length = std::strlen(text);
    int stampLength = 0;
    const char* stamp = categoryStamp(&stampLength);
    TextBuffer buffer;
    char* line = buffer.reserve(std::size_t(stampLength) + 14 + length + 1);
    std::memcpy(line, stamp, std::size_t(stampLength));
    std::size_t at = std::size_t(stampLength);
    line[at++] = ' ';
    at += std::size_t(putNumber(line + at, level, 0));
    line[at++] = ' ';
    std::memcpy(line + at, text, length + 1);
    ensureFolder();
    queueMessage(categoryFileName(category), 0, nullptr, 0, line, at + length + 1);
    if (callback) callback(category, text);
}

void logPrintf(int category, int level, int options, const char* format, ...) {
    if (!logIsEnabled(category, level) && !(options & kLogOptionStderrAlways)) return;
    char first[kPrintfFirstBytes + 2];
    std::unique_ptr<char[]> heap;
    char* text = first;
    va_list args;
    va_start(args, format);
    va_list measure, again;
    va_copy(measure, args);
    va_copy(again, args);
    int length = bufVPrintf(first, kPrintfFirstBytes, -1, format, args);
    if (length < 0 || length >= kPrintfFirstBytes - 1) {
        int needed = bufVPrintfLength(format, measure);
        heap.reset(new char[std::size_t(needed) + 2]);
        text = heap.get();
        length = bufVPrintf(text, needed + 1, -1, format, again);
        if (length < 0) length = int(std::strlen(text));
    }
    va_end(again);
    va_end(measure);
    va_end(args);
    if (length == 0 || text[length - 1] != '\n') {
        text[length] = '\n';
        text[length + 1] = '\0';
    }
    logWrite(category, level, options, text);
}

void verbosePrintf2(const char* format, ...) {
    if (!logIsEnabled(kLogOld, kVerbosePrintf2Level)) return;
    char text[kPrintfFirstBytes];
    va_list args;
    va_start(args, format);
    bufVPrintf(text, sizeof(text), -1, format, args);
    va_end(args);
    logPrintf(kLogOld, kVerbosePrintf2Level, 0, "%s", text);
}

// ---- named logs

void logNamedVPrintf(const char* file, const char* format, va_list args) {
    if (!format) return;
    int number = g_lineNumber.value.fetch_add(1, std::memory_order_relaxed) + 1;
    ensureFolder();
    // "<date> <process id in 5 columns> <line number in 6> <text>"
    int prefixLength = 0;
    const char* prefix = namedPrefix(&prefixLength);
    char head[64];
    std::memcpy(head, prefix, std::size_t(prefixLength));
    int headLength = prefixLength + putNumber(head + prefixLength, number, 6);
    head[headLength++] = ' ';
    bool addLineEnd = std::strchr(format, '\n') == nullptr;

    TextBuffer buffer;
    char* line = nullptr;
    int length = -1;
    for (std::size_t size = kNamedLineFirstBytes; size <= std::size_t(kLogQueueSizeMaxBytes); size *= 2) {
        line = buffer.reserve(size);
        std::memcpy(line, head, std::size_t(headLength));
        int room = int(size) - headLength - 1;   // and one for the added line end
        va_list copy;
        va_copy(copy, args);
        length = bufnVPrintf(line + headLength, room, room, format, copy);
        va_end(copy);
        if (length >= 0) break;
    }
    if (length < 0) {
        g_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    length += headLength;
    if (addLineEnd) {
        line[length++] = '\n';
        line[length] = '\0';
    }
    if (verboseGetLevel() >= kNamedEchoVerboseLevel) consolePrintf("%s", line);
    queueMessage(internName(file ? file : defaultFileName()), 0, nullptr, 0, line, std::size_t(length) + 1);
}

void logNamedPrintf(const char* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logNamedVPrintf(file, format, args);
    va_end(args);
}

void packetLogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (LogPacketCallback callback = g_packetCallback.load(std::memory_order_acquire)) {
        va_list copy;
        va_copy(copy, args);
        callback(kPacketsLog, format, copy);
        va_end(copy);
    }
    logNamedVPrintf(kPacketsLog, format, args);
    va_end(args);
}

LogPacketCallback logSetPacketCallback(LogPacketCallback callback) {
    return g_packetCallback.exchange(callback, std::memory_order_acq_rel);
}

// ---- queuing

void logQueueBytes(const char* text, int length, const char* file, bool textMode) {
    if (!text || length <= 0) return;
    queueMessage(internName(file ? file : defaultFileName()), textMode ? kFlagTextMode : 0, nullptr, 0, text,
                 std::size_t(length));
}

void logQueueText(const char* text, const char* file) {
    if (!text) return;
    logQueueBytes(text, int(std::min<std::size_t>(std::strlen(text) + 1, kLogQueueSizeMaxBytes)), file, false);
}

void logQueueGzipText(const char* text, const char* file) {
    if (!text) return;
    queueMessage(internName(file ? file : defaultFileName()), kFlagGzip, nullptr, 0, text, std::strlen(text) + 1);
}

void logQueueSortedBlock(const char* text, const char* separator, const char* file) {
    if (!text) return;
    std::size_t length = std::strlen(text);
    if (length >= std::size_t(kLogQueueSizeMaxBytes)) {
        g_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    uLongf compressedLength = compressBound(uLong(length));
    std::unique_ptr<Bytef[]> compressed(new Bytef[compressedLength]);
    if (compress(compressed.get(), &compressedLength, reinterpret_cast<const Bytef*>(text), uLong(length)) != Z_OK) {
        g_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    unsigned char extra[kBlockHeaderBytes - kLogItemHeaderBytes];
    putField<const char*>(extra, separator ? internSeparator(separator) : nullptr);
    putField<int32_t>(extra + (kBlockCompressedAt - kBlockSeparatorAt), int32_t(compressedLength));
    putField<int32_t>(extra + (kBlockLengthAt - kBlockSeparatorAt), int32_t(length));
    queueMessage(internName(file ? file : defaultFileName()), kFlagSortedBlock, extra, int(sizeof(extra)),
                 compressed.get(), compressedLength);
}

// ---- stopping, flushing, settings

int logShutdown() {
    if (!g_running.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_startLock);
        reapWriter();
        return 0;
    }
    g_stop.store(true);
    if (t_onWriter) return -2;   // the writer cannot wait for itself
    int64_t start = timerCpuTicks64();
    bool aborted = false;
    while (g_running.load(std::memory_order_acquire)) {
        double waited = secondsSince(start);
        if (!aborted && waited >= kLogShutdownAbortSeconds) {
            printfStderr("Aborting the log thread (throwing any new log data out)\n");
            g_abort.store(true);
            aborted = true;
        }
        if (waited >= kLogShutdownGiveUpSeconds) {
            printfStderr("Log thread failed to exit, bailing anyway (may result in corrupted log files)\n");
            return -2;
        }
        threadSleepMs(kWaitStepMs);
    }
    std::lock_guard<std::mutex> lock(g_startLock);
    reapWriter();
    return aborted ? -1 : 0;
}

void logFlush() {
    if (!g_running.load(std::memory_order_acquire) || t_onWriter) return;
    g_flushAll.store(true, std::memory_order_release);
    int64_t start = timerCpuTicks64();
    bool locked = false;
    while (!(locked = g_queue.lock.try_lock()) && secondsSince(start) < kLogFlushGiveUpSeconds)
        threadSleepMs(kWaitStepMs);
    // A pass that began after the request has written every sorted line and flushed its files.
    uint64_t passes = g_progress.passes.load() + 2;
    while (g_running.load(std::memory_order_acquire) && secondsSince(start) < kLogFlushGiveUpSeconds) {
        bool empty = g_queue.read.load(std::memory_order_acquire) == g_queue.write.load(std::memory_order_acquire);
        if (empty && !g_progress.busy.load() && g_progress.passes.load() >= passes) break;
        threadSleepMs(kWaitStepMs);
    }
    if (locked) g_queue.lock.unlock();
    g_flushAll.store(false, std::memory_order_release);
}

void logSetQueueSize(int bytes) {
    uint32_t wanted = uint32_t(std::clamp(bytes, kLogItemBytes * int(kMinQueueItems), kLogQueueSizeMaxBytes));
    uint32_t power = 1;
    while (power < wanted) power <<= 1;
    uint32_t items = power / kLogItemBytes;
    std::lock_guard<std::mutex> lock(g_startLock);
    g_queue.limit.store(items, std::memory_order_relaxed);
    if (!g_startedOnce) g_queue.initialSize.store(items, std::memory_order_relaxed);
}

void logGetStats(int64_t* bytesWritten, int* itemsUsed, int* ringItems, int64_t* heldBytes, int64_t* holdLimit) {
    if (bytesWritten) *bytesWritten = g_progress.bytesWritten.exchange(0, std::memory_order_relaxed);
    uint32_t size = g_queue.size.load(std::memory_order_acquire);
    if (!size) size = g_queue.initialSize.load(std::memory_order_relaxed);
    if (itemsUsed) {
        uint32_t write = g_queue.write.load(std::memory_order_acquire);
        uint32_t read = g_queue.read.load(std::memory_order_acquire);
        *itemsUsed = int((write - read) & (size - 1));
    }
    if (ringItems) *ringItems = int(size);
    if (heldBytes) *heldBytes = g_progress.heldBytes.load(std::memory_order_relaxed);
    if (holdLimit) *holdLimit = kLogSortHoldLimit;
}

int64_t logGetDroppedCount() { return g_dropped.load(std::memory_order_relaxed); }

void logSetRotateBytes(int64_t bytes) { g_rotateBytes.store(bytes > 0 ? bytes : kLogRotateBytes, std::memory_order_relaxed); }
