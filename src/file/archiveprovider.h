// The archive readers' side of the file layer: one table of functions, through which the folder
// cache lists the archives' entries and the file layer opens and reads them (FileWrapper kind
// 3). The file layer's start-up installs the pig set's table (pigSetArchiveProvider, file/pig.h:
// pig and hog archives alike) unless another was installed before it; while none is installed
// there are no archives.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileArchiveEntryInfo {
    const char* name;   // the entry's game path; null for an entry to leave out (no name, a name list)
    uint32_t size;      // unpacked
    uint32_t time;      // last write, seconds since 1970
};

// What the folder cache installs on an archive that other processes change (a hog).
struct FileArchiveChangeHandlers {
    void (*removed)(void* user, const char* name);
    void (*changed)(void* user, const char* name, uint32_t size, uint32_t time);   // added or updated
};

struct FileArchiveProvider {
    // The archive set in load order (archive i has the location -1 - i); the first call loads it.
    int (*archiveCount)();
    // Loads archives that arrived since the set was loaded, appending them; how many.
    int (*addNewArchives)();
    const char* (*archivePath)(int archive);
    int (*entryCount)(int archive);
    bool (*entryInfo)(int archive, int entry, FileArchiveEntryInfo* info);
    int (*findEntry)(int archive, const char* name);   // -1 when absent
    // For archives that other processes change: their cross-process lock, whose taking also
    // picks up those changes (running the handlers), and the handlers. Null members, and a
    // false answer, mean the archive has none.
    void (*acquire)(int archive);
    void (*release)(int archive);
    bool (*setChangeHandlers)(int archive, const FileArchiveChangeHandlers* handlers, void* user);

    // Entry handles. open answers null for modes that write; the rest follow the runtime's
    // calls (read answers bytes, getc -1 at the end, seek 0 or -1).
    void* (*open)(int archive, int entry, const char* mode);
    int (*close)(void* handle);
    int64_t (*read)(void* handle, void* buffer, int64_t bytes);
    int (*getc)(void* handle);
    char* (*gets)(void* handle, char* buffer, int size);
    int (*seek)(void* handle, int64_t offset, int origin);
    int64_t (*tell)(void* handle);
    int64_t (*size)(void* handle);   // unpacked
    // The idle sweep of entry buffers, the process-wide archive read lock, and freeing one
    // handle's buffer. Each may be null.
    void (*freeIdle)();
    void (*lockReads)();
    void (*unlockReads)();
    void (*freeBuffer)(void* handle);
};

// The table must stay valid while installed; null removes it.
void fileSetArchiveProvider(const FileArchiveProvider* provider);
const FileArchiveProvider* fileArchiveProvider();
