// Disk operations of the file layer: removing, renaming, copying and moving files, dated,
// numbered and spaced backups, folder listings and walks, checksum side files and free space.
#include "file/fileops.h"

#include "core/earray.h"
#include "core/nocase.h"
#include "file/fileutil.h"
#include "net/crypt.h"
#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "platform/spawn.h"
#include "system/fsutil.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCopyPiece = 1 << 20;
constexpr int kMaxNumberedBackup = 999;

std::string disk(const char* path) {
    char buf[kFileDiskPathSize];
    return fileDiskPath(path, buf, sizeof buf);
}

bool exists(const std::string& path, FsInfo* info = nullptr) {
    FsInfo scratch{};
    return fsStat(path.c_str(), info ? info : &scratch);
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

uint32_t nowSeconds() { return uint32_t((clockUtcFileTime() - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond); }

bool copyContents(int in, int out) {
    std::vector<char> piece(kCopyPiece);
    for (;;) {
        int64_t got = fioRead(in, piece.data(), piece.size());
        if (got < 0) return false;
        if (got == 0) return true;
        if (fioWrite(out, piece.data(), std::size_t(got)) != got) return false;
    }
}

// The copy is made beside the target and renamed over it, so that the target is either the
// old file or the whole new one.
bool copyFile(const std::string& from, const std::string& to) {
    FsInfo info{};
    if (!exists(from, &info) || info.isDirectory) return false;
    int in = fioOpen(from.c_str(), kFioRead, FioCreate::OpenExisting, FioHint::Sequential);
    if (in < 0) return false;
    char temp[kFileDiskPathSize];
    // A copy killed half-way (a backup of a large map) leaves its temporary file: swept here.
    fioRemoveStaleTempFiles(to.c_str(), kFileStaleTempSeconds);
    if (!fioMakeTempFileBeside(to.c_str(), temp, sizeof temp)) {
        fioClose(in);
        return false;
    }
    int out = fioOpen(temp, kFioWrite, FioCreate::OpenExisting, FioHint::Sequential);
    // Held while copying, so that a sweep of another process leaves it alone.
    if (out >= 0) fioLock(out);
    bool ok = out >= 0 && copyContents(in, out) && fioSync(out) == 0;
    if (out >= 0) fioClose(out);
    fioClose(in);
    // A copy keeps the source's times and, like it, is writable or read-only.
    ok = ok && fsSetTimes(temp, info.accessTime, info.modifyTime);
    if (ok && !info.userWritable) fioSetWritable(temp, false, nullptr);
    ok = ok && std::rename(temp, to.c_str()) == 0;
    if (!ok) std::remove(temp);
    return ok;
}

std::string numbered(const char* path, int number) {
    if (number == 0) return path;
    char buf[16];
    bufPrintf(buf, sizeof buf, "~%.3d~", number);
    return std::string(path) + buf;
}

void listInto(const std::string& folder, int flags, char*** list) {
    FsDir* dir = fsDirOpen(folder.c_str());
    if (!dir) return;
    FsDirEntry e;
    std::vector<std::string> folders;
    while (fsDirNext(dir, &e)) {
        if (e.name[0] == '.') continue;
        bool isFolder = e.hasInfo && e.info.isDirectory;
        std::string path = folder + "/" + e.name;
        if (isFolder) folders.push_back(path);
        if (!(flags & kDirListUnderscore) && e.name[0] == '_') continue;
        if ((isFolder && (flags & kDirListFolders)) || (!isFolder && (flags & kDirListFiles)))
            eaPush(list, strdup(path.c_str()));
    }
    fsDirClose(dir);
    for (const std::string& sub : folders) listInto(sub, flags, list);
}

void scanRecurse(const std::string& folder, FileScanCallback callback) {
    int slot = 0;
    FindFileData found{};
    if (!findFirstFileSafe((folder + "/*").c_str(), &slot, &found)) return;
    do {
        if (found.name[0] == '.') continue;
        FileScanData data;
        fileScanDataFromFind(&found, &data);
        int result = callback(folder.c_str(), &data);
        if ((data.attributes & kFileAttributeDirectory) && (result & kFileScanDescend))
            scanRecurse(folder + "/" + found.name, callback);
        if (result & kFileScanStop) break;
    } while (findNextFileSafe(slot, &found));
    findCloseSafe(slot);
}

void scanRecurseEx(const std::string& pattern, FileScanWalker* walker) {
    std::string folder = folderOf(pattern);
    int slot = 0;
    FindFileData found{};
    if (!findFirstFileSafe(pattern.c_str(), &slot, &found)) return;
    do {
        if (!std::strcmp(found.name, ".") || !std::strcmp(found.name, "..")) continue;
        FileScanData data;
        fileScanDataFromFind(&found, &data);
        FileScanEntry entry{};
        entry.attributes = data.attributes;
        entry.lastWriteTime = data.lastWriteTime;
        entry.size = found.size;
        entry.name = found.name;
        walker->folder = folder.c_str();
        int result = walker->callback(walker, &entry);
        if ((entry.attributes & kFileAttributeDirectory) && (result & kFileScanDescend)) {
            std::string name = found.name;
            scanRecurseEx(folder + "/" + name + "/*", walker);
            walker->folder = folder.c_str();
        }
        if (result & kFileScanStop) break;
    } while (findNextFileSafe(slot, &found));
    findCloseSafe(slot);
}

}  // namespace

int fileForceRemove(const char* path) {
    if (!path) return -1;
    std::string name = disk(path);
    bool denied = false;
    if (!fioSetWritable(name.c_str(), true, &denied) && !denied) return -1;
    return std::remove(name.c_str()) == 0 ? 0 : -1;
}

namespace {
bool writeReplacing(const char* path, const void* bytes, std::size_t size, bool ownerOnly, bool onlyNew = false,
                    bool* exists = nullptr) {
    fioRemoveStaleTempFiles(path, kFileStaleTempSeconds);
    char temp[kFileDiskPathSize];
    if (!fioMakeTempFileBeside(path, temp, sizeof temp)) return false;
    int fd = fioOpen(temp, kFioWrite, FioCreate::OpenExisting, FioHint::Sequential);
    bool ok = fd >= 0 && (!ownerOnly || fioSetPrivate(fd));
    if (fd >= 0 && ok) {
        // Held while writing, so that a stale-file sweep of another process leaves it alone.
        fioLock(fd);
        ok = (size == 0 || fioWrite(fd, bytes, size) == int64_t(size)) && fioSync(fd) == 0;
    }
    if (fd >= 0) fioClose(fd);
    // The old file is replaced only by a complete new one; a new-only write never replaces it.
    ok = ok && (onlyNew ? fioPlaceNewFile(temp, path, exists) : fioReplaceFile(temp, path));
    if (!ok) std::remove(temp);
    return ok;
}
}  // namespace

bool fileWriteNew(const char* path, const void* bytes, std::size_t size, bool* exists) {
    if (exists) *exists = false;
    if (!path) return false;
    return writeReplacing(path, bytes, size, false, true, exists);
}

bool fileWriteReplacing(const char* path, const void* bytes, std::size_t size) {
    return writeReplacing(path, bytes, size, false);
}

bool fileWriteReplacingPrivate(const char* path, const void* bytes, std::size_t size) {
    return writeReplacing(path, bytes, size, true);
}

bool fileCanWriteBeside(const char* path) {
    char temp[kFileDiskPathSize];
    if (!fioMakeTempFileBeside(path, temp, sizeof temp)) return false;
    std::remove(temp);
    return true;
}

int fileRenameToBak(const char* path) {
    if (!path) return -1;
    std::string name = disk(path);
    std::string backup = name + ".bak";
    if (exists(backup)) fileForceRemove(backup.c_str());
    fioSetWritable(name.c_str(), true, nullptr);
    return std::rename(name.c_str(), backup.c_str()) == 0 ? 0 : -1;
}

int fileShellDelete(const char* path) {
    if (!path || !*path || std::strlen(path) > std::size_t(kShellDeletePathMax)) return 1;
    return rmdirRecursive(disk(path).c_str(), true) ? 0 : 1;
}

int fileCopy(const char* from, const char* to) {
    if (!from || !to) return 1;
    std::string target = disk(to);
    if (exists(target)) fioSetWritable(target.c_str(), true, nullptr);
    // Renaming over a running program leaves the program its old file here, so the old
    // rename-to-.bak retry for executables has nothing left to do.
    return copyFile(disk(from), target) ? 0 : 1;
}

int fileMoveCmd(const char* from, const char* to) {
    if (!from || !to) return 1;
    std::string source = disk(from), target = disk(to);
    if (exists(target)) fioSetWritable(target.c_str(), true, nullptr);
    if (std::rename(source.c_str(), target.c_str()) == 0) return 0;
    // Across file systems a move is a copy and a removal.
    if (!copyFile(source, target)) return 1;
    return std::remove(source.c_str()) == 0 ? 0 : 1;
}

bool fileOpenWithEditor(const char* path) {
    if (!path) return false;
    static const char* const kNotOpened[] = {".exe", ".3ds", ".max", ".wrl", ".lnk", ".com"};
    for (const char* ext : kNotOpened)
        if (nocase::endsWith(path, ext)) return false;
    std::string name = disk(path);
    const char* argv[] = {"xdg-open", name.c_str(), nullptr};
    ProcessSpawnOptions options;
    options.start = ProcessStart::Detached;
    options.searchPath = true;
    return processSpawn(argv, options) != 0;
}

int fileMakeDatedBackup(const char* path) {
    if (!path || !*path) return 1;
    std::string dataDir = fileDataDir();
    std::size_t cut = dataDir.find_last_of("/\\");
    std::string besideData = cut == std::string::npos ? "." : dataDir.substr(0, cut);
    std::string text = path;
    for (char& c : text)
        if (c == '\\') c = '/';
    std::string stem;
    // Backups lie in a BACKUPS folder beside the data folder.
    if (!fileIsAbsolutePath(text.c_str())) {
        std::size_t start = text.find_first_not_of('/');
        stem = besideData + "/BACKUPS/" + (start == std::string::npos ? std::string() : text.substr(start)) + ".";
    } else if (nocase::startsWith(text.c_str(), dataDir.c_str()) && text.size() > dataDir.size() &&
               text[dataDir.size()] == '/') {
        stem = besideData + "/BACKUPS" + text.substr(dataDir.size()) + ".";
    } else {
        stem = text + ".";
    }
    makeDirectoriesForFile(stem.c_str());

    std::string folder = disk(folderOf(stem).c_str());
    std::string prefix = stem.substr(stem.rfind('/') + 1);
    int next = 0;
    uint32_t oldest = nowSeconds() - kBackupKeepSeconds;
    if (FsDir* dir = fsDirOpen(folder.c_str())) {
        FsDirEntry e;
        std::vector<std::string> stale;
        while (fsDirNext(dir, &e)) {
            if (!nocase::startsWith(e.name, prefix.c_str())) continue;
            const char* dot = std::strrchr(e.name, '.');
            int number = dot ? std::atoi(dot + 1) : 0;
            if (number + 1 > next) next = number + 1;
            if (e.hasInfo && e.info.modifyTime < int64_t(oldest)) stale.push_back(folder + "/" + e.name);
        }
        fsDirClose(dir);
        for (const std::string& old : stale) fileForceRemove(old.c_str());
    }
    char located[kFilePathSize * 2];
    if (!fileLocateWrite(path, located, sizeof located)) return 1;
    return fileCopy(located, (stem + std::to_string(next)).c_str());
}

bool fileMakeNumberedBackup(const char* path) {
    if (!path || !exists(disk(path))) return false;
    int free = 1;
    while (free <= kMaxNumberedBackup && exists(disk(numbered(path, free).c_str()))) ++free;
    if (free > kMaxNumberedBackup) return false;
    bool ok = true;
    for (int k = free; k >= 1; --k)
        ok = fileMoveCmd(numbered(path, k - 1).c_str(), numbered(path, k).c_str()) == 0 && ok;
    return ok;
}

bool fileBackupRemoveAndShift(const char* path, int number) {
    if (!path || number < 1) return false;
    if (fileForceRemove(numbered(path, number).c_str()) != 0) return false;
    for (int k = number + 1; k <= kMaxNumberedBackup && exists(disk(numbered(path, k).c_str())); ++k)
        if (fileMoveCmd(numbered(path, k).c_str(), numbered(path, k - 1).c_str()) != 0) return false;
    return true;
}

bool fileBackupKeepSpaced(const char* path, int level, uint32_t intervalSeconds) {
    if (!path || level >= kMaxNumberedBackup) return true;
    FsInfo mine{};
    if (!exists(disk(numbered(path, level).c_str()), &mine)) return true;
    int64_t time = mine.modifyTime;
    for (;;) {
        FsInfo next{};
        if (!exists(disk(numbered(path, level + 1).c_str()), &next)) break;
        if (next.modifyTime > time || next.modifyTime < time - int64_t(intervalSeconds)) break;
        if (!fileBackupRemoveAndShift(path, level + 1)) return false;
    }
    if (!fileBackupKeepSpaced(path, level + 1, intervalSeconds * 2)) return false;
    return copyFile(disk(numbered(path, level).c_str()), disk(numbered(path, level + 1).c_str()));
}

bool fileMakeSpacedBackup(const char* path, uint32_t intervalSeconds) {
    if (!path || !exists(disk(path))) return false;
    fileWaitForExclusiveAccess(path);
    return fileBackupKeepSpaced(path, 0, intervalSeconds);
}

char** fileGetDirList(const char* folder, int flags, int* count) {
    char** list = nullptr;
    if (folder) {
        std::string root = disk(folder);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        listInto(root, flags, &list);
    }
    int n = eaSize(&list);
    if (count) *count = n;
    // A plain heap array, so that the caller frees it like the strings.
    auto** out = static_cast<char**>(std::malloc(sizeof(char*) * std::size_t(n ? n : 1)));
    if (out && n) std::memcpy(out, list, sizeof(char*) * std::size_t(n));
    eaDestroy(&list);
    return out;
}

void fileScanDirRecurse(const char* folder, FileScanCallback callback) {
    if (!folder || !callback) return;
    std::string root = disk(folder);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    scanRecurse(root, callback);
}

int fileScanDirPrint(const char* folder, FileScanData* data) {
    consolePrintf("%s/%s\n", folder, data->name);
    return 1;
}

void fileScanDirRecurseEx(const char* path, FileScanWalker* walker) {
    if (!path || !walker || !walker->callback) return;
    std::string pattern = disk(path);
    FsInfo info{};
    bool named = pattern.find('*') != std::string::npos || (exists(pattern, &info) && !info.isDirectory);
    if (!named) {
        while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
        pattern += "/*";
    }
    scanRecurseEx(pattern, walker);
}

int64_t fileGetDiskFreeSpace(const char* path) {
    if (!path) return 0;
    int64_t free = fioFreeSpace(disk(folderOf(path).c_str()).c_str());
    return free < 0 ? 0 : free;
}

bool fileChecksum(const char* path, uint32_t digest[4]) {
    int length = 0;
    void* bytes = fileAlloc(path, &length);
    if (!bytes) return false;
    cryptMD5Init();
    cryptMD5Update(bytes, std::size_t(length));
    uint8_t md5[kCryptMD5Bytes];
    cryptMD5Final(md5);
    std::free(bytes);
    for (int i = 0; i < 4; ++i)
        digest[i] = uint32_t(md5[4 * i]) | uint32_t(md5[4 * i + 1]) << 8 | uint32_t(md5[4 * i + 2]) << 16 |
                    uint32_t(md5[4 * i + 3]) << 24;
    return true;
}

bool fileWriteChecksum(const char* path) {
    uint32_t digest[4];
    if (!path || !fileChecksum(path, digest)) return false;
    FileWrapper* f = fileOpen((std::string(path) + ".checksum").c_str(), "wt");
    if (!f) return false;
    bool ok = true;
    for (uint32_t word : digest) ok = filePrintf(f, "%u\n", word) > 0 && ok;
    return x_fclose(f) == 0 && ok;
}

bool fileCheckChecksum(const char* path) {
    uint32_t digest[4];
    if (!path || !fileChecksum(path, digest)) return false;
    int length = 0;
    char* text = static_cast<char*>(fileAlloc((std::string(path) + ".checksum").c_str(), &length));
    if (!text) return false;
    bool same = true;
    char* at = text;
    for (uint32_t word : digest) {
        char* end = nullptr;
        unsigned long stored = std::strtoul(at, &end, 10);
        if (end == at || stored != word) {
            same = false;
            break;
        }
        at = end;
    }
    for (; same && *at; ++at) same = *at == '\n' || *at == '\r' || *at == ' ';
    std::free(text);
    return same;
}

void fileRemoveChecksum(const char* path) {
    char side[kFilePathSize * 2];
    if (path && fileLocateWrite((std::string(path) + ".checksum").c_str(), side, sizeof side)) fileForceRemove(side);
}

void fileMoveChecksum(const char* from, const char* to) {
    char source[kFilePathSize * 2], target[kFilePathSize * 2];
    if (!from || !to || !fileLocateWrite((std::string(from) + ".checksum").c_str(), source, sizeof source) ||
        !fileLocateWrite((std::string(to) + ".checksum").c_str(), target, sizeof target))
        return;
    if (exists(disk(source))) fileMoveCmd(source, target);
}
