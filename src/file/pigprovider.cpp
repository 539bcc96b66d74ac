// The pig set as the file layer's archive provider: the folder cache lists the entries of every
// archive in the set (pigs, and hogs through the hog reader), and the file layer reads them
// through the pig entry handles (FileWrapper kind 3).
#include "file/archiveprovider.h"
#include "file/pig.h"

#include <cstdint>

namespace {

PigFile* archiveAt(int archive) {
    return PigSetGetPigFile(archive);
}

int archiveCount() {
    return PigSetGetNumPigs();
}

int addNewArchives() {
    return PigSetAddNew();
}

const char* archivePath(int archive) {
    PigFile* pig = archiveAt(archive);
    return pig ? PigFileGetPath(pig) : nullptr;
}

int entryCount(int archive) {
    PigFile* pig = archiveAt(archive);
    return pig ? PigFileGetNumFiles(pig) : 0;
}

bool entryInfo(int archive, int entry, FileArchiveEntryInfo* info) {
    *info = {};
    PigFile* pig = archiveAt(archive);
    if (!pig || entry < 0 || entry >= PigFileGetNumFiles(pig)) return false;
    // A hog's own name list is no game file.
    info->name = PigFileIsSpecialFile(pig, entry) ? nullptr : PigFileGetFileName(pig, entry);
    info->size = PigFileGetFileSize(pig, entry);
    info->time = PigFileGetFileTimestamp(pig, entry);
    return true;
}

int findEntry(int archive, const char* name) {
    PigFile* pig = archiveAt(archive);
    return pig && name ? PigFileFindIndex(pig, name) : -1;
}

void acquire(int archive) {
    if (PigFile* pig = archiveAt(archive)) PigFileAcquireHogMutex(pig);
}

void release(int archive) {
    if (PigFile* pig = archiveAt(archive)) PigFileReleaseHogMutex(pig);
}

// The hog calls its deleted handler with (user, name) and its added and changed handlers with
// (user, name, size, time): the folder cache's handlers take exactly those arguments.
bool setChangeHandlers(int archive, const FileArchiveChangeHandlers* handlers, void* user) {
    PigFile* pig = archiveAt(archive);
    if (!pig || !handlers) return false;
    return PigFileSetHogCallbacks(pig, user, handlers->removed, handlers->changed, handlers->changed) != 0;
}

void* entryOpen(int archive, int entry, const char* mode) {
    PigFile* pig = archiveAt(archive);
    if (!pig || entry < 0) return nullptr;
    const char* name = PigFileGetFileName(pig, entry);
    PigFileDescriptor descriptor{};
    if (!name || !PigSetGetFileInfo(name, &descriptor, archive, entry)) return nullptr;
    return pigFileOpen(&descriptor, mode);
}

PigFileHandle* handleOf(void* handle) {
    return static_cast<PigFileHandle*>(handle);
}

int entryClose(void* handle) {
    return pigFileClose(handleOf(handle));
}

int64_t entryRead(void* handle, void* buffer, int64_t bytes) {
    if (bytes <= 0) return 0;
    // Entries are below 4 GB: a longer request reads the rest of the entry.
    uint32_t count = bytes > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(bytes);
    return pigFileRead(handleOf(handle), buffer, count);
}

int entryGetc(void* handle) {
    return pigFileGetc(handleOf(handle));
}

char* entryGets(void* handle, char* buffer, int size) {
    return pigFileGets(handleOf(handle), buffer, size);
}

int entrySeek(void* handle, int64_t offset, int origin) {
    return pigFileSeek(origin, offset, handleOf(handle));
}

int64_t entryTell(void* handle) {
    return pigFileTell(handleOf(handle));
}

int64_t entrySize(void* handle) {
    return pigFileGetSize(handleOf(handle));
}

void entryFreeBuffer(void* handle) {
    pigFileFreeBuffer(handleOf(handle));
}

constexpr FileArchiveProvider kPigSetProvider{
    .archiveCount = archiveCount,
    .addNewArchives = addNewArchives,
    .archivePath = archivePath,
    .entryCount = entryCount,
    .entryInfo = entryInfo,
    .findEntry = findEntry,
    .acquire = acquire,
    .release = release,
    .setChangeHandlers = setChangeHandlers,
    .open = entryOpen,
    .close = entryClose,
    .read = entryRead,
    .getc = entryGetc,
    .gets = entryGets,
    .seek = entrySeek,
    .tell = entryTell,
    .size = entrySize,
    .freeIdle = fileCacheFreeIdle,
    .lockReads = pigLockEnter,
    .unlockReads = pigLockLeave,
    .freeBuffer = entryFreeBuffer,
};

}  // namespace

const FileArchiveProvider* pigSetArchiveProvider() {
    return &kPigSetProvider;
}
