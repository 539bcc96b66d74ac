// File-system services of the file layer: stat records and file times, the attribute and mode
// bits it reasons with, canonical absolute paths, and a directory search serialised across
// threads.
#pragma once

#include <cstddef>
#include <cstdint>

// Attribute bits of a file as the file layer tests them.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeHidden = 0x02;
inline constexpr uint32_t kFileAttributeSystem = 0x04;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;   // a file with no other attribute

// Mode bits of a stat record.
inline constexpr uint16_t kStatModeDirectory = 0x4000;
inline constexpr uint16_t kStatModeRegular = 0x8000;
inline constexpr uint16_t kStatModeReadAll = 0x124;
inline constexpr uint16_t kStatModeWriteAll = 0x92;
inline constexpr uint16_t kStatModeExecuteAll = 0x49;

inline constexpr int kFindNameSize = 260;
// The drive every path counts as being on: there are no drive letters here, so a path without
// one is on C: (0 is A:).
inline constexpr int kSystemDrive = 2;

// The runtime's 32-bit stat layout. Times are seconds since 1970-01-01 UTC.
struct FileStat32 {
    uint32_t drive;
    uint16_t inode;      // always 0
    uint16_t mode;
    uint16_t linkCount;
    uint16_t userId;     // 0
    uint16_t groupId;    // 0
    uint32_t device;     // the drive again
    uint32_t size;       // low 32 bits
    uint32_t accessTime;
    uint32_t modifyTime;
    uint32_t changeTime;
};

// 0 with the record filled, -1 when the path does not exist. The access and change times are
// left 0.
int fileStatWin32(FileStat32* st, const char* path);
// The path made absolute and canonical, then its stat with every time filled (the change time
// is the creation time); 0 or -1. st may be null to test existence.
int statAbsolute(FileStat32* st, const char* path);
// Access, modification and creation times in seconds since 1970 (outputs may be null); all 0
// and false when the path cannot be examined.
bool fileGetTimes(const char* path, uint32_t* accessTime, uint32_t* modifyTime, uint32_t* creationTime);
bool fileSetTimes(const char* path, uint32_t accessTime, uint32_t modifyTime);
// The stat mode for a path with the given attributes: regular file or folder, readable by
// all, writable by all unless read-only, executable by all for folders and for names ending
// in ".exe", ".bat", ".com" or ".cmd" (any case).
uint16_t fileModeFromAttributes(const char* path, uint32_t attributes);
bool isWindowsNT();

// An entry found by a directory search. Times are file times: 100-ns units since 1601-01-01
// UTC.
struct FindFileData {
    uint32_t attributes;
    int64_t creationTime;
    int64_t lastAccessTime;
    int64_t lastWriteTime;
    uint64_t size;
    char name[kFindNameSize];
};

// Searches the folder part of the pattern for names matching its last part, without regard to
// case: '*' matches any run of characters, '?' any one, and a trailing "." or ".*" also
// matches a name without an extension ("*.*" is every name). "." and ".." are entries too.
// On success *slotId names the search for the calls below.
bool findFirstFileSafe(const char* pattern, int* slotId, FindFileData* data);
bool findNextFileSafe(int slotId, FindFileData* data);
// Ends the search; an id already closed, or never given, is ignored.
void findCloseSafe(int slotId);

// The whole of a regular file followed by a zero byte, in memory the caller frees, and its
// length; at most limit bytes, and never more than the file held when it was opened (a file
// that grows meanwhile is cut there). Null when it is missing or cannot be read; a FIFO, a
// device or a socket is refused without waiting on it and logged once per call.
char* fsReadRegularFile(const char* path, std::size_t limit, std::size_t* length);

// The path made absolute, with '/' separators, "." dropped, ".." taking away the component
// before it (never the root), and repeated and trailing separators removed. Roots: "X:/" for a
// drive letter, "//" for a server path (the server is the first component), "/" for a path
// starting with one separator; any other path starts from the working directory. Answers
// buffer, or null when the result does not fit.
char* makeCanonicalAbsolutePath(const char* path, char* buffer, std::size_t size);
