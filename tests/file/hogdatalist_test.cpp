// The hog name list: slot reuse, its serial form read strictly, journal records applied, and
// strings handed out from the string cache.
#include "file/hogdatalist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Drives the data list functions through List, which starts from a zeroed DataList and destroys it
// when the test's scope ends. List::add counts the closing zero in the length, so "first" is
// stored as six bytes and at() returns a string holding that zero; at() turns a null data pointer
// into "<free>". write() copies the buffer it gets into a vector and frees it, so a list can be
// compared byte for byte or fed back to dataListRead. Expected and damaged streams are built by
// hand with le32, independently of dataListWrite.
struct List {
    DataList list{};
    ~List() { dataListDestroy(&list); }
    int add(const std::string& s, bool pooled = false, DataListDiff* diff = nullptr) {
        return dataListAdd(&list, s.c_str(), static_cast<int>(s.size()) + 1, pooled, diff);
    }
    Bytes write() {
        int size = 0;
        uint8_t* bytes = dataListWrite(&list, &size);
        Bytes out(bytes, bytes + size);
        std::free(bytes);
        return out;
    }
    std::string at(int index) {
        int length = 0;
        const uint8_t* bytes = dataListGetData(index, &list, &length);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : "<free>";
    }
};

// Appends v lowest byte first whatever the host's byte order: 6 becomes 6, 0, 0, 0.
void le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

TEST(DataList, FreedSlotsAreReusedLastFreedFirst) {
    List l;
    for (const char* s : {"a", "b", "c", "d"}) l.add(s);
    dataListRemove(&l.list, 1, nullptr);
    EXPECT_EQ(l.add("e"), 1);
    dataListRemove(&l.list, 0, nullptr);
    dataListRemove(&l.list, 2, nullptr);
    // Slots 0 and 2 were freed in that order, so "f" takes 2 and "g" takes 0. With no free slot
    // left, "h" extends the list to index 4.
    EXPECT_EQ(l.add("f"), 2);
    EXPECT_EQ(l.add("g"), 0);
    EXPECT_EQ(l.add("h"), 4);
    dataListRemove(&l.list, 9, nullptr);  // out of range: nothing
    dataListRemove(&l.list, 4, nullptr);
    dataListRemove(&l.list, 4, nullptr);  // already free: pushed once
    EXPECT_EQ(dataListCount(&l.list), 5);
    EXPECT_EQ(dataListNumUsed(&l.list), 4);
    EXPECT_EQ(l.add("i"), 4);
    // Had the second removal of slot 4 put it on the free list again, "j" would be given 4 as well
    // and overwrite "i". Getting 5 shows it was listed once.
    EXPECT_EQ(l.add("j"), 5);
}

TEST(DataList, SerialFormRoundTripsWithFreeSlotsInPlace) {
    List l;
    l.add("first");
    l.add("middle");
    l.add("last");
    dataListAdd(&l.list, nullptr, 0, false, nullptr);  // an empty entry
    dataListRemove(&l.list, 1, nullptr);
    Bytes bytes = l.write();
    EXPECT_EQ(static_cast<int>(bytes.size()), dataListWriteSize(&l.list));
    // Layout: a version word of 0, the slot count, then a length word and that many bytes for each
    // slot. The freed slot 1 and the empty entry 3 both shrink to a bare zero length, which keeps
    // later indexes in place. The total is 8 + (4 + 6) + 4 + (4 + 5) + 4 = 35 bytes.
    Bytes expected;
    le32(expected, 0);
    le32(expected, 4);
    le32(expected, 6);
    expected.insert(expected.end(), {'f', 'i', 'r', 's', 't', 0});
    le32(expected, 0);
    le32(expected, 5);
    expected.insert(expected.end(), {'l', 'a', 's', 't', 0});
    le32(expected, 0);
    EXPECT_EQ(bytes, expected);

    List back;
    ASSERT_EQ(dataListRead(&back.list, bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(back.at(0), std::string("first", 6));
    EXPECT_EQ(back.at(1), "<free>");
    EXPECT_EQ(back.at(2), std::string("last", 5));
    EXPECT_EQ(back.at(3), "<free>");  // the empty entry came back as a free slot
    EXPECT_EQ(dataListNumUsed(&back.list), 2);
    EXPECT_EQ(back.write(), bytes);
    EXPECT_EQ(dataListWriteSize(&back.list), static_cast<int>(bytes.size()));
}

TEST(DataList, ReadRefusesShortDamagedOrNewerLists) {
    // Nineteen bytes: version at 0, count 2 at 4, length 2 at 8, "x" and its zero at 12, length 1
    // at 14, 'y' at 18. The cases below cut or patch by these offsets: keeping 16 bytes leaves
    // half of the second length word, and setting byte 7 turns the count into 0x7F000002.
    Bytes good;
    le32(good, 0);
    le32(good, 2);
    le32(good, 2);
    good.insert(good.end(), {'x', 0});
    le32(good, 1);
    good.push_back('y');
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"under 8 bytes", Bytes(good.begin(), good.begin() + 7)},
        {"version 1", [&] { Bytes b = good; b[0] = 1; return b; }()},
        {"length word cut", Bytes(good.begin(), good.begin() + 16)},
        {"slot bytes past the end", Bytes(good.begin(), good.end() - 1)},
        {"huge count", [&] { Bytes b = good; b[7] = 0x7F; return b; }()},
    };
    for (const Case& c : cases) {
        List l;
        // An entry present before the read shows that a refused read leaves the list empty,
        // keeping neither the old content nor the slots parsed before the damage.
        l.add("kept?");
        EXPECT_EQ(dataListRead(&l.list, c.bytes.data(), static_cast<int>(c.bytes.size())), -1) << c.what;
        EXPECT_EQ(dataListCount(&l.list), 0) << c.what;
    }
    List l;
    EXPECT_EQ(dataListRead(&l.list, good.data(), static_cast<int>(good.size())),
              static_cast<int>(good.size()));
    // The serial form does not need a closing zero: slot 1 comes back as exactly its one recorded
    // byte.
    EXPECT_EQ(l.at(1), "y");
}

TEST(DataList, DiffRecordsReplayOntoAnotherList) {
    List source, replica;
    DataListDiff diff{};
    source.add("one", true, &diff);
    source.add("two", false, &diff);
    dataListRemove(&source.list, 0, &diff);
    dataListRemove(&source.list, 0, &diff);  // already free: no record
    // An add record is a code byte 1, the index, the length and then the data, so nine bytes
    // precede each four-byte string; the 8 is both strings together. Only the first removal adds a
    // remove record.
    EXPECT_EQ(diff.length, 2 * kDataListDiffAddBytes + 8 + kDataListDiffRemoveBytes);
    const uint8_t addOne[] = {1, 0, 0, 0, 0, 4, 0, 0, 0, 'o', 'n', 'e', 0};
    EXPECT_EQ(0, std::memcmp(diff.bytes, addOne, sizeof addOne));
    dataListApplyDiff(&diff, &replica.list);
    // Comparing the written forms covers slot positions as well as content: slot 0 must be free
    // and "two" must sit at 1 in both lists.
    EXPECT_EQ(replica.write(), source.write());
    dataListDiffFree(&diff);
}

TEST(DataList, ApplyGrowsToFarIndexesSkipsJunkAndStopsAtCutRecords) {
    Bytes journal = {0x77};  // no record starts with this byte
    journal.push_back(1);
    // Index 3 on an empty list: slots 0 to 2 have to be created as free ones to reach it.
    le32(journal, 3);
    le32(journal, 2);
    journal.insert(journal.end(), {'z', 0});
    journal.push_back(2);
    le32(journal, 0xFFFFFFFF);  // remove of index -1: nothing
    journal.push_back(1);
    le32(journal, 0x7FFFFFFF);  // too far past the end: refused
    le32(journal, 0);
    journal.push_back(1);
    le32(journal, 0);
    le32(journal, 50);  // runs past the end: stops here
    journal.insert(journal.end(), {'c', 'u', 't'});
    // The vector owns these bytes, so this diff is not passed to dataListDiffFree.
    DataListDiff diff{static_cast<int>(journal.size()), journal.data(), 0};
    List l;
    EXPECT_EQ(dataListApplyDiff(&diff, &l.list), 0);
    EXPECT_EQ(dataListCount(&l.list), 4);
    // Only "z" counts as used. The cut record named index 0, so a partial copy of it would have
    // made this 2.
    EXPECT_EQ(dataListNumUsed(&l.list), 1);
    EXPECT_EQ(l.at(3), std::string("z", 2));
    // The gap's free slots are reused before the list grows.
    int reused = l.add("w");
    EXPECT_GE(reused, 0);
    EXPECT_LT(reused, 3);
    EXPECT_EQ(dataListSetAt(&l.list, -1, "q", 1), -1);
}

TEST(DataList, StringsComeFromTheStringCacheAndFindIgnoresCase) {
    List l;
    l.add("Textures/Rock.tga");
    // Two entries that are not plain strings: one has a zero in the middle, the other has no
    // closing zero within its three bytes.
    int header = dataListAdd(&l.list, "\x01\x00\x02", 3, false, nullptr);
    int unterminated = dataListAdd(&l.list, "abc", 3, false, nullptr);
    const char* name = dataListGetString(&l.list, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Textures/Rock.tga");
    EXPECT_EQ(dataListGetString(&l.list, 0), name);  // interned once, then kept
    EXPECT_TRUE(l.list.flags[0] & kDataListFlagPooled);
    // Bytes that are not one string stay private and still end in a zero.
    EXPECT_STREQ(dataListGetString(&l.list, unterminated), "abc");
    EXPECT_FALSE(l.list.flags[header] & kDataListFlagPooled);
    dataListGetString(&l.list, header);
    // Asking for the entry as a string must not change its recorded length or the bytes after the
    // inner zero.
    EXPECT_EQ(l.at(header), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(dataListGetString(&l.list, 99), nullptr);
    l.add("textures/rock.TGA");
    // Entries 0 and 3 are equal when case is ignored, and the later one is found. Entry 0 turns up
    // only once 3 is removed.
    EXPECT_EQ(dataListFind(&l.list, "TEXTURES/ROCK.TGA"), 3);
    EXPECT_EQ(dataListFind(&l.list, "missing"), -1);
    dataListRemove(&l.list, 3, nullptr);
    EXPECT_EQ(dataListFind(&l.list, "textures/rock.tga"), 0);
}

TEST(DataList, ReplaceLeavesAnEmptyEntry) {
    List l;
    l.add("a");
    l.add("b");
    EXPECT_EQ(dataListReplace(0, &l.list), 0);
    // Starting at -1 proves that the call wrote the zero. The non-null pointer is what tells an
    // empty entry from a free slot.
    int length = -1;
    EXPECT_NE(dataListGetData(0, &l.list, &length), nullptr);
    EXPECT_EQ(length, 0);
    // The total counts a length word per slot plus its data, without the 8-byte header: 4 for the
    // emptied slot and 4 + 2 for "b" with its zero.
    EXPECT_EQ(l.list.total, 4u + 6u);
}

}  // namespace
