// File-system services of the file layer: stat records and file times, the attribute and mode
// bits it reasons with, canonical absolute paths, and a directory search serialised across
// threads.
#include "system/fsutil.h"

#include "core/nocase.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "system/log.h"
#include "system/osutil.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A search id packs the slot index into the low 16 bits and a generation above it: generation 3 in
// slot 5 gives (3 << 16) | 5 = 196613.
constexpr int kSlotIndexBits = 16;
constexpr int kSlotIndexMask = (1 << kSlotIndexBits) - 1;
// Fifteen bits keep the sign bit clear, so the largest id is 0x7FFFFFFF and an issued id is always
// positive.
constexpr int kSlotGenerationMax = 0x7FFF;

uint32_t attributesFrom(const FsInfo& info) {
    uint32_t attributes = 0;
    if (info.isDirectory) attributes |= kFileAttributeDirectory;
    if (!info.userWritable) attributes |= kFileAttributeReadOnly;
    // The normal attribute stands alone: it is given only when neither of the other two applies.
    return attributes ? attributes : kFileAttributeNormal;
}

// Whole seconds, as the 32-bit fields hold them; times before 1970 read as 0.
uint32_t seconds32(int64_t seconds) { return seconds < 0 ? 0 : uint32_t(uint64_t(seconds)); }

int64_t fileTimeOf(int64_t unixSeconds) { return kFileTimeUnixEpoch + unixSeconds * kFileTimeUnitsPerSecond; }

// Drives count from 0 for "a", so "C:/x" gives 2; a path without a letter gets kSystemDrive.
uint32_t driveOf(const char* path) {
    if (!pathHasDriveLetter(path)) return kSystemDrive;
    return uint32_t(nocase::fold(static_cast<unsigned char>(path[0])) - 'a');
}

// With allTimes false the access and change times stay 0 from the reset. The change field receives
// the creation time.
void fillStat(FileStat32* st, const char* path, const FsInfo& info, bool allTimes) {
    *st = FileStat32{};
    st->drive = st->device = driveOf(path);
    st->mode = fileModeFromAttributes(path, attributesFrom(info));
    // Held at 65535, since a plain cast would wrap a larger count round to a small one.
    st->linkCount = info.linkCount > 0xFFFF ? 0xFFFF : uint16_t(info.linkCount);
    st->size = uint32_t(info.size);
    st->modifyTime = seconds32(info.modifyTime);
    if (allTimes) {
        st->accessTime = seconds32(info.accessTime);
        st->changeTime = seconds32(info.creationTime);
    }
}

// Windows-style name matching over bytes, case folded: '*' any run, '?' any one character.
bool findPatternMatches(const char* pattern, const char* name) {
    std::size_t p = 0, n = 0;
    // Only the latest star is remembered. On a mismatch it takes one more character and matching
    // restarts behind it: "*ab" on "aab" fails at the second "a", then succeeds with the star
    // holding the first "a".
    std::size_t starP = std::string::npos, starN = 0;
    std::size_t plen = std::strlen(pattern), nlen = std::strlen(name);
    while (n < nlen) {
        if (p < plen && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < plen && (pattern[p] == '?' ||
                                nocase::fold(static_cast<unsigned char>(pattern[p])) ==
                                    nocase::fold(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up: what is left must match nothing, where a "." before the final
    // stars stands for the extension of a name that has none.
    if (p < plen && pattern[p] == '.' && !std::strchr(name, '.')) ++p;
    while (p < plen && pattern[p] == '*') ++p;
    // "*.*" and "*." therefore match "readme", while "a?" does not match "a" because the question
    // mark still needs a character.
    return p == plen;
}

// Copying a slot copies the bare directory handle and nothing closes it on destruction, so every
// path that drops a slot has to call fsDirClose itself.
struct FindSlot {
    int id = 0;   // 0 while free
    FsDir* dir = nullptr;
    std::string filePattern;
};

// One lock serialises every search, as the file layer expects of directory scans.
std::mutex g_findLock;
// Entries are never erased, because ids hold indexes into this vector. It may reallocate when it
// grows, so a FindSlot pointer is good only while g_findLock is held.
std::vector<FindSlot> g_findSlots;
std::vector<int> g_freeSlots;
int g_findGeneration = 0;

// The caller holds g_findLock. Ids of 0 or less are refused first, as 0 would equal the id of a
// free slot; comparing the whole id then rejects one whose slot has since been reused.
FindSlot* slotOf(int slotId) {
    if (slotId <= 0) return nullptr;
    std::size_t index = std::size_t(slotId & kSlotIndexMask);
    if (index >= g_findSlots.size() || g_findSlots[index].id != slotId) return nullptr;
    return &g_findSlots[index];
}

// The next entry of the open listing that matches its pattern.
bool nextMatch(FindSlot& slot, FindFileData* data) {
    FsDirEntry entry;
    while (fsDirNext(slot.dir, &entry)) {
        if (!findPatternMatches(slot.filePattern.c_str(), entry.name)) continue;
        if (data) {
            *data = FindFileData{};
            if (entry.hasInfo) {
                data->attributes = attributesFrom(entry.info);
                data->creationTime = fileTimeOf(entry.info.creationTime);
                data->lastAccessTime = fileTimeOf(entry.info.accessTime);
                data->lastWriteTime = fileTimeOf(entry.info.modifyTime);
                data->size = entry.info.size;
            } else {
                // An entry without details still counts as a match; its times and size stay 0.
                data->attributes = kFileAttributeNormal;
            }
            std::size_t len = std::strlen(entry.name);
            if (len >= sizeof(data->name)) len = sizeof(data->name) - 1;
            std::memcpy(data->name, entry.name, len);
            data->name[len] = '\0';
        }
        return true;
    }
    return false;
}

// Empty parts come from doubled or trailing slashes. A ".." with nothing left to remove is
// dropped, so a path cannot climb above its root.
void appendComponent(std::vector<std::string>& parts, const std::string& part) {
    if (part.empty() || part == ".") return;
    if (part == "..") {
        if (!parts.empty()) parts.pop_back();
        return;
    }
    parts.push_back(part);
}

void appendComponents(std::vector<std::string>& parts, const std::string& text, std::size_t from) {
    std::size_t start = from;
    // The loop runs one step past the last character so that the end of the text closes the final
    // part, as "b" in "a/b".
    for (std::size_t i = from; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '/') continue;
        appendComponent(parts, text.substr(start, i - start));
        start = i + 1;
    }
}

}  // namespace

uint16_t fileModeFromAttributes(const char* path, uint32_t attributes) {
    bool directory = (attributes & kFileAttributeDirectory) != 0;
    uint16_t mode = directory ? kStatModeDirectory : kStatModeRegular;
    mode |= kStatModeReadAll;
    if (!(attributes & kFileAttributeReadOnly)) mode |= kStatModeWriteAll;
    const char* name = path ? path : "";
    bool program = nocase::endsWith(name, ".exe") || nocase::endsWith(name, ".bat") ||
                   nocase::endsWith(name, ".com") || (isWindowsNT() && nocase::endsWith(name, ".cmd"));
    if (directory || program) mode |= kStatModeExecuteAll;
    return mode;
}

bool isWindowsNT() { return isNTPlatform(); }

// The caller releases the result with std::free. The length excludes the added terminator and is 0
// on failure.
char* fsReadRegularFile(const char* path, std::size_t limit, std::size_t* length) {
    if (length) *length = 0;
    if (!path || !*path) return nullptr;
    bool notRegular = false;
    int64_t size = 0;
    int fd = fioOpenRead(path, FioHint::Sequential, &size, &notRegular);
    if (fd < 0) {
        if (notRegular) logPrintf(kLogError, 0, kLogOptionStderr, "%s is not a regular file: not read", path);
        return nullptr;
    }
    // The size is cut to the limit: 10 bytes with a limit of 4 read 4 into a 5-byte block. A
    // negative size reads nothing and yields an empty string.
    std::size_t want = size < 0 ? 0 : std::size_t(size) < limit ? std::size_t(size) : limit;
    auto* data = static_cast<char*>(std::malloc(want + 1));
    // A failed allocation is turned into a failed read, so the descriptor is closed on one path
    // for both cases.
    int64_t got = data ? fioRead(fd, data, want) : -1;
    fioClose(fd);
    if (got < 0) {
        std::free(data);
        return nullptr;
    }
    // Terminated at the count really read, which may be less than was asked for.
    data[got] = '\0';
    if (length) *length = std::size_t(got);
    return data;
}

// A null st makes this a plain existence test.
int fileStatWin32(FileStat32* st, const char* path) {
    if (!path || !*path) return -1;
    FsInfo info{};
    if (!fsStat(path, &info)) return -1;
    if (st) fillStat(st, path, info, false);
    return 0;
}

// The path is resolved first, so an empty one means the current directory here, where
// fileStatWin32 refuses it.
int statAbsolute(FileStat32* st, const char* path) {
    if (!path) return -1;
    char full[4096];
    if (!makeCanonicalAbsolutePath(path, full, sizeof(full))) return -1;
    FsInfo info{};
    if (!fsStat(full, &info)) return -1;
    if (st) fillStat(st, full, info, true);
    return 0;
}

// On failure each requested time is set to 0, so callers never see stale values.
bool fileGetTimes(const char* path, uint32_t* accessTime, uint32_t* modifyTime, uint32_t* creationTime) {
    FsInfo info{};
    bool ok = path && fsStat(path, &info);
    if (accessTime) *accessTime = ok ? seconds32(info.accessTime) : 0;
    if (modifyTime) *modifyTime = ok ? seconds32(info.modifyTime) : 0;
    if (creationTime) *creationTime = ok ? seconds32(info.creationTime) : 0;
    return ok;
}

bool fileSetTimes(const char* path, uint32_t accessTime, uint32_t modifyTime) {
    return path && fsSetTimes(path, int64_t(accessTime), int64_t(modifyTime));
}

// Wildcards work in the last component only; the folder is opened as written. A successful search
// holds its slot and directory until findCloseSafe, even after findNextFileSafe has returned
// false.
bool findFirstFileSafe(const char* pattern, int* slotId, FindFileData* data) {
    if (slotId) *slotId = 0;
    if (!pattern || !*pattern) return false;
    std::string text = pattern;
    for (char& c : text)
        if (c == '\\') c = '/';
    std::size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    std::string filePattern = slash == std::string::npos ? text : text.substr(slash + 1);
    if (filePattern.empty()) return false;

    std::lock_guard<std::mutex> lock(g_findLock);
    // Kept in a local until the first match is found, so a search without results never takes up a
    // slot.
    FindSlot found;
    found.dir = fsDirOpen(folder.c_str());
    if (!found.dir) return false;
    found.filePattern = filePattern;
    if (!nextMatch(found, data)) {
        fsDirClose(found.dir);
        return false;
    }
    std::size_t index;
    if (!g_freeSlots.empty()) {
        index = std::size_t(g_freeSlots.back());
        // New slots are added up to index 65535, the highest the low 16 bits can hold; beyond that
        // the search fails and its directory is closed.
        g_freeSlots.pop_back();
    } else if (g_findSlots.size() <= std::size_t(kSlotIndexMask)) {
        index = g_findSlots.size();
        g_findSlots.emplace_back();
    } else {
        fsDirClose(found.dir);
        return false;
    }
    // A generation in the high bits keeps an id that was closed from reaching the search that
    // reuses its slot later.
    if (++g_findGeneration > kSlotGenerationMax) g_findGeneration = 1;
    found.id = (g_findGeneration << kSlotIndexBits) | int(index);
    g_findSlots[index] = found;
    if (slotId) *slotId = found.id;
    return true;
}

bool findNextFileSafe(int slotId, FindFileData* data) {
    std::lock_guard<std::mutex> lock(g_findLock);
    FindSlot* slot = slotOf(slotId);
    return slot && nextMatch(*slot, data);
}

// An id that is unknown or already closed is ignored, so closing twice cannot put a slot on the
// free list twice.
void findCloseSafe(int slotId) {
    std::lock_guard<std::mutex> lock(g_findLock);
    FindSlot* slot = slotOf(slotId);
    if (!slot) return;
    fsDirClose(slot->dir);
    *slot = FindSlot{};
    g_freeSlots.push_back(slotId & kSlotIndexMask);
}

// Works on the text alone, apart from asking for the current directory when the path is relative:
// "/a/./b/../c" becomes "/a/c". Returns the buffer, or null with the buffer left empty.
char* makeCanonicalAbsolutePath(const char* path, char* buffer, std::size_t size) {
    if (!buffer || !size) return nullptr;
    buffer[0] = '\0';
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\') c = '/';

    std::string root;
    std::vector<std::string> parts;
    if (pathHasDriveLetter(text.c_str())) {
        // Whatever follows the colon is taken from the drive's root, so "c:dir" and "c:\dir" both
        // give "c:/dir".
        root = text.substr(0, 2) + "/";
        appendComponents(parts, text, 2);
    } else if (text.size() >= 2 && text[0] == '/' && text[1] == '/') {
        root = "//";
        appendComponents(parts, text, 2);
    } else if (!text.empty() && text[0] == '/') {
        root = "/";
        appendComponents(parts, text, 1);
    } else {
        char cwd[4096];
        if (!fsCurrentDir(cwd, sizeof(cwd))) return nullptr;
        std::string base = cwd;
        for (char& c : base)
            if (c == '\\') c = '/';
        root = "/";
        appendComponents(parts, base, 1);
        // The path's own parts follow those of the current directory, so a leading ".." removes
        // its last folder.
        appendComponents(parts, text, 0);
    }

    std::string result = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) result += '/';
        result += parts[i];
    }
    // Equality fails too, because the terminator needs a byte: a 10-character result requires a
    // size of 11.
    if (result.size() >= size) return nullptr;
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return buffer;
}
