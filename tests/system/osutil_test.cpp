// OS facts, console colours and input, folder creation and guarded removal, processes started
// without a shell, and the small file helpers.
#include "system/osutil.h"

#include "platform/spawn.h"
#include "support/child.h"
#include "support/scopedcwd.h"
#include "support/terminal.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


namespace {

// lstat judges a symbolic link itself and not its target, so a link left behind by a removal still
// counts as existing, even one that points nowhere.
bool exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a folder passes too; a missing path or a plain file gives
// false.
bool isDir(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// -1000 lies outside the 0 to 255 range of an exit status, so a pid of 0 or below, where there is
// nothing to wait for, can't pass for a real exit code.
int waitFor(int pid) {
    int code = -1000;
    if (pid > 0) processWait(pid, &code);
    return code;
}

TEST(OsFacts, ModernNativeSystem) {
    EXPECT_TRUE(isNTPlatform());
    EXPECT_FALSE(isWin9x());
    EXPECT_TRUE(isVistaOrLater());
    EXPECT_TRUE(isWin7OrLater());
    EXPECT_GT(osDetectVersion(), 6);
    EXPECT_FALSE(isWow64());
    EXPECT_FALSE(isTransgaming());
    EXPECT_FALSE(createShortcut(nullptr, "/bin/true", "link", 0, nullptr, nullptr));
    EXPECT_EQ(loadCrashReportLibrary(), nullptr);
    EXPECT_GT(std::strlen(getUserName()), 0u);
    // On char pointers EXPECT_EQ compares addresses, not text, so both calls must hand out the
    // same buffer.
    EXPECT_EQ(getUserName(), getUserName());   // cached
    EXPECT_GT(std::strlen(getHostName()), 0u);
}

// ---- console

TEST(OsConsole, ColourKeepsTheOtherHalf) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal([] {
        consoleSetColor(4, 7);
        std::fputs("|", stdout);
        consoleSetColor(kConsoleKeepColor, 12);
        std::fputs("|", stdout);
        consoleSetColor(1, kConsoleKeepColor);
        std::fputs("|", stdout);
        consoleResetColor();
        return 0;
    });
    // The first argument is the background. Red and blue trade places on the way to the escape
    // codes: 4 becomes 41 and 1 becomes 44. Foregrounds from 8 up use the bright range, so 12,
    // which is 8 + 4, becomes 91. After a kConsoleKeepColor the kept half repeats its earlier
    // value: 41 in the second sequence, 91 in the third.
    EXPECT_EQ(r.out, "\x1b[0;37;41m|\x1b[0;91;41m|\x1b[0;91;44m|\x1b[0m");
}

TEST(OsConsole, PrintfColorTitleAndSize) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal(
        [] {
            printfColor(10, "hi %d", 5);
            setConsoleTitle("T");
            setConsoleTitle("T");   // unchanged: not sent again
            int w = 0, h = 0;
            if (!consoleGetSize(&w, &h)) return 1;
            std::printf("%dx%d", w, h);
            return 0;
        },
        "", 100, 30);
    EXPECT_EQ(r.exitCode, 0);
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows;
    // joined up, the 100 would become part of the escape. A second title sequence here would mean
    // the repeated title was sent again.
    EXPECT_EQ(r.out, "\x1b[0;92mhi 5\x1b[0m\x1b]0;T\x07" "100x30");
}

// Each step that goes wrong returns its own exit code, so a failure tells which call misbehaved.
// The exact output check then shows that the colour and title calls wrote nothing.
TEST(OsConsole, NoGuiModeSilencesTheConsole) {
    vtrtest::ProcessResult r = vtrtest::runChildInTerminal(
        [] {
            setNoGuiMode(true);
            if (!isNoGuiMode()) return 1;
            consoleSetColor(0, 12);
            setConsoleTitle("T");
            int w = 9, h = 9;
            // Both start at 9, so zeros afterwards prove that the failing call cleared them and
            // didn't just leave them alone.
            if (consoleGetSize(&w, &h) || w || h) return 2;
            newConsoleWindow();
            if (!consoleIsAllocated()) return 3;
            // A "y" is waiting in the terminal, so a false result shows that the key isn't
            // consulted in this mode.
            return consoleYesNo() ? 4 : 0;
        },
        "y");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Console input not supported under Cider or when running with -nogui.  Returning false\n");
}

TEST(OsConsole, NewConsoleShowsTextAtOnce) {
    // The return type is spelled out because the body ends in _exit and has no return statement to
    // deduce an int from.
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        std::fputs("before ", stdout);
        newConsoleWindow();
        std::fputs("after", stdout);
        std::fputs("err", stderr);
        _exit(consoleIsAllocated() ? 0 : 1);   // no flush at exit: unbuffered text is out already
    });
    EXPECT_EQ(r.exitCode, 0);
    // "before " may still sit in the stdio buffer when newConsoleWindow runs; it must be neither
    // lost nor overtaken by the later text.
    EXPECT_EQ(r.out, "before after");
    EXPECT_EQ(r.err, "err");
}

TEST(OsConsole, YesNoWaitsForAnAnswer) {
    struct Case {
        const char* keys;
        bool answer;
    };
    // Enter counts as a no. Keys that are no answer are skipped: in "qz7Y" three are passed over
    // before the Y decides, and in "xn" one is.
    const Case cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"N", false}, {"\r", false},
                          {"qz7Y", true}, {"xn", false}};
    for (const Case& c : cases) {
        bool expected = c.answer;
        vtrtest::ProcessResult r =
            vtrtest::runChildInTerminal([expected] { return consoleYesNo() == expected ? 0 : 1; }, c.keys);
        EXPECT_EQ(r.exitCode, 0) << c.keys;
        // A single newline is the whole output, so neither the deciding key nor the skipped ones
        // are echoed.
        EXPECT_EQ(r.out, "\n") << c.keys;
    }
    // Without a terminal, the end of the input is a no.
    vtrtest::ProcessResult r = vtrtest::runChild([] { return consoleYesNo() ? 1 : 0; }, "q");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(OsConsole, BarsBackspacesAndSetup) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        printProgressBar(3);
        std::fputs("|", stdout);
        printBackspaces(2, true);
        printBackspaces(2, false);
        consoleSetup(80, 50, 0);
        consoleCapture();
        // The capture size travels back as the exit code, which must be 0 even though
        // consoleCapture has just run.
        return consoleGetCaptureSize();
    });
    std::string full = "\xE2\x96\x88", empty = "\xE2\x96\x91";
    std::string bar;
    for (int i = 0; i < 10; ++i) bar += i < 3 ? full : empty;
    // The block characters take three bytes each in UTF-8, so ten cells make bar.size() 30. The 9
    // covers the "|", two back-space-back triples that wipe a character each, and two bare
    // backspaces that only move the cursor.
    EXPECT_EQ(r.out.substr(0, bar.size() + 9), bar + "|\b \b\b \b\b\b");
    EXPECT_EQ(r.out.substr(bar.size() + 9, 8), "started ");
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.exitCode, 0);
}

TEST(OsConsole, DebugOutputGoesToTheConsoleWithoutADebugger) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        OutputDebugStringf("pool %s: %d\n", "Packet", 3);
        std::string big(5000, 'x');
        OutputDebugStringf("%s", big.c_str());
        return 0;
    });
    // One call puts out at most 4095 characters; the other 905 of the 5000 are dropped, not sent
    // in a second piece.
    EXPECT_EQ(r.out, "pool Packet: 3\n" + std::string(4095, 'x'));
    EXPECT_EQ(r.err, "");

    // Under a debugger it goes where the debugger shows the program's output.
    vtrtest::ProcessResult traced = vtrtest::runChild([] {
        // PTRACE_TRACEME makes the parent this process's tracer, which looks like a debugger
        // without starting one. Where the system refuses, exit code 2 turns into a skip below,
        // after the untraced half has been checked.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 2;
        OutputDebugStringf("seen by %s\n", "gdb");
        return 0;
    });
    if (traced.exitCode == 2) GTEST_SKIP() << "ptrace is not permitted";
    EXPECT_EQ(traced.err, "seen by gdb\n");
    EXPECT_EQ(traced.out, "");
}

// ---- folders

TEST(OsFolders, MakeDirectories) {
    vtrtest::TempDir dir;
    EXPECT_TRUE(makeDirectories(dir.file("a").c_str()));                 // parent exists
    EXPECT_TRUE(isDir(dir.file("a")));
    EXPECT_TRUE(makeDirectories(dir.file("a").c_str()));                 // already there
    // The doubled and the trailing separator must not count as levels with empty names.
    EXPECT_TRUE(makeDirectories((dir.path() + "\\b\\c//d/").c_str()));   // every level, either separator
    EXPECT_TRUE(isDir(dir.file("b/c/d")));
    dir.write("file", "x");
    EXPECT_FALSE(makeDirectories(dir.file("file").c_str()));             // a file is in the way
    EXPECT_FALSE(makeDirectories(dir.file("file/sub").c_str()));
    EXPECT_FALSE(makeDirectories(""));

    mkdirtree(dir.file("m/n/o.txt").c_str());                             // the last part is a file
    EXPECT_TRUE(isDir(dir.file("m/n")));
    EXPECT_FALSE(exists(dir.file("m/n/o.txt")));
    EXPECT_TRUE(makeDirectoriesForFile(dir.file("p\\q\\r.txt").c_str()));
    EXPECT_TRUE(isDir(dir.file("p/q")));
    EXPECT_FALSE(exists(dir.file("p/q/r.txt")));
    // With no folder part there is nothing to create, and that counts as success.
    EXPECT_TRUE(makeDirectoriesForFile("plain.txt"));
}

TEST(OsFolders, RemoveEmptyParents) {
    vtrtest::TempDir dir;
    dir.write("keep/other.txt", "x");
    ASSERT_TRUE(makeDirectories(dir.file("keep/a/b/c").c_str()));
    // The path names a file already removed; its empty folders go, up to the first one in use.
    rmdirtreeEmpty(dir.file("keep/a/b/c/gone.txt").c_str());
    // c, b and a go in turn, since each is empty once its child is gone; keep still holds
    // other.txt and ends the climb.
    EXPECT_FALSE(exists(dir.file("keep/a")));
    EXPECT_TRUE(exists(dir.file("keep/other.txt")));
}

TEST(OsFolders, RemoveRecursively) {
    vtrtest::TempDir dir;
    dir.write("outside/precious.txt", "x");
    dir.write("tree/a/b.txt", "y");
    // The link leads out of the tree. Removal has to delete the link itself and not walk through
    // it, or precious.txt would be lost.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("tree/a/link").c_str()), 0);
    EXPECT_EQ(rmdirRecursive(dir.file("tree").c_str(), true), 1);
    EXPECT_FALSE(exists(dir.file("tree")));
    EXPECT_TRUE(exists(dir.file("outside/precious.txt")));
    // The tree is already gone, so a second removal reports 0 and not success.
    EXPECT_EQ(rmdirRecursive(dir.file("tree").c_str(), false), 0);
    EXPECT_EQ(rmdirRecursiveSafe(dir.file("outside").c_str(), false), 1);
    EXPECT_FALSE(exists(dir.file("outside")));
}

TEST(OsFolders, SafeRemovalRefusesHomeAndWhatHoldsIt) {
    vtrtest::TempDir dir;
    dir.write("users/me/notes.txt", "x");
    dir.write("users/me/cache/c.bin", "y");
    ASSERT_EQ(symlink(dir.file("users/me").c_str(), dir.file("homelink").c_str()), 0);
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // saved serves only to tell whether HOME was set at all.
    const char* saved = std::getenv("HOME");
    std::string savedHome = saved ? saved : "";
    // HOME now points into the scratch folder, so a guard that fails can't reach the real home.
    // From here to the restore at the end only EXPECT is used, because a failing ASSERT would
    // return at once and leave HOME changed for later tests.
    setenv("HOME", dir.file("users/me").c_str(), 1);
    // These name the home folder, a folder above it, or nothing. The guard must compare resolved
    // paths, not text: users/me/cache/.. and users/./me both come out as users/me.
    const std::vector<std::string> refused = {
        dir.file("users/me"),
        dir.file("users/me/"),
        dir.file("users"),
        dir.path(),
        dir.file("users/me/cache/.."),
        dir.file("users/./me"),
        dir.file("homelink/."),   // through a link on the way
        "",
    };
    for (const std::string& path : refused) EXPECT_EQ(rmdirRecursiveSafe(path.c_str(), true), 0) << path;
    EXPECT_TRUE(exists(dir.file("users/me/notes.txt")));
    // A link that only points at the home folder is itself removable; the folder stays.
    EXPECT_EQ(rmdirRecursiveSafe(dir.file("homelink").c_str(), true), 1);
    // "homelink" names the link, while "homelink/." above goes through it to the home folder;
    // hence one is removed and the other refused.
    EXPECT_TRUE(exists(dir.file("users/me/notes.txt")));
    EXPECT_EQ(rmdirRecursiveSafe(dir.file("users/me/cache").c_str(), true), 1);
    EXPECT_FALSE(exists(dir.file("users/me/cache")));
    {
        // A folder that happens to be called like a drive is still not taken for one.
        dir.write("C:/inside.txt", "x");
        // Inside the scratch folder the relative name C:/ is a real folder, so the refusals below
        // can't come from the path merely being absent.
        vtrtest::ScopedCwd inDir(dir.path());
        EXPECT_EQ(rmdirRecursiveSafe("C:/", true), 0);
        EXPECT_EQ(rmdirRecursiveSafe("C:", true), 0);
        EXPECT_EQ(rmdirRecursiveSafe("C:\\", true), 0);
        EXPECT_TRUE(exists("C:/inside.txt"));
        EXPECT_EQ(rmdirRecursiveSafe("C:/inside.txt", true), 1);
    }
    // The environment is shared by the whole test program. A HOME that was unset is unset again,
    // since an empty value is not the same thing.
    if (saved) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

// Runs in a process of its own started in a scratch game folder (see the test below).
TEST(OsFolders, SafeRemovalGameFolderHelper) {
    // In an ordinary run the variable is missing and this skips, so the removals of "." and ".."
    // are not tried in whatever folder the tests were started from.
    if (!std::getenv("VTR_GAME_FOLDER_HELPER")) GTEST_SKIP() << "run by SafeRemovalRefusesTheGameFolder";
    EXPECT_EQ(rmdirRecursiveSafe(".", true), 0);
    EXPECT_EQ(rmdirRecursiveSafe("..", true), 0);
    EXPECT_EQ(rmdirRecursiveSafe("sub/..", true), 0);
    EXPECT_TRUE(exists("data/file.txt"));
    EXPECT_EQ(rmdirRecursiveSafe("sub", true), 1);
    EXPECT_FALSE(exists("sub"));
}

TEST(OsFolders, SafeRemovalRefusesTheGameFolder) {
    vtrtest::TempDir dir;
    dir.write("game/data/file.txt", "x");
    dir.write("game/sub/x.txt", "y");
    char self[4096];
    // readlink adds no terminator, hence the spare byte and the explicit zero. The path to the
    // running program is needed because the child starts in another folder.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    vtrtest::ProcessResult r = vtrtest::runProcess({self, "--gtest_filter=OsFolders.SafeRemovalGameFolderHelper"},
                                                   dir.file("game"), {"VTR_GAME_FOLDER_HELPER=1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // An exit code of 0 also results when the helper skips or the filter matches nothing, so the
    // summary line is needed as proof that it ran.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_TRUE(exists(dir.file("game/data/file.txt")));
    EXPECT_FALSE(exists(dir.file("game/sub")));
}

TEST(OsFolders, SafeRemovalRefusesTheRoot) {
    // Inside a scratch root, so that a failure could only ever empty the scratch folder.
    vtrtest::TempDir dir;
    dir.write("sentinel.txt", "x");
    std::string root = dir.path();
    vtrtest::ProcessResult r = vtrtest::runChild([root] {
        // chroot leaves the working directory where it was, outside the new root, so chdir must
        // follow. The change stays within the child, and 77 reports a missing permission.
        if (chroot(root.c_str()) != 0 || chdir("/") != 0) return 77;
        // Every spelling comes down to the root, and a successful removal returns 1, so the sum is
        // 0 when all five are refused.
        int results = rmdirRecursiveSafe("/", true) + rmdirRecursiveSafe("//", true) +
                      rmdirRecursiveSafe("\\", true) + rmdirRecursiveSafe("/..", true) +
                      rmdirRecursiveSafe("/./", true);
        return results == 0 ? 0 : 1;
    });
    if (r.exitCode == 77) GTEST_SKIP() << "no permission to change the root";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(exists(dir.file("sentinel.txt")));
}

// ---- files

TEST(OsFiles, FirstLineAndAbsolutePaths) {
    vtrtest::TempDir dir;
    struct Case {
        const char* contents;
        const char* line;
    };
    // The line end, "\n" or "\r\n", becomes one space, and a last line without one gets none. So a
    // blank first line reads as " ", while an empty file is a failure, as checked below.
    const Case cases[] = {{"first\nsecond\n", "first "}, {"crlf\r\nnext", "crlf "}, {"only", "only"}, {"\n", " "}};
    for (const Case& c : cases) {
        dir.write("f.txt", c.contents);
        char buf[64];
        ASSERT_TRUE(readFirstLine(sizeof(buf), buf, dir.file("f.txt").c_str()));
        EXPECT_STREQ(buf, c.line);
    }
    dir.write("long.txt", "0123456789\n");
    char small[5];
    ASSERT_TRUE(readFirstLine(sizeof(small), small, dir.file("long.txt").c_str()));
    // Five bytes hold four characters and the terminator; a longer line is cut and the call still
    // succeeds.
    EXPECT_STREQ(small, "0123");
    dir.write("empty.txt", "");
    char buf[8];
    EXPECT_FALSE(readFirstLine(sizeof(buf), buf, dir.file("empty.txt").c_str()));
    EXPECT_FALSE(readFirstLine(sizeof(buf), buf, dir.file("none.txt").c_str()));

    vtrtest::ScopedCwd inDir(dir.path());
    char cwd[4096];
    // The expected text starts from getcwd and not from dir.path(), which may spell the same
    // folder differently, for instance through a link.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    char out[4096];
    EXPECT_STREQ(makeAbsolutePathFromCwd("a/b", out, sizeof(out)), (std::string(cwd) + "/a/b").c_str());
    EXPECT_STREQ(makeAbsolutePathFromCwd("/etc/x", out, sizeof(out)), "/etc/x");
    EXPECT_STREQ(makeAbsolutePathFromCwd("C:\\x", out, sizeof(out)), "C:\\x");
    char tiny[4];
    // A path that doesn't fit yields null, not a shortened path.
    EXPECT_EQ(makeAbsolutePathFromCwd("a", tiny, sizeof(tiny)), nullptr);

    int fd = fileOpenShared("shared.bin");
    EXPECT_GE(fd, 0);
    fileCloseShared(fd);
    EXPECT_TRUE(exists("shared.bin"));
}

int g_hookCalls = 0;
// Takes the place of the game's file reader: it answers for one name, returns the byte count, or
// -1 for any other file. No terminator is copied, so the caller has to go by the count.
int branchFile(const char* path, char* buf, int size) {
    ++g_hookCalls;
    if (std::strcmp(path, "Which Branch Is This.txt") != 0) return -1;
    const char text[] = "Branch notes\r\nAutoDb: Issue21 extra\nAutoDb: Later\n";
    int n = int(sizeof(text) - 1) < size ? int(sizeof(text) - 1) : size;
    std::memcpy(buf, text, std::size_t(n));
    return n;
}

TEST(OsFiles, BranchName) {
    vtrtest::TempDir dir;
    {
        vtrtest::ScopedCwd inDir(dir.path());
        char name[kBranchNameSize] = "test";
        getBranchName(name);   // no file in the game folder: unchanged
        EXPECT_STREQ(name, "test");
        dir.write("Which Branch Is This.txt", "AutoDb: FromDisk\n");
        getBranchName(name);
        EXPECT_STREQ(name, "FromDisk");
    }
    osSetGameFileReadHook(&branchFile);
    struct Case {
        const char* before;
        const char* after;
    };
    // "test" in any case is the value that gets looked up; the result is the first word after the
    // first AutoDb, so " extra" and the Later line are ignored. "!test" loses its mark and stays
    // test, and "live" is left alone.
    const Case cases[] = {{"test", "Issue21"}, {"TeSt", "Issue21"}, {"!test", "test"}, {"live", "live"}};
    for (const Case& c : cases) {
        char name[kBranchNameSize];
        std::strcpy(name, c.before);
        getBranchName(name);
        EXPECT_STREQ(name, c.after) << c.before;
    }
    // Two calls for four names: just the two spellings of test read the file.
    EXPECT_EQ(g_hookCalls, 2);
    osSetGameFileReadHook(nullptr);
}

// ---- processes

class OsProcesses : public ::testing::Test {
protected:
    // The script takes its output file as the first argument and writes each remaining one in
    // brackets on its own line, which makes the word boundaries visible to the tests.
    void SetUp() override {
        dir_.write("args.sh",
                   "#!/bin/sh\nout=$1; shift\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n");
        script_ = dir_.file("args.sh");
        chmod(script_.c_str(), 0755);
        out_ = dir_.file("out.txt");
    }
    vtrtest::TempDir dir_;
    std::string script_;
    std::string out_;
};

TEST_F(OsProcesses, SystemfRunsNoShell) {
    std::string marker = dir_.file("pwned");
    EXPECT_EQ(systemf("%s %s \"%s\" %s$(touch %s)", script_.c_str(), out_.c_str(), "a b", ";", marker.c_str()), 0);
    // Without a shell, ; and $( are ordinary characters. The text is merely split at the spaces,
    // so the touch command falls apart into two arguments and the marker file never appears.
    EXPECT_EQ(vtrtest::readFile(out_), "[a b]\n[;$(touch]\n[" + marker + ")]\n");
    EXPECT_FALSE(exists(marker));

    EXPECT_EQ(systemf("sh -c \"exit %d\"", 3), 3);                   // found on $PATH
    EXPECT_EQ(systemf("%s", "no-such-program-vtr"), -1);
    EXPECT_EQ(systemf("true\ntouch %s", marker.c_str()), -1);         // a second line is refused
    EXPECT_FALSE(exists(marker));
    EXPECT_EQ(systemf("%s", "sh -c \"unclosed"), -1);
    EXPECT_EQ(systemf("%s", ""), -1);
    // The program name counts towards the limit: "true" and kSpawnMaxArgs times " x" is one word
    // too many. Cutting the last two characters removes one " x".
    std::string many = "true";
    for (int i = 0; i < kSpawnMaxArgs; ++i) many += " x";
    EXPECT_EQ(systemf("%s", many.c_str()), -1);                      // 101 words
    many.resize(many.size() - 2);
    EXPECT_EQ(systemf("%s", many.c_str()), 0);                       // 100 words
}

TEST_F(OsProcesses, SpawnCommandLineModes) {
    // A quote opens a group at the start of a word; in the middle, as in x"y, it is an ordinary
    // character and needs no partner.
    std::string line = script_ + " " + out_ + " \"a b\" x\"y";
    EXPECT_EQ(spawnCommandLine(kSpawnWait, line.c_str()), 0);
    EXPECT_EQ(vtrtest::readFile(out_), "[a b]\n[x\"y]\n");

    // The result in this mode is a pid, not an exit code, so the status has to be collected by
    // waiting.
    int pid = spawnCommandLine(kSpawnNoWait, "/bin/sh -c \"exit 5\"");
    EXPECT_EQ(waitFor(pid), 5);
    EXPECT_GT(spawnCommandLine(kSpawnDetach, "/bin/true"), 0);
    EXPECT_EQ(spawnCommandLine(kSpawnWait, "/no/such/program"), -1);
    {
        vtrtest::ScopedCwd inDir(dir_.path());
        EXPECT_EQ(spawnCommandLine(kSpawnWait, "sh -c true"), -1);       // no $PATH search
        EXPECT_EQ(spawnCommandLine(kSpawnWait, "./args.sh out2.txt q"), 0);
        EXPECT_EQ(vtrtest::readFile(dir_.file("out2.txt")), "[q]\n");
    }
    EXPECT_EQ(spawnCommandLine(99, "/bin/true"), -1);

    // Overlay replaces the calling process, so it needs a child of its own; the return 1 is
    // reached only when the replacement fails.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        spawnCommandLine(kSpawnOverlay, "/bin/sh -c \"echo replaced; exit 4\"");
        return 1;
    });
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "replaced\n");
}

TEST_F(OsProcesses, RunProgramRetriesWithoutTheDotPrefix) {
    vtrtest::ScopedCwd inDir(dir_.path());   // holds no program called "sh"
    // No ./sh exists here, so the first attempt fails and the second tries plain sh, which $PATH
    // supplies.
    EXPECT_EQ(waitFor(runProgram("./sh -c \"exit 7\"", false)), 7);
    EXPECT_EQ(waitFor(runProgram(".\\sh -c \"exit 6\"", true)), 6);
    EXPECT_EQ(waitFor(runProgram("./args.sh out3.txt \"1 2\"", false)), 0);   // found as given
    EXPECT_EQ(vtrtest::readFile(dir_.file("out3.txt")), "[1 2]\n");
    // runProgram reports failure as 0, where spawnCommandLine uses -1.
    EXPECT_EQ(runProgram("./no-such-program-vtr", false), 0);
    EXPECT_EQ(runProgram("no-such-program-vtr", false), 0);
    EXPECT_EQ(runProgram("", false), 0);
    EXPECT_EQ(runProgram(nullptr, false), 0);
}

}  // namespace
