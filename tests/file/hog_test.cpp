// Hog archives: new archives read back, the header limits, journal replay, repair of damaged
// entries (also in a read-only archive), each kind of change seen after reopening, the slack
// rules, list growth, the DataList journal filling up, and hogs served through the pig set.
#include "file/hog.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "file/file.h"
#include "file/hogdatalist.h"
#include "file/pig.h"
#include "file/threadedfilecopy.h"
#include "file/hogfixture.h"
#include "support/child.h"

namespace {

using vtrtest::HogLayout;
using vtrtest::HogScratch;
using vtrtest::HogFixtureFile;
using vtrtest::HogState;
using vtrtest::hogGet32;
using vtrtest::hogMake;
using vtrtest::hogOpen;
using vtrtest::hogPut16;
using vtrtest::hogPut32;
using vtrtest::hogPut64;
using vtrtest::hogReadBytes;
using vtrtest::hogStateOf;
using vtrtest::hogWriteBytes;

std::string textOf(size_t n, char seed) { return vtrtest::hogText(n, seed, "line of text "); }

const std::vector<HogFixtureFile> kFiles = {
    {"texts/alpha.txt", textOf(5000, 'a'), 100, true},
    {"bin/powers.bin", textOf(3000, 'b'), 200, false},
    {"empty.txt", "", 300, false},
    {"menus/zeta.ms", textOf(700, 'z'), 400, false},
};

HogState stateOfFiles(const std::vector<HogFixtureFile>& files) {
    HogState s;
    for (const HogFixtureFile& file : files) s[file.name] = {file.content, file.timestamp, vtrtest::hogMd5Word(file.content)};
    return s;
}

uint8_t* bytes(const std::string& s) {
    return vtrtest::hogCopyBytes(s);
}

// The archive reopened from disk, as a state.
HogState reopened(const std::string& path) {
    HogFile* hog = hogOpen(path);
    EXPECT_NE(hog, nullptr);
    if (!hog) return {};
    HogState s = hogStateOf(hog);
    hogFileDestroy(hog);
    return s;
}

TEST(HogRead, ANewArchiveReadsBackEveryEntry) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    ASSERT_NE(hog, nullptr);
    EXPECT_EQ(hogStateOf(hog), stateOfFiles(kFiles));
    const HogHeader* h = hogFileGetHeader(hog);
    EXPECT_EQ(h->op_journal_size, kHogOpJournalSize);
    EXPECT_EQ(h->dl_journal_size, kHogDLJournalSize);
    EXPECT_EQ(hogFileGetNumUsedFiles(hog), 5);   // with "?DataList"
    EXPECT_EQ(hogFileGetNumFiles(hog), 6);       // 20% more slots, truncated
    EXPECT_TRUE(hogFileIsSpecialFile(hog, hogFileFind(hog, kHogDataListName)));

    int alpha = hogFileFind(hog, "TEXTS/Alpha.txt");   // names compare without case
    ASSERT_GE(alpha, 0);
    EXPECT_TRUE(hogFileIsZipped(hog, alpha));
    uint32_t size = 0, packed = 0;
    hogFileGetFileSize(hog, alpha, &size, &packed);
    EXPECT_EQ(size, 5000u);
    EXPECT_GT(packed, 0u);
    EXPECT_LT(packed, size);
    uint32_t n = 0;
    uint8_t* zipped = hogFileExtractCompressed(hog, alpha, &n);
    ASSERT_NE(zipped, nullptr);
    EXPECT_EQ(n, packed);
    std::free(zipped);
    char part[10] = {};
    EXPECT_EQ(hogFileReadEntry(hog, alpha, part, 4000, 9), 9u);
    EXPECT_EQ(std::string(part), kFiles[0].content.substr(4000, 9));

    int bin = hogFileFind(hog, "bin/powers.bin");
    EXPECT_FALSE(hogFileIsZipped(hog, bin));
    EXPECT_EQ(hogFileExtractCompressed(hog, bin, &n), nullptr);
    EXPECT_EQ(n, 0u);

    // An empty file extracts to a one-byte buffer and size 0.
    uint8_t* empty = hogFileExtract(hog, hogFileFind(hog, "empty.txt"), &n);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(n, 0u);
    std::free(empty);
    EXPECT_EQ(hogFileExtract(hog, -1, &n), nullptr);
    EXPECT_EQ(hogFileFind(hog, "missing.txt"), -1);
    EXPECT_EQ(hogFileGetFileName(hog, 99), nullptr);
    EXPECT_EQ(hogFileGetFileChecksum(hog, 99), 0u);

    // Slack follows the files that are rewritten often; the data of the last file ends the archive.
    HogFileRecord ms{}, powers{};
    ASSERT_TRUE(hogFileGetRecord(hog, hogFileFind(hog, "menus/zeta.ms"), &ms));
    ASSERT_TRUE(hogFileGetRecord(hog, bin, &powers));
    EXPECT_EQ(ms.offset, powers.offset + powers.size + 150);   // the empty file between takes no room
    HogFileRecord dl{};
    ASSERT_TRUE(hogFileGetRecord(hog, hogFileFind(hog, kHogDataListName), &dl));
    EXPECT_EQ(static_cast<int64_t>(dl.offset + dl.size), fileSize64(scratch.path().c_str()));

    std::vector<std::string> names;
    static std::vector<std::string>* seen;
    seen = &names;
    hogFileForEachFile(hog, [](HogFile*, const char* name) { seen->push_back(name); });
    EXPECT_EQ(names.size(), 4u);   // the name list is not one of the game's files
    hogFileDestroy(hog);
}

TEST(HogRead, SlackIsFivePercentUpToTwoKilobytesForOftenRewrittenFiles) {
    struct Case {
        const char* name;
        uint32_t size;
        uint32_t slack;
    } cases[] = {
        {"a.ms", 1000, 50}, {"A.BIN", 99, 4}, {"x/y.def", 100000, 2048}, {"?DataList", 400, 20},
        {"a.txt", 1000, 0}, {"", 1000, 0},    {nullptr, 1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(hogSlackForName(c.name, c.size), c.slack) << (c.name ? c.name : "null");
}

TEST(HogRead, ANameWithoutExtensionFindsTheHogOrHoggFile) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path("one.hog"), {{"a.txt", "A"}}));
    ASSERT_TRUE(hogMake(scratch.path("two.hogg"), {{"b.txt", "B"}}));
    for (const char* name : {"./one", "./two"}) {
        HogFile* hog = hogOpen(name);
        ASSERT_NE(hog, nullptr) << name;
        EXPECT_EQ(hogFileGetNumUsedFiles(hog), 2);
        hogFileDestroy(hog);
    }
}

TEST(HogRead, HeaderLimitsAndDamageAreRefusedWithTheirMessage) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    const std::string good = hogReadBytes(scratch.disk());
    HogLayout layout(good);
    int alpha = -1;
    {
        HogFile* hog = hogOpen(scratch.path());
        alpha = hogFileFind(hog, "menus/zeta.ms");
        hogFileDestroy(hog);
    }
    struct Case {
        const char* what;
        void (*patch)(std::string& b, const HogLayout& l, int index);
        const char* message;   // null: accepted
    } cases[] = {
        {"op journal 1,025", [](std::string& b, const HogLayout&, int) { hogPut16(b, 6, 1025); },
         "Hog file has too large of op journal to read"},
        {"dl journal 3,097", [](std::string& b, const HogLayout&, int) { hogPut16(b, 20, 3097); },
         "Hog file has too large of dl journal to read"},
        {"version 9", [](std::string& b, const HogLayout&, int) { hogPut16(b, 4, 9); },
         "Hog file incorrect/unreadable version"},
        {"flag", [](std::string& b, const HogLayout&, int) { hogPut32(b, 0, 0xDEADBEEF); },
         "Hog file has invalid header flag"},
        {"short header", [](std::string& b, const HogLayout&, int) { b.resize(20); }, "Unexpected end of file"},
        {"file list past the end", [](std::string& b, const HogLayout&, int) { hogPut32(b, 8, 0x10000000); },
         "Unexpected end of file"},
        {"data one byte past the end",
         [](std::string& b, const HogLayout& l, int i) {
             uint64_t offset = hogGet32(b, l.record(i));
             hogPut32(b, l.record(i) + 8, static_cast<uint32_t>(b.size() - offset + 1));
         },
         "Fileheader extends past end of .hogg, probably corrupt .hogg file!  #"},
        {"data ending at the end",
         [](std::string& b, const HogLayout& l, int i) {
             uint64_t offset = hogGet32(b, l.record(i));
             hogPut32(b, l.record(i) + 8, static_cast<uint32_t>(b.size() - offset));
         },
         nullptr},
        {"ea_id beyond the list",
         [](std::string& b, const HogLayout& l, int i) { hogPut32(b, l.record(i) + 28, 5000); }, "Invalid ea_id"},
        {"damaged name list",
         [](std::string& b, const HogLayout& l, int) {
             uint64_t dl = hogGet32(b, 16);
             uint64_t offset = hogGet32(b, l.record(static_cast<int>(dl)));
             hogPut32(b, offset, 7);   // version
         },
         "Corrupt DataList in Hogg file"},
    };
    for (const Case& c : cases) {
        std::string b = good;
        c.patch(b, layout, alpha);
        hogWriteBytes(scratch.disk(), b);
        HogOpenError error{};
        HogFile* hog = hogOpen(scratch.path(), &error);
        if (c.message) {
            EXPECT_EQ(hog, nullptr) << c.what;
            EXPECT_STREQ(error.message, c.message) << c.what;
        } else {
            EXPECT_NE(hog, nullptr) << c.what;
        }
        if (hog) hogFileDestroy(hog);
        if (c.message) {
            EXPECT_EQ(hogReadBytes(scratch.disk()), b) << c.what << ": a refused archive is left as it was";
        }
    }
    // The largest journals are accepted.
    hogWriteBytes(scratch.disk(), good);
    EXPECT_EQ(reopened(scratch.path()), stateOfFiles(kFiles));
}

// A journal record written by hand at position 24.
void putJournal(std::string& b, const std::vector<uint32_t>& words, bool terminated) {
    uint32_t size = static_cast<uint32_t>(words.size() * 4);
    hogPut32(b, 24, size);
    for (size_t i = 0; i < words.size(); ++i) hogPut32(b, 28 + 4 * i, words[i]);
    if (terminated) hogPut32(b, 28 + size, kHogJournalTerminator);
}

TEST(HogRead, ATerminatedJournalRecordIsReplayedAndErasedAnUnterminatedOneIgnored) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    const std::string good = hogReadBytes(scratch.disk());
    HogLayout layout(good);
    HogFile* hog = hogOpen(scratch.path());
    int bin = hogFileFind(hog, "bin/powers.bin");
    int zeta = hogFileFind(hog, "menus/zeta.ms");
    HogFileRecord zetaRecord{};
    hogFileGetRecord(hog, zeta, &zetaRecord);
    hogFileDestroy(hog);

    // A delete record: the file and its EA become free slots.
    uint32_t eaId = hogGet32(good, layout.record(bin) + 28);
    for (bool terminated : {false, true}) {
        std::string b = good;
        putJournal(b, {kHogJournalDelete, static_cast<uint32_t>(bin), eaId}, terminated);
        hogWriteBytes(scratch.disk(), b);
        hog = hogOpen(scratch.path());
        ASSERT_NE(hog, nullptr);
        EXPECT_EQ(hogFileFind(hog, "bin/powers.bin") >= 0, !terminated);
        hogFileDestroy(hog);
        std::string after = hogReadBytes(scratch.disk());
        EXPECT_EQ(hogGet32(after, 24), terminated ? 0u : 12u);
        if (terminated) {
            EXPECT_EQ(after.substr(24, 1024), std::string(1024, '\0')) << "erased, terminator too";
        }
    }
    // The pruning that follows the replayed delete leaves the others intact, and a second open
    // finds no journal.
    HogState expected = stateOfFiles(kFiles);
    expected.erase("bin/powers.bin");
    EXPECT_EQ(reopened(scratch.path()), expected);

    // A move record: only the offset is rewritten (the data was copied before the record).
    std::string b = good;
    uint64_t to = b.size();
    b += b.substr(zetaRecord.offset, zetaRecord.size);
    std::string moved = b;
    std::memset(&moved[zetaRecord.offset], '#', zetaRecord.size);   // the old place may be reused
    putJournal(moved, {kHogJournalMove, 0, static_cast<uint32_t>(zeta), zetaRecord.size,
                       static_cast<uint32_t>(zetaRecord.offset), 0, static_cast<uint32_t>(to), 0}, true);
    hogWriteBytes(scratch.disk(), moved);
    EXPECT_EQ(reopened(scratch.path()), stateOfFiles(kFiles));

    // A record naming a slot outside the list is damage, not a write far into the file.
    b = good;
    putJournal(b, {kHogJournalDelete, 100000, kHogNoId}, true);
    hogWriteBytes(scratch.disk(), b);
    HogOpenError error{};
    EXPECT_EQ(hogOpen(scratch.path(), &error), nullptr);
    EXPECT_STREQ(error.message, "Failed to recover from op journal");
    EXPECT_EQ(hogReadBytes(scratch.disk()).size(), good.size());
    b = good;
    putJournal(b, {77}, true);
    hogWriteBytes(scratch.disk(), b);
    EXPECT_EQ(hogOpen(scratch.path(), &error), nullptr);
    EXPECT_STREQ(error.message, "Invalid item in journal");
    EXPECT_EQ(error.number, 77);

    // A file-list resize whose new EA list does not follow the new file list stops the replay
    // with the resize step's own message, before anything is written.
    b = good;
    putJournal(b, {kHogJournalFileListResize, layout.fileListSize + 32, layout.eaList, layout.eaListSize,
                   layout.eaList, layout.eaListSize, 0}, true);
    hogWriteBytes(scratch.disk(), b);
    EXPECT_EQ(hogOpen(scratch.path(), &error), nullptr);
    EXPECT_STREQ(error.message, "Inconsistent operation data ");
    EXPECT_EQ(error.number, 0);
    EXPECT_EQ(hogReadBytes(scratch.disk()), b);
}

struct Repair {
    HogScratch scratch;
    std::string good;
    int alpha = -1, bin = -1, zeta = -1;
    Repair() {
        // Two files share one header-data entry: ".anm" files carry their leading block.
        std::string anm = std::string("\x08\0\0\0", 4) + "headblok" + textOf(200, 'h');
        EXPECT_TRUE(hogMake(scratch.path(), {{"a/one.anm", anm}, {"a/two.anm", anm}, {"bin/powers.bin", "pw"},
                                             {"menus/zeta.ms", "zz"}}));
        good = hogReadBytes(scratch.disk());
        HogFile* hog = hogOpen(scratch.path());
        alpha = hogFileFind(hog, "a/one.anm");
        bin = hogFileFind(hog, "a/two.anm");
        zeta = hogFileFind(hog, "menus/zeta.ms");
        hogFileDestroy(hog);
    }
};

TEST(HogRepair, AFileWithoutItsNameIsPrunedAndASharedHeaderEntryStaysForTheOther) {
    Repair r;
    std::string b = r.good;
    HogLayout l(b);
    uint32_t oneEA = hogGet32(b, l.record(r.alpha) + 28);
    uint32_t twoEA = hogGet32(b, l.record(r.bin) + 28);
    // Make the second file's EA name the first one's header data, then break the first's name.
    hogPut32(b, l.ea(twoEA) + 4, hogGet32(b, l.ea(oneEA) + 4));
    hogPut32(b, l.ea(oneEA), 9999);
    hogWriteBytes(r.scratch.disk(), b);
    HogFile* hog = hogOpen(r.scratch.path());
    ASSERT_NE(hog, nullptr);
    EXPECT_EQ(hogFileGetNumUsedFiles(hog), 4);
    int two = hogFileFind(hog, "a/two.anm");
    ASSERT_GE(two, 0);
    uint32_t length = 0;
    const uint8_t* head = hogFileGetHeaderData(hog, two, &length);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head) + 4, 8), "headblok");
    hogFileDestroy(hog);
    // The repair was written: the next open has nothing left to prune and the same files.
    HogState once = reopened(r.scratch.path());
    EXPECT_EQ(once.size(), 3u);
    EXPECT_EQ(reopened(r.scratch.path()), once);
}

TEST(HogRepair, AFileWithInlineHeaderDataHasNoNameAndItsEAIsFreed) {
    Repair r;
    std::string b = r.good;
    HogLayout l(b);
    hogPut64(b, l.record(r.zeta) + 24, 0x1122334455667788ULL);
    hogWriteBytes(r.scratch.disk(), b);
    HogFile* hog = hogOpen(r.scratch.path());
    ASSERT_NE(hog, nullptr);
    char expected[32];
    std::snprintf(expected, sizeof expected, "autofiles/%08d.dat", r.zeta);
    EXPECT_STREQ(hogFileGetFileName(hog, r.zeta), expected);
    EXPECT_EQ(hogFileGetLogicalSize(hog, r.zeta), 2u);
    EXPECT_EQ(hogFileGetNumUsedEAs(hog), 4);   // its EA went as unused
    hogFileDestroy(hog);
}

// A read-only archive needing repair used to queue the deletes and die on their writes. The
// archive is opened in a child that cannot write it (one without root's rights when the tests
// run as root).
TEST(HogRepair, AReadOnlyArchiveIsRepairedInMemoryOnly) {
    Repair r;
    std::string b = r.good;
    HogLayout l(b);
    hogPut32(b, l.ea(hogGet32(b, l.record(r.alpha) + 28)), 9999);
    uint32_t eaId = hogGet32(b, l.record(r.zeta) + 28);
    putJournal(b, {kHogJournalDelete, static_cast<uint32_t>(r.zeta), eaId}, true);
    hogWriteBytes(r.scratch.disk(), b);
    ASSERT_EQ(chmod(r.scratch.disk().c_str(), 0444), 0);
    ASSERT_EQ(chmod(r.scratch.dir.path().c_str(), 0755), 0);
    vtrtest::ProcessResult result = vtrtest::runChild([&] {
        // The unprivileged child's own runtime folder, gone when it ends.
        struct Runtime {
            char path[32] = "/tmp/hogro-XXXXXX";
            bool made = false;
            ~Runtime() {
                std::error_code ignored;
                if (made) std::filesystem::remove_all(path, ignored);
            }
        } runtime;
        if (geteuid() == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
            if (!(runtime.made = mkdtemp(runtime.path) != nullptr)) return 11;
            setenv("XDG_RUNTIME_DIR", runtime.path, 1);
        }
        HogFile* hog = hogOpen(r.scratch.path());
        if (!hog) return 2;
        int bad = 0;
        bad |= hogFileFind(hog, "a/one.anm") != -1;       // pruned
        bad |= (hogFileFind(hog, "menus/zeta.ms") != -1) << 1;   // replayed
        bad |= (hogFileFind(hog, "a/two.anm") < 0) << 2;
        bad |= (hogFileModifyDelete(hog, hogFileFind(hog, "a/two.anm")) != kHogErrReadOnly) << 3;
        bad |= (hogFileModifyAdd(hog, "new.txt", bytes("x"), 1, 1, nullptr, 0, 0, nullptr) != kHogErrReadOnly) << 4;
        hogFileDestroy(hog);
        return bad ? 20 + bad : 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(hogReadBytes(r.scratch.disk()), b);
    chmod(r.scratch.disk().c_str(), 0644);
}

TEST(HogChange, EveryKindOfChangeIsSeenAfterReopening) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogState expected = stateOfFiles(kFiles);
    HogFile* hog = hogOpen(scratch.path());
    ASSERT_NE(hog, nullptr);

    std::string added = textOf(900, 'n');
    EXPECT_EQ(hogFileModifyAdd(hog, "new/file.txt", bytes(added), 900, 555, nullptr, 0, 0, nullptr), 0);
    expected["new/file.txt"] = {added, 555, vtrtest::hogMd5Word(added)};
    // Readable at once: readers wait for the file's queued writes.
    uint32_t n = 0;
    uint8_t* back = hogFileExtract(hog, hogFileFind(hog, "new/file.txt"), &n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), n), added);
    std::free(back);

    int bin = hogFileFind(hog, "bin/powers.bin");
    std::string rewritten = textOf(3100, 'r');
    EXPECT_EQ(hogFileModifyUpdate(hog, bin, bytes(rewritten), 3100, 777, true), 0);
    EXPECT_EQ(hogFileFind(hog, "bin/powers.bin"), bin);
    expected["bin/powers.bin"] = {rewritten, 777, vtrtest::hogMd5Word(rewritten)};

    std::string replaced = textOf(8000, 'q');
    EXPECT_EQ(hogFileModifyUpdateNamed(hog, "texts/alpha.txt", bytes(replaced), 8000, 888), 0);
    expected["texts/alpha.txt"] = {replaced, 888, vtrtest::hogMd5Word(replaced)};

    EXPECT_EQ(hogFileModifyUpdateTimestamp(hog, hogFileFind(hog, "menus/zeta.ms"), 999), 0);
    expected["menus/zeta.ms"].timestamp = 999;

    int zeta = hogFileFind(hog, "menus/zeta.ms");
    HogFileRecord before{}, after{};
    hogFileGetRecord(hog, zeta, &before);
    EXPECT_EQ(hogFileModifyMove(hog, zeta, hogFileGetArchiveSize(hog) + 100), 0);
    hogFileGetRecord(hog, zeta, &after);
    EXPECT_GE(after.offset, before.offset + 100);

    EXPECT_EQ(hogFileModifyUpdateNamed(hog, "empty.txt", nullptr, 0, 0), 0);
    expected.erase("empty.txt");
    EXPECT_EQ(hogFileModifyDelete(hog, -1), -1);
    EXPECT_EQ(hogFileModifyUpdateNamed(hog, "absent.txt", nullptr, 0, 0), 0);

    // A replacement under another name: the new entry is added, then the old file goes.
    std::string renamed = textOf(1200, 'o');
    NewPigEntry entry{};
    entry.name = "texts/omega.txt";
    entry.data = bytes(renamed);
    entry.size = 1200;
    entry.timestamp = 1111;
    EXPECT_EQ(hogFileModifyReplace(hog, hogFileFind(hog, "bin/powers.bin"), &entry), 0);
    expected.erase("bin/powers.bin");
    expected["texts/omega.txt"] = {renamed, 1111, vtrtest::hogMd5Word(renamed)};

    EXPECT_EQ(hogFileWaitForPendingMods(hog), 0);
    EXPECT_EQ(hogStateOf(hog), expected);
    hogFileDestroy(hog);
    EXPECT_EQ(reopened(scratch.path()), expected);
}

// No data has a digest too: an add without a digest and an in-place update record the MD5 of
// nothing, while an entry keeps the all-zero digest it was prepared with.
TEST(HogChange, EmptyDataIsRecordedWithTheDigestOfNothing) {
    constexpr uint32_t kMd5OfNothing = 0xD98C1DD4;
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    ASSERT_NE(hog, nullptr);
    EXPECT_EQ(hogFileGetFileChecksum(hog, hogFileFind(hog, "empty.txt")), 0u);
    EXPECT_EQ(hogFileModifyAdd(hog, "added.txt", nullptr, 0, 10, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(hogFileModifyUpdate(hog, hogFileFind(hog, "menus/zeta.ms"), nullptr, 0, 20, true), 0);
    NewPigEntry entry{};
    entry.name = "entry.txt";
    entry.data = bytes("");
    entry.timestamp = 30;
    EXPECT_EQ(hogFileModifyAddEntry(&entry, hog), 0);
    EXPECT_EQ(hogFileWaitForPendingMods(hog), 0);
    struct Case {
        const char* name;
        uint32_t checksum;
    };
    const Case cases[] = {{"added.txt", kMd5OfNothing}, {"menus/zeta.ms", kMd5OfNothing}, {"entry.txt", 0}};
    for (const Case& c : cases) EXPECT_EQ(hogFileGetFileChecksum(hog, hogFileFind(hog, c.name)), c.checksum) << c.name;
    hogFileDestroy(hog);
    HogState after = reopened(scratch.path());
    for (const Case& c : cases) {
        EXPECT_EQ(after[c.name].content, "") << c.name;
        EXPECT_EQ(after[c.name].checksum, c.checksum) << c.name;
    }
}

// An in-place update kept the unpacked size of a compressed file: its raw bytes were then
// inflated.
TEST(HogChange, AnInPlaceUpdateOfACompressedFileIsRefused) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    int alpha = hogFileFind(hog, "texts/alpha.txt");
    ASSERT_TRUE(hogFileIsZipped(hog, alpha));
    EXPECT_EQ(hogFileModifyUpdate(hog, alpha, bytes("raw"), 3, 1, true), kHogErrPackedInPlace);
    hogFileDestroy(hog);
    EXPECT_EQ(reopened(scratch.path()), stateOfFiles(kFiles));
}

// The pig layer's unpack cache keeps a large packed file read in parts; a file that takes over
// its slot with the same size must not be served the old bytes from there.
TEST(HogChange, AFileInTheSlotOfAnotherOfTheSameSizeIsNotReadFromTheUnpackCache) {
    HogScratch scratch;
    const std::string first = textOf(300000, 'f'), second = textOf(300000, 's');
    ASSERT_TRUE(hogMake(scratch.path(), {{"big.txt", first, 1, true}}));
    HogFile* hog = hogOpen(scratch.path());
    int index = hogFileFind(hog, "big.txt");
    char part[16] = {};
    ASSERT_EQ(hogFileReadEntry(hog, index, part, 200000, 15), 15u);
    EXPECT_EQ(std::string(part), first.substr(200000, 15));
    ASSERT_EQ(hogFileModifyDelete(hog, index), 0);
    NewPigEntry entry{};
    entry.name = "other.txt";
    entry.timestamp = 2;
    entry.data = bytes(second);
    entry.size = static_cast<uint32_t>(second.size());
    ASSERT_EQ(hogFileModifyAddEntry(&entry, hog), 0);
    std::free(entry.data);
    int other = hogFileFind(hog, "other.txt");
    ASSERT_EQ(other, index);
    ASSERT_TRUE(hogFileIsZipped(hog, other));
    ASSERT_EQ(hogFileReadEntry(hog, other, part, 200000, 15), 15u);
    EXPECT_EQ(std::string(part), second.substr(200000, 15));
    hogFileDestroy(hog);
}

TEST(HogChange, DeletingTheLastFileTruncatesDeletingOneInTheMiddleDoesNot) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), {{"a.txt", textOf(100, 'a')}, {"b.txt", textOf(100, 'b')}}));
    HogFile* hog = hogOpen(scratch.path());
    // An added file goes to the end, after the name list.
    ASSERT_EQ(hogFileModifyAdd(hog, "c.txt", bytes(textOf(100, 'c')), 100, 1, nullptr, 0, 0, nullptr), 0);
    hogFileWaitForPendingMods(hog);
    int64_t full = fileSize64(scratch.path().c_str());
    HogFileRecord c{};
    hogFileGetRecord(hog, hogFileFind(hog, "c.txt"), &c);
    ASSERT_EQ(static_cast<int64_t>(c.offset + c.size), full);

    EXPECT_EQ(hogFileModifyDelete(hog, hogFileFind(hog, "a.txt")), 0);
    hogFileWaitForPendingMods(hog);
    EXPECT_EQ(fileSize64(scratch.path().c_str()), full);
    EXPECT_EQ(hogFileModifyDelete(hog, hogFileFind(hog, "c.txt")), 0);
    hogFileWaitForPendingMods(hog);
    EXPECT_EQ(fileSize64(scratch.path().c_str()), static_cast<int64_t>(c.offset));
    EXPECT_EQ(hogFileGetDataEnd(hog), c.offset);
    hogFileDestroy(hog);
    HogState s = reopened(scratch.path());
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s.count("b.txt"), 1u);
}

TEST(HogChange, ASizeZeroAddWritesNoDataButBothRecords) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    int64_t size = fileSize64(scratch.path().c_str());
    EXPECT_EQ(hogFileModifyAdd(hog, "zero.bin", nullptr, 0, 42, nullptr, 0, 0, nullptr), 0);
    hogFileWaitForPendingMods(hog);
    HogFileRecord r{};
    ASSERT_TRUE(hogFileGetRecord(hog, hogFileFind(hog, "zero.bin"), &r));
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(fileSize64(scratch.path().c_str()), size);
    hogFileDestroy(hog);
    HogState s = reopened(scratch.path());
    ASSERT_EQ(s.count("zero.bin"), 1u);
    EXPECT_EQ(s["zero.bin"].timestamp, 42u);
    EXPECT_EQ(s["zero.bin"].content, "");
}

std::atomic<int> g_syncs{0};

// An add syncs twice: its data with the name list bytes and its EA record, then the file record
// that makes it visible; until the archive thread has written it, its bytes count against the
// threaded copy's memory budget.
TEST(HogChange, AnAddSyncsTwiceAndCountsInFlightUntilWritten) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    uint64_t before = tfcInFlight();
    g_syncs = 0;
    hogSetWriteHook([](HogWriteEvent event, const char*, uint64_t, const void*, size_t) {
        if (event == kHogWriteFlush) ++g_syncs;
    });
    std::string text = textOf(3000, 'q');
    auto* data = static_cast<uint8_t*>(std::malloc(text.size()));
    std::memcpy(data, text.data(), text.size());
    tfcDiskWriteLock();   // holds the archive thread before its data write
    EXPECT_EQ(hogFileModifyAdd(hog, "queued.bin", data, 3000, 43, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(tfcInFlight(), before + 3000);
    tfcDiskWriteUnlock();
    EXPECT_EQ(hogFileWaitForPendingMods(hog), 0);
    EXPECT_EQ(tfcInFlight(), before);
    EXPECT_EQ(g_syncs.load(), 2);
    hogSetWriteHook(nullptr);
    hogFileDestroy(hog);
    HogState s = reopened(scratch.path());
    ASSERT_EQ(s.count("queued.bin"), 1u);
    EXPECT_EQ(s["queued.bin"].content, text);
}

// Once an archive is busy its thread gathers changes for up to half a second while nobody waits;
// a caller that starts waiting ends that pause at once.
TEST(HogChange, AWaiterEndsTheArchiveThreadsBatchingPause) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    for (int i = 0; i < 4; ++i) {   // the change count passes the batching floor
        EXPECT_EQ(hogFileModifyUpdateTimestamp(hog, hogFileFind(hog, "empty.txt"), 500 + i), 0);
        hogFileWaitForPendingMods(hog);
    }
    // The thread is in its half-second pause when the wait starts: a waiter must end it, not
    // sit it out. The bound leaves room for the write itself on a busy machine.
    std::vector<std::chrono::steady_clock::duration> waits;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hogFileModifyUpdateTimestamp(hog, hogFileFind(hog, "empty.txt"), 600 + i), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(hogFileWaitForPendingMods(hog), 0);
        waits.push_back(std::chrono::steady_clock::now() - start);
    }
    std::sort(waits.begin(), waits.end());
    EXPECT_LT(waits[2], std::chrono::milliseconds(200));
    hogFileDestroy(hog);
}

TEST(HogChange, AFullDataListJournalRewritesTheNameListInstead) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), kFiles));
    HogFile* hog = hogOpen(scratch.path());
    HogState expected = stateOfFiles(kFiles);
    int dl = hogFileFind(hog, kHogDataListName);
    HogFileRecord first{};
    hogFileGetRecord(hog, dl, &first);
    uint64_t dlJournal = hogDLJournalOffset(hog);
    bool flushed = false;
    uint32_t lastUsed = 0;
    for (int i = 0; i < 80 && !flushed; ++i) {
        std::string name = "a/rather/long/folder/" + std::string(90, 'n') + std::to_string(i) + ".txt";
        ASSERT_EQ(hogFileModifyAdd(hog, name.c_str(), bytes(name), static_cast<uint32_t>(name.size()), 7, nullptr, 0, 0,
                                   nullptr),
                  0);
        expected[name] = {name, 7, vtrtest::hogMd5Word(name)};
        hogFileWaitForPendingMods(hog);
        std::string raw = hogReadBytes(scratch.disk());
        uint32_t used = hogGet32(raw, dlJournal + 4);
        ASSERT_LT(used + 12, kHogDLJournalSize);
        flushed = used < lastUsed;
        lastUsed = used;
    }
    EXPECT_TRUE(flushed);
    HogFileRecord now{};
    hogFileGetRecord(hog, dl, &now);
    EXPECT_NE(now.offset, first.offset);
    EXPECT_GT(now.size, first.size);
    hogFileDestroy(hog);
    EXPECT_EQ(reopened(scratch.path()), expected);
}

TEST(HogChange, AddingToAFullListGrowsItAndMovesTheFilesInTheWay) {
    HogScratch scratch;
    std::vector<HogFixtureFile> files;
    for (int i = 0; i < 9; ++i) files.push_back({"f" + std::to_string(i) + ".txt", textOf(300 + i, char('a' + i))});
    ASSERT_TRUE(hogMake(scratch.path(), files));
    HogState expected = stateOfFiles(files);
    HogFile* hog = hogOpen(scratch.path());
    ASSERT_EQ(hogFileGetNumFiles(hog), 12);   // 10 and 2 free
    for (int i = 0; i < 2; ++i) {
        std::string name = "fill" + std::to_string(i) + ".txt";
        ASSERT_EQ(hogFileModifyAdd(hog, name.c_str(), bytes(name), 9, 3, nullptr, 0, 0, nullptr), 0);
        expected[name] = {name.substr(0, 9), 3, vtrtest::hogMd5Word(name.substr(0, 9))};
    }
    EXPECT_EQ(hogFileGetNumFiles(hog), 12);
    uint64_t dataStart = hogDataOffset(hog);
    ASSERT_EQ(hogFileModifyAdd(hog, "grown.txt", bytes("grown"), 5, 4, nullptr, 0, 0, nullptr), 0);
    expected["grown.txt"] = {"grown", 4, vtrtest::hogMd5Word("grown")};
    EXPECT_EQ(hogFileGetNumFiles(hog), 28);   // 12 + 16
    EXPECT_GT(hogDataOffset(hog), dataStart);
    for (int i = 0; i < hogFileGetNumFiles(hog); ++i) {
        HogFileRecord r{};
        if (hogFileGetRecord(hog, i, &r) && r.size) {
            EXPECT_GE(r.offset, hogDataOffset(hog)) << i;
        }
    }
    EXPECT_EQ(hogFileWaitForPendingMods(hog), 0);
    EXPECT_EQ(hogStateOf(hog), expected);
    hogFileDestroy(hog);
    EXPECT_EQ(reopened(scratch.path()), expected);
    const std::string raw = hogReadBytes(scratch.disk());
    EXPECT_EQ(hogGet32(raw, 8), 28u * 32u);
}

TEST(HogChange, AnArchiveMadeMissingOrEmptyIsCreatedAndAnEmptyOneGrowsOnItsFirstAdd) {
    HogScratch scratch;
    bool created = false;
    HogFile* hog = hogFileReadOrCreate(scratch.path().c_str(), &created);
    ASSERT_NE(hog, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(hogFileGetNumUsedFiles(hog), 1);   // the name list alone
    for (int i = 0; i < 3; ++i) {
        std::string name = "x" + std::to_string(i);
        EXPECT_EQ(hogFileModifyAdd(hog, name.c_str(), bytes(name), 2, 1, nullptr, 0, 0, nullptr), 0);
    }
    hogFileDestroy(hog);
    hog = hogFileReadOrCreate(scratch.path().c_str(), &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(hogFileGetNumUsedFiles(hog), 4);
    hogFileDestroy(hog);
}

// A new archive written in place was left broken by a short write: it now goes to a temporary
// file that replaces the target only when complete. The child's file-size limit cuts the write.
TEST(HogChange, ANewArchiveThatCannotBeWrittenLeavesTheOldOneInPlace) {
    HogScratch scratch;
    ASSERT_TRUE(hogMake(scratch.path(), {{"small.txt", "x"}}));
    const std::string before = hogReadBytes(scratch.disk());
    vtrtest::ProcessResult result = vtrtest::runChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit{8192, 8192};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        return hogMake(scratch.path(), {{"big.txt", textOf(50000, 'g')}}) ? 1 : 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(hogReadBytes(scratch.disk()), before);
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(scratch.dir.path())) leftovers += e.path().filename() != "test.hogg";
    EXPECT_EQ(leftovers, 0);
}

// A creation killed while it wrote left ".test.hogg.XXXXXX" beside the archive for good. The
// child dies of the file-size limit's signal in the middle of its write; the leftover is made
// old enough to count as a dead writer's, and the next creation or open for writing removes it.
TEST(HogChange, AKilledCreationsTemporaryFileGoesWithTheNextCreationOrWritingOpen) {
    for (bool byCreation : {true, false}) {
        SCOPED_TRACE(byCreation);
        HogScratch scratch;
        ASSERT_TRUE(hogMake(scratch.path(), {{"small.txt", "x"}}));
        vtrtest::ProcessResult result = vtrtest::runChild([&] {
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit{8192, 8192};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
            hogMake(scratch.path(), {{"big.txt", textOf(50000, 'g')}});
            return 11;
        });
        ASSERT_EQ(result.exitCode, 128 + SIGXFSZ) << result.err;
        auto leftovers = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(scratch.dir.path()))
                if (e.path().filename() != "test.hogg") names.push_back(e.path().string());
            return names;
        };
        std::vector<std::string> left = leftovers();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(std::filesystem::path(left[0]).filename().string().rfind(".test.hogg.", 0), 0u);
        std::filesystem::last_write_time(left[0], std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
        if (byCreation) {
            ASSERT_TRUE(hogMake(scratch.path(), {{"again.txt", "y"}}));
        } else {
            HogFile* hog = hogOpen(scratch.path());
            ASSERT_NE(hog, nullptr);
            hogFileDestroy(hog);
        }
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST(HogPigSet, HogsAmongThePigsAreReadThroughTheHogModule) {
    HogScratch scratch;
    hogInit();
    ASSERT_TRUE(hogMake(scratch.path("really_a_hog.pigg"), kFiles));
    PigFile* pig = PigFileCreate();
    PigArchiveError error{};
    ASSERT_EQ(PigFileReadChecked(pig, "./really_a_hog.pigg", &error), 0) << error.message;
    EXPECT_EQ(PigFileGetNumFiles(pig), 6);
    int bin = PigFileFindIndex(pig, "bin/powers.bin");
    ASSERT_GE(bin, 0);
    uint32_t size = 0;
    uint8_t* data = PigFileExtract(pig, "bin/powers.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), kFiles[1].content);
    std::free(data);
    PigFileDestroy(pig);
    std::free(pig);

    // A damaged hog is an error of the pig set, not the end of the program.
    std::string b = hogReadBytes(scratch.disk("really_a_hog.pigg"));
    hogPut16(b, 4, 3);
    hogWriteBytes(scratch.disk("really_a_hog.pigg"), b);
    pig = PigFileCreate();
    EXPECT_NE(PigFileReadChecked(pig, "./really_a_hog.pigg", &error), 0);
    PigFileDestroy(pig);
    std::free(pig);
}

}  // namespace
