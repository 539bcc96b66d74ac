// Growable strings: header layout, growth, caller's blocks, editing, formatting, compression.
#include "core/estring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system/error.h"

namespace {

// Copies the header out from just before the text. The copy is a snapshot and must be fetched
// again after the string changes; str must be a live string, not NULL.
EStringHeader header(const char* str) {
    EStringHeader h;
    std::memcpy(&h, str - kEStrHeaderSize, sizeof(h));
    return h;
}

uint32_t capacity(const char* str) { return header(str).capacity; }

// Two zero bytes follow the text.
bool terminated(const char* str) {
    // The end is found through the stored length, not by searching for a zero, so strings with
    // embedded zeros are checked correctly. The second zero lets 16-bit text end properly as well.
    uint32_t n = header(str).length;
    return str[n] == 0 && str[n + 1] == 0;
}

// A string of the given capacity holding length bytes 'x'.
char* make(int cap, int length) {
    // Callers pass a length no greater than cap, because a longer text would make the append grow
    // the string and change the capacity under test.
    char* s = nullptr;
    estrCreateWithCapacity(&s, cap);
    estrAppendBytes(&s, std::string(size_t(length), 'x').data(), length);
    return s;
}

TEST(EString, AppendToNullCreatesCapacity64) {
    char* s = nullptr;
    estrAppendCString(&s, "abc");
    ASSERT_NE(s, nullptr);
    EStringHeader h = header(s);
    EXPECT_EQ(std::memcmp(h.magic, "ESTR", 4), 0);
    EXPECT_EQ(h.capacity, 64u);
    EXPECT_EQ(h.length, 3u);
    EXPECT_EQ(h.bufferFlag, 0);
    EXPECT_EQ(h.spare, 0);
    EXPECT_TRUE(terminated(s));
    EXPECT_STREQ(s, "abc");
    estrDestroy(&s);
    EXPECT_EQ(s, nullptr);
}

TEST(EString, GrowsToThePowerOfTwoAboveNeedPlus16) {
    struct Case { int need; uint32_t capacity; };
    // A need that fits changes nothing, as with 8 in 8. Otherwise the capacity becomes the first
    // power of two strictly above need + 16: 40 gives 56 and so 64, while 48 gives exactly 64 and
    // so 128.
    const Case cases[] = {{40, 64}, {48, 128}, {100, 128}, {112, 256}, {8, 8}, {1000, 1024}, {1008, 2048}};
    for (const Case& c : cases) {
        char* s = make(8, 5);
        // The return value is the resulting capacity, not the amount requested.
        EXPECT_EQ(estrReserve(&s, c.need), int(c.capacity)) << c.need;
        EXPECT_EQ(capacity(s), c.capacity);
        EXPECT_EQ(std::string(s), "xxxxx");  // the text survives the move
        estrDestroy(&s);
    }
    // Appending 60 bytes to 10 in a capacity of 64: need 70 gives 128.
    char* s = make(64, 10);
    estrAppendBytes(&s, std::string(60, 'y').data(), 60);
    EXPECT_EQ(capacity(s), 128u);
    EXPECT_EQ(estrLength(&s), 70);
    EXPECT_TRUE(terminated(s));
    estrDestroy(&s);
}

TEST(EString, CallersBlockMovesToTheHeapWhenOutgrown) {
    // 16 of the 272 bytes go to the header and the terminator, which leaves 256 for text.
    alignas(8) char buffer[272];
    char* s = estrStackCreate(buffer, sizeof(buffer));
    ASSERT_EQ(s, buffer + kEStrHeaderSize);
    EXPECT_EQ(capacity(s), 256u);
    EXPECT_EQ(header(s).bufferFlag, 1);
    estrAppendBytes(&s, std::string(256, 'a').data(), 256);
    // A need equal to the capacity must not trigger growth; the terminator has its own room beyond
    // the 256 bytes.
    EXPECT_EQ(s, buffer + kEStrHeaderSize);  // exactly full, still the caller's

    estrAppendChar(&s, 'b');  // need 257: 273 gives 512
    EXPECT_NE(s, buffer + kEStrHeaderSize);
    EXPECT_EQ(capacity(s), 512u);
    EXPECT_EQ(header(s).bufferFlag, 0);
    // The old block can still be read here because it is this function's own array. The flag
    // decides whether estrDestroy frees the block, so the heap copy must not inherit it.
    EXPECT_EQ(header(buffer + kEStrHeaderSize).bufferFlag, 0);  // cleared before the copy
    EXPECT_EQ(estrLength(&s), 257);
    EXPECT_EQ(std::string(s), std::string(256, 'a') + "b");
    estrDestroy(&s);  // frees the heap copy (the leak checker would see it otherwise)

    // The default 1,024-byte block; destroying it frees nothing.
    alignas(8) char local[kEStrStackBufferSize];
    char* t = estrStackCreate(local);
    EXPECT_EQ(capacity(t), 1008u);
    estrPrintf(&t, "%d-%s", 7, "x");
    EXPECT_STREQ(t, "7-x");
    estrDestroy(&t);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(estrStackCreate(nullptr), nullptr);
}

TEST(EString, CreationAndClones) {
    char* a = estrCloneCString("hello");
    // A clone gets exactly the length of its text as capacity. An empty text would need 0, and a
    // request for 0 gets the default of 64.
    EXPECT_EQ(capacity(a), 5u);
    char* empty = estrCloneCString("");
    EXPECT_EQ(capacity(empty), 64u);
    char* b = estrClone(a);
    EXPECT_STREQ(b, "hello");
    EXPECT_EQ(capacity(b), 5u);
    EXPECT_EQ(estrCloneCString(nullptr), nullptr);
    EXPECT_EQ(estrClone(nullptr), nullptr);
    char* c = nullptr;
    estrCreateWithCapacity(&c, 0);
    EXPECT_EQ(capacity(c), 64u);
    EXPECT_EQ(estrLength(&c), 0);
    char* none = nullptr;
    EXPECT_EQ(estrLength(&none), 0);
    EXPECT_EQ(estrLength(nullptr), 0);
    // The accented letter takes two bytes, so 6 bytes count as 5 characters.
    char* utf = estrCloneCString("h\xc3\xa9llo");
    EXPECT_EQ(estrUtf8Length(&utf), 5);
    for (char** s : {&a, &empty, &b, &c, &utf}) estrDestroy(s);
}

TEST(EString, LengthAndSize) {
    char* s = nullptr;
    estrCreate(&s);
    // Writes behind the string's back: the stored length stays 0, and 20 bytes fit the default
    // capacity of 64.
    std::memset(s, 'q', 20);  // bytes beyond the length that estrSetLength must clear
    EXPECT_EQ(estrSetLength(&s, 10), 10);
    // Twelve zeros are the 10 cleared bytes plus the two-byte terminator.
    EXPECT_EQ(std::string(s, 12), std::string(12, '\0'));
    estrCopyCString(&s, "abcdef");
    // Shrinking puts the terminator over 'd' and 'e' but leaves 'f', so growing back to 6 shows
    // "abc", two zeros and 'f'. estrSetLength would have cleared the new part.
    EXPECT_EQ(estrSetSize(&s, 3), 3);
    EXPECT_EQ(std::string(s, 5), std::string("abc\0\0", 5));
    EXPECT_EQ(estrSetSize(&s, 6), 6);  // the old bytes are still there
    EXPECT_EQ(std::string(s, 6), std::string("abc\0\0f", 6));
    // Counts 16-bit units, so 4 units make 8 bytes.
    estrSetSizeWide(&s, 4);
    EXPECT_EQ(estrLength(&s), 8);
    estrClear(&s);
    EXPECT_EQ(estrLength(&s), 0);
    EXPECT_TRUE(terminated(s));
    estrDestroy(&s);
}

TEST(EString, AppendsAndCopies) {
    char* s = nullptr;
    estrAppendCString(&s, nullptr);  // creates, appends nothing
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(estrLength(&s), 0);
    estrAppendCString(&s, "ab");
    estrAppendChar(&s, 'c');
    char* other = estrCloneCString("de");
    estrAppendEString(&s, other);
    EXPECT_STREQ(s, "abcde");

    // The length doubles from 5 to 10, 20, 40 and 80. The last step exceeds the capacity of 64, so
    // the block moves while it is also the source, and the old bytes must still be readable during
    // the copy.
    estrAppendEString(&s, s);  // a string appended to itself survives the reallocation
    estrAppendEString(&s, s);
    estrAppendEString(&s, s);
    estrAppendEString(&s, s);
    EXPECT_EQ(estrLength(&s), 80);
    EXPECT_EQ(std::string(s, 10), "abcdeabcde");

    const char16_t wide[] = u"h\u00e9";
    estrCopyCString(&s, "");
    estrAppendWCString(&s, wide);
    EXPECT_EQ(estrLength(&s), 4);
    // The 4 text bytes are compared together with the 2 bytes of the wide terminator; a single
    // zero byte would not end 16-bit text.
    EXPECT_EQ(std::memcmp(s, wide, 6), 0);  // ends with a two-byte terminator

    estrCopy(&s, other);
    EXPECT_STREQ(s, "de");
    estrCopy(&s, nullptr);
    EXPECT_EQ(estrLength(&s), 0);
    char* never = nullptr;
    // Unlike estrAppendCString with a null text, copying null onto a NULL handle creates no
    // string.
    estrCopyCString(&never, nullptr);
    EXPECT_EQ(never, nullptr);
    estrDestroy(&s);
    estrDestroy(&other);
}

TEST(EString, ConcatPadded) {
    struct Case { const char* text; int width; const char* want; };
    // The width applies to the appended text alone, not to the ">" before it. "ab" in width 5 gets
    // three spaces, and a longer text is neither cut nor padded.
    const Case cases[] = {{"ab", 5, ">ab   "}, {"abcdefg", 5, ">abcdefg"}, {"", 2, ">  "}, {"abc", 0, ">abc"}};
    for (const Case& c : cases) {
        char* s = estrCloneCString(">");
        estrConcatPadded(c.text, &s, c.width);
        EXPECT_STREQ(s, c.want);
        EXPECT_TRUE(terminated(s));
        estrDestroy(&s);
    }
}

TEST(EString, InsertAndRemoveClampPositions) {
    // For a removal n is the number of bytes to drop. Positions are clamped to the text: removing
    // 2 at -3 works from 0, a count of 10 at position 4 stops at the end, and an insert at 99
    // appends.
    struct Case { const char* start; bool insert; int position; int n; const char* want; };
    const Case cases[] = {
        {"abc", false, 5, 1, "abc"},
        {"abcdef", false, 1, 2, "adef"},
        {"abcdef", false, 4, 10, "abcd"},
        {"abcdef", false, -3, 2, "cdef"},
        {"abc", true, -2, 2, "XYabc"},
        {"abc", true, 1, 2, "aXYbc"},
        {"abc", true, 99, 2, "abcXY"},
    };
    for (const Case& c : cases) {
        char* s = estrCloneCString(c.start);
        if (c.insert) estrInsert(&s, c.position, "XY", c.n);
        else estrRemove(&s, c.position, c.n);
        EXPECT_STREQ(s, c.want) << c.start << " " << c.position;
        EXPECT_TRUE(terminated(s));
        estrDestroy(&s);
    }
    char* s = estrCloneCString("abcdefgh");
    // 8 + 4 = 12 bytes exceed the capacity of 8, so the block moves, and opening the gap also
    // shifts the "efgh" being inserted. The source must be kept intact through both.
    estrInsert(&s, 2, s + 4, 4);  // from itself, into a string that must grow
    EXPECT_STREQ(s, "abefghcdefgh");
    estrInsert(&s, 0, nullptr, 3);
    EXPECT_STREQ(s, "abefghcdefgh");
    estrDestroy(&s);
    char* none = nullptr;
    estrRemove(&none, 0, 1);
    EXPECT_EQ(none, nullptr);
}

TEST(EString, PrintfReplacesConcatfAppends) {
    char* s = estrCloneCString("old");
    // Returns the number of bytes appended, not the new length of 5.
    EXPECT_EQ(estrConcatf(&s, "+%d", 5), 2);
    EXPECT_STREQ(s, "old+5");
    // This %F prints 2.5 without trailing zeros, where the C library's would print 2.500000.
    EXPECT_EQ(estrPrintf(&s, "%s=%F", "v", 2.5), 5);
    EXPECT_STREQ(s, "v=2.5");
    estrDestroy(&s);

    // Outgrowing the room measures once and reallocates once, for served and handed-off formats.
    std::string word(300, 'w');
    char* t = nullptr;
    // 300 letters, the bar and two digits make 303. The string starts as NULL, so the text cannot
    // fit the default capacity.
    EXPECT_EQ(estrConcatf(&t, "%s|%d", word.c_str(), 42), 303);
    EXPECT_EQ(std::string(t), word + "|42");
    EXPECT_EQ(estrConcatf(&t, "%5x%s", 0xab, word.c_str()), 305);
    EXPECT_EQ(std::string(t), word + "|42" + "   ab" + word);
    EXPECT_TRUE(terminated(t));
    estrDestroy(&t);

    // A text that fills the room exactly still ends with its terminator.
    char* u = make(8, 4);
    // Four of the 8 bytes are free and the text needs all four. The terminator goes after the
    // capacity, so nothing may be cut off.
    EXPECT_EQ(estrConcatf(&u, "%s", "abcd"), 4);
    EXPECT_STREQ(u, "xxxxabcd");
    EXPECT_TRUE(terminated(u));
    estrDestroy(&u);
}

TEST(EString, CompressRoundTrips) {
    std::vector<char> noise(20000);
    // A fixed seed makes the noise the same on every run. The unsigned arithmetic wraps by
    // definition, and the top byte is used because the low bits of such a generator repeat after
    // short cycles.
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245 + 12345;
        c = char(seed >> 24);
    }
    const std::string repeated(50000, 'z');
    struct Case { const char* bytes; int n; };
    const Case cases[] = {{noise.data(), int(noise.size())}, {repeated.data(), int(repeated.size())},
                          {"x", 1}, {"", 0}};
    for (const Case& c : cases) {
        char* packed = nullptr;
        estrCompress(&packed, c.bytes, c.n);
        ASSERT_GE(estrLength(&packed), 4);
        // The packed data starts with the original length, lowest byte first: 50000 is stored as
        // 50 C3 00 in hexadecimal. Three bytes are enough for these sizes. Even empty input has
        // the four-byte prefix.
        EXPECT_EQ(uint8_t(packed[0]) | uint8_t(packed[1]) << 8 | uint8_t(packed[2]) << 16, c.n);
        char* plain = estrCloneCString("previous");
        EXPECT_TRUE(estrUncompress(&plain, &packed));
        ASSERT_EQ(estrLength(&plain), c.n);
        EXPECT_EQ(std::memcmp(plain, c.bytes, size_t(c.n)), 0);
        estrDestroy(&packed);
        estrDestroy(&plain);
    }
    char* empty = estrCloneCString("");
    char* target = estrCloneCString("x");
    // An empty source counts as success and leaves the target NULL, unlike packed empty data,
    // which gives an existing string of length 0.
    EXPECT_TRUE(estrUncompress(&target, &empty));
    EXPECT_EQ(target, nullptr);
    estrDestroy(&empty);
}

// The room is n + n/4096 + n/16384 + 15 bytes; it grows only when zlib truly needs more, so
// 2,016 bytes take a 2,048-byte string, not the next doubling.
TEST(EString, CompressReservesItsOwnRoomAndGrowsOnlyWhenShort) {
    auto noise = [](int n) {
        std::vector<char> bytes(static_cast<size_t>(n));
        uint32_t seed = uint32_t(n);
        for (char& c : bytes) {
            seed = seed * 1103515245 + 12345;
            c = char(seed >> 24);
        }
        return bytes;
    };
    std::vector<char> source = noise(2016);
    char* packed = nullptr;
    estrCompress(&packed, source.data(), 2016);
    // The room is 2016 + 0 + 0 + 15 = 2031. Adding the usual 16 gives 2047, and the next power of
    // two is 2048.
    EXPECT_EQ(capacity(packed), 2048u);
    estrDestroy(&packed);

    // Strings that already hold exactly that room: incompressible data fills it to the last
    // byte at some sizes and must still come out whole.
    for (int n : {1, 100, 2016, 16384, 32767, 40000}) {
        source = noise(n);
        // Repeats the formula with integer division: 40000 + 9 + 2 + 15 = 40026. It must match the
        // room estrCompress reserves, or the strings would no longer start at exactly that size.
        int room = n + n / 4096 + n / 16384 + 15;
        packed = nullptr;
        estrCreateWithCapacity(&packed, room);
        estrCompress(&packed, source.data(), n);
        EXPECT_LE(uint32_t(estrLength(&packed)), capacity(packed)) << n;
        char* plain = nullptr;
        EXPECT_TRUE(estrUncompress(&plain, &packed)) << n;
        ASSERT_EQ(estrLength(&plain), n);
        EXPECT_EQ(std::memcmp(plain, source.data(), size_t(n)), 0) << n;
        estrDestroy(&packed);
        estrDestroy(&plain);
    }
}

TEST(EString, DamagedCompressedDataLeavesTheTargetEmpty) {
    char* packed = nullptr;
    estrCompress(&packed, std::string(1000, 'a').data(), 1000);
    struct Case { const char* name; std::string bytes; };
    // Lengths are given explicitly because the bytes contain zeros. The damaged prefixes claim 16
    // bytes, or 2,147,483,647, for a stream that unpacks to 1000; the cut stream keeps its prefix
    // but loses its last three bytes.
    const Case cases[] = {
        {"too short", std::string("\x05\x00", 2)},
        {"cut stream", std::string(packed, size_t(estrLength(&packed) - 3))},
        {"wrong length", std::string("\x10\x00\x00\x00", 4) + std::string(packed + 4, size_t(estrLength(&packed) - 4))},
        {"absurd length", std::string("\xff\xff\xff\x7f", 4) + std::string(packed + 4, size_t(estrLength(&packed) - 4))},
        {"garbage", std::string("\x08\x00\x00\x00garbage!", 12)},
    };
    for (const Case& c : cases) {
        char* source = nullptr;
        estrAppendBytes(&source, c.bytes.data(), int(c.bytes.size()));
        char* target = estrCloneCString("kept?");
        EXPECT_FALSE(estrUncompress(&target, &source)) << c.name;
        // After a failure the target still exists but holds neither its old text nor partial
        // output.
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(estrLength(&target), 0) << c.name;
        estrDestroy(&source);
        estrDestroy(&target);
    }
    estrDestroy(&packed);
}

TEST(EString, TerminateWritesTwoZeroBytes) {
    char* s = estrCloneCString("abcd");
    // Points into the live string, unlike header(), which returns a copy.
    EStringHeader* h = reinterpret_cast<EStringHeader*>(s - kEStrHeaderSize);
    // The capacity is exactly 4, so these two writes hit the terminator's own bytes. estrTerminate
    // finds them again through the stored length, which is still 4.
    s[4] = 'x';
    s[5] = 'y';
    estrTerminate(h);
    EXPECT_TRUE(terminated(s));
    estrDestroy(&s);
}

void* failingAllocate(size_t) { return nullptr; }
// The fatal-error handler the application would install; without one the report waits for a
// key press.
void fatalToStderr(const char* text) { std::fprintf(stderr, "%s\n", text); }

TEST(EStringDeathTest, RunningOutOfMemoryIsFatal) {
    // The statement runs in a child process, so the replaced allocator and callback do not reach
    // the other tests. The expected text is matched against the child's stderr, which is where
    // fatalToStderr writes.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(fatalToStderr);
            estrGetAllocators()->allocate = failingAllocate;
            char* s = nullptr;
            estrAppendCString(&s, "abc");
        },
        testing::ExitedWithCode(255), "Out of memory");
    // The string is made in the local block before the allocator is replaced. Only 48 of its 64
    // bytes can hold text, so appending 100 forces the move to the heap, and that allocation
    // fails.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(fatalToStderr);
            alignas(8) char local[64];
            char* s = estrStackCreate(local, sizeof(local));
            estrGetAllocators()->allocate = failingAllocate;
            estrAppendBytes(&s, std::string(100, 'x').data(), 100);
        },
        testing::ExitedWithCode(255), "Out of memory");
}

}  // namespace
