// File utilities over the file layer and the folder cache: walks of a game folder across every
// data folder and archive, waiting for exclusive access before a reload, paths with the disk's
// letter case, newest change times, and the helper tools.
#include "file/fileutil.h"

#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/stashtable.h"
#include "file/fileops.h"
#include "file/foldercache.h"
#include "platform/caseresolve.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "platform/spawn.h"
#include "system/fsutil.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCountLinesPiece = 65536;
constexpr int kSeenTableSize = 1024;

std::recursive_mutex g_scanLock;
StashTable g_seen = nullptr;
std::atomic<int> g_exclusiveTimeoutMs{kExclusiveDefaultTimeoutMs};
std::atomic<bool> g_exclusiveMissing{false};

std::string fileDiskSpelling(const char* path) {
    char buf[kFileDiskPathSize];
    return fileDiskPath(path, buf, sizeof buf);
}

std::string slashed(const char* path) {
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

void fillFromNode(FileScanData* data, const FolderNode* node) {
    *data = FileScanData{};
    data->attributes = (node->flags & kFolderNodeFolder) ? kFileAttributeDirectory : 0;
    data->creationTime = data->accessTime = data->lastWriteTime = node->time;
    data->size = uint32_t(node->size);
    std::size_t n = std::min(std::strlen(node->name), sizeof data->name - 1);
    std::memcpy(data->name, node->name, n);
    data->name[n] = '\0';
}

// A walk's entries, taken under the cache lock: the callbacks run afterwards without it, so
// that they may open files (which queries the cache) while the main thread applies changes.
struct TreeEntry {
    std::string folder;
    FileScanData data;
    int depth;
    bool isFolder;
};

void snapshot(FolderNode* first, const std::string& folder, int depth, std::vector<TreeEntry>& out) {
    for (FolderNode* n = first; n; n = n->next) {
        TreeEntry e{folder, {}, depth, (n->flags & kFolderNodeFolder) != 0};
        fillFromNode(&e.data, n);
        std::string path = folder.empty() ? std::string(n->name) : folder + "/" + n->name;
        if (FolderCacheIsExcluded(path.c_str())) continue;
        out.push_back(e);
        if (n->firstChild) snapshot(n->firstChild, path, depth + 1, out);
    }
}

void scanTree(FolderCache* cache, const char* folder, FileScanCallback callback) {
    std::string name = slashed(folder);
    if (!name.empty() && name.back() == '/') name.pop_back();
    std::string prefix = name;
    while (!prefix.empty() && prefix[0] == '/') prefix.erase(0, 1);
    std::vector<TreeEntry> entries;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        FolderNode* node = prefix.empty() ? nullptr : FolderNodeFind(cache->first, prefix.c_str());
        FolderNode* first = prefix.empty() ? cache->first : node ? node->firstChild : nullptr;
        if (!first) return;
        snapshot(first, name, 0, entries);
    }
    // Entries below a folder the callback did not descend into are passed over.
    int skipDeeperThan = INT_MAX;
    for (TreeEntry& e : entries) {
        if (e.depth > skipDeeperThan) continue;
        skipDeeperThan = INT_MAX;
        int result = callback(e.folder.c_str(), &e.data);
        if (result & kFileScanStop) return;
        if (e.isFolder && !(result & kFileScanDescend)) skipDeeperThan = e.depth;
    }
}

void scanDisk(const std::string& folder, std::size_t baseLength, FileScanCallback callback) {
    int slot = 0;
    FindFileData found{};
    if (!findFirstFileSafe((folder + "/*").c_str(), &slot, &found)) return;
    do {
        if (found.name[0] == '.') continue;
        std::string relative = folder.substr(std::min(baseLength, folder.size())) + "/" + found.name;
        if (FolderCacheIsExcluded(relative.c_str())) continue;
        bool isFolder = found.attributes & kFileAttributeDirectory;
        if (!isFolder) {
            if (stashFindPointerReturn(g_seen, relative.c_str())) continue;
            stashAddInt(g_seen, relative.c_str(), kStashKeyPresentValue, false);
        }
        FileScanData data;
        fileScanDataFromFind(&found, &data);
        int result = callback(folder.c_str(), &data);
        if (isFolder && (result & kFileScanDescend)) scanDisk(folder + "/" + found.name, baseLength, callback);
        if (result & kFileScanStop) break;
    } while (findNextFileSafe(slot, &found));
    findCloseSafe(slot);
}

void emptySeen() {
    if (!g_seen) g_seen = stashTableCreateWithStringKeys(kSeenTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    else stashTableClear(g_seen);
}

const char* findTool(const char* name) {
    const std::string places[] = {name, std::string("bin/") + name, std::string("src/util/") + name,
                                  std::string("/game/tools/util/") + name, std::string("/bin/") + name};
    for (const std::string& place : places)
        if (fileIsDiskFile(place.c_str())) return strdup(place.c_str());
    return nullptr;
}

const char* rememberedTool(std::atomic<const char*>& slot, const char* name) {
    if (const char* known = slot.load()) return known;
    const char* found = findTool(name);
    if (!found) return name;
    const char* expected = nullptr;
    if (!slot.compare_exchange_strong(expected, found)) std::free(const_cast<char*>(found));
    return slot.load();
}

int runTool(const std::vector<const char*>& args) {
    std::vector<const char*> argv = args;
    argv.push_back(nullptr);
    ProcessSpawnOptions options;
    options.searchPath = true;
    int pid = processSpawn(argv.data(), options);
    int code = -1;
    if (!pid || !processWait(pid, &code)) return -1;
    return code;
}

}  // namespace

void fileScanAllDataDirs(const char* folder, FileScanCallback callback) {
    if (!folder || !callback) return;
    std::lock_guard<std::recursive_mutex> guard(g_scanLock);
    FolderCache* cache = fileFolderCache();
    if (fileIsAbsolutePath(folder)) {
        emptySeen();
        std::string disk = slashed(folder);
        while (disk.size() > 1 && disk.back() == '/') disk.pop_back();
        scanDisk(disk, disk.size(), callback);
        return;
    }
    if (FolderCacheGetMode() != kPigModeFileSystem) {
        if (cache) scanTree(cache, folder, callback);
        return;
    }
    emptySeen();
    std::string game = slashed(folder);
    while (!game.empty() && game[0] == '/') game.erase(0, 1);
    for (int i = 0; i < fileDataDirCount(); ++i) {
        const char* dir = fileDataDirAt(i);
        std::string disk = game.empty() ? std::string(dir) : std::string(dir) + "/" + game;
        scanDisk(disk, std::strlen(dir), callback);
    }
}

int fileSetExclusiveAccessTimeout(int milliseconds) { return g_exclusiveTimeoutMs.exchange(milliseconds); }

int fileWaitForExclusiveAccess(const char* gamePath) {
    char located[kFilePathSize * 2];
    if (!fileLocateWrite(gamePath, located, sizeof located)) return 0;
    std::string disk = fileDiskSpelling(located);
    auto start = std::chrono::steady_clock::now();
    int missingTries = 0;
    for (;;) {
        bool missing = false;
        if (fioCanReadExclusively(disk.c_str(), &missing)) return 1;
        if (missing && ++missingTries == kExclusiveMissingTries) return 0;
        // A file another program keeps busy is waited for only so long.
        auto waited = std::chrono::steady_clock::now() - start;
        if (!missing && waited >= std::chrono::milliseconds(g_exclusiveTimeoutMs.load())) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (missing) disk = fileDiskSpelling(located);
    }
}

bool fileCanOpenExclusive(const char* gamePath) {
    char located[kFilePathSize * 2];
    bool missing = true;
    bool ok = fileLocateWrite(gamePath, located, sizeof located) &&
              fioCanReadExclusively(fileDiskSpelling(located).c_str(), &missing);
    g_exclusiveMissing.store(!ok && missing);
    return ok;
}

bool fileExclusiveMissing() { return g_exclusiveMissing.load(); }

char* fileGetCanonicalPath(const char* path, char* out, std::size_t size) {
    if (!out || !size) return out;
    out[0] = '\0';
    if (!path) return out;
    std::string text = slashed(path);
    bool server = text.size() >= 2 && text[0] == '/' && text[1] == '/';
    std::string rest = server ? text.substr(1) : text;
    char spelt[kFileDiskPathSize];
    caseResolvePath(rest.c_str(), spelt, sizeof spelt);
    std::string result = std::string(server ? "/" : "") + (spelt[0] ? spelt : rest.c_str());
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    for (std::size_t at; (at = result.find("/./")) != std::string::npos;) result.erase(at, 2);
    // Whole components only, as many as fit.
    if (result.size() >= size) {
        std::size_t cut = result.rfind('/', size - 1);
        result.resize(cut == std::string::npos || cut == 0 ? 0 : cut);
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return out;
}

bool fileReconnectDrive(const char*) { return false; }

uint32_t fileCheckNewer(const char* gamePath, uint32_t* time) {
    if (!gamePath || !*gamePath || gamePath[0] == '0' || !time) return 0;
    uint32_t changed = fileLastChanged(gamePath);
    if (changed <= *time) return 0;
    *time = changed;
    return changed;
}

namespace {

struct UpToDateScan {
    const char* extension;
    uint32_t targetTime;
    bool upToDate;
};
thread_local UpToDateScan* t_upToDate = nullptr;

int upToDateCallback(const char* folder, FileScanData* data) {
    UpToDateScan& scan = *t_upToDate;
    if (data->attributes & kFileAttributeDirectory) return data->name[0] == '_' ? 0 : kFileScanDescend;
    if (data->name[0] == '_' || std::strstr(folder, "/_")) return 0;
    if (scan.extension[0] && !nocase::endsWith(data->name, scan.extension)) return 0;
    if (data->lastWriteTime > scan.targetTime) scan.upToDate = false;
    return 0;
}

}  // namespace

bool fileIsUpToDate(const char* folder, const char* extensionOrSource, const char* target) {
    uint32_t targetTime = fileLastChanged(target);
    if (!targetTime) return false;
    if (!folder) {
        uint32_t source = fileLastChanged(extensionOrSource);
        return source == 0 || targetTime >= source;
    }
    UpToDateScan scan{extensionOrSource ? extensionOrSource : "", targetTime, true};
    UpToDateScan* saved = t_upToDate;
    t_upToDate = &scan;
    fileScanAllDataDirs(folder, &upToDateCallback);
    t_upToDate = saved;
    return scan.upToDate;
}

int fileCountLines(const char* path) {
    FileWrapper* f = fileOpen(path, "r");
    if (!f) return 0;
    std::vector<char> line(kCountLinesPiece);
    int count = 0;
    while (x_fgets(line.data(), kCountLinesPiece, f)) ++count;
    x_fclose(f);
    return count;
}

bool fileIsDiskFile(const char* path) {
    FsInfo info{};
    return path && fsStat(fileDiskSpelling(path).c_str(), &info) && !info.isDirectory;
}

const char* fileZipTool() {
    static std::atomic<const char*> tool{nullptr};
    return rememberedTool(tool, "zip");
}

const char* fileGzipTool() {
    static std::atomic<const char*> tool{nullptr};
    return rememberedTool(tool, "gzip");
}

const char* fileUserdumpTool() {
    static std::atomic<const char*> tool{nullptr};
    return rememberedTool(tool, "userdump");
}

int fileCompressWithTool(const char* path, const char* tool, const char* extension) {
    if (!path || !tool) return -1;
    std::string packed = std::string(path) + (extension ? extension : "");
    if (fileIsDiskFile(packed.c_str())) {
        std::string backup = packed + ".bak";
        fileForceRemove(backup.c_str());
        std::rename(fileDiskSpelling(packed.c_str()).c_str(), backup.c_str());
    }
    std::string disk = fileDiskSpelling(path);
    return runTool({tool, disk.c_str()});
}

int fileGzip(const char* path) { return fileCompressWithTool(path, fileGzipTool(), ".gz"); }

int fileZip(const char* path) { return fileCompressWithTool(path, fileZipTool(), ".zip"); }

int fileGunzip(const char* path) {
    if (!fileIsDiskFile(path)) return 0;
    std::string disk = fileDiskSpelling(path);
    return runTool({fileGzipTool(), "-d", disk.c_str()});
}

const char* fileGetCwd() {
    static thread_local char buf[kFilePathSize];
    if (!fsCurrentDir(buf, sizeof buf)) buf[0] = '\0';
    return buf;
}
