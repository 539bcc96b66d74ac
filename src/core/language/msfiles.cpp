// File access of the message stores, kept in one place so the stores reach the data folders,
// the folder cache and the disk the same way everywhere.
#include "core/language/msinternal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/nocase.h"
#include "file/file.h"
#include "file/fileops.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "platform/fileio.h"
#include "system/fsutil.h"
#include "system/osutil.h"

namespace {

constexpr char kBackupSuffix[] = ".bak";

// fileScanAllDataDirs hands no user data to its callback: the walk in progress keeps it here.
// Walks never overlap.
struct ScanState {
    void (*visit)(const char* path, void* user);
    void* user;
};
ScanState* g_scan = nullptr;

// A walk over the disk names the holding folder by its disk path: the game path is what lies
// below the data folder.
const char* gameFolderOf(const char* folder) {
    for (int i = 0; i < fileDataDirCount(); ++i) {
        const char* dir = fileDataDirAt(i);
        size_t n = std::strlen(dir);
        while (n && dir[n - 1] == '/') --n;
        if (n && nocase::compareN(folder, dir, n) == 0 && (folder[n] == '/' || folder[n] == '\\')) {
            const char* game = folder + n;
            while (*game == '/' || *game == '\\') ++game;
            return game;
        }
    }
    return folder;
}

int scanEntry(const char* folder, FileScanData* data) {
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    if (nocase::endsWith(data->name, kBackupSuffix)) return 0;
    std::string path = std::string(gameFolderOf(folder)) + "/" + data->name;
    g_scan->visit(path.c_str(), g_scan->user);
    return 0;
}

}  // namespace

char* msFileAlloc(const char* path, int* length) {
    if (length) *length = 0;
    if (!path) return nullptr;
    return static_cast<char*>(fileAlloc(path, length));
}

bool msFileExists(const char* path) { return path && fileExists(path) == 1; }

bool msFileLocateRead(const char* path, char* buffer, size_t size) {
    return path && fileLocateRead(path, buffer, size) != nullptr;
}

bool msFileLocateWrite(const char* path, char* buffer, size_t size) {
    if (!path || !fileLocateWrite(path, buffer, size)) return false;
    char disk[kFileDiskPathSize];
    return fileDiskPath(buffer, disk, sizeof disk) && makeDirectoriesForFile(disk);
}

bool msFileWriteReplacing(const char* diskPath, const void* bytes, size_t size) {
    char target[kFileDiskPathSize];
    if (!fileDiskPath(diskPath, target, sizeof target)) return false;
    // Through a file of this write's own beside the target, so a reader (or a second client
    // rebuilding the same bin) sees the old file or the whole new one, never a torn one.
    return fileWriteReplacing(target, bytes, size);
}

void msScanDataFolders(const char* folder, void (*visit)(const char* path, void* user), void* user) {
    if (!folder || !visit) return;
    ScanState state{visit, user};
    ScanState* outer = g_scan;
    g_scan = &state;
    fileScanAllDataDirs(folder, scanEntry);
    g_scan = outer;
}

void msWatchFiles(const char* pattern, void (*callback)(const char* path, int reason)) {
    FolderCacheSetCallback(kFolderCacheReasonUpdated, pattern, callback);
}

void msWaitForExclusiveAccess(const char* path) {
    if (path) fileWaitForExclusiveAccess(path);
}
