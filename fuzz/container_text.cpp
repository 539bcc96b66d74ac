// Fuzzes container text with any text over a record of every field kind, nested records in
// place and a growing array: reading never grows an array past its cap, and writing and reading
// back settles after one round (a float's compact text may first round it, to 0 for instance).
#include "core/earray.h"
#include "core/estring.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/container.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Item {
    int count;
    char label[6];
    const char* kind;
};

// One field for each row of recordRows, which finds them by offsetof. The buffer sizes 10 and 3
// are repeated by hand in the rows, as is 6 for an Item's label, so a changed array needs its row
// changed too.
struct Record {
    int number;
    float ratio;
    uint32_t when;
    char name[10];
    char* notes;
    const char* pooled;
    uint8_t key[3];
    ContainerBlock block;
    char* text;
    const char* attribute;
    Item fixed[2];
    Item** items;
};

// Makes a path of a single step, the field's byte offset; the three steps after it stay zeroed.
constexpr ContainerPath at(size_t offset) { return ContainerPath{{{int(offset), false}, {}, {}, {}}}; }

ContainerLineRow row(int type, const char* name, ContainerPath path, int size = 0) {
    ContainerLineRow r{};
    r.type = type;
    r.name = name;
    r.path = path;
    r.size = size;
    return r;
}

const ContainerLineRow kItemRows[] = {
    row(kContainerInt, "Count", at(offsetof(Item, count))),
    row(kContainerAnsiBuffer, "Label", at(offsetof(Item, label)), 6),
    row(kContainerUnicodePooled, "Kind", at(offsetof(Item, kind))),
    {},
};
// Both descriptions share kItemRows, whose offsets count from the start of an Item; the path here
// tells where in the Record the items are.
const ContainerDescription kFixed = {sizeof(Item), kContainerInPlace, at(offsetof(Record, fixed)), kItemRows, ""};
const ContainerDescription kItems = {sizeof(Item), kContainerArrayPointer, at(offsetof(Record, items)), kItemRows, ""};

// The zeroed block starts an item with an empty label and a null kind. freeRecord hands it to
// std::free, so it has to come from the malloc family.
void* newItem() { return std::calloc(1, sizeof(Item)); }

const ContainerLineRow* recordRows() {
    static ContainerLineRow rows[] = {
        row(kContainerInt, "Number", at(offsetof(Record, number))),
        row(kContainerFloat, "Ratio", at(offsetof(Record, ratio))),
        row(kContainerDate, "When", at(offsetof(Record, when))),
        row(kContainerUnicodeBuffer, "Name", at(offsetof(Record, name)), 10),
        row(kContainerUnicodeEString, "Notes", at(offsetof(Record, notes))),
        row(kContainerAnsiPooled, "Pooled", at(offsetof(Record, pooled))),
        row(kContainerBytes, "Key", at(offsetof(Record, key)), 3),
        row(kContainerBlock, "Block", at(offsetof(Record, block))),
        row(kContainerText, "Text", at(offsetof(Record, text))),
        row(kContainerAttribute, "Attribute", at(offsetof(Record, attribute))),
        row(kContainerInt, "Known", ContainerPath{{{kContainerIgnored, false}, {}, {}, {}}}),
        row(kContainerNested, "Fixed", {}, 2),
        row(kContainerArray, "Items", {}),
        {},
    };
    // These indices count rows from zero: "Number" is 0, "Known" 10, "Fixed" 11 and "Items" 12. A
    // row added or moved above them must shift the numbers here as well.
    rows[11].nested = &kFixed;
    rows[12].nested = &kItems;
    rows[12].construct = newItem;
    return rows;
}
const ContainerDescription kRecord = {sizeof(Record), kContainerNotArray, {}, recordRows(), ""};

// Frees the items before the array that lists them. The pooled strings are left alone, since the
// record does not own them.
void freeRecord(Record* r) {
    estrDestroy(&r->notes);
    std::free(r->block.data);
    std::free(r->text);
    for (int i = 0; i < eaSize(&r->items); ++i) std::free(r->items[i]);
    eaDestroy(&r->items);
}

// Copies the packed text so that the EString can be destroyed here and callers have nothing to
// free.
std::string pack(const Record& r) {
    char* text = containerPack(&kRecord, &r);
    std::string out = text;
    estrDestroy(&text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    if (size > (1u << 16)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);

    // Each record starts zeroed, so a field the text leaves out packs the same way every time and
    // freeRecord meets null rather than garbage.
    Record first{};
    containerUnpack(&kRecord, &first, text.c_str());
    fuzz::check(eaSize(&first.items) <= kContainerMaxArrayIndex);
    std::string written = pack(first);

    Record second{};
    containerUnpack(&kRecord, &second, written.c_str());
    std::string settled = pack(second);
    Record third{};
    containerUnpack(&kRecord, &third, settled.c_str());
    // Compares the second and third writings only; the first may differ from both.
    fuzz::check(pack(third) == settled);
    containerTextIsEstablished(text.c_str());

    freeRecord(&first);
    freeRecord(&second);
    freeRecord(&third);
    return 0;
}
