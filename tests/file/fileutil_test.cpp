// File utilities: walks over every data folder and archive, exclusive access, canonical paths
// and newest change times.
#include "file/fileutil.h"

#include "file/gamefolder.h"
#include "file/memarchive.h"
#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vtrtest::GameFolder;
using FileUtil = GameFolder;

// One entry as the callback saw it. Equality covers all three members, so a whole walk can be
// compared with an expected list, order included.
struct Seen {
    std::string folder, name;
    bool isFolder;
    bool operator==(const Seen& o) const { return folder == o.folder && name == o.name && isFolder == o.isFolder; }
};
// The scan callback has no parameter for caller data, so its results and its answer travel through
// these two globals.
std::vector<Seen> g_seen;
int g_result = kFileScanDescend;

// Bit 0x10 of the attributes marks a folder. The answer is whatever scan() stored, so one callback
// serves the descend, pass-over and stop cases.
int record(const char* folder, FileScanData* data) {
    g_seen.push_back({folder, data->name, (data->attributes & 0x10) != 0});
    return g_result;
}

// Clears the list and sets the answer before walking, so results of an earlier scan don't leak in.
// The list is returned by copy and stays valid when the next scan clears the global.
std::vector<Seen> scan(const char* folder, int result = kFileScanDescend) {
    g_seen.clear();
    g_result = result;
    fileScanAllDataDirs(folder, &record);
    return g_seen;
}

TEST_F(FileUtil, ScansWalkTheTreeWithArchiveEntries) {
    vtrtest::MemArchives archives;
    archives.add("./piggs/a.pigg", {{"defs/packed.def", "p", 1}});
    put("data/defs/a.def", "a");
    put("piggs/defs/a.def", "a2");
    put("data/defs/sub/b.def", "b");
    put("data/defs/d_dev/c.def", "c");
    start();
    // The surrounding slashes test the folder spelling: entries come back under "/defs", without
    // the trailing one.
    std::vector<Seen> got = scan("/defs/");
    // Two copies of a.def give one entry, the archive's packed.def is sorted in among the loose
    // names, and d_dev is left out.
    EXPECT_EQ(got, (std::vector<Seen>{{"/defs", "a.def", false},
                                      {"/defs", "packed.def", false},
                                      {"/defs", "sub", true},
                                      {"/defs/sub", "b.def", false}}));
    // A folder not descended into is passed over; a stop ends the walk.
    EXPECT_EQ(scan("defs", 0).size(), 3u);
    // The entry is recorded before its answer is acted on, so a stop on the first one still leaves
    // one in the list. With 0, the two files and "sub" are reported but not sub/b.def, hence 3.
    EXPECT_EQ(scan("defs", kFileScanStop).size(), 1u);
    EXPECT_TRUE(scan("nowhere").empty());
}

// Only fileDataDirInit() runs here, not start(), so the walk reads the disk folders one after
// another and has to drop repeated names itself: three files, two names.
TEST_F(FileUtil, ScansWithoutATreeReportEachFileOnceFromTheFirstFolder) {
    put("piggs/defs/a.def", "from piggs");
    put("data/defs/a.def", "from data");
    put("data/defs/b.def", "b");
    fileDataDirInit();
    std::vector<Seen> got = scan("defs");
    EXPECT_EQ(got.size(), 2u);
    bool fromPiggs = false;
    // Searches the list instead of indexing it, because the order of entries within a disk folder
    // is not fixed.
    for (const Seen& s : got) fromPiggs = fromPiggs || (s.name == "a.def" && s.folder == "./piggs/defs");
    EXPECT_TRUE(fromPiggs);
    // A disk folder is walked as it is.
    got = scan("./data/defs");
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].folder, "./data/defs");
}

TEST_F(FileUtil, WaitingForExclusiveAccess) {
    put("data/edited.txt", "e");
    start();
    auto started = std::chrono::steady_clock::now();
    // The upper end of the wait is left unchecked, since a sleep may last longer than asked.
    EXPECT_EQ(fileWaitForExclusiveAccess("missing.txt"), 0);   // 17 tries, 16 sleeps of 1 ms
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(16));
    EXPECT_EQ(fileWaitForExclusiveAccess("edited.txt"), 1);
    EXPECT_TRUE(fileCanOpenExclusive("edited.txt"));
    EXPECT_FALSE(fileCanOpenExclusive("missing.txt"));
    // Tells why the latest attempt failed: true after a file that isn't there, false further down
    // where the file exists but is held open.
    EXPECT_TRUE(fileExclusiveMissing());

    // An editor still writing it: the wait ends when the editor closes the file...
    FileWrapper* editor = x_fopen("./data/edited.txt", "ab");
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(fileCanOpenExclusive("edited.txt"));
    EXPECT_FALSE(fileExclusiveMissing());
    // The pointer is captured by value, and this thread does the closing. Its 20 ms delay has to
    // stay below the default timeout for the wait to succeed.
    std::thread closer([editor] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        x_fclose(editor);
    });
    EXPECT_EQ(fileWaitForExclusiveAccess("edited.txt"), 1);
    // Joining before the file is opened again keeps the two editors apart; a thread destroyed
    // while still joinable would end the program.
    closer.join();
    // ... and gives up after the timeout when it never does.
    editor = x_fopen("./data/edited.txt", "ab");
    // The setter hands back the old timeout, which is put back below so that later tests wait as
    // usual. A short 30 ms keeps the failing wait brief.
    int previous = fileSetExclusiveAccessTimeout(30);
    EXPECT_EQ(previous, kExclusiveDefaultTimeoutMs);
    EXPECT_EQ(fileWaitForExclusiveAccess("edited.txt"), 0);
    fileSetExclusiveAccessTimeout(previous);
    x_fclose(editor);
}

// Existing components take the spelling found on disk. In the cut case, "Data/Texts" needs 11
// bytes with its terminator and fits into 12, while adding "/Menu.ms" would not.
TEST_F(FileUtil, CanonicalPathsTakeTheDiskSpelling) {
    put("Data/Texts/Menu.ms", "m");
    char out[256];
    // A leading "./" is kept, an inner one is dropped and backslashes become slashes.
    EXPECT_STREQ(fileGetCanonicalPath("./data\\texts/./MENU.MS", out, sizeof out), "./Data/Texts/Menu.ms");
    // From the first component that doesn't exist, the caller's spelling is kept.
    EXPECT_STREQ(fileGetCanonicalPath("DATA/texts/New/file.txt", out, sizeof out), "Data/Texts/New/file.txt");
    EXPECT_STREQ(fileGetCanonicalPath("data/texts/", out, sizeof out), "Data/Texts");
    std::string absolute = "/" + dir.path() + "/DATA/texts";
    EXPECT_EQ(std::string(fileGetCanonicalPath(absolute.c_str(), out, sizeof out)), "/" + dir.path() + "/Data/Texts");
    // Whole components only when the result is cut.
    EXPECT_STREQ(fileGetCanonicalPath("data/texts/menu.ms", out, 12), "Data/Texts");
}

// The last argument of put() is the file's change time, so the comparisons below work on fixed
// numbers and not on the clock.
TEST_F(FileUtil, NewestTimesAndUpToDateTargets) {
    put("data/src/a.def", "a", 1000);
    put("data/src/b.def", "b", 2000);
    put("data/src/_skip.def", "s", 9000);
    put("data/src/other.txt", "o", 9000);
    put("data/bin/target.bin", "t", 3000);
    start();
    uint32_t newest = 0;
    // Returns the file's time when it raises the running maximum, and 0 otherwise: 1000 beats 0,
    // 2000 beats 1000, then 1000 loses and the maximum stays at 2000.
    EXPECT_EQ(fileCheckNewer("src/a.def", &newest), 1000u);
    EXPECT_EQ(fileCheckNewer("src/b.def", &newest), 2000u);
    EXPECT_EQ(fileCheckNewer("src/a.def", &newest), 0u);
    EXPECT_EQ(newest, 2000u);
    EXPECT_EQ(fileCheckNewer("0", &newest), 0u);
    EXPECT_EQ(fileCheckNewer("", &newest), 0u);
    EXPECT_EQ(fileCheckNewer(nullptr, &newest), 0u);

    // The newest source that counts is b.def at 2000, older than the target's 3000. _skip.def
    // matches the extension at 9000, so the result is true only because it is passed over.
    EXPECT_TRUE(fileIsUpToDate("src", ".def", "bin/target.bin"));
    EXPECT_FALSE(fileIsUpToDate("src", "", "bin/target.bin"));
    // A target that doesn't exist is out of date.
    EXPECT_FALSE(fileIsUpToDate("src", ".def", "bin/none.bin"));
    // With a null folder the second argument names a single file instead of an extension: 2000 is
    // older than 3000, and 9000 below is not.
    EXPECT_TRUE(fileIsUpToDate(nullptr, "src/b.def", "bin/target.bin"));
    EXPECT_FALSE(fileIsUpToDate(nullptr, "src/other.txt", "bin/target.bin"));
    // The file holds "a" with no line end and still counts as one line; a file that can't be found
    // gives 0.
    EXPECT_EQ(fileCountLines("src/a.def"), 1);
    EXPECT_EQ(fileCountLines("none"), 0);
    EXPECT_TRUE(fileIsDiskFile("./data/src/a.def"));
    EXPECT_FALSE(fileIsDiskFile("./data/src"));
    EXPECT_FALSE(fileReconnectDrive("C:/x"));
    EXPECT_STRNE(fileGetCwd(), "");
}

TEST_F(FileUtil, HelperToolsRunWithoutAShell) {
    put("data/log.txt", std::string(1000, 'x'));
    start();
    EXPECT_STREQ(fileUserdumpTool(), "userdump");
    std::string gzip = fileGzipTool();
    // A bare name means that no program was found, so the packing steps are skipped and not
    // failed.
    if (gzip == "gzip") GTEST_SKIP() << "no gzip on this system";
    EXPECT_EQ(fileGzip("./data/log.txt"), 0);
    EXPECT_TRUE(fileIsDiskFile("./data/log.txt.gz"));
    EXPECT_EQ(fileGunzip("./data/log.txt.gz"), 0);
    EXPECT_EQ(vtrtest::readFile(dir.file("data/log.txt")), std::string(1000, 'x'));
    // A missing input gives 0 as well, so the unpacked contents are compared above instead of
    // trusting the return value.
    EXPECT_EQ(fileGunzip("./data/none.gz"), 0);
}

}  // namespace
