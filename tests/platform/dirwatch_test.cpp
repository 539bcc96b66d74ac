// Folder-tree change notices: what each change on disk is reported as, and where.
#include "platform/dirwatch.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Makes real changes under temporary folders and checks the notices they cause. A test adds a
// tree, changes files, then calls drain(), where dirWatchRead passes the waiting notices to
// collect(); that turns each into a Seen, and has() searches the list. The read takes no tree id,
// so notices of all trees arrive together, and each test removes its trees at the end to keep them
// out of the next one.
struct Seen {
    int tree;
    DirWatchAction action;
    bool isDirectory;
    std::string name;
};

void collect(const DirWatchNotice* n, void* user) {
    static_cast<std::vector<Seen>*>(user)->push_back({n->tree, n->action, n->isDirectory, n->name});
}

// Notices are queued by the system as each call returns, so a read without waiting sees them.
std::vector<Seen> drain() {
    std::vector<Seen> seen;
    dirWatchRead(0, &collect, &seen);
    return seen;
}

// Compares neither the tree nor isDirectory, so a test with several trees has to check the tree
// itself.
bool has(const std::vector<Seen>& seen, DirWatchAction action, const std::string& name) {
    for (const Seen& s : seen)
        if (s.action == action && s.name == name) return true;
    return false;
}

TEST(DirWatch, ReportsChangesRelativeToTheTree) {
    vtrtest::TempDir dir;
    dir.write("sub/deep/a.txt", "1");
    int tree = dirWatchAddTree(dir.path().c_str());
    ASSERT_GT(tree, 0);
    // Empties the queue, so the checks below see only what happens after this point.
    drain();

    dir.write("sub/deep/b.txt", "2");
    // One rename between two folders of the tree must give two notices, RenamedOld for
    // sub/deep/a.txt and RenamedNew for sub/c.txt.
    ASSERT_EQ(std::rename(dir.file("sub/deep/a.txt").c_str(), dir.file("sub/c.txt").c_str()), 0);
    // b.txt is already gone when the queue is read, yet its Added and Modified notices must still
    // be there beside Removed.
    ASSERT_EQ(std::remove(dir.file("sub/deep/b.txt").c_str()), 0);
    std::vector<Seen> seen = drain();
    EXPECT_TRUE(has(seen, DirWatchAction::Added, "sub/deep/b.txt"));
    EXPECT_TRUE(has(seen, DirWatchAction::Modified, "sub/deep/b.txt"));
    EXPECT_TRUE(has(seen, DirWatchAction::RenamedOld, "sub/deep/a.txt"));
    EXPECT_TRUE(has(seen, DirWatchAction::RenamedNew, "sub/c.txt"));
    EXPECT_TRUE(has(seen, DirWatchAction::Removed, "sub/deep/b.txt"));
    for (const Seen& s : seen) EXPECT_EQ(s.tree, tree);

    dirWatchRemoveTree(tree);
    dir.write("sub/after.txt", "x");
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(dirWatchAddTree(dir.file("missing").c_str()), 0);
}

TEST(DirWatch, FoldersMadeOrMovedInAreWatchedWithTheirEntries) {
    vtrtest::TempDir dir, outside;
    dir.write("keep.txt", "k");
    outside.write("moved/inner/x.bin", "x");
    int tree = dirWatchAddTree(dir.path().c_str());
    ASSERT_GT(tree, 0);

    // The folder arrives in one step, so nothing inside it changes by itself: its entries have to
    // be looked up and reported as Added. rename() works only within one file system, so both
    // temporary folders must share one.
    ASSERT_EQ(std::rename((outside.path() + "/moved").c_str(), dir.file("moved").c_str()), 0);
    std::vector<Seen> seen = drain();
    EXPECT_TRUE(has(seen, DirWatchAction::RenamedNew, "moved"));
    EXPECT_TRUE(has(seen, DirWatchAction::Added, "moved/inner"));
    EXPECT_TRUE(has(seen, DirWatchAction::Added, "moved/inner/x.bin"));

    // The moved-in folders are watched from now on, under their new names.
    dir.write("moved/inner/y.bin", "y");
    EXPECT_TRUE(has(drain(), DirWatchAction::Added, "moved/inner/y.bin"));

    // A folder moved within the tree reports under its new name only.
    ASSERT_EQ(std::rename(dir.file("moved").c_str(), dir.file("renamed").c_str()), 0);
    drain();
    dir.write("renamed/inner/z.bin", "z");
    seen = drain();
    EXPECT_TRUE(has(seen, DirWatchAction::Added, "renamed/inner/z.bin"));
    EXPECT_FALSE(has(seen, DirWatchAction::Added, "moved/inner/z.bin"));

    ASSERT_EQ(mkdir(dir.file("made").c_str(), 0755), 0);
    // No read comes between the mkdir and this write, so the file must be reported even if it was
    // there before its folder was watched.
    dir.write("made/new.txt", "n");
    seen = drain();
    EXPECT_TRUE(has(seen, DirWatchAction::Added, "made"));
    EXPECT_TRUE(has(seen, DirWatchAction::Added, "made/new.txt"));
    dirWatchRemoveTree(tree);
}

TEST(DirWatch, NestedTreesEachHearTheirOwnNames) {
    vtrtest::TempDir dir;
    dir.write("inner/a", "1");
    int outer = dirWatchAddTree(dir.path().c_str());
    int inner = dirWatchAddTree(dir.file("inner").c_str());
    ASSERT_GT(outer, 0);
    ASSERT_GT(inner, 0);
    EXPECT_NE(outer, inner);
    dir.write("inner/b", "2");
    std::vector<Seen> seen = drain();
    bool outerSaw = false, innerSaw = false;
    for (const Seen& s : seen) {
        if (s.action != DirWatchAction::Added) continue;
        // One new file is expected twice: as inner/b for the outer tree and as b for the inner
        // one.
        outerSaw = outerSaw || (s.tree == outer && s.name == "inner/b");
        innerSaw = innerSaw || (s.tree == inner && s.name == "b");
    }
    EXPECT_TRUE(outerSaw);
    EXPECT_TRUE(innerSaw);
    // Removing one tree leaves the other's watch on the shared folder in place.
    dirWatchRemoveTree(inner);
    dir.write("inner/c", "3");
    EXPECT_TRUE(has(drain(), DirWatchAction::Added, "inner/c"));
    dirWatchRemoveTree(outer);
}

}  // namespace
