// Pig archives: the reader, the pig set, entry reads with the shared inflate stream and the
// one-entry unpack cache, and the table of entry handles with its idle sweep.
#include "file/pig.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/sharedmem.h"
#include "file/file.h"
#include "file/hog.h"
#include "net/endian.h"
#include "file/fileops.h"
#include "net/crypt.h"
#include "platform/fs.h"
#include "system/crash.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"

namespace {

// The limit is inclusive: an entry that unpacks to exactly 100000 bytes goes through the
// per-thread scratch and is forgotten, while one of 100001 bytes gets its own block that
// pigReadEntryBytes hands to the unpack cache after a partial read.
constexpr int kUnpackScratchLimit = 100000;   // unpacks up to this size are not kept
constexpr int kRandomPackedChunk = 4096;
constexpr int kRandomSkipScratch = 16384;
constexpr int kGetcWindow = 4096;
// Deflate cannot expand by more than about 1,032 to 1: a packed entry that claims more is
// damaged, and is refused before its claimed size is allocated.
constexpr uint64_t kInflateMaxRatio = 1032;
// Added on top of the ratio so that very short streams are not refused. A packed size of 10 allows
// up to 10 * 1032 + 64 = 10384 unpacked bytes; a header that claims 10385 is turned down.
constexpr uint64_t kInflateSlack = 64;
constexpr int kLm2HeaderSize = 29;
// A space-separated word list. pigGetHeaderData compares whole words by length as well as letters,
// so keep exactly one space between entries and the leading dot on each.
constexpr char kHeaderDataExtensions[] = ".anm .geo .geolm .lgeo .bgeo .texture .anim .lm2";
constexpr char kSharedStringPoolPrefix[] = "PIG_SP_";
constexpr char kSharedHeaderPoolPrefix[] = "PIG_DP_";
constexpr char kPiggsFolder[] = "/piggs/";
// PigFileReadChecked returns this like an error code, but callers treat it apart: PigFileRead
// passes it back without ending the program, and the set loaders drop the archive and go on with
// the next.
constexpr int kNoHogReader = -2;   // internal: a hog found while no hog reader is installed

// Archives removed from the folder on the first search of the process.
constexpr const char* kObsoleteArchives[] = {
    "_unrefed_assets.pigg", "unrefed_assets.pigg", "texgui2.pigg", "texplayers2.pigg",
    "playerFemHuge.pigg", "playerMale.pigg", "soundvmusic1.pigg", "soundvmusic2.pigg",
    "soundvmusic3.pigg", "soundvmusic4.pigg", "soundvmusic5.pigg", "soundvmusic6.pigg",
    "soundvmusic7.pigg", "soundv3.pigg", "soundv4.pigg", "soundv5.pigg", "soundv6.pigg",
};
// Staged-download archives, obsolete once the full data is present.
constexpr const char* kStagedArchives[] = {
    "stage1b.pigg", "stage1c.pigg", "stage1d.pigg", "stage1e.pigg", "stage1f.pigg",
    "stage2a.pigg", "stage2b.pigg", "stage2c.pigg", "stage3a.pigg", "stage3b.pigg",
    "stage3d.pigg", "stage3e.pigg", "stage3f.pigg", "stage3g.pigg",
};
constexpr const char* kFullDataMarkers[] = {"sound.pigg", "soundMusic.pigg", "texGui.pigg"};
constexpr const char* kStagedDataMarkers[] = {"vezaro_Devo_01_01.pigg", "server_bin.pigg",
                                              "server_db.pigg"};

// Built on first use, so it can be taken before this file's other globals are ready. It must be
// recursive: PigSetAddNew holds it while calling PigSetFindByName and PigFileReadChecked, and both
// take it again. Where the inflate lock is needed too, this one is taken first.
std::recursive_mutex& pigLock() {
    static std::recursive_mutex lock;
    return lock;
}
// Guards the handle table and the buffer fields of each handle. Code holding it does no archive
// reads, so the idle sweep does not wait on disk or on inflate.
std::mutex g_handleLock;
// Held for a whole inflate run, because there is one z_stream for the process. pigPrepareEntry and
// pigGetHeaderData reach it without the pig lock, so the pig lock alone would not protect the
// stream.
std::mutex g_inflateLock;

std::atomic<const PigHogReader*> g_hogReader{nullptr};
std::atomic<int (*)(const char*)> g_archiveFilter{nullptr};
std::atomic<bool> g_disabled{false};
std::atomic<bool> g_loaded{false};
// Separate from g_loaded so that destroying and reloading the set does not repeat the clean-up of
// old archives. Only PigSetResetForTests clears it.
bool g_searchedOnce = false;
PigFile** g_pigSet = nullptr;

// Holds the last large entry that was unpacked for a partial read. The key is an address plus an
// index: pig entries use their header's address with index 0, and other callers of
// pigReadEntryBytes choose their own pair. The cache owns bytes, which come from malloc.
struct UnpackCache {
    const void* keyObject = nullptr;
    int keyIndex = 0;
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
};
UnpackCache g_unpackCache;   // under the pig lock

// Tells a short read caused by a failed allocation from one caused by bad data, since
// pigReadEntryBytes returns 0 for both. It is per thread and cleared at the start of each
// pigReadEntryBytes call, so it describes only the latest one; readFailed picks its message from
// it.
struct ReadFailure {
    bool memory = false;
    uint32_t packSize = 0;
    uint32_t size = 0;
};
thread_local ReadFailure tlsReadFailure;


const PigHogReader* hogReader() {
    return pigHogReader();
}

// Whether a packed entry can unpack to its size at all: checked before a buffer of that size is
// made for it, since the size comes from the archive.
bool unpackedSizePossible(uint32_t size, uint32_t packSize) {
    // The product is taken in 64 bits, since a packed size above about 4 million times 1032 no
    // longer fits in 32. A packSize of 0 means the entry is stored plain, so there is no ratio to
    // test.
    return !packSize || size <= static_cast<uint64_t>(packSize) * kInflateMaxRatio + kInflateSlack;
}

// ---- Inflate through the one shared stream ----

struct SharedInflate {
    z_stream stream{};
    bool ready = false;
    // The first call initialises the stream and later ones only reset it, which keeps zlib's
    // allocations. If inflateInit fails, ready stays false and the next caller tries again. Call
    // it with g_inflateLock held and keep the lock until the returned stream is finished with.
    z_stream* reset() {
        if (!ready) {
            ready = inflateInit(&stream) == Z_OK;
            return ready ? &stream : nullptr;
        }
        return inflateReset(&stream) == Z_OK ? &stream : nullptr;
    }
};
SharedInflate g_inflate;   // under g_inflateLock

// Exactly size bytes from the packed stream into out.
bool inflateWhole(const uint8_t* packed, uint32_t packSize, uint8_t* out, uint32_t size) {
    std::lock_guard<std::mutex> hold(g_inflateLock);
    z_stream* z = g_inflate.reset();
    if (!z) return false;
    z->next_in = const_cast<uint8_t*>(packed);
    z->avail_in = packSize;
    z->next_out = out;
    z->avail_out = size;
    int ret = inflate(z, Z_FINISH);
    // Z_OK and Z_BUF_ERROR are let through because the byte count decides: a stream that has
    // filled out without reaching its end marker still gave all the bytes asked for. inflateReset
    // zeroes total_out, so the count covers this run only.
    if (ret != Z_STREAM_END && ret != Z_OK && ret != Z_BUF_ERROR) return false;
    return z->total_out == size;
}

// Inflates from the file's current position until position + count unpacked bytes exist,
// keeping only the range.
bool inflateRange(FileWrapper* file, uint32_t packSize, uint8_t* buffer, uint32_t position,
                  uint32_t count) {
    // The caller must also hold the pig lock and have placed the file at the entry's packed bytes,
    // because x_fread below moves a position shared by all readers of the archive.
    // pigReadEntryBytes does both.
    std::lock_guard<std::mutex> hold(g_inflateLock);
    z_stream* z = g_inflate.reset();
    if (!z) return false;
    // A reset keeps the last run's input pointer, which pointed into that run's stack.
    z->next_in = nullptr;
    z->avail_in = 0;
    uint8_t in[kRandomPackedChunk];
    uint8_t scratch[kRandomSkipScratch];
    // Deflate data cannot be entered in the middle, so everything before position is inflated and
    // thrown away. For position 20000 and count 100, want is 20100: 16384 and then 3616 bytes go
    // to scratch, and the last 100 go to buffer.
    uint64_t produced = 0, want = static_cast<uint64_t>(position) + count;
    uint32_t packedLeft = packSize;
    while (produced < want) {
        if (z->avail_in == 0) {
            uint32_t n = packedLeft < sizeof in ? packedLeft : static_cast<uint32_t>(sizeof in);
            // The packed bytes ran out before the range was complete, so the entry is shorter than
            // its header claims.
            if (n == 0) return false;
            if (x_fread(in, 1, n, file) != n) return false;
            packedLeft -= n;
            z->next_in = in;
            z->avail_in = n;
        }
        uint32_t room;
        if (produced < position) {
            uint64_t skip = position - produced;
            // Room is capped at the bytes still to skip, so a pass never runs over the boundary at
            // position: scratch receives only skipped bytes and buffer receives only wanted ones.
            room = skip < sizeof scratch ? static_cast<uint32_t>(skip) : static_cast<uint32_t>(sizeof scratch);
            z->next_out = scratch;
        } else {
            room = static_cast<uint32_t>(want - produced);
            z->next_out = buffer + (produced - position);
        }
        z->avail_out = room;
        int ret = inflate(z, Z_NO_FLUSH);
        // Counted from the room actually used rather than from total_out, and before ret is looked
        // at, so that bytes delivered together with Z_STREAM_END are included in the final test.
        produced += room - z->avail_out;
        if (ret == Z_STREAM_END) break;
        if (ret != Z_OK && ret != Z_BUF_ERROR) return false;
    }
    return produced >= want;
}

// A reusable per-thread area for packed bytes and small unpacks.
uint8_t* threadScratch(size_t bytes, int which) {
    // Two areas, because a partial read needs the packed bytes (0) and the unpacked entry (1) at
    // the same time. They only grow. A returned pointer holds until the same thread asks for the
    // same area with a larger size, so it must not be kept across reads.
    thread_local std::vector<uint8_t> areas[2];
    if (areas[which].size() < bytes) areas[which].resize(bytes);
    return areas[which].data();
}

// ---- Archive errors ----

// The last archive error, for crash reports: its message (a literal) and number, kept apart so
// that readers on several threads never tear a text the crash filter reads.
std::atomic<const char*> g_lastErrorMessage{nullptr};
std::atomic<int> g_lastErrorNumber{0};
char g_lastErrorText[256];

// Runs as the crash hook. The acquire load pairs with the release store in noteArchiveError, so a
// message seen here comes with a number at least as new. The text is formatted into a static
// buffer and nothing is allocated.
const char* lastArchiveError() {
    const char* message = g_lastErrorMessage.load(std::memory_order_acquire);
    if (!message) return "";
    bufPrintf(g_lastErrorText, sizeof g_lastErrorText, "%s%d", message, g_lastErrorNumber.load());
    return g_lastErrorText;
}

// The number is stored before the message, whose release store publishes both. Only the pointer is
// kept, so message must outlive any later crash report: string literals do, and the local array
// that readFailed passes does because pigFatal does not return.
void noteArchiveError(const char* message, int number) {
    g_lastErrorNumber.store(number);
    g_lastErrorMessage.store(message, std::memory_order_release);
    crashSetArchiveErrorHook(&lastArchiveError);
}

[[noreturn]] void pigFatal(const char* path, int code, const char* message, int number) {
    noteArchiveError(message, number);
    char text[1024];
    bufPrintf(text, sizeof text, "%s: %s%d", path ? path : "", message, number);
    consolePrintf("%s\n", text);
    // The code only selects the advice shown under the message: the out-of-memory text for
    // kPigErrOutOfMemory, the corrupt-archive text for anything else, including the 0 that
    // readFailed passes.
    FatalErrorf("%s\n\n%s", text, code == kPigErrOutOfMemory ? kPigOutOfMemoryAdvice : kPigCorruptAdvice);
}

// Returns code unchanged so a caller can record the error and return in one statement. error may
// be null; the note for crash reports is made either way.
int fail(PigArchiveError* error, int code, const char* message, int number) {
    noteArchiveError(message, number);
    if (error) *error = {code, message, number};
    return code;
}

// Empties a half-read archive but keeps its filename. The name is detached first because
// PigFileDestroy would free it, and put back afterwards, so a later PigFileDestroy still owns and
// frees it.
void clearArchive(PigFile* pig) {
    char* keep = pig->filename;
    pig->filename = nullptr;
    PigFileDestroy(pig);
    pig->filename = keep;
}

// Drops the unpack cache when it belongs to one of these headers.
void forgetCachedEntry(const PigFileHeader* headers, uint32_t count) {
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    auto* key = static_cast<const PigFileHeader*>(g_unpackCache.keyObject);
    // The key is compared by address against the header array. With headers at H and a count of 3,
    // keys H, H+1 and H+2 match and H+3 does not. A null header array, as in an archive that was
    // never read, matches nothing.
    if (key && headers && key >= headers && key < headers + count) {
        std::free(g_unpackCache.bytes);
        g_unpackCache = {};
    }
}

std::string joinPath(const char* a, const char* b) {
    return std::string(a) + b;
}

}  // namespace

// ---- Locks ----

void pigLockInit() {
    pigLock();
}
void pigLockEnter() {
    pigLock().lock();
}
void pigLockLeave() {
    pigLock().unlock();
}

// Hog calls go to whichever reader is installed at that moment, so a reader has to stay in place
// while any PigFile still has an open hog. With none installed, hogs answer as if empty: no files,
// size 0, index -1.
void pigSetHogReader(const PigHogReader* reader) {
    g_hogReader.store(reader, std::memory_order_release);
}

bool pigUnpackedSizePossible(uint32_t size, uint32_t packSize) {
    return unpackedSizePossible(size, packSize);
}

const PigHogReader* pigHogReader() { return g_hogReader.load(std::memory_order_acquire); }

// The exchange succeeds only while the pointer is still null, so a default reader cannot replace
// one installed earlier, even when two threads race. Returns whether reader was the one installed.
bool pigSetHogReaderIfNone(const PigHogReader* reader) {
    const PigHogReader* none = nullptr;
    return g_hogReader.compare_exchange_strong(none, reader, std::memory_order_acq_rel);
}

// ---- One archive ----

void PigFileInit(PigFile* pig) {
    *pig = {};
    pig->flag = kPigHeaderFlag;
    pig->creatorVersion = kPigVersion;
    pig->requiredReadVersion = kPigVersion;
    pig->archiveHeaderSize = kPigArchiveHeaderSize;
    pig->fileHeaderSize = kPigFileHeaderSize;
    dataPoolInit(&pig->stringPool);
    dataPoolInit(&pig->headerDataPool);
    pig->stringPool.id = kPigStringPoolFlag;
    pig->headerDataPool.id = kPigHeaderDataPoolFlag;
}

PigFile* PigFileCreate() {
    auto* pig = static_cast<PigFile*>(std::calloc(1, sizeof(PigFile)));
    PigFileInit(pig);
    return pig;
}

// Releases what the archive owns and returns the struct to its freshly created state, so it can be
// read into again. The struct itself stays allocated; destroyPig also frees that.
void PigFileDestroy(PigFile* pig) {
    if (!pig) return;
    if (pig->hog && hogReader()) hogReader()->destroy(pig->hog);
    // This has to come before the headers are freed. The cache is keyed by header address, and a
    // later archive whose headers land at the same address could otherwise match a stale entry and
    // be given the wrong bytes.
    forgetCachedEntry(pig->fileHeaders, pig->count);
    std::free(pig->fileHeaders);
    std::free(pig->filename);
    if (pig->file) x_fclose(pig->file);
    dataPoolDestroy(&pig->stringPool);
    dataPoolDestroy(&pig->headerDataPool);
    PigFileInit(pig);
}

namespace {

// Reads the entry headers from the file's current position and leaves it just after them, where
// the pools begin. On failure it sets *result and returns false, leaving whatever was allocated in
// pig for clearArchive to release.
bool readHeaders(PigFile* pig, FileWrapper* file, int64_t archiveLength, PigArchiveError* error,
                 int* result) {
    uint32_t stride = pig->fileHeaderSize;
    uint64_t needed = static_cast<uint64_t>(pig->count) * (stride ? stride : 1);
    // Checked before anything is allocated, because count comes straight from the archive. A count
    // of 1000000 with 48-byte headers needs 48000000 bytes left in the file, or the archive is
    // refused as short.
    if (static_cast<int64_t>(needed) > archiveLength - x_ftell(file)) {
        *result = fail(error, kPigErrShortRead, "Couldn't read all of the required data from a Pig file", -1);
        return false;
    }
    pig->fileHeaders = static_cast<PigFileHeader*>(std::calloc(pig->count ? pig->count : 1, sizeof(PigFileHeader)));
    // Archives may use a header stride other than this reader's. A shorter header leaves the
    // missing tail as zeros from the initialiser of one; a longer one is read up to the known part
    // and the rest is skipped. Only the matching stride is read in a single block.
    uint32_t take = stride < kPigFileHeaderSize ? stride : kPigFileHeaderSize;
    std::vector<uint8_t> raw;
    if (stride == kPigFileHeaderSize) {
        raw.resize(static_cast<size_t>(pig->count) * kPigFileHeaderSize);
        if (x_fread(raw.data(), 1, raw.size(), file) != raw.size()) {
            *result = fail(error, kPigErrShortRead, "Couldn't read all of the required data from a Pig file", -1);
            return false;
        }
    }
    for (uint32_t i = 0; i < pig->count; ++i) {
        uint8_t one[kPigFileHeaderSize] = {};
        const uint8_t* h = one;
        if (stride == kPigFileHeaderSize) {
            h = raw.data() + static_cast<size_t>(i) * kPigFileHeaderSize;
        } else {
            if (x_fread(one, 1, take, file) != take) {
                *result = fail(error, kPigErrShortRead, "Couldn't read all of the required data from a Pig file", -1);
                return false;
            }
            if (stride > kPigFileHeaderSize) x_fseek(file, stride - kPigFileHeaderSize, SEEK_CUR);
        }
        PigFileHeader& out = pig->fileHeaders[i];
        // Fields are decoded from little-endian bytes one at a time, so the result depends neither
        // on the host's byte order nor on how the struct is padded.
        out.flag = endianReadLe32(h);
        out.nameId = static_cast<int32_t>(endianReadLe32(h + 4));
        out.size = endianReadLe32(h + 8);
        out.timestamp = endianReadLe32(h + 12);
        out.offset = endianReadLe32(h + 16);
        out.reserved = endianReadLe32(h + 20);
        out.headerDataId = static_cast<int32_t>(endianReadLe32(h + 24));
        for (int w = 0; w < 4; ++w) out.checksum[w] = endianReadLe32(h + 28 + 4 * w);
        out.packSize = endianReadLe32(h + 44);
    }
    for (uint32_t i = 0; i < pig->count; ++i) {
        const PigFileHeader& h = pig->fileHeaders[i];
        if (h.flag != kPigFileHeaderFlag) {
            *result = fail(error, kPigErrHeaderFlag, "Bad flag on fileheader #", static_cast<int>(i));
            return false;
        }
        if (h.nameId < 0) {
            *result = fail(error, kPigErrHeaderRange, "Bad name id", static_cast<int>(i));
            return false;
        }
        uint64_t stored = h.packSize ? h.packSize : h.size;
        // Added in 64 bits so that a large offset cannot wrap: offset 0xFFFFFFF0 plus 0x20 stored
        // bytes gives 0x100000010, which is past the end, where a 32-bit sum would give 0x10. The
        // stored length is packSize for packed entries and size for plain ones.
        if (static_cast<uint64_t>(h.offset) + stored > static_cast<uint64_t>(archiveLength)) {
            *result = fail(error, kPigErrHeaderRange,
                           "Fileheader extends past end of .pigg, probably corrupt .pigg file!  #",
                           static_cast<int>(i));
            return false;
        }
    }
    return true;
}

// Both pools, attached from shared memory under those names while it is on (null names: read
// from the file whatever the mode).
bool readPools(PigFile* pig, FileWrapper* file, const char* spName, const char* dpName,
               PigArchiveError* error, int* result) {
    auto readOne = [file](const char* name, DataPool* pool) {
        dataPoolDestroy(pool);
        return name ? dataPoolReadShared(name, file, pool) : dataPoolRead(file, pool);
    };
    // The string pool is read first because the header-data pool follows it in the file. Each pool
    // is destroyed before it is filled, which also lets PigFileReadChecked call this a second time
    // on the same archive.
    if (readOne(spName, &pig->stringPool) < 0) {
        *result = fail(error, kPigErrStringPool, "string Datapool error", -1);
        return false;
    }
    if (readOne(dpName, &pig->headerDataPool) < 0) {
        *result = fail(error, kPigErrHeaderPool, "header Datapool error", -1);
        return false;
    }
    return true;
}

// On success pig->hog is owned by pig and released through the reader's destroy in PigFileDestroy.
// If the reader fails without giving a code, kPigErrOpen stands in, so a failure never comes back
// as 0.
int readHog(PigFile* pig, const char* path, PigArchiveError* error) {
    const PigHogReader* reader = hogReader();
    if (!reader) return fail(error, kNoHogReader, "Hog archives cannot be read yet: ", -1);
    int result = 0;
    HogFile* hog = reader->open(path, &result);
    if (!hog) return fail(error, result ? result : kPigErrOpen, "Error opening hog file", result);
    pig->hog = hog;
    return 0;
}

}  // namespace

// Returns 0 or an error code, with details in error when it is not null. pig must have been
// initialised, because its old contents are destroyed first. For the same reason name must not
// point at pig's own filename, which is freed before name is read.
int PigFileReadChecked(PigFile* pig, const char* name, PigArchiveError* error) {
    if (error) *error = {0, "", 0};
    PigFileDestroy(pig);
    if (!name || !name[0]) return fail(error, kPigErrOpen, "Error opening pig file", -1);
    if (nocase::endsWith(name, ".hogg")) {
        pig->filename = strdup(name);
        return readHog(pig, name, error);
    }
    std::string chosen = name;
    if (!fileExists(chosen.c_str())) {
        // The extensions are tried only when the name as given does not exist, and ".pig" wins
        // over ".pigg". The name "sound" finds "sound.pig" if it is there, else "sound.pigg".
        for (const char* ext : {".pig", ".pigg"}) {
            std::string tried = chosen + ext;
            if (fileExists(tried.c_str())) {
                chosen = tried;
                break;
            }
        }
    }
    char located[kFileDiskPathSize];
    if (!fileLocateWrite(chosen.c_str(), located, sizeof located))
        return fail(error, kPigErrOpen, "Error opening pig file", -1);
    pig->filename = strdup(located);
    FileWrapper* file = x_fopen(located, "rb~");
    if (!file) return fail(error, kPigErrOpen, "Error opening pig file", -1);
    int64_t archiveLength = fileSize64(located);
    if (archiveLength < 0) {
        x_fclose(file);
        return fail(error, kPigErrOpen, "Error statting pig file", -1);
    }

    std::lock_guard<std::recursive_mutex> hold(pigLock());
    uint8_t head[kPigArchiveHeaderSize];
    int result = 0;
    if (x_fread(head, 1, sizeof head, file) != sizeof head) {
        x_fclose(file);
        return fail(error, kPigErrShortRead, "Couldn't read all of the required data from a Pig file", -1);
    }
    pig->flag = endianReadLe32(head);
    // The extension test above catches only names ending in .hogg. Here the first word of the file
    // decides, so a hog under another name is still handed to the hog reader, after this file
    // handle has been closed.
    if (pig->flag == kPigHogMagic) {
        x_fclose(file);
        return readHog(pig, located, error);
    }
    // From here pig owns the file, so later failures must not close it themselves: clearArchive
    // does it through PigFileDestroy. The earlier exits close it by hand because pig does not hold
    // it yet.
    pig->file = file;
    if (pig->flag != kPigHeaderFlag) {
        result = fail(error, kPigErrNotPig, "Bad flag on file - not a Pig file", -1);
    } else {
        pig->creatorVersion = endianReadLe16(head + 4);
        pig->requiredReadVersion = endianReadLe16(head + 6);
        pig->archiveHeaderSize = endianReadLe16(head + 8);
        pig->fileHeaderSize = endianReadLe16(head + 10);
        pig->count = endianReadLe32(head + 12);
        if (pig->requiredReadVersion > kPigVersion)
            result = fail(error, kPigErrTooNew, "Pig file too new of a version ", pig->requiredReadVersion);
    }
    // An archive header longer than the one known here is skipped to its end, so that the entry
    // headers are read from where the archive says they start.
    if (!result && pig->archiveHeaderSize > kPigArchiveHeaderSize)
        x_fseek(file, pig->archiveHeaderSize - kPigArchiveHeaderSize, SEEK_CUR);
    if (!result && readHeaders(pig, file, archiveLength, error, &result)) {
        // Remembered so that the pools can be read a second time from the same place if the shared
        // copies turn out not to match this archive.
        int64_t poolsAt = x_ftell(file);
        std::string spName = joinPath(kSharedStringPoolPrefix, located);
        std::string dpName = joinPath(kSharedHeaderPoolPrefix, located);
        bool pooled = readPools(pig, file, spName.c_str(), dpName.c_str(), error, &result);
        if (pooled && pig->stringPool.count != static_cast<int32_t>(pig->count)) {
            // Names that do not match the entries may be pools published for another state
            // of this archive: nothing shared is trusted any more, and both pools are read
            // again from the file.
            sharedMemorySetMode(kSharedMemoryOff);
            x_fseek(file, poolsAt, SEEK_SET);
            pooled = readPools(pig, file, nullptr, nullptr, error, &result);
        }
        if (pooled && pig->stringPool.id != kPigStringPoolFlag)
            result = fail(error, kPigErrStringPoolFlag, "Bad flag on String Pool", -1);
        else if (pooled && pig->headerDataPool.id != kPigHeaderDataPoolFlag)
            result = fail(error, kPigErrHeaderPoolFlag, "Bad flag on Header Data Pool", -1);
    }
    if (result) clearArchive(pig);
    return result;
}

// The variant for callers that cannot go on without the archive: a failure ends the program with
// the recorded error. The missing hog reader is the one non-zero result that is returned instead.
int PigFileRead(PigFile* pig, const char* name) {
    PigArchiveError error{};
    int result = PigFileReadChecked(pig, name, &error);
    if (result && result != kNoHogReader) pigFatal(name, error.code, error.message, error.number);
    return result;
}

const char* PigFileGetPath(const PigFile* pig) {
    if (pig->hog && hogReader()) return hogReader()->path(pig->hog);
    return pig->filename;
}

int PigFileGetHeadSize(const PigFile* pig) {
    return kPigHeadSizeFixed + kPigFileHeaderSize * static_cast<int>(pig->count) +
           pig->stringPool.byteSize + pig->headerDataPool.byteSize;
}

// ---- Entry queries ----

namespace {

// Gives null for hogs, for an archive with no headers and for an index out of range, so the
// queries below can turn a bad index into 0 or null without tests of their own.
const PigFileHeader* headerAt(const PigFile* pig, int index) {
    if (pig->hog || !pig->fileHeaders || index < 0 || static_cast<uint32_t>(index) >= pig->count)
        return nullptr;
    return &pig->fileHeaders[index];
}

// The header-data block of a pig entry; a block longer than its entry is not trusted.
const uint8_t* pigHeaderBlock(const PigFile* pig, const PigFileHeader* h, uint32_t* length) {
    *length = 0;
    if (!h || h->headerDataId < 0) return nullptr;
    uint32_t n = 0;
    const uint8_t* block = dataPoolGetItemAndLength(&pig->headerDataPool, h->headerDataId, &n);
    if (!block || n > h->size) return nullptr;
    *length = n;
    return block;
}

}  // namespace

int PigFileGetNumFiles(const PigFile* pig) {
    if (pig->hog) return hogReader() ? hogReader()->numFiles(pig->hog) : 0;
    return static_cast<int>(pig->count);
}

const char* PigFileGetFileName(const PigFile* pig, int index) {
    if (pig->hog) return hogReader() ? hogReader()->fileName(pig->hog, index) : nullptr;
    const PigFileHeader* h = headerAt(pig, index);
    if (!h) return nullptr;
    return reinterpret_cast<const char*>(dataPoolGetItem(&pig->stringPool, h->nameId));
}

uint32_t PigFileGetFileSize(const PigFile* pig, int index) {
    if (pig->hog) {
        uint32_t size = 0;
        if (hogReader()) hogReader()->fileSize(pig->hog, index, &size, nullptr);
        return size;
    }
    const PigFileHeader* h = headerAt(pig, index);
    return h ? h->size : 0;
}

// Zero means the entry is stored plain. PigFileIsZipped and the handle reads rely on this to
// choose between reading a range directly and unpacking.
uint32_t PigFileGetZippedFileSize(const PigFile* pig, int index) {
    if (pig->hog) {
        uint32_t packed = 0;
        if (hogReader()) hogReader()->fileSize(pig->hog, index, nullptr, &packed);
        return packed;
    }
    const PigFileHeader* h = headerAt(pig, index);
    return h ? h->packSize : 0;
}

bool PigFileIsZipped(const PigFile* pig, int index) {
    return PigFileGetZippedFileSize(pig, index) != 0;
}

uint32_t PigFileGetFileTimestamp(const PigFile* pig, int index) {
    if (pig->hog) return hogReader() ? hogReader()->timestamp(pig->hog, index) : 0;
    const PigFileHeader* h = headerAt(pig, index);
    return h ? h->timestamp : 0;
}

void PigFileGetChecksum(const PigFile* pig, int index, uint32_t checksum[4]) {
    // Cleared first because a hog supplies only one checksum word. The other three words, or all
    // four for a bad index, are then defined zeros.
    std::memset(checksum, 0, 4 * sizeof(uint32_t));
    if (pig->hog) {
        if (hogReader()) checksum[0] = hogReader()->checksum(pig->hog, index);
        return;
    }
    if (const PigFileHeader* h = headerAt(pig, index)) std::memcpy(checksum, h->checksum, sizeof h->checksum);
}

const uint8_t* PigFileGetHeaderData(const PigFile* pig, int index, uint32_t* length) {
    uint32_t n = 0;
    const uint8_t* block = nullptr;
    if (pig->hog) {
        if (hogReader()) block = hogReader()->headerData(pig->hog, index, &n);
    } else {
        block = pigHeaderBlock(pig, headerAt(pig, index), &n);
    }
    if (length) *length = block ? n : 0;
    return block;
}

bool PigFileIsSpecialFile(const PigFile* pig, int index) {
    return pig->hog && hogReader() && hogReader()->isSpecialFile(pig->hog, index);
}

// Works on a copy with slashes made uniform, so "a\b//c" finds "a/b/c". Names longer than
// kPigMaxNameLength are cut before the search. PigFileFindIndex does no such clean-up, so callers
// that go to it directly must pass the name in stored form.
const PigFileHeader* PigFileFindHeader(PigFile* pig, const char* name) {
    if (!name || pig->hog) return nullptr;
    char copy[kPigMaxNameLength + 1];
    std::strncpy(copy, name, kPigMaxNameLength);
    copy[kPigMaxNameLength] = 0;
    forwardSlashes(copy);
    collapseDoubleSlashes(copy);
    int index = PigFileFindIndex(pig, copy);
    return index >= 0 ? &pig->fileHeaders[index] : nullptr;
}

int PigFileFindIndex(PigFile* pig, const char* name) {
    if (pig->hog) return hogReader() ? hogReader()->find(pig->hog, name) : -1;
    // The search goes from name to string-pool index, and then from that to the entry carrying it
    // as nameId. The usual case, where both numbers are equal, costs one comparison. The result is
    // an entry index, which need not equal the string index.
    int item = dataPoolFindIndex(&pig->stringPool, name);
    if (item < 0) return -1;
    // The writer gives entry i name i; other archives are searched.
    if (static_cast<uint32_t>(item) < pig->count && pig->fileHeaders[item].nameId == item) return item;
    for (uint32_t i = 0; i < pig->count; ++i)
        if (pig->fileHeaders[i].nameId == item) return static_cast<int>(i);
    return -1;
}

// ---- Reading entry bytes ----

uint32_t pigReadEntryBytes(FileWrapper* file, const void* keyObject, int keyIndex, void* buffer,
                           uint32_t position, uint32_t count, uint64_t dataOffset, uint32_t size,
                           uint32_t packSize, bool random) {
    tlsReadFailure = {};
    if (!file || !buffer) return 0;
    // Written as a subtraction so that position + count cannot wrap. For size 100 and position 90,
    // a count of 20 is refused because only 10 bytes are left. The range is not clipped: the
    // result is either count or 0.
    if (position > size || count > size - position) return 0;
    if (count == 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    // Covers the shared file position, the unpack cache and the scratch use below as one step, so
    // one reader cannot move the file or free the cached block while another is copying.
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    if (!packSize) return x_freadAt(out, count, file, static_cast<int64_t>(dataOffset + position)) == count ? count : 0;
    // The size is part of the match along with the key. A hit serves any range of the entry with a
    // memcpy and touches neither the file nor the inflate stream.
    if (g_unpackCache.bytes && g_unpackCache.keyObject == keyObject && g_unpackCache.keyIndex == keyIndex &&
        g_unpackCache.size == size) {
        std::memcpy(out, g_unpackCache.bytes + position, count);
        return count;
    }
    if (!unpackedSizePossible(size, packSize)) return 0;
    // Random mode inflates only as far as the end of the range and keeps nothing, trading repeated
    // inflating for memory. The cache was already consulted above, so an entry that happens to be
    // there is still served from it.
    if (random) {
        if (x_fseek(file, static_cast<int64_t>(dataOffset), SEEK_SET) != 0) return 0;
        return inflateRange(file, packSize, out, position, count) ? count : 0;
    }

    uint8_t* packed = threadScratch(packSize, 0);
    if (x_freadAt(packed, packSize, file, static_cast<int64_t>(dataOffset)) != packSize) return 0;
    // A request for the whole entry is unpacked straight into the caller's buffer and does not
    // disturb the cache, since the caller then has all of it.
    if (position == 0 && count == size) return inflateWhole(packed, packSize, out, size) ? count : 0;
    bool keep = size > static_cast<uint32_t>(kUnpackScratchLimit);
    uint8_t* whole = keep ? static_cast<uint8_t*>(std::malloc(size)) : threadScratch(size, 1);
    if (!whole) {
        tlsReadFailure = {true, packSize, size};
        return 0;
    }
    if (!inflateWhole(packed, packSize, whole, size)) {
        if (keep) std::free(whole);
        return 0;
    }
    std::memcpy(out, whole + position, count);
    if (keep) {
        std::free(g_unpackCache.bytes);
        // The block passes to the cache, which frees the previous one first. Take a 300000-byte
        // entry read in two 4096-byte parts: the first read unpacks all of it and leaves it here,
        // and the second is a plain copy.
        g_unpackCache = {keyObject, keyIndex, size, whole};
    }
    return count;
}

uint32_t pigReadEntryByHeader(PigFile* pig, const PigFileHeader* header, void* buffer,
                              uint32_t position, uint32_t count, bool random) {
    if (!pig || !header || !pig->file) return 0;
    return pigReadEntryBytes(pig->file, header, 0, buffer, position, count, header->offset,
                             header->size, header->packSize, random);
}

// Returns a malloc'd block that the caller frees, or null when the name is not found. For pig
// entries a zero byte follows the data, so text can be used as a C string; it is not counted in
// *size. Damaged data ends the program instead of returning null.
uint8_t* PigFileExtract(PigFile* pig, const char* name, uint32_t* size) {
    if (size) *size = 0;
    if (pig->hog) {
        const PigHogReader* reader = hogReader();
        int index = reader ? reader->find(pig->hog, name) : -1;
        return index >= 0 ? reader->extract(pig->hog, index, size) : nullptr;
    }
    const PigFileHeader* h = PigFileFindHeader(pig, name);
    if (!h || !pig->file) return nullptr;
    if (!unpackedSizePossible(h->size, h->packSize))
        pigFatal(pig->filename, kPigErrReadBytes, "Read wrong number of bytes", 0);
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(h->size) + 1));
    if (!out) pigFatal(pig->filename, kPigErrOutOfMemory, "Failed to allocate memory", static_cast<int>(h->size));
    uint32_t got = h->size ? pigReadEntryByHeader(pig, h, out, 0, h->size, false) : 0;
    if (got != h->size) pigFatal(pig->filename, kPigErrReadBytes, "Read wrong number of bytes", static_cast<int>(got));
    out[h->size] = 0;
    if (size) *size = h->size;
    return out;
}

// Hands out the stored deflate bytes without unpacking them, so *size is the packed length. Null
// for an entry stored plain as well as for one not found, so a caller must be ready to use
// PigFileExtract instead.
uint8_t* PigFileExtractPacked(PigFile* pig, const char* name, uint32_t* size) {
    if (size) *size = 0;
    const PigFileHeader* h = PigFileFindHeader(pig, name);
    if (!h || !h->packSize || !pig->file) return nullptr;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(h->packSize) + 1));
    size_t got = 0;
    {
        // Seek and read must happen under one hold of the lock: another reader moving the file
        // between them would make this read start in the wrong place.
        std::lock_guard<std::recursive_mutex> hold(pigLock());
        if (x_fseek(pig->file, h->offset, SEEK_SET) == 0) got = x_fread(out, 1, h->packSize, pig->file);
    }
    if (got != h->packSize) pigFatal(pig->filename, kPigErrReadBytes, "Read wrong number of bytes", static_cast<int>(got));
    out[h->packSize] = 0;
    if (size) *size = h->packSize;
    return out;
}

namespace {

void md5Of(const uint8_t* bytes, uint32_t length, uint8_t digest[16]) {
    // An empty entry has an all-zero digest here, not the MD5 of no data. pigPrepareEntry and
    // PigFileVerifyChecksums both come through this function, so they agree on it.
    if (length == 0) {
        std::memset(digest, 0, 16);
        return;
    }
    cryptMD5Init();
    cryptMD5Update(bytes, length);
    cryptMD5Final(digest);
}

}  // namespace

// Unpacks each entry whole and compares its digest with the header, stopping at the first failure.
// Hogs are not checked here and give true. A claimed size that cannot be real leaves data empty,
// which is reported as a read error.
bool PigFileVerifyChecksums(PigFile* pig) {
    if (pig->hog) return true;
    for (uint32_t i = 0; i < pig->count; ++i) {
        const PigFileHeader* h = &pig->fileHeaders[i];
        const char* name = PigFileGetFileName(pig, static_cast<int>(i));
        std::vector<uint8_t> data(unpackedSizePossible(h->size, h->packSize) ? h->size : 0);
        if (h->size && (data.empty() || pigReadEntryByHeader(pig, h, data.data(), 0, h->size, false) != h->size)) {
            consolePrintf("File read error for %s in %s\n", name ? name : "", pig->filename);
            return false;
        }
        uint8_t digest[16];
        md5Of(data.data(), h->size, digest);
        uint8_t stored[16];
        // The header keeps the digest as four words read little-endian, so each word is split low
        // byte first: 0x04030201 gives the bytes 01 02 03 04, the order the digest has in memory.
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) stored[4 * w + b] = static_cast<uint8_t>(h->checksum[w] >> (8 * b));
        if (std::memcmp(digest, stored, 16) != 0) {
            consolePrintf("Checksum mismatch for %s in %s\n", name ? name : "", pig->filename);
            return false;
        }
    }
    return true;
}

int PigFileSetHogCallbacks(PigFile* pig, void* user, void (*deleted)(void*, const char*),
                           void (*added)(void*, const char*, uint32_t, uint32_t),
                           void (*changed)(void*, const char*, uint32_t, uint32_t)) {
    if (!pig->hog || !hogReader()) return 0;
    hogReader()->setCallbacks(pig->hog, user, deleted, added, changed);
    return 1;
}

void PigFileAcquireHogMutex(PigFile* pig) {
    if (pig->hog && hogReader()) hogReader()->acquireMutex(pig->hog);
}

void PigFileReleaseHogMutex(PigFile* pig) {
    if (pig->hog && hogReader()) hogReader()->releaseMutex(pig->hog);
}

void PigFileSyncHog(PigFile* pig) {
    PigFileAcquireHogMutex(pig);
    PigFileReleaseHogMutex(pig);
}

// A headerMode of 0 lists entries only, 2 prints the summary only, and other values print both,
// with offsets. detail adds columns: 0 or less gives names alone, 1 adds size and time, 2 or more
// adds checksum and packed size.
void PigFilePrintInfo(PigFile* pig, int detail, int headerMode) {
    if (pig->hog) {
        if (hogReader()) hogReader()->printInfo(pig->hog, detail, headerMode);
        return;
    }
    if (headerMode) {
        consolePrintf("PigFile Info:\n");
        consolePrintf("  PigFile version: %d\n", pig->creatorVersion);
        consolePrintf("  Number of Files: %ld\n", static_cast<long>(pig->count));
        consolePrintf("  Number of Strings: %ld\n", static_cast<long>(pig->stringPool.count));
        consolePrintf("  Number of Header Data Blocks: %ld\n", static_cast<long>(pig->headerDataPool.count));
        if (headerMode == 2) return;
    }
    for (uint32_t i = 0; i < pig->count; ++i) {
        const PigFileHeader& h = pig->fileHeaders[i];
        const char* name = PigFileGetFileName(pig, static_cast<int>(i));
        if (!name) name = "";
        if (headerMode) {
            uint32_t n = 0;
            consolePrintf("0x%08X %c ", h.offset, pigHeaderBlock(pig, &h, &n) ? 'H' : ' ');
        }
        if (detail <= 0) {
            consolePrintf("%s\n", name);
            continue;
        }
        std::time_t t = h.timestamp;
        std::tm local{};
        localtime_r(&t, &local);
        char when[32];
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
        if (detail >= 2) {
            consolePrintf("%08x%08x%08x%08x ", h.checksum[0], h.checksum[1], h.checksum[2], h.checksum[3]);
            consolePrintf("%10ld/", static_cast<long>(h.packSize));
        }
        consolePrintf("%10ld %16s %s\n", static_cast<long>(h.size), when, name);
    }
}

// ---- Writing support ----

void pigPrepareEntry(NewPigEntry* entry) {
    uint8_t* original = nullptr;
    if (entry->packSize == 0) {
        md5Of(entry->data, entry->size, entry->checksum);
        if (!(entry->flags & kNewPigEntryDontPack)) {
            int packed = 0;
            auto* zipped = static_cast<uint8_t*>(zipData(static_cast<int>(entry->size), entry->data, &packed));
            if (zipped) {
                // The plain bytes are held until the ratio is known. If packing did not pay, they
                // are put back and the packed copy is freed, which avoids unpacking again;
                // otherwise the last line frees them.
                original = entry->data;
                entry->data = zipped;
                entry->packSize = static_cast<uint32_t>(packed);
            }
        }
    }
    bool notWorthIt = entry->packSize &&
                      (entry->size == 0 || static_cast<double>(entry->packSize) / entry->size > kPigPackWorthwhileRatio);
    if (!(entry->flags & kNewPigEntryKeepPacked) && notWorthIt) {
        if (original) {
            std::free(entry->data);
            entry->data = original;
            original = nullptr;
        } else {
            auto* plain = static_cast<uint8_t*>(std::malloc(entry->size ? entry->size : 1));
            if (plain && inflateWhole(entry->data, entry->packSize, plain, entry->size)) {
                std::free(entry->data);
                entry->data = plain;
            } else {
                std::free(plain);
                return;   // the packed bytes cannot be unpacked: leave them as they came
            }
        }
        entry->packSize = 0;
    }
    std::free(original);
}

// Finds the leading part of an entry that the archive keeps apart for quick access. The result
// points into a per-thread buffer that the next call on the same thread overwrites, so copy it
// before calling again.
const uint8_t* pigGetHeaderData(NewPigEntry* entry, uint32_t* length) {
    thread_local std::vector<uint8_t> block;
    *length = 0;
    const char* dot = entry->name ? std::strrchr(entry->name, '.') : nullptr;
    if (!dot || entry->size < 4 || !entry->data) return nullptr;
    // The extension must be one whole word of the list.
    std::string ext = dot;
    bool listed = false;
    for (const char* p = kHeaderDataExtensions; *p;) {
        const char* end = std::strchr(p, ' ');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Lengths must agree too, so ".geo" is not accepted because of ".geolm" and an unlisted
        // ".ge" does not match the start of ".geo".
        if (n == ext.size() && nocase::compareN(p, ext.c_str(), n) == 0) listed = true;
        p += n + (end ? 1 : 0);
    }
    if (!listed) return nullptr;
    uint8_t first[4];
    if (entry->packSize) {
        std::vector<uint8_t> whole(entry->size);
        if (!inflateWhole(entry->data, entry->packSize, whole.data(), entry->size)) return nullptr;
        std::memcpy(first, whole.data(), 4);
    } else {
        std::memcpy(first, entry->data, 4);
    }
    // Four zero bytes at the start mean that the entry has no header block.
    if (!first[0] && !first[1] && !first[2] && !first[3]) return nullptr;
    int64_t size;
    if (nocase::equal(ext.c_str(), ".lm2")) {
        size = kLm2HeaderSize;
    } else {
        bool bigEndian = nocase::equal(ext.c_str(), ".bgeo");
        uint32_t word = bigEndian ? (static_cast<uint32_t>(first[0]) << 24 | first[1] << 16 | first[2] << 8 | first[3])
                                  : endianReadLe32(first);
        // Read as signed, so a word with its top bit set becomes negative and fails the range test
        // below. For extensions whose length word does not count itself, 4 is added: 10 00 00 00
        // in a .geo gives 16 + 4 = 20 bytes, while in a .texture it gives 16.
        size = static_cast<int32_t>(word);
        for (const char* withWord : {".anm", ".geo", ".geolm", ".bgeo", ".lgeo"})
            if (nocase::equal(ext.c_str(), withWord)) size += 4;
    }
    if (size < 0 || size > kPigMaxHeaderData)
        FatalErrorf("Header size too big on file %s!  Most likely corrupt data.", entry->name);
    // A block is a prefix of the entry; one that claims more than the entry holds is none.
    if (size > entry->size) return nullptr;
    block.resize(static_cast<size_t>(size));
    if (entry->packSize) {
        std::vector<uint8_t> whole(entry->size);
        if (!inflateWhole(entry->data, entry->packSize, whole.data(), entry->size)) return nullptr;
        std::memcpy(block.data(), whole.data(), block.size());
    } else {
        std::memcpy(block.data(), entry->data, block.size());
    }
    *length = static_cast<uint32_t>(size);
    return block.data();
}

char* fileLoadClientChecksums(int* length) {
    // A regular file only, read no further than its size: a FIFO must not hold the client.
    return static_cast<char*>(fileAlloc("./client.chksum", length));
}

// ---- The pig set ----

namespace {

struct ArchiveListing {
    std::string base;
    std::vector<std::string> names;
};

// Letters are compared as upper case, which matters for characters that lie between the two cases:
// "ab" sorts before "a_b" because 'B' (0x42) is below '_' (0x5F). Folding to lower case would
// reverse them and could change which archive wins.
int listingOrder(const char* a, const char* b) {
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
    for (; *a && upper(*a) == upper(*b); ++a, ++b) {
    }
    return int(upper(*a)) - int(upper(*b));
}

bool isArchiveName(const char* name) {
    if (std::strlen(name) <= 4) return false;
    if (!nocase::endsWith(name, ".pigg") && !nocase::endsWith(name, ".hogg")) return false;
    int (*filter)(const char*) = g_archiveFilter.load();
    // Only the low byte of the filter's answer counts, so 0x100 rejects a name and 1 accepts it.
    // With no filter installed, any name with the right extension is taken.
    return !filter || (filter(name) & 0xFF) != 0;
}

std::vector<std::string> listArchives(const std::string& folder) {
    std::vector<std::string> names;
    int slot = 0;
    FindFileData found{};
    std::string pattern = folder + "*";
    if (!findFirstFileSafe(pattern.c_str(), &slot, &found)) return names;
    do {
        // In a do-while loop, continue goes on to the condition, so the next directory entry is
        // still fetched and the loop moves forward.
        if (found.attributes & kFileAttributeDirectory) continue;
        if (isArchiveName(found.name)) names.push_back(found.name);
    } while (findNextFileSafe(slot, &found));
    findCloseSafe(slot);
    // The load order decides which archive wins an entry that two of them hold, so it must not
    // follow this system's arbitrary directory order: names go in the order an NTFS folder
    // lists them, compared upper-cased.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return listingOrder(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

ArchiveListing findArchives() {
    ArchiveListing listing;
    listing.base = fileDataDir() ? fileDataDir() : ".";
    listing.names = listArchives(listing.base + kPiggsFolder);
    // The local ./piggs/ folder is used only when the data folder holds no archives at all; the
    // two are never merged. base is changed along with the names, because callers build each path
    // from it.
    if (listing.names.empty()) {
        listing.base = ".";
        listing.names = listArchives(std::string("./piggs/"));
    }
    return listing;
}

bool listed(const std::vector<std::string>& names, const char* name) {
    for (const std::string& n : names)
        if (nocase::equal(n.c_str(), name)) return true;
    return false;
}

// Removal is limited to a plain file directly inside the folder: no separators or "..", and
// never through a symbolic link, so a planted link cannot make start-up delete elsewhere.
bool removableArchive(const std::string& folder, const std::string& name) {
    if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) return false;
    std::string path = folder + name;
    FsInfo info{};
    if (!fsStat(path.c_str(), &info) || info.isDirectory) return false;
    char kept[kFileDiskPathSize], resolved[kFileDiskPathSize];
    if (!fsPhysicalPath(path.c_str(), false, kept, sizeof kept) ||
        !fsPhysicalPath(path.c_str(), true, resolved, sizeof resolved))
        return false;
    return std::strcmp(kept, resolved) == 0;
}

void deleteObsolete(const std::string& folder, std::vector<std::string>& names) {
    std::vector<std::string> doomed;
    for (const char* old : kObsoleteArchives) doomed.push_back(old);
    bool fullData = false, stagedData = true;
    for (const char* m : kFullDataMarkers) fullData = fullData || listed(names, m);
    for (const char* m : kStagedDataMarkers) stagedData = stagedData && listed(names, m);
    if (!fullData && stagedData)
        for (const char* old : kStagedArchives) doomed.push_back(old);
    // A deleted archive is also erased from names, so PigSetInit does not try to open it. A name
    // on the list that removableArchive refuses stays in names and is loaded as usual.
    for (auto it = names.begin(); it != names.end();) {
        if (listed(doomed, it->c_str()) && removableArchive(folder, *it)) {
            std::string path = folder + *it;
            consolePrintf("Deleting old pigg file %s\n", path.c_str());
            fileForceRemove(path.c_str());
            it = names.erase(it);
        } else {
            ++it;
        }
    }
}

void destroyPig(PigFile* pig) {
    PigFileDestroy(pig);
    std::free(pig);
}

bool inPigSet(const char* path) {
    return PigSetFindByName(path) != nullptr;
}

}  // namespace

void PigSetSetArchiveFilter(int (*filter)(const char* name)) {
    g_archiveFilter.store(filter);
}

void PigSetSetDisabled(bool disabled) {
    g_disabled.store(disabled);
}

void PigSetInit() {
    if (g_loaded.load() || g_disabled.load()) return;
    // The data folders first, outside the pig lock: their start-up loads the pig set itself
    // (as the archive provider) and takes the layer's lock before this one.
    fileDataDir();
    hogInit();   // the hog module reads the set's hogs unless another reader was installed
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    // Tested again under the lock, because another thread may have loaded the set while this one
    // was waiting.
    if (g_loaded.load()) return;
    // Set before the archives are read, so that a nested call on this thread returns at the first
    // test instead of starting a second load. Another thread may also return early at that point;
    // the getters then wait on the pig lock until loading is done.
    g_loaded.store(true);
    eaDestroyEx(&g_pigSet, destroyPig);
    ArchiveListing listing = findArchives();
    std::string folder = listing.base + kPiggsFolder;
    if (!g_searchedOnce) {
        g_searchedOnce = true;
        deleteObsolete(folder, listing.names);
    }
    for (const std::string& name : listing.names) {
        std::string path = folder + name;
        PigFile* pig = PigFileCreate();
        PigArchiveError error{};
        int result = PigFileReadChecked(pig, path.c_str(), &error);
        if (result == kNoHogReader) {
            Errorf("%s: hog archives are not read by this build", path.c_str());
            PigFileDestroy(pig);
            std::free(pig);
            continue;
        }
        // One unreadable archive ends the program rather than leaving a set with a gap, in which
        // entries would silently come from another archive or be missing.
        if (result) pigFatal(path.c_str(), kPigErrOpen, "Error tring to read Pig", -1);
        eaPush(&g_pigSet, pig);
    }
}

// Adds archives that appeared since the last search and returns how many. They go at the end of
// the set whatever their names, so they win over earlier archives in PigSetGetFileInfo.
int PigSetAddNew() {
    if (g_disabled.load()) return 0;
    fileDataDir();
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    ArchiveListing listing = findArchives();
    std::string folder = listing.base + kPiggsFolder;
    int added = 0;
    for (const std::string& name : listing.names) {
        std::string path = folder + name;
        char located[kFileDiskPathSize];
        // Both spellings are tried: a pig records the located path that it was opened by, while a
        // .hogg file is opened by the path built here. Testing only one could load the same
        // archive twice.
        if (inPigSet(path.c_str()) ||
            (fileLocateWrite(path.c_str(), located, sizeof located) && inPigSet(located)))
            continue;
        PigFile* pig = PigFileCreate();
        PigArchiveError error{};
        int result = PigFileReadChecked(pig, path.c_str(), &error);
        if (result == kNoHogReader) {
            PigFileDestroy(pig);
            std::free(pig);
            continue;
        }
        if (result) pigFatal(path.c_str(), kPigErrOpen, "Error trying to read Pig file", -1);
        eaPush(&g_pigSet, pig);
        ++added;
    }
    return added;
}

PigFile* PigSetFindByName(const char* path) {
    if (!path) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    for (int i = 0, n = eaSize(&g_pigSet); i < n; ++i) {
        const char* own = PigFileGetPath(g_pigSet[i]);
        if (own && nocase::equal(own, path)) return g_pigSet[i];
    }
    return nullptr;
}

// Frees all archives, so pointers from PigSetGetPigFile and handles opened on entries must no
// longer be used. The next PigSetGetNumPigs or PigSetGetPigFile loads the set again, because
// g_loaded is cleared.
void PigSetDestroy() {
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    eaDestroyEx(&g_pigSet, destroyPig);
    // Destroying the pigs drops a cached entry keyed by one of their headers; this also releases
    // one that was cached under another kind of key.
    std::free(g_unpackCache.bytes);
    g_unpackCache = {};
    g_loaded.store(false);
}

void PigSetResetForTests() {
    PigSetDestroy();
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    g_searchedOnce = false;
}

bool PigSetIsLoaded() {
    return g_loaded.load();
}

int PigSetGetNumPigs() {
    PigSetInit();
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    return eaSize(&g_pigSet);
}

PigFile* PigSetGetPigFile(int number) {
    PigSetInit();
    std::lock_guard<std::recursive_mutex> hold(pigLock());
    return number >= 0 && number < eaSize(&g_pigSet) ? g_pigSet[number] : nullptr;
}

// Negative archive and entry numbers ask for a search by path. The descriptor borrows the archive
// and the name without copying the archive, so it is of use only while the set stays loaded. False
// leaves it cleared.
bool PigSetGetFileInfo(const char* path, PigFileDescriptor* descriptor, int archive, int entry) {
    *descriptor = {};
    if (!path) return false;
    const char* dataDir = fileDataDir();
    // An absolute path under the data folder, marked by a drive colon as its second character, is
    // cut down to the part after that folder, since entries are looked up by relative name.
    if (path[0] && path[1] == ':' && dataDir && nocase::startsWith(path, dataDir)) {
        path += std::strlen(dataDir);
        while (*path == '/' || *path == '\\') ++path;
    }
    PigFile* pig = nullptr;
    if (archive >= 0) {
        pig = PigSetGetPigFile(archive);
        if (pig && entry < 0) entry = PigFileFindIndex(pig, path);
    } else {
        // Searched from last to first, so the latest archive in load order wins: if "a.pigg" and
        // "b.pigg" both hold an entry, it comes from "b.pigg".
        for (int i = PigSetGetNumPigs() - 1; i >= 0 && !pig; --i) {
            PigFile* candidate = PigSetGetPigFile(i);
            int found = candidate ? PigFileFindIndex(candidate, path) : -1;
            if (found >= 0) {
                pig = candidate;
                entry = found;
            }
        }
    }
    if (!pig || entry < 0 || entry >= PigFileGetNumFiles(pig)) return false;
    const char* name = PigFileGetFileName(pig, entry);
    if (!name || PigFileIsSpecialFile(pig, entry)) return false;
    uint32_t headerSize = 0;
    PigFileGetHeaderData(pig, entry, &headerSize);
    *descriptor = {name, pig, entry, PigFileGetFileSize(pig, entry), headerSize};
    return true;
}

// ---- Entry handles ----

struct PigFileHandle {
    const char* name;
    PigFile* parent;        // null while the handle is free
    int index;
    uint32_t size;
    uint32_t headerSize;
    uint32_t position;
    uint32_t flags;
    uint8_t* buffer;        // guarded by the handle lock: the idle sweep frees it
    uint32_t bufferLength;
    uint32_t bufferStart;
    // Atomic because reads update it without the handle lock while the sweep examines it. Relaxed
    // order is enough: it is only compared with the clock and publishes no other data.
    std::atomic<uint32_t> lastAccess;
};

namespace {

PigFileHandle g_handles[kPigMaxHandles];
// Bounds the idle sweep to slots that have been used. It only rises; closing a handle does not
// lower it.
int g_highestHandle = -1;

uint32_t nowSeconds() {
    return timerCpuSeconds();
}

void touch(PigFileHandle* h) {
    h->lastAccess.store(nowSeconds(), std::memory_order_relaxed);
}

// Out-of-range positions are clamped, not refused. With a size of 100, -5 becomes 0 and 500
// becomes 100 with the end flag set. Moving back below the size clears the flag, so reading can
// resume after a seek.
void setPosition(PigFileHandle* h, int64_t position) {
    if (position < 0) position = 0;
    if (position > h->size) position = h->size;
    h->position = static_cast<uint32_t>(position);
    if (h->position >= h->size) h->flags |= kPigHandleEof;
    else h->flags &= ~kPigHandleEof;
}

// Copies from the handle's buffer what it holds at position; the bytes copied.
uint32_t copyFromBuffer(PigFileHandle* h, uint8_t* out, uint32_t position, uint32_t count) {
    std::lock_guard<std::mutex> hold(g_handleLock);
    if (!h->buffer || position < h->bufferStart || position >= h->bufferStart + h->bufferLength) return 0;
    uint32_t available = h->bufferStart + h->bufferLength - position;
    uint32_t n = count < available ? count : available;
    std::memcpy(out, h->buffer + (position - h->bufferStart), n);
    return n;
}

// Takes ownership of bytes, which must come from malloc or be null; the old block is freed. After
// this call the caller must not use bytes, since the sweep may free it as soon as the lock is
// released.
void replaceBuffer(PigFileHandle* h, uint8_t* bytes, uint32_t start, uint32_t length) {
    std::lock_guard<std::mutex> hold(g_handleLock);
    std::free(h->buffer);
    h->buffer = bytes;
    h->bufferStart = start;
    h->bufferLength = length;
}

bool entryPacked(const PigFileHandle* h) {
    return PigFileIsZipped(h->parent, h->index);
}

// A read of the handle's entry that came back short: the archive is damaged.
[[noreturn]] void readFailed(const PigFileHandle* h) {
    PigFile* pig = h->parent;
    char message[512];
    if (tlsReadFailure.memory) {
        bufPrintf(message, sizeof message, "Failed memory allocation (zip'd size %d, unzip'd size %d)\nRead failed for file: %s\n",
                  static_cast<int>(tlsReadFailure.packSize), static_cast<int>(tlsReadFailure.size), h->name);
        pigFatal(PigFileGetPath(pig), kPigErrOutOfMemory, message, kPigErrOutOfMemory);
    }
    bufPrintf(message, sizeof message, "Corrupt pig file detected\nRead failed for file: %s\n", h->name);
    pigFatal(PigFileGetPath(pig), 0, message, 0);
}

// Reads a range of the handle's entry: from the header-data block when it lies inside it, else
// from the archive. A short read means a damaged archive and ends the program.
void pigEntryRead(PigFileHandle* h, uint8_t* buffer, uint32_t position, uint32_t length, bool random) {
    if (position >= h->size) return;
    if (length > h->size - position) length = h->size - position;
    if (length == 0) return;
    PigFile* pig = h->parent;
    uint32_t blockLength = 0;
    const uint8_t* block = PigFileGetHeaderData(pig, h->index, &blockLength);
    // The length was clipped against size above, so the sum stays within size and cannot wrap.
    // Only a range that lies wholly inside the block is served from it; one that crosses its end
    // is read from the archive.
    if (block && position + length <= blockLength) {
        std::memcpy(buffer, block + position, length);
        return;
    }
    uint32_t got = 0;
    if (pig->hog) {
        if (hogReader()) got = hogReader()->readEntry(pig->hog, h->index, buffer, position, length);
    } else {
        got = pigReadEntryByHeader(pig, &pig->fileHeaders[h->index], buffer, position, length, random);
    }
    if (got != length) readFailed(h);
}

}  // namespace

void pigFileTableInit() {
    // The table and its lock are static: nothing to create.
}

// Read only: a mode with w, a or + in it gives null, as does a full table. A capital R selects
// random reading. The free slot is found and claimed under one hold of the lock, so two threads
// cannot get the same one.
PigFileHandle* pigFileOpen(const PigFileDescriptor* descriptor, const char* mode) {
    if (!descriptor || !descriptor->parent || !mode || std::strpbrk(mode, "wWaA+")) return nullptr;
    std::lock_guard<std::mutex> hold(g_handleLock);
    for (int i = 0; i < kPigMaxHandles; ++i) {
        PigFileHandle* h = &g_handles[i];
        if (h->parent) continue;
        h->name = descriptor->name;
        h->parent = descriptor->parent;
        h->index = descriptor->index;
        h->size = descriptor->size;
        h->headerSize = descriptor->headerSize;
        h->position = 0;
        h->flags = std::strchr(mode, 'R') ? kPigHandleRandom : 0;
        if (h->size == 0) h->flags |= kPigHandleEof;
        h->buffer = nullptr;
        h->bufferLength = h->bufferStart = 0;
        h->lastAccess.store(nowSeconds(), std::memory_order_relaxed);
        if (i > g_highestHandle) g_highestHandle = i;
        return h;
    }
    return nullptr;
}

PigFileHandle* pigFileOpenByPath(const char* path, const char* mode) {
    PigFileDescriptor descriptor{};
    if (!PigSetGetFileInfo(path, &descriptor, -1, -1)) return nullptr;
    return pigFileOpen(&descriptor, mode);
}

int pigFileClose(PigFileHandle* h) {
    if (!h) return 0;
    std::lock_guard<std::mutex> hold(g_handleLock);
    std::free(h->buffer);
    h->buffer = nullptr;
    h->bufferLength = h->bufferStart = 0;
    h->parent = nullptr;
    h->name = nullptr;
    return 0;
}

// Always returns 0, since setPosition clamps whatever comes out. The sums are signed 64-bit, so
// negative offsets work: with a size of 100, an offset of -10 from the end gives 90.
int pigFileSeek(int origin, int64_t offset, PigFileHandle* h) {
    int64_t position = h->position;
    switch (origin) {
        case SEEK_SET: position = offset; break;
        case SEEK_CUR: position = h->position + offset; break;
        case SEEK_END: position = static_cast<int64_t>(h->size) + offset; break;
        default: break;
    }
    setPosition(h, position);
    return 0;
}

int64_t pigFileTell(const PigFileHandle* h) {
    return h->position;
}

// Returns the number of bytes read, which is less than count only at the end of the entry. It
// tries the header block, then the handle's buffer, then the archive. Damaged data does not return
// a short count: it ends the program.
uint32_t pigFileRead(PigFileHandle* h, void* buffer, uint32_t count) {
    if ((h->flags & kPigHandleEof) || h->position >= h->size) return 0;
    if (count > h->size - h->position) count = h->size - h->position;
    auto* out = static_cast<uint8_t*>(buffer);
    bool random = h->flags & kPigHandleRandom;
    if (h->position + count <= h->headerSize) {
        pigEntryRead(h, out, h->position, count, random);
    } else {
        uint32_t done = 0;
        while (done < count) {
            touch(h);
            done += copyFromBuffer(h, out + done, h->position + done, count - done);
            if (done == count) break;
            // A read of the entire entry goes straight to the caller's buffer and leaves nothing
            // in the handle, because no bytes remain that a later sequential read would want.
            if (h->position + done == 0 && count == h->size) {
                pigEntryRead(h, out, 0, count, random);
                break;
            }
            // A packed entry read in parts is unpacked once and kept in the handle, so that
            // following reads are copies. Plain entries and random handles skip this and read just
            // the missing range.
            if (entryPacked(h) && !random) {
                if (!unpackedSizePossible(h->size, PigFileGetZippedFileSize(h->parent, h->index))) {
                    // Cleared because no read was attempted here: an allocation failure left from
                    // an earlier read on this thread would otherwise make readFailed report memory
                    // instead of damage.
                    tlsReadFailure = {};
                    readFailed(h);
                }
                auto* whole = static_cast<uint8_t*>(std::malloc(h->size));
                if (!whole) pigFatal(PigFileGetPath(h->parent), kPigErrOutOfMemory, "Failed to allocate memory", static_cast<int>(h->size));
                pigEntryRead(h, whole, 0, h->size, false);
                // Served from the new buffer before the handle shares it with the idle sweep,
                // which may take it again at once.
                std::memcpy(out + done, whole + h->position + done, count - done);
                replaceBuffer(h, whole, 0, h->size);
                break;
            }
            pigEntryRead(h, out + done, h->position + done, count - done, random);
            break;
        }
    }
    setPosition(h, static_cast<int64_t>(h->position) + count);
    return count;
}

int pigFileGetc(PigFileHandle* h) {
    if ((h->flags & kPigHandleEof) || h->position >= h->size) return -1;
    touch(h);
    uint8_t c = 0;
    if (!copyFromBuffer(h, &c, h->position, 1)) {
        // For packed entries pigFileRead does the filling and also advances the position, so this
        // returns before the setPosition below; falling through would skip a byte.
        if (entryPacked(h)) return pigFileRead(h, &c, 1) == 1 ? c : -1;
        uint32_t window = h->size - h->position;
        if (window > kGetcWindow) window = kGetcWindow;
        auto* bytes = static_cast<uint8_t*>(std::malloc(window));
        if (!bytes) pigFatal(PigFileGetPath(h->parent), kPigErrOutOfMemory, "Failed to allocate memory", static_cast<int>(window));
        pigEntryRead(h, bytes, h->position, window, false);
        // Taken from the block before replaceBuffer gives it up, for once the handle owns it the
        // idle sweep may free it.
        c = bytes[0];
        replaceBuffer(h, bytes, h->position, window);
    }
    setPosition(h, static_cast<int64_t>(h->position) + 1);
    return c;
}

// Reads up to size - 1 characters and ends them with a zero, so a size of 4 on "abcdef" gives
// "abc". A line's newline is kept and "\r\n" becomes "\n". A zero byte in the entry also ends the
// line. Null means the end had already been reached.
char* pigFileGets(PigFileHandle* h, char* buffer, int size) {
    if ((h->flags & kPigHandleEof) || h->position >= h->size || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = pigFileGetc(h);
        if (c < 0 || c == 0) break;
        if (c == '\n') {
            if (n > 0 && buffer[n - 1] == '\r') --n;
            buffer[n++] = '\n';
            break;
        }
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
    return buffer;
}

uint32_t pigFileGetFlags(const PigFileHandle* h) {
    return h->flags;
}

uint32_t pigFileGetSize(const PigFileHandle* h) {
    return h->size;
}

void pigFileFreeBuffer(PigFileHandle* h) {
    replaceBuffer(h, nullptr, 0, 0);
}

// Frees the buffers of open handles not touched for more than kPigIdleSeconds. The handles stay
// valid: copyFromBuffer then returns 0 and the next read fills a new buffer from the archive.
void fileCacheFreeIdle() {
    uint32_t now = nowSeconds();
    std::lock_guard<std::mutex> hold(g_handleLock);
    for (int i = 0; i <= g_highestHandle; ++i) {
        PigFileHandle* h = &g_handles[i];
        if (!h->parent || !h->buffer) continue;
        if (now - h->lastAccess.load(std::memory_order_relaxed) > kPigIdleSeconds) {
            std::free(h->buffer);
            h->buffer = nullptr;
            h->bufferLength = h->bufferStart = 0;
        }
    }
}
