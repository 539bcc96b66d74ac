// Binary cache files: the header, the source-file section, the table-level binary writer and
// reader, and the layout checksum of parse tables.
#include "textparser/parserbin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "net/crypt.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "textparser/parserread.h"

namespace {

constexpr size_t kBinPathSize = kFileListPathSize;  // paths up to 259 characters

// Drops a write buffer without writing anything.
void discard(SimpleBuf* buffer) {
    buffer->writing = false;
    SimpleBufClose(buffer);
}

bool readU32(SimpleBuf* buffer, uint32_t* value) {
    if (SimpleBufReadU32(buffer, value) == 4) return true;
    consolePrintf("SerializeReadData: failed reading data\n");
    return false;
}

bool rowWritten(uint32_t type, uint32_t includeMask, uint32_t excludeMask) {
    if (type & REDUNDANTNAME) return false;
    if (includeMask && !(type & includeMask)) return false;
    return !(excludeMask && (type & excludeMask));
}

// ---- Layout checksum ----

void feedWord(uint32_t value) {
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    cryptAdler32Update(bytes, sizeof bytes);
}

void feedText(const char* text) {
    if (text) cryptAdler32Update(text, std::strlen(text));
}

void feedDefines(const StaticDefine* list) {
    int mode = 0;
    for (const StaticDefine* d = list; d->key || d->kind; ++d) {
        switch (d->kind) {
            case kStaticDefineInt:
            case kStaticDefineString:
                mode = d->kind;
                break;
            case kStaticDefineContext:
                if (d->context && *d->context) defineContextChecksum(*d->context);
                break;
            default:
                feedText(d->key);
                if (mode == kStaticDefineInt)
                    feedWord(uint32_t(d->value));
                else if (mode == kStaticDefineString)
                    feedText(d->text);
                break;
        }
    }
}

// Tables being fed, innermost last: a nested table that is already one of them is not fed
// again, so tables that refer back to an enclosing one at any depth end.
void feedTable(const ParseTableRow* table, std::vector<const ParseTableRow*>& open) {
    open.push_back(table);
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        if (row.type & REDUNDANTNAME) continue;
        feedText(row.name);
        feedWord(row.type);
        switch (tokenFieldMeaning(table, i, 0)) {
            case FIELD_NUM_ELEMENTS:
            case FIELD_DEFAULT:
            case FIELD_STRING_LENGTH:
            case FIELD_SIZE:
                feedWord(uint32_t(row.param));
                break;
            case FIELD_DEFAULT_STRING:
                feedText(reinterpret_cast<const char*>(row.param));
                break;
            default:
                break;
        }
        if (tokenTypeOf(row.type) == TOK_EMBEDDEDSTRUCT && row.subtable) {
            auto* sub = static_cast<const ParseTableRow*>(row.subtable);
            bool enclosing = false;
            for (const ParseTableRow* t : open)
                enclosing = enclosing || t == sub;
            if (!enclosing) feedTable(sub, open);
        }
        if (const StaticDefine* defines = tokenDefineList(table, i)) feedDefines(defines);
    }
    open.pop_back();
}

const ParseTableRow* g_baseLayoutTable = nullptr;

}  // namespace

// ---- Header and source-file section ----

SimpleBuf* SerializeWriteOpen(const char* path, uint32_t checksum) {
    SimpleBuf* buffer = SimpleBufOpenWrite(path, true);
    if (!buffer) {
        consolePrintf("SerializeWriteOpen: failed to open %s\n", path ? path : "");
        return nullptr;
    }
    bool ok = SimpleBufWrite(buffer, kBinFileMagicSize, kBinFileMagic) == kBinFileMagicSize &&
              SimpleBufWriteU32(buffer, checksum) == 4 && WritePascalString(buffer, kBinFileVersion);
    if (!ok) {
        consolePrintf("SerializeWriteOpen: failed writing build to file\n");
        discard(buffer);
        return nullptr;
    }
    return buffer;
}

SimpleBuf* SerializeReadOpen(const char* path, uint32_t checksum, bool trustLayout) {
    SimpleBuf* buffer = SimpleBufOpenRead(path);
    if (!buffer) return nullptr;
    char magic[kBinFileMagicSize];
    uint32_t stored = 0;
    char version[kBinSectionNameSize];
    bool complete = false;
    bool ok = SimpleBufRead(buffer, sizeof magic, magic) == sizeof magic &&
              std::memcmp(magic, kBinFileMagic, sizeof magic) == 0 &&
              SimpleBufReadU32(buffer, &stored) == 4;
    if (ok) ReadPascalString(buffer, version, sizeof version, &complete);
    ok = ok && complete && std::strcmp(version, kBinFileVersion) == 0 &&
         (trustLayout || stored == checksum);
    if (!ok) {
        SimpleBufClose(buffer);
        return nullptr;
    }
    return buffer;
}

void SerializePatchHeader(SimpleBuf* buffer, size_t offset, uint32_t value) {
    SimpleBufSeek(buffer, long(offset), SEEK_SET);
    SimpleBufWriteU32(buffer, value);
    SimpleBufSeek(buffer, 0, SEEK_END);
}

bool SerializeReadHeader(SimpleBuf* buffer, char* name, size_t size, uint32_t* sectionSize) {
    bool complete = false;
    ReadPascalString(buffer, name, size, &complete);
    if (!complete) return false;
    if (SimpleBufReadU32(buffer, sectionSize) != 4) {
        consolePrintf("SerializeReadHeader: failed reading size\n");
        return false;
    }
    return true;
}

bool ParserWriteFileList(SimpleBuf* buffer, FileList* list) {
    WritePascalString(buffer, kBinFileListSection);
    size_t sizeAt = buffer->position;
    SimpleBufWriteU32(buffer, 0);
    int count = list ? eaSize(list) : 0;
    SimpleBufWriteU32(buffer, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        WritePascalString(buffer, (*list)[i]->path);
        SimpleBufWriteU32(buffer, uint32_t((*list)[i]->time));
    }
    SerializePatchHeader(buffer, sizeAt, uint32_t(buffer->position - sizeAt - 4));
    return true;
}

bool ParserReadFileList(FileList* list, SimpleBuf* buffer) {
    char name[kBinSectionNameSize];
    uint32_t size = 0;
    if (!list) {
        if (!SerializeReadHeader(buffer, name, sizeof name, &size)) return false;
        // Skipping past the data would make up bytes that are not in the file.
        if (size > SimpleBufRemaining(buffer)) return false;
        SimpleBufSeek(buffer, long(size), SEEK_CUR);
        return true;
    }
    if (!SerializeReadHeader(buffer, name, sizeof name, &size)) return false;
    if (std::strcmp(name, kBinFileListSection) != 0 || int32_t(size) <= 0) return false;
    size_t start = buffer->position;
    uint32_t count = 0;
    if (!readU32(buffer, &count) || int32_t(count) < 0) return false;
    if (!*list) fileListCreate(list);
    char path[kBinPathSize];
    for (uint32_t i = 0; i < count; ++i) {
        // A count beyond the section's bytes ends with the section, not after count entries.
        if (buffer->position - start >= size) return false;
        bool complete = false;
        ReadPascalString(buffer, path, sizeof path, &complete);
        uint32_t time = 0;
        if (!complete || !readU32(buffer, &time)) return false;
        auto* entry = static_cast<BinFileEntry*>(std::calloc(1, sizeof(BinFileEntry)));
        std::memcpy(entry->path, path, sizeof entry->path);
        entry->time = int32_t(time);
        eaPush(list, entry);
    }
    return buffer->position - start == size;
}

void BinFileListForEach(FileList* list, void (*callback)(const char* path, int32_t time)) {
    if (!callback) return;
    for (int i = 0, n = list ? eaSize(list) : 0; i < n; ++i)
        callback((*list)[i]->path, (*list)[i]->time);
}

bool binFileListMatchesDisk(FileList* fromBin, FileList* onDisk) {
    int count = fromBin ? eaSize(fromBin) : 0;
    if (count != (onDisk ? eaSize(onDisk) : 0)) return false;
    for (int i = 0; i < count; ++i) {
        const BinFileEntry* entry = (*fromBin)[i];
        const BinFileEntry* disk = fileListFind(onDisk, entry->path);
        if (!disk) {
            verbosePrintf("%s in bin file no longer exists on disk\n", entry->path);
            return false;
        }
        if (disk->time != entry->time) {
            verbosePrintf("%s in bin file has different date than one on disk\n", entry->path);
            return false;
        }
    }
    return true;
}

// ---- Records ----

bool ParserWriteBinaryTable(SimpleBuf* buffer, const ParseTableRow* table, const void* rec,
                            int* bytes, uint32_t includeMask, uint32_t excludeMask) {
    size_t lengthAt = buffer->position;
    if (SimpleBufWriteU32(buffer, 0) != 4) return false;
    int data = 0;
    bool ok = true;
    for (int i = 0; ok && !parseRowIsEnd(table[i]); ++i) {
        if (!rowWritten(table[i].type, includeMask, excludeMask)) continue;
        if (TokenWriteBinFn op = tokenWalker(table[i].type).writebin)
            ok = op(buffer, table, i, rec, 0, &data, includeMask, excludeMask);
    }
    SerializePatchHeader(buffer, lengthAt, uint32_t(data));
    if (bytes) *bytes += 4 + data;
    return ok;
}

bool ParserReadBinaryTable(SimpleBuf* buffer, const ParseTableRow* table, void* rec, int* bytes) {
    uint32_t length = 0;
    if (SimpleBufReadU32(buffer, &length) != 4) {
        errorPrintf("ParserReadBinaryTable: unexpected end of file\n");
        return false;
    }
    int data = 0;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (table[i].type & REDUNDANTNAME) continue;
        // A single field goes straight to its type's reader, as its walker would send it.
        TokenReadBinFn op = tokenHandlerFamily(table[i].type) == kTokenFamilySingle
                                ? tokenTypeOfRow(table[i]).ops.readbin
                                : tokenWalker(table[i].type).readbin;
        if (op && !op(buffer, table, i, rec, 0, &data)) {
            errorPrintf("ParserReadBinaryTable: unexpected end of file\n");
            return false;
        }
    }
    if (bytes) *bytes += 4 + data;
    if (uint32_t(data) != length) {
        errorPrintf("ParserReadBinaryTable: datasum length not correct\n");
        return false;
    }
    return true;
}

bool ParserWriteBinaryFile(const DefineContext* context, const char* path,
                           const ParseTableRow* table, const void* rec, FileList* files,
                           uint32_t excludeMask) {
    SimpleBuf* buffer = SerializeWriteOpen(path, ParserTableChecksum(context, table));
    if (!buffer) return false;
    bool ok = true;
    auto step = [&](bool done) {
        if (done) return;
        errorPrintf("ParserWriteBinaryFile: could not write to %s\n", path);
        ok = false;
    };
    step(ParserWriteFileList(buffer, files));
    int bytes = 0;
    step(ParserWriteBinaryTable(buffer, table, rec, &bytes, 0, excludeMask));
    step(SimpleBufClose(buffer));
    return ok;
}

bool ParserReadBinaryFile(const DefineContext* context, SimpleBuf* buffer, const char* path,
                          const ParseTableRow* table, void* rec, FileList* files) {
    // Data sets trust their bin files' layout, so no checksum is needed to open one here.
    (void)context;
    if (!buffer) buffer = SerializeReadOpen(path, 0, true);
    if (!buffer) return false;
    int bytes = 0;
    bool ok = ParserReadFileList(files, buffer) && ParserReadBinaryTable(buffer, table, rec, &bytes);
    if (ok && SimpleBufRemaining(buffer) != 0) {
        errorPrintf("ParserReadBinaryFile: unexpected end of file\n");
        ok = false;
    }
    SimpleBufClose(buffer);
    return ok;
}

void parserBinSetBaseLayoutTable(const ParseTableRow* table) {
    g_baseLayoutTable = table;
}

bool ParserReadBinaryFromMemory(const void* bytes, size_t size, void* rec) {
    if (!g_baseLayoutTable || !bytes) return false;
    SimpleBuf* buffer = SimpleBufSetData(bytes, size);
    if (!buffer) return false;
    int read = 0;
    parserNoFileLookupsBegin();  // the record is no file's
    bool ok = ParserReadBinaryTable(buffer, g_baseLayoutTable, rec, &read);
    parserNoFileLookupsEnd();
    SimpleBufClose(buffer);
    return ok;
}

bool ParserWriteBinaryToMemory(char** string, const void* rec) {
    if (!g_baseLayoutTable || !string) return false;
    SimpleBuf* buffer = SimpleBufOpenWrite(nullptr);
    if (!buffer) return false;
    int written = 0;
    bool ok = ParserWriteBinaryTable(buffer, g_baseLayoutTable, rec, &written, 0, 0);
    if (ok) estrAppendBytes(string, buffer->data, int(buffer->size));
    SimpleBufClose(buffer);
    return ok;
}

// ---- Layout checksum ----

void ParserTableCrc(const ParseTableRow* table) {
    std::vector<const ParseTableRow*> open;
    if (table) feedTable(table, open);
}

uint32_t ParserTableChecksum(const DefineContext* context, const ParseTableRow* table) {
    cryptAdler32Init();
    ParserTableCrc(table);
    if (context) defineContextChecksum(context);
    return cryptAdler32Final();
}
