// Files and folders on disk: removal that never follows links, resolved paths, listings, and
// status with times.
#include "platform/fs.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Runs the file-system calls on real entries, in a fresh temporary folder for each test, and
// checks both the result and what is left on disk. exists() uses lstat, so a link counts as
// present even when its target is gone; the removal test can therefore tell a deleted link from a
// deleted target. The last test also changes environment variables, through ScopedEnv, which puts
// them back when its scope ends.
bool exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

TEST(PlatformFs, RemoveTreeNeverFollowsLinks) {
    vtrtest::TempDir dir;
    dir.write("keep/precious.txt", "x");
    dir.write("tree/a/b/file.txt", "y");
    dir.write("tree/top.txt", "z");
    std::string keep = dir.file("keep");
    // This link leads out of the tree to a sibling folder. A removal that went through it would
    // delete precious.txt, which is checked after each removal.
    ASSERT_EQ(symlink(keep.c_str(), dir.file("tree/a/linkToKeep").c_str()), 0);
    ASSERT_EQ(symlink(keep.c_str(), dir.file("linkOnly").c_str()), 0);

    // A link given as the path, even with a trailing '/', goes itself.
    EXPECT_TRUE(fsRemoveTree((dir.file("linkOnly") + "/").c_str(), false));
    EXPECT_FALSE(exists(dir.file("linkOnly")));
    EXPECT_TRUE(exists(dir.file("keep/precious.txt")));

    EXPECT_TRUE(fsRemoveTree(dir.file("tree").c_str(), false));
    EXPECT_FALSE(exists(dir.file("tree")));
    EXPECT_TRUE(exists(dir.file("keep/precious.txt")));

    dir.write("single.txt", "1");
    EXPECT_TRUE(fsRemoveTree(dir.file("single.txt").c_str(), false));
    EXPECT_FALSE(exists(dir.file("single.txt")));
    // Having nothing to remove counts as failure, for a missing path as for an empty one.
    EXPECT_FALSE(fsRemoveTree(dir.file("missing").c_str(), false));
    EXPECT_FALSE(fsRemoveTree("", false));
}

TEST(PlatformFs, MakeWritableOpensLockedFolders) {
    vtrtest::TempDir dir;
    dir.write("tree/locked/inner/f.txt", "x");
    ASSERT_EQ(chmod(dir.file("tree/locked/inner").c_str(), 0), 0);
    // With 0500 the folder can be listed and entered, but nothing in it can be removed; inner,
    // with mode 0, cannot even be listed.
    ASSERT_EQ(chmod(dir.file("tree/locked").c_str(), 0500), 0);
    bool privileged = geteuid() == 0;   // permissions do not hold back the superuser
    if (!privileged) {
        EXPECT_FALSE(fsRemoveTree(dir.file("tree").c_str(), false));
    }
    // To reach f.txt the call has to restore permissions from the top down: write on locked, then
    // read, write and search on inner.
    EXPECT_TRUE(fsRemoveTree(dir.file("tree").c_str(), true));
    EXPECT_FALSE(exists(dir.file("tree")));
}

TEST(PlatformFs, PhysicalPathsKeepOrResolveTheLastLink) {
    vtrtest::TempDir dir;
    dir.write("real/f.txt", "x");
    ASSERT_EQ(symlink(dir.file("real").c_str(), dir.file("link").c_str()), 0);
    char real[4096];
    // The temporary folder may itself lie behind a link, so the expected paths are built on its
    // resolved form and not on dir.path().
    ASSERT_TRUE(fsPhysicalPath(dir.path().c_str(), true, real, sizeof(real)));
    std::string base = real;

    char buf[4096];
    // The flag decides about a link in last place: false gives base/link, true gives base/real.
    ASSERT_TRUE(fsPhysicalPath(dir.file("link").c_str(), false, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), base + "/link");
    ASSERT_TRUE(fsPhysicalPath(dir.file("link").c_str(), true, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), base + "/real");
    // A final '..' is not a name that can be kept, so it is resolved even with false.
    ASSERT_TRUE(fsPhysicalPath((dir.file("link") + "/..").c_str(), false, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), base);
    ASSERT_TRUE(fsPhysicalPath((dir.file("real") + "/").c_str(), false, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), base + "/real");
    // The root has no last part to split off and comes back unchanged.
    ASSERT_TRUE(fsPhysicalPath("/", false, buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf), "/");
    // Only the last part may be missing: real/notyet is accepted because real exists, gone/notyet
    // is refused because gone does not.
    EXPECT_TRUE(fsPhysicalPath(dir.file("real/notyet").c_str(), false, buf, sizeof(buf)));
    EXPECT_FALSE(fsPhysicalPath(dir.file("gone/notyet").c_str(), false, buf, sizeof(buf)));
    // A path that does not fit must be a failure, not a shortened path.
    char tiny[4];
    EXPECT_FALSE(fsPhysicalPath(dir.path().c_str(), true, tiny, sizeof(tiny)));
}

TEST(PlatformFs, ListingsStatusAndTimes) {
    vtrtest::TempDir dir;
    dir.write("a.txt", "12345");
    dir.write("sub/x", "");
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    FsDir* listing = fsDirOpen(dir.path().c_str());
    ASSERT_NE(listing, nullptr);
    std::set<std::string> names;
    FsDirEntry entry;
    // One entry is reused for every step, so the name is copied into the set before the next call.
    while (fsDirNext(listing, &entry)) {
        names.insert(entry.name);
        // This holds for the dangling link too, so the listing must not depend on the link's
        // target. fsStat does follow links and fails on the same entry below.
        EXPECT_TRUE(entry.hasInfo) << entry.name;
        if (std::string(entry.name) == "a.txt") {
            EXPECT_EQ(entry.info.size, 5u);
        }
        if (std::string(entry.name) == "sub") {
            EXPECT_TRUE(entry.info.isDirectory);
        }
    }
    fsDirClose(listing);
    // A set, because folder order is not fixed. The listing includes "." and "..", so a caller
    // that walks down a tree has to skip them.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.txt", "sub", "dangling"}));
    EXPECT_EQ(fsDirOpen(dir.file("none").c_str()), nullptr);

    // Access time comes first, then modification time; the two values differ so that a swap would
    // show.
    ASSERT_TRUE(fsSetTimes(dir.file("a.txt").c_str(), 1000000000, 1200000000));
    FsInfo info{};
    ASSERT_TRUE(fsStat(dir.file("a.txt").c_str(), &info));
    EXPECT_EQ(info.accessTime, 1000000000);
    EXPECT_EQ(info.modifyTime, 1200000000);
    EXPECT_FALSE(info.isDirectory);
    EXPECT_TRUE(info.userWritable);
    EXPECT_EQ(info.linkCount, 1u);
    EXPECT_FALSE(fsStat(dir.file("dangling").c_str(), &info));
    EXPECT_FALSE(fsSetTimes(dir.file("none").c_str(), 1, 1));
}

TEST(PlatformFs, RegularFilesOnly) {
    vtrtest::TempDir dir;
    dir.write("plain", "x");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("plain", dir.file("link").c_str()), 0);
    EXPECT_TRUE(fsIsRegularFile(dir.file("plain").c_str()));
    // The link is judged by its target, here a plain file.
    EXPECT_TRUE(fsIsRegularFile(dir.file("link").c_str()));
    // A pipe without a writer would hold up an open for reading: it is refused unopened.
    EXPECT_FALSE(fsIsRegularFile(dir.file("pipe").c_str()));
    EXPECT_FALSE(fsIsRegularFile(dir.path().c_str()));
    EXPECT_FALSE(fsIsRegularFile("/dev/null"));
    EXPECT_FALSE(fsIsRegularFile(dir.file("none").c_str()));
    EXPECT_FALSE(fsIsRegularFile(""));
}

TEST(PlatformFs, FoldersAndSharedFiles) {
    vtrtest::TempDir dir;
    std::string sub = dir.file("made");
    EXPECT_TRUE(fsMakeDir(sub.c_str()));
    EXPECT_TRUE(fsMakeDir(sub.c_str()));   // already there
    // Only the last folder of a path is made; a missing parent is an error.
    EXPECT_FALSE(fsMakeDir(dir.file("no/parent").c_str()));
    dir.write("made/f", "x");
    EXPECT_FALSE(fsRemoveEmptyDir(sub.c_str()));
    unlink(dir.file("made/f").c_str());
    EXPECT_TRUE(fsRemoveEmptyDir(sub.c_str()));

    std::string shared = dir.file("shared.bin");
    dir.write("shared.bin", "keep");
    int a = fsOpenShared(shared.c_str());
    // The first descriptor is still open here, so one opener must not shut out the next.
    int b = fsOpenShared(shared.c_str());
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    fsCloseDescriptor(a);
    fsCloseDescriptor(b);
    EXPECT_EQ(vtrtest::readFile(shared), "keep");   // opened, not truncated
    EXPECT_EQ(fsOpenShared(dir.file("no/such").c_str()), -1);

    EXPECT_NE(std::string(fsStartDir()), "");
    char cwd[4096];
    EXPECT_TRUE(fsCurrentDir(cwd, sizeof(cwd)));
    // The two agree only as long as nothing in the test process has changed the current folder.
    EXPECT_EQ(std::string(cwd), std::string(fsStartDir()));
}


// Sets an environment variable for one scope, restoring (or removing) it afterwards.
class ScopedEnv {
public:
    // The old value is copied because the pointer from getenv may not survive the setenv or
    // unsetenv that follows. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Kept apart from old_, since a variable that was set but empty must come back as empty,
        // not be removed.
        had_ = old != nullptr;
        if (old) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers here pass string
    // literals.
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(PlatformFs, StateAndDataFoldersFollowXdgAndAreMade) {
    struct Case {
        // A pointer to the function under test, so both folders go through the same checks.
        bool (*folderOf)(char*, std::size_t);
        const char* variable;
        const char* underHome;
    };
    for (const Case& c : {Case{&fsStateDir, "XDG_STATE_HOME", "/.local/state/vtr"},
                          Case{&fsDataDir, "XDG_DATA_HOME", "/.local/share/vtr"}}) {
        vtrtest::TempDir dir;
        char folder[4096];
        {
            ScopedEnv base(c.variable, dir.file("base").c_str());
            // The test does not make the base folder, so the call has to create both it and vtr
            // inside it.
            ASSERT_TRUE(c.folderOf(folder, sizeof folder)) << c.variable;
            EXPECT_EQ(std::string(folder), dir.file("base") + "/vtr");
            FsInfo info;
            EXPECT_TRUE(fsStat(folder, &info) && info.isDirectory);
        }
        // A relative value is no base folder: the home folder's default takes its place.
        ScopedEnv home("HOME", dir.file("home").c_str());
        // Locals go in reverse order, so both variables are restored before the temporary folder
        // they refer to is removed.
        ScopedEnv relative(c.variable, "relative/base");
        ASSERT_TRUE(c.folderOf(folder, sizeof folder)) << c.variable;
        EXPECT_EQ(std::string(folder), dir.file("home") + c.underHome);
        char tiny[8];
        EXPECT_FALSE(c.folderOf(tiny, sizeof tiny));
    }
}

}  // namespace
