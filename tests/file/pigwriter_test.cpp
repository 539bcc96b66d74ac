// Pig archive writer: name order, the empty archive, entries of every kind read back through the
// pig reader byte for byte with their digests, header data and layout, the packing and
// header-data choices, and failures that must leave an old archive as it was.
#include "file/pigwriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file/hog.h"
#include "file/pig.h"
#include "net/crypt.h"
#include "support/child.h"
#include "support/hexbytes.h"
#include "support/randombytes.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

// Entries whose data buffers the test owns (preparing may swap them), freed at the end.
struct Entries {
    // Each entry's name points into the strings of the list below, so an Entries object must
    // outlive every use of its entries.
    std::vector<NewPigEntry> list;
    std::vector<std::string> names;
    // Growing the vector would move its strings and leave the name pointers dangling. With room
    // for 64, no move happens as long as a test adds no more than that.
    Entries() { names.reserve(64); }
    ~Entries() {
        for (NewPigEntry& e : list) std::free(e.data);
    }
    // A copy would free the same data buffers a second time.
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;
    void add(const std::string& name, const std::string& bytes, uint32_t flags = 0, uint32_t time = 1000) {
        names.push_back(name);
        NewPigEntry e{};
        e.name = names.back().c_str();
        e.timestamp = time;
        e.size = static_cast<uint32_t>(bytes.size());
        // The extra byte keeps the request above zero for an empty entry, so malloc does not get a
        // size for which it may return null. Buffers come from malloc because the destructor
        // releases them with free.
        e.data = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
        std::memcpy(e.data, bytes.data(), bytes.size());
        e.flags = flags;
        list.push_back(e);
    }
    // Works on the list itself and not on a copy: afterwards the entries are in written order, and
    // their data may be a different buffer.
    int write(const char* path) { return pigWriteArchive(list.data(), static_cast<int>(list.size()), path); }
};

// A scratch folder that is the working directory while it lives.
struct Scratch {
    // The order of the two members matters. The folder must exist before it is entered, and since
    // members are destroyed in reverse, the old working directory is back before the folder is
    // removed.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
};

struct ReadBack {
    // Must be declared before result, whose initialiser already reads into it. Members are
    // initialised in declaration order.
    PigFile* pig = PigFileCreate();
    int result;
    explicit ReadBack(const char* path) : result(PigFileReadChecked(pig, path, nullptr)) {}
    ~ReadBack() {
        // Destroying releases what the archive object holds. The object itself is a separate
        // allocation and needs its own free.
        PigFileDestroy(pig);
        std::free(pig);
    }
    // Goes from index to name and extracts by that name, so the lookup by name is exercised too.
    // The extracted buffer belongs to the caller and is freed once copied.
    std::string extract(int index) {
        uint32_t size = 0;
        uint8_t* bytes = PigFileExtract(pig, PigFileGetFileName(pig, index), &size);
        std::string out(reinterpret_cast<char*>(bytes), size);
        std::free(bytes);
        return out;
    }
};

// The order of a directory iteration is unspecified, so the result suits comparisons with a single
// expected name only.
std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

std::string md5Hex(const std::string& bytes) {
    // An empty entry is expected to carry an all-zero checksum, not the digest of zero bytes.
    if (bytes.empty()) return std::string(32, '0');
    uint8_t digest[16];
    cryptMD5Init();
    cryptMD5Update(bytes.data(), bytes.size());
    cryptMD5Final(digest);
    return vtrtest::hex(digest, 16);
}

// Takes the four words apart with the lowest byte first, so that they compare with a digest in
// byte order on any machine: 0x04030201 gives 01 02 03 04.
std::string checksumHex(const PigFile* pig, int index) {
    uint32_t words[4];
    PigFileGetChecksum(pig, index, words);
    uint8_t bytes[16];
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    return vtrtest::hex(bytes, 16);
}

// The pairs with "[" show the direction of folding. 'Z' (0x5A) sorts before '[' (0x5B), while a
// lower-case 'z' (0x7A) would sort after it. Folding upwards is also what puts '_' (0x5F) behind
// the letters.
TEST(PigWriterOrder, NamesCompareWithLettersFoldedAndUnderscoreAfterThem) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},     {"A.txt", "ab.txt", -1}, {"ab.txt", "a_b.txt", -1},
        {"a_b.txt", "b.txt", -1}, {"a", "ab", -1},     {"ab", "a", 1},
        {"", "", 0},           {"Z", "[", -1},          {"z", "[", -1},
    };
    for (const Case& c : cases) {
        NewPigEntry a{}, b{};
        a.name = c.a;
        b.name = c.b;
        int got = pigEntryCompareNames(&a, &b);
        // Reduces the result to -1, 0 or 1, so the test does not depend on how large a difference
        // the comparison returns.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(pigCharToUpper('q'), 'Q');
    EXPECT_EQ(pigCharToUpper('_'), '_');
    // Only ASCII letters are folded; a byte above 0x7F comes back as it was.
    EXPECT_EQ(pigCharToUpper(0xE9), 0xE9);
}

TEST(PigWriterOrder, EntriesAreWrittenInFoldedNameOrder) {
    Scratch at;
    Entries entries;
    // Added out of order on purpose, with the name in the data, so that a name paired with the
    // wrong bytes would show.
    for (const char* name : {"b.txt", "A.txt", "a_b.txt", "ab.txt"}) entries.add(name, std::string("data of ") + name);
    ASSERT_EQ(entries.write("./order.pigg"), 1);
    ReadBack back("./order.pigg");
    ASSERT_EQ(back.result, 0);
    const char* expected[] = {"A.txt", "ab.txt", "a_b.txt", "b.txt"};
    ASSERT_EQ(PigFileGetNumFiles(back.pig), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(PigFileGetFileName(back.pig, i), expected[i]);
        EXPECT_EQ(back.extract(i), std::string("data of ") + expected[i]);
        EXPECT_STREQ(entries.list[i].name, expected[i]) << "the caller's array is sorted too";
    }
}

TEST(PigWriterLayout, AnEmptyListMakesTheFortyByteArchive) {
    Scratch at;
    // A null list is accepted when the count is 0.
    ASSERT_EQ(pigWriteArchive(nullptr, 0, "./empty.pigg"), 1);
    std::string bytes = vtrtest::readFile("empty.pigg");
    // The whole file is compared: 16 bytes in the first row and 12 in each of the other two make
    // 40, with no entry records between them.
    const uint8_t expected[40] = {0x23, 0x01, 0, 0, 2, 0, 2, 0, 16, 0, 48, 0, 0, 0, 0, 0,
                                  0x89, 0x67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0xBC, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
    ReadBack back("./empty.pigg");
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(PigFileGetNumFiles(back.pig), 0);
}

// One entry of each kind the writer distinguishes.
TEST(PigWriterRoundTrip, EveryKindOfEntryReadsBackByteIdentical) {
    Scratch at;
    std::string geo = vtrtest::packableText(3000, 3);
    // The first word, lowest byte first, gives the header size: 0x40 is 64, and with the 4 bytes
    // of the word itself the block is 68. In the same way 0x10 below gives 16 + 4 = 20. The length
    // is passed to memcpy because the literal contains zero bytes.
    std::memcpy(geo.data(), "\x40\x00\x00\x00", 4);   // a 64-byte header, plus its length word
    std::string anm = vtrtest::packableText(2000, 4);
    std::memcpy(anm.data(), "\x10\x00\x00\x00", 4);
    struct Kind {
        std::string name, bytes;
        uint32_t flags;
        bool packed;
        int headerData;   // expected block length, -1 none
    } kinds[] = {
        {"text/packs.txt", vtrtest::packableText(200000, 1), 0, true, -1},
        {"noise/stays.bin", vtrtest::randomBytes(5000, 2), 0, false, -1},
        {"text/told_not_to.txt", vtrtest::packableText(9000, 5), kNewPigEntryDontPack, false, -1},
        {"noise/kept_packed.bin", vtrtest::randomBytes(5000, 6), kNewPigEntryKeepPacked, true, -1},
        {"empty/nothing.txt", "", 0, false, -1},
        {"geo/model.geo", geo, 0, true, 68},
        {"geo/walk.anm", anm, kNewPigEntryDontPack, false, 20},
        {"geo/plain.geo", std::string(8, '\0'), 0, false, -1},   // a zero size word: no block
    };
    Entries entries;
    uint32_t time = 1600000000;
    // Each entry gets its own time, counting up in the order of this table. The third one has
    // 1600000002, which the check below works out again from the table position.
    for (const Kind& k : kinds) entries.add(k.name, k.bytes, k.flags, time++);
    ASSERT_EQ(entries.write("./kinds.pigg"), 1);

    ReadBack back("./kinds.pigg");
    ASSERT_EQ(back.result, 0);
    ASSERT_EQ(PigFileGetNumFiles(back.pig), static_cast<int>(std::size(kinds)));
    EXPECT_TRUE(PigFileVerifyChecksums(back.pig));
    // The first entry's data begins directly after the head. From there each stored size gives the
    // offset expected for the next entry.
    uint64_t expectedOffset = PigFileGetHeadSize(back.pig), total = expectedOffset;
    for (int i = 0; i < PigFileGetNumFiles(back.pig); ++i) {
        std::string name = PigFileGetFileName(back.pig, i);
        // The archive is in name order and the table is not, so entries are matched by name.
        const Kind* k = nullptr;
        for (const Kind& c : kinds)
            if (c.name == name) k = &c;
        ASSERT_NE(k, nullptr) << name;
        SCOPED_TRACE(name);
        EXPECT_EQ(back.extract(i), k->bytes);
        EXPECT_EQ(PigFileIsZipped(back.pig, i), k->packed);
        EXPECT_EQ(PigFileGetFileSize(back.pig, i), k->bytes.size());
        EXPECT_EQ(PigFileGetFileTimestamp(back.pig, i), 1600000000u + static_cast<uint32_t>(k - kinds));
        EXPECT_EQ(checksumHex(back.pig, i), md5Hex(k->bytes));
        uint32_t length = 0;
        const uint8_t* block = PigFileGetHeaderData(back.pig, i, &length);
        if (k->headerData < 0) {
            EXPECT_EQ(block, nullptr);
        } else {
            ASSERT_NE(block, nullptr);
            // The block is a copy of the first bytes of the unpacked data, for packed entries as
            // well.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), length), k->bytes.substr(0, k->headerData));
        }
        // Entry data lies back to back in name order after the pools, an empty entry taking
        // no bytes.
        const PigFileHeader& h = back.pig->fileHeaders[i];
        EXPECT_EQ(h.offset, expectedOffset);
        EXPECT_EQ(h.reserved, 0u);
        // A pack size of 0 means the data is stored unpacked, so the full size is what it takes up
        // in the file.
        uint32_t stored = h.packSize ? h.packSize : h.size;
        expectedOffset += stored;
        total += stored;
    }
    // Equality also shows that nothing follows the last entry's data.
    EXPECT_EQ(std::filesystem::file_size("kinds.pigg"), total);
}

TEST(PigWriterRoundTrip, HeaderDataIdsCountOnlyEntriesWithABlock) {
    Scratch at;
    std::string geo(100, 'g');
    // A header size of 8 gives each .geo entry a block of 12 bytes, well inside its 100.
    std::memcpy(geo.data(), "\x08\x00\x00\x00", 4);
    Entries entries;
    entries.add("a.geo", geo);
    entries.add("b.txt", "no block");
    entries.add("c.geo", geo);
    ASSERT_EQ(entries.write("./ids.pigg"), 1);
    ReadBack back("./ids.pigg");
    ASSERT_EQ(back.result, 0);
    EXPECT_EQ(back.pig->fileHeaders[0].headerDataId, 0);
    // An entry without a block gets -1 and uses up no id, so c.geo, the third entry, has id 1 and
    // not 2.
    EXPECT_EQ(back.pig->fileHeaders[1].headerDataId, -1);
    EXPECT_EQ(back.pig->fileHeaders[2].headerDataId, 1);
    EXPECT_EQ(back.pig->headerDataPool.count, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.pig->fileHeaders[i].nameId, i);
}

TEST(PigWriterReplace, ANewArchiveReplacesTheOldOneAndLeavesNoTemporaryFile) {
    Scratch at;
    // The old file need not be an archive: these bytes are simply replaced by the first write.
    at.dir.write("set.pigg", "an old archive");
    // A reader that has the old archive open keeps reading the old bytes.
    Entries first;
    first.add("one.txt", "first");
    ASSERT_EQ(first.write("./set.pigg"), 1);
    // Stays open across the second write. Extracting from it afterwards works only if the new
    // archive is a separate file that takes over the name, not one written over the old bytes.
    ReadBack old("./set.pigg");
    ASSERT_EQ(old.result, 0);
    Entries second;
    second.add("two.txt", "second, longer than the first");
    ASSERT_EQ(second.write("./set.pigg"), 1);
    EXPECT_EQ(old.extract(0), "first");
    ReadBack now("./set.pigg");
    ASSERT_EQ(now.result, 0);
    EXPECT_STREQ(PigFileGetFileName(now.pig, 0), "two.txt");
    // The name of the archive must be the only one left in the folder, so a temporary file from
    // either write would fail here.
    EXPECT_EQ(folderListing(at.dir.path()), std::vector<std::string>{"set.pigg"});
}

TEST(PigWriterFailure, AShortWriteFailsAndKeepsTheOldArchive) {
    Scratch at;
    const std::string old = "the archive as it was";
    at.dir.write("full.pigg", old);
    // A file-size limit makes the disk look full part way through the data.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write fail with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        Entries entries;
        // Random bytes cannot be packed below the limit, so the 100000 bytes are sure to run into
        // the 16384 allowed.
        entries.add("big.bin", vtrtest::randomBytes(100000, 9));
        // The writer gives 0 for failure, which is what is wanted here, so the child turns it into
        // a successful exit code.
        return entries.write("./full.pigg") == 0 ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(vtrtest::readFile("full.pigg"), old);
    EXPECT_EQ(folderListing(at.dir.path()), std::vector<std::string>{"full.pigg"});
}

TEST(PigWriterFailure, AnArchiveThatCannotBeMadeGivesZeroAndWritesNothing) {
    Scratch at;
    Entries entries;
    entries.add("a.txt", "a");
    // The writer does not create missing folders. The listing at the end would show one if it did.
    EXPECT_EQ(entries.write("./missing/folder/a.pigg"), 0);
    std::filesystem::create_directory("taken.pigg");   // a folder where the archive should go
    EXPECT_EQ(entries.write("./taken.pigg"), 0);
    // The folder must survive the failed attempt, and no temporary file may be left beside it.
    EXPECT_TRUE(std::filesystem::is_directory("taken.pigg"));
    EXPECT_EQ(folderListing(at.dir.path()), std::vector<std::string>{"taken.pigg"});
}

TEST(PigWriterTypes, OnlyTheKnownTypesWrite) {
    Scratch at;
    Entries entries;
    entries.add("a.txt", "a");
    // An unknown type is refused before any file appears under the given name.
    EXPECT_EQ(pigWriteArchiveOfType(3, entries.list.data(), 1, "./three.pigg"), 0);
    EXPECT_FALSE(std::filesystem::exists("three.pigg"));
    EXPECT_EQ(pigWriteArchiveOfType(kPigArchiveTypePig, entries.list.data(), 1, "./two.pigg"), 1);
    ReadBack back("./two.pigg");
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(PigFileGetNumFiles(back.pig), 1);
}

// Both archive kinds made from one list hold its entries in the same order, with the same bytes.
// A hog answers names through the string cache, which keeps the first spelling the program gave
// a name: these names are this test's own, so that their spelling is the one written here.
TEST(PigWriterTypes, APigAndAHogOfOneListAgree) {
    Scratch at;
    std::vector<std::string> order;
    const std::vector<std::string> sorted = {"Agree/A.txt", "Agree/ab.txt", "Agree/a_b.txt",
                                             "Agree/b.txt", "Z/packs.txt"};
    for (int kind : {kPigArchiveTypePig, kPigArchiveTypeHog}) {
        // Built anew for each kind, because writing sorts the list and may exchange the data
        // buffers.
        Entries entries;
        for (const char* name :
             {"Agree/b.txt", "Agree/A.txt", "Agree/a_b.txt", "Agree/ab.txt", "Z/packs.txt"})
            entries.add(name, name[0] == 'Z' ? vtrtest::packableText(50000, 1) : std::string("bytes of ") + name);
        std::string path = kind == kPigArchiveTypePig ? "./both.pigg" : "./both.hogg";
        ASSERT_EQ(pigWriteArchiveOfType(kind, entries.list.data(), 5, path.c_str()), 1);
        order.clear();
        if (kind == kPigArchiveTypePig) {
            ReadBack back(path.c_str());
            ASSERT_EQ(back.result, 0);
            for (int i = 0; i < PigFileGetNumFiles(back.pig); ++i) order.push_back(PigFileGetFileName(back.pig, i));
            EXPECT_EQ(order, sorted);
            // Leaving the pass here also ends the ReadBack scope, so the pig is closed before the
            // hog is written.
            continue;
        }
        HogFile* hog = hogFileAlloc();
        ASSERT_EQ(hogFileReadChecked(hog, path.c_str(), nullptr), 0);
        std::vector<std::string> hogOrder;
        for (int i = 0; i < hogFileGetNumFiles(hog); ++i) {
            const char* name = hogFileGetFileName(hog, i);
            // A hog can have slots without a name and files of its own, such as its name list.
            // Neither belongs to the caller's list.
            if (!name || hogFileIsSpecialFile(hog, i)) continue;
            hogOrder.push_back(name);
            uint32_t size = 0;
            uint8_t* bytes = hogFileExtract(hog, i, &size);
            std::string expected = name[0] == 'Z' ? vtrtest::packableText(50000, 1) : std::string("bytes of ") + name;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), expected) << name;
            // As with a pig, the extracted buffer belongs to the caller.
            std::free(bytes);
        }
        hogFileDestroy(hog);
        EXPECT_EQ(hogOrder, sorted);
    }
}

// Case is ignored, the dot is part of the extension, and the whole extension must match: ".GEO"
// counts, while "ogg" and ".ge" do not.
TEST(PigWriterChoices, ExtensionsThatAreNeverPackedOrCarryHeaderData) {
    struct Case {
        const char* extension;
        bool neverPacked, headerData;
    } cases[] = {
        {".fsb", true, false},     {".FEV", true, false},      {".hogg", true, false},
        {".hog", true, false},     {".Ogg", true, false},      {"ogg", false, false},
        {".anm", false, true},     {".GEO", false, true},      {".geolm", false, true},
        {".lgeo", false, true},    {".bgeo", false, true},     {".texture", false, true},
        {".wtex", false, true},    {".anim", false, true},     {".lm2", false, true},
        {".dcache", false, true},  {".txt", false, false},     {".ge", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pigExtensionNeverPacked(c.extension), c.neverPacked) << c.extension;
        EXPECT_EQ(pigExtensionHasHeaderData(c.extension), c.headerData) << c.extension;
    }
    // An entry name without an extension may lead to a null here, which has to count as an
    // ordinary file.
    EXPECT_FALSE(pigExtensionNeverPacked(nullptr));
    EXPECT_FALSE(pigExtensionHasHeaderData(nullptr));
    NewPigEntry e{};
    // Only the part from the last dot counts: "music.v2.ogg" ends in ".ogg", "a.ogg.txt" in
    // ".txt", and "sound/ogg" has no extension at all.
    for (auto [name, never] : {std::pair{"sound/music.v2.ogg", true}, {"sound/ogg", false}, {"a.ogg.txt", false}}) {
        e.name = name;
        EXPECT_EQ(pigEntryNeverPacked(&e), never) << name;
    }
}

// Exactly nine tenths still counts as worth it: 90 of 100 is packed, 91 is not. A size of 0 is
// never worth packing, whatever the pack size, and neither is data that grew.
TEST(PigWriterChoices, PackingIsWorthItOnlyAtOrBelowNineTenths) {
    struct Case {
        uint32_t size, packSize;
        int notWorth;
    } cases[] = {{0, 0, 1}, {0, 5, 1}, {100, 90, 0}, {100, 91, 1}, {100, 10, 0}, {100, 200, 1}};
    for (const Case& c : cases) {
        NewPigEntry e{};
        e.size = c.size;
        e.packSize = c.packSize;
        EXPECT_EQ(pigEntryNotWorthPacking(&e), c.notWorth) << c.size << "/" << c.packSize;
    }
}

}  // namespace
