// Pig archives: reading archives this test builds (stored, packed, with header data), the entry
// handles (reads across the header-data boundary, seeks, lines, random access inside packed
// entries, the idle sweep under a test clock), the numbered damage codes, and the pig set's
// removal of obsolete archives.
#include "file/pig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/datapool.h"
#include "core/shmtestutil.h"
#include "file/file.h"
#include "support/child.h"
#include "support/pigwriter.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/crash.h"
#include "system/error.h"
#include "system/timing.h"

namespace {

using vtrtest::PigFixtureEntry;

// Builds archives as byte strings, writes them to scratch folders and checks what the reader, the
// entry handles and the pig set make of them. The generated text comes from a seeded generator, so
// the expected bytes are the same in each run. Most tests go through the Archive fixture, which
// loads one file and keeps the result code for the test to judge. Cases that end the process or
// need a second client run in a child. Damage is made by overwriting fields at offsets worked out
// from the layout: a 16-byte archive header, 48-byte file headers, then the two pools.
std::string textOf(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += "line " + std::to_string(rng() % 1000) + " of text\r\n";
    s.resize(n);
    return s;
}

// An archive in a scratch folder that is the working directory while it lives.
struct Archive {
    // The order of the members matters: cwd is built from the path of dir, and is destroyed before
    // it.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
    PigFile* pig = PigFileCreate();
    PigArchiveError error{};
    int result = 0;
    explicit Archive(const std::string& bytes, const char* name = "test.pigg") {
        dir.write(name, bytes);
        result = PigFileReadChecked(pig, (std::string("./") + name).c_str(), &error);
    }
    // PigFileDestroy releases what the archive holds but not the struct, which is freed
    // afterwards. The tests that manage a PigFile by hand follow the same order.
    ~Archive() {
        PigFileDestroy(pig);
        std::free(pig);
    }
    // Fills the descriptor by hand instead of asking the pig set, so an entry can be opened by its
    // index. The header size comes from PigFileGetHeaderData, which sets it to 0 for an entry
    // without a usable block.
    PigFileHandle* open(int index, const char* mode = "rb") {
        PigFileDescriptor d{PigFileGetFileName(pig, index), pig, index, PigFileGetFileSize(pig, index), 0};
        PigFileGetHeaderData(pig, index, &d.headerSize);
        return pigFileOpen(&d, mode);
    }
};

const std::string kBig = textOf(300000, 1);     // packed and kept by the unpack cache
const std::string kSmall = textOf(5000, 2);

// The tests address these entries by position, so the order must stay. The flag asks for packing,
// and the last number is the length of the header-data block, with -1 for none. Entries 2 and 3
// hold the same text, once stored and once packed.
std::vector<PigFixtureEntry> sampleEntries() {
    return {
        {"bin/stored.txt", kSmall, false, -1},
        {"bin/packed.txt", kBig, true, -1},
        {"geo/model.geo", kSmall, false, 100},
        {"geo/packed.anm", kSmall, true, 64},
        {"empty.txt", "", false, -1},
    };
}

std::string readAll(PigFileHandle* h) {
    std::string out(pigFileGetSize(h), '\0');
    uint32_t n = pigFileRead(h, out.data(), static_cast<uint32_t>(out.size()));
    // Cut to the bytes really read, so a short read fails the caller's comparison instead of
    // leaving zeros at the end.
    out.resize(n);
    return out;
}

TEST(PigArchive, EntriesOfEveryKindReadBack) {
    Archive a(vtrtest::buildPig(sampleEntries()));
    ASSERT_EQ(a.result, 0) << a.error.message;
    ASSERT_EQ(PigFileGetNumFiles(a.pig), 5);
    EXPECT_STREQ(PigFileGetFileName(a.pig, 1), "bin/packed.txt");
    EXPECT_TRUE(PigFileIsZipped(a.pig, 1));
    EXPECT_FALSE(PigFileIsZipped(a.pig, 0));
    EXPECT_EQ(PigFileGetFileSize(a.pig, 1), kBig.size());
    // Names are found whatever their case, and in the next check a doubled backslash matches a
    // single slash.
    EXPECT_EQ(PigFileFindIndex(a.pig, "GEO/Model.GEO"), 2);
    EXPECT_NE(PigFileFindHeader(a.pig, "geo\\\\model.geo"), nullptr);
    uint32_t length = 0;
    ASSERT_NE(PigFileGetHeaderData(a.pig, 2, &length), nullptr);
    EXPECT_EQ(length, 100u);
    for (int i = 0; i < 4; ++i) {
        uint32_t size = 0;
        uint8_t* bytes = PigFileExtract(a.pig, PigFileGetFileName(a.pig, i), &size);
        ASSERT_NE(bytes, nullptr);
        std::string expected = sampleEntries()[i].data;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), expected) << i;
        // The buffer has a zero byte after the entry's last byte, so extracted text can be used as
        // a C string.
        EXPECT_EQ(bytes[size], 0);
        std::free(bytes);
        PigFileHandle* h = a.open(i);
        EXPECT_EQ(readAll(h), expected) << i;
        pigFileClose(h);
    }
    uint32_t packed = 0;
    uint8_t* raw = PigFileExtractPacked(a.pig, "bin/packed.txt", &packed);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), packed), vtrtest::pigZlib(kBig));
    std::free(raw);
    // A stored entry has no packed form, so this call answers null instead of the plain bytes.
    EXPECT_EQ(PigFileExtractPacked(a.pig, "bin/stored.txt", &packed), nullptr);
}

TEST(PigArchive, HandlesReadAcrossTheHeaderDataBlockAndClampSeeks) {
    Archive a(vtrtest::buildPig(sampleEntries()));
    ASSERT_EQ(a.result, 0);
    for (int index : {2, 3}) {
        const std::string& data = kSmall;
        uint32_t block = 0;
        PigFileGetHeaderData(a.pig, index, &block);
        PigFileHandle* h = a.open(index);
        char buf[64];
        // Inside the block, then a read that starts inside it and ends beyond it.
        pigFileSeek(SEEK_SET, 10, h);
        ASSERT_EQ(pigFileRead(h, buf, 20), 20u);
        EXPECT_EQ(std::string(buf, 20), data.substr(10, 20));
        pigFileSeek(SEEK_SET, block - 8, h);
        // With the 100-byte block of entry 2 this read covers 92 to 131: 8 bytes from the block
        // and 32 from the entry's data after it.
        ASSERT_EQ(pigFileRead(h, buf, 40), 40u);
        EXPECT_EQ(std::string(buf, 40), data.substr(block - 8, 40));
        // The seeks run in this order on one handle. The third starts at the clamped end, so -3
        // leads from 5000 to 4997, and the unknown origin 99 leaves the position there.
        struct Seek {
            int origin;
            int64_t offset;
            int64_t position;
        } seeks[] = {{SEEK_SET, -5, 0}, {SEEK_END, 10, static_cast<int64_t>(data.size())},
                     {SEEK_CUR, -3, static_cast<int64_t>(data.size()) - 3}, {99, 1000, static_cast<int64_t>(data.size()) - 3}};
        for (const Seek& s : seeks) {
            pigFileSeek(s.origin, s.offset, h);
            EXPECT_EQ(pigFileTell(h), s.position);
            // The end flag follows the position: reaching the end by a seek sets it, and seeking
            // back clears it.
            EXPECT_EQ((pigFileGetFlags(h) & kPigHandleEof) != 0, s.position == static_cast<int64_t>(data.size()));
        }
        // From 4997 three bytes are left; after them a read gives 0 and getc gives -1.
        EXPECT_EQ(pigFileRead(h, buf, 64), 3u);
        EXPECT_EQ(pigFileRead(h, buf, 64), 0u);
        EXPECT_EQ(pigFileGetc(h), -1);
        pigFileClose(h);
    }
    PigFileHandle* empty = a.open(4);
    // An empty entry is at its end as soon as it is opened.
    EXPECT_TRUE(pigFileGetFlags(empty) & kPigHandleEof);
    EXPECT_EQ(pigFileGetc(empty), -1);
    pigFileClose(empty);
    PigFileDescriptor none{};
    EXPECT_EQ(pigFileOpen(&none, "rb"), nullptr);
    EXPECT_EQ(a.open(0, "r+b"), nullptr);
}

TEST(PigArchive, LinesDropTheCarriageReturnAndGetcWalksEveryKind) {
    Archive a(vtrtest::buildPig(sampleEntries()));
    for (int index : {0, 2, 3}) {
        PigFileHandle* h = a.open(index);
        char line[256];
        ASSERT_NE(pigFileGets(h, line, sizeof line), nullptr);
        // The expected line ends in a bare newline although the entry has a carriage return before
        // it. The getc walk further down does return the carriage returns.
        std::string first = kSmall.substr(0, kSmall.find("\r\n")) + "\n";
        EXPECT_EQ(std::string(line), first);
        pigFileSeek(SEEK_SET, 0, h);
        std::string walked;
        for (int c; (c = pigFileGetc(h)) >= 0;) walked.push_back(static_cast<char>(c));
        EXPECT_EQ(walked, kSmall) << index;
        EXPECT_EQ(pigFileGets(h, line, sizeof line), nullptr);
        pigFileClose(h);
    }
}

TEST(PigArchive, RandomAccessInsidePackedEntries) {
    Archive a(vtrtest::buildPig(sampleEntries()));
    std::mt19937 rng(3);
    for (const char* mode : {"rbR", "rb"}) {
        PigFileHandle* h = a.open(1, mode);
        for (int i = 0; i < 20; ++i) {
            // The generator runs on from one mode to the next, so the two modes see different
            // positions. The offsets lie within the entry, but a length of up to 5000 may reach
            // past its end.
            uint32_t at = rng() % kBig.size(), n = 1 + rng() % 5000;
            std::string buf(n, '\0');
            pigFileSeek(SEEK_SET, at, h);
            uint32_t got = pigFileRead(h, buf.data(), n);
            // substr is cut at the end just as the read is: at 299000 with n = 5000 both sides
            // hold 1000 bytes.
            ASSERT_EQ(std::string(buf.data(), got), kBig.substr(at, n)) << mode << " " << at;
        }
        pigFileClose(h);
    }
}

// The time the test clock shows, moved by hand. The clock below is given 1000 counts to a second,
// so 300 * 1000 stands for 300 seconds.
int64_t g_counter = 0;
int64_t testCounter() { return g_counter; }

TEST(PigArchive, IdleBuffersAreReleasedAfter300SecondsAndRebuilt) {
    Archive a(vtrtest::buildPig(sampleEntries()));
    TimerClock clock{testCounter, 1000, nullptr, nullptr, nullptr};
    timerSetClock(&clock);
    g_counter = 0;
    PigFileHandle* h = a.open(1);
    char buf[100];
    pigFileSeek(SEEK_SET, 1000, h);
    ASSERT_EQ(pigFileRead(h, buf, 100), 100u);   // builds the unpacked buffer
    g_counter += 300 * 1000;
    fileCacheFreeIdle();
    pigFileSeek(SEEK_SET, 5000, h);
    ASSERT_EQ(pigFileRead(h, buf, 100), 100u);   // served, touching the handle
    EXPECT_EQ(std::string(buf, 100), kBig.substr(5000, 100));
    // The idle time runs from the last read, made at 300 seconds, so this sweep at 601 seconds
    // sees a handle unused for 301.
    g_counter += 301 * 1000;
    fileCacheFreeIdle();
    pigFileSeek(SEEK_SET, 7000, h);
    // The buffer has been released by now, so this read has to unpack the entry again and still
    // return the right bytes.
    ASSERT_EQ(pigFileRead(h, buf, 100), 100u);
    EXPECT_EQ(std::string(buf, 100), kBig.substr(7000, 100));
    pigFileClose(h);
    // The clock is a local variable and must be taken out before the function returns, or the
    // timer would keep a dangling pointer.
    timerSetClock(nullptr);
}

// Bytes of a good two-entry archive with one field changed.
std::string damaged(size_t at, const std::string& bytes) {
    std::string a = vtrtest::buildPig({{"a.txt", "hello", false, -1}, {"b.txt", kSmall, true, -1}});
    // Overwrites as many bytes as it is given, so the length and the other offsets stay as they
    // were. An empty string leaves the archive good.
    a.replace(at, bytes.size(), bytes);
    return a;
}

std::string le32(uint32_t v) {
    std::string s;
    vtrtest::pigPut32(s, v);
    return s;
}

TEST(PigArchive, DamagedArchivesAnswerTheirCodes) {
    std::string good = damaged(0, "");
    // The string pool starts at 16 + 96 = 112. It has a 12-byte header and two names, each with a
    // 4-byte length and 6 bytes of text with its terminator, so the header-data pool starts at 112
    // + 12 + 20 = 144.
    size_t pools = 16 + 2 * 48;
    size_t headerPool = pools + 12 + (4 + 6) * 2;
    struct Case {
        const char* what;
        std::string bytes;
        int code;
        // What the error points at: the index of the file header, or the version found for an
        // archive that is too new. It is -1 where neither applies.
        int number;
    } cases[] = {
        {"not a pig", damaged(0, le32(0x124)), kPigErrNotPig, -1},
        {"too new", damaged(6, std::string("\x03\x00", 2)), kPigErrTooNew, 3},
        {"header flag", damaged(16 + 48, le32(0x3457)), kPigErrHeaderFlag, 1},
        {"negative name id", damaged(16 + 4, le32(0xFFFFFFFF)), kPigErrHeaderRange, 0},
        {"data past the end", damaged(16 + 16, le32(static_cast<uint32_t>(good.size()) - 4)), kPigErrHeaderRange, 0},
        {"string pool flag", damaged(pools, le32(0x6788)), kPigErrStringPoolFlag, -1},
        {"string pool item overrun", damaged(pools + 12, le32(200)), kPigErrStringPool, -1},
        {"string pool size beyond the file", damaged(pools + 8, le32(0x7FFFFFF0)), kPigErrStringPool, -1},
        {"header pool flag", damaged(headerPool, le32(0x9ABD)), kPigErrHeaderPoolFlag, -1},
        {"headers cut short", good.substr(0, 16 + 60), kPigErrShortRead, -1},
        {"huge file count", damaged(12, le32(0x10000000)), kPigErrShortRead, -1},
        {"archive header cut", good.substr(0, 10), kPigErrShortRead, -1},
    };
    for (const Case& c : cases) {
        Archive a(c.bytes);
        EXPECT_EQ(a.result, c.code) << c.what;
        EXPECT_EQ(a.error.number, c.number) << c.what;
        // An archive that fails to load reports no files, even when some of its headers were good.
        EXPECT_EQ(PigFileGetNumFiles(a.pig), 0) << c.what;
    }
    // Made for its folder and its PigFile; the result of loading this empty file is not looked at.
    Archive missing("", "other.pigg");
    PigArchiveError error{};
    EXPECT_EQ(PigFileReadChecked(missing.pig, "./absent.pigg", &error), kPigErrOpen);
}

TEST(PigArchive, HeaderSizesOtherThanTheWritersAreFollowed) {
    // A 52-byte file header (4 spare bytes each) and a 20-byte archive header.
    std::string good = vtrtest::buildPig({{"a.txt", "hello", false, -1}});
    // The two 16-bit sizes at offset 8 become 20 and 52. Four zero bytes then follow the archive
    // header and four more the file header, so a reader that assumed 16 and 48 would look in the
    // wrong places.
    std::string wide = good.substr(0, 8) + std::string("\x14\x00\x34\x00", 4) + good.substr(12, 4) +
                       std::string(4, '\0') + good.substr(16, 48) + std::string(4, '\0') + good.substr(64);
    // Offsets moved by 8 bytes.
    uint32_t offset = 0;
    // The file header now starts at 20, and its data offset is 16 bytes into it.
    std::memcpy(&offset, wide.data() + 20 + 16, 4);
    wide.replace(20 + 16, 4, le32(offset + 8));
    Archive a(wide);
    ASSERT_EQ(a.result, 0) << a.error.message;
    uint32_t size = 0;
    uint8_t* bytes = PigFileExtract(a.pig, "a.txt", &size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "hello");
    std::free(bytes);
}

TEST(PigArchive, APackedEntryClaimingMoreThanItCanHoldIsNeverGivenItsSize) {
    // The packed entry comes first, so that its size field is at 16 + 8.
    std::string bytes = vtrtest::buildPig({{"b.txt", kSmall, true, -1}, {"a.txt", "hello", false, -1}});
    bytes.replace(16 + 8, 4, le32(0xF0000000));   // entry 0 unpacks to almost 4 GB
    Archive a(bytes);
    // Loading accepts the size; the claim is found out when the entry is unpacked.
    ASSERT_EQ(a.result, 0);
    testing::internal::CaptureStdout();
    // Verifying reports the bad entry on stdout and returns false, while the read through a handle
    // below ends the process.
    EXPECT_FALSE(PigFileVerifyChecksums(a.pig));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("File read error for b.txt in ./test.pigg"), std::string::npos) << printed;
    // A child started afresh: the archive thread of an earlier test would be a thread that a
    // forked child lacks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fatalErrorSetCallback([](const char* text) { std::fprintf(stderr, "FATAL[%s]\n", text); });
            PigFileHandle* h = a.open(0);
            char c;
            pigFileRead(h, &c, 1);
        },
        testing::ExitedWithCode(255), "Corrupt pig file detected\nRead failed for file: b.txt");
}

TEST(PigArchive, HeaderBlockLongerThanItsEntryIsNotUsed) {
    std::string bytes = vtrtest::buildPig({{"a.geo", "abcdef", false, 6}});
    // Claim 6 bytes of header data for an entry of 3.
    bytes.replace(16 + 8, 4, le32(3));
    Archive a(bytes);
    ASSERT_EQ(a.result, 0);
    // Starts at a value that can't be right, to show that the call sets the length to 0 when it
    // refuses the block.
    uint32_t length = 99;
    EXPECT_EQ(PigFileGetHeaderData(a.pig, 0, &length), nullptr);
    EXPECT_EQ(length, 0u);
    // The refusal concerns the block alone: the entry still opens and gives its 3 bytes.
    PigFileHandle* h = a.open(0);
    char buf[8] = {};
    EXPECT_EQ(pigFileRead(h, buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
    pigFileClose(h);
}

TEST(PigArchive, HogMagicIsHandedToTheHogReader) {
    std::string hogBytes = le32(kPigHogMagic) + std::string(20, '\0');
    {
        Archive a(hogBytes);
        EXPECT_NE(a.result, 0);   // no hog reader installed
    }
    // Static, so that the lambda below can use it without a capture. Its address also serves as
    // the archive pointer, which these reader functions never dereference.
    static std::string opened;
    static PigHogReader reader{};
    reader.open = [](const char* path, int*) { opened = path; return reinterpret_cast<HogFile*>(&opened); };
    reader.destroy = [](HogFile*) {};
    reader.numFiles = [](HogFile*) { return 7; };
    pigSetHogReader(&reader);
    {
        Archive a(hogBytes, "really_a_hog.pigg");
        EXPECT_EQ(a.result, 0);
        EXPECT_NE(opened.find("really_a_hog.pigg"), std::string::npos);
        EXPECT_EQ(PigFileGetNumFiles(a.pig), 7);
    }
    // Taken out again so that later tests start without a hog reader, as the first part of this
    // one does.
    pigSetHogReader(nullptr);
}

TEST(PigArchive, FatalReportCarriesTheCodeAndTheAdvice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fatalErrorSetCallback([](const char* text) { std::fprintf(stderr, "FATAL[%s]\n", text); });
            vtrtest::TempDir dir;
            vtrtest::ScopedCwd cwd(dir.path());
            dir.write("bad.pigg", damaged(16 + 48, le32(0x3457)));
            PigFile* pig = PigFileCreate();
            PigFileRead(pig, "./bad.pigg");
        },
        testing::ExitedWithCode(255),
        "Bad flag on fileheader #1\n\nYour data might be corrupt, please run the patcher and try again");
}

TEST(PigArchive, CrashReportsNameTheLastArchiveError) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        vtrtest::TempDir dir;
        vtrtest::ScopedCwd cwd(dir.path());
        dir.write("bad.pigg", damaged(16 + 48, le32(0x3457)));
        PigFile* pig = PigFileCreate();
        PigArchiveError error{};
        if (PigFileReadChecked(pig, "./bad.pigg", &error) == 0) return 1;
        // The archive is destroyed before the report is made, so the error text must not depend on
        // it.
        PigFileDestroy(pig);
        crashExceptionFilter(kExceptionAccessViolation, nullptr);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("Pigg Error Buffer: Bad flag on fileheader #1\n"), std::string::npos) << r.err;
}

TEST(PigSet, ObsoleteArchivesGoOnlyWhenTheyArePlainFilesInThePiggsFolder) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    std::string pigBytes = vtrtest::buildPig({{"x.txt", "x", false, -1}});
    dir.write("piggs/keep.pigg", pigBytes);
    dir.write("piggs/texgui2.pigg", pigBytes);
    dir.write("outside/victim.pigg", pigBytes);
    // A link in the piggs folder to a file outside it: neither the link nor its target may be
    // deleted.
    std::filesystem::create_symlink(dir.file("outside/victim.pigg"), dir.file("piggs/soundv3.pigg"));
    dir.write("piggs/notes.txt", "not an archive");
    // Drops what earlier tests left in the file layer and the pig set, so that PigSetInit looks at
    // this folder.
    fileResetForTests();
    PigSetDestroy();
    testing::internal::CaptureStdout();
    PigSetInit();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Deleting old pigg file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("piggs/texgui2.pigg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("outside/victim.pigg")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("piggs/soundv3.pigg")));
    EXPECT_EQ(PigSetGetNumPigs(), 2);   // keep.pigg and the link, which is read but never removed
    PigFileDescriptor d{};
    EXPECT_TRUE(PigSetGetFileInfo("x.txt", &d, -1, -1));
    PigFileHandle* h = pigFileOpenByPath("x.txt", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(pigFileGetc(h), 'x');
    pigFileClose(h);
    PigSetDestroy();
    fileResetForTests();
}

TEST(PigPrepare, PacksOnlyWhenItPaysAndSizesHeaderBlocksByExtension) {
    auto entry = [](const char* name, const std::string& data, uint32_t flags) {
        NewPigEntry e{};
        e.name = name;
        e.size = static_cast<uint32_t>(data.size());
        // The entry owns a malloc copy, and the test frees it through the data field after
        // preparing, not through a pointer kept from here.
        e.data = static_cast<uint8_t*>(std::malloc(data.size() + 1));
        std::memcpy(e.data, data.data(), data.size());
        e.flags = flags;
        return e;
    };
    NewPigEntry text = entry("a.txt", kSmall, 0);
    pigPrepareEntry(&text);
    EXPECT_GT(text.packSize, 0u);
    std::mt19937 rng(5);
    std::string noise(4000, '\0');
    for (auto& c : noise) c = static_cast<char>(rng());
    NewPigEntry random = entry("b.bin", noise, 0);
    pigPrepareEntry(&random);
    // A packSize of 0 means the entry stays stored. Random bytes don't shrink, so nothing is
    // gained by packing them, and the data must be unchanged.
    EXPECT_EQ(random.packSize, 0u);
    EXPECT_EQ(std::memcmp(random.data, noise.data(), noise.size()), 0);
    NewPigEntry kept = entry("c.bin", noise, kNewPigEntryKeepPacked);
    pigPrepareEntry(&kept);
    // The same noise with the keep flag stays packed, though that doesn't make it smaller.
    EXPECT_GT(kept.packSize, 0u);

    // The first word is 20, little-endian here, while the next string holds 16 in big-endian
    // order. The expected block lengths follow from it: 20 + 4 = 24 for .geo, 16 + 4 = 20 for
    // .bgeo, 20 itself for .texture and 20 + 9 = 29 for .lm2.
    std::string geo = le32(20) + std::string(60, 'g');
    std::string bgeo = std::string("\0\0\0\x10", 4) + std::string(60, 'b');
    struct Case {
        const char* name;
        std::string data;
        // -1 expects no block, as for an extension without header data, a length word of zero, or
        // a length of 500 in an entry of 5 bytes.
        int expected;
    } cases[] = {
        {"m.geo", geo, 24}, {"m.bgeo", bgeo, 20}, {"m.texture", geo, 20}, {"m.lm2", geo, 29},
        {"m.txt", geo, -1}, {"m.geo", std::string(8, '\0'), -1}, {"m.geo", le32(500) + "x", -1},
    };
    for (const Case& c : cases) {
        for (uint32_t flags : {kNewPigEntryDontPack, kNewPigEntryKeepPacked}) {
            NewPigEntry e = entry(c.name, c.data, flags);
            pigPrepareEntry(&e);
            uint32_t length = 0;
            const uint8_t* block = pigGetHeaderData(&e, &length);
            if (c.expected < 0) {
                EXPECT_EQ(block, nullptr) << c.name;
            } else {
                ASSERT_NE(block, nullptr) << c.name;
                EXPECT_EQ(static_cast<int>(length), c.expected) << c.name;
                // The block holds the plain leading bytes, whether or not the entry itself was
                // packed.
                EXPECT_EQ(std::memcmp(block, c.data.data(), length), 0) << c.name;
            }
            std::free(e.data);
        }
    }
    for (NewPigEntry* e : {&text, &random, &kept}) std::free(e->data);
}

// ---- Pools shared between clients ----

// Inside a child: reads ./test.pigg and checks every entry and header-data block against
// sampleEntries(); the archive stays loaded.
int readSample(PigFile* pig, bool poolsShared) {
    PigArchiveError error{};
    CHILD_CHECK(PigFileReadChecked(pig, "./test.pigg", &error) == 0);
    CHILD_CHECK(sharedMemoryIsAddress(pig->stringPool.data) == poolsShared);
    CHILD_CHECK(sharedMemoryIsAddress(pig->headerDataPool.data) == poolsShared);
    std::vector<PigFixtureEntry> entries = sampleEntries();
    CHILD_CHECK(PigFileGetNumFiles(pig) == int(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PigFixtureEntry& e = entries[i];
        CHILD_CHECK(PigFileFindIndex(pig, e.name.c_str()) == int(i));
        uint32_t length = 0;
        const uint8_t* block = PigFileGetHeaderData(pig, int(i), &length);
        // The fixture's -1 for no block is reported by the reader as a length of 0.
        CHILD_CHECK(int(length) == (e.headerDataLength < 0 ? 0 : e.headerDataLength));
        CHILD_CHECK(!length || std::memcmp(block, e.data.data(), length) == 0);
        uint32_t size = 0;
        uint8_t* bytes = PigFileExtract(pig, e.name.c_str(), &size);
        CHILD_CHECK(bytes && std::string(reinterpret_cast<char*>(bytes), size) == e.data);
        std::free(bytes);
    }
    // The address goes to stdout, where the parent compares it between the two children.
    std::printf("names=%zx\n", std::size_t(uintptr_t(pig->stringPool.data)));
    return 0;
}

TEST(PigArchiveShared, ClientsShareTheNameAndHeaderDataPools) {
    shmtest::SharedScope scope;
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("test.pigg", vtrtest::buildPig(sampleEntries()));
    vtrtest::Child first([] {
        dataPoolSetSharedDebug(true);
        PigFile* pig = PigFileCreate();
        if (int failed = readSample(pig, true)) return failed;
        // The signal goes to stderr. This child then keeps the archive loaded until the parent
        // lets it go on, so the second child finds pools still in use.
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        PigFileDestroy(pig);
        std::free(pig);
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    vtrtest::ProcessResult second = vtrtest::runChild([] {
        dataPoolSetSharedDebug(true);
        PigFile* pig = PigFileCreate();
        if (int failed = readSample(pig, true)) return failed;
        PigFileDestroy(pig);   // the attached pools stay where they are
        if (int failed = readSample(pig, true)) return failed;
        PigFileDestroy(pig);
        std::free(pig);
        return 0;
    });
    vtrtest::ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Equal addresses show that both clients have the name pool at the same place in their address
    // space.
    EXPECT_EQ(shmtest::printedAddress(second.out, "names"), shmtest::printedAddress(one.out, "names"));
    for (const char* pool : {"PIG_SP_./test.pigg", "PIG_DP_./test.pigg"}) {
        EXPECT_NE(one.out.find(std::string("Data pool ") + pool + " not in shared memory, creating...\n"),
                  std::string::npos) << one.out;
        EXPECT_NE(second.out.find(std::string("Acquired data pool ") + pool + " from shared memory\n"),
                  std::string::npos) << second.out;
    }
}

TEST(PigArchiveShared, NamesNotMatchingTheEntriesTurnSharingOffAndAreReadAgain) {
    // One name more in the string pool than the archive has entries.
    std::string bytes = vtrtest::buildPig({{"a.txt", "alpha", false, -1}, {"b.txt", "beta", true, -1}});
    const std::size_t pool = 16 + 2 * 48;
    std::string extra;
    // The length counts the terminator, so the added item is 4 + 6 = 10 bytes.
    vtrtest::pigPut32(extra, 6);
    extra += std::string("c.txt", 6);
    uint32_t count = 0, byteSize = 0;
    std::memcpy(&count, bytes.data() + pool + 4, 4);
    std::memcpy(&byteSize, bytes.data() + pool + 8, 4);
    // Goes in after the last name, so the two real names keep their ids and all that follows moves
    // back by 10 bytes. The pool's count and byte size, and the data offset in each file header,
    // are raised to match.
    bytes.insert(pool + 12 + byteSize, extra);
    bytes.replace(pool + 4, 4, le32(count + 1));
    bytes.replace(pool + 8, 4, le32(byteSize + uint32_t(extra.size())));
    for (std::size_t h = 0; h < 2; ++h) {
        uint32_t offset = 0;
        std::memcpy(&offset, bytes.data() + 16 + 48 * h + 16, 4);
        bytes.replace(16 + 48 * h + 16, 4, le32(offset + uint32_t(extra.size())));
    }
    shmtest::SharedScope scope;
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("odd.pigg", bytes);
    // Both runs must end the same way: sharing is off and the pool is in private memory, with all
    // three names read.
    for (bool sharing : {false, true}) {
        vtrtest::ProcessResult r = vtrtest::runChild([sharing] {
            sharedMemorySetAllowed(sharing);
            PigFile* pig = PigFileCreate();
            PigArchiveError error{};
            CHILD_CHECK(PigFileReadChecked(pig, "./odd.pigg", &error) == 0);
            CHILD_CHECK(sharedMemoryGetMode() == kSharedMemoryOff);
            CHILD_CHECK(!sharedMemoryIsAddress(pig->stringPool.data) && pig->stringPool.count == 3);
            for (const char* name : {"a.txt", "b.txt"}) {
                uint32_t size = 0;
                uint8_t* data = PigFileExtract(pig, name, &size);
                CHILD_CHECK(data && size == (name[0] == 'a' ? 5u : 4u));
                std::free(data);
            }
            PigFileDestroy(pig);
            std::free(pig);
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0) << sharing << r.err;
    }
}

}  // namespace
