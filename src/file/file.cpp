// File layer: every game file by its game path, loose in a data folder or inside an archive,
// opened and read through one handle, FileWrapper; with the data folders, path resolution,
// whole-file reads, queries and times.
#include "file/file.h"

#include "core/estring.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/stringcache.h"
#include "core/stringutil.h"
#include "core/strtable.h"
#include "core/stuffbuff.h"
#include "file/archiveprovider.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "file/pig.h"
#include "file/regreader.h"
#include "platform/caseresolve.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "system/fsutil.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kMaxDataDirs = 64;
constexpr int kDirExistsKeep = 1000;
// Only the starting capacity of the string fileVPrintf formats into, not a limit on its length.
constexpr int kFileEstrRoom = 1024;
constexpr int kWidePathBytes = 4096;
constexpr uint32_t kProgressIntervalMs = 250;
constexpr const char kAccessLogRule[] = "#============================================\n";

// ---- Data folders ----

struct DataDirs {
    // The folders in the order they were added. The strings belong to names, so pointers from list
    // and last stay good until fileResetForTests destroys that table. last is what fileDataDir
    // answers; a folder added through fileAddDataDir raises count but leaves last alone.
    std::mutex addLock;   // additions; readers take none (entries are written before the count)
    StringTable* names = nullptr;
    const char* list[kMaxDataDirs] = {};
    std::atomic<int> count{0};
    std::atomic<const char*> last{nullptr};
};

DataDirs g_dirs;
// Recursive because adding the archives during start-up may call back into fileDataDirInit on the
// same thread, which then takes this lock a second time.
std::recursive_mutex g_initLock;
std::atomic<bool> g_initialised{false};   // set before the archives are added, which may call back
// Set as the very last step of start-up. It is the lock-free fast path of fileDataDirInit, and
// until it is set other threads queue on g_initLock instead of using a half-filled cache.
std::atomic<bool> g_initDone{false};
std::atomic<FolderCache*> g_cache{nullptr};
std::atomic<bool> g_noFolderCache{false};

// Null until start-up or fileSetArchiveProvider fills it. Open archive handles belong to the table
// that made them, while the x_ calls use whichever table is installed at that moment, so it must
// not be exchanged while such handles are open.
std::atomic<const FileArchiveProvider*> g_provider{nullptr};

// ---- Settings and hooks ----

std::atomic<bool> g_noWinIO{false};
std::atomic<bool> g_accessLogOn{false};
std::atomic<void (*)(const char*)> g_openHook{nullptr};
std::mutex g_accessLogLock;
FILE* g_accessLog = nullptr;
std::once_flag g_openLimitOnce;

// ---- Wrappers ----

std::mutex g_wrapperLock;
MemoryPool* g_wrapperPool = nullptr;
// These two wrappers are static and do not come from the pool, so x_fclose must not hand them to
// returnWrapper.
FileWrapper g_stdoutWrapper{nullptr, kFileKindStream, "stdout", 0};
FileWrapper g_streamWrapper{nullptr, kFileKindStream, "", 0};

struct GzipStream {
    gzFile gz;
    int fd;   // the compressed file, for its size and for flushing it to the disk
};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Copies at most size - 1 bytes and always ends the text when size is not 0: "maps" into 4 bytes
// becomes "map". The cut counts bytes, and in must not overlap out.
void copyCut(char* out, const char* in, std::size_t size) {
    if (!size) return;
    std::size_t n = std::strlen(in);
    if (n >= size) n = size - 1;
    std::memcpy(out, in, n);
    out[n] = '\0';
}

// fileDataDir follows the folders chosen at start-up, not those added later.
void addDataDirToList(const char* path, bool isDataDir) {
    std::lock_guard<std::mutex> guard(g_dirs.addLock);
    int n = g_dirs.count.load();
    if (n >= kMaxDataDirs) return;
    if (!g_dirs.names) g_dirs.names = strTableCreate(0);
    const char* copy = strTableAdd(g_dirs.names, path);
    g_dirs.list[n] = copy;
    // Stored after the list entry, with release order: a reader that loads the count with acquire
    // order is sure to see every entry below it.
    g_dirs.count.store(n + 1, std::memory_order_release);
    if (isDataDir) g_dirs.last.store(copy, std::memory_order_release);
}

// ---- Disk names ----

// A path as this system names it, into buf of kFileDiskPathSize bytes: '\' made '/', doubled
// separators dropped (a leading "//" stays, naming an absolute path).
const char* diskNameInto(const char* path, char* buf) {
    copyCut(buf, path ? path : "", kFileDiskPathSize);
    forwardSlashes(buf);
    return buf;
}

std::string diskName(const char* path) {
    char buf[kFileDiskPathSize];
    return diskNameInto(path, buf);
}

// The disk's spelling of a path written without regard to case; for a file that does not
// exist, its folders as spelt and the rest as written.
std::string diskSpelling(const std::string& name) {
    char buf[kFileDiskPathSize];
    caseResolvePath(name.c_str(), buf, sizeof buf);
    return buf[0] ? std::string(buf) : name;
}

// Tries the name as written first, so the walk that finds the disk's own spelling is paid for only
// when that fails. When the spelling comes out the same there is nothing new to ask.
bool diskStat(const char* path, FsInfo* info) {
    std::string name = diskName(path);
    if (name.empty()) return false;
    if (fsStat(name.c_str(), info)) return true;
    std::string spelt = diskSpelling(name);
    return spelt != name && fsStat(spelt.c_str(), info);
}

// An empty data folder matches nothing; otherwise it would be a prefix of every path.
bool startsWithDataDir(const char* path, const char* dataDir) {
    std::size_t n = std::strlen(dataDir);
    return n && nocase::compareN(path, dataDir, n) == 0;
}

// With a null buffer the answer is a malloc copy that the caller frees. Otherwise the text is cut
// to size and the buffer itself comes back, so a non-null answer can still be a shortened path.
char* answer(const char* text, char* buffer, std::size_t size) {
    if (!buffer) {
        const std::size_t n = std::strlen(text) + 1;
        char* copy = static_cast<char*>(std::malloc(n));
        if (copy) std::memcpy(copy, text, n);
        return copy;
    }
    copyCut(buffer, text, size);
    return buffer;
}

// Paths located on every read are answered from where they lie, without a string of their own.
char* answer(const std::string& text, char* buffer, std::size_t size) { return answer(text.c_str(), buffer, size); }

// Drops the last component: "./data" gives ".", so the folders beside the data folder come out as
// "./tmp" or "./src".
std::string parentOfDataDir() {
    std::string dir = fileDataDir();
    std::size_t cut = dir.find_last_of("/\\");
    if (cut != std::string::npos) dir.resize(cut);
    return dir;
}

// ---- Access log ----

void logAccess(const char* path) {
    // Built before the log lock is taken, because fileDataDir may run the whole start-up and that
    // should not happen under this lock.
    std::string logPath = std::string(fileDataDir()) + "/../logs/file_access.log";
    std::lock_guard<std::mutex> guard(g_accessLogLock);
    if (!g_accessLog) {
        g_accessLog = std::fopen(diskName(logPath.c_str()).c_str(), "w");
        // A log that cannot be opened is not remembered as failed: the next open of any file tries
        // again.
        if (!g_accessLog) return;
        char now[64];
        timeLocalNowString(now, sizeof now);
        char start[kFilePathSize + 128];
        bufPrintf(start, sizeof start, "# %s: Start file logging: fileDataDir = %s\n", now, fileDataDir());
        std::fputs(kAccessLogRule, g_accessLog);
        std::fputs(start, g_accessLog);
        std::fputs(kAccessLogRule, g_accessLog);
    }
    std::fputs(path, g_accessLog);
    std::fputc('\n', g_accessLog);
    // Flushed after each path, so the log already holds the last file opened if the process dies
    // right after.
    std::fflush(g_accessLog);
}

// ---- Opening by kind ----

bool removeAll(char* mode, char c) {
    bool found = false;
    char* out = mode;
    for (char* in = mode; *in; ++in) {
        if (*in == c) found = true;
        else *out++ = *in;
    }
    *out = '\0';
    return found;
}

// After an open of a loose file by the name as written failed: the disk's spelling to try
// instead, or "" when there is none.
std::string retryName(const char* name, bool forWrite) {
    if (errno != ENOENT && errno != ENOTDIR) return {};
    char spelt[kFileDiskPathSize];
    bool whole = caseResolvePath(name, spelt, sizeof spelt);
    if (!spelt[0] || (!whole && !forWrite) || !std::strcmp(name, spelt)) return {};
    return spelt;
}

// What every open does first: the access log, the open hook, and once the raised limit of
// open files.
void noteOpen(const char* path) {
    if (g_accessLogOn.load()) logAccess(path);
    if (auto hook = g_openHook.load()) hook(path);
    std::call_once(g_openLimitOnce, [] { fioRaiseOpenLimit(kFileOpenStreamLimit); });
}

bool modeWrites(const char* mode) { return std::strpbrk(mode, "wWaA+") != nullptr; }

// Rebuilds the mode for fopen from the letters it understands: the first of r, w or a in either
// case, then '+', 'x' and 'e'. So "wl" becomes "wxe" and "r+" becomes "r+e". A mode without a base
// letter opens nothing.
FILE* openStream(const char* path, const char* mode) {
    char base = 0;
    for (const char* m = mode; *m && !base; ++m) {
        if (*m == 'r' || *m == 'w' || *m == 'a') base = *m;
        else if (*m == 'W') base = 'w';
        else if (*m == 'A') base = 'a';
    }
    if (!base) return nullptr;
    std::string runtime(1, base);
    if (std::strchr(mode, '+')) runtime += '+';
    // 'l' asks that a written file be new, as it does of descriptors.
    if (base != 'r' && std::strchr(mode, 'l')) runtime += 'x';
    // 'e' is the C library's close-on-exec flag: child programs do not inherit the file.
    runtime += 'e';
    char name[kFileDiskPathSize];
    diskNameInto(path, name);
    FILE* stream = std::fopen(name, runtime.c_str());
    if (!stream) {
        std::string spelt = retryName(name, base != 'r');
        if (!spelt.empty()) stream = std::fopen(spelt.c_str(), runtime.c_str());
    }
    return stream;
}

// Translates the mode letters into access, creation and caching hint for fioOpen. Answers -1 when
// no letter gives any access.
int openDescriptor(const char* path, const char* mode) {
    unsigned access = 0;
    FioCreate creation = FioCreate::OpenExisting;
    FioHint hint = FioHint::None;
    bool createNew = false;
    for (const char* m = mode; *m; ++m) {
        switch (*m) {
        case 'r':
            access |= kFioRead;
            creation = FioCreate::OpenExisting;
            if (m[1] == '+') access |= kFioWrite;
            break;
        case 'w':
            access |= kFioWrite;
            creation = FioCreate::CreateAlways;
            if (m[1] == '+') access |= kFioRead;
            break;
        case 'a':
            access |= kFioWrite | kFioAppend;
            creation = FioCreate::OpenAlways;
            hint = FioHint::Sequential;
            break;
        case 'R': hint = FioHint::Random; break;
        case 'l': createNew = true; break;
        default: break;
        }
    }
    if (!access) return -1;
    // Decided after the loop so that 'l' works wherever it stands in the mode; for a file opened
    // only to read it changes nothing.
    if (createNew && (access & kFioWrite)) creation = FioCreate::CreateNew;
    char name[kFileDiskPathSize];
    diskNameInto(path, name);
    int fd = fioOpen(name, access, creation, hint);
    if (fd < 0) {
        std::string spelt = retryName(name, access & kFioWrite);
        if (!spelt.empty()) fd = fioOpen(spelt.c_str(), access, creation, hint);
    }
    return fd;
}

// Opens the file itself and gives zlib a duplicate descriptor, so creation rules and the second
// try with the disk's spelling match the other openers. Only r, w, a, digits and 'b' pass on to
// zlib: "wb9" keeps its 9 as the compression level.
GzipStream* openGzip(const char* path, const char* mode) {
    char base = 0;
    std::string zmode;
    for (const char* m = mode; *m; ++m) {
        if (!base && (*m == 'r' || *m == 'w' || *m == 'a')) base = *m;
        if (*m == 'r' || *m == 'w' || *m == 'a' || (*m >= '0' && *m <= '9') || *m == 'b') zmode += *m;
    }
    if (!base) return nullptr;
    unsigned access = base == 'r' ? kFioRead : base == 'w' ? kFioWrite : (kFioWrite | kFioAppend);
    FioCreate creation = base == 'r' ? FioCreate::OpenExisting : base == 'w' ? FioCreate::CreateAlways
                                                                             : FioCreate::OpenAlways;
    char name[kFileDiskPathSize];
    diskNameInto(path, name);
    int fd = fioOpen(name, access, creation, FioHint::Sequential);
    if (fd < 0) {
        std::string spelt = retryName(name, base != 'r');
        if (!spelt.empty()) fd = fioOpen(spelt.c_str(), access, creation, FioHint::Sequential);
    }
    if (fd < 0) return nullptr;
    // zlib closes the descriptor it was given; ours stays open for sizes and syncs.
    int zfd = fioDuplicate(fd);
    gzFile gz = zfd >= 0 ? gzdopen(zfd, zmode.c_str()) : nullptr;
    // gzdopen leaves the descriptor open when it fails, so both the duplicate and the original are
    // closed here.
    if (!gz) {
        if (zfd >= 0) fioClose(zfd);
        fioClose(fd);
        return nullptr;
    }
    return new GzipStream{gz, fd};
}

// The text after the last colon is the entry's game path, and it is looked up again in the folder
// cache; the archive named before the colon is not compared. A lookup that ends at a loose file,
// with location 0 or more, opens nothing here.
void* openArchiveEntry(const char* path, const char* mode) {
    const FileArchiveProvider* p = g_provider.load();
    FolderCache* cache = g_cache.load();
    const char* colon = std::strrchr(path, ':');
    if (!p || !p->open || !cache || !colon || !colon[1]) return nullptr;
    FolderCacheFileInfo info{};
    // Skips the colon and the separator after it: in "./piggs/a.pigg:/maps/b.txt" the lookup gets
    // "maps/b.txt". The check of colon[1] above keeps this inside the string.
    if (!FolderCacheLocate(cache, colon + 2, nullptr, 0, &info) || info.location >= 0) return nullptr;
    // ~location undoes the -1 - i numbering of archives: -1 is archive 0 and -3 is archive 2.
    return p->open(~info.location, info.entryIndex, mode);
}

// The pool is made at the first open and shared by all threads, so creating it, taking from it and
// giving back to it all happen under g_wrapperLock.
FileWrapper* takeWrapper() {
    std::lock_guard<std::mutex> guard(g_wrapperLock);
    if (!g_wrapperPool) {
        g_wrapperPool = createMemoryPool("FileWrapper", __FILE__, __LINE__);
        initMemoryPool(g_wrapperPool, sizeof(FileWrapper), kFileWrapperPoolBlock);
    }
    return static_cast<FileWrapper*>(mpAlloc(g_wrapperPool));
}

// Frees the name only when the wrapper owns it; names found in the string cache are borrowed. The
// wrapper is gone after this, so the handle must have been closed already.
void returnWrapper(FileWrapper* f) {
    if (f->flags & kFileWrapperOwnsName) std::free(const_cast<char*>(f->name));
    std::lock_guard<std::mutex> guard(g_wrapperLock);
    mpFree(g_wrapperPool, f);
}

// A descriptor is kept as a number inside the handle pointer, so descriptor 0 looks like a null
// handle. Code that tests handle for null has to look at the kind first.
int fdOf(const FileWrapper* f) { return int(reinterpret_cast<intptr_t>(f->handle)); }
FILE* streamOf(const FileWrapper* f) { return static_cast<FILE*>(f->handle); }
GzipStream* gzipOf(const FileWrapper* f) { return static_cast<GzipStream*>(f->handle); }
StuffBuff* stuffOf(const FileWrapper* f) { return static_cast<StuffBuff*>(f->handle); }
const FileArchiveProvider* provider() { return g_provider.load(); }

// gzread and gzwrite take int counts.
int64_t gzipTransfer(GzipStream* g, void* buffer, std::size_t bytes, bool write) {
    std::size_t done = 0;
    auto* at = static_cast<char*>(buffer);
    while (done < bytes) {
        unsigned piece = unsigned(std::min<std::size_t>(bytes - done, INT_MAX));
        int n = write ? gzwrite(g->gz, at + done, piece) : gzread(g->gz, at + done, piece);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return int64_t(done);
}

// Game files that the OS utilities read (the branch file) come through the layer, read whole
// as regular files only: a FIFO of that name must not hold the reader.
int readGameFile(const char* path, char* buffer, int size) {
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(path, &length));
    if (!text) return -1;
    int got = size > 0 ? std::min(size, length) : 0;
    if (got) std::memcpy(buffer, text, std::size_t(got));
    std::free(text);
    return got;
}

// The comma expression installs the hook during static initialisation; the variable exists only to
// have that happen.
const bool g_readHookInstalled = (osSetGameFileReadHook(&readGameFile), true);

}  // namespace

// ---- Data folders ----

void fileDataDirInit() {
    if (g_initDone.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> guard(g_initLock);
    if (g_initialised.load()) return;
    // The archives in "piggs" are the pig set's, unless archives of another kind were installed
    // before start-up; installed here, no caller of the layer has to remember it.
    const FileArchiveProvider* none = nullptr;
    // Installs the pig set only when the slot is still null, so a table set before start-up is
    // kept.
    g_provider.compare_exchange_strong(none, pigSetArchiveProvider());
    if (!g_cache.load()) g_cache.store(FolderCacheCreate());
    FolderCache* cache = g_cache.load();
    FsInfo info{};
    if (fsStat("./piggs", &info) && info.isDirectory) addDataDirToList("./piggs", true);
    if (fsStat("./data", &info) && info.isDirectory) addDataDirToList("./data", true);
    // The current folder serves as the data folder only when neither "./piggs" nor "./data"
    // exists.
    if (g_dirs.count.load() == 0 && fsStat("./", &info) && info.isDirectory) addDataDirToList("./", true);
    // The folder added last gets location 0: with both folders, "./data" is 0 and "./piggs" 1,
    // and the higher location wins a merge.
    int n = g_dirs.count.load();
    for (int i = n - 1; i >= 0; --i) FolderCacheAddFolder(n - 1 - i, cache, g_dirs.list[i]);
    g_initialised.store(true);
    FolderCacheAddAllArchives(cache);
    g_initDone.store(true, std::memory_order_release);
}

const char* fileDataDir() {
    fileDataDirInit();
    const char* last = g_dirs.last.load(std::memory_order_acquire);
    return last ? last : "";
}

int fileDataDirCount() { return g_dirs.count.load(std::memory_order_acquire); }

const char* fileDataDirAt(int index) {
    // Indexes follow the order of adding, which for the start-up folders is the reverse of their
    // cache locations.
    return index >= 0 && index < fileDataDirCount() ? g_dirs.list[index] : nullptr;
}

// A later folder gets the old count as its location: after "./piggs" and "./data" took 1 and 0,
// the next one gets 2. A folder already listed, or one that finds the list full, is not passed to
// the cache.
void fileAddDataDir(const char* path) {
    if (!path || !*path) return;
    fileDataDirInit();
    if (fileDataDirListed(path)) return;
    int location;
    {
        std::lock_guard<std::recursive_mutex> guard(g_initLock);
        location = g_dirs.count.load();
        addDataDirToList(path, false);
        // The count did not move, so the list was full, and this location must not be used.
        if (g_dirs.count.load() == location) return;
    }
    FolderCacheAddFolder(location, g_cache.load(), path);
}

bool fileDataDirListed(const char* path) {
    if (!path) return false;
    std::size_t n = std::strlen(path);
    int count = g_dirs.count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const char* dir = g_dirs.list[i];
        // The match must end at a component boundary: with "./data/maps" listed, "./data" counts
        // as listed too, but "./dat" does not.
        if (nocase::compareN(dir, path, n) == 0 && (!dir[n] || isSeparator(dir[n]))) return true;
    }
    return false;
}

int fileReloadArchives() {
    fileDataDirInit();
    return FolderCacheAddNewArchives(g_cache.load());
}

void fileDataDirPrint(bool sourceControlOn) {
    const char* control = sourceControlOn ? perforceErrorText(12) : "Perforce Disabled";
    consolePrintf("Using game data dir: %s (%s)\n", fileDataDir(), control ? control : "");
}

// The text lives in a buffer of the calling thread and is overwritten by that thread's next call.
// The folder is only named here, not created.
const char* fileTempDir() {
    thread_local char buf[kFileSiblingDirSize];
    copyCut(buf, (parentOfDataDir() + "/tmp").c_str(), sizeof buf);
    return buf;
}

const char* fileSrcDir() {
    thread_local char buf[kFileSiblingDirSize];
    copyCut(buf, (parentOfDataDir() + "/src").c_str(), sizeof buf);
    return buf;
}

const char* fileLocalDataDir() {
    thread_local char buf[kFileSiblingDirSize];
    fileDataDirInit();
    // With two or more folders this is the first one listed; with one or none it is "localdata"
    // beside the data folder.
    if (fileDataDirCount() > 1) copyCut(buf, g_dirs.list[0], sizeof buf);
    else copyCut(buf, (parentOfDataDir() + "/localdata").c_str(), sizeof buf);
    return buf;
}

// Creates the folder from the text as it was cut to size, so a buffer that is too small names and
// creates the shortened path.
char* fileMakeDataSiblingDir(char* buffer, std::size_t size, const char* name) {
    copyCut(buffer, (parentOfDataDir() + "/" + (name ? name : "")).c_str(), size);
    makeDirectories(diskName(buffer).c_str());
    return buffer;
}

bool fileSetNoFolderCache(bool on) {
    g_noFolderCache.store(on);
    return on;
}

const char* fileGetTempName() {
    thread_local char buf[kFilePathSize];
    // On failure the answer is an empty string, never null.
    if (!fioMakeTempFile(fioTempFolder(), "vtr", buf, sizeof buf)) buf[0] = '\0';
    return buf;
}

// ---- Paths ----

bool fileIsAbsolutePath(const char* path) {
    if (!path || !*path) return false;
    return path[1] == ':' || path[0] == '.' || (isSeparator(path[0]) && isSeparator(path[1]));
}

// Tells an archive's colon from a drive's: "C:/data/a.txt" has one colon and is a plain file,
// "C:/piggs/a.pigg:/b.txt" has two. A path starting with '.' has no drive, so there one colon is
// enough.
bool fileIsArchivePath(const char* path) {
    if (!path) return false;
    const char* first = std::strchr(path, ':');
    if (!first) return false;
    if (path[0] == '.') return true;
    return std::strrchr(path, ':') != first;
}

// Keeps four attribute bits and drops the rest; a name too long for data->name is cut.
void fileScanDataFromFind(const FindFileData* found, FileScanData* data) {
    *data = FileScanData{};
    data->attributes = found->attributes & (kFileAttributeDirectory | kFileAttributeSystem | kFileAttributeHidden |
                                            kFileAttributeReadOnly);
    data->lastWriteTime = fileTimeToSeconds(found->lastWriteTime);
    data->size = uint32_t(found->size);
    copyCut(data->name, found->name, sizeof data->name);
}

uint32_t fileTimeToSeconds(int64_t fileTime) {
    int64_t seconds = (fileTime - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond;
    // Times at or before 1970 come out as 0, which callers of this layer read as "no time".
    return seconds > 0 ? uint32_t(seconds) : 0;
}

// Only a whole component ".." is refused: "a/../b" fails while "a..b/c" passes. Any colon fails
// too, which keeps drive and archive paths out of the game-path lookups.
bool fileIsSafeGamePath(const char* path) {
    if (!path || std::strchr(path, ':')) return false;
    const char* at = path;
    while (*at) {
        while (isSeparator(*at)) ++at;
        const char* end = at;
        while (*end && !isSeparator(*end)) ++end;
        if (end - at == 2 && at[0] == '.' && at[1] == '.') return false;
        at = end;
    }
    return true;
}

// Turns a path into the place it is read from: a loose file or an "archive:/entry" path, as the
// folder cache finds it. An absolute path comes back as it is, without a check that the file
// exists. A game path that the cache does not know gives null.
char* fileLocateRead(const char* path, char* buffer, std::size_t size) {
    if (!path || !*path) return nullptr;
    fileDataDirInit();
    char copy[kFilePathSize];
    copyCut(copy, path, sizeof copy);
    const char* look = copy;
    if (copy[1] == ':') {
        forwardSlashes(copy);
        const char* dataDir = fileDataDir();
        // A drive path inside the data folder is cut down to its game path, so the cache can
        // answer it like any other game file.
        if (startsWithDataDir(copy, dataDir)) look = copy + std::strlen(dataDir);
    }
    if (fileIsAbsolutePath(look)) return answer(look, buffer, size);
    if (!fileIsSafeGamePath(look)) return nullptr;
    char real[kFilePathSize * 2];
    if (!FolderCacheLocate(g_cache.load(), look, real, sizeof real, nullptr)) return nullptr;
    return answer(real, buffer, size);
}

// Writes go where the file already lies loose. A file found only in an archive, or not at all, is
// directed to the data folder: "maps/a.txt" becomes "./data/maps/a.txt" there, and the archive is
// left alone. Nothing is created here.
char* fileLocateWrite(const char* path, char* buffer, std::size_t size) {
    if (!path || !*path) return nullptr;
    char copy[kFilePathSize];
    copyCut(copy, path, sizeof copy);
    char found[kFilePathSize * 2];
    if (fileLocateRead(copy, found, sizeof found) && !fileIsArchivePath(found)) return answer(found, buffer, size);
    if (!fileIsAbsolutePath(copy)) {
        if (!fileIsSafeGamePath(copy)) return nullptr;
        // One leading separator is dropped before joining; a path with two would have counted as
        // absolute above.
        const char* rest = isSeparator(copy[0]) ? copy + 1 : copy;
        return answer(std::string(fileDataDir()) + "/" + rest, buffer, size);
    }
    return answer(copy, buffer, size);
}

char* fileDiskPath(const char* path, char* buffer, std::size_t size) {
    copyCut(buffer, diskSpelling(diskName(path)).c_str(), size);
    return buffer;
}

// out must hold kFilePathSize bytes. Use the returned pointer and not out, because it skips one
// leading '/'. Only a to z are folded; other bytes, UTF-8 included, stay as they are.
char* fileUpperForwardCopy(char* out, const char* path) {
    copyCut(out, path ? path : "", kFilePathSize);
    for (char* c = out; *c; ++c) {
        if (*c == '\\') *c = '/';
        else if (*c >= 'a' && *c <= 'z') *c = char(*c - ('a' - 'A'));
    }
    return out[0] == '/' ? out + 1 : out;
}

char* fileForwardCopy(char* out, const char* path) {
    copyCut(out, path ? path : "", kFilePathSize);
    for (char* c = out; *c; ++c)
        if (*c == '\\') *c = '/';
    return out[0] == '/' ? out + 1 : out;
}

int fileCompareNames(const char* a, const char* b) {
    if (!a) return -1;
    if (!b) return 1;
    char fa[kFilePathSize], fb[kFilePathSize];
    int c = std::strcmp(fileUpperForwardCopy(fa, a), fileUpperForwardCopy(fb, b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Answers 0 for a match, like strncmp. The prefix need not end at a folder boundary: "maps2/a"
// starts with "MAPS".
int filePathStartsWith(const char* path, const char* prefix) {
    char fp[kFilePathSize], fq[kFilePathSize];
    const char* p = fileUpperForwardCopy(fp, path);
    const char* q = fileUpperForwardCopy(fq, prefix);
    return std::strncmp(p, q, std::strlen(q));
}

// ---- Opening ----

FileWrapper* fileOpen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char resolved[kFilePathSize * 2];
    bool located = std::strpbrk(mode, "wWaA+~") ? fileLocateWrite(path, resolved, sizeof resolved)
                                                 : fileLocateRead(path, resolved, sizeof resolved);
    return located ? x_fopen(resolved, mode) : nullptr;
}

// The mode comes before the format here, the reverse of x_fopenf. The path is formatted into 1024
// bytes.
FileWrapper* fileOpenf(const char* mode, const char* format, ...) {
    char path[1024];
    va_list args;
    va_start(args, format);
    bufVPrintf(path, sizeof path, -1, format, args);
    va_end(args);
    return fileOpen(path, mode);
}

// Goes straight to x_fopen, so neither the folder cache nor the data folders are consulted.
FileWrapper* fileOpenTemp(const char* name, const char* mode) {
    std::string path = std::string(fileTempDir()) + "/" + (name ? name : "");
    return x_fopen(path.c_str(), mode);
}

// Opens the formatted path directly, without locating it as fileOpenf does. The arguments for the
// format follow the mode.
FileWrapper* x_fopenf(const char* format, const char* mode, ...) {
    char* path = nullptr;
    estrCreate(&path);
    va_list args;
    va_start(args, mode);
    estrConcatfv(&path, format, args);
    va_end(args);
    FileWrapper* f = x_fopen(path, mode);
    estrDestroy(&path);
    return f;
}

// Passes a struct through the path argument, its leading 'X' standing where a file name would. The
// struct may be local, since x_fopen takes the buffer pointer out of it before returning. The
// wrapper writes to the buffer but does not own it.
FileWrapper* fileOpenStuffBuff(StuffBuff* buffer) {
    FileStuffBuffTarget target{{'X'}, buffer};
    return x_fopen(reinterpret_cast<const char*>(&target), "StuffBuff");
}

// Expects a path that is already located. The mode letters choose the kind: for a loose file "r"
// gives a stream, "rb" a descriptor, "rb!" a stream again, and "rbz" a gzip stream; "rb" on an
// archive path gives an entry. The wrapper is made only after the open succeeded, so a failure has
// nothing to give back.
FileWrapper* x_fopen(const char* pathIn, const char* modeIn) {
    if (!pathIn || !modeIn) return nullptr;
    char path[kFilePathSize];
    copyCut(path, pathIn, sizeof path);
    noteOpen(path);

    char mode[kFileModeSize];
    copyCut(mode, modeIn, sizeof mode);
    bool runtimeOnly = removeAll(mode, '!');
    FileWrapperKind kind;
    // The order decides between conflicting letters: 'z' wins over everything, and '~' comes
    // before the archive test, so it forces a loose file even for an archive path. Each removeAll
    // also strips its letter from what the opener gets.
    if (removeAll(mode, 'z')) kind = kFileKindGzip;
    else if (nocase::equal(mode, "StuffBuff")) kind = kFileKindStuffBuff;
    else if (removeAll(mode, '~')) kind = kFileKindStream;
    else if (!modeWrites(mode) && fileIsArchivePath(path)) kind = kFileKindArchive;
    else kind = kFileKindStream;
    // Applies to streams chosen through '~' as well, so "rb~" ends up as a descriptor.
    if (kind == kFileKindStream && !runtimeOnly && !g_noWinIO.load() && std::strpbrk(mode, "bl"))
        kind = kFileKindDescriptor;

    void* handle = nullptr;
    bool opened = false;
    switch (kind) {
    case kFileKindStream:
        handle = path[0] ? openStream(path, mode) : nullptr;
        // A failed open is tried once more if fileReconnectDrive reports success for the path.
        if (!handle && fileReconnectDrive(path)) handle = openStream(path, mode);
        break;
    case kFileKindDescriptor: {
        // The descriptor itself is the handle; 0 is a descriptor like any other.
        int fd = openDescriptor(path, mode);
        if (fd < 0 && fileReconnectDrive(path)) fd = openDescriptor(path, mode);
        opened = fd >= 0;
        handle = reinterpret_cast<void*>(intptr_t(fd));
        break;
    }
    case kFileKindGzip:
        handle = openGzip(path, mode);
        if (!handle && fileReconnectDrive(path)) handle = openGzip(path, mode);
        break;
    case kFileKindArchive: handle = openArchiveEntry(path, mode); break;
    // Reads pathIn and not the local copy: the pointer is really a FileStuffBuffTarget, so a
    // caller using the "StuffBuff" mode directly must pass one.
    case kFileKindStuffBuff: handle = reinterpret_cast<const FileStuffBuffTarget*>(pathIn)->buffer; break;
    }
    // A descriptor is judged by opened, because descriptor 0 makes a null handle.
    if (kind == kFileKindDescriptor ? !opened : !handle) return nullptr;

    FileWrapper* f = takeWrapper();
    f->handle = handle;
    f->kind = kind;
    // Opening a file the string cache already knows allocates no name.
    if (const char* known = stringCacheFind(path)) {
        f->name = known;
        f->flags = 0;
    } else {
        char* own = static_cast<char*>(std::malloc(std::strlen(path) + 1));
        if (own) std::memcpy(own, path, std::strlen(path) + 1);
        // If the copy of the name fails the file still opens, with an empty name that must not be
        // freed.
        f->name = own ? own : "";
        f->flags = own ? kFileWrapperOwnsName : 0;
    }
    return f;
}

FileWrapper* fileStdout() {
    g_stdoutWrapper.handle = stdout;
    return &g_stdoutWrapper;
}

// There is one shared wrapper for all callers: a second call redirects the first caller's wrapper
// to the new stream. Use it for one stream at a time.
FileWrapper* fileWrapStream(FILE* stream) {
    g_streamWrapper.handle = stream;
    return &g_streamWrapper;
}

FILE* fileRealPointer(FileWrapper* f) { return f && f->kind == kFileKindStream ? streamOf(f) : nullptr; }

// ---- The x_ family ----

int x_fclose(FileWrapper* f) {
    if (!f) return 1;
    if (f == &g_stdoutWrapper) return 0;
    int result = 0;
    switch (f->kind) {
    case kFileKindStream: result = f->handle ? std::fclose(streamOf(f)) : 0; break;
    case kFileKindDescriptor: result = fioClose(fdOf(f)); break;
    case kFileKindGzip: {
        GzipStream* g = gzipOf(f);
        result = gzclose(g->gz);
        // gzclose has closed the duplicate; this is the original descriptor that openGzip kept.
        fioClose(g->fd);
        delete g;
        break;
    }
    case kFileKindArchive: result = provider() && provider()->close ? provider()->close(f->handle) : 0; break;
    // Closing appends one zero byte, which ends the text for readers that take the buffer as a C
    // string. It counts in the buffer's length.
    case kFileKindStuffBuff: addBinaryDataToStuffBuff(1, stuffOf(f), ""); break;
    }
    // The shared stream wrapper stays in existence. Its handle is cleared so that closing it again
    // does nothing.
    if (f == &g_streamWrapper) f->handle = nullptr;
    else returnWrapper(f);
    return result;
}

int x_getc(FileWrapper* f) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: return std::getc(streamOf(f));
    case kFileKindDescriptor: {
        unsigned char c;
        // Read as unsigned, so a byte 0xFF answers 255 and is not mistaken for the end. Each call
        // is a read of its own, as this layer buffers nothing for descriptors.
        return fioRead(fdOf(f), &c, 1) == 1 ? c : -1;
    }
    case kFileKindGzip: return gzgetc(gzipOf(f)->gz);
    case kFileKindArchive: return provider() && provider()->getc ? provider()->getc(f->handle) : -1;
    case kFileKindStuffBuff: return -1;
    }
    return -1;
}

// Differs from x_getc only for a StuffBuff wrapper, which answers 0 instead of -1.
int x_fgetc(FileWrapper* f) { return f && f->kind == kFileKindStuffBuff ? 0 : x_getc(f); }

int x_fputc(int c, FileWrapper* f) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: return std::fputc(c, streamOf(f));
    case kFileKindDescriptor: {
        unsigned char byte = static_cast<unsigned char>(c);
        return fioWrite(fdOf(f), &byte, 1) == 1 ? byte : -1;
    }
    case kFileKindGzip: return gzputc(gzipOf(f)->gz, c);
    case kFileKindArchive: return -1;
    case kFileKindStuffBuff: {
        char byte = char(c);
        addBinaryDataToStuffBuff(1, stuffOf(f), &byte);
        return 1;
    }
    }
    return -1;
}

size_t x_fread(void* buffer, size_t size, size_t count, FileWrapper* f) {
    if (!f || !buffer || !size || !count) return 0;
    // Refuses a request whose size * count would not fit in size_t, before the product is formed.
    if (count > SIZE_MAX / size) return 0;
    size_t bytes = size * count;
    int64_t got = 0;
    switch (f->kind) {
    case kFileKindStream: return std::fread(buffer, size, count, streamOf(f));
    case kFileKindDescriptor: got = fioRead(fdOf(f), buffer, bytes); break;
    case kFileKindGzip: got = gzipTransfer(gzipOf(f), buffer, bytes, false); break;
    case kFileKindArchive:
        got = provider() && provider()->read ? provider()->read(f->handle, buffer, int64_t(bytes)) : 0;
        break;
    case kFileKindStuffBuff: got = 0; break;
    }
    // Counts whole items only: 10 bytes read with size 4 answer 2, though the position has moved
    // by all 10.
    return got > 0 ? size_t(got) / size : 0;
}

size_t x_fwrite(const void* buffer, size_t size, size_t count, FileWrapper* f) {
    if (!f || !buffer || !size || !count) return 0;
    if (count > SIZE_MAX / size) return 0;
    size_t bytes = size * count;
    int64_t put = 0;
    switch (f->kind) {
    case kFileKindStream: return std::fwrite(buffer, size, count, streamOf(f));
    case kFileKindDescriptor: put = fioWrite(fdOf(f), buffer, bytes); break;
    case kFileKindGzip: put = gzipTransfer(gzipOf(f), const_cast<void*>(buffer), bytes, true); break;
    case kFileKindArchive: return 0;
    case kFileKindStuffBuff:
        // The buffer's append takes an int count, so larger writes are refused whole rather than
        // cut.
        if (bytes > size_t(INT_MAX)) return 0;
        addBinaryDataToStuffBuff(int(bytes), stuffOf(f), buffer);
        return count;
    }
    return put > 0 ? size_t(put) / size : 0;
}

// Lines can be read from streams, gzip files and archive entries; a descriptor answers null, so a
// text file meant for this call is opened without 'b', or with '!'.
char* x_fgets(char* buffer, int n, FileWrapper* f) {
    if (!f || !buffer || n <= 0) return nullptr;
    switch (f->kind) {
    case kFileKindStream: return std::fgets(buffer, n, streamOf(f));
    case kFileKindDescriptor: return nullptr;
    case kFileKindGzip: return gzgets(gzipOf(f)->gz, buffer, n);
    case kFileKindArchive: return provider() && provider()->gets ? provider()->gets(f->handle, buffer, n) : nullptr;
    case kFileKindStuffBuff: return nullptr;
    }
    return nullptr;
}

int x_fseek(FileWrapper* f, int64_t offset, int origin) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: {
        // Made absolute, so that the whole 64-bit range is reachable whatever the origin.
        FILE* s = streamOf(f);
        int64_t base = 0;
        if (origin == SEEK_CUR) base = ftello(s);
        else if (origin == SEEK_END) base = fioSize(fioStreamDescriptor(s));
        else if (origin != SEEK_SET) return -1;
        // A target before the start of the file is refused, and so is a base that could not be
        // determined.
        if (base < 0 || base + offset < 0) return -1;
        return fseeko(s, off_t(base + offset), SEEK_SET) == 0 ? 0 : -1;
    }
    case kFileKindDescriptor:
        if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return 0;
        return fioSeek(fdOf(f), offset, origin) < 0 ? -1 : 0;
    case kFileKindGzip: return gzseek(gzipOf(f)->gz, z_off_t(offset), origin) < 0 ? -1 : 0;
    case kFileKindArchive: return provider() && provider()->seek ? provider()->seek(f->handle, offset, origin) : -1;
    case kFileKindStuffBuff: return 0;
    }
    return -1;
}

// Streams and descriptors are read at the offset directly. The other kinds go through a seek and a
// read, so their position ends up behind the bytes read, and two threads must not do this on one
// wrapper at once.
size_t x_freadAt(void* buffer, size_t count, FileWrapper* f, int64_t offset) {
    if (!f || !buffer || !count) return 0;
    int64_t got;
    switch (f->kind) {
    case kFileKindStream: got = fioStreamReadAt(streamOf(f), buffer, count, offset); break;
    case kFileKindDescriptor: got = fioReadAt(fdOf(f), buffer, count, offset); break;
    default: return x_fseek(f, offset, SEEK_SET) == 0 ? x_fread(buffer, 1, count, f) : 0;
    }
    return got > 0 ? size_t(got) : 0;
}

int64_t x_ftell(FileWrapper* f) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: return ftello(streamOf(f));
    case kFileKindDescriptor: return fioSeek(fdOf(f), 0, SEEK_CUR);
    case kFileKindGzip: return gztell(gzipOf(f)->gz);
    case kFileKindArchive: return provider() && provider()->tell ? provider()->tell(f->handle) : -1;
    // Such a buffer is only appended to, so its length is the write position.
    case kFileKindStuffBuff: return stuffOf(f)->length;
    }
    return -1;
}

int x_fflush(FileWrapper* f) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: return std::fflush(streamOf(f));
    // Descriptor writes are not buffered in this layer, so there is nothing to push out.
    case kFileKindDescriptor: return 0;
    // Ends the current compressed block so that what was written so far can be unpacked. Frequent
    // calls cost compression.
    case kFileKindGzip: return gzflush(gzipOf(f)->gz, Z_SYNC_FLUSH);
    default: return -1;
    }
}

namespace {

// Picks the stream or the descriptor form of one sync call. For gzip only what zlib has already
// written to the file is covered; x_fflush first hands over the rest.
int syncWrapper(FileWrapper* f, int (*syncStream)(FILE*), int (*syncFd)(int)) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: return syncStream(streamOf(f));
    case kFileKindDescriptor: return syncFd(fdOf(f));
    case kFileKindGzip: return syncFd(gzipOf(f)->fd);
    default: return -1;
    }
}

}  // namespace

int x_fsync(FileWrapper* f) { return syncWrapper(f, &fioSyncStream, &fioSync); }

int x_fdatasync(FileWrapper* f) { return syncWrapper(f, &fioDataSyncStream, &fioDataSync); }

int64_t x_fsize(FileWrapper* f) {
    if (!f) return -1;
    switch (f->kind) {
    case kFileKindStream: return fioSize(fioStreamDescriptor(streamOf(f)));
    case kFileKindDescriptor: return fioSize(fdOf(f));
    // This is the packed size; the unpacked size of a gzip file is not known until it has been
    // read through.
    case kFileKindGzip: return fioSize(gzipOf(f)->fd);
    case kFileKindArchive: return provider() && provider()->size ? provider()->size(f->handle) : -1;
    case kFileKindStuffBuff: return 0;
    }
    return -1;
}

// Answers 0 for success and 1 for failure, also for kinds that cannot be truncated.
int fileTruncate(FileWrapper* f, int64_t size) {
    if (!f || size < 0) return 1;
    switch (f->kind) {
    case kFileKindStream: {
        FILE* s = streamOf(f);
        // Buffered writes must reach the file before the cut, or they would be written afterwards
        // and lengthen it again.
        if (std::fflush(s) != 0) return 1;
        return fioTruncate(fioStreamDescriptor(s), size) == 0 ? 0 : 1;
    }
    case kFileKindDescriptor:
        // As the system's end-of-file call does, the position is left at the new end.
        if (fioTruncate(fdOf(f), size) != 0) return 1;
        fioSeek(fdOf(f), size, SEEK_SET);
        return 0;
    default: return 1;
    }
}

int x_flock(FileWrapper* f, int flags) {
    if (!f || (f->kind != kFileKindStream && f->kind != kFileKindDescriptor)) return -1;
    int fd = f->kind == kFileKindStream ? fioStreamDescriptor(streamOf(f)) : fdOf(f);
    // Release is tested first, so flags with both bits set release the lock.
    if (flags & kFileLockRelease) return fioUnlock(fd) ? 0 : -1;
    if (flags & kFileLockExclusive) return fioLock(fd) ? 0 : -1;
    return -1;
}

int x_setvbuf(FileWrapper* f) {
    if (f && f->kind == kFileKindStream) std::setvbuf(streamOf(f), nullptr, _IONBF, 0);
    return 0;
}

// For gzip the answer is zlib's own code, which is negative for its errors. The kinds without an
// error state answer 0.
int x_ferror(FileWrapper* f) {
    if (!f) return 0;
    if (f->kind == kFileKindStream) return std::ferror(streamOf(f));
    if (f->kind == kFileKindGzip) {
        int code = Z_OK;
        gzerror(gzipOf(f)->gz, &code);
        return code;
    }
    return 0;
}

// Formats the whole text first and writes it in one call. A short write answers -1 even though
// part of the text may be in the file; an empty text writes nothing and answers 0.
int fileVPrintf(FileWrapper* f, const char* format, va_list args) {
    char* text = nullptr;
    estrCreateWithCapacity(&text, kFileEstrRoom);
    estrConcatfv(&text, format, args);
    int length = estrLength(&text);
    size_t written = length ? x_fwrite(text, 1, size_t(length), f) : 0;
    estrDestroy(&text);
    return written < size_t(length) ? -1 : length;
}

int filePrintf(FileWrapper* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = fileVPrintf(f, format, args);
    va_end(args);
    return result;
}

int stuffBuffGetc(StuffBuffReader* reader) {
    if (!reader || !reader->buffer || reader->position < 0 || reader->position >= reader->buffer->length) return -1;
    return static_cast<unsigned char>(reader->buffer->text[reader->position++]);
}

int stuffBuffRead(int count, StuffBuffReader* reader, void* destination) {
    if (!reader || !reader->buffer || count <= 0 || reader->position < 0) return 0;
    int left = reader->buffer->length - reader->position;
    // A position beyond the end leaves a negative rest, which counts as 0, so nothing is copied
    // and the position stays.
    int n = std::min(count, std::max(left, 0));
    if (n > 0) std::memcpy(destination, reader->buffer->text + reader->position, std::size_t(n));
    reader->position += n;
    return n;
}

// ---- Whole files and queries ----

void* fileAlloc(const char* path, int* length) {
    if (length) *length = 0;
    char located[kFilePathSize * 2];
    if (!fileLocateRead(path, located, sizeof located)) return nullptr;
    // The open file's own size: the disk file's, or the archive entry's unpacked size.
    int64_t size = -1;
    FileWrapper* f = nullptr;
    int fd = -1;
    if (fileIsArchivePath(located)) {
        f = x_fopen(located, "rb");
        if (!f) return nullptr;
        size = x_fsize(f);
    } else {
        // A loose file is read straight from its descriptor, with its size from the same look
        // at it: one open, one status, the reads and one close, as a plain read costs.
        char copy[kFilePathSize];
        copyCut(copy, located, sizeof copy);
        // This branch goes past x_fopen, so it has to do the logging, the hook and the open limit
        // itself.
        noteOpen(copy);
        char name[kFileDiskPathSize];
        diskNameInto(copy, name);
        fd = fioOpenRead(name, FioHint::None, &size);
        if (fd < 0) {
            std::string spelt = retryName(name, false);
            if (!spelt.empty()) fd = fioOpenRead(spelt.c_str(), FioHint::None, &size);
        }
        if (fd < 0) return nullptr;
    }
    auto close = [&] { f ? x_fclose(f) : fioClose(fd); };
    // The length is answered as an int and one more byte is needed for the ending zero, so files
    // of INT_MAX bytes or more are refused.
    if (size < 0 || size >= INT_MAX) {
        close();
        return nullptr;
    }
    auto* buffer = static_cast<char*>(std::malloc(std::size_t(size) + 1));
    if (!buffer) {
        close();
        return nullptr;
    }
    int64_t got = 0;
    if (size) got = f ? int64_t(x_fread(buffer, 1, std::size_t(size), f)) : fioRead(fd, buffer, std::size_t(size));
    close();
    if (got < 0) got = 0;
    // Placed after the bytes really read, which may be fewer than size if the file shrank or a
    // read failed.
    buffer[got] = '\0';
    if (length) *length = int(got);
    return buffer;
}

// Reads in pieces of at most kFileAllocPiece and calls progress before the first and after each
// one. A progress answer of 0 cancels: the buffer is freed and null returned, even if that was the
// last piece.
void* fileAllocWithProgress(const char* path, int* length, const char* mode, FileProgressCallback progress) {
    if (length) *length = 0;
    char located[kFilePathSize * 2];
    if (!mode || !fileLocateRead(path, located, sizeof located)) return nullptr;
    FileWrapper* f = x_fopen(located, mode);
    if (!f) return nullptr;
    bool gzip = std::strchr(mode, 'z') != nullptr;
    int64_t size = x_fsize(f);
    // The limit is INT_MAX / 11 because the gzip estimate below multiplies by eleven; it applies
    // to plain files too.
    if (size < 0 || size >= INT_MAX / 11) {
        x_fclose(f);
        return nullptr;
    }
    // A gzip stream's unpacked size is unknown: expect eleven times the packed one.
    int64_t total = gzip ? size * 11 : size;
    std::size_t room = std::size_t(total) + 1;
    auto* buffer = static_cast<char*>(std::malloc(room));
    int64_t done = 0;
    bool ok = buffer != nullptr && (!progress || progress(0, total));
    while (ok) {
        // Only a gzip stream can outgrow its estimate. Whenever less than one piece is free, apart
        // from the byte kept for the ending zero, the buffer grows by half or by one piece,
        // whichever is more.
        if (gzip && room - std::size_t(done) - 1 < std::size_t(kFileAllocPiece)) {
            std::size_t grown = std::max(room + room / 2, room + std::size_t(kFileAllocPiece));
            auto* bigger = static_cast<char*>(std::realloc(buffer, grown));
            if (!bigger) {
                ok = false;
                break;
            }
            buffer = bigger;
            room = grown;
        }
        std::size_t want = std::min<std::size_t>(kFileAllocPiece, room - std::size_t(done) - 1);
        // Reached when a plain file's room is full, and at once for an empty file.
        if (!want) break;
        size_t got = x_fread(buffer + done, 1, want, f);
        if (!got) break;
        done += int64_t(got);
        if (progress && !progress(done, total)) ok = false;
        if (!gzip && done >= size) break;
    }
    x_fclose(f);
    if (!ok) {
        std::free(buffer);
        return nullptr;
    }
    buffer[done] = '\0';
    if (length) *length = int(done);
    return buffer;
}

// A ready-made progress callback. It answers 1 in every case, so it never cancels the read.
int fileAllocProgressPrint(int64_t done, int64_t total) {
    static std::atomic<uint32_t> lastPrint{0};
    if (isNoGuiMode() || total <= 0) return 1;
    uint32_t now = clockMilliseconds();
    uint32_t last = lastPrint.load();
    // 0 in lastPrint means nothing was printed yet. The unsigned difference holds when the clock
    // wraps: from 4294967200 to 100 it is 196, below 250, so nothing is printed.
    if (last && now - last < kProgressIntervalMs) return 1;
    lastPrint.store(now ? now : 1);
    double share = double(done) / double(total);
    int printed = consolePrintf("%5.1lf%% ", share * 100.0);
    printProgressBar(int(share * kProgressBarWidth));
    // Steps back over the percentage and the bar so that the next call overwrites them in place.
    printBackspaces(printed + kProgressBarWidth, false);
    return 1;
}

// A game path is answered from the folder cache without touching the disk, loose or archived
// alike. An absolute path asks the disk, and a size above INT_MAX is answered as INT_MAX.
int fileSize(const char* path) {
    if (!path) return -1;
    fileDataDirInit();
    if (!fileIsAbsolutePath(path)) {
        FolderCacheFileInfo info{};
        if (!fileIsSafeGamePath(path) || !FolderCacheLocate(g_cache.load(), path, nullptr, 0, &info)) return -1;
        return info.size;
    }
    FsInfo st{};
    if (!diskStat(path, &st) || st.isDirectory) return -1;
    return st.size > uint64_t(INT_MAX) ? INT_MAX : int(st.size);
}

// Uses the write location, so it measures loose files only: a file that lies only in an archive is
// looked for in the data folder and answers -1.
int64_t fileSize64(const char* path) {
    char located[kFilePathSize * 2];
    if (!fileLocateWrite(path, located, sizeof located)) return -1;
    FsInfo st{};
    if (!diskStat(located, &st) || st.isDirectory) return -1;
    return int64_t(st.size);
}

int fileExists(const char* path) {
    if (!path) return 0;
    fileDataDirInit();
    if (!fileIsAbsolutePath(path)) {
        FolderCacheFileInfo info{};
        return fileIsSafeGamePath(path) && FolderCacheLocate(g_cache.load(), path, nullptr, 0, &info) && !info.isFolder;
    }
    // The cache's exclusions are applied by hand here, because an absolute path does not pass
    // through the cache.
    if (FolderCacheIsExcluded(path)) return 0;
    FsInfo st{};
    return diskStat(path, &st) && !st.isDirectory;
}

int fileExistsW(const char16_t* path) {
    if (!path) return 0;
    // The system's code page is UTF-8: the narrow form is the UTF-8 text.
    char narrow[kWidePathBytes];
    if (wideToUtf8(sizeof narrow, path, narrow) <= 0 && path[0]) return 0;
    if (fileExists(narrow)) return 1;
    FsInfo st{};
    // A second look for paths that fileExists takes for game paths, such as "/tmp/a" with its
    // single leading separator: here the disk is asked for the name as written.
    return fsStat(diskName(narrow).c_str(), &st) && !st.isDirectory;
}

int dirExists(const char* path) {
    if (!path) return 0;
    char copy[kDirExistsKeep + 1];
    copyCut(copy, path, sizeof copy);
    std::size_t n = std::strlen(copy);
    // One trailing separator is dropped, so "maps/" finds "maps"; a lone "/" becomes empty and
    // answers 0.
    if (n && isSeparator(copy[n - 1])) copy[n - 1] = '\0';
    if (!copy[0]) return 0;
    // Before start-up has finished the disk is asked directly, so this call neither starts the
    // layer nor waits for it.
    if (!g_initDone.load(std::memory_order_acquire) || fileIsAbsolutePath(copy)) {
        FsInfo st{};
        return diskStat(copy, &st) && st.isDirectory;
    }
    FolderCacheFileInfo info{};
    return fileIsSafeGamePath(copy) && FolderCacheLocate(g_cache.load(), copy, nullptr, 0, &info) && info.isFolder;
}

uint32_t fileLastChanged(const char* path) {
    if (!path || !*path) return 0;
    char copy[kFilePathSize];
    copyCut(copy, path, sizeof copy);
    for (char* c = copy; *c; ++c)
        if (*c == '\\') *c = '/';
    if (fileIsArchivePath(copy)) {
        consolePrintf("Pigged file passed to fileLastChanged, need to implement support for this\n");
        return 0;
    }
    const char* look = copy;
    const char* dataDir = fileDataDir();
    bool shorten = copy[1] == ':' || (copy[0] == '.' && dataDir[0] == '.');
    // Turns "./data/maps/a.txt" into "/maps/a.txt" when the data folder is "./data", so the time
    // comes from the folder cache. The data folder itself is not shortened, as nothing would be
    // left to look up.
    if (shorten && startsWithDataDir(copy, dataDir) && !nocase::equal(copy, dataDir)) look = copy + std::strlen(dataDir);
    if (fileIsAbsolutePath(look)) {
        FsInfo st{};
        // Times read here are exact UTC already: no daylight correction applies.
        return diskStat(look, &st) && st.modifyTime > 0 ? uint32_t(st.modifyTime) : 0;
    }
    FolderCacheFileInfo info{};
    if (!fileIsSafeGamePath(look) || !FolderCacheLocate(g_cache.load(), look, nullptr, 0, &info)) return 0;
    return info.time;
}

bool fileGetFileTime(const char* path, TimeDateRecord* utc) {
    FsInfo st{};
    std::tm tm{};
    if (!utc || !path || !diskStat(path, &st) || !clockToUtcCalendar(st.modifyTime, &tm)) return false;
    // The calendar counts years from 1900 and months from 0, so tm_mon 0 is stored as month 1.
    utc->year = uint16_t(tm.tm_year + 1900);
    utc->month = uint16_t(tm.tm_mon + 1);
    utc->day = uint16_t(tm.tm_mday);
    utc->hour = uint16_t(tm.tm_hour);
    utc->minute = uint16_t(tm.tm_min);
    utc->second = uint16_t(tm.tm_sec);
    return true;
}

uint32_t fileModificationTime(const char* path) {
    FsInfo st{};
    return path && diskStat(path, &st) && st.modifyTime > 0 ? uint32_t(st.modifyTime) : 0;
}

// Sets both times to the seconds passed in; the clock is not read here. The disk's spelling is
// resolved first, because fileSetTimes gets a single name.
bool fileSetTimesNow(const char* path, uint32_t seconds) {
    if (!path) return false;
    std::string name = diskSpelling(diskName(path));
    return fileSetTimes(name.c_str(), seconds, seconds);
}

// True when b is newer than a: times 100 and 200 answer true, 200 and 100 false. A time of 0,
// meaning missing or unknown, on either side also answers true, so callers treat the pair as out
// of date.
bool fileIsNewer(const char* a, const char* b) {
    uint32_t ta = fileLastChanged(a), tb = fileLastChanged(b);
    return !ta || !tb || tb > ta;
}

bool fileIsNewerOrSame(const char* a, const char* b) {
    uint32_t ta = fileLastChanged(a), tb = fileLastChanged(b);
    return !ta || !tb || tb >= ta;
}

// Accepts equal times and times exactly one daylight shift apart in either direction. The unsigned
// differences wrap, so the one taken the wrong way round becomes a huge number and does not match
// by accident.
bool fileTimesMatch(uint32_t a, uint32_t b) {
    return a == b || a - b == kFileTimeDaylightShift || b - a == kFileTimeDaylightShift;
}

// ---- Archive entries ----

void fileSetArchiveProvider(const FileArchiveProvider* p) { g_provider.store(p); }

const FileArchiveProvider* fileArchiveProvider() { return g_provider.load(); }

void fileCacheFreeIdleNow() {
    if (const FileArchiveProvider* p = provider(); p && p->freeIdle) p->freeIdle();
}

// Only a stream wrapper yields a FILE. For an archive entry the lock taken covers reads of all
// archives in the process, and null is returned although it is held, so null does not mean
// failure. Pair each call with fileUnlockArchive.
FILE* fileLockArchive(FileWrapper* f) {
    if (!f) return nullptr;
    if (f->kind == kFileKindStream) return streamOf(f);
    if (f->kind == kFileKindArchive && provider() && provider()->lockReads) provider()->lockReads();
    return nullptr;
}

void fileUnlockArchive(FileWrapper* f) {
    if (f && f->kind == kFileKindArchive && provider() && provider()->unlockReads) provider()->unlockReads();
}

void fileFreeArchiveBuffer(FileWrapper* f) {
    if (f && f->kind == kFileKindArchive && provider() && provider()->freeBuffer) provider()->freeBuffer(f->handle);
}

// ---- Hooks and settings ----

bool fileSetAccessLog(bool on) { return g_accessLogOn.exchange(on); }

void fileSetOpenHook(void (*hook)(const char* path)) { g_openHook.store(hook); }

void fileSetNoWinIO(bool on) { g_noWinIO.store(on); }

// Returns the layer to its state before start-up. The cache goes first, while the folder names and
// the provider are still in place. Open wrappers and pointers from fileDataDir must no longer be
// used, since the names are freed here.
void fileResetForTests() {
    std::lock_guard<std::recursive_mutex> guard(g_initLock);
    FolderCacheDestroy(g_cache.exchange(nullptr));
    FolderCacheResetForTests();
    {
        std::lock_guard<std::mutex> dirs(g_dirs.addLock);
        strTableDestroy(g_dirs.names);
        g_dirs.names = nullptr;
        g_dirs.count.store(0);
        g_dirs.last.store(nullptr);
        std::fill(std::begin(g_dirs.list), std::end(g_dirs.list), nullptr);
    }
    {
        std::lock_guard<std::mutex> log(g_accessLogLock);
        if (g_accessLog) std::fclose(g_accessLog);
        g_accessLog = nullptr;
    }
    g_initialised.store(false);
    g_initDone.store(false);
    g_noWinIO.store(false);
    g_accessLogOn.store(false);
    g_openHook.store(nullptr);
    g_noFolderCache.store(false);
    g_provider.store(nullptr);
    // The pig set was read from the old game folder: the next start-up reads it afresh, as the
    // first of a process.
    PigSetResetForTests();
    caseResolveForget();
}

// Runs the start-up if needed, so the caller gets the filled cache. During start-up itself a
// nested call gets the cache before all archives are in.
FolderCache* fileFolderCache() {
    fileDataDirInit();
    return g_cache.load();
}
