// Cross-process named mutexes: lock files that stay inside the private folder whatever the
// name, exclusion between handles and processes, mutexes of dead holders, probing without a trace.
#include "platform/namedmutex.h"

#include "support/child.h"
#include "support/lockfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// With the error code passed in, a folder that does not exist yet gives an empty set instead of an
// exception. Anything but a regular file in the folder fails the calling test.
std::set<std::string> lockFiles() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(vtrtest::lockFolderPath(), ec)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Tests that count files call this first, since closing a mutex leaves its file behind for later
// tests to find.
void removeLockFiles() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(vtrtest::lockFolderPath(), ec)) fs::remove(entry.path(), ec);
}

TEST(NamedMutex, NamesStayInsideThePrivateFolder) {
    removeLockFiles();
    // "a/b" and "a%2Fb" are both here because they would share one file if the slash were escaped
    // but the percent sign were not. The name made of slashes is the one that escaping lengthens
    // most.
    const std::string names[] = {"../escape", "/etc/passwd", "a/b", "a%2Fb", ".", "..", "Global\\Mutex_x",
                                 std::string(kNamedMutexNameMax, 'n'), std::string(kNamedMutexNameMax, '/')};
    for (const std::string& name : names) {
        NamedMutex* m = namedMutexOpen(name.c_str());
        ASSERT_NE(m, nullptr) << name;
        namedMutexClose(m);
    }
    std::set<std::string> files = lockFiles();
    EXPECT_EQ(files.size(), std::size(names));   // every name its own file
    for (const std::string& f : files) {
        // 255 bytes is the usual Linux limit for one file name.
        EXPECT_LE(f.size(), 255u) << f;
        EXPECT_EQ(f.find('/'), std::string::npos) << f;
        // A file name without a leading dot can be neither "." nor "..".
        EXPECT_NE(f[0], '.') << f;
    }
    EXPECT_FALSE(fs::exists(vtrtest::lockFolderPath() + "/../escape"));

    // One character over the limit is refused, not cut, as cutting would make two long names share
    // a mutex.
    EXPECT_EQ(namedMutexOpen(std::string(kNamedMutexNameMax + 1, 'n').c_str()), nullptr);
    EXPECT_EQ(namedMutexOpen(nullptr), nullptr);

    struct stat st{};
    ASSERT_EQ(stat(vtrtest::lockFolderPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((vtrtest::lockFolderPath() + "/" + *files.begin()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(NamedMutex, AFolderOthersMayEnterIsRefused) {
    NamedMutex* m = namedMutexOpen("first");   // makes the folder
    ASSERT_NE(m, nullptr);
    namedMutexClose(m);
    ASSERT_EQ(chmod(vtrtest::lockFolderPath().c_str(), 0755), 0);
    EXPECT_EQ(namedMutexOpen("second"), nullptr);
    char buf[512];
    EXPECT_STREQ(namedMutexFolder(buf, sizeof(buf)), "");
    // The mode is put back because no mutex can be opened, here or in later tests, while others
    // may enter the folder.
    ASSERT_EQ(chmod(vtrtest::lockFolderPath().c_str(), 0700), 0);
    EXPECT_EQ(std::string(namedMutexFolder(buf, sizeof(buf))), vtrtest::lockFolderPath());
}

TEST(NamedMutex, HandlesExcludeEachOtherAndCaseCounts) {
    NamedMutex* a = namedMutexOpen("Exclusive");
    ASSERT_TRUE(namedMutexLock(a));
    bool held = false;
    // namedMutexCreateHeld does not wait: with the mutex taken it returns null and reports that
    // through held.
    EXPECT_EQ(namedMutexCreateHeld("Exclusive", &held), nullptr);
    EXPECT_TRUE(held);
    NamedMutex* other = namedMutexCreateHeld("exclusive", &held);   // another name
    EXPECT_NE(other, nullptr);
    EXPECT_FALSE(held);
    namedMutexDestroy(other);

    namedMutexUnlock(a);
    NamedMutex* b = namedMutexCreateHeld("Exclusive", &held);
    ASSERT_NE(b, nullptr);
    // The holder is in this same process, yet the probe sees it: exclusion works between handles,
    // not just between processes.
    EXPECT_EQ(namedMutexProbe("Exclusive"), 1);
    namedMutexClose(b);
    // Closing b released the lock without an unlock call. The handle a is still open, but an open
    // handle alone does not count as held.
    EXPECT_EQ(namedMutexProbe("Exclusive"), 0);
    namedMutexClose(a);
}

// A handle that opened the file which its holder then removed takes the mutex of the name's new
// file, not the removed one: a second taker is refused.
TEST(NamedMutex, AWaiterWhoseFileWasRemovedTakesTheNamesNewFile) {
    removeLockFiles();
    NamedMutex* holder = namedMutexCreateHeld("Renewed", nullptr);
    ASSERT_NE(holder, nullptr);
    NamedMutex* waiter = namedMutexOpen("Renewed");
    ASSERT_NE(waiter, nullptr);
    // The thread may reach the lock before or after the holder's file is removed. Both orders must
    // end with the waiter holding the file that the name now leads to.
    std::thread taking([&] { EXPECT_TRUE(namedMutexLock(waiter)); });
    namedMutexDestroy(holder);   // removes the file while the waiter has it open
    taking.join();
    EXPECT_EQ(lockFiles().size(), 1u);
    NamedMutex* other = namedMutexOpen("Renewed");
    ASSERT_NE(other, nullptr);
    // Had the waiter locked the removed file, this handle would lock the new one, and both would
    // believe they hold the mutex.
    EXPECT_FALSE(namedMutexTryLock(other));
    namedMutexUnlock(waiter);
    EXPECT_TRUE(namedMutexTryLock(other));
    namedMutexClose(other);
    namedMutexClose(waiter);
}

TEST(NamedMutex, AHolderThatDiesFreesTheMutex) {
    vtrtest::Child child([] {
        NamedMutex* m = namedMutexOpen("Abandoned");
        if (!m || !namedMutexLock(m)) return 2;
        // Written only after the lock is taken, so the parent's wait for this word guarantees that
        // the mutex is held when it looks.
        std::fputs("held\n", stderr);
        std::fflush(stderr);
        // Blocks until the parent writes its line, which keeps the holder alive during the
        // parent's checks.
        char line[8];
        (void)!fgets(line, sizeof(line), stdin);
        // _exit skips destructors and exit handlers, so only the system's cleanup of the process
        // can free the lock.
        _exit(0);   // without a release
    });
    ASSERT_TRUE(child.waitForErr("held"));
    bool held = false;
    EXPECT_EQ(namedMutexCreateHeld("Abandoned", &held), nullptr);
    EXPECT_TRUE(held);
    EXPECT_EQ(namedMutexProbe("Abandoned"), 1);
    child.write("go\n");
    EXPECT_EQ(child.finish().exitCode, 0);

    NamedMutex* m = namedMutexOpen("Abandoned");
    ASSERT_TRUE(namedMutexLock(m));   // free at once
    namedMutexClose(m);
}

TEST(NamedMutex, ProbingMakesNothingAndClearsWhatTheDeadLeft) {
    removeLockFiles();
    EXPECT_EQ(namedMutexProbe("Nobody"), 0);
    EXPECT_TRUE(lockFiles().empty());

    // A mark made and left behind by a process that was killed.
    {
        vtrtest::Child child([] {
            if (!namedMutexCreateHeld("Mark", nullptr)) return 2;
            std::fputs("marked\n", stderr);
            std::fflush(stderr);
            // Keeps the mark held until the Child object goes out of scope and the process is
            // killed.
            pause();
            return 0;
        });
        ASSERT_TRUE(child.waitForErr("marked"));
        EXPECT_EQ(namedMutexProbe("Mark"), 1);
    }   // killed here
    EXPECT_EQ(lockFiles().size(), 1u);
    // The file is still there but nobody holds it, so the probe answers 0 and removes it as well.
    EXPECT_EQ(namedMutexProbe("Mark"), 0);
    EXPECT_TRUE(lockFiles().empty());

    NamedMutex* mine = namedMutexCreateHeld("Mine", nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(lockFiles().size(), 1u);
    // Destroying removes the file along with the lock, where closing would have left it.
    namedMutexDestroy(mine);
    EXPECT_TRUE(lockFiles().empty());
}

TEST(NamedMutex, UnheldMarksOfAPrefixAreRemoved) {
    removeLockFiles();
    NamedMutex* live = namedMutexCreateHeld("Mark\\live", nullptr);
    ASSERT_NE(live, nullptr);
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        bool made = namedMutexCreateHeld("Mark\\dead1", nullptr) && namedMutexCreateHeld("Mark\\dead2", nullptr) &&
                    namedMutexCreateHeld("Other\\dead", nullptr);
        return made ? 0 : 2;   // ends without removing them
    });
    ASSERT_EQ(r.exitCode, 0);
    NamedMutex* open = namedMutexOpen("Mark\\open");   // a mutex that is not held
    ASSERT_NE(open, nullptr);
    // The five are live, dead1, dead2 and open under Mark, and dead under Other.
    EXPECT_EQ(lockFiles().size(), 5u);
    // Three go: dead1, dead2 and open, whose handle is open but holds no lock. The live mark stays
    // because it is held, the one under Other because its prefix differs.
    EXPECT_EQ(namedMutexRemoveUnheld("Mark\\"), 3);
    // A backslash in a name appears as %5C in its file name.
    EXPECT_EQ(lockFiles(), (std::set<std::string>{"Mark%5Clive", "Other%5Cdead"}));
    namedMutexClose(open);
    namedMutexDestroy(live);
    // The prefix is compared as plain text and need not end at a backslash.
    EXPECT_EQ(namedMutexRemoveUnheld("Other"), 1);
    EXPECT_TRUE(lockFiles().empty());
}

}  // namespace
