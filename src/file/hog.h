// Hog archives: one file holding many game files with their names, header blobs, timestamps and
// checksums, changed in place (add, replace, move, delete) and kept consistent across crashes by
// two write-ahead journals inside the file; several processes may share one archive through a
// named mutex and a change counter.
//
// Layout, little-endian: a 24-byte header (0xDEADF00D, version 10, journal and list sizes, the
// index of the "?DataList" name file); the operation journal; the DataList journal; the file
// list (32 bytes per slot); the EA list (16 bytes per slot); then the data area.
//
// Changes are applied to the tables at once and queued; one archive thread per process writes
// them in request order: data, flush, journal record, flush, list records, flush, journal erase
// (which reaches the disk with the next flush: until then a replay repeats the same records).
#pragma once

#include <cstddef>
#include <cstdint>

struct FileWrapper;
struct NewPigEntry;
struct DataListDiff;

inline constexpr uint32_t kHogHeaderFlag = 0xDEADF00D;
inline constexpr uint16_t kHogVersion = 10;
inline constexpr uint32_t kHogHeaderSize = 24;
inline constexpr uint16_t kHogOpJournalSize = 1024;   // also the largest accepted
inline constexpr uint16_t kHogDLJournalSize = 3096;   // also the largest accepted
inline constexpr uint32_t kHogFileRecordSize = 32;
inline constexpr uint32_t kHogEARecordSize = 16;
inline constexpr uint32_t kHogDLJournalHeaderSize = 12;
inline constexpr uint32_t kHogJournalTerminator = 0xDEABAC05;
inline constexpr uint32_t kHogFreeSize = 0xFFFFFFFF;   // the size of a free file slot
inline constexpr uint32_t kHogNoId = 0xFFFFFFFF;       // no EA, name or header data
inline constexpr uint16_t kHogEATag = 0xFFFE;          // first word of headerdata naming an EA
inline constexpr uint32_t kHogEAFlagFree = 1;
inline constexpr int kHogMaxQueuedMods = 100;
inline constexpr char kHogDataListName[] = "?DataList";
// Results of change requests besides 0 and the composed error codes.
inline constexpr int kHogErrReadOnly = -3;       // the archive could only be opened for reading
inline constexpr int kHogErrPackedInPlace = -2;  // an in-place update of a compressed file
inline constexpr char kHogCorruptAdvice[] = "Your data might be corrupt, please run the patcher and try again";

// Journal record types.
enum HogJournalType : uint32_t {
    kHogJournalDelete = 1,
    kHogJournalAdd = 2,
    kHogJournalUpdate = 3,
    kHogJournalMove = 4,
    kHogJournalFileListResize = 5,
    kHogJournalDataListFlush = 6,
};

struct HogHeader {
    uint32_t hog_header_flag;
    uint16_t version;
    uint16_t op_journal_size;
    uint32_t file_list_size;
    uint32_t ea_list_size;
    uint32_t datalist_fileno;
    uint16_t dl_journal_size;
    uint16_t reserved;
};

struct HogFileRecord {
    uint64_t offset;
    uint32_t size;
    uint32_t timestamp;
    uint32_t checksum;
    uint32_t reserved;
    uint64_t headerdata;
};

struct HogEARecord {
    uint32_t name_id;
    uint32_t header_data_id;
    uint32_t unpacked_size;
    uint32_t flags;
};

// The open archive; made by hogFileAlloc, its fields private to the module.
struct HogFile;

// Why an archive could not be opened: the code hogFileRead returns, the message and the number
// shown after it (-1 where none applies).
struct HogOpenError {
    int code;
    const char* message;
    int number;
};

using HogDeletedCallback = void (*)(void* user, const char* name);
using HogAddedCallback = void (*)(void* user, const char* name, uint32_t size, uint32_t timestamp);
using HogChangedCallback = void (*)(void* user, const char* name, uint32_t size, uint32_t timestamp);

// Installs the pig set's hog reader (file/pig.h) unless one is installed; the pig set calls it
// as it starts.
void hogInit();

// ---- Opening and closing ----

HogFile* hogFileAlloc();
void hogFileCreate(HogFile* hog);
// 0 on success; damage is fatal, with the advice to run the patcher. The name may omit ".hog" or
// ".hogg".
int hogFileRead(HogFile* hog, const char* name);
// As hogFileRead, but damage is answered (code, message, number) instead of ending the program;
// the archive is then left closed and unchanged on disk.
int hogFileReadChecked(HogFile* hog, const char* name, HogOpenError* error);
// An open archive; a missing or empty file is first written empty (*created set). Failures are
// fatal.
HogFile* hogFileReadOrCreate(const char* name, bool* created);
void hogFileDestroy(HogFile* hog);   // and frees it
void hogFileSetCallbacks(HogFile* hog, void* user, HogDeletedCallback deleted, HogAddedCallback added,
                         HogChangedCallback changed);

// ---- Finding and reading: any thread ----

int hogFileFind(HogFile* hog, const char* name);   // -1 when absent
void hogFileGetFileSize(HogFile* hog, int index, uint32_t* size, uint32_t* packedSize);
uint32_t hogFileGetLogicalSize(HogFile* hog, int index);
bool hogFileIsZipped(HogFile* hog, int index);
// The whole content (inflated) in a new buffer (free()) one byte longer than it; null for a null
// or closed archive or index -1.
uint8_t* hogFileExtract(HogFile* hog, int index, uint32_t* size);
uint32_t hogFileReadEntry(HogFile* hog, int index, void* buffer, uint32_t position, uint32_t count);
uint32_t hogFileExtractRawBytes(HogFile* hog, int index, void* buffer, uint32_t count);
uint8_t* hogFileExtractCompressed(HogFile* hog, int index, uint32_t* size);
// The name, "autofiles/%08d.dat" for a file without one (a shared buffer), null for a free or
// out-of-range slot.
const char* hogFileGetFileName(HogFile* hog, int index);
uint32_t hogFileGetFileTimestamp(HogFile* hog, int index);
uint32_t hogFileGetFileChecksum(HogFile* hog, int index);
const uint8_t* hogFileGetHeaderData(HogFile* hog, int index, uint32_t* length);
bool hogFileIsSpecialFile(HogFile* hog, int index);
int hogFileGetNumFiles(HogFile* hog);
int hogFileGetNumUsedFiles(HogFile* hog);
int hogFileGetNumEAs(HogFile* hog);
int hogFileGetNumUsedEAs(HogFile* hog);
const char* hogFileGetArchiveFileName(HogFile* hog);
const HogHeader* hogFileGetHeader(HogFile* hog);
// A copy of the slot's record; false for an out-of-range or free slot.
bool hogFileGetRecord(HogFile* hog, int index, HogFileRecord* record);
uint64_t hogOpJournalOffset(HogFile* hog);
uint64_t hogDLJournalOffset(HogFile* hog);
uint64_t hogFileListOffset(HogFile* hog);
uint64_t hogEAListOffset(HogFile* hog);
uint64_t hogDataOffset(HogFile* hog);
uint64_t hogFileGetDataEnd(HogFile* hog);
uint64_t hogFileGetArchiveSize(HogFile* hog);
float hogFileGetFragmentation(HogFile* hog);
void hogFileForEachFile(HogFile* hog, void (*fn)(HogFile* hog, const char* name));
void hogFilePrintInfo(HogFile* hog, int detail, int headerMode);
bool hogFileWasReloaded(HogFile* hog);   // and clears the flag

// ---- Cross-process locking ----

void hogAcquireMutex(HogFile* hog);
void hogReleaseMutex(HogFile* hog, bool finished);
int64_t hogReadVersion(HogFile* hog);
int64_t hogBumpVersion(HogFile* hog);   // the new count, -1 on failure

void hogPrintfIfLong(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Changes: any thread; 0 on success, else an error code ----

// data (malloc) passes to the archive; digest (16 bytes) may be null.
int hogFileModifyAdd(HogFile* hog, const char* name, uint8_t* data, uint32_t size, uint32_t timestamp,
                     const uint8_t* headerData, uint32_t headerDataLength, uint32_t unpackedSize,
                     const uint8_t* digest);
int hogFileModifyAddEntry(NewPigEntry* entry, HogFile* hog);   // -1 when the name exists
// A file stored compressed and updated in place with raw bytes is refused (-2): its EA, which
// holds the unpacked size, is not rewritten in place.
int hogFileModifyUpdate(HogFile* hog, int index, uint8_t* data, uint32_t size, uint32_t timestamp,
                        bool inPlace);
int hogFileModifyUpdateNamed(HogFile* hog, const char* name, uint8_t* data, uint32_t size,
                             uint32_t timestamp);
int hogFileModifyDelete(HogFile* hog, int index);   // -1 for index -1 or a free slot
int hogFileModifyReplace(HogFile* hog, int index, NewPigEntry* entry);
int hogFileModifyMove(HogFile* hog, int index, uint64_t minimum);
int hogFileModifyUpdateTimestamp(HogFile* hog, int index, uint32_t timestamp);
int hogFileModifyDataListDiff(HogFile* hog, DataListDiff* diff);   // empties the diff
int hogFileFlushDataListDiff(HogFile* hog);
int hogGrowFileAndEAList(HogFile* hog);
int hogFitFileList(HogFile* hog);
int hogFitEAList(HogFile* hog);
// Waits until no change of this archive is queued or running; the last operation error, cleared.
int hogFileWaitForPendingMods(HogFile* hog);
void hogFileThrottle(HogFile* hog);
int hogFileQueuedMods(HogFile* hog);

// Slack reserved after a file that is rewritten often.
uint32_t hogSlackForName(const char* name, uint32_t size);

// ---- New archives ----

// Writes a new archive of the entries (sorted and prepared here: digest, packing) to a temporary
// file beside path, synced and renamed over it; 1 on success, 0 on failure (path is then
// unchanged). The entries' data buffers stay with the caller (preparing may have replaced them).
int hogFileCreateFromEntries(NewPigEntry* entries, int count, const char* path);

// ---- Test support: every write, flush and truncate of an archive passes this hook first ----

enum HogWriteEvent : int {
    kHogWriteData = 0,
    kHogWriteFlush = 1,
    kHogWriteTruncate = 2,
};
// path: the archive file; for a write, position and bytes; for a truncate, the new length.
using HogWriteHook = void (*)(HogWriteEvent event, const char* path, uint64_t position, const void* bytes,
                              size_t size);
void hogSetWriteHook(HogWriteHook hook);
