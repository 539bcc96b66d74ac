// Files and folders on disk: status and times, folder listings, making and removing folders,
// and the folders the process starts in and belongs to.
#pragma once

#include <cstddef>
#include <cstdint>

// What the system reports about a file or folder. Times are seconds since 1970-01-01 UTC.
struct FsInfo {
    bool isDirectory;
    bool userWritable;     // the owner's write permission bit
    uint32_t linkCount;
    uint64_t size;
    int64_t accessTime;
    int64_t modifyTime;
    int64_t changeTime;    // the last change of the file's status
    int64_t creationTime;  // its birth, where the file system records one; else modifyTime
};

// Status of the path, following symbolic links; false when it does not exist.
bool fsStat(const char* path, FsInfo* info);
// True for a regular file (following symbolic links): never a folder, pipe, socket or device,
// which a reader of whole files could wait on for ever. Asking never opens the path.
bool fsIsRegularFile(const char* path);
// Sets the access and modification times; false when the system refused.
bool fsSetTimes(const char* path, int64_t accessTime, int64_t modifyTime);

// One entry of a folder listing: the name and, when the system could tell, its status (a link
// whose target is gone reports the link itself).
struct FsDirEntry {
    char name[256];
    bool hasInfo;
    FsInfo info;
};
struct FsDir;
// Lists a folder, "." and ".." included; null when it cannot be read.
FsDir* fsDirOpen(const char* folder);
bool fsDirNext(FsDir* dir, FsDirEntry* entry);   // false once every entry was given
void fsDirClose(FsDir* dir);

// Makes one folder; true when it was made or a folder or file of that name already exists.
bool fsMakeDir(const char* path);
// Makes every missing folder of the path (the last part too), each readable by its owner alone;
// true when they all exist afterwards.
bool fsMakePrivateDirs(const char* path);
// Removes a folder only when it is empty.
bool fsRemoveEmptyDir(const char* path);
// Removes a file, or a folder with everything in it. A symbolic link is removed itself and
// never followed, wherever it appears. makeWritable first gives each folder the owner's full
// permissions, so that folders locked against writing can be emptied. True when the path is
// gone afterwards.
bool fsRemoveTree(const char* path, bool makeWritable);

// The path with every symbolic link and "."/".." resolved, except that the last component is
// kept as named unless resolveLast is set; false when a folder on the way does not exist.
bool fsPhysicalPath(const char* path, bool resolveLast, char* buf, std::size_t size);
// The working directory now, and the one the process started in.
bool fsCurrentDir(char* buf, std::size_t size);
const char* fsStartDir();
// The user's home folder ($HOME, or the account's folder); null when there is none.
const char* fsHomeDir();
// The program's state folder, $XDG_STATE_HOME/vtr (by default ~/.local/state/vtr), made when
// missing; false when there is no such folder and it cannot be made.
bool fsStateDir(char* buf, std::size_t size);
// The program's per-user data folder, $XDG_DATA_HOME/vtr (by default ~/.local/share/vtr), made
// when missing; false when there is no such folder and it cannot be made.
bool fsDataDir(char* buf, std::size_t size);

// Opens (creating when missing, never truncating) for reading and writing; -1 on failure.
// Other processes may open the same file at the same time.
int fsOpenShared(const char* path);
void fsCloseDescriptor(int descriptor);
