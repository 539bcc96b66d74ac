// Pig archives: reading ".pigg" files, the process's set of loaded archives (hogs stand among
// them), and the entry handles through which the file layer reads any archive's entries.
//
// Layout, little-endian: a 16-byte archive header (flag 0x123, creator and reader versions,
// header sizes, file count); one 48-byte file header per entry (flag 0x3456); the string pool
// (0x6789) of entry paths and the header-data pool (0x9ABC) of entry prefixes, both data pools;
// then every entry's data, stored or as one zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/datapool.h"

struct FileArchiveProvider;
struct FileWrapper;
struct HogFile;

inline constexpr uint32_t kPigHeaderFlag = 0x123;
inline constexpr uint16_t kPigVersion = 2;
inline constexpr uint16_t kPigArchiveHeaderSize = 16;
inline constexpr uint16_t kPigFileHeaderSize = 48;
inline constexpr uint32_t kPigFileHeaderFlag = 0x3456;
inline constexpr uint32_t kPigStringPoolFlag = 0x6789;
inline constexpr uint32_t kPigHeaderDataPoolFlag = 0x9ABC;
// A ".pigg" starting with this word is really a hog archive.
inline constexpr uint32_t kPigHogMagic = 0xDEADF00D;
inline constexpr int kPigMaxHandles = 2048;
inline constexpr uint32_t kPigIdleSeconds = 300;
inline constexpr int kPigMaxHeaderData = 2097152;
inline constexpr int kPigMaxNameLength = 259;
// The part of PigFileGetHeadSize before the headers and pools, as the writer lays it out.
inline constexpr int kPigHeadSizeFixed = 40;

inline constexpr uint32_t kPigHandleEof = 1;
inline constexpr uint32_t kPigHandleRandom = 2;

// Error codes of damaged archives, shown with the archive's path.
enum PigError : int {
    kPigErrOpen = 1,
    kPigErrNotPig = 2,
    kPigErrTooNew = 3,
    kPigErrHeaderFlag = 4,
    kPigErrStringPool = 5,
    kPigErrHeaderPool = 6,
    kPigErrStringPoolFlag = 7,
    kPigErrHeaderPoolFlag = 8,
    kPigErrShortRead = 9,
    kPigErrHeaderRange = 10,
    kPigErrReadBytes = 13,
    kPigErrOutOfMemory = 14,
};
inline constexpr char kPigCorruptAdvice[] =
    "Your data might be corrupt, please run the patcher and try again.";
inline constexpr char kPigOutOfMemoryAdvice[] = "The game ran out of memory and must now exit.";

struct PigFileHeader {
    uint32_t flag;
    int32_t nameId;         // index of the path in the string pool
    uint32_t size;          // unpacked
    uint32_t timestamp;     // seconds since 1970
    uint32_t offset;        // of the data from the start of the archive
    uint32_t reserved;
    int32_t headerDataId;   // index in the header-data pool, -1 for none
    uint32_t checksum[4];   // MD5 of the unpacked data
    uint32_t packSize;      // 0 when stored
};
static_assert(sizeof(PigFileHeader) == kPigFileHeaderSize);

struct PigFile {
    uint32_t flag;
    uint16_t creatorVersion;
    uint16_t requiredReadVersion;
    uint16_t archiveHeaderSize;
    uint16_t fileHeaderSize;
    uint32_t count;
    PigFileHeader* fileHeaders;
    DataPool stringPool;
    DataPool headerDataPool;
    FileWrapper* file;
    char* filename;
    HogFile* hog;           // set instead of all of the above for a hog archive
};

// What the file layer passes to open an entry.
struct PigFileDescriptor {
    const char* name;
    PigFile* parent;        // null: an empty descriptor
    int index;
    uint32_t size;
    uint32_t headerSize;
};

struct PigFileHandle;

// A file about to go into an archive.
struct NewPigEntry {
    const char* name;
    uint32_t timestamp;
    uint8_t* data;          // owned: replaced and freed as the entry is packed
    uint32_t size;          // unpacked
    uint32_t packSize;      // 0 while not compressed
    uint8_t checksum[16];
    uint32_t flags;
};
inline constexpr uint32_t kNewPigEntryDontPack = 1;
inline constexpr uint32_t kNewPigEntryKeepPacked = 2;
// Packing pays only when the packed bytes are at most this share of the entry.
inline constexpr double kPigPackWorthwhileRatio = 0.9;

// What went wrong reading an archive: the code, its message and the number shown after it.
struct PigArchiveError {
    int code;
    const char* message;
    int number;
};

// Hog archives are read by the hog module, which installs these at start-up. Until then a hog
// found among the archives is reported and left out.
struct PigHogReader {
    HogFile* (*open)(const char* path, int* result);   // null with the error code on failure
    void (*destroy)(HogFile* hog);
    const char* (*path)(HogFile* hog);
    int (*numFiles)(HogFile* hog);
    const char* (*fileName)(HogFile* hog, int index);
    void (*fileSize)(HogFile* hog, int index, uint32_t* size, uint32_t* packedSize);
    uint32_t (*timestamp)(HogFile* hog, int index);
    uint32_t (*checksum)(HogFile* hog, int index);
    const uint8_t* (*headerData)(HogFile* hog, int index, uint32_t* length);
    bool (*isSpecialFile)(HogFile* hog, int index);
    int (*find)(HogFile* hog, const char* name);           // -1 when absent
    uint8_t* (*extract)(HogFile* hog, int index, uint32_t* size);
    uint32_t (*readEntry)(HogFile* hog, int index, void* buffer, uint32_t position, uint32_t count);
    void (*setCallbacks)(HogFile* hog, void* user, void (*deleted)(void*, const char*),
                         void (*added)(void*, const char*, uint32_t, uint32_t),
                         void (*changed)(void*, const char*, uint32_t, uint32_t));
    void (*acquireMutex)(HogFile* hog);
    void (*releaseMutex)(HogFile* hog);
    void (*printInfo)(HogFile* hog, int detail, int headerMode);
};
void pigSetHogReader(const PigHogReader* reader);
// Installs the reader only when none is; true when it was installed.
bool pigSetHogReaderIfNone(const PigHogReader* reader);
const PigHogReader* pigHogReader();  // null until one is installed

// ---- The pig set ----

void PigSetInit();
void PigSetSetArchiveFilter(int (*filter)(const char* name));
int PigSetAddNew();
PigFile* PigSetFindByName(const char* path);
void PigSetSetDisabled(bool disabled);
void PigSetDestroy();
// The set forgotten and the piggs folder not yet searched, as at the start of a process; the
// file layer's test reset calls it.
void PigSetResetForTests();
bool PigSetIsLoaded();
int PigSetGetNumPigs();
PigFile* PigSetGetPigFile(int number);
// The pig set as the file layer's archive provider (file/archiveprovider.h): every archive of
// the set, hogs among them once the hog reader is installed, read through the entry handles
// below. The file layer's start-up (fileDataDirInit) installs it unless another provider was
// installed first, so nothing outside the file layer has to.
const FileArchiveProvider* pigSetArchiveProvider();
// Fills the descriptor for entry of archive (both -1: the archive holding path, searched from
// the last loaded); an entry without a path, or a hog's name list, gives an empty descriptor.
bool PigSetGetFileInfo(const char* path, PigFileDescriptor* descriptor, int archive, int entry);

// ---- One archive ----

PigFile* PigFileCreate();
void PigFileInit(PigFile* pig);
void PigFileDestroy(PigFile* pig);
// Reads the archive; 0 on success. Damage is fatal, with the advice to run the patcher.
int PigFileRead(PigFile* pig, const char* name);
// As PigFileRead, but damage is answered (code, message and number) instead of ending the
// program; the archive is then left empty.
int PigFileReadChecked(PigFile* pig, const char* name, PigArchiveError* error);
const char* PigFileGetPath(const PigFile* pig);
int PigFileGetHeadSize(const PigFile* pig);

int PigFileGetNumFiles(const PigFile* pig);
const char* PigFileGetFileName(const PigFile* pig, int index);
uint32_t PigFileGetFileSize(const PigFile* pig, int index);
uint32_t PigFileGetZippedFileSize(const PigFile* pig, int index);
bool PigFileIsZipped(const PigFile* pig, int index);
uint32_t PigFileGetFileTimestamp(const PigFile* pig, int index);
// The MD5 words (a hog gives its 32-bit checksum in the first word, zeros after it).
void PigFileGetChecksum(const PigFile* pig, int index, uint32_t checksum[4]);
const uint8_t* PigFileGetHeaderData(const PigFile* pig, int index, uint32_t* length);
bool PigFileIsSpecialFile(const PigFile* pig, int index);

const PigFileHeader* PigFileFindHeader(PigFile* pig, const char* name);
int PigFileFindIndex(PigFile* pig, const char* name);
uint32_t pigReadEntryByHeader(PigFile* pig, const PigFileHeader* header, void* buffer,
                              uint32_t position, uint32_t count, bool random);
uint8_t* PigFileExtract(PigFile* pig, const char* name, uint32_t* size);
uint8_t* PigFileExtractPacked(PigFile* pig, const char* name, uint32_t* size);
bool PigFileVerifyChecksums(PigFile* pig);
int PigFileSetHogCallbacks(PigFile* pig, void* user, void (*deleted)(void*, const char*),
                           void (*added)(void*, const char*, uint32_t, uint32_t),
                           void (*changed)(void*, const char*, uint32_t, uint32_t));
void PigFileAcquireHogMutex(PigFile* pig);
void PigFileReleaseHogMutex(PigFile* pig);
void PigFileSyncHog(PigFile* pig);
void PigFilePrintInfo(PigFile* pig, int detail, int headerMode);

// Reads count bytes from position of one entry's unpacked data out of an open archive whose data
// starts at dataOffset; count, or 0 on failure. (keyObject, keyIndex, size) name the entry for
// the one-entry unpack cache. Takes the archive read lock.
uint32_t pigReadEntryBytes(FileWrapper* file, const void* keyObject, int keyIndex, void* buffer,
                           uint32_t position, uint32_t count, uint64_t dataOffset, uint32_t size,
                           uint32_t packSize, bool random);

// Whether a packed entry can unpack to size at all: checked before a buffer of that size is
// made, since both sizes come from the archive.
bool pigUnpackedSizePossible(uint32_t size, uint32_t packSize);

// ---- Writing support ----

// Digest, and compression unless it does not pay (packed / size above 0.9).
void pigPrepareEntry(NewPigEntry* entry);
// The header-data block for an entry, in a buffer that the next call reuses; null for none.
const uint8_t* pigGetHeaderData(NewPigEntry* entry, uint32_t* length);
// "client.chksum" of the current folder, whole and zero-terminated (free()); null when missing.
char* fileLoadClientChecksums(int* length);

// ---- Entry handles ----

PigFileHandle* pigFileOpen(const PigFileDescriptor* descriptor, const char* mode);
PigFileHandle* pigFileOpenByPath(const char* path, const char* mode);
int pigFileClose(PigFileHandle* handle);
int pigFileSeek(int origin, int64_t offset, PigFileHandle* handle);
int64_t pigFileTell(const PigFileHandle* handle);
int pigFileGetc(PigFileHandle* handle);
uint32_t pigFileRead(PigFileHandle* handle, void* buffer, uint32_t count);
char* pigFileGets(PigFileHandle* handle, char* buffer, int size);
uint32_t pigFileGetFlags(const PigFileHandle* handle);
uint32_t pigFileGetSize(const PigFileHandle* handle);
void pigFileFreeBuffer(PigFileHandle* handle);
void pigFileTableInit();
// Frees the buffers of handles untouched for more than kPigIdleSeconds (the tick clock of the
// timing module, which tests replace).
void fileCacheFreeIdle();

// The archive read lock: every raw read of a pig or hog archive, and the pig set's changes.
void pigLockInit();
void pigLockEnter();
void pigLockLeave();
