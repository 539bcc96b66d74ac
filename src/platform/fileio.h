// Files by descriptor for the file layer: opening with the access, creation and caching hints
// its modes ask for, whole reads and writes, flushing to the disk, truncation, whole-file locks,
// the exclusive-read test, temporary files, free space and the open-file limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Access bits of fioOpen.
inline constexpr unsigned kFioRead = 1;
inline constexpr unsigned kFioWrite = 2;
inline constexpr unsigned kFioAppend = 4;   // with kFioWrite: every write goes to the end
// A symbolic link at the path is refused rather than followed.
inline constexpr unsigned kFioNoFollow = 8;

enum class FioCreate {
    OpenExisting,   // fails when the file is missing
    CreateAlways,   // created, or emptied when it exists
    OpenAlways,     // created when missing, kept as it is otherwise
    CreateNew,      // fails when the file exists
};

// How the file will be read, so that the system can read ahead or refrain from it.
enum class FioHint { None, Sequential, Random };

// A descriptor (>= 0), or -1 with the system's error in osLastError. Other descriptors and
// processes may open the same file at the same time; descriptors are closed on exec.
int fioOpen(const char* path, unsigned access, FioCreate creation, FioHint hint);
// fioOpen of an existing regular file for reading that also tells its size, from the same look
// at it. The open never waits: a FIFO, a device or a socket is refused (*notRegular, which may
// be null, is then set), as a folder is, since a read of one could block or never end.
int fioOpenRead(const char* path, FioHint hint, int64_t* size, bool* notRegular = nullptr);
int fioClose(int fd);   // 0, or -1
// A second descriptor of the same open file (closed on exec); -1 on failure.
int fioDuplicate(int fd);
// Reads until n bytes came or the file ended: the count, or -1 when the system failed before
// anything was read.
int64_t fioRead(int fd, void* buf, std::size_t n);
// Reads at offset until n bytes came or the file ended, leaving the descriptor's position where
// it was: one system call where a seek and a read take two. The count, or -1 as fioRead.
int64_t fioReadAt(int fd, void* buf, std::size_t n, int64_t offset);
// The same for the descriptor under a runtime stream. What the stream holds for writing goes to
// the system first, so that the read sees it; its position and what it buffered stay as they
// were.
int64_t fioStreamReadAt(FILE* stream, void* buf, std::size_t n, int64_t offset);
// Writes all n bytes unless the system fails: the count written, -1 when nothing was.
int64_t fioWrite(int fd, const void* buf, std::size_t n);
// origin 0: from the start, 1: from the current position, 2: from the end. The new position,
// or -1 (the position is then unchanged).
int64_t fioSeek(int fd, int64_t offset, int origin);
int64_t fioSize(int fd);   // -1 when the system cannot tell
// 0 once everything written to the file is on the disk, -1 on failure.
int fioSync(int fd);
// The bytes and what reading them back needs (the size, the blocks), not the times: 0 or -1.
int fioDataSync(int fd);
// The file then ends at size (zeros are added when it was shorter); 0 or -1.
int fioTruncate(int fd, int64_t size);
// The whole-file lock that every descriptor of the file, in this process and others, honours:
// true when it was taken (never waits) or given back.
bool fioLock(int fd);
bool fioUnlock(int fd);
// The descriptor under a runtime stream.
int fioStreamDescriptor(FILE* stream);
// Flushes a runtime stream's buffer and then its descriptor to the disk; 0 or -1.
int fioSyncStream(FILE* stream);
int fioDataSyncStream(FILE* stream);

// True when the file can be read while nobody writes it: no descriptor of this or another
// process has it open for writing and nobody holds its lock. *missing (may be null) tells
// whether it failed because the file does not exist.
bool fioCanReadExclusively(const char* path, bool* missing);

// The file becomes readable and writable by its owner alone; false when the system refused.
bool fioSetPrivate(int fd);

// Makes a new empty file in folder named prefix followed by six characters the system chose,
// and writes its path into path; false when it could not be made or the path does not fit.
bool fioMakeTempFile(const char* folder, const char* prefix, char* path, std::size_t size);
// Makes a new empty file in target's folder, named ".<target's name>." and six characters,
// with the permissions any new file gets (not the private ones of fioMakeTempFile), to be
// written in full and then put in target's place with fioReplaceFile; false when it could
// not be made or its path does not fit.
bool fioMakeTempFileBeside(const char* target, char* path, std::size_t size);
// Removes the files fioMakeTempFileBeside made for target whose writer died before putting
// them in place: those nobody holds the lock of (fioLock) and that nobody wrote to for
// minAgeSeconds. A writer takes the lock on its file as soon as it has opened it, and the age
// covers the moment before. Answers how many were removed.
int fioRemoveStaleTempFiles(const char* target, int minAgeSeconds);
// The same for every target in folder whose name begins with namePrefix, for writers that make
// a new name each time (a sweep for the one target would never meet a name again).
int fioRemoveStaleTempFilesLike(const char* folder, const char* namePrefix, int minAgeSeconds);
// Renames from over to and syncs the folder, so that after a crash to is either the old file
// or the whole new one (from must have been synced first); false when the rename failed.
bool fioReplaceFile(const char* from, const char* to);
// Puts a synced temporary file in place under a name nobody uses yet: never replaces a file of
// that name (*exists, which may be null, then tells so). The temporary name is gone on success.
bool fioPlaceNewFile(const char* from, const char* to, bool* exists);
// The system's folder for temporary files: $TMPDIR, or /tmp.
const char* fioTempFolder();
// Bytes this user may still write on the file system that holds path (its nearest existing
// folder when path itself does not exist); -1 when the system cannot tell.
int64_t fioFreeSpace(const char* path);
// writable: the owner may write the file; otherwise nobody may (a read-only file). False when
// the system refused; *denied (may be null) tells whether it refused for lack of rights.
bool fioSetWritable(const char* path, bool writable, bool* denied);
// Raises the limit of open descriptors of the process to at least n, as far as the system's
// hard limit allows.
void fioRaiseOpenLimit(int n);
