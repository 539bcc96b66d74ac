// Disk operations: removing, copying, moving, backups, folder listings and checksum files.
#include "file/fileops.h"

#include "file/gamefolder.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using vtrtest::GameFolder;
using FileOps = GameFolder;

// Asks fsStat about the real path instead of the file layer, so the answer does not rest on what
// the layer has listed.
bool onDisk(const vtrtest::TempDir& dir, const std::string& name) {
    FsInfo info{};
    return fsStat(dir.file(name).c_str(), &info);
}

TEST_F(FileOps, RemoveRenameCopyMove) {
    put("data/ro.txt", "read only");
    chmod(dir.file("data/ro.txt").c_str(), 0444);
    start();
    // Removes a read-only file, and finds it although the letter case differs from the name on the
    // disk.
    EXPECT_EQ(fileForceRemove("./data/RO.txt"), 0);
    EXPECT_FALSE(onDisk(dir, "data/ro.txt"));
    EXPECT_EQ(fileForceRemove("./data/none.txt"), -1);

    put("data/a.txt", "a", 1000000);
    // A backup left from earlier must be replaced; if it blocked the rename, the original would
    // stay in place.
    put("data/a.txt.bak", "old backup");
    EXPECT_EQ(fileRenameToBak("./data/a.txt"), 0);
    EXPECT_EQ(vtrtest::readFile(dir.file("data/a.txt.bak")), "a");
    EXPECT_FALSE(onDisk(dir, "data/a.txt"));

    // A copy keeps the times and the read-only state, and replaces a read-only target.
    put("data/target.txt", "old target");
    chmod(dir.file("data/target.txt").c_str(), 0444);
    chmod(dir.file("data/a.txt.bak").c_str(), 0444);
    EXPECT_EQ(fileCopy("./data/a.txt.bak", "./data/target.txt"), 0);
    EXPECT_EQ(vtrtest::readFile(dir.file("data/target.txt")), "a");
    FsInfo info{};
    ASSERT_TRUE(fsStat(dir.file("data/target.txt").c_str(), &info));
    EXPECT_EQ(info.modifyTime, 1000000);
    EXPECT_FALSE(info.userWritable);
    // A failed copy returns 1 and leaves no empty target behind. fileForceRemove reports failure
    // with -1, so callers should test for nonzero.
    EXPECT_EQ(fileCopy("./data/none.txt", "./data/x.txt"), 1);
    EXPECT_FALSE(onDisk(dir, "data/x.txt"));

    EXPECT_EQ(fileMoveCmd("./data/target.txt", "./data/moved.txt"), 0);
    EXPECT_EQ(vtrtest::readFile(dir.file("data/moved.txt")), "a");
    EXPECT_EQ(fileMoveCmd("./data/none.txt", "./data/x.txt"), 1);

    put("data/tree/sub/f.txt", "f");
    EXPECT_EQ(fileShellDelete("./data/tree"), 0);
    EXPECT_FALSE(onDisk(dir, "data/tree"));
    EXPECT_EQ(fileShellDelete(std::string(300, 'a').c_str()), 1);
    EXPECT_GT(fileGetDiskFreeSpace("./data/moved.txt"), 0);
    EXPECT_FALSE(fileOpenWithEditor("./data/program.exe"));
}

TEST_F(FileOps, DatedBackupsLieBesideTheDataFolder) {
    put("data/defs/a.def", "one");
    start();
    EXPECT_EQ(fileMakeDatedBackup("defs/a.def"), 0);
    EXPECT_EQ(vtrtest::readFile(dir.file("BACKUPS/defs/a.def.0")), "one");
    put("data/defs/a.def", "two");
    // A disk path inside the data folder and a game path lead to the same backup folder, so the
    // number goes on from 0 to 1.
    EXPECT_EQ(fileMakeDatedBackup("./data/defs/a.def"), 0);
    EXPECT_EQ(vtrtest::readFile(dir.file("BACKUPS/defs/a.def.1")), "two");
    // Backups older than two weeks go when the next is made.
    fsSetTimes(dir.file("BACKUPS/defs/a.def.0").c_str(), 1000, 1000);
    EXPECT_EQ(fileMakeDatedBackup("defs/a.def"), 0);
    EXPECT_FALSE(onDisk(dir, "BACKUPS/defs/a.def.0"));
    // The new backup is number 2 although 0 has just been removed: numbering continues after the
    // highest one left and does not fill gaps.
    EXPECT_TRUE(onDisk(dir, "BACKUPS/defs/a.def.2"));
}

TEST_F(FileOps, NumberedAndSpacedBackups) {
    put("data/f.txt", "v1", 100000);
    start();
    ASSERT_TRUE(fileMakeNumberedBackup("./data/f.txt"));
    EXPECT_EQ(vtrtest::readFile(dir.file("data/f.txt~001~")), "v1");
    put("data/f.txt", "v2", 200000);
    ASSERT_TRUE(fileMakeNumberedBackup("./data/f.txt"));
    // Number 1 is the newest, so each new backup pushes the older ones up by one. The original is
    // moved, not copied, which is why the test writes it again before the second call.
    EXPECT_EQ(vtrtest::readFile(dir.file("data/f.txt~001~")), "v2");
    EXPECT_EQ(vtrtest::readFile(dir.file("data/f.txt~002~")), "v1");
    EXPECT_FALSE(onDisk(dir, "data/f.txt"));
    // Taking out number 1 closes the gap by moving number 2 down. A number that is not there gives
    // false.
    EXPECT_TRUE(fileBackupRemoveAndShift("./data/f.txt", 1));
    EXPECT_EQ(vtrtest::readFile(dir.file("data/f.txt~001~")), "v1");
    EXPECT_FALSE(onDisk(dir, "data/f.txt~002~"));
    EXPECT_FALSE(fileBackupRemoveAndShift("./data/f.txt", 5));

    // A copy made within the interval of the newer one replaces it rather than adding one.
    put("data/g.txt", "now", 500000);
    put("data/g.txt~001~", "a minute ago", 499940);
    put("data/g.txt~002~", "yesterday", 413600);
    ASSERT_TRUE(fileMakeSpacedBackup("./data/g.txt", 3600));
    // The newest backup is 500000 - 499940 = 60 seconds older than the file, under the 3600 asked
    // for, so it is overwritten and number 2 stays where it is. Unlike a numbered backup, this
    // leaves the original in place.
    EXPECT_EQ(vtrtest::readFile(dir.file("data/g.txt~001~")), "now");
    EXPECT_EQ(vtrtest::readFile(dir.file("data/g.txt~002~")), "yesterday");
    EXPECT_EQ(vtrtest::readFile(dir.file("data/g.txt")), "now");
}

TEST_F(FileOps, ListingsAndWalks) {
    put("data/w/a.txt", "a");
    put("data/w/_private.txt", "p");
    put("data/w/.hidden", "h");
    put("data/w/sub/b.txt", "b");
    put("data/w/sub/deeper/c.txt", "c");
    start();
    int count = 0;
    char** list = fileGetDirList("./data/w", kDirListFiles, &count);
    std::vector<std::string> files(list, list + count);
    // Each name and the list itself are separate allocations, all owned by the caller, so the
    // names are copied into the vector first.
    for (int i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);
    // Sorted because a folder listing comes in no promised order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"./data/w/a.txt", "./data/w/sub/b.txt", "./data/w/sub/deeper/c.txt"}));
    list = fileGetDirList("./data/w", kDirListFolders | kDirListFiles | kDirListUnderscore, &count);
    // Four files (a, _private, b, c) and two folders (sub, deeper) make 6. The dot file stays out
    // even with these flags.
    EXPECT_EQ(count, 6);
    for (int i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);

    static std::vector<std::string> walked;
    walked.clear();
    fileScanDirRecurse("./data/w", [](const char* folder, FileScanData* data) {
        walked.push_back(std::string(folder) + "/" + data->name);
        // Returning 0 for "deeper" reports the folder but does not enter it, so c.txt is missing
        // from the expected list.
        return std::string(data->name) == "deeper" ? 0 : kFileScanDescend;
    });
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, (std::vector<std::string>{"./data/w/_private.txt", "./data/w/a.txt", "./data/w/sub",
                                                "./data/w/sub/b.txt", "./data/w/sub/deeper"}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(fileScanDirPrint("./x", walked.empty() ? nullptr : [] {
                  static FileScanData d{};
                  d.name[0] = 'n';
                  return &d;
              }()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "./x/n\n");

    static int entries = 0;
    entries = 0;
    FileScanWalker walker{[](FileScanWalker*, const FileScanEntry* e) {
                              ++entries;
                              // Only names starting with 's' are entered, which here means "sub"
                              // alone. This walk does report the dot file, unlike
                              // fileScanDirRecurse.
                              return e->name[0] == 's' ? kFileScanDescend : 0;
                          },
                          nullptr, nullptr};
    fileScanDirRecurseEx("./data/w", &walker);
    EXPECT_EQ(entries, 6);   // a, _private, .hidden, sub, and sub's b and deeper
    entries = 0;
    fileScanDirRecurseEx("./data/w/*.txt", &walker);
    // The pattern filters folders too: "sub" does not match, so it is not entered, and only a.txt
    // and _private.txt are counted.
    EXPECT_EQ(entries, 2);
}

TEST_F(FileOps, ChecksumSideFiles) {
    put("data/c.bin", "checked bytes");
    start();
    uint32_t digest[4] = {};
    ASSERT_TRUE(fileChecksum("c.bin", digest));
    // Without a side file the check fails, so a file that was not recorded does not pass as
    // unchanged.
    EXPECT_FALSE(fileCheckChecksum("c.bin"));
    ASSERT_TRUE(fileWriteChecksum("c.bin"));
    EXPECT_TRUE(fileCheckChecksum("c.bin"));
    std::string side = vtrtest::readFile(dir.file("data/c.bin.checksum"));
    EXPECT_EQ(std::count(side.begin(), side.end(), '\n'), 4);
    // The new contents have the same 13 bytes of length, so only the digest can tell them apart.
    put("data/c.bin", "changed bytes");
    EXPECT_FALSE(fileCheckChecksum("./data/c.bin"));
    // Only the side file moves; there is no "d.bin" and none is needed.
    fileMoveChecksum("c.bin", "d.bin");
    EXPECT_TRUE(onDisk(dir, "data/d.bin.checksum"));
    fileRemoveChecksum("d.bin");
    EXPECT_FALSE(onDisk(dir, "data/d.bin.checksum"));
    EXPECT_FALSE(fileChecksum("none.bin", digest));
}

}  // namespace
