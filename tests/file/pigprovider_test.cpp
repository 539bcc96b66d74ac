// The pig set behind the file layer: archives in "piggs" merged into the folder cache by its
// precedence rules and read through the x_ family (kind 3) by game path and by archive path,
// hogs of the set served through the hog reader, archives arriving later, and the idle sweep.
#include "file/pig.h"

#include "file/archiveprovider.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/gamefolder.h"
#include "support/pigwriter.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vtrtest::PigFixtureEntry;
using PigLayer = vtrtest::GameFolder;

// Here each line ends in a carriage return and line feed, and the result is cut to exactly n
// bytes.
std::string textOf(std::size_t n, const char* word) {
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += std::string(word) + " " + std::to_string(i) + "\r\n";
    s.resize(n);
    return s;
}

// One line of each ending: carriage return with line feed, line feed alone, and none at the end of
// the data.
const std::string kLines = "first\r\nsecond\nthird";
const std::string kBig = textOf(150000, "big");      // packed, above the unpack scratch size
const std::string kModel = textOf(5000, "model");

// One entry for each form the layer has to read: stored, packed and large, stored with header
// data, packed with header data, and empty.
std::vector<PigFixtureEntry> sampleEntries() {
    return {
        {"bin/powers.bin", kLines, false, -1},
        {"bin/packed.txt", kBig, true, -1},
        {"geo/model.geo", kModel, false, 100},
        {"geo/packed.anm", kModel, true, 64},
        {"empty.txt", "", false, -1},
    };
}

// Builds the value from the highest byte down: 34 12 00 00 gives 0, 0, 0x12 and then 0x1234. The
// cast to unsigned char keeps bytes of 0x80 and above from being sign-extended.
uint32_t le32At(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return v;
}

// Reads from the handle's current position and cuts the string to what arrived, so reading at the
// end gives an empty string.
std::string readOpen(FileWrapper* f, std::size_t n) {
    std::string out(n, '\0');
    out.resize(x_fread(out.data(), 1, n, f));
    return out;
}

TEST_F(PigLayer, EntriesReadByGamePathAndArchivePath) {
    put("piggs/bin.pigg", vtrtest::buildPig(sampleEntries()));
    start();
    ASSERT_NE(fileArchiveProvider(), nullptr);   // installed by the start-up itself
    EXPECT_EQ(located("bin/powers.bin"), "./piggs/bin.pigg:/bin/powers.bin");
    for (const PigFixtureEntry& e : sampleEntries()) {
        SCOPED_TRACE(e.name);
        // The archive's own path, then ":/", then the entry name. Both spellings must lead to the
        // same bytes.
        std::string archivePath = "./piggs/bin.pigg:/" + e.name;
        EXPECT_EQ(read(e.name.c_str()), e.data);
        EXPECT_EQ(read(archivePath.c_str()), e.data);
        EXPECT_EQ(fileSize(e.name.c_str()), int(e.data.size()));
        EXPECT_EQ(fileExists(e.name.c_str()), 1);
        FileWrapper* f = x_fopen(archivePath.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // The kind shows that the handle reads from the archive and not from a loose file of the
        // same name.
        EXPECT_EQ(f->kind, kFileKindArchive);
        EXPECT_EQ(x_fsize(f), int64_t(e.data.size()));
        x_fclose(f);
    }

    // Lines keep their line feed and lose the carriage return before it.
    FileWrapper* f = fileOpen("bin/powers.bin", "rb");
    ASSERT_NE(f, nullptr);
    char line[32];
    std::vector<std::string> lines;
    while (x_fgets(line, sizeof line, f)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first\n", "second\n", "third"}));
    // The last line has no line feed, so x_fgets ended it at the end of the data and nothing may
    // be left over.
    EXPECT_EQ(x_getc(f), -1);
    x_fclose(f);

    // An empty entry opens at its end.
    f = fileOpen("empty.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(x_getc(f), -1);
    EXPECT_EQ(x_fgets(line, sizeof line, f), nullptr);
    x_fclose(f);

    // Modes that write never open an entry: they go to the disk, where there is no such file.
    EXPECT_EQ(x_fopen("./piggs/bin.pigg:/bin/powers.bin", "r+"), nullptr);
    EXPECT_EQ(fileOpen("bin/nowhere.bin", "rb"), nullptr);
}

// The same steps run on a stored entry with 100 bytes of header data and on a packed one with 64,
// so the ranges fall on both sides of each block's end.
TEST_F(PigLayer, RangesAcrossTheHeaderDataBlockAndClampedSeeks) {
    put("piggs/bin.pigg", vtrtest::buildPig(sampleEntries()));
    start();
    for (const char* name : {"geo/model.geo", "geo/packed.anm"}) {
        SCOPED_TRACE(name);
        FileWrapper* f = fileOpen(name, "rb");
        ASSERT_NE(f, nullptr);
        const int64_t size = int64_t(kModel.size());
        // The steps share one handle and depend on their order. The read at size - 3 ends at 5000,
        // so -100 from there is 4900; reading 30 bytes leaves 4930, which is the size - 70 that
        // the last step expects to keep.
        struct Step {
            int64_t offset;
            int origin;
            int64_t at;     // the position after the seek
            std::size_t n;  // bytes then asked for
        } steps[] = {
            {10, SEEK_SET, 10, 40},          // inside the header data
            {50, SEEK_SET, 50, 40},          // starts inside it, ends beyond it
            {-5, SEEK_SET, 0, 8},            // clamped at the start
            {size + 10, SEEK_SET, size, 8},  // clamped at the end
            {-3, SEEK_END, size - 3, 8},
            {-100, SEEK_CUR, size - 100, 30},
            {7, 99, size - 70, 5},           // another origin keeps the position
        };
        for (const Step& s : steps) {
            // A clamped seek and an unknown origin both report success, so only x_ftell shows
            // where the handle went.
            EXPECT_EQ(x_fseek(f, s.offset, s.origin), 0);
            ASSERT_EQ(x_ftell(f), s.at) << s.offset;
            // At the very end this is 0, and substr at exactly the size is allowed and gives an
            // empty string.
            std::size_t expect = std::min<std::size_t>(s.n, std::size_t(size - s.at));
            EXPECT_EQ(readOpen(f, s.n), kModel.substr(std::size_t(s.at), expect)) << s.offset;
        }
        x_fclose(f);
    }
}

// The archived copy wins when the loose file has the same time or is exactly 3600 seconds older.
// It loses to a loose file that is newer, and also to one only 5 seconds older.
TEST_F(PigLayer, LooseFilesAgainstArchivedCopiesAtStartUp) {
    constexpr uint32_t T = 1500000000;
    struct Case {
        const char* name;
        uint32_t looseTime;
        bool fromArchive;
    } cases[] = {
        {"same.txt", T, true},
        {"hour_older.txt", T - 3600, true},
        {"hour_newer.txt", T + 3600, false},
        {"other.txt", T - 5, false},
        {"much_newer.txt", T + 7200, false},
    };
    std::vector<PigFixtureEntry> entries;
    for (const Case& c : cases) {
        // Every archived copy carries the time T, so the loose file's time is the one thing that
        // differs between cases.
        entries.push_back({c.name, "archived", false, -1, T});
        put(std::string("data/") + c.name, "loose", c.looseTime);
    }
    put("piggs/a.pigg", vtrtest::buildPig(entries));
    start();
    for (const Case& c : cases) EXPECT_EQ(read(c.name), c.fromArchive ? "archived" : "loose") << c.name;
}

TEST_F(PigLayer, AnEntryInSeveralArchivesComesFromTheLastLoaded) {
    // Loaded in name order without regard to case, '_' after the letters: alpha, Zeta, _patch.
    for (const char* name : {"Zeta", "_patch", "alpha"})
        put(std::string("piggs/") + name + ".pigg", vtrtest::buildPig({{"shared.txt", name, false, -1},
                                                                      {std::string(name) + ".txt", name, false, -1}}));
    // The capture must begin before start(), because the duplicate warnings are printed while the
    // archives load.
    testing::internal::CaptureStdout();
    start();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read("shared.txt"), "_patch");
    EXPECT_EQ(located("shared.txt"), "./piggs/_patch.pigg:/shared.txt");
    EXPECT_EQ(read("alpha.txt"), "alpha");
    EXPECT_EQ(read("Zeta.txt"), "Zeta");
    std::size_t first = printed.find("Warning: duplicate file in two pigs: shared.txt\n");
    EXPECT_NE(first, std::string::npos) << printed;
    // Three archives hold shared.txt, so the second and the third each give one warning. The
    // search resumes past the first match to find the other.
    EXPECT_NE(printed.find("Warning: duplicate file in two pigs: shared.txt\n", first + 1), std::string::npos);
    ASSERT_EQ(PigSetGetNumPigs(), 3);
    // Archive numbers follow load order, so number 0 is the first name in the sorted order.
    EXPECT_NE(std::string(PigFileGetPath(PigSetGetPigFile(0))).find("alpha.pigg"), std::string::npos);
}

TEST_F(PigLayer, ThePigSetAskedForFirstStartsTheDataFoldersWithItsArchives) {
    put("piggs/a.pigg", vtrtest::buildPig({{"a.txt", "archived", false, -1}}));
    // start() is left out on purpose: the next call has to bring up the data folders by itself.
    FolderCacheSetMode(kPigModeSemiProduction);
    EXPECT_EQ(PigSetGetNumPigs(), 1);   // before anything asked for the data folders
    EXPECT_EQ(read("a.txt"), "archived");
}

TEST_F(PigLayer, ArchivesComeFromTheDataFolderFirstAndLaterOnesAreAdded) {
    put("data/piggs/inner.pigg", vtrtest::buildPig({{"where.txt", "data/piggs", false, -1}}));
    put("piggs/outer.pigg", vtrtest::buildPig({{"where.txt", "piggs", false, -1}}));
    start();
    EXPECT_EQ(read("where.txt"), "data/piggs");
    // Only inner.pigg is counted. An archive in the outer "piggs" folder is not added once the
    // data folder has its own.
    EXPECT_EQ(PigSetGetNumPigs(), 1);

    put("data/piggs/late.pigg", vtrtest::buildPig({{"late.txt", "arrived", false, -1}}));
    EXPECT_EQ(read("late.txt"), "<none>");
    EXPECT_EQ(fileReloadArchives(), 1);
    EXPECT_EQ(read("late.txt"), "arrived");
    EXPECT_EQ(located("late.txt"), "./data/piggs/late.pigg:/late.txt");
    // Nothing has arrived since the last reload, so no archive is added twice.
    EXPECT_EQ(fileReloadArchives(), 0);
}

// A hog reader standing in for the hog module: two game files and the name list.
struct FakeHog {
    std::string path;
    // The position of "?namelist" matters: isSpecialFile below answers true for index 1 only.
    std::vector<std::pair<std::string, std::string>> entries{{"h/one.bin", "one from the hog"},
                                                             {"?namelist", "names"},
                                                             {"h/two.bin", "two"}};
    void* user = nullptr;
    void (*deleted)(void*, const char*) = nullptr;
    void (*changed)(void*, const char*, uint32_t, uint32_t) = nullptr;
    int mutexTaken = 0;
};
// A global, because the reader's functions are plain function pointers and open receives nothing
// that could lead it to a test's local object.
FakeHog g_hog;

// The HogFile pointer is only a disguised address of g_hog. It is cast back before use and never
// read as a HogFile.
FakeHog* fake(HogFile* hog) { return reinterpret_cast<FakeHog*>(hog); }

// The table is filled by a lambda called on the spot. Its captureless lambdas convert to the
// function pointers, and the table has static storage, so the pointer handed to the pig set stays
// valid.
const PigHogReader kFakeHogReader = [] {
    PigHogReader r{};
    r.open = [](const char* path, int*) {
        g_hog.path = path;
        return reinterpret_cast<HogFile*>(&g_hog);
    };
    // Nothing to free: the hog is the global object.
    r.destroy = [](HogFile*) {};
    r.path = [](HogFile* h) { return fake(h)->path.c_str(); };
    r.numFiles = [](HogFile* h) { return int(fake(h)->entries.size()); };
    r.fileName = [](HogFile* h, int i) {
        return i >= 0 && i < int(fake(h)->entries.size()) ? fake(h)->entries[std::size_t(i)].first.c_str() : nullptr;
    };
    // Either result pointer may be null. A packed size of 0 marks the entry as not packed.
    r.fileSize = [](HogFile* h, int i, uint32_t* size, uint32_t* packed) {
        if (size) *size = uint32_t(fake(h)->entries[std::size_t(i)].second.size());
        if (packed) *packed = 0;
    };
    r.timestamp = [](HogFile*, int) { return 77u; };
    r.checksum = [](HogFile*, int) { return 0u; };
    r.headerData = [](HogFile*, int, uint32_t* length) -> const uint8_t* {
        *length = 0;
        return nullptr;
    };
    r.isSpecialFile = [](HogFile*, int i) { return i == 1; };
    // A linear search for the exact spelling, case included, with -1 for a name that is not there.
    r.find = [](HogFile* h, const char* name) {
        for (std::size_t i = 0; i < fake(h)->entries.size(); ++i)
            if (fake(h)->entries[i].first == name) return int(i);
        return -1;
    };
    // There is no range check, so position + count must stay within the entry.
    r.readEntry = [](HogFile* h, int i, void* buffer, uint32_t position, uint32_t count) {
        std::memcpy(buffer, fake(h)->entries[std::size_t(i)].second.data() + position, count);
        return count;
    };
    // Keeps the handlers so that the test can call them itself. The one in the middle is left
    // unnamed and dropped, as no test uses it.
    r.setCallbacks = [](HogFile* h, void* user, void (*deleted)(void*, const char*),
                        void (*)(void*, const char*, uint32_t, uint32_t),
                        void (*changed)(void*, const char*, uint32_t, uint32_t)) {
        fake(h)->user = user;
        fake(h)->deleted = deleted;
        fake(h)->changed = changed;
    };
    // Only counts the calls. Nothing is locked, which is enough with a single thread.
    r.acquireMutex = [](HogFile* h) { ++fake(h)->mutexTaken; };
    r.releaseMutex = [](HogFile*) {};
    return r;
}();

TEST_F(PigLayer, HogsOfTheSetAreServedThroughTheHogReader) {
    // Starts from a fresh hog, since the test adds an entry and the global would carry it into a
    // repeated run.
    g_hog = FakeHog{};
    pigSetHogReader(&kFakeHogReader);
    // Runs on a failed assertion too, so the reader never stays installed for later tests.
    struct Uninstall {
        ~Uninstall() {
            fileResetForTests();   // the hog goes while its reader is still there
            pigSetHogReader(nullptr);
        }
    } uninstall;
    // The content is not a real hog. The fake open notes the path and never looks at the file.
    put("piggs/h.hogg", "read by the hog reader");
    put("piggs/p.pigg", vtrtest::buildPig({{"p.txt", "pig", false, -1}}));
    start();
    EXPECT_EQ(g_hog.path, "./piggs/h.hogg");
    EXPECT_EQ(read("h/one.bin"), "one from the hog");
    EXPECT_EQ(read("./piggs/h.hogg:/h/two.bin"), "two");
    EXPECT_EQ(read("p.txt"), "pig");
    EXPECT_EQ(fileLastChanged("h/one.bin"), 77u);
    EXPECT_EQ(fileExists("?namelist"), 0);   // the hog's own name list is no game file
    EXPECT_GE(g_hog.mutexTaken, 1);

    // What another process changes in the hog reaches the folder cache through the handlers.
    ASSERT_NE(g_hog.deleted, nullptr);
    ASSERT_NE(g_hog.changed, nullptr);
    // The entry must exist before the handler announces it, because the read that follows looks it
    // up in the hog.
    g_hog.entries.push_back({"h/three.bin", "three"});
    g_hog.changed(g_hog.user, "h/three.bin", 5, 78);
    EXPECT_EQ(read("h/three.bin"), "three");
    // The entry itself stays in g_hog, so the file can only disappear because the layer acted on
    // the notice.
    g_hog.deleted(g_hog.user, "h/one.bin");
    EXPECT_EQ(fileExists("h/one.bin"), 0);
}

std::atomic<int64_t> g_ms{0};
int64_t testCounter() { return g_ms.load(); }

TEST_F(PigLayer, TheLayersIdleSweepReleasesBuffersUntouchedFor300Seconds) {
    std::string stored = textOf(10000, "stored");
    std::string bytes = vtrtest::buildPig({{"stored.txt", stored, false, -1}, {"packed.txt", kBig, true, -1}});
    put("piggs/s.pigg", bytes);
    TimerClock clock{testCounter, 1000, nullptr, nullptr, nullptr};
    timerSetClock(&clock);
    // Declared after the clock and so destroyed before it, which takes the timer off the local
    // object while that still exists.
    struct RestoreClock {
        ~RestoreClock() { timerSetClock(nullptr); }
    } restore;
    g_ms = 0;
    start();
    FileWrapper* f = fileOpen("stored.txt", "rb");
    FileWrapper* packed = fileOpen("packed.txt", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(packed, nullptr);
    ASSERT_EQ(x_getc(f), stored[0]);   // reads a window of the entry into the handle's buffer
    x_fseek(packed, 1000, SEEK_SET);
    ASSERT_EQ(readOpen(packed, 10), kBig.substr(1000, 10));

    // The archive changes under the handle: only a rebuilt buffer can see it.
    const std::size_t at = le32At(bytes, 16 + 16) + 1;
    {
        // Opening for both input and output keeps the existing content. The block closes the
        // stream, so the changed byte is in the file before the next read.
        std::fstream archive(dir.file("piggs/s.pigg"), std::ios::in | std::ios::out | std::ios::binary);
        archive.seekp(std::streamoff(at));
        archive.put('#');
    }
    // Each check reads from the buffer and so restarts its idle time. After the second step 600
    // seconds have passed in all but only 300 since the last use, and the old byte is still seen.
    // 301 is over the limit, and the rebuilt buffer shows '#'.
    struct Step {
        int64_t seconds;
        char expected;
    } steps[] = {{300, stored[1]}, {300, stored[1]}, {301, '#'}};
    for (const Step& s : steps) {
        g_ms += s.seconds * 1000;
        fileCacheFreeIdleNow();
        // x_getc moves the position on, so each step has to go back to byte 1.
        x_fseek(f, 1, SEEK_SET);
        EXPECT_EQ(x_getc(f), s.expected) << s.seconds;
    }
    // The packed entry's buffer went too; the next read unpacks it again.
    x_fseek(packed, 140000, SEEK_SET);
    EXPECT_EQ(readOpen(packed, 10), kBig.substr(140000, 10));
    x_fclose(f);
    x_fclose(packed);
}

}  // namespace
