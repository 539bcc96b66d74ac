// Folder cache: which copy of a file is seen, what the cache leaves out, change notices and the
// reload callbacks they queue.
#include "file/foldercache.h"

#include "core/sharedmem.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "file/gamefolder.h"
#include "file/memarchive.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using vtrtest::GameFolder;
using FolderCacheLayer = GameFolder;

// Adds the same path twice to an empty cache and checks whose record the node holds afterwards.
// The second spelling differs in its slashes, so the test also shows that both reach one node.
TEST(FolderCacheMerge, PrecedenceOfPlaces) {
    constexpr uint32_t T = 100000;
    // Between a loose file and an archive, equal times favour the archive and a loose file one
    // hour older counts as equal. A loose file one hour newer leaves whichever copy was recorded
    // first: in both orders the second add is turned down.
    struct Case {
        const char* what;
        // Zero and above are data folders, where the higher number wins; negative numbers are
        // archives, where -2 comes after -1 and wins over it.
        int recordedLocation;
        uint32_t recordedTime;
        int location;
        uint32_t time;
        // Whether the second add takes over the node's location and size.
        bool replaces;
        bool warns;
    } cases[] = {
        {"higher folder wins", 0, T, 1, T + 7, true, false},
        {"lower folder loses", 1, T, 0, T + 7, false, false},
        {"same folder again", 1, T, 1, T + 7, true, false},
        {"archive, same time as loose", 0, T, -1, T, true, false},
        {"archive, loose an hour older", 0, T, -1, T + 3600, true, false},
        {"archive, loose an hour newer", 0, T, -1, T - 3600, false, false},
        {"archive, other time", 0, T, -1, T + 1, false, false},
        {"loose over archive, other time", -1, T, 0, T + 1, true, false},
        {"loose over archive, same time", -1, T, 0, T, false, false},
        {"loose over archive, an hour newer", -1, T, 0, T + 3600, false, false},
        {"later archive wins", -1, T, -2, T, true, true},
        {"earlier archive loses", -2, T, -1, T, false, true},
        {"same archive again", -1, T, -1, T + 5, true, false},
    };
    for (const Case& c : cases) {
        // Names the table row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        FolderCache* cache = FolderCacheCreate();
        bool created = false;
        // Archive records carry an index, 3 here and 4 for the second add; loose files pass -1.
        FolderNode* node = FolderNodeAddPath(&cache->first, &cache->last, nullptr, "/dir/file.bin", c.recordedTime, 10,
                                             c.recordedLocation, c.recordedLocation < 0 ? 3 : -1, &created);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(created);
        // Capture starts after the first add, so the printed text belongs to the second one.
        testing::internal::CaptureStdout();
        FolderNode* again = FolderNodeAddPath(&cache->first, &cache->last, nullptr, "dir\\file.bin", c.time, 20,
                                              c.location, c.location < 0 ? 4 : -1, &created);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(created);
        // A null return means that the older record was kept, not that the add went wrong.
        EXPECT_EQ(again != nullptr, c.replaces);
        EXPECT_EQ(FolderNodeGetLocation(node), c.replaces ? c.location : c.recordedLocation);
        // The two adds use sizes 10 and 20, so the size shows which record survived.
        EXPECT_EQ(node->size, c.replaces ? 20 : 10);
        // The warning depends on two different archives meeting, not on which one wins; adding the
        // same archive again prints nothing.
        EXPECT_EQ(printed, c.warns ? "Warning: duplicate file in two pigs: dir/file.bin\n" : "");
        FolderCacheDestroy(cache);
    }
}

TEST(FolderCacheMerge, SortedSiblingsFoldersAndRefusedNames) {
    FolderCache* cache = FolderCacheCreate();
    // Six names make five siblings: "c/x" and "C/Z" share one folder, and "./d.txt" loses its
    // "./".
    const char* names[] = {"b.txt", "A.txt", "c/x", "a_/y", "./d.txt", "C/Z"};
    for (const char* n : names) FolderNodeAddPath(&cache->first, &cache->last, nullptr, n, 1, 1, 0, -1, nullptr);
    // Names come from the string cache, which keeps the spelling it met first: compare folded.
    std::vector<std::string> order;
    for (FolderNode* n = cache->first; n; n = n->next) {
        order.emplace_back(n->name);
        // The cast matters because tolower() is undefined for negative char values.
        for (char& ch : order.back()) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a.txt", "a_", "b.txt", "c", "d.txt"}));
    // The tail pointer must follow the sorted order, not the order of adding: "C/Z" was added
    // after "d.txt" but belongs to a folder sorted before it.
    EXPECT_EQ(cache->last, FolderNodeFind(cache->first, "d.txt"));
    FolderNode* c = FolderNodeFind(cache->first, "C");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->flags & kFolderNodeFolder, 0u);
    EXPECT_NE(FolderNodeFind(cache->first, "c/z"), nullptr);
    char path[64];
    // The path is put together from the stored names, whose letter case may differ from the one
    // added, so the comparison ignores case.
    EXPECT_STRCASEEQ(FolderNodeGetPath(FolderNodeFind(cache->first, "c\\Z"), path, sizeof path), "c/Z");
    // A file met as a folder somewhere else becomes the folder.
    FolderNodeAddPath(&cache->first, &cache->last, nullptr, "b.txt/inner", 1, 1, -1, 0, nullptr);
    EXPECT_NE(FolderNodeFind(cache->first, "b.txt")->flags & kFolderNodeFolder, 0u);
    // Names that would climb out of the folder, or hold a drive or an archive's ':', are refused.
    EXPECT_EQ(FolderNodeAddPath(&cache->first, &cache->last, nullptr, "../evil", 1, 1, -1, 0, nullptr), nullptr);
    EXPECT_EQ(FolderNodeAddPath(&cache->first, &cache->last, nullptr, "x/../../evil", 1, 1, -1, 0, nullptr), nullptr);
    EXPECT_EQ(FolderNodeAddPath(&cache->first, &cache->last, nullptr, "C:/evil", 1, 1, -1, 0, nullptr), nullptr);
    // The refused paths must not leave a ".." node behind either.
    EXPECT_EQ(FolderNodeFind(cache->first, ".."), nullptr);
    FolderCacheDestroy(cache);
}

TEST_F(FolderCacheLayer, ArchivesAgainstLooseFilesAtStartUp) {
    // All archive entries share this time, so the loose copies decide each outcome: equal, an hour
    // older, or five seconds older.
    constexpr uint32_t T = 1500000000;
    vtrtest::MemArchives archives;
    archives.add("./piggs/one.pigg", {{"same.txt", "archived", T}, {"older.txt", "archived", T}, {"other.txt", "archived", T},
                                      {"both.txt", "first archive", T}});
    archives.add("./piggs/two.pigg", {{"both.txt", "second archive", T}});
    put("data/same.txt", "loose", T);
    put("data/older.txt", "loose", T - 3600);
    put("data/other.txt", "loose", T - 5);
    // The warning is printed while start() loads the archives, so the capture has to enclose that
    // call.
    testing::internal::CaptureStdout();
    start();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read("same.txt"), "archived");
    EXPECT_EQ(read("older.txt"), "archived");
    // Any difference other than the hour lets the loose copy win, even though it is five seconds
    // older than the archived one.
    EXPECT_EQ(read("other.txt"), "loose");
    EXPECT_EQ(read("both.txt"), "second archive");
    EXPECT_NE(printed.find("Warning: duplicate file in two pigs: both.txt\n"), std::string::npos);
    // The location of an archived file is the archive's path, then ":/" and the entry's name.
    EXPECT_EQ(located("same.txt"), "./piggs/one.pigg:/same.txt");
}

TEST_F(FolderCacheLayer, FoldersWinOverFilesAndSomeFoldersAreLeftOut) {
    // The same name is a file in one data folder and a folder in the other. The folder has to win,
    // or inner.txt could not be reached.
    put("piggs/thing", "a file");
    put("data/thing/inner.txt", "inner");
    put("data/maps/geobin/a.bin", "g");
    put("data/maps/Scenes/b.bin", "s");
    put("data/maps/keep.bin", "k");
    put("data/d_dev/a.txt", "d");
    put("data/x/d_dev/a.txt", "d");
    put("data/x/D_DEV/b.txt", "d");
    start();
    EXPECT_EQ(dirExists("thing"), 1);
    EXPECT_EQ(fileExists("thing/inner.txt"), 1);
    EXPECT_EQ(fileExists("maps/keep.bin"), 1);
    // These two folders under maps are left out whatever their letter case, while a file directly
    // in maps stays.
    EXPECT_EQ(fileExists("maps/geobin/a.bin"), 0);
    EXPECT_EQ(fileExists("maps/scenes/b.bin"), 0);
    // The prefix counts for a component at any depth and in either letter case.
    const char* development[] = {"d_dev/a.txt", "D_dev/a.txt", "x/d_dev/a.txt", "x/D_DEV/b.txt"};
    for (const char* path : development) EXPECT_EQ(fileExists(path), 0) << path;
    EXPECT_TRUE(FolderCacheIsExcluded("/x/D_stuff"));
    // "ad_stuff" contains the prefix but doesn't begin with it, so it stays visible.
    EXPECT_FALSE(FolderCacheIsExcluded("x/ad_stuff"));
    EXPECT_TRUE(FolderCacheStartsWithExcluded("D_x"));
    // This function looks at the start of the whole path; FolderCacheIsExcluded() also looks at
    // the components after it.
    EXPECT_FALSE(FolderCacheStartsWithExcluded("x/d_x"));
    int count = 0;
    const char* const* prefixes = FolderCacheGetExcludedPrefixes(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(prefixes[0], "d_");

    testing::internal::CaptureStdout();
    // Clears the prefix list and brings the left-out files into view in the running cache, without
    // another start().
    FolderCacheSetDevelopmentData();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using development data (d_).\n");
    for (const char* path : development) EXPECT_EQ(fileExists(path), 1) << path;
    FolderCacheGetExcludedPrefixes(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(FolderCacheLayer, NameTableLookups) {
    put("data/texts/English/menu.ms", "m");
    start();
    FolderCache* cache = fileFolderCache();
    // Leading slash, letter case, backslashes and repeated slashes must all lead to the same node.
    for (const char* path : {"texts/English/menu.ms", "/TEXTS/english/MENU.MS", "texts\\English\\menu.ms",
                             "texts//English///menu.ms"}) {
        FolderNode* node = FolderCacheQuery(cache, path);
        // Stops the test here, since the node is used on the next lines.
        ASSERT_NE(node, nullptr) << path;
        char real[kFilePathSize];
        EXPECT_STRCASEEQ(FolderCacheGetRealPath(real, node, sizeof real), "./data/texts/English/menu.ms");
    }
    EXPECT_EQ(FolderCacheQuery(cache, "texts/English/none.ms"), nullptr);
    EXPECT_EQ(FolderCacheQuery(cache, nullptr), nullptr);
    EXPECT_EQ(FolderCacheQuery(nullptr, "texts"), nullptr);
    // A 400-character name gives null, just like an unknown path, a null path or a null cache.
    EXPECT_EQ(FolderCacheQuery(cache, std::string(400, 'a').c_str()), nullptr);
    FolderNode* folder = FolderCacheQuery(cache, "texts/English");
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(folder->flags & kFolderNodeFolder, 0u);
    // A folder belongs to no single archive, so its index is -1.
    EXPECT_EQ(FolderNodeGetArchiveIndex(folder), -1);
}

// Queries read paths eight bytes at a time: separators and excluded names are placed on both
// sides of those boundaries ("abcdefg/" ends the first eight bytes).
TEST_F(FolderCacheLayer, QueryPathsAcrossWordBoundaries) {
    put("data/abcdefg/hijklmnopq/menu.ms", "m");
    put("data/abcdefg/d_x/dev.ms", "d");
    put("data/abcdefgh/D_/dev.ms", "d");
    // With the prefix removed, start() takes the d_ files into the tree. Otherwise the refusals
    // below could come from the scan and would say nothing about the query.
    FolderCacheRemoveExcludedPrefix("d_");
    start();
    FolderCache* cache = fileFolderCache();
    // Proves that the node is in the tree before the prefix comes back.
    ASSERT_NE(FolderCacheQuery(cache, "abcdefg/d_x/dev.ms"), nullptr);
    // From here on the nodes stay but queries must refuse them.
    FolderCacheAddExcludedPrefixes();
    // In "abcdefg/d_x" the excluded name starts at byte 8, the first of the second word, and its
    // separator is the last byte of the first. In "abcdefgh/D_" the separator itself is byte 8. A
    // check confined to one word would miss these.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"abcdefg/hijklmnopq/menu.ms", true},
        {"abcdefg//hijklmnopq/menu.ms", true},    // doubled across the first boundary
        {"abcdefg/hijklmnopq//menu.ms", true},    // doubled across the third
        {"abcdefg/hijklmnopq\\menu.ms", true},
        {"/abcdefg/hijklmnopq/menu.ms", true},
        {"ABCDEFG/HIJKLMNOPQ/MENU.MS", true},
        {"abcdefg/hijklmnopq/menu.m", false},
        {"abcdefg/d_x/dev.ms", false},            // excluded name starting the second word
        {"abcdefg//d_x/dev.ms", false},
        {"abcdefgh/D_/dev.ms", false},            // '/' starting the second word
        {"abcdefg\\D_x/dev.ms", false},
        {"D_x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderCacheQuery(cache, c.path) != nullptr, c.found) << c.path;
}

// One callback as received. The expected lists show reason 1 for an update and 2 for a deletion.
struct Call {
    std::string path;
    int reason;
    bool operator==(const Call& o) const { return path == o.path && reason == o.reason; }
};
// Reload callbacks are plain functions, so the calls are gathered in a global that each test
// clears before it starts listening.
std::vector<Call> g_calls;
void recordCall(const char* path, int reason) { g_calls.push_back({path, reason}); }

// The notices arrive as a, b, a. The second one for a.ms is merged with the first and doesn't move
// it, so newest first gives b.ms and then a.ms.
TEST_F(FolderCacheLayer, NoticesQueueCallbacksRunNewestFirstOncePerPass) {
    put("data/texts/a.ms", "a", 1000000);
    put("data/texts/b.ms", "b", 1000000);
    put("data/texts/c.txt", "c", 1000000);
    start();
    // Stops lookups from applying notices on their own, so all of them wait for the explicit pass
    // below.
    FolderCacheSetUpdates(false);
    g_calls.clear();
    FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted, "texts/*.ms", &recordCall);

    put("data/texts/a.ms", "a longer");
    // The size goes from 1 to 8 bytes, so this is a change even though the time is set back to
    // 1000000 before the pass.
    put("data/texts/b.ms", "b longer");
    put("data/texts/a.ms", "a longer still");
    put("data/texts/c.txt", "not matched");
    // Only the time moves, and by exactly one daylight-saving hour: no change.
    fsSetTimes(dir.file("data/texts/b.ms").c_str(), 1000000, 1000000);
    // An ordinary pass returns 0; the rebuild after lost notices returns 1.
    EXPECT_EQ(FolderCacheProcessChanges(), 0);
    EXPECT_EQ(g_calls, (std::vector<Call>{{"texts/b.ms", 1}, {"texts/a.ms", 1}}));
    EXPECT_EQ(read("texts/a.ms"), "a longer still");

    g_calls.clear();
    // The size is unchanged and the time moves from 1000000 to 1003600, exactly 3600 seconds, so
    // no callback may be queued.
    fsSetTimes(dir.file("data/texts/b.ms").c_str(), 1003600, 1003600);
    EXPECT_EQ(FolderCacheProcessChanges(), 0);
    EXPECT_TRUE(g_calls.empty());

    std::remove(dir.file("data/texts/b.ms").c_str());
    EXPECT_EQ(FolderCacheProcessChanges(), 0);
    // A deletion is reported under the same path with reason 2.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"texts/b.ms", 2}}));
    EXPECT_EQ(fileExists("texts/b.ms"), 0);
}

TEST_F(FolderCacheLayer, WhileSharedMemoryIsOnOnlyCallbacksThatAskForItAreKept) {
    put("data/s.txt", "s");
    start();
    FolderCacheSetUpdates(false);
    // The mode is process-wide, so it is saved here and put back before the change is made.
    int saved = sharedMemoryGetMode();
    sharedMemorySetMode(kSharedMemoryOn);
    g_calls.clear();
    // Passes on 100 instead of the real reason, so a call through this registration would be
    // recognisable in the list.
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "s.txt", [](const char* path, int) { recordCall(path, 100); });
    FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonSharedMemory, "*.txt", &recordCall);
    // Sharing is off again before the file changes. The first callback still stays silent, so the
    // mode at registration is what decides.
    sharedMemorySetMode(saved);
    put("data/s.txt", "longer now");
    FolderCacheProcessChanges();
    EXPECT_EQ(g_calls, (std::vector<Call>{{"s.txt", 1}}));
}

TEST_F(FolderCacheLayer, TheUpdateSwitchDecidesWhetherQueriesApplyNotices) {
    put("data/old.txt", "o");
    start();
    EXPECT_TRUE(FolderCacheUpdatesOn());
    put("data/new1.txt", "n");
    EXPECT_EQ(fileExists("new1.txt"), 1);   // applied by the query itself

    // With the switch off a lookup answers from the tree as it stands, and new2.txt appears after
    // the explicit pass.
    FolderCacheSetUpdates(false);
    put("data/new2.txt", "n");
    EXPECT_EQ(fileExists("new2.txt"), 0);   // waits, as in ordinary play
    EXPECT_EQ(FolderCacheProcessChanges(), 0);
    EXPECT_EQ(fileExists("new2.txt"), 1);

    // Deferred callbacks wait for the frame's own call.
    g_calls.clear();
    FolderCacheSetCallback(kFolderCacheReasonUpdated, "*", &recordCall);
    // Processing still updates the tree, but the queued calls are held until
    // FolderCacheDoCallbacks().
    FolderCacheSetDeferCallbacks(true);
    put("data/new3.txt", "n");
    FolderCacheProcessChanges();
    EXPECT_TRUE(g_calls.empty());
    FolderCacheDoCallbacks();
    EXPECT_EQ(g_calls, (std::vector<Call>{{"new3.txt", 1}}));
}

TEST_F(FolderCacheLayer, RenameIsRemovalPlusAddition) {
    put("data/sub/a.txt", "a");
    start();
    FolderCacheSetUpdates(false);
    g_calls.clear();
    FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted, "sub/*", &recordCall);
    // Only the letter case and the name change, not the contents, so a comparison by size and time
    // would find nothing to report.
    ASSERT_EQ(std::rename(dir.file("data/sub/a.txt").c_str(), dir.file("data/sub/B.txt").c_str()), 0);
    EXPECT_EQ(FolderCacheProcessChanges(), 0);
    EXPECT_EQ(fileExists("sub/a.txt"), 0);
    // The lookup ignores case and finds B.txt, whereas the callback below is checked for the exact
    // spelling.
    EXPECT_EQ(fileExists("sub/b.txt"), 1);
    // Callbacks get the new name as the disk spells it.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"sub/B.txt", 1}, {"sub/a.txt", 2}}));
}

// A path shows one copy at a time. When that copy goes, the remaining places must be searched
// again, or the path would vanish while another copy still exists.
TEST_F(FolderCacheLayer, RemovingTheSeenCopyBringsBackTheOneItHid) {
    vtrtest::MemArchives archives;
    archives.add("./piggs/a.pigg", {{"arch.txt", "archived", 1000}});
    put("piggs/both.txt", "piggs");
    put("data/both.txt", "data");
    // 5000 against the archive's 1000 is neither equal nor an hour apart, so the loose copy is
    // seen first.
    put("data/arch.txt", "loose", 5000);
    start();
    FolderCacheSetUpdates(false);
    EXPECT_EQ(read("both.txt"), "piggs");
    EXPECT_EQ(read("arch.txt"), "loose");
    // The hidden copy going changes nothing that is seen.
    std::remove(dir.file("data/both.txt").c_str());
    FolderCacheProcessChanges();
    EXPECT_EQ(read("both.txt"), "piggs");
    // Puts the hidden copy back, so that removing the seen one has something to uncover.
    put("data/both.txt", "data");
    FolderCacheProcessChanges();
    std::remove(dir.file("piggs/both.txt").c_str());
    FolderCacheProcessChanges();
    EXPECT_EQ(read("both.txt"), "data");
    std::remove(dir.file("data/arch.txt").c_str());
    FolderCacheProcessChanges();
    // Nothing happened to the archive itself; the removal of the loose file alone has to bring its
    // entry back.
    EXPECT_EQ(read("arch.txt"), "archived");
}

// Every file of the tree, from the folder cache and from the disk.
std::set<std::string> g_seen;
// Keeps files and skips folders, since the comparison is between file paths. It always descends,
// so the walk covers the whole tree.
int collectFile(const char* folder, FileScanData* data) {
    if (!(data->attributes & 0x10)) g_seen.insert(std::string(folder) + "/" + data->name);
    return kFileScanDescend;
}

TEST_F(FolderCacheLayer, ABurstPastTheNoticeRoomLeavesTheTreeEqualToTheDisk) {
    // Must come before start(), which sets up the watching. 512 bytes are far too few for the
    // notices of some eighty changes.
    dirMonSetBufferSize(512);
    for (int i = 0; i < 20; ++i) put("data/keep/k" + std::to_string(i) + ".txt", "k");
    for (int i = 0; i < 20; ++i) put("data/gone/g" + std::to_string(i) + ".txt", "g");
    start();
    FolderCacheSetUpdates(false);
    g_calls.clear();
    FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted, "*", &recordCall);
    for (int i = 0; i < 20; ++i) std::remove(dir.file("data/gone/g" + std::to_string(i) + ".txt").c_str());
    // rmdir() needs an empty folder, so it follows the removal of the twenty files.
    rmdir(dir.file("data/gone").c_str());
    for (int i = 0; i < 60; ++i) put("data/new/deep/n" + std::to_string(i) + ".txt", "n");
    put("data/keep/k3.txt", "changed and longer");

    testing::internal::CaptureStdout();
    // The return value 1 and the message show that notices were lost and that the tree was
    // compared with the disk instead.
    EXPECT_EQ(FolderCacheProcessChanges(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR reading directory changes! Rebuilding directory cache!\n");
    FolderCacheProcessChanges();

    g_seen.clear();
    fileScanAllDataDirs("", &collectFile);
    // Taken as a copy, so the comparison doesn't depend on the global that the callback fills.
    std::set<std::string> tree = g_seen;
    // Built from what the steps above left behind: 20 files in keep and 60 in new/deep, none in
    // gone.
    std::set<std::string> disk;
    for (int i = 0; i < 20; ++i) disk.insert("keep/k" + std::to_string(i) + ".txt");
    for (int i = 0; i < 60; ++i) disk.insert("new/deep/n" + std::to_string(i) + ".txt");
    EXPECT_EQ(tree, disk);
    // The set holds files only, so the removed folder needs its own check.
    EXPECT_EQ(dirExists("gone"), 0);
    EXPECT_EQ(read("keep/k3.txt"), "changed and longer");
    // The rescan reports what it changed.
    int removed = 0, changed = 0;
    for (const Call& c : g_calls) {
        removed += c.reason == 2;
        changed += c.reason == 1 && c.path == "keep/k3.txt";
    }
    // One deletion for each of the twenty files: none is lost with the notices and none is
    // reported twice.
    EXPECT_EQ(removed, 20);
    // Both updates and the rescan could report this file, yet it must reach the callback once.
    EXPECT_EQ(changed, 1);
}

TEST_F(FolderCacheLayer, OneFolderAloneIsResynchronisedAndNewFoldersScanned) {
    put("data/sub/x.txt", "x");
    put("data/sub/y.txt", "y");
    start();
    FolderCacheSetUpdates(false);
    FolderCache* cache = fileFolderCache();
    // An editor's temporary name that the tree never saw: its folder is compared with the disk.
    std::remove(dir.file("data/sub/y.txt").c_str());
    // The notice names a file that isn't in the tree, so there is no node to remove. Comparing the
    // whole folder finds that y.txt is gone, although no change pass has run.
    FolderCacheFileRemoved(cache, "sub/y.txt~");
    EXPECT_EQ(fileExists("sub/y.txt"), 0);
    EXPECT_EQ(fileExists("sub/x.txt"), 1);

    // A folder moved in as a whole brings a notice for itself but not for the files already inside
    // it, so its contents are found by scanning.
    FolderCacheSetScanNewFolders(cache, true);
    vtrtest::TempDir elsewhere;
    elsewhere.write("made/inner/z.txt", "z");
    // Renaming works within one file system, so both temporary folders have to be on the same one.
    ASSERT_EQ(std::rename((elsewhere.path() + "/made").c_str(), dir.file("data/made").c_str()), 0);
    FolderCacheProcessChanges();
    EXPECT_EQ(read("made/inner/z.txt"), "z");
}

TEST_F(FolderCacheLayer, WithoutATreeLookupsGoToTheDisk) {
    put("piggs/a.txt", "piggs");
    put("data/a.txt", "data");
    fileDataDirInit();   // the mode at load: no tree
    EXPECT_EQ(FolderCacheGetMode(), kPigModeFileSystem);
    EXPECT_EQ(read("a.txt"), "piggs");
    // Written after the set-up and found at once: without a tree there is no notice to wait for.
    put("data/later.txt", "later");
    EXPECT_EQ(read("later.txt"), "later");
    EXPECT_EQ(dirExists("./data"), 1);

    // Switching to the running mode scans the folders named so far.
    FolderCacheSetMode(kPigModeSemiProduction);
    // Set after the change of mode, so that the removals below are not applied by the next lookup.
    FolderCacheSetUpdates(false);
    std::remove(dir.file("data/later.txt").c_str());
    rmdir(dir.file("data").c_str());
    EXPECT_EQ(read("later.txt"), "<none>");
    // A node exists now, which shows that the change of mode scanned folders named while there was
    // no tree.
    EXPECT_NE(FolderCacheQuery(fileFolderCache(), "a.txt"), nullptr);
}

TEST_F(FolderCacheLayer, ArchivesChangedByAnotherProcessAndArchivesArrivingLater) {
    vtrtest::MemArchives archives;
    // The entries are served from memory under this path, while a disk file of the same name
    // supplies the change notices.
    vtrtest::MemArchives::Archive& hog = archives.add("./piggs/h.hogg", {{"h/one.bin", "1", 10}, {"h/two.bin", "2", 10}});
    hog.changes = true;
    put("piggs/h.hogg", "stand-in");
    start();
    FolderCacheSetUpdates(false);
    EXPECT_EQ(read("h/one.bin"), "1");
    // Describes what the other process did. It has to be filled in before the pass that takes the
    // archive again and asks for the differences.
    archives.archives[0].removedElsewhere = {"h/one.bin"};
    archives.archives[0].changedElsewhere = {{"h/three.bin", "3", 20}};
    int before = archives.acquires;
    // Rewriting the disk file raises the notice that makes the next pass look into the archive.
    put("piggs/h.hogg", "written by the other process");
    FolderCacheProcessChanges();
    // Checks that the archive was taken during the pass, without fixing how many times.
    EXPECT_GT(archives.acquires, before);
    EXPECT_EQ(fileExists("h/one.bin"), 0);
    EXPECT_EQ(read("h/three.bin"), "3");

    archives.arriving.push_back({});
    archives.arriving.back().path = "./piggs/late.pigg";
    archives.arriving.back().entries = {{"late/x.bin", "late", 1}};
    // Returns the number of archives added, one here. Its entry can be read straight away, with no
    // change pass in between.
    EXPECT_EQ(fileReloadArchives(), 1);
    EXPECT_EQ(read("late/x.bin"), "late");
}

}  // namespace
