// Cross-process mutexes between processes, their names' case rules, and the running-client
// count with two clients and with processes that are not clients.
#include "system/agnosticmutex.h"

#include "support/child.h"
#include "support/lockfolder.h"
#include "support/scopedcwd.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string folded(const std::string& name) {
    char out[kAgnosticMutexNameMax + 1];
    agnosticMutexName(name.c_str(), out);
    return out;
}

// Lock files of running-client mutexes ("Global\VTRCountMutex<id>", its backslash escaped).
int clientMarkCount() {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(vtrtest::lockFolderPath(), ec); !ec && it != fs::directory_iterator(); ++it)
        if (it->path().filename().string().rfind("Global%5CVTRCountMutex", 0) == 0) ++n;
    return n;
}

TEST(AgnosticMutex, NamesAreCaseBlindFromTheFirstBackslash) {
    struct Case {
        std::string name, key;
    };
    const Case cases[] = {
        {"Global\\Mutex_abc", "Global\\MUTEX_ABC"},
        {"global\\abc", "global\\ABC"},   // the part before keeps its case
        {"abc", "ABC"},                   // no backslash: all of it
        {"a\\b\\c", "a\\B\\C"},
        {"c:\\game\\piggs\\x.hogg", "c:\\GAME\\PIGGS\\X.HOGG"},
        {"Global\\caf\xc3\xa9", "Global\\CAF\xc3\xa9"},   // only ASCII letters change
        {"", ""},
        {std::string(300, 'q'), std::string(kAgnosticMutexNameMax, 'Q')},
    };
    for (const Case& c : cases) EXPECT_EQ(folded(c.name), c.key) << c.name;

    // Names that fold alike are one mutex; a different prefix is another.
    ThreadAgnosticMutex* m = acquireThreadAgnosticMutex("Global\\Case");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(namedMutexProbe(folded("Global\\cAsE").c_str()), 1);
    EXPECT_EQ(namedMutexProbe(folded("GLOBAL\\Case").c_str()), 0);
    releaseThreadAgnosticMutex(m);
    EXPECT_EQ(namedMutexProbe(folded("Global\\cAsE").c_str()), 0);
    releaseThreadAgnosticMutex(nullptr);
    EXPECT_EQ(acquireThreadAgnosticMutex(nullptr), nullptr);
}

TEST(AgnosticMutex, ASecondProcessContinuesOnlyAfterTheRelease) {
    vtrtest::TempDir scratch;
    const std::string marker = scratch.file("released");
    ThreadAgnosticMutex* m = acquireThreadAgnosticMutex("Global\\Archive_piggs/one.hogg");
    ASSERT_NE(m, nullptr);
    vtrtest::Child child([&marker] {
        std::fputs("trying\n", stderr);
        std::fflush(stderr);
        ThreadAgnosticMutex* mine = acquireThreadAgnosticMutex("Global\\ARCHIVE_PIGGS/ONE.HOGG");
        if (!mine) return 2;
        // The holder marks the moment before it lets go.
        int result = fs::exists(marker) ? 0 : 1;
        releaseThreadAgnosticMutex(mine);
        return result;
    });
    ASSERT_TRUE(child.waitForErr("trying"));
    usleep(50 * 1000);   // long enough for the child to be waiting
    scratch.write("released", "");
    releaseThreadAgnosticMutex(m);
    EXPECT_EQ(child.finish().exitCode, 0);
}

TEST(AgnosticMutex, AMutexLeftByADeadProcessIsFree) {
    vtrtest::Child child([] {
        if (!acquireThreadAgnosticMutex("Global\\Left")) return 2;
        _exit(0);   // without a release
    });
    EXPECT_EQ(child.finish().exitCode, 0);
    EXPECT_EQ(namedMutexProbe(folded("Global\\Left").c_str()), 0);
    ThreadAgnosticMutex* m = acquireThreadAgnosticMutex("Global\\Left");
    EXPECT_NE(m, nullptr);
    releaseThreadAgnosticMutex(m);
}

TEST(ClientCount, TwoClientsEachCountTwo) {
    EXPECT_EQ(clientCountRunning(), 0);
    NamedMutex* mine = clientCountMutexOpen(-1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(clientCountMutexOpen(-1), nullptr);                   // held already
    EXPECT_EQ(clientCountMutexOpen(int(getpid())), nullptr);        // the same mutex
    EXPECT_EQ(clientCountRunning(), 1);

    vtrtest::Child child([] {
        NamedMutex* own = clientCountMutexOpen(-1);
        if (!own) return 2;
        std::fputs("ready\n", stderr);
        std::fflush(stderr);
        char line[8];
        (void)!fgets(line, sizeof(line), stdin);
        std::fprintf(stderr, "count %d\n", clientCountRunning());
        clientCountMutexClose(own);
        return 0;
    });
    ASSERT_TRUE(child.waitForErr("ready"));
    EXPECT_EQ(clientCountRunning(), 2);
    child.write("go\n");
    vtrtest::ProcessResult r = child.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("count 2\n"), std::string::npos) << r.err;
    EXPECT_EQ(clientCountRunning(), 1);

    clientCountMutexClose(mine);
    EXPECT_EQ(clientCountRunning(), 0);
    EXPECT_EQ(clientMarkCount(), 0);
}

TEST(ClientCount, AProcessThatIsNoClientLeavesNoTrace) {
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        pause();
        _exit(0);
    }
    int before = clientMarkCount();
    EXPECT_EQ(clientCountRunning(), 0);
    EXPECT_EQ(clientMarkCount(), before);
    // Made and held for the moment, then gone again.
    NamedMutex* probe = clientCountMutexOpen(int(other));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(clientCountRunning(), 1);
    clientCountMutexClose(probe);
    EXPECT_EQ(clientMarkCount(), before);
    EXPECT_EQ(clientCountRunning(), 0);

    // A client killed without a chance to clean up is no longer counted.
    {
        vtrtest::Child client([] {
            if (!clientCountMutexOpen(-1)) return 2;
            std::fputs("up\n", stderr);
            std::fflush(stderr);
            pause();
            return 0;
        });
        ASSERT_TRUE(client.waitForErr("up"));
        EXPECT_EQ(clientCountRunning(), 1);
    }
    EXPECT_EQ(clientCountRunning(), 0);

    kill(other, SIGKILL);
    int status = 0;
    waitpid(other, &status, 0);
}

// Every start left its mark behind (81 after 81 starts): the marks of clients that ended are
// removed by the next count, those of running clients stay.
TEST(ClientCount, TheMarksOfEndedClientsGoWithTheNextCount) {
    EXPECT_EQ(clientCountRunning(), 0);
    for (int i = 0; i < 3; ++i) {
        vtrtest::ProcessResult ended = vtrtest::runChild([] { return clientCountMutexOpen(-1) ? 0 : 2; });
        ASSERT_EQ(ended.exitCode, 0);
    }
    EXPECT_EQ(clientMarkCount(), 3);
    NamedMutex* mine = clientCountMutexOpen(-1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(clientCountRunning(), 1);
    EXPECT_EQ(clientMarkCount(), 1);
    clientCountMutexClose(mine);
    EXPECT_EQ(clientMarkCount(), 0);
}

// An unusable lock folder answered "cannot tell" for every process, and each was counted. The
// count is now 0, said once, and the client's own mark is not made.
TEST(ClientCount, AnUnusableLockFolderCountsNoneAndSaysSoOnce) {
    vtrtest::TempDir scratch;
    scratch.write("not-a-folder", "x");
    for (const std::string& runtime : {scratch.file("not-a-folder"), scratch.path()}) {
        if (runtime == scratch.path()) {
            // A folder that others may enter is not the user's private one.
            ASSERT_EQ(mkdir(scratch.file("vtr").c_str(), 0777), 0);
            ASSERT_EQ(chmod(scratch.file("vtr").c_str(), 0777), 0);
        }
        vtrtest::ProcessResult r = vtrtest::runChild([&] {
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            vtrtest::ScopedCwd inScratch(scratch.path());   // the log folder goes there
            if (clientCountMutexOpen(-1)) return 2;
            return clientCountRunning() == 0 && clientCountRunning() == 0 ? 0 : 3;
        });
        EXPECT_EQ(r.exitCode, 0) << runtime;
        const std::string line = "The lock folder";
        EXPECT_EQ(r.err.find(line), 0u) << r.err;
        EXPECT_EQ(r.err.find(line, 1), std::string::npos) << r.err;
    }
}

}  // namespace
