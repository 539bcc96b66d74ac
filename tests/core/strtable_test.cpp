// String tables: block growth, indexed and wide modes, packed copies, the serial form read
// strictly, and the ASCII routines.
#include "core/strtable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/simplebuf.h"

namespace {

std::string text(size_t chars, char c = 'x') {
    return std::string(chars, c);
}

// The capacities of the blocks a table makes while texts are added, read from the growth of its
// memory use (each block adds its record and its capacity).
struct BlockWatch {
    StringTable* table;
    // Starts at the memory use of the fresh table, so whatever strTableCreate made, its first
    // block included, never shows up as growth.
    size_t last;
    explicit BlockWatch(StringTable* t) : table(t), last(strTableGetMemoryUsage(t)) {}
    // Bytes the memory use grew by since the last call, index bytes not counted.
    size_t grown(size_t indexBytes = 0) {
        size_t now = strTableGetMemoryUsage(table);
        // The arithmetic is unsigned: this holds only while memory use does not fall between two
        // calls. A drop, as after strTableClear, would wrap to a huge number.
        size_t delta = now - last - indexBytes;
        last = now;
        return delta;
    }
};

TEST(StringTable, BlocksDoubleFromTheFirstAndLongTextsFallBackToRoomLeftBehind) {
    StringTable* t = strTableCreate(0);
    BlockWatch watch(t);
    const std::string long200 = text(200), mid100 = text(100, 'y'), fill54 = text(54, 'z');
    const char* a = strTableAdd(t, long200.c_str());
    size_t firstGrowth = watch.grown();
    // The 200 characters take 201 bytes with the terminator. That is too much for the first
    // 128-byte block, so a 256-byte block is made, and what is left of the growth is the block
    // record. All later capacities are found by taking this record size off.
    size_t blockRecord = firstGrowth - 256;  // a second block of twice 128 bytes
    // Also catches a growth below 256, where the unsigned subtraction above would have wrapped to
    // a huge value.
    ASSERT_LT(blockRecord, 64u);
    EXPECT_STREQ(a, long200.c_str());

    // 100 bytes do not fit the 55 left after the long text: they go into the empty first block.
    const char* b = strTableAdd(t, mid100.c_str());
    EXPECT_EQ(watch.grown(), 0u);
    EXPECT_FALSE(b >= a && b < a + 256);
    // The 54 characters and their terminator need 55 bytes. The first block has only 128 - 101 =
    // 27 left, while the second has exactly 256 - 201 = 55, so this pins down both the fallback
    // search and the exact fit.
    const char* c = strTableAdd(t, fill54.c_str());
    EXPECT_EQ(c, a + 201);  // the 55 spare bytes of the second block
    EXPECT_EQ(watch.grown(), 0u);
    EXPECT_EQ(strTableGetUsedBytes(t), 201u + 101u + 55u);
    EXPECT_STREQ(a, long200.c_str());
    EXPECT_STREQ(b, mid100.c_str());

    // Keep adding: every new block doubles until 128 KiB, then all stay at 128 KiB.
    std::vector<size_t> capacities;
    const std::string piece = text(99, 'p');
    // Each piece takes 100 bytes. The two old blocks have 27 and 0 bytes left, so the very first
    // piece already forces a new block, and the recorded capacities start at 512, twice the 256
    // before it.
    while (capacities.size() < 14) {
        strTableAdd(t, piece.c_str());
        // Zero growth means the piece fitted into an existing block. Only adds that made a block
        // leave a capacity here.
        if (size_t g = watch.grown()) capacities.push_back(g - blockRecord);
    }
    std::vector<size_t> expected;
    for (size_t c = 512; c <= kStrTableMaxBlockBytes; c *= 2)
        expected.push_back(c);
    // Doubling from 512 to 128 KiB gives nine capacities, and the other five of the fourteen must
    // all sit at the limit.
    while (expected.size() < 14)
        expected.push_back(kStrTableMaxBlockBytes);
    EXPECT_EQ(capacities, expected);

    // A text longer than any block gets a block of exactly its own size.
    const std::string huge = text(kStrTableMaxBlockBytes + 10, 'h');
    const char* h = strTableAdd(t, huge.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::strlen(h), huge.size());
    // The capacity is the limit plus 10 characters plus the terminator, with no rounding up and no
    // doubling.
    EXPECT_EQ(watch.grown() - blockRecord, huge.size() + 1);
    strTableDestroy(t);
}

TEST(StringTable, IndexedAndWideModes) {
    StringTable* plain = strTableCreate(0);
    // The -1 says there is no index to hand back, not that the text was dropped: the text is
    // stored, which is why the mode change below is refused. A caller cannot read it as a plain
    // failure.
    EXPECT_EQ(strTableAddIndexed(plain, "a"), -1);
    EXPECT_EQ(strTableCount(plain), 0);
    EXPECT_EQ(strTableGetString(plain, 0), nullptr);
    EXPECT_EQ(strTableSetMode(plain, kStrTableIndexed), 0);  // it holds text now
    strTableDestroy(plain);

    StringTable* t = strTableCreate(0);
    EXPECT_EQ(strTableSetMode(t, kStrTableIndexed | kStrTableWide), 1);
    EXPECT_EQ(strTableGetMode(t), kStrTableIndexed | kStrTableWide);
    // The refused text leaves no trace. The next add still gets index 0, and the byte and text
    // counts below include only the two wide texts.
    EXPECT_EQ(strTableAdd(t, "narrow"), nullptr);  // wrong width for this table
    EXPECT_EQ(strTableAddIndexed(t, u"zero"), 0);
    const char16_t* one = strTableAdd(t, u"one");
    EXPECT_EQ(std::u16string(one), u"one");
    // Used bytes are bytes, not characters: four letters and a terminator at two bytes each make
    // 10, three letters and a terminator make 8.
    EXPECT_EQ(strTableGetUsedBytes(t), 10u + 8u);
    EXPECT_EQ(strTableCount(t), 2);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(strTableGetString(t, 1)), one);
    EXPECT_EQ(strTableGetString(t, 2), nullptr);
    EXPECT_EQ(strTableGetString(t, -1), nullptr);
    // The cast selects the char16_t form of strTableAdd; a bare nullptr would not say which width
    // is meant.
    EXPECT_EQ(strTableAdd(t, static_cast<const char16_t*>(nullptr)), nullptr);

    // Clearing keeps the blocks for reuse and forgets the texts.
    size_t memory = strTableGetMemoryUsage(t);
    strTableClear(t);
    EXPECT_EQ(strTableCount(t), 0);
    EXPECT_EQ(strTableGetUsedBytes(t), 0u);
    // The index counts toward memory use by its entries, one pointer per text. Two texts are
    // forgotten, so exactly two pointers go away while the blocks stay counted.
    EXPECT_EQ(strTableGetMemoryUsage(t), memory - 2 * sizeof(void*));
    strTableAdd(t, u"again");
    // One pointer is back for the new text and nothing else has grown, so the text went into a
    // kept block.
    EXPECT_EQ(strTableGetMemoryUsage(t), memory - sizeof(void*));
    strTableDestroy(t);
}

TEST(StringTable, ForEachAndTheIndexTable) {
    StringTable* t = strTableCreate(kStrTableIndexed);
    for (const char* s : {"Alpha", "beta", "Gamma"})
        strTableAdd(t, s);
    // The callbacks capture nothing, so the results go to a static vector, which a lambda can use
    // without a capture. It outlives a single run of the test, hence the clear before each use.
    static std::vector<std::string> seen;
    seen.clear();
    strTableForEach(t, [](const char* s) {
        seen.emplace_back(s);
        // Returning 0 stops the walk, but only after the current text has been handled: "Alpha"
        // makes the size 1 and goes on, "beta" makes it 2 and stops, so both are seen and "Gamma"
        // is not.
        return seen.size() < 2 ? 1 : 0;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "beta"}));

    // Maps each text to its position and ignores case in lookups: "GAMMA" finds the text stored as
    // "Gamma" at 2. The caller owns the result and destroys it apart from the string table.
    StashTable index = strTableMakeIndexTable(t);
    int i = -1;
    EXPECT_TRUE(stashFindInt(index, "GAMMA", &i));
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(stashFindInt(index, "alpha", &i));
    EXPECT_EQ(i, 0);
    stashTableDestroy(index);
    StringTable* plain = strTableCreate(0);
    EXPECT_EQ(strTableMakeIndexTable(plain), nullptr);
    strTableDestroy(plain);

    strTableSetReadOnly(t);  // read-only copies hand out no texts
    seen.clear();
    strTableForEach(t, [](const char* s) {
        // The walk still calls back once per text, with null in place of each. The check is needed
        // because building a std::string from a null pointer is undefined.
        seen.emplace_back(s ? s : "(null)");
        return 1;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"(null)", "(null)", "(null)"}));
    strTableDestroy(t);
}

TEST(StringTable, PackedCopyHoldsEveryTextInOneBlockAndStaysUsable) {
    StringTable* src = strTableCreate(kStrTableIndexed);
    StringTable* empty = strTableCreate(kStrTableIndexed);
    std::vector<std::string> texts;
    size_t bytes = 0;
    for (int i = 0; i < 30; ++i) {
        texts.push_back("texture_" + std::to_string(i * 37));
        strTableAdd(src, texts.back().c_str());
        bytes += texts.back().size() + 1;
    }
    size_t packed = strTableGetPackedSize(src);
    // Subtracting the packed size of an empty table cancels the fixed part. What remains is one
    // index pointer per text plus the text bytes with their terminators.
    EXPECT_EQ(packed - strTableGetPackedSize(empty), 30 * sizeof(void*) + bytes);
    // A table is placed at the start of this storage, so it needs the strictest alignment, which a
    // plain byte vector does not promise by its type. The extra unit rounds up: with 32-byte
    // units, 100 bytes give 100 / 32 + 1 = 4 units, or 128 bytes.
    std::vector<std::max_align_t> block(packed / sizeof(std::max_align_t) + 1);
    EXPECT_EQ(strTableCopyToBlock(packed - 1, block.data(), src), nullptr);
    StringTable* copy = strTableCopyToBlock(packed, block.data(), src);
    ASSERT_NE(copy, nullptr);
    // The source goes away before the copy is looked at, so any pointer left into its blocks would
    // show up in the checks below.
    strTableDestroy(src);
    const char* begin = reinterpret_cast<const char*>(block.data());
    EXPECT_EQ(strTableCount(copy), 30);
    EXPECT_EQ(strTableGetUsedBytes(copy), bytes);
    for (int i = 0; i < 30; ++i) {
        const char* s = strTableGetString(copy, i);
        EXPECT_EQ(s, texts[i]);
        EXPECT_TRUE(s >= begin && s < begin + packed);
    }
    EXPECT_EQ(strTableGetPackedSize(copy), packed);

    // Adding grows onto the heap; destroying frees only what is not the caller's block.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(strTableAddIndexed(copy, "more"), 30 + i);
    // The packed texts still read correctly after the copy has grown. The block must outlive the
    // copy, and does: the vector is released only when the test ends.
    EXPECT_EQ(strTableGetString(copy, 0), texts[0]);
    strTableDestroy(copy);

    StringTable* plain = strTableCreate(0);
    EXPECT_EQ(strTableCopyToBlock(sizeof block, block.data(), plain), nullptr);
    strTableDestroy(plain);
    strTableDestroy(empty);
}

TEST(StringTable, APackedCopyIsCheckedBeforeItIsReadInPlace) {
    for (bool wide : {false, true}) {
        StringTable* src = strTableCreate(kStrTableIndexed | (wide ? kStrTableWide : 0));
        // The empty text matters: it still takes a terminator and an index entry of its own. The
        // four texts need 9 + 1 + 11 + 9 = 30 bytes, or 60 in the wide run.
        for (const char* text : {"Veraviri", "", "Roreduzaro", "Tisomara"}) {
            if (wide) {
                std::u16string w(text, text + std::strlen(text));
                strTableAddIndexed(src, w.c_str());
            } else {
                strTableAddIndexed(src, text);
            }
        }
        size_t packed = strTableGetPackedSize(src);
        // Pointer-sized words let the test find and replace a single index entry below.
        std::vector<uintptr_t> storage(packed / sizeof(uintptr_t) + 2);
        auto* block = reinterpret_cast<uint8_t*>(storage.data());
        StringTable* copy = strTableCopyToBlock(packed, block, src);
        ASSERT_NE(copy, nullptr);
        strTableDestroy(src);
        EXPECT_FALSE(strTableCheckPacked(block, packed)) << "not marked read-only yet";
        strTableSetReadOnly(copy);
        ASSERT_TRUE(strTableCheckPacked(block, packed)) << wide;
        EXPECT_FALSE(strTableCheckPacked(block, packed - 1));
        EXPECT_FALSE(strTableCheckPacked(block + 8, packed - 8));
        EXPECT_FALSE(strTableCheckPacked(nullptr, packed));

        // The index is the only place holding the texts' addresses.
        const char* third = strTableGetString(copy, 2);
        uintptr_t* entry = nullptr;
        for (uintptr_t& word : storage)
            if (word == uintptr_t(third)) entry = &word;
        ASSERT_NE(entry, nullptr);
        struct Case {
            const char* damage;
            uintptr_t value;
        };
        // Each value replaces the index entry of the third text. Two bytes further on is still a
        // terminated text within the block, in the wide run exactly one unit in, so a check of
        // bounds and terminators alone would accept it. The last value makes entries 2 and 3 the
        // same address.
        const Case cases[] = {
            {"a text inside another", uintptr_t(third) + 2},
            {"a text outside the block", 0x1000},
            {"the texts out of order", uintptr_t(strTableGetString(copy, 3))},
        };
        for (const Case& c : cases) {
            *entry = c.value;
            EXPECT_FALSE(strTableCheckPacked(block, packed)) << c.damage << " " << wide;
            *entry = uintptr_t(third);
        }
        // The last text loses its terminator.
        block[packed - 1] = 'x';
        // The texts end the packed block, so its last byte belongs to the terminator of the last
        // text. In the wide run, changing one of the two bytes is enough to make that unit
        // nonzero.
        EXPECT_FALSE(strTableCheckPacked(block, packed)) << wide;
        block[packed - 1] = 0;
        // Passing again shows that all damage was undone, so each refusal above came from its own
        // change and not from an earlier one.
        EXPECT_TRUE(strTableCheckPacked(block, packed));
        strTableDestroy(copy);
    }
}

// ---- Serial form ----

std::string serial(uint32_t count, uint32_t bytes, const std::string& texts) {
    std::string out;
    // Lowest byte first, so a count of 3 becomes 03 00 00 00. Both numbers are written as given
    // and not worked out from the texts, which lets the tests build headers that do not match
    // their data.
    for (uint32_t v : {count, bytes})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    return out + texts;
}

StringTable* readFrom(const std::string& bytes, size_t* position = nullptr) {
    SimpleBuf* buffer = SimpleBufSetData(bytes.data(), bytes.size());
    StringTable* t = strTableRead(buffer);
    // Must be taken before SimpleBufClose ends the buffer. The table is passed on to the caller,
    // who destroys it.
    if (position) *position = buffer->position;
    SimpleBufClose(buffer);
    return t;
}

TEST(StringTableSerial, WritesCountBytesAndTextsLittleEndian) {
    StringTable* t = strTableCreate(kStrTableIndexed);
    strTableAdd(t, "ab");
    strTableAdd(t, "");
    strTableAdd(t, "xyz");
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    // With three bytes already in the buffer, the test shows that the table is appended at the
    // current position and that the returned size counts only the table: 8 header bytes and 3 + 1
    // + 4 text bytes.
    SimpleBufWrite(out, 3, "pre");
    EXPECT_EQ(strTableWrite(out, t), 8u + 8u);
    std::string written(reinterpret_cast<const char*>(out->data), out->size);
    // The explicit length is needed because the texts hold zeros; built from the literal alone,
    // the string would end after "ab".
    EXPECT_EQ(written, "pre" + serial(3, 8, std::string("ab\0\0xyz\0", 8)));

    SimpleBuf* in = SimpleBufSetData(out->data + 3, out->size - 3);
    StringTable* back = strTableRead(in);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(strTableGetMode(back), kStrTableIndexed);
    ASSERT_EQ(strTableCount(back), 3);
    EXPECT_STREQ(strTableGetString(back, 0), "ab");
    EXPECT_STREQ(strTableGetString(back, 1), "");
    EXPECT_STREQ(strTableGetString(back, 2), "xyz");
    EXPECT_EQ(in->position, in->size);
    // A read table grows like any other.
    EXPECT_EQ(strTableAddIndexed(back, "later"), 3);
    EXPECT_STREQ(strTableGetString(back, 0), "ab");
    strTableDestroy(back);
    SimpleBufClose(in);
    SimpleBufClose(out);
    strTableDestroy(t);
}

TEST(StringTableSerial, ReadsOnlyExactlyFittingData) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        size_t position;  // where the read leaves the buffer
    };
    const std::string two("one\0two\0", 8);
    // A refused read does not rewind. The position ends after the header plus the announced bytes,
    // or as many as there are: 8 + 9 = 17 with one spare byte, 8 + 8 = 16 when 100 are announced.
    // Nine texts cannot fit in 8 bytes, since even an empty one needs its terminator.
    const Case cases[] = {
        {"exact fit", serial(2, 8, two), true, 16},
        {"one spare byte", serial(2, 9, two + "!"), false, 17},
        {"count of zero, no bytes", serial(0, 0, ""), true, 8},
        {"bytes but no texts", serial(0, 1, std::string(1, '\0')), false, 9},
        {"last text unterminated", serial(2, 7, two.substr(0, 7)), false, 15},
        {"fewer bytes than announced", serial(2, 100, two), false, 16},
        {"more texts than bytes", serial(9, 8, two), false, 16},
        {"huge count", serial(0xFFFFFFFF, 8, two), false, 16},
        {"huge byte size", serial(1, 0xFFFFFFFF, two), false, 16},
        {"header cut in the byte size", serial(2, 8, "").substr(0, 6), false, 6},
        {"header cut in the count", std::string("\x02\x00", 2), false, 2},
        {"nothing", "", false, 0},
    };
    for (const Case& c : cases) {
        size_t position = 0;
        StringTable* t = readFrom(c.bytes, &position);
        EXPECT_EQ(t != nullptr, c.ok) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
        if (t) {
            // The case with no texts reads successfully too, but has nothing to compare.
            if (strTableCount(t)) {
                EXPECT_STREQ(strTableGetString(t, 0), "one");
                EXPECT_STREQ(strTableGetString(t, 1), "two");
            }
            strTableDestroy(t);
        }
    }
    EXPECT_EQ(strTableRead(nullptr), nullptr);
}

TEST(StringTableSerial, U32ValuesTakeWhatIsLeft) {
    SimpleBuf* b = SimpleBufSetData("\x78\x56\x34\x12\xAA\xBB", 6);
    uint32_t v = 0;
    EXPECT_EQ(serReadU32(b, &v), 4u);
    EXPECT_EQ(v, 0x12345678u);
    // A short read returns how many bytes there were, and the missing upper bytes become zero: AA
    // BB gives 0x0000BBAA, with nothing left of the earlier 0x12345678.
    EXPECT_EQ(serReadU32(b, &v), 2u);
    EXPECT_EQ(v, 0xBBAAu);
    EXPECT_EQ(serReadU32(b, &v), 0u);
    SimpleBufClose(b);
}

// ---- ASCII routines ----

TEST(AsciiRoutines, ComparisonsFoldOnlyAsciiLetters) {
    struct Case {
        const char *a, *b;
        int stricmp, ignoreUnderscore;
    };
    // The expected values are exact differences, not just signs, and show that letters fold to
    // lower case: '_' - 'b' is -3, while against 'B' it would be 29. '[' and '{' lie 32 apart just
    // like a letter pair, yet must stay different.
    const Case cases[] = {
        {"Hello", "hELLO", 0, 0},
        {"abc", "ABD", 'c' - 'd', 'c' - 'd'},
        {"abc", "ab", 'c', 'c'},
        {"a_b", "AB", '_' - 'b', 0},
        {"_x_", "X", '_' - 'x', 0},
        {"\xC9", "\xE9", 0xC9 - 0xE9, 0xC9 - 0xE9},  // bytes above ASCII are not folded
        {"[", "{", '[' - '{', '[' - '{'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asciiStricmp(c.a, c.b), c.stricmp) << c.a << " " << c.b;
        EXPECT_EQ(strCmpIgnoreUnderscore(c.a, c.b), c.ignoreUnderscore) << c.a << " " << c.b;
    }
    EXPECT_EQ(asciiStrnicmp("ABCdef", "abcXYZ", 3), 0);
    EXPECT_LT(asciiStrnicmp("ABCdef", "abcXYZ", 4), 0);
    EXPECT_EQ(asciiStrnicmp("a", "b", 0), 0);
    char upper[] = "mixed Case_\xe9!";
    asciiStrupr(upper);
    EXPECT_STREQ(upper, "MIXED CASE_\xe9!");
}

TEST(AsciiRoutines, UnderscoresAndLimitedAppends) {
    const char* first = strStripUnderscores("__set_camera_dist_");
    EXPECT_STREQ(first, "setcameradist");
    const char* second = strStripUnderscores("a_b");
    // The result is valid only until the next call, so a caller who needs it longer has to copy
    // it: the first pointer now reads "ab".
    EXPECT_EQ(first, second);  // one buffer, overwritten
    EXPECT_STREQ(first, "ab");
    std::string longText(3000, 'q');
    EXPECT_EQ(std::strlen(strStripUnderscores(longText.c_str())), kStripUnderscoresBufferSize - 1);

    char buffer[kStrCatLimitedBufferSize] = "start";
    EXPECT_EQ(strCatLimited(buffer, "-more"), 10u);
    EXPECT_STREQ(buffer, "start-more");
    std::string filler(300, 'f');
    // The return value is the resulting length, not the length that was wanted: 10 + 300 is cut at
    // the limit, and a further append to the full buffer changes nothing.
    EXPECT_EQ(strCatLimited(buffer, filler.c_str()), kStrCatLimitedMaxLength);
    EXPECT_EQ(std::strlen(buffer), kStrCatLimitedMaxLength);
    EXPECT_EQ(strCatLimited(buffer, "x"), kStrCatLimitedMaxLength);
}

TEST(AsciiRoutines, SimpleNumberConversions) {
    struct IntCase {
        const char* text;
        int value;
    };
    // Spaces are skipped but a tab is not, and a sign must be followed directly by a digit.
    // Overflow is not clamped: one more than INT_MAX comes out as INT_MIN.
    for (IntCase c : {IntCase{"  -12ab", -12},
                      {"+7", 7},
                      {"\t5", 0},
                      {"", 0},
                      {"- 3", 0},
                      {"0042x", 42},
                      {"2147483648", INT_MIN},
                      {"-2147483648", INT_MIN}}) {
        EXPECT_EQ(strToIntSimple(c.text), c.value) << c.text;
    }
    EXPECT_EQ(strToInt64Simple(" -9000000000000"), -9000000000000LL);

    struct FloatCase {
        const char* text;
        float value;
    };
    // Parsing stops at the first character that does not fit and keeps the value so far, so "1.5x"
    // is 1.5, and text without digits is 0.
    for (FloatCase c : {FloatCase{"3.25", 3.25f},
                        {"1e3", 1000.0f},
                        {"2.5e0", 2.5f},
                        {"-0.125", -0.125f},
                        {"12", 12.0f},
                        {"", 0.0f},
                        {"+4", 4.0f},
                        {" 6.5", 6.5f},
                        {"1.5x", 1.5f},
                        {"7.", 7.0f},
                        {"abc", 0.0f},
                        {"1.5E2", 150.0f}}) {
        EXPECT_FLOAT_EQ(strToFloatFast(c.text), c.value) << c.text;
    }
}

}  // namespace
