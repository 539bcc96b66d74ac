// Pig archive writer: sorts and prepares the entries, lays out headers, pools and data, and
// puts the finished archive in place of the old one in one rename.
#include "file/pigwriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/datapool.h"
#include "core/nocase.h"
#include "file/file.h"
#include "file/fileops.h"
#include "file/hog.h"
#include "net/endian.h"
#include "platform/fileio.h"
#include "platform/fs.h"

namespace {

// Each entry keeps its dot because pigEntryNeverPacked passes the text from strrchr on, dot
// included.
constexpr const char* kNeverPackedExtensions[] = {".fsb", ".fev", ".hogg", ".hog", ".ogg"};
constexpr const char* kHeaderDataExtensions[] = {".anm", ".geo",  ".geolm", ".lgeo", ".bgeo",
                                                 ".texture", ".wtex", ".anim", ".lm2", ".dcache"};

// qsort hands over untyped pointers to two array elements; the order itself is that of
// pigEntryCompareNames.
int compareForSort(const void* a, const void* b) {
    return pigEntryCompareNames(static_cast<const NewPigEntry*>(a), static_cast<const NewPigEntry*>(b));
}

void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A packSize of 0 means the entry is stored unpacked. With size 1000, a packSize of 400 gives 400
// bytes in the archive and a packSize of 0 gives 1000. The offsets and the data writes both use
// this, so they agree.
uint32_t storedSize(const NewPigEntry& e) { return e.packSize ? e.packSize : e.size; }

// Fields go out one by one in little-endian order, whatever the machine's byte order or struct
// padding. They fill 48 bytes: the checksum takes 28 to 43 and packSize 44 to 47.
void putHeader(uint8_t* out, const PigFileHeader& h) {
    endianWriteLe32(out, h.flag);
    endianWriteLe32(out + 4, static_cast<uint32_t>(h.nameId));
    endianWriteLe32(out + 8, h.size);
    endianWriteLe32(out + 12, h.timestamp);
    endianWriteLe32(out + 16, h.offset);
    endianWriteLe32(out + 20, h.reserved);
    endianWriteLe32(out + 24, static_cast<uint32_t>(h.headerDataId));
    for (int w = 0; w < 4; ++w) endianWriteLe32(out + 28 + 4 * w, h.checksum[w]);
    endianWriteLe32(out + 44, h.packSize);
}

bool writeAll(FileWrapper* f, const void* bytes, size_t n) {
    // Zero bytes succeed without a call, since an empty table or an empty entry may come with a
    // null pointer.
    return n == 0 || x_fwrite(bytes, 1, n, f) == n;
}

// Owns both pools for the length of writeContents, so every early return there destroys them.
// Copying is disabled because two destructors would then run on the same pool contents.
struct Pools {
    DataPool names{};
    DataPool headerData{};
    Pools() {
        dataPoolInit(&names);
        dataPoolInit(&headerData);
        names.id = kPigStringPoolFlag;
        headerData.id = kPigHeaderDataPoolFlag;
    }
    ~Pools() {
        dataPoolDestroy(&names);
        dataPoolDestroy(&headerData);
    }
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;
};

// Everything up to the end of the entry data into f; false at the first short write, or when
// the data would reach past what the format's 32-bit offsets can point at.
bool writeContents(FileWrapper* f, NewPigEntry* entries, int count) {
    size_t n = static_cast<size_t>(count);
    // Headers are collected in memory first: an entry's offset depends on the final size of both
    // pools, which is known only after the last entry has been added.
    std::vector<PigFileHeader> headers(n);
    Pools pools;
    for (size_t i = 0; i < n; ++i) {
        NewPigEntry& e = entries[i];
        // Must come before the header is filled, because preparing may pack the data and sets the
        // digest that the lines below copy.
        pigPrepareEntry(&e);
        PigFileHeader& h = headers[i];
        h.flag = kPigFileHeaderFlag;
        // The id is the pool's count before the name is added, so this line has to stay above the
        // dataPoolAdd of the name.
        h.nameId = pools.names.count;
        h.size = e.size;
        h.packSize = e.packSize;
        h.timestamp = e.timestamp;
        h.reserved = 0;
        for (int w = 0; w < 4; ++w) h.checksum[w] = endianReadLe32(e.checksum + 4 * w);
        const char* name = e.name ? e.name : "";
        dataPoolAdd(&pools.names, name, static_cast<uint32_t>(std::strlen(name) + 1));
        uint32_t length = 0;
        const uint8_t* block = pigGetHeaderData(&e, &length);
        h.headerDataId = block ? dataPoolAdd(&pools.headerData, block, length) : -1;
    }
    // Data begins after the archive header, the entry table and the two pools. If that is byte 500
    // and the stored sizes are 100, 40 and 60, the offsets become 500, 600 and 640 and the end is
    // 700.
    uint64_t offset = kPigArchiveHeaderSize + uint64_t(kPigFileHeaderSize) * n +
                      uint64_t(dataPoolFileSize(&pools.names)) + uint64_t(dataPoolFileSize(&pools.headerData));
    for (size_t i = 0; i < n; ++i) {
        headers[i].offset = static_cast<uint32_t>(offset);
        offset += storedSize(entries[i]);
    }
    // An end of exactly 2^32 is accepted, as the last byte then lies at 4294967295. The check runs
    // before any output, so offsets cut short by the cast above never reach the file.
    if (offset > UINT32_MAX + uint64_t(1)) return false;

    uint8_t head[kPigArchiveHeaderSize];
    endianWriteLe32(head, kPigHeaderFlag);
    putLe16(head + 4, kPigVersion);
    putLe16(head + 6, kPigVersion);
    putLe16(head + 8, kPigArchiveHeaderSize);
    putLe16(head + 10, kPigFileHeaderSize);
    endianWriteLe32(head + 12, static_cast<uint32_t>(count));
    std::vector<uint8_t> table(n * kPigFileHeaderSize);
    for (size_t i = 0; i < n; ++i) putHeader(table.data() + i * kPigFileHeaderSize, headers[i]);
    if (!writeAll(f, head, sizeof head) || !writeAll(f, table.data(), table.size())) return false;
    // Names first, then header data, then entry data in table order: the offsets were computed for
    // this sequence.
    if (dataPoolWrite(&pools.names, f) < 0 || dataPoolWrite(&pools.headerData, f) < 0) return false;
    for (size_t i = 0; i < n; ++i)
        if (!writeAll(f, entries[i].data, storedSize(entries[i]))) return false;
    return true;
}

}  // namespace

uint8_t pigCharToUpper(uint8_t c) {
    // Only the 26 ASCII letters change, independent of the locale: 'q' (113) becomes 'Q' (81), and
    // bytes from 128 up pass through.
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}

int pigEntryCompareNames(const NewPigEntry* a, const NewPigEntry* b) {
    const auto* x = reinterpret_cast<const uint8_t*>(a->name ? a->name : "");
    const auto* y = reinterpret_cast<const uint8_t*>(b->name ? b->name : "");
    for (; *x && *y; ++x, ++y) {
        int d = pigCharToUpper(*x) - pigCharToUpper(*y);
        if (d) return d;
    }
    // At least one name has ended here. "ab" against "abc" gives 0 - 'c', which is negative, so
    // the shorter sorts first; equal lengths give 0. A null name counts as empty.
    return *x - *y;
}

int pigEntryNotWorthPacking(const NewPigEntry* entry) {
    // The size test comes first and keeps the division from seeing a zero size.
    return entry->size == 0 || static_cast<double>(entry->packSize) / entry->size > kPigPackWorthwhileRatio;
}

bool pigExtensionNeverPacked(const char* extension) {
    if (!extension) return false;
    for (const char* ext : kNeverPackedExtensions)
        if (nocase::equal(extension, ext)) return true;
    return false;
}

bool pigEntryNeverPacked(const NewPigEntry* entry) {
    // A name without a dot gives null, hence false. For "a.b/c" the text compared is ".b/c", which
    // matches nothing in the table.
    return entry->name && pigExtensionNeverPacked(std::strrchr(entry->name, '.'));
}

bool pigExtensionHasHeaderData(const char* extension) {
    if (!extension) return false;
    for (const char* ext : kHeaderDataExtensions)
        if (nocase::equal(extension, ext)) return true;
    return false;
}

int pigWriteArchive(NewPigEntry* entries, int count, const char* path) {
    // A count of 0 is valid, even with null entries, and produces an archive without entries.
    if (!path || !*path || count < 0 || (count && !entries)) return 0;
    // The caller's array is reordered even when a later step fails. qsort promises no order among
    // entries whose names compare equal.
    if (count > 1) std::qsort(entries, static_cast<size_t>(count), sizeof *entries, compareForSort);
    char target[kFileDiskPathSize];
    fileDiskPath(path, target, sizeof target);
    // An archive that cannot be opened for writing is left alone, as writing in place would.
    FsInfo existing{};
    if (fsStat(target, &existing) && !existing.isDirectory) {
        FileWrapper* probe = x_fopen(target, "r+b~");
        if (!probe) return 0;
        x_fclose(probe);
    }
    // The archive is made beside its place and renamed over it only once it is whole and on
    // the disk: a short write or a crash leaves the old archive, never half of a new one.
    char temp[kFileDiskPathSize];
    fioRemoveStaleTempFiles(target, kFileStaleTempSeconds);
    if (!fioMakeTempFileBeside(target, temp, sizeof temp)) return 0;
    FileWrapper* f = x_fopen(temp, "wb~");
    // Held while writing, so that a sweep of another process leaves it alone.
    if (f) fioLock(fioStreamDescriptor(fileRealPointer(f)));
    bool ok = f && writeContents(f, entries, count);
    // The sync must succeed before the rename below, otherwise the new name could refer to data
    // that is not yet on the disk.
    ok = ok && x_fsync(f) == 0;
    // Closing can report a late write error, so its result counts too. The file is closed on
    // failure as well, before it is renamed or removed.
    if (f && x_fclose(f) != 0) ok = false;
    ok = ok && fioReplaceFile(temp, target);
    if (!ok) std::remove(temp);
    return ok ? 1 : 0;
}

int pigWriteArchiveOfType(int type, NewPigEntry* entries, int count, const char* path) {
    switch (type) {
    case kPigArchiveTypePig: return pigWriteArchive(entries, count, path);
    case kPigArchiveTypeHog: return hogFileCreateFromEntries(entries, count, path);
    default: return 0;
    }
}
