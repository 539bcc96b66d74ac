// Child processes from argument vectors: arguments arrive exactly as given, exit codes and
// signals come back, and nothing runs through a shell.
#include "platform/spawn.h"

#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A script that writes each of its arguments after the first, bracketed, to the file named
// by the first.
std::string writeArgsScript(const vtrtest::TempDir& dir) {
    dir.write("args.sh", "#!/bin/sh\nout=$1; shift\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n");
    std::string path = dir.file("args.sh");
    chmod(path.c_str(), 0755);
    return path;
}

int spawnAndWait(const std::vector<const char*>& args, bool searchPath = false) {
    std::vector<const char*> argv = args;
    argv.push_back(nullptr);
    ProcessSpawnOptions options;
    options.searchPath = searchPath;
    int pid = processSpawn(argv.data(), options);
    if (!pid) return -1000;
    int code = -1;
    EXPECT_TRUE(processWait(pid, &code));
    return code;
}

TEST(PlatformSpawn, ArgumentsReachTheChildUnchanged) {
    vtrtest::TempDir dir;
    std::string script = writeArgsScript(dir);
    std::string out = dir.file("out.txt");
    std::string marker = dir.file("pwned");
    std::string subst = "$(touch " + marker + ")";
    EXPECT_EQ(spawnAndWait({script.c_str(), out.c_str(), "a b", "say \"hi\"", "it's", subst.c_str(), "x;y|z>w", ""}), 0);
    EXPECT_EQ(vtrtest::readFile(out), "[a b]\n[say \"hi\"]\n[it's]\n[" + subst + "]\n[x;y|z>w]\n[]\n");
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a shell ran the argument";
}

TEST(PlatformSpawn, ExitCodesSignalsAndFailures) {
    EXPECT_EQ(spawnAndWait({"/bin/sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(spawnAndWait({"/bin/sh", "-c", "kill -9 $$"}), 128 + 9);
    EXPECT_EQ(spawnAndWait({"sh", "-c", "exit 3"}, true), 3);

    const char* missing[] = {"/no/such/program", nullptr};
    EXPECT_EQ(processSpawn(missing, {}), 0);
    const char* unsearched[] = {"sh", "-c", "exit 0", nullptr};   // no $PATH lookup unless asked
    {
        vtrtest::TempDir empty;
        vtrtest::ScopedCwd inEmpty(empty.path());
        EXPECT_EQ(processSpawn(unsearched, {}), 0);
    }
    const char* none[] = {nullptr};
    EXPECT_EQ(processSpawn(none, {}), 0);
    EXPECT_FALSE(processWait(0, nullptr));
}

TEST(PlatformSpawn, PollTellsRunningFromEnded) {
    const char* sleeper[] = {"/bin/sleep", "30", nullptr};
    int pid = processSpawn(sleeper, {});
    ASSERT_GT(pid, 0);
    int code = -1;
    EXPECT_EQ(processPoll(pid, &code), ProcessState::Running);
    EXPECT_EQ(code, -1);
    kill(pid, SIGKILL);
    ProcessState state;
    while ((state = processPoll(pid, &code)) == ProcessState::Running) usleep(1000);
    EXPECT_EQ(state, ProcessState::Ended);
    EXPECT_EQ(code, 128 + 9);
    // Reaped: the id is no child of ours any more.
    EXPECT_EQ(processPoll(pid, &code), ProcessState::Unknown);
    EXPECT_EQ(processPoll(0, &code), ProcessState::Unknown);
    EXPECT_EQ(processPoll(1, nullptr), ProcessState::Unknown);
}

TEST(PlatformSpawn, NewGroupAndDefaultSignals) {
    vtrtest::TempDir dir;
    std::string out = dir.file("out.txt");
    // The child reports its process group, its id and its mask of ignored signals.
    std::string script = "read -r a b c d group rest < /proc/$$/stat; echo $group $$ > '" + out +
                         "'; while read -r k v; do [ \"$k\" = SigIgn: ] && echo $v >> '" + out +
                         "'; done < /proc/$$/status";
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    ProcessSpawnOptions options;
    options.newProcessGroup = true;
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    int pid = processSpawn(argv, options);
    std::signal(SIGPIPE, previous);
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_TRUE(processWait(pid, &code));
    std::string text = vtrtest::readFile(out);
    std::string id = std::to_string(pid);
    EXPECT_EQ(text.substr(0, 2 * id.size() + 1), id + " " + id) << text;
    // SIGPIPE was ignored here; the child must have started with it at its default.
    std::size_t eol = text.find('\n');
    ASSERT_NE(eol, std::string::npos);
    unsigned long long ignored = std::strtoull(text.c_str() + eol + 1, nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << text;
}

TEST(PlatformSpawn, DetachedChildrenAreReaped) {
    const char* quick[] = {"/bin/true", nullptr};
    ProcessSpawnOptions options;
    options.start = ProcessStart::Detached;
    int first = processSpawn(quick, options);
    ASSERT_GT(first, 0);
    // Wait until it has ended, then a further spawn reaps it: no zombie stays behind.
    std::string stat = "/proc/" + std::to_string(first) + "/stat";
    for (int i = 0; i < 2000; ++i) {
        std::string s = vtrtest::readFile(stat);
        if (s.find(") Z ") != std::string::npos) break;
        usleep(1000);
    }
    int second = processSpawn(quick, options);
    ASSERT_GT(second, 0);
    EXPECT_NE(access(("/proc/" + std::to_string(first)).c_str(), F_OK), 0);
    int code = -1;
    EXPECT_TRUE(processWait(second, &code));
    EXPECT_EQ(code, 0);
}

TEST(PlatformSpawn, UserAndHostNames) {
    char user[256], host[256];
    EXPECT_TRUE(processUserName(user, sizeof(user)));
    EXPECT_GT(std::string(user).size(), 0u);
    EXPECT_TRUE(processHostName(host, sizeof(host)));
    EXPECT_GT(std::string(host).size(), 0u);
    char tiny[1];
    EXPECT_FALSE(processUserName(tiny, sizeof(tiny)));
    EXPECT_EQ(tiny[0], '\0');
}

}  // namespace
