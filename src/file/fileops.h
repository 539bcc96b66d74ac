// Disk operations of the file layer: removing, renaming, copying and moving files, dated,
// numbered and spaced backups, folder listings and walks, checksum side files and free space.
// Paths are disk paths ("./data/x", "//tmp/x") unless a function says it locates a game path.
#pragma once

#include "file/file.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kBackupKeepSeconds = 1209600;   // 14 days
inline constexpr int kShellDeletePathMax = 258;

// Makes the file writable and removes it; 0, or -1 (also when the permission could not be
// changed for another reason than lack of rights).
int fileForceRemove(const char* path);
// Replaces "<path>.bak" by the file; 0 or -1.
int fileRenameToBak(const char* path);
// Removes a file or a folder with everything in it, at once: there is no recycle bin here.
// 0 on success, 1 otherwise.
int fileShellDelete(const char* path);
// Temporary files beside a target whose writer died (nobody holds their lock) are removed once
// nobody wrote to them for this long; every writer that makes one sweeps first.
inline constexpr int kFileStaleTempSeconds = 60;
// Writes the bytes as the whole file at the disk path: into a temporary file beside it, synced
// and then renamed over it, so that a reader (or a crash) finds the old file or the whole new
// one. Temporary files of writers that died, a minute old, are swept first. False when it
// could not be written; the old file then stays.
bool fileWriteReplacing(const char* path, const void* bytes, std::size_t size);
// The same for a name nobody uses yet: a file already there is never replaced (*exists, which
// may be null, then tells so) and nothing is written.
bool fileWriteNew(const char* path, const void* bytes, std::size_t size, bool* exists);
// fileWriteReplacing for a file only its owner may read or write (the new file is made so
// before any byte goes into it).
bool fileWriteReplacingPrivate(const char* path, const void* bytes, std::size_t size);
// Whether fileWriteReplacing could make its temporary file beside the path now.
bool fileCanWriteBeside(const char* path);
// Copies the file (its times and permissions too) over the target, through a temporary file in
// the target's folder, so that a reader never sees half a file (stale ones of copies that died
// are swept first); 0 on success, 1 otherwise.
int fileCopy(const char* from, const char* to);
// Moves or renames, replacing the target (across file systems by copying); 0 or 1.
int fileMoveCmd(const char* from, const char* to);
// Hands the file to the desktop's opener (xdg-open); programs and shortcuts are not opened,
// only scripts and registry files among them. True when the opener started.
bool fileOpenWithEditor(const char* path);
// Copies the file to "BACKUPS/<path>.<n>" beside the data folder, n one above the highest
// backup found, and removes its backups older than 14 days; 0 on success.
int fileMakeDatedBackup(const char* path);

// Numbered backups "<path>~001~", "<path>~002~", ...; number 0 is the file itself.
bool fileMakeNumberedBackup(const char* path);
bool fileBackupRemoveAndShift(const char* path, int number);
bool fileBackupKeepSpaced(const char* path, int level, uint32_t intervalSeconds);
bool fileMakeSpacedBackup(const char* path, uint32_t intervalSeconds);

// Every entry below folder as "<folder>/<name>" (recursively), in a heap array of heap strings
// (free each, then the array). Flags: 1 files, 2 folders, 4 names beginning with '_' too,
// 8 no hidden or system entries. Names beginning with '.' are never listed.
inline constexpr int kDirListFiles = 1;
inline constexpr int kDirListFolders = 2;
inline constexpr int kDirListUnderscore = 4;
inline constexpr int kDirListNoHidden = 8;
char** fileGetDirList(const char* folder, int flags, int* count);
// callback(folder, entry) for each entry not beginning with '.'; kFileScanDescend enters a
// folder, kFileScanStop ends the walk of the current folder.
void fileScanDirRecurse(const char* folder, FileScanCallback callback);
int fileScanDirPrint(const char* folder, FileScanData* data);

struct FileScanEntry {
    uint32_t attributes;
    uint32_t lastWriteTime;
    uint64_t size;
    const char* name;
};
struct FileScanWalker {
    int (*callback)(FileScanWalker* walker, const FileScanEntry* entry);
    const char* folder;   // the folder being listed
    void* userData;
};
// As fileScanDirRecurse with a walker record. A path naming a file or holding '*' is searched
// as it is; any other is searched as "<path>/*".
void fileScanDirRecurseEx(const char* path, FileScanWalker* walker);

int64_t fileGetDiskFreeSpace(const char* path);   // 0 on failure

// Checksum side files "<path>.checksum": the MD5 of the file as four "%u" lines.
bool fileChecksum(const char* path, uint32_t digest[4]);
bool fileWriteChecksum(const char* path);
bool fileCheckChecksum(const char* path);
void fileRemoveChecksum(const char* path);
void fileMoveChecksum(const char* from, const char* to);
