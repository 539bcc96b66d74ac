// Fuzzes the bin-file reader: the source-file section and a record image, as a data-set load
// reads them after the header: a record of every flat field type, or a set of nested records
// (in arrays, optional, in place, and nesting themselves).
//
// The first byte picks whether the source-file section is read into a list (bit 0) or skipped,
// and the flat record (bit 1 clear) or the nested set.
// Whatever was read, a deep copy compares equal, a copy into one allocator takes exactly the
// measured bytes, and clearing the record frees everything (the leak checker sees the rest).
#include "core/arrayold.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Target of the flat table, with a member for each storage form: values, in-place buffers, owned
// pointers, arrays and fixed arrays. Rows find members by offsetof, so a new member takes part
// only once it has a row in kTable.
struct Record {
    uint8_t u8;
    int16_t i16;
    int32_t i32;
    int64_t i64;
    float f32;
    char inPlace[12];
    char* text;
    char** names;
    char* path;
    char chars[5];
    unsigned char raw[7];
    int32_t blockSize;
    void* block;
    int32_t* ints;
    float* floats;
    int32_t fixed[3];
    uint32_t bits[2];
    uint8_t flag;
    float quat[4];
    float matrix[9];
    uint8_t colour[4];
    char* file;
};

// The fourth column depends on the type: a buffer size for InPlace (12), an element count for
// Fixed (3), and for Block the offset of the member holding its length. These numbers must match
// the array sizes in Record. Alias is a second name for the storage of I32, and the empty row ends
// the table.
const ParseTableRow kTable[] = {
    {"U8", TOK_U8, offsetof(Record, u8), 0, nullptr, 0},
    {"I16", TOK_INT16, offsetof(Record, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(Record, i32), 0, nullptr, 0},
    {"Alias", TOK_INT | REDUNDANTNAME, offsetof(Record, i32), 0, nullptr, 0},
    {"I64", TOK_INT64, offsetof(Record, i64), 0, nullptr, 0},
    {"F32", TOK_F32, offsetof(Record, f32), 0, nullptr, 0},
    {"InPlace", TOK_FIXEDSTRING, offsetof(Record, inPlace), 12, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Record, text), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"Path", TOK_FIXEDFILENAME | INDIRECT, offsetof(Record, path), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Record, chars), 5, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Record, raw), 7, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Record, block), offsetof(Record, blockSize),
     nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Record, ints), 0, nullptr, 0},
    {"Floats", TOK_F32 | EARRAY, offsetof(Record, floats), 0, nullptr, 0},
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Record, fixed), 3, nullptr, 0},
    {"Bits", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(Record, bits), 2, nullptr, 0},
    {"Flag", TOK_BOOL, offsetof(Record, flag), 0, nullptr, 0},
    {"Quat", TOK_QUATPYR_X | FIXED_ARRAY, offsetof(Record, quat), 4, nullptr, 0},
    {"Matrix", TOK_MATPYR_X | FIXED_ARRAY, offsetof(Record, matrix), 9, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Record, colour), 4, nullptr, 0},
    {"File", TOK_CURRENTFILE_X | INDIRECT, offsetof(Record, file), 0, nullptr, 0},
    {},
};

// Refers to itself through one optional pointer and an array of children, so an image can nest
// records to a depth chosen by the input.
struct Part {
    char* name;
    int32_t value;
    char** tags;
    Part* optional;
    Part** children;
};
// Declared ahead of its definition because the Optional and Child rows point back to the table. A
// const array without an initializer needs extern here.
extern const ParseTableRow kPart[];
const ParseTableRow kPart[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Part, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Value", TOK_INT, offsetof(Part, value), 0, nullptr, 0},
    {"Tags", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Part, tags), 0, nullptr, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Part, optional), sizeof(Part), kPart, 0},
    {"Child", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Part, children), sizeof(Part), kPart,
     0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Reaches Part both in place and through an array of pointers, and the flat Record through an
// optional pointer.
struct Set {
    Part embedded;
    Part** parts;
    Record* record;
};
const ParseTableRow kSet[] = {
    {"Embedded", TOK_EMBEDDEDSTRUCT, offsetof(Set, embedded), sizeof(Part), kPart, 0},
    {"Part", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Set, parts), sizeof(Part), kPart, 0},
    {"Record", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Set, record), sizeof(Record), kTable, 0},
    {},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    static const bool started = [] {
        errorSetCallback(&fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)started;
    if (size < 1) return 0;
    // For example, a first byte of 3 reads the source files into a list and loads a Set, while 0
    // skips them and loads a Record.
    bool withList = in[0] & 1;
    bool nested = in[0] & 2;
    const ParseTableRow* table = nested ? kSet : kTable;
    size_t recSize = nested ? sizeof(Set) : sizeof(Record);
    // One member is in use per run, the one that table and recSize describe; the two must always
    // be chosen together.
    union {
        Record flat;
        Set set;
    } rec, copy;
    // The union starts as raw stack memory. Its fields must be initialized before the read, since
    // the copy, compare and clear below run even when the read fails.
    StructInitFields(recSize, &rec, table);
    FileList files = nullptr;
    SimpleBuf* buffer = SimpleBufSetData(in + 1, size - 1);
    // A null list pointer is what asks the reader to skip the source-file section.
    bool ok = ParserReadBinaryFile(nullptr, buffer, nullptr, table, &rec,
                                   withList ? &files : nullptr);
    // A successful read must produce a list when one was asked for, even if the input names no
    // files.
    if (ok && withList) fuzz::check(files != nullptr);
    for (int i = 0; i < eaSize(&files); ++i)
        fuzz::check(std::strlen(files[i]->path) < sizeof files[i]->path);
    fileListDestroy(&files);

    StructInitFields(recSize, &copy, table);
    StructCopy(&copy, table, &rec, recSize);
    // Compares the contents reached through pointers, as the copy has its own strings, arrays and
    // nested records.
    fuzz::check(StructCompare(table, &rec, &copy) == 0);
    {
        // The arena sees each allocation of the single-block copy, and its total must equal what
        // StructGetMemoryUsage computes for the same record. A field type counted in one but not
        // the other fails here. The copy itself is not used further.
        fuzz::CountingArena arena;
        StructAllocInit(nullptr, recSize, table, &rec, fuzz::CountingArena::allocate, &arena);
        fuzz::check(arena.total == StructGetMemoryUsage(table, &rec, recSize));
    }
    // The two records are cleared separately because each owns its allocations; a pointer shared
    // by the copy would be freed twice here.
    StructClearFields(table, &copy);
    StructClearFields(table, &rec);
    return 0;
}
