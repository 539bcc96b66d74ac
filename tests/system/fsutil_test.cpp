// Stat records and their mode bits, file times, canonical paths and the serialised directory
// search with its slots.
#include "system/fsutil.h"

#include "platform/clock.h"
#include "support/child.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Each test builds its files in a temporary directory of its own, calls the fsutil functions on
// them and compares the results with a table of cases. Tests of relative paths first move the
// working directory there with ScopedCwd, and currentDir and parentOf give the absolute paths to
// expect. The FsFind tests share one set of files and run a search from the first match to the
// close of its slot. Since each directory is new, the exact names and counts can be relied on.
std::string currentDir() {
    char cwd[4096];
    return getcwd(cwd, sizeof(cwd)) ? cwd : "";
}

// Needs an absolute path. A slash at index 0 is the root itself, which substr would turn into an
// empty string.
std::string parentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

TEST(FsReadRegularFile, ReadsAtMostTheLimitAndRefusesWhatIsNotARegularFile) {
    vtrtest::TempDir dir;
    dir.write("plain.txt", "0123456789");
    dir.write("empty.txt", "");
    struct Case {
        std::string name;
        std::size_t limit;
        const char* expected;   // null: refused
    };
    const Case cases[] = {
        {"plain.txt", SIZE_MAX, "0123456789"}, {"plain.txt", 4, "0123"}, {"empty.txt", SIZE_MAX, ""},
        {"missing.txt", SIZE_MAX, nullptr},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the zero after a refusal is known to have been
        // written by the call.
        std::size_t length = 99;
        char* text = fsReadRegularFile(dir.file(c.name).c_str(), c.limit, &length);
        if (!c.expected) {
            EXPECT_EQ(text, nullptr) << c.name;
            EXPECT_EQ(length, 0u);
            continue;
        }
        ASSERT_NE(text, nullptr) << c.name;
        // Built from the reported length rather than up to the terminator, so a wrong length would
        // show.
        EXPECT_EQ(std::string(text, length), c.expected);
        // The terminator is not part of the length and is there even when the limit cut the text:
        // "0123" has length 4 and a zero at index 4.
        EXPECT_EQ(text[length], '\0');
        // The buffer belongs to the caller and is released with free.
        std::free(text);
    }
    // Only a file that is there but cannot be a file of the game is worth a line.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    vtrtest::ProcessResult r = vtrtest::runChild([&] {
        // Opening a pipe that has no writer can block forever. The alarm would then end the child,
        // and the test would fail instead of hanging.
        alarm(10);
        vtrtest::ScopedCwd inDir(dir.path());   // the log folder goes there
        // The child returns 0 only if all three are refused, and a null length is accepted. Only
        // the pipe leaves a line on standard error; the directory and the missing file stay
        // silent.
        bool refused = !fsReadRegularFile(dir.file("fifo").c_str(), SIZE_MAX, nullptr) &&
                       !fsReadRegularFile(dir.path().c_str(), SIZE_MAX, nullptr) &&
                       !fsReadRegularFile(dir.file("missing.txt").c_str(), SIZE_MAX, nullptr);
        return refused ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, dir.file("fifo") + " is not a regular file: not read\n");
}

TEST(FsCanonicalPath, Normalises) {
    vtrtest::TempDir dir;
    dir.write("sub/x", "");
    vtrtest::ScopedCwd inDir(dir.file("sub"));
    // Asked from the system rather than taken from the directory's name, which may lead through a
    // link and then differ from what a relative path resolves to.
    std::string cwd = currentDir();
    struct Case {
        std::string path;
        std::string expected;
    };
    // Paths are resolved by their text: in "C:\a\.\b\..\c" the dot is dropped and ".." takes b
    // away, which leaves C:/a/c. On a network path ".." can remove the share but the server stays.
    const Case cases[] = {
        {"C:\\a\\.\\b\\..\\c", "C:/a/c"},
        {"x/../y", cwd + "/y"},
        {"c:/..\\..", "c:/"},                          // never above the root
        {"C:", "C:/"},
        {"\\\\server\\share\\..\\x", "//server/x"},
        {"//server/share/dir/", "//server/share/dir"},
        {"/a//b/./c/", "/a/b/c"},
        {"/../..", "/"},
        {"", cwd},
        {".", cwd},
        {"../z", parentOf(cwd) + "/z"},
        {"a\\b\\\\c\\", cwd + "/a/b/c"},
    };
    for (const Case& c : cases) {
        char buf[4096];
        ASSERT_NE(makeCanonicalAbsolutePath(c.path.c_str(), buf, sizeof(buf)), nullptr) << c.path;
        EXPECT_EQ(std::string(buf), c.expected) << c.path;
    }
    // The result would need nine characters and a terminator. When it does not fit, the buffer is
    // left empty and not with part of a path.
    char tiny[6];
    EXPECT_EQ(makeCanonicalAbsolutePath("C:/abcdef", tiny, sizeof(tiny)), nullptr);
    EXPECT_STREQ(tiny, "");
}

TEST(FsStat, ModesFromTheFile) {
    vtrtest::TempDir dir;
    dir.write("run.EXE", "MZ");
    dir.write("data.bin", "12345678");
    dir.write("tool.cmd", "");
    dir.write("folder/x", "");
    dir.write("closed/x", "");
    dir.write("locked/x", "");
    chmod(dir.file("data.bin").c_str(), 0444);
    chmod(dir.file("closed").c_str(), 0300);   // cannot be listed, still writable
    chmod(dir.file("locked").c_str(), 0555);
    struct Case {
        const char* name;
        uint16_t mode;
    };
    // In octal the low bits read 0777, 0666, 0555 and 0444. Write bits follow the file's
    // permissions; execute bits go to folders and to names with a program's extension, whatever
    // the case of its letters and the file's content.
    const Case cases[] = {
        {"folder", 0x41FF}, {"closed", 0x41FF}, {"locked", 0x416D},
        {"run.EXE", 0x81FF}, {"data.bin", 0x8124}, {"tool.cmd", 0x81FF},
    };
    for (const Case& c : cases) {
        FileStat32 st{};
        ASSERT_EQ(fileStatWin32(&st, dir.file(c.name).c_str()), 0) << c.name;
        EXPECT_EQ(st.mode, c.mode) << c.name << std::hex << " got " << st.mode;
    }
    // Gives the read permission back, so that the folder can be listed again when the temporary
    // directory is cleared.
    chmod(dir.file("closed").c_str(), 0700);

    struct AttrCase {
        const char* path;
        uint32_t attributes;
        uint16_t mode;
    };
    // These paths need not exist, as the mode comes from the name and the attributes alone. Only
    // the last extension counts: x.exe.bak gets no execute bits.
    const AttrCase attrs[] = {
        {"a.bat", 0, 0x81FF},
        {"A.Com", kFileAttributeReadOnly, 0x816D},
        {"notes.txt", 0, 0x81B6},
        {"notes.txt", kFileAttributeReadOnly, 0x8124},
        {"dir", kFileAttributeDirectory | kFileAttributeReadOnly, 0x416D},
        {"x.exe.bak", kFileAttributeNormal, 0x81B6},
    };
    for (const AttrCase& c : attrs) EXPECT_EQ(fileModeFromAttributes(c.path, c.attributes), c.mode) << c.path;
}

TEST(FsStat, RecordFieldsAndTimes) {
    vtrtest::TempDir dir;
    dir.write("data.bin", "12345678");
    std::string path = dir.file("data.bin");
    // The access time comes first, then the time of the last change. Two different values would
    // reveal a swap.
    ASSERT_TRUE(fileSetTimes(path.c_str(), 1500000000u, 1600000000u));

    FileStat32 st{};
    ASSERT_EQ(fileStatWin32(&st, path.c_str()), 0);
    EXPECT_EQ(st.size, 8u);
    EXPECT_EQ(st.modifyTime, 1600000000u);
    EXPECT_EQ(st.accessTime, 0u);   // left unfilled
    EXPECT_EQ(st.changeTime, 0u);
    EXPECT_EQ(st.linkCount, 1);
    EXPECT_EQ(st.drive, uint32_t(kSystemDrive));
    EXPECT_EQ(st.device, uint32_t(kSystemDrive));
    EXPECT_EQ(st.inode, 0);
    EXPECT_EQ(fileStatWin32(&st, dir.file("missing").c_str()), -1);
    EXPECT_EQ(fileStatWin32(&st, ""), -1);

    // Start at 1 so that each field is seen to be written.
    uint32_t access = 1, modify = 1, creation = 1;
    ASSERT_TRUE(fileGetTimes(path.c_str(), &access, &modify, &creation));
    EXPECT_EQ(access, 1500000000u);
    EXPECT_EQ(modify, 1600000000u);
    EXPECT_NE(creation, 0u);
    EXPECT_FALSE(fileGetTimes(dir.file("missing").c_str(), &access, &modify, &creation));
    // A failed call clears the times that the successful one above had filled in.
    EXPECT_EQ(access + modify + creation, 0u);
    EXPECT_FALSE(fileSetTimes(dir.file("missing").c_str(), 1, 1));

    vtrtest::ScopedCwd inDir(dir.path());
    FileStat32 full{};
    // ".." is taken away by the name alone: "sub" need not exist.
    ASSERT_EQ(statAbsolute(&full, "sub\\..\\data.bin"), 0);
    // Unlike fileStatWin32, this call fills in the access and change times too.
    EXPECT_EQ(full.accessTime, 1500000000u);
    EXPECT_EQ(full.modifyTime, 1600000000u);
    EXPECT_NE(full.changeTime, 0u);
    // Without a record the call only tells whether the file is there.
    EXPECT_EQ(statAbsolute(nullptr, "data.bin"), 0);
    EXPECT_EQ(statAbsolute(nullptr, "nothing.bin"), -1);
}

// Five entries with upper and lower case, a name without a dot, a read-only file and a folder.
// With "." and ".." a full search finds seven, the number the slot test counts on.
class FsFind : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("Alpha.TXT", "aa");
        dir_.write("beta.txt", "b");
        dir_.write("gamma", "");
        dir_.write("ro.dat", "r");
        dir_.write("sub/inner.txt", "");
        chmod(dir_.file("ro.dat").c_str(), 0444);
    }
    // findFirstFileSafe already delivers a match, so the loop stores a name before it asks for the
    // next. When nothing matches there is no slot to close. The set takes away the order, which a
    // directory does not guarantee.
    std::set<std::string> search(const std::string& pattern) {
        std::set<std::string> names;
        FindFileData data;
        int slot = 0;
        if (!findFirstFileSafe(pattern.c_str(), &slot, &data)) return names;
        do names.insert(data.name);
        while (findNextFileSafe(slot, &data));
        findCloseSafe(slot);
        return names;
    }
    vtrtest::TempDir dir_;
};

TEST_F(FsFind, PatternsMatchWithoutRegardToCase) {
    using Names = std::set<std::string>;
    struct Case {
        const char* filePattern;
        Names names;
    };
    // "*.*" also matches names without a dot, while "*." matches only those, apart from "." and
    // "..". A question mark stands for exactly one character, so "gamma?" finds nothing.
    const Case cases[] = {
        {"*", {".", "..", "Alpha.TXT", "beta.txt", "gamma", "ro.dat", "sub"}},
        {"*.*", {".", "..", "Alpha.TXT", "beta.txt", "gamma", "ro.dat", "sub"}},
        {"*.txt", {"Alpha.TXT", "beta.txt"}},
        {"?ETA.*", {"beta.txt"}},
        {"*.", {".", "..", "gamma", "sub"}},
        {"ALPHA.txt", {"Alpha.TXT"}},
        {"a*a*", {"Alpha.TXT"}},
        {"g?mm?", {"gamma"}},
        {"gamma?", {}},
        {"nomatch*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(dir_.path() + "/" + c.filePattern), c.names) << c.filePattern;
        EXPECT_EQ(search(dir_.path() + "\\" + c.filePattern), c.names) << c.filePattern;
    }
    EXPECT_EQ(search(dir_.file("sub") + "/*.txt"), (Names{"inner.txt"}));
    EXPECT_EQ(search(dir_.file("missing") + "/*"), Names{});
    // A path that ends in a slash has no pattern and finds nothing, not even the directory.
    EXPECT_EQ(search(dir_.path() + "/"), Names{});
    vtrtest::ScopedCwd inDir(dir_.path());
    EXPECT_EQ(search("*.TXT"), (Names{"Alpha.TXT", "beta.txt"}));
    // Starts at 5 to show that a failed search sets the id to 0.
    int slot = 5;
    EXPECT_FALSE(findFirstFileSafe("", &slot, nullptr));
    EXPECT_EQ(slot, 0);
}

TEST_F(FsFind, EntriesCarryAttributesSizeAndTime) {
    ASSERT_EQ(utimes(dir_.file("Alpha.TXT").c_str(), nullptr), 0);
    struct stat st{};
    ASSERT_EQ(stat(dir_.file("Alpha.TXT").c_str(), &st), 0);
    struct Case {
        const char* name;
        uint32_t attributes;
        uint64_t size;
    };
    const Case cases[] = {{"Alpha.TXT", kFileAttributeNormal, 2},
                          {"ro.dat", kFileAttributeReadOnly, 1},
                          {"sub", kFileAttributeDirectory, 0}};
    for (const Case& c : cases) {
        FindFileData data;
        int slot = 0;
        ASSERT_TRUE(findFirstFileSafe(dir_.file(c.name).c_str(), &slot, &data)) << c.name;
        EXPECT_STREQ(data.name, c.name);
        EXPECT_EQ(data.attributes, c.attributes) << c.name;
        // The size of a folder is not part of the promise, so it is left out.
        if (!(c.attributes & kFileAttributeDirectory)) {
            EXPECT_EQ(data.size, c.size) << c.name;
        }
        findCloseSafe(slot);
    }
    FindFileData data;
    int slot = 0;
    ASSERT_TRUE(findFirstFileSafe(dir_.file("Alpha.TXT").c_str(), &slot, &data));
    // The file time counts from an earlier epoch in finer units. The expected value is built from
    // whole seconds, so a fraction of a second in the result would fail here.
    EXPECT_EQ(data.lastWriteTime, kFileTimeUnixEpoch + int64_t(st.st_mtime) * kFileTimeUnitsPerSecond);
    findCloseSafe(slot);
}

TEST_F(FsFind, SlotsClosedTwiceOrReusedStayApart) {
    FindFileData data;
    int first = 0;
    ASSERT_TRUE(findFirstFileSafe((dir_.path() + "/*").c_str(), &first, &data));
    findCloseSafe(first);
    findCloseSafe(first);   // no effect
    EXPECT_FALSE(findNextFileSafe(first, &data));

    int second = 0;
    ASSERT_TRUE(findFirstFileSafe((dir_.path() + "/*").c_str(), &second, &data));   // reuses the slot
    // The slot is used again but its id is a new one; that is how the stale id below can be told
    // from the running search.
    EXPECT_NE(second, first);
    findCloseSafe(first);                       // the stale id must not end the new search
    // Starts at 1 for the match the first call delivered.
    int seen = 1;
    while (findNextFileSafe(second, &data)) ++seen;
    EXPECT_EQ(seen, 7);
    findCloseSafe(second);
    // Ids that never belonged to a search: closing them does nothing, and asking one for its next
    // match answers false.
    findCloseSafe(0);
    findCloseSafe(-3);
    EXPECT_FALSE(findNextFileSafe(12345, &data));
}

}  // namespace
