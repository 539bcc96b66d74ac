// Fuzzes the schema reader: schema text read into its records, tables built from them (linked,
// laid out, aliases placed), and a record of the built root table read from text.
//
// The input is the schema text; what follows its first 0x01 byte is a record text for the
// built root table. Whatever was built is no larger than the limit and describes itself again;
// a record read through it copies into an equal record, a copy into one allocator takes exactly
// the measured bytes, and clearing frees everything (the leak checker sees the rest), as does
// freeing the tables.
#include "core/earray.h"
#include "core/estring.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserschema.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    fuzz::quietConsole();
    if (size > (1u << 15)) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\x01');
    std::string schema = input.substr(0, split);
    std::string record = split == std::string::npos ? "" : input.substr(split + 1);

    ParseInfoDescriptor descriptor{};
    ParserReadText(schema.c_str(), kParseInfoDescriptorTable, &descriptor);
    ParseTableRow** tables = nullptr;
    size_t rootSize = 0;
    bool built = ParseInfoFromDescriptor(&descriptor, &tables, &rootSize);
    StructClearFields(kParseInfoDescriptorTable, &descriptor);
    fuzz::check(built == (eaSize(&tables) > 0));
    if (!built) {
        parserClearErrorFlag();
        return 0;
    }
    fuzz::check(rootSize <= kParseInfoSizeMax);
    const ParseTableRow* root = tables[0];

    ParseInfoDescriptor again{};
    ParserDescribeSchema(root, &again);
    fuzz::check(eaSize(&again.infos) >= 1);
    StructClearFields(kParseInfoDescriptorTable, &again);

    void* rec = std::calloc(1, rootSize ? rootSize : 1);
    void* copy = std::calloc(1, rootSize ? rootSize : 1);
    StructInitFields(rootSize, rec, root);
    if (!record.empty()) ParserReadText(record.c_str(), root, rec);
    char* text = nullptr;
    ParserWriteTextString(&text, root, rec);
    estrDestroy(&text);

    StructInitFields(rootSize, copy, root);
    StructCopy(copy, root, rec, rootSize);
    fuzz::check(StructCompare(root, rec, copy) == 0);
    {
        // No dictionary of this program knows any name, so no reference is set: the copy holds
        // no handle the reference system would keep after its memory goes.
        fuzz::CountingArena arena;
        StructAllocInit(nullptr, rootSize, root, rec, fuzz::CountingArena::allocate, &arena);
        fuzz::check(arena.total == StructGetMemoryUsage(root, rec, rootSize));
    }
    StructClearFields(root, copy);
    StructClearFields(root, rec);
    std::free(copy);
    std::free(rec);
    ParseInfoFreeTables(&tables);
    parserClearErrorFlag();
    return 0;
}
