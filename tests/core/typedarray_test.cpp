// Tagged growable arrays in caller and heap blocks, growing texts with URL and XML escaping,
// bit arrays and the UTF-8 to ANSI rewrite.
#include "core/typedarray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The header sits directly before element 0. The handle must not be null, and the result goes
// stale once the array moves to a larger block.
const TypedArrayHeader* header(const void* handle) {
    return reinterpret_cast<const TypedArrayHeader*>(static_cast<const char*>(handle) - kTypedArrayHeaderSize);
}

std::vector<int> ints(int* const* handle) {
    return std::vector<int>(*handle, *handle + aintSize(handle));
}

TEST(TypedArray, TagsAndEmptyHandles) {
    // The first character lands in the lowest byte: 'a' is 0x61 and 'p' is 0x70, giving 0x7061.
    // Missing characters leave zero bytes and those after the fourth are ignored.
    EXPECT_EQ(makeFourCC("ap"), 0x7061u);
    EXPECT_EQ(makeFourCC("abc") >> 24, 0u);
    EXPECT_EQ(makeFourCC("achr"), 0x72686361u);
    EXPECT_EQ(makeFourCC("achrXYZ"), makeFourCC("achr"));
    EXPECT_EQ(makeFourCC(""), 0u);

    void** none = nullptr;
    EXPECT_EQ(apSize(&none), 0);
    EXPECT_EQ(apLast(&none), nullptr);
    EXPECT_EQ(apPop(&none), nullptr);
    // Element 0 of a null header counts as empty too, and is never freed.
    auto** sixteen = reinterpret_cast<void**>(uintptr_t(kTypedArrayHeaderSize));
    EXPECT_EQ(apSize(&sixteen), 0);
    apDestroy(&sixteen);
    EXPECT_EQ(sixteen, nullptr);

    void** created = apCreate(3);
    // The 3 asked for is raised to the minimum capacity.
    EXPECT_EQ(header(created)->capacity, kApMinCapacity);
    EXPECT_EQ(header(created)->tag, makeFourCC("ap"));
    EXPECT_EQ(header(created)->flags, 0u);
    apDestroy(&created);
    EXPECT_EQ(created, nullptr);
}

TEST(TypedArray, SetSizeCreatesGrowsAndZeroes) {
    void** a = nullptr;
    apSetSize(&a, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(header(a)->capacity, 12);
    EXPECT_EQ(apSize(&a), 1);
    EXPECT_EQ(a[0], nullptr);
    // Only its address is used, as a recognisable pointer value.
    int marker;
    a[0] = &marker;
    apSetSize(&a, 20);
    // Growing reserves twice the size asked for, 2 * 20.
    EXPECT_EQ(header(a)->capacity, 40);
    EXPECT_EQ(a[0], &marker);
    for (int i = 1; i < 20; ++i) EXPECT_EQ(a[i], nullptr);
    // Pushing returns the index of the new element, which equals the size before the push.
    EXPECT_EQ(apPushValue(&a, &marker), 20);
    EXPECT_EQ(*apLast(&a), &marker);
    // Popping hands back a pointer to the removed slot, which can still be read until the array
    // changes again.
    EXPECT_EQ(*apPop(&a), &marker);
    EXPECT_EQ(apSize(&a), 20);
    apDestroy(&a);
}

TEST(TypedArray, CallerBlockMovesToTheHeapWhenOutgrown) {
    AchrStatic record;
    // Filled with a non-zero pattern, so the empty text and header fields seen below must have
    // been written by the init call.
    std::memset(record.block, 0x5a, sizeof record.block);
    char* text = achrInitStatic(&record);
    EXPECT_EQ(static_cast<void*>(text), static_cast<void*>(record.block + kTypedArrayHeaderSize));
    EXPECT_EQ(header(text)->capacity, 992);
    EXPECT_EQ(header(text)->flags, kTypedArrayCallerBlock);
    // The terminator counts as an element, so an empty text has size 1.
    EXPECT_EQ(achrSize(&text), 1);
    EXPECT_STREQ(text, "");
    achrCopy(&text, "kept");
    // 1000 is more than the 992 that fit in the block, which forces the move to the heap.
    achrSetSize(&text, 1000);
    ASSERT_NE(static_cast<void*>(text), static_cast<void*>(record.block + kTypedArrayHeaderSize));
    EXPECT_EQ(header(text)->flags, 0u);
    EXPECT_EQ(header(text)->capacity, 2000);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(text[999], '\0');
    // The caller's block still holds the old array, untouched by the move.
    EXPECT_STREQ(record.block + kTypedArrayHeaderSize, "kept");
    achrDestroy(&text);

    // Destroying an array that never left the caller's block frees nothing.
    alignas(16) unsigned char block[64];
    int* small = aintInitInBlock(block, sizeof block, kTypedArrayCallerBlock);
    // 64 bytes less the 16-byte header leave 48, room for 12 ints.
    EXPECT_EQ(header(small)->capacity, (64 - 16) / 4);
    aintPushValue(&small, 9);
    aintDestroy(&small, nullptr);
    EXPECT_EQ(small, nullptr);
    // 15 bytes cannot even hold the header, so there is no array.
    EXPECT_EQ(aintInitInBlock(block, 15, 0), nullptr);

    alignas(16) unsigned char pointers[16 + 4 * sizeof(void*)];
    void** p = apInitInBlock(pointers, sizeof pointers, kTypedArrayCallerBlock);
    EXPECT_EQ(header(p)->capacity, 4);
    // Takes and returns the header, not the handle, and gives exactly the 30 asked for, without
    // the doubling apSetSize does. The new block no longer carries the caller flag.
    TypedArrayHeader* moved = apReserve(30, const_cast<TypedArrayHeader*>(header(p)));
    EXPECT_NE(static_cast<void*>(moved), static_cast<void*>(pointers));
    EXPECT_EQ(moved->capacity, 30);
    EXPECT_EQ(moved->flags, 0u);
    // The heap block begins at the header, so that is the address to free.
    std::free(moved);
}

TEST(TypedArray, InsertRemoveCopyFind) {
    int* a = nullptr;
    const int five[] = {1, 2, 3, 4, 5};
    aintAppendN(&a, five, 5);
    // The count comes before the index. An index equal to the size, 5 here, is allowed and
    // appends.
    aintInsertN(&a, five, 2, 5);   // at the end
    aintInsertN(&a, five + 3, 2, 0);
    EXPECT_EQ(ints(&a), (std::vector<int>{4, 5, 1, 2, 3, 4, 5, 1, 2}));
    aintInsertN(&a, five, 1, 10);   // bad index: nothing
    aintInsertN(&a, five, 1, -1);
    EXPECT_EQ(aintSize(&a), 9);
    // Inserting part of the array into itself.
    aintInsertN(&a, a, 2, 1);
    EXPECT_EQ(ints(&a), (std::vector<int>{4, 4, 5, 5, 1, 2, 3, 4, 5, 1, 2}));

    // Only three elements follow index 8 in an array of 11, so the count of 100 shrinks to 3.
    aintRemoveN(&a, 8, 100);   // cut to the tail
    EXPECT_EQ(ints(&a), (std::vector<int>{4, 4, 5, 5, 1, 2, 3, 4}));
    // The vacated slots lie beyond the size but still within the capacity, and they are zeroed.
    EXPECT_EQ(a[8], 0);
    EXPECT_EQ(a[9], 0);
    // The size is now 8, and removal refuses an index equal to it, although insertion accepts one.
    aintRemoveN(&a, 8, 1);   // bad index
    aintRemoveN(&a, -1, 1);
    aintRemoveN(&a, 0, 2);
    EXPECT_EQ(ints(&a), (std::vector<int>{5, 5, 1, 2, 3, 4}));

    *aintPushFront(&a) = 7;
    EXPECT_EQ(a[0], 7);
    int value = 3;
    EXPECT_EQ(aintFind(&a, &value, nullptr, nullptr), 5);
    value = 99;
    EXPECT_EQ(aintFind(&a, &value, nullptr, nullptr), -1);
    // The callback gets the element first and the sought value second, and non-zero means a match,
    // the opposite of memcmp's convention. With 4 as the limit, the first match is the 7 at index
    // 0.
    auto above = [](const void* element, const void* limit, void*) {
        return int(*static_cast<const int*>(element) > *static_cast<const int*>(limit));
    };
    value = 4;
    EXPECT_EQ(aintFind(&a, &value, above, nullptr), 0);

    int* b = nullptr;
    aintCopy(&b, &a, 3);
    EXPECT_EQ(ints(&b), (std::vector<int>{7, 5, 5}));
    // A negative count copies the whole source.
    aintCopy(&b, &a, -1);
    EXPECT_EQ(ints(&b), ints(&a));
    aintCopyN(&b, five, 2);
    EXPECT_EQ(ints(&b), (std::vector<int>{1, 2}));

    int sum = 0;
    aintForEach(&a, [](int* e, void* total) { *static_cast<int*>(total) += *e; }, &sum);
    EXPECT_EQ(sum, 7 + 5 + 5 + 1 + 2 + 3 + 4);
    // The destroy callback has no context argument, so it counts in a static, which a lambda can
    // use without capturing. It is reset by hand because a static keeps its value if the test is
    // repeated.
    static int destroyed;
    destroyed = 0;
    aintDestroy(&a, [](int*) { ++destroyed; });
    EXPECT_EQ(destroyed, 7);
    aintDestroy(&b, nullptr);
}

TEST(GrowingText, PrintfAndCopies) {
    char* t = nullptr;
    EXPECT_EQ(achrStrLen(&t), 0);
    // Returns the number of characters appended, not the total: 5 here and 6 for the next call,
    // where %05.1f pads 2.5 to "002.5". Together that makes 11, or size 12 with the terminator.
    EXPECT_EQ(achrAppendPrintf(&t, "%d+%s", 12, "ab"), 5);
    EXPECT_EQ(achrAppendPrintf(&t, "|%05.1f", 2.5), 6);
    EXPECT_STREQ(t, "12+ab|002.5");
    EXPECT_EQ(achrStrLen(&t), 11);
    EXPECT_EQ(achrSize(&t), 12);
    achrPrintf(&t, "%s", "new");
    EXPECT_STREQ(t, "new");
    achrCopyN(&t, "abcdef", 2);
    EXPECT_STREQ(t, "ab");
    // The source overlaps the destination, and the copy stops at the terminator although 5
    // characters are allowed.
    achrCopyN(&t, t + 1, 5);   // from inside itself
    EXPECT_STREQ(t, "b");
    achrSetStrLen(&t, 0);
    EXPECT_STREQ(t, "");
    // The literal is split because the c would otherwise be read as another hex digit of \x01. The
    // last character is two bytes long, so it yields two question marks.
    achrAppendPrintable("a\tb\x01" "c\xc3\xa9", &t, '?');
    EXPECT_STREQ(t, "a?b?c??");
    achrClear(&t);
    // A replacement of 0 drops unprintable characters instead of replacing them.
    achrAppendPrintable("a\tb", &t, 0);
    EXPECT_STREQ(t, "ab");
    std::string big(5000, 'x');
    achrAppendPrintf(&t, "%s", big.c_str());
    EXPECT_EQ(achrStrLen(&t), 5002);
    achrDestroy(&t);

    char* dup = achrDup("copy");
    EXPECT_STREQ(dup, "copy");
    EXPECT_EQ(header(dup)->tag, makeFourCC("achr"));
    achrDestroy(&dup);
}

TEST(GrowingText, UrlAndXmlEscaping) {
    struct Case { const char* in; const char* url; const char* xml; };
    // URL encoding works byte by byte with lowercase hex, turns a blank into +, and leaves
    // letters, digits and the marks of the third row alone. XML escaping touches only < > & and
    // the two quote characters, so bytes above 127 pass through.
    const Case cases[] = {
        {" /a", "+%2fa", " /a"},
        {"a<b", "a%3cb", "a&lt;b"},
        {"$-_.!*'()", "$-_.!*'()", "$-_.!*&apos;()"},
        {"\"&>", "%22%26%3e", "&quot;&amp;&gt;"},
        {"q+/=\xc3\xa9", "q%2b%2f%3d%c3%a9", "q+/=\xc3\xa9"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both start as null. Even the empty input must leave a real, empty text behind, since
        // EXPECT_STREQ does not take null for "".
        char* url = nullptr;
        char* xml = nullptr;
        achrAppendUrlEncoded(c.in, &url);
        achrAppendXmlEscaped(c.in, &xml);
        EXPECT_STREQ(url, c.url) << c.in;
        EXPECT_STREQ(xml, c.xml) << c.in;
        achrDestroy(&url);
        achrDestroy(&xml);
    }
    char* appended = achrDup("x=");
    achrAppendUrlEncoded("a b", &appended);
    EXPECT_STREQ(appended, "x=a+b");
    achrDestroy(&appended);
}

TEST(BitArray, WordsAndBits) {
    uint32_t words[3] = {};
    bitArraySet(0, words);
    // Bit 33 is bit 1 of word 1, value 2, and bit 95 is the top bit of word 2.
    bitArraySet(33, words);
    bitArraySet(95, words);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[2], 0x80000000u);
    EXPECT_TRUE(bitArrayTest(33, words));
    EXPECT_FALSE(bitArrayTest(34, words));
}

TEST(BitArray, NextSetBitSkipsToTheNextOneOrGivesMinusOne) {
    // The set bits are 32 + 8 = 40 here, and 0, 31 and 3 * 32 + 31 = 127 in spread.
    const uint32_t bit40[2] = {0, 1u << 8};
    const uint32_t spread[4] = {0x80000001u, 0, 0, 0x80000000u};
    // count is in words, not bits. The search begins after from, so -1 includes bit 0, and
    // anything lower behaves the same.
    struct Case {
        const uint32_t* words;
        int count, from, next;
    };
    const Case cases[] = {
        {bit40, 2, -1, 40}, {bit40, 2, 39, 40}, {bit40, 2, 40, -1}, {bit40, 2, 63, -1}, {bit40, 2, 64, -1},
        {bit40, 1, -1, -1},   // the set bit lies beyond the words given
        {spread, 4, -1, 0},   {spread, 4, 0, 31}, {spread, 4, 31, 127}, {spread, 4, 126, 127},
        {spread, 4, 127, -1}, {spread, 0, -1, -1}, {spread, 4, -100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bitArrayNextSet(c.count, c.from, c.words), c.next) << c.from << " of " << c.count;
    }
}

TEST(Utf8ToAnsi, ValidTextStaysInvalidEmpties) {
    struct Case { const char* in; int room; const char* out; };
    // room includes the terminator: the second text has 5 bytes and needs 6, so with 5 its last
    // character is dropped whole instead of being cut in half. An invalid sequence, overlong forms
    // included, empties the entire text, even the good part before it.
    const Case cases[] = {
        {"plain", 16, "plain"},
        {"caf\xc3\xa9", 16, "caf\xc3\xa9"},
        {"caf\xc3\xa9", 5, "caf"},   // the two-byte character does not fit after "caf"
        {"bad\xc3", 16, ""},
        {"over\xc0\x80long", 16, ""},
        {"\xed\xa0\x80", 16, ""},   // a lone surrogate
    };
    for (const Case& c : cases) {
        std::vector<char> text(64, '\0');
        std::strcpy(text.data(), c.in);
        int n = utf8ToAnsiInPlace(text.data(), c.room);
        EXPECT_STREQ(text.data(), c.out) << c.in;
        EXPECT_EQ(n, int(std::strlen(c.out)));
    }
    // Plain valid text, refused for its length alone: the result is empty, not a shortened text.
    std::string huge(20000, 'a');
    EXPECT_EQ(utf8ToAnsiInPlace(huge.data(), int(huge.size()) + 1), 0);
    EXPECT_STREQ(huge.c_str(), "");
}

}  // namespace
