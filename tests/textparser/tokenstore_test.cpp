// Field storage access: typed values under each storage kind, index errors, the text rules,
// nested records and pointers, growing arrays as a whole, and references.
#include "textparser/tokenstore.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/refdict.h"
#include "support/errorcapture.h"
#include "textparser/tokenizer.h"

namespace {

struct Sub {
    int a;
    int b;
};

// One member for each storage kind under test: arrays inside the record, growing arrays, single
// values, an in-place buffer, owned and pooled texts, nested records and references.
struct Record {
    int ints[3];
    int* intList;
    float floats[2];
    float* floatList;
    uint8_t bytes[2];
    int16_t shorts[2];
    int64_t big;
    char name[8];
    char* heapName;
    char* pooled;
    char* pooledToo;
    char** names;
    Sub inPlace;
    Sub* one;
    Sub** many;
    void* ref;
    void** refs;
};

// The values index kTable, so both must keep the same order. A row added to one alone would send
// the later names to the wrong fields.
enum Row {
    kInts,
    kIntList,
    kFloats,
    kFloatList,
    kBytes,
    kShorts,
    kBig,
    kName,
    kHeapName,
    kPooled,
    kPooledToo,
    kNames,
    kInPlace,
    kOne,
    kMany,
    kRef,
    kRefs,
};

// The fourth column depends on the kind: the element count of a fixed array, the buffer size of an
// in-place text, or the size of a nested record. Reference rows name their dictionary in the next
// column. The empty row closes the table.
const ParseTableRow kTable[] = {
    {"Ints", TOK_INT | FIXED_ARRAY, offsetof(Record, ints), 3, nullptr, 0},
    {"IntList", TOK_INT | EARRAY, offsetof(Record, intList), 0, nullptr, 0},
    {"Floats", TOK_F32 | FIXED_ARRAY, offsetof(Record, floats), 2, nullptr, 0},
    {"FloatList", TOK_F32 | EARRAY, offsetof(Record, floatList), 0, nullptr, 0},
    {"Bytes", TOK_U8 | FIXED_ARRAY, offsetof(Record, bytes), 2, nullptr, 0},
    {"Shorts", TOK_INT16 | FIXED_ARRAY, offsetof(Record, shorts), 2, nullptr, 0},
    {"Big", TOK_INT64, offsetof(Record, big), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING, offsetof(Record, name), sizeof(Record::name), nullptr, 0},
    {"HeapName", TOK_FIXEDSTRING | INDIRECT, offsetof(Record, heapName), 0, nullptr, 0},
    {"Pooled", TOK_FIXEDSTRING | INDIRECT | POOL_STRING, offsetof(Record, pooled), 0, nullptr, 0},
    {"PooledToo", TOK_FIXEDSTRING | INDIRECT | POOL_STRING, offsetof(Record, pooledToo), 0, nullptr,
     0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"InPlace", TOK_EMBEDDEDSTRUCT, offsetof(Record, inPlace), sizeof(Sub), nullptr, 0},
    {"One", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Record, one), sizeof(Sub), nullptr, 0},
    {"Many", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Record, many), sizeof(Sub), nullptr,
     0},
    {"Ref", TOK_REFERENCE_X | INDIRECT, offsetof(Record, ref), 0, "TestPlaces", 0},
    {"Refs", TOK_REFERENCE_X | INDIRECT | EARRAY, offsetof(Record, refs), 0, "TestPlaces", 0},
    {},
};

class TokenStoreTest : public ::testing::Test {
protected:
    // Releases whatever a test left in the record, so a field must hold null or memory it owns by
    // then. Tests that point a field at a local variable reset it first. The pooled texts are left
    // alone, as they belong to the pool.
    void TearDown() override {
        eaiDestroy(&r.intList);
        // Floats and ints have the same width here, so the integer array's destroy serves for
        // both.
        eaiDestroy(reinterpret_cast<int**>(&r.floatList));
        std::free(r.heapName);
        eaDestroyEx(&r.names, nullptr);
        std::free(r.one);
        eaDestroyEx(&r.many, nullptr);
        // References are cleared one by one before their array is freed, while their handles are
        // still in place.
        if (r.ref) tokenStoreClearRef(kRef, kTable, &r, 0);
        for (int i = 0; i < eaSize(&r.refs); ++i)
            tokenStoreClearRef(kRefs, kTable, &r, i);
        eaDestroy(&r.refs);
    }
    // Starts as all zeros, which stands for empty arrays, no texts and no records.
    Record r{};
    vtrtest::ErrorCapture errors;
};

// Index 3 of a three-element array is refused with a report and nothing is written; a read there
// reports too and gives 0. A fixed array does not take -1 as "append", unlike a growing one.
TEST_F(TokenStoreTest, FixedArraysRefuseIndicesPastTheirCount) {
    for (int i = 0; i < 4; ++i)
        tokenStoreSetInt(kInts, kTable, &r, i, 10 + i);
    EXPECT_EQ(r.ints[0], 10);
    EXPECT_EQ(r.ints[2], 12);
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.texts()[0], "extra integer parameter");
    EXPECT_EQ(tokenStoreGetInt(kInts, kTable, &r, 3), 0);
    EXPECT_EQ(tokenStoreGetInt(kInts, kTable, &r, -1), 0);
    tokenStoreSetFloat(kFloats, kTable, &r, 2, 1.5f);
    EXPECT_TRUE(errors.saw("extra float parameter"));
    // One report from the fourth store, two from the reads at 3 and -1, and one from the float
    // store.
    EXPECT_EQ(errors.count(), 4u);
    EXPECT_FALSE(parserErrorFlag());  // index errors are not parse errors
}

// Storing at -1 or past the end appends, so index 9 in a list of two lands at index 2. Storing
// inside the list replaces. Reading past the end does not grow it: it reports and gives 0.
TEST_F(TokenStoreTest, GrowingArraysAppendOnStoresOutsideThem) {
    tokenStoreSetInt(kIntList, kTable, &r, -1, 7);
    tokenStoreSetInt(kIntList, kTable, &r, -1, 8);
    ASSERT_EQ(eaSize(&r.intList), 2);
    EXPECT_EQ(r.intList[0], 7);
    EXPECT_EQ(r.intList[1], 8);
    tokenStoreSetInt(kIntList, kTable, &r, 9, 3);  // past the end: appended, not placed
    tokenStoreSetInt(kIntList, kTable, &r, 0, 70);
    EXPECT_EQ(eaSize(&r.intList), 3);
    EXPECT_EQ(r.intList[0], 70);
    EXPECT_EQ(r.intList[2], 3);
    EXPECT_EQ(tokenStoreCount(kIntList, kTable, &r), 3);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(tokenStoreGetInt(kIntList, kTable, &r, 3), 0);
    EXPECT_EQ(errors.count(), 1u);

    tokenStoreSetFloat(kFloatList, kTable, &r, -1, 2.5f);
    EXPECT_EQ(tokenStoreGetFloat(kFloatList, kTable, &r, 0), 2.5f);
    // Widths other than 32 bits have no growing arrays.
    const ParseTableRow bytesList[] = {
        {"B", TOK_U8 | EARRAY, offsetof(Record, intList), 0, nullptr, 0}, {}};
    // The row lies over the integer list on purpose, so a store that wrongly appended would show
    // in its size.
    tokenStoreSetU8(0, bytesList, &r, -1, 5);
    EXPECT_EQ(eaSize(&r.intList), 3);
}

TEST_F(TokenStoreTest, EachWidthKeepsItsOwnBytes) {
    tokenStoreSetU8(kBytes, kTable, &r, 1, 200);
    tokenStoreSetInt16(kShorts, kTable, &r, 1, -300);
    // A value above 32 bits, which would come back as 0 if it passed through an int on the way.
    tokenStoreSetInt64(kBig, kTable, &r, 0, int64_t(1) << 40);
    // The neighbour of the stored byte is still 0, so the store wrote one byte and not a whole
    // int.
    EXPECT_EQ(r.bytes[0], 0);
    EXPECT_EQ(r.bytes[1], 200);
    EXPECT_EQ(r.shorts[1], -300);
    EXPECT_EQ(tokenStoreGetInt64(kBig, kTable, &r, 0), int64_t(1) << 40);
    EXPECT_EQ(tokenStoreGetU8(kBytes, kTable, &r, 1), 200);
    EXPECT_EQ(tokenStoreGetInt16(kShorts, kTable, &r, 1), -300);
    tokenStoreSetU8(kBytes, kTable, &r, 2, 1);
    EXPECT_TRUE(errors.saw("extra integer parameter"));
    // A storage kind the accessor does not serve stores nothing and reads 0.
    EXPECT_EQ(tokenStoreGetInt(kHeapName, kTable, &r, 0), 0);
}

// The buffer has 8 bytes, one of them for the NUL. "Roreduz" with 7 characters fits, while
// "Veraviri" with 8 is cut to "Veravir" and reported, which also sets the parse error flag. A null
// text is stored as an empty one.
TEST_F(TokenStoreTest, InPlaceTextsAreCutAtTheirBuffer) {
    struct Case {
        const char* text;
        const char* stored;
        bool reported;
    } cases[] = {
        {"Roreduz", "Roreduz", false},  // param - 1 characters fit
        {"Veraviri", "Veravir", true},  // param characters do not
        {nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        errors.clear();
        parserClearErrorFlag();
        EXPECT_STREQ(tokenStoreSetString(kName, kTable, &r, 0, c.text, nullptr, nullptr), c.stored);
        EXPECT_STREQ(r.name, c.stored);
        EXPECT_EQ(
            errors.saw("Parser: string parameter is too long Veraviri (expected < 8, found 8)"),
            c.reported);
        EXPECT_EQ(parserErrorFlag(), c.reported);
    }
    parserClearErrorFlag();
}

TEST_F(TokenStoreTest, PointerTextsAndTheirArrays) {
    EXPECT_STREQ(tokenStoreSetString(kHeapName, kTable, &r, 0, "Sekura", nullptr, nullptr),
                 "Sekura");
    // The size includes the NUL: 6 characters and 1 make 7. A field without a text has size 0,
    // which sets it apart from an empty text.
    EXPECT_EQ(tokenStoreStringSize(kHeapName, kTable, &r, 0), 7u);
    // An empty text stores none (the old text is freed: the sanitizer run would see a leak).
    EXPECT_EQ(tokenStoreSetString(kHeapName, kTable, &r, 0, "", nullptr, nullptr), nullptr);
    EXPECT_EQ(r.heapName, nullptr);
    EXPECT_EQ(tokenStoreStringSize(kHeapName, kTable, &r, 0), 0u);

    tokenStoreSetString(kNames, kTable, &r, -1, "first", nullptr, nullptr);
    tokenStoreSetString(kNames, kTable, &r, -1, "", nullptr, nullptr);
    // Index 0 exists, so its text is replaced and the array stays at two elements.
    tokenStoreSetString(kNames, kTable, &r, 0, "replaced", nullptr, nullptr);
    ASSERT_EQ(eaSize(&r.names), 2);
    EXPECT_STREQ(r.names[0], "replaced");
    ASSERT_NE(r.names[1], nullptr);  // an empty text is an element of its own
    EXPECT_STREQ(r.names[1], "");
    EXPECT_EQ(tokenStoreStringSize(kNames, kTable, &r, 2), 0u);
    EXPECT_TRUE(errors.saw("internal textparser error"));
    EXPECT_EQ(tokenStoreGetString(kNames, kTable, &r, 2), nullptr);
}

// Equal texts in pooled fields are one and the same pointer. A new text in one field changes that
// pointer alone, so the other field and pointers taken earlier still read the old text.
TEST_F(TokenStoreTest, PooledTextsAreSharedAndNeverFreed) {
    const char* first = tokenStoreSetString(kPooled, kTable, &r, 0, "Tavokiri", nullptr, nullptr);
    tokenStoreSetString(kPooledToo, kTable, &r, 0, "Tavokiri", nullptr, nullptr);
    EXPECT_EQ(r.pooled, r.pooledToo);
    tokenStoreSetString(kPooled, kTable, &r, 0, "Other", nullptr, nullptr);
    EXPECT_STREQ(first, "Tavokiri");  // still the pool's, still readable
    EXPECT_STREQ(r.pooledToo, "Tavokiri");
}

// Shared by the tests that count bytes, so each sets it to 0 before its first call.
size_t g_counted = 0;
// Ignores its context and takes zeroed memory from calloc, so the tests give back what it returned
// with std::free.
void* countingAlloc(void*, size_t size) {
    g_counted += size;
    return std::calloc(1, size);
}

TEST_F(TokenStoreTest, TextFromAnAllocatorLeavesTheOldPointerAlone) {
    // A local array, not heap memory: if the store freed the old pointer, as it does without an
    // allocator, the program would fail here.
    char own[] = "mine";
    r.heapName = own;  // as after a byte copy of another record
    g_counted = 0;
    const char* stored =
        tokenStoreSetString(kHeapName, kTable, &r, 0, "shared", countingAlloc, nullptr);
    // The 6 characters of "shared" and its NUL, taken in full from the allocator.
    EXPECT_EQ(g_counted, 7u);
    EXPECT_STREQ(own, "mine");
    std::free(const_cast<char*>(stored));
    // The text has just been freed by hand, so the field is emptied to keep TearDown from freeing
    // it again.
    r.heapName = nullptr;
}

TEST_F(TokenStoreTest, NestedRecordsAndPointers) {
    // A record stored in place already has its memory, so the call returns its address inside the
    // outer record.
    EXPECT_EQ(tokenStoreNewStruct(kInPlace, kTable, &r, 0, sizeof(Sub), nullptr, nullptr),
              &r.inPlace);
    auto* one =
        static_cast<Sub*>(tokenStoreNewStruct(kOne, kTable, &r, 0, sizeof(Sub), nullptr, nullptr));
    EXPECT_EQ(one, r.one);
    EXPECT_EQ(tokenStoreGetStruct(kOne, kTable, &r, 0), one);
    auto* m0 = tokenStoreNewStruct(kMany, kTable, &r, -1, sizeof(Sub), nullptr, nullptr);
    // Index 7 is past the end, so the new record is appended at index 1, right behind m0.
    auto* m1 = tokenStoreNewStruct(kMany, kTable, &r, 7, sizeof(Sub), nullptr, nullptr);
    ASSERT_EQ(eaSize(&r.many), 2);
    EXPECT_EQ(r.many[0], m0);
    EXPECT_EQ(tokenStoreGetElement(kMany, kTable, &r, 1), m1);
    EXPECT_EQ(tokenStoreGetElement(kMany, kTable, &r, 2), nullptr);
    EXPECT_EQ(tokenStoreGetStruct(kMany, kTable, &r, 2), nullptr);
    EXPECT_TRUE(errors.saw("internal textparser error"));
    // For a fixed array the element is the array as a whole, so the index 2 is ignored and its
    // start is returned.
    EXPECT_EQ(tokenStoreGetElement(kInts, kTable, &r, 2), static_cast<void*>(r.ints));

    // Freeing and removing are separate steps: the first leaves a null in the slot, the second
    // closes the gap, so m1 moves from index 1 to 0.
    tokenStoreFreeElement(kMany, kTable, &r, 0);
    EXPECT_EQ(r.many[0], nullptr);
    EXPECT_EQ(eaSize(&r.many), 2);  // the array keeps its size
    tokenStoreRemoveElement(kMany, kTable, &r, 0);
    ASSERT_EQ(eaSize(&r.many), 1);
    EXPECT_EQ(r.many[0], m1);
    Sub loose{};
    tokenStoreSetPointer(kMany, kTable, &r, -1, &loose);
    EXPECT_EQ(r.many[1], &loose);
    // The record is a local variable, and the fixture would otherwise free it with the rest of the
    // array.
    r.many[1] = nullptr;
}

TEST_F(TokenStoreTest, GrowingArraysAsAWhole) {
    for (int v : {1, 2, 3})
        tokenStoreSetInt(kIntList, kTable, &r, -1, v);
    for (const char* t : {"a", "bb"})
        tokenStoreSetString(kNames, kTable, &r, -1, t, nullptr, nullptr);

    Record copy{};
    g_counted = 0;
    tokenStoreCopyArray(kIntList, kTable, &copy, &r, countingAlloc, nullptr);
    tokenStoreCopyArray(kNames, kTable, &copy, &r, countingAlloc, nullptr);
    // The bytes asked for match the size reported for both arrays, so a caller can reserve one
    // block beforehand. The texts themselves are not part of it.
    EXPECT_EQ(g_counted, tokenStoreArrayMemSize(kIntList, kTable, &r) +
                             tokenStoreArrayMemSize(kNames, kTable, &r));
    EXPECT_EQ(copy.intList[2], 3);
    EXPECT_EQ(copy.names[1], r.names[1]);  // the pointers only
    // The block begins at the array's header, in front of the elements, so that is the address to
    // free. The texts stay with the first record.
    std::free(const_cast<EArrayHeader*>(eaHeaderOf(copy.intList)));
    std::free(const_cast<EArrayHeader*>(eaHeaderOf(copy.names)));

    tokenStoreSetArraySize(kIntList, kTable, &r, 5);
    EXPECT_EQ(eaSize(&r.intList), 5);
    EXPECT_EQ(r.intList[4], 0);
    // The texts are freed first because the next call drops the pointers and would leave nothing
    // to free them by.
    for (int i = 0; i < eaSize(&r.names); ++i)
        std::free(r.names[i]);
    tokenStoreSetPointerArraySize(kNames, kTable, &r, -4);
    EXPECT_EQ(eaSize(&r.names), 0);
    tokenStoreFreeArray(kNames, kTable, &r);
    EXPECT_EQ(r.names, nullptr);
    // For pointer arrays the number is space to reserve, not a size: the array has room for 6 but
    // still no elements. A negative number simply leaves it empty. The integer call above does set
    // the size and fills with zeros.
    tokenStoreSetPointerArraySize(kNames, kTable, &r, 6);
    EXPECT_EQ(eaSize(&r.names), 0);
    EXPECT_GE(eaCapacity(&r.names), 6);
    EXPECT_EQ(tokenStoreArrayMemSize(kName, kTable, &r), 0u);
}

TEST_F(TokenStoreTest, ReferencesGoThroughTheirDictionary) {
    refSystemInit();
    // Dictionaries outlast the test, so the name is registered only if it is not there yet, as
    // when the test is repeated in one process.
    if (!refGetDictionary("TestPlaces")) refRegisterStringDictionaryNoLookup("TestPlaces", false);
    EXPECT_TRUE(tokenStoreSetRef(kRef, kTable, &r, 0, "Kovaru"));
    // Room for 4 characters and the NUL, so "Kovaru" is returned as "Kova" and the call still
    // reports success.
    char name[5];
    EXPECT_TRUE(tokenStoreGetRefString(kRef, kTable, &r, 0, name, sizeof name));
    EXPECT_STREQ(name, "Kova");  // cut to the buffer
    // A growing array of references stays registered while it grows.
    for (const char* n : {"Oluma", "Pesiru", "Tadevo"})
        tokenStoreSetRef(kRefs, kTable, &r, -1, n);
    char text[16];
    ASSERT_TRUE(tokenStoreGetRefString(kRefs, kTable, &r, 0, text, sizeof text));
    EXPECT_STREQ(text, "Oluma");
    Record other{};
    // The index 2 is that of the source. The target array is empty, so the copy is appended there
    // and found at index 0.
    tokenStoreCopyRef(kRefs, kTable, &other, &r, 2);
    ASSERT_TRUE(tokenStoreGetRefString(kRefs, kTable, &other, 0, text, sizeof text));
    EXPECT_STREQ(text, "Tadevo");
    EXPECT_FALSE(tokenStoreGetRefString(kRefs, kTable, &other, 1, text, sizeof text));
    EXPECT_STREQ(text, "");
    // This second record is not covered by the fixture, so its reference is cleared and its array
    // freed here, in that order.
    tokenStoreClearRef(kRefs, kTable, &other, 0);
    EXPECT_FALSE(refHandleIsSet(&other.refs[0]));
    eaDestroy(&other.refs);
}

TEST(TokenStoreText, StrSetAllocReplacesAndFrees) {
    char* field = nullptr;
    strSetAlloc(&field, "Ilumaro");
    EXPECT_STREQ(field, "Ilumaro");
    // The source lies inside the text being replaced, so the new copy has to be made before the
    // old text is freed. Three characters into "Ilumaro" gives "maro".
    strSetAlloc(&field, field + 3);  // a piece of its own text
    EXPECT_STREQ(field, "maro");
    // Storing null frees the text and leaves the field null, so nothing remains to be freed at the
    // end.
    strSetAlloc(&field, nullptr);
    EXPECT_EQ(field, nullptr);
}

}  // namespace
