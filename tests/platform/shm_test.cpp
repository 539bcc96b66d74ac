// Named shared memory: private per-user objects, exact placement, objects whose users died, and
// the clean-up by the last user at a normal exit.
#include "platform/shm.h"

#include "support/child.h"
#include "support/shmscope.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using vtrtest::ScopedSharedMemory;

constexpr uintptr_t kPlace = 0x3E0000000000;

std::string selfPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    buf[n > 0 ? n : 0] = '\0';
    return buf;
}

TEST(Shm, ObjectsAreThisUsersAloneAndMappedWhereAsked) {
    ScopedSharedMemory scope;
    ShmObject* made = shmCreate("MemMapFile_a/b c", 10000);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(shmObjectSize(made), 10000u);

    struct stat st {};
    ASSERT_EQ(stat(scope.objectPath("MemMapFile_a%2Fb%20c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());

    auto* view = static_cast<char*>(shmMap(made, kPlace));
    ASSERT_EQ(view, reinterpret_cast<char*>(kPlace));
    EXPECT_EQ(view[9999], 0);
    std::strcpy(view, "published");
    // The range is taken now: a second view may not land there.
    EXPECT_EQ(shmMap(made, kPlace), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(shmAddressIsFree(kPlace, 4096));

    ShmObject* opened = shmOpen("MemMapFile_a/b c", false);
    ASSERT_NE(opened, nullptr);
    auto* second = static_cast<const char*>(shmMap(opened, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "published");
    EXPECT_TRUE(shmUnmap(const_cast<char*>(second)));
    EXPECT_FALSE(shmUnmap(const_cast<char*>(second)));

    // A living object's name cannot be made again.
    EXPECT_EQ(shmCreate("MemMapFile_a/b c", 100), nullptr);
    EXPECT_EQ(errno, EEXIST);

    EXPECT_TRUE(shmProtect(view, 10000, false));
    EXPECT_TRUE(shmProtect(view, 10000, true));
    view[0] = 'P';
    shmClose(opened);
    shmClose(made);  // the view stays mapped and usable
    EXPECT_EQ(view[0], 'P');
    EXPECT_TRUE(shmUnmap(view));
    EXPECT_TRUE(shmAddressIsFree(kPlace, 4096));
}

TEST(Shm, BadNamesAndSizesAreRefused) {
    ScopedSharedMemory scope;
    EXPECT_EQ(shmCreate(nullptr, 10), nullptr);
    EXPECT_EQ(shmCreate("", 10), nullptr);
    EXPECT_EQ(shmCreate("zero", 0), nullptr);
    EXPECT_EQ(shmCreate(std::string(kShmNameMax + 1, 'n').c_str(), 10), nullptr);
    EXPECT_EQ(shmOpen("never-made", true), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Long names are cut and hashed to stay within the system's limit.
    ShmObject* longName = shmCreate(std::string(kShmNameMax, '/').c_str(), 10);
    ASSERT_NE(longName, nullptr);
    shmClose(longName);
}

TEST(Shm, AnObjectWhoseUsersDiedCountsAsGone) {
    ScopedSharedMemory scope;
    // The child ends without its exit clean-up, as a crash would.
    int code = vtrtest::runChild([] {
                   ShmObject* o = shmCreate("orphan", 4096);
                   return o && shmMap(o, 0) ? 0 : 1;
               }).exitCode;
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(scope.objectExists("orphan"));
    EXPECT_EQ(shmOpen("orphan", true), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(scope.objectExists("orphan"));

    ASSERT_EQ(vtrtest::runChild([] { return shmCreate("orphan", 4096) ? 0 : 1; }).exitCode, 0);
    ShmObject* again = shmCreate("orphan", 8192);  // the dead one makes way
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shmObjectSize(again), 8192u);
    shmClose(again);
}

TEST(Shm, AnObjectOthersMayReachIsRefused) {
    ScopedSharedMemory scope;
    std::string name = "/" + scope.prefix() + "open";
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    EXPECT_EQ(shmOpen("open", true), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(shmCreate("open", 4096), nullptr);
    close(fd);
    shm_unlink(name.c_str());
}

TEST(Shm, TheLastUserRemovesItsObjectsWhenItExits) {
    ScopedSharedMemory scope;
    ShmObject* kept = shmCreate("kept", 4096);
    ASSERT_NE(kept, nullptr);
    vtrtest::ProcessResult r = vtrtest::runProcess(
        {selfPath(), "--gtest_filter=ShmChild.OpensAndMakes"}, {}, {scope.childEnvironment()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_FALSE(scope.objectExists("made"));  // the child was its only user
    EXPECT_TRUE(scope.objectExists("kept"));   // this process still uses it
    shmClose(kept);
}

// Run by the test above in a program of its own; skipped anywhere else.
TEST(ShmChild, OpensAndMakes) {
    if (!ScopedSharedMemory::adoptFromEnvironment()) GTEST_SKIP() << "started by another test";
    ShmObject* kept = shmOpen("kept", true);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(shmMap(kept, 0), nullptr);
    ShmObject* made = shmCreate("made", 4096);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(shmMap(made, 0), nullptr);
    shmClose(made);
}

}  // namespace
