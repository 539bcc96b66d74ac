// Files by descriptor: creation rules, whole reads and writes, truncation, locks, the
// exclusive-read test, temporary files and free space.
#include "platform/fileio.h"

#include "support/child.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

TEST(FileIo, CreationRules) {
    vtrtest::TempDir dir;
    std::string path = dir.file("a.bin");
    EXPECT_EQ(fioOpen(path.c_str(), kFioRead, FioCreate::OpenExisting, FioHint::None), -1);

    int fd = fioOpen(path.c_str(), kFioWrite, FioCreate::CreateNew, FioHint::None);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fioWrite(fd, "hello", 5), 5);
    EXPECT_EQ(fioClose(fd), 0);
    EXPECT_EQ(fioOpen(path.c_str(), kFioWrite, FioCreate::CreateNew, FioHint::None), -1);

    fd = fioOpen(path.c_str(), kFioWrite | kFioAppend, FioCreate::OpenAlways, FioHint::Sequential);
    ASSERT_GE(fd, 0);
    fioSeek(fd, 0, 0);
    EXPECT_EQ(fioWrite(fd, "!", 1), 1);   // appended whatever the position
    fioClose(fd);
    EXPECT_EQ(vtrtest::readFile(path), "hello!");

    fd = fioOpen(path.c_str(), kFioRead | kFioWrite, FioCreate::CreateAlways, FioHint::Random);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fioSize(fd), 0);
    fioClose(fd);
    // A folder is never a file.
    EXPECT_EQ(fioOpen(dir.path().c_str(), kFioRead, FioCreate::OpenExisting, FioHint::None), -1);
}

// A FIFO with no writer held the reader in open() for ever, and a link to /dev/zero never
// ended: only regular files open for a whole read. The child's alarm turns a hang into a failure.
TEST(FileIo, OpenReadTakesOnlyRegularFilesAndNeverWaits) {
    vtrtest::TempDir dir;
    dir.write("plain.txt", "abc");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("plain.txt").c_str(), dir.file("link.txt").c_str()), 0);
    struct Case {
        std::string path;
        bool opens, notRegular;
    };
    const Case cases[] = {
        {dir.file("plain.txt"), true, false}, {dir.file("link.txt"), true, false}, {dir.file("fifo"), false, true},
        {dir.file("zero"), false, true},      {"/dev/null", false, true},          {dir.path(), false, false},
        {dir.file("missing"), false, false},
    };
    vtrtest::ProcessResult r = vtrtest::runChild([&] {
        alarm(10);
        int wrong = 0;
        for (const Case& c : cases) {
            int64_t size = -1;
            bool notRegular = !c.notRegular;
            int fd = fioOpenRead(c.path.c_str(), FioHint::None, &size, &notRegular);
            bool ok = (fd >= 0) == c.opens && notRegular == c.notRegular && (!c.opens || size == 3);
            if (fd >= 0) fioClose(fd);
            if (!ok) std::fprintf(stderr, "%s\n", c.path.c_str()), ++wrong;
        }
        return wrong;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(FileIo, ReadSeekTruncate) {
    vtrtest::TempDir dir;
    dir.write("f", "0123456789");
    int fd = fioOpen(dir.file("f").c_str(), kFioRead | kFioWrite, FioCreate::OpenExisting, FioHint::None);
    ASSERT_GE(fd, 0);
    char buf[16] = {};
    EXPECT_EQ(fioSeek(fd, -3, 2), 7);
    EXPECT_EQ(fioRead(fd, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "789");
    EXPECT_EQ(fioRead(fd, buf, sizeof buf), 0);
    EXPECT_EQ(fioSeek(fd, -100, 1), -1);
    EXPECT_EQ(fioSeek(fd, 0, 7), -1);
    EXPECT_EQ(fioTruncate(fd, 4), 0);
    EXPECT_EQ(fioSize(fd), 4);
    // Sizes beyond 32 bits are ordinary sizes (the file stays sparse).
    const int64_t big = int64_t(5) << 30;
    EXPECT_EQ(fioTruncate(fd, big), 0);
    EXPECT_EQ(fioSize(fd), big);
    EXPECT_EQ(fioTruncate(fd, -1), -1);
    EXPECT_EQ(fioSync(fd), 0);
    EXPECT_EQ(fioDataSync(fd), 0);
    EXPECT_EQ(fioDataSync(-1), -1);
    fioClose(fd);
}

TEST(FileIo, LocksAndExclusiveReads) {
    vtrtest::TempDir dir;
    dir.write("f", "x");
    std::string path = dir.file("f");
    bool missing = false;
    EXPECT_TRUE(fioCanReadExclusively(path.c_str(), &missing));
    EXPECT_FALSE(fioCanReadExclusively(dir.file("none").c_str(), &missing));
    EXPECT_TRUE(missing);
    EXPECT_FALSE(fioCanReadExclusively(dir.path().c_str(), &missing));
    EXPECT_FALSE(missing);

    // A writer anywhere denies it.
    int writer = fioOpen(path.c_str(), kFioWrite, FioCreate::OpenExisting, FioHint::None);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(fioCanReadExclusively(path.c_str(), &missing));
    EXPECT_FALSE(missing);
    fioClose(writer);
    EXPECT_TRUE(fioCanReadExclusively(path.c_str(), nullptr));

    // So does the lock, and the lock holds between two descriptors of one process.
    int a = fioOpen(path.c_str(), kFioRead, FioCreate::OpenExisting, FioHint::None);
    int b = fioOpen(path.c_str(), kFioRead, FioCreate::OpenExisting, FioHint::None);
    ASSERT_TRUE(fioLock(a));
    EXPECT_FALSE(fioLock(b));
    EXPECT_FALSE(fioCanReadExclusively(path.c_str(), nullptr));
    EXPECT_TRUE(fioUnlock(a));
    EXPECT_TRUE(fioLock(b));
    fioClose(a);
    fioClose(b);
}

// A writer killed before it renamed its temporary file left it for good; only files of that
// name, old enough and not locked by a live writer, are removed.
TEST(FileIo, StaleTemporaryFilesBesideATargetAreRemoved) {
    vtrtest::TempDir dir;
    const std::string target = dir.file("a.hogg");
    char made[512];
    ASSERT_TRUE(fioMakeTempFileBeside(target.c_str(), made, sizeof made));
    struct Case {
        std::string name;
        bool old, locked, removed;
    };
    const Case cases[] = {
        {made + dir.path().size() + 1, true, false, true},
        {".a.hogg.AbC123", true, false, true},
        {".a.hogg.XyZ789", true, true, false},    // its writer lives
        {".a.hogg.new001", false, false, false},  // just made: its writer may not hold it yet
        {".a.hogg.toolong7", true, false, false},
        {".a.hogg.ab-123", true, false, false},
        {".b.hogg.AbC123", true, false, false},   // another archive's
        {"a.hogg", true, false, false},
    };
    std::vector<int> held;
    for (const Case& c : cases) {
        if (c.name != cases[0].name) dir.write(c.name, "x");
        if (c.old) {
            struct timespec times[2] = {{1000, 0}, {1000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, dir.file(c.name).c_str(), times, 0), 0);
        }
        if (c.locked) {
            held.push_back(fioOpen(dir.file(c.name).c_str(), kFioRead, FioCreate::OpenExisting, FioHint::None));
            ASSERT_TRUE(fioLock(held.back()));
        }
    }
    EXPECT_EQ(fioRemoveStaleTempFiles(target.c_str(), 60), 2);
    for (const Case& c : cases) EXPECT_EQ(access(dir.file(c.name).c_str(), F_OK) != 0, c.removed) << c.name;
    for (int fd : held) fioClose(fd);
    EXPECT_EQ(fioRemoveStaleTempFiles(dir.file("none/a.hogg").c_str(), 0), 0);
}

TEST(FileIo, TemporaryFilesSpaceAndPermissions) {
    vtrtest::TempDir dir;
    char path[256];
    ASSERT_TRUE(fioMakeTempFile(dir.path().c_str(), "vtr", path, sizeof path));
    EXPECT_EQ(std::strncmp(path, (dir.path() + "/vtr").c_str(), dir.path().size() + 4), 0);
    struct stat st{};
    EXPECT_EQ(stat(path, &st), 0);
    char small[8];
    EXPECT_FALSE(fioMakeTempFile(dir.path().c_str(), "vtr", small, sizeof small));

    EXPECT_GT(fioFreeSpace(dir.path().c_str()), 0);
    // A path that does not exist yet is measured on the folder that would hold it.
    EXPECT_EQ(fioFreeSpace((dir.path() + "/no/such/file").c_str()) > 0, true);

    dir.write("ro", "x");
    std::string ro = dir.file("ro");
    EXPECT_TRUE(fioSetWritable(ro.c_str(), false, nullptr));
    ASSERT_EQ(stat(ro.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(fioSetWritable(ro.c_str(), true, nullptr));
    ASSERT_EQ(stat(ro.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    bool denied = true;
    EXPECT_FALSE(fioSetWritable(dir.file("none").c_str(), true, &denied));
    EXPECT_FALSE(denied);
}

}  // namespace
