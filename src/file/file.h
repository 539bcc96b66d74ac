// File layer: every game file by its game path, loose in a data folder or inside an archive,
// opened and read through one handle, FileWrapper; with the data folders, path resolution,
// whole-file reads, queries and times.
//
// Paths. '/' and '\' both separate and names compare without regard to case: loose files are
// found on disk through a case-folding resolver, so "Texts/Menu.ms" opens texts/menu.MS. The
// one rule for disk paths: a path is a disk path when its first character is '.' ("./x",
// "../x": relative to the game folder, the working directory), when its second character is
// ':' (a drive letter, kept as written: there are no drives here), or when it begins with two
// separators, which is how an absolute path of this system is written ("//tmp/x" is /tmp/x).
// Every other path, including one that begins with a single '/', and the empty path, is a game
// path, found in the data folders and archives. An archive path names an entry of an archive:
// "./piggs/bin.pigg:/bin/powers.bin".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct FindFileData;
struct FolderCache;
struct StuffBuff;
struct TimeDateRecord;

inline constexpr int kFilePathSize = 260;   // paths are at most 259 characters
inline constexpr int kFileModeSize = 128;
inline constexpr int kFileWrapperPoolBlock = 32;
inline constexpr int kFileOpenStreamLimit = 2048;
// Two file times this far apart are the same time seen across a daylight-saving change.
inline constexpr uint32_t kFileTimeDaylightShift = 3600;

enum FileWrapperKind : int32_t {
    kFileKindStream = 0,       // a runtime stream (FILE*)
    kFileKindDescriptor = 1,   // a system descriptor, held in handle as an integer
    kFileKindGzip = 2,         // a gzip stream
    kFileKindArchive = 3,      // an entry of an archive (file/archiveprovider.h)
    kFileKindStuffBuff = 4,    // the caller's StuffBuff, which writes append to
};

inline constexpr uint32_t kFileWrapperOwnsName = 1;

struct FileWrapper {
    void* handle;
    FileWrapperKind kind;
    const char* name;   // the path it was opened with
    uint32_t flags;
};

// What the mode "StuffBuff" takes in place of a path: an eight-byte placeholder name (the
// letter X and zeros) and the buffer.
struct FileStuffBuffTarget {
    char name[8];
    StuffBuff* buffer;
};

// One entry as folder walks hand it to their callbacks.
struct FileScanData {
    uint32_t attributes;      // kFileAttribute* (system/fsutil.h): folder, system, hidden, read-only
    uint32_t creationTime;    // not filled by disk walks
    uint32_t accessTime;      // not filled by disk walks
    uint32_t lastWriteTime;   // seconds since 1970
    uint32_t size;            // the low 32 bits
    char name[kFilePathSize];
};
// Callback results of the walks.
inline constexpr int kFileScanDescend = 1;   // into this folder
inline constexpr int kFileScanStop = 2;      // the walk (of the current folder, for disk walks)
using FileScanCallback = int (*)(const char* folder, FileScanData* data);

// A directory search's entry as the walks hand it on: attributes cut to folder, system,
// hidden and read-only; the last write in seconds since 1970 (times read here are exact UTC
// already, so no daylight correction applies); the low 32 bits of the size.
void fileScanDataFromFind(const FindFileData* found, FileScanData* data);
uint32_t fileTimeToSeconds(int64_t fileTime);   // 100-ns units since 1601 -> seconds since 1970

// A read position in a StuffBuff.
struct StuffBuffReader {
    const StuffBuff* buffer;
    int position;
};

// ---- Data folders ----

// Chooses the data folders ("./piggs" and "./data" when they exist, else "./"), builds the
// folder cache over them and adds the archives: those of the pig set (file/pig.h), which it
// installs as the archive provider unless another one was installed first. Runs once;
// everything below that needs the data folders runs it first.
void fileDataDirInit();
// The data folder added last ("./data" when "./piggs" and "./data" both exist).
const char* fileDataDir();
int fileDataDirCount();
// The data folders in the order they were added ("./piggs" before "./data"); null past the end.
const char* fileDataDirAt(int index);
// Adds a folder while the program runs (any thread); its loose files win over every folder
// added before it. A folder already listed is left alone.
void fileAddDataDir(const char* path);
// True when a data folder's path begins with path (without case) and ends or goes on with a
// separator right after it.
bool fileDataDirListed(const char* path);
int fileReloadArchives();
void fileDataDirPrint(bool sourceControlOn);
// Folders beside the data folder (static buffers of 200 characters).
inline constexpr int kFileSiblingDirSize = 200;
const char* fileTempDir();
const char* fileSrcDir();
const char* fileLocalDataDir();
char* fileMakeDataSiblingDir(char* buffer, std::size_t size, const char* name);
bool fileSetNoFolderCache(bool on);
// The folder cache the layer built over the data folders (set up first when needed).
FolderCache* fileFolderCache();
// A new empty file in the system's temporary folder, named with the prefix "vtr"; a static
// buffer, "" when none could be made.
const char* fileGetTempName();

// ---- Paths ----

bool fileIsAbsolutePath(const char* path);
bool fileIsArchivePath(const char* path);
// A game path that stays inside the data folders: no ".." component and no ':' (which would
// name a drive or an archive's inside). Archive entry names and change notices that are not
// are refused before they are joined to a folder.
bool fileIsSafeGamePath(const char* path);
// The path that opens the file: a disk path or an archive path. Answers buffer, or a heap copy
// (freed by the caller with free) when buffer is null; null when not found or path is empty.
char* fileLocateRead(const char* path, char* buffer, std::size_t size);
// As fileLocateRead, but a file that is not found gets its place in the data folder
// ("/x/y.txt" locates at "./data/x/y.txt"); null only for an empty path.
char* fileLocateWrite(const char* path, char* buffer, std::size_t size);
// A disk path as this system opens it: '\' made '/', spelt as the disk spells it (for a file
// that does not exist: its existing folders as spelt, the rest as written).
inline constexpr int kFileDiskPathSize = 4096;
char* fileDiskPath(const char* path, char* buffer, std::size_t size);
// Copies with '\' made '/' (and, for the first, 'a'-'z' upper-cased); both answer the copy
// past one leading '/'. out holds kFilePathSize bytes.
char* fileUpperForwardCopy(char* out, const char* path);
char* fileForwardCopy(char* out, const char* path);
// -1, 0 or 1 after fileUpperForwardCopy of both (null a: -1, null b: 1).
int fileCompareNames(const char* a, const char* b);
// 0 when path begins with prefix after the same folding.
int filePathStartsWith(const char* path, const char* prefix);

// ---- Opening ----

// Resolves for writing when the mode has any of "wWaA+~", else for reading, then x_fopen.
FileWrapper* fileOpen(const char* path, const char* mode);
FileWrapper* fileOpenf(const char* mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
FileWrapper* fileOpenTemp(const char* name, const char* mode);
// Mode letters: 'r', 'w', 'a' with '+' right after 'r' or 'w'; 'b' or 'l' open a descriptor
// (kind 1) unless '!' or the no-descriptor setting asks for a runtime stream; 'l' with writing
// fails when the file exists; 'R' hints random access ('a' sequential); 'z' a gzip stream; '~'
// never an archive entry; "StuffBuff" (path: a FileStuffBuffTarget) the caller's buffer.
FileWrapper* x_fopen(const char* path, const char* mode);
FileWrapper* x_fopenf(const char* format, const char* mode, ...);
FileWrapper* fileOpenStuffBuff(StuffBuff* buffer);
// A static wrapper over the runtime's standard output, named "stdout", never closed.
FileWrapper* fileStdout();
// A static wrapper over the stream; every call reuses the same record.
FileWrapper* fileWrapStream(FILE* stream);
// The runtime stream under a kind 0 wrapper; null otherwise (a gzip stream has none here).
FILE* fileRealPointer(FileWrapper* f);

// ---- The x_ family: each dispatches on the wrapper's kind ----

int x_fclose(FileWrapper* f);   // null gives 1
int x_getc(FileWrapper* f);     // -1 at the end (always for a StuffBuff, which is written only)
int x_fgetc(FileWrapper* f);    // as x_getc, but a StuffBuff gives 0
int x_fputc(int c, FileWrapper* f);
size_t x_fread(void* buffer, size_t size, size_t count, FileWrapper* f);
size_t x_fwrite(const void* buffer, size_t size, size_t count, FileWrapper* f);
char* x_fgets(char* buffer, int n, FileWrapper* f);
int x_fseek(FileWrapper* f, int64_t offset, int origin);
// Reads count bytes at offset: the bytes read. Runtime streams and descriptors read there in one
// system call and keep their position; the other kinds seek and read.
size_t x_freadAt(void* buffer, size_t count, FileWrapper* f, int64_t offset);
int64_t x_ftell(FileWrapper* f);
int x_fflush(FileWrapper* f);
int x_fsync(FileWrapper* f);
// As x_fsync, without forcing the file's times to the disk.
int x_fdatasync(FileWrapper* f);
int64_t x_fsize(FileWrapper* f);
// 0 when the file now ends at size (runtime streams and descriptors); 1 for the other kinds.
int fileTruncate(FileWrapper* f, int64_t size);
inline constexpr int kFileLockExclusive = 2;
inline constexpr int kFileLockRelease = 8;
int x_flock(FileWrapper* f, int flags);
int x_setvbuf(FileWrapper* f);
int x_ferror(FileWrapper* f);
// Formats and writes the text as one block: its length, or -1 when fewer bytes were written.
int filePrintf(FileWrapper* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int fileVPrintf(FileWrapper* f, const char* format, va_list args);

int stuffBuffGetc(StuffBuffReader* reader);
int stuffBuffRead(int count, StuffBuffReader* reader, void* destination);

// ---- Whole files and queries ----

// The whole file in a heap buffer (freed with free) with a zero byte after it; *length (may be
// null) gets the bytes read. Null when missing or unreadable.
void* fileAlloc(const char* path, int* length);
using FileProgressCallback = int (*)(int64_t done, int64_t total);   // 0 abandons the read
inline constexpr int kFileAllocPiece = 65536;
void* fileAllocWithProgress(const char* path, int* length, const char* mode, FileProgressCallback progress);
int fileAllocProgressPrint(int64_t done, int64_t total);
int fileSize(const char* path);         // -1 when unknown
int64_t fileSize64(const char* path);   // the disk file's 64-bit size, -1 when it is none
int fileExists(const char* path);       // 1 for a file (a folder does not count)
int fileExistsW(const char16_t* path);
int dirExists(const char* path);
// Last write in seconds since 1970; 0 for a game path without a node or an archive path.
uint32_t fileLastChanged(const char* path);
// The last write of a disk file or folder as a UTC calendar record; false when unreadable.
bool fileGetFileTime(const char* path, TimeDateRecord* utc);
uint32_t fileModificationTime(const char* path);   // 0 on failure
bool fileSetTimesNow(const char* path, uint32_t seconds);
// True when b was changed later than a (or at least as late); true when either time is 0.
bool fileIsNewer(const char* a, const char* b);
bool fileIsNewerOrSame(const char* a, const char* b);
// Equal, or exactly one daylight-saving hour apart.
bool fileTimesMatch(uint32_t a, uint32_t b);

// ---- Archive entries ----

void fileCacheFreeIdleNow();
// An archive entry takes the archive read lock (answers null); a runtime stream gives its
// stream back instead.
FILE* fileLockArchive(FileWrapper* f);
void fileUnlockArchive(FileWrapper* f);
void fileFreeArchiveBuffer(FileWrapper* f);

// ---- Hooks and settings ----

// The file-access log: every x_fopen path appended to "<data folder>/../logs/file_access.log".
bool fileSetAccessLog(bool on);   // the previous setting
void fileSetOpenHook(void (*hook)(const char* path));
// "-nowinio": modes with 'b' or 'l' open runtime streams instead of descriptors.
void fileSetNoWinIO(bool on);

// Back to the state at load: no data folders, no folder cache, no watches, no archive provider
// and no pig set, default settings.
// For tests, which also choose the game folder by changing the working directory.
void fileResetForTests();
