// The process entry: building the argument list, the launch check and the refusal.
#include "app/entry.h"
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "core/sharedmem.h"
#include "file/foldercache.h"
#include "system/appname.h"
#include "support/child.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words(const AppArgs& a) {
    std::vector<std::string> w;
    for (int i = 1; i < a.argc; ++i) w.push_back(a.argv[i]);
    return w;
}

AppArgs* build(const char* file, std::vector<std::string> real) {
    static AppArgs args;
    real.insert(real.begin(), "vtrclient");
    std::vector<const char*> argv;
    for (auto& s : real) argv.push_back(s.c_str());
    appBuildArgs(&args, file, int(argv.size()), argv.data());
    return &args;
}

using Words = std::vector<std::string>;

TEST(AppBuildArgs, MergesCmdlineFileInFrontOfTheCommandLine) {
    struct Case { const char* file; Words real; Words expect; bool noHandler; };
    const Case cases[] = {
        {nullptr, {}, {}, false},
        {nullptr, {"-project", "Test"}, {"-project", "Test"}, false},
        {"-console\n", {"-quillan"}, {"-console", "-quillan"}, false},
        {"-console -nogui", {}, {"-console", "-nogui"}, false},
        // A Windows line end, and the second line switches the crash handler off in any case.
        {"-console\r\nNOEXCEPTIONHANDLER\r\n", {"-quillan"}, {"-console", "-quillan"}, true},
        {"-a\nnoExceptionHandlerPlease", {}, {"-a"}, true},
        {"-a\nnoException", {}, {"-a"}, false},
        // Only the first line carries arguments.
        {"-a\n-b\n-c", {}, {"-a"}, false},
        // Quoted words keep their quotes; an argument with a blank becomes one quoted word.
        {"-name \"two words\"", {"my file.vtrdemo", ""}, {"-name", "\"two words\"", "\"my file.vtrdemo\"", "\"\""}, false},
        {"", {"x"}, {"x"}, false},
    };
    for (const Case& c : cases) {
        AppArgs* a = build(c.file, c.real);
        EXPECT_STREQ(a->argv[0], "Vantara");
        EXPECT_EQ(words(*a), c.expect) << (c.file ? c.file : "(no file)");
        EXPECT_EQ(a->noExceptionHandler, c.noHandler) << (c.file ? c.file : "(no file)");
        EXPECT_EQ(a->argv[a->argc], nullptr);
    }
}

// A real argument holding a double quote opened a quoted span that swallowed the arguments
// after it, or, left open, every word of the line.
TEST(AppBuildArgs, ARealArgumentIsOneWordWhateverItHolds) {
    struct Case { Words real; Words expect; };
    const Case cases[] = {
        {{"a\"b", "-quillan"}, {"a\"b", "-quillan"}},
        {{"\"open", "-project", "Sample"}, {"\"open", "-project", "Sample"}},
        {{"say \"hi\" now", "-quillan"}, {"\"say \"hi\" now\"", "-quillan"}},
        {{"\"Two Words\"", "x"}, {"\"Two Words\"", "x"}},
        {{"\"", "-quillan"}, {"\"", "-quillan"}},
        {{"line\nbreak", "\t"}, {"\"line break\"", "\"\t\""}},
    };
    for (const Case& c : cases) {
        AppArgs* a = build("-console", c.real);
        Words expect = {"-console"};
        expect.insert(expect.end(), c.expect.begin(), c.expect.end());
        EXPECT_EQ(words(*a), expect) << c.real[0];
        EXPECT_EQ(a->droppedArgs, 0);
    }
}

TEST(AppBuildArgs, CutsTheTextAtItsBufferAndTheWordsAt999) {
    // A 1500-character first line fills the buffer; the real arguments no longer fit.
    std::string longLine = "-x" + std::string(1498, 'a');
    AppArgs* a = build(longLine.c_str(), {"-quillan"});
    ASSERT_EQ(a->argc, 2);
    EXPECT_EQ(std::string(a->argv[1]).size(), std::size_t(kCmdLineTextSize - 1));
    EXPECT_EQ(a->droppedArgs, 1);

    // Real arguments are kept or left out whole, and after the first left out none is kept:
    // 990 + 1 + "-project" + 1 fill the 1000 characters exactly.
    std::string line990 = "-x" + std::string(988, 'a');
    a = build(line990.c_str(), {"-project", "Sample", "s"});
    EXPECT_EQ(words(*a), (Words{line990, "-project"}));
    EXPECT_EQ(a->droppedArgs, 2);
    a = build(line990.c_str(), {"-project9", "s"});
    EXPECT_EQ(words(*a), (Words{line990}));
    EXPECT_EQ(a->droppedArgs, 2);

    // 600 words of "a " = 1200 characters: the text keeps the first 500 words.
    std::string many;
    for (int i = 0; i < 600; ++i) many += "a ";
    a = build(many.c_str(), {});
    EXPECT_EQ(a->argc, 501);

    // 1200 one-letter arguments would exceed the buffer too: never more than 999 words.
    std::vector<std::string> real(1200, "b");
    a = build(nullptr, real);
    EXPECT_EQ(a->argc, 501);
    EXPECT_EQ(a->droppedArgs, 700);
    EXPECT_EQ(a->argv[a->argc], nullptr);
}

TEST(CheckLauncherArgs, AcceptsOnlyThePermittedForms) {
    struct Case { Words args; bool permitted; };
    const Case cases[] = {
        {{}, false},
        {{"-console", "hello"}, false},
        {{"-quillan"}, true},
        {{"-QUILLAN"}, true},
        {{"-demoplay"}, true},
        {{"demos/run.vtrdemo"}, true},
        {{"demos/RUN.VtrDemo\""}, true},
        {{"demos/run.vtrdemox"}, false},
        {{"-project"}, false},             // "-project" needs a name after it
        {{"-project", "Other"}, true},
        {{"", "-quillan"}, true},          // blanked arguments are skipped
    };
    for (const Case& c : cases) {
        appSetShortName("VtR");
        AppArgs* a = build(nullptr, c.args);
        EXPECT_EQ(checkLauncherArgs(a->argc, a->argv), c.permitted)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(CheckLauncherArgs, ProjectReplacesTheShortName) {
    appSetShortName("VtR");
    AppArgs* a = build(nullptr, {"-project"});
    checkLauncherArgs(a->argc, a->argv);
    EXPECT_STREQ(appShortName(), "VtR");

    a = build("-project \"My Game\"", {});
    EXPECT_TRUE(checkLauncherArgs(a->argc, a->argv));
    EXPECT_STREQ(appShortName(), "My Game");

    std::string longName(200, 'n');
    a = build(nullptr, {"-project", longName});
    EXPECT_TRUE(checkLauncherArgs(a->argc, a->argv));
    EXPECT_EQ(std::string(appShortName()), std::string(kAppShortNameMax, 'n'));

    g_trainingRoom = 0;
    testing::internal::CaptureStdout();
    a = build(nullptr, {"-project", "vtrtest"});
    EXPECT_TRUE(checkLauncherArgs(a->argc, a->argv));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trainingshard 1\n");
    EXPECT_EQ(g_trainingRoom, 1);
    appSetShortName("VtR");
}

#ifdef VTR_CLIENT_PATH
constexpr const char* kRefusal =
    "You can't run this program directly, please run Dovrik Launcher instead.\n"
    "Vous ne pouvez pas lancer ce programme directement. Veuillez d'abord ex\xC3\xA9" "cuter le lanceur Dovrik.\n"
    "Dieses Programm kann nicht direkt ausgef\xC3\xBChrt werden - bitte dazu den Dovrik-Launcher starten.\n";

TEST(VtrClient, RefusesToRunUnlessLaunchedAndExitsWithZero) {
    vtrtest::TempDir dir;
    for (const Words& args : {Words{}, Words{"-console"}, Words{"-project"}}) {
        Words argv = {VTR_CLIENT_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = vtrtest::runProcess(argv, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, kRefusal);
        EXPECT_EQ(r.out.find("Running"), std::string::npos);
    }
}

TEST(VtrClient, StartsWithEachPermittedForm) {
    vtrtest::TempDir dir;
    for (const Words& args : {Words{"-project", "Sample"}, Words{"-quillan"}, Words{"-demoplay"},
                              Words{"demos/x.vtrdemo"}}) {
        Words argv = {VTR_CLIENT_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = vtrtest::runProcess(argv, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(r.exitCode, 0) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
        EXPECT_NE(r.out.find("Running Vantara\n"), std::string::npos) << r.out;
    }
    auto r = vtrtest::runProcess({VTR_CLIENT_PATH, "-project", "Sample"}, dir.path(), {"DISPLAY="});
    EXPECT_NE(r.out.find("Application: Sample\n"), std::string::npos) << r.out;
}

// A cut that took "-project NAME" away was refused as a start without the launcher.
TEST(VtrClient, ACommandLineCutShortSaysSo) {
    vtrtest::TempDir dir;
    dir.write("cmdline.txt", "-x" + std::string(988, 'a') + "\n");
    auto r = vtrtest::runProcess({VTR_CLIENT_PATH, "-project", "Sample"}, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("Dovrik Launcher"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("its last 1 argument(s) are left out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The command line is too long"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Running"), std::string::npos);

    // Permitted all the same: one line, and the start goes on.
    r = vtrtest::runProcess({VTR_CLIENT_PATH, "-quillan", "-a", "-b"}, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("its last 2 argument(s) are left out"), std::string::npos) << r.err;
}

// A FIFO named "cmdline.txt" held the client in open() for ever; it, a folder of that name and
// a file that cannot be read are skipped with one line. The timeout turns a hang into a failure.
TEST(VtrClient, ACmdlineTxtThatCannotBeReadIsSkippedWithOneLine) {
    for (const char* kind : {"fifo", "folder", "unreadable"}) {
        vtrtest::TempDir dir;
        std::string path = dir.file("cmdline.txt");
        if (std::string(kind) == "fifo") ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (std::string(kind) == "folder") ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else {
            dir.write("cmdline.txt", "-project FromFile\n");
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
            if (access(path.c_str(), R_OK) == 0) continue;   // root reads it anyway
        }
        auto r = vtrtest::runProcess({"/usr/bin/timeout", "20", VTR_CLIENT_PATH, "-quillan"}, dir.path(), {"DISPLAY="});
        EXPECT_EQ(r.exitCode, 0) << kind;
        const std::string line = "cmdline.txt cannot be read: its arguments are not used\n";
        EXPECT_EQ(r.err.substr(0, line.size()), line) << kind;
        EXPECT_EQ(r.err.find(line, 1), std::string::npos) << kind;
        EXPECT_NE(r.out.find("Running Vantara\n"), std::string::npos) << kind;
    }
}

TEST(VtrClient, ReadsCmdlineTxtFromTheGameFolder) {
    vtrtest::TempDir dir;
    dir.write("cmdline.txt", "-project FromFile\nnoExceptionHandler\n");
    auto r = vtrtest::runProcess({VTR_CLIENT_PATH, "-extra"}, dir.path(), {"DISPLAY="});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Application: FromFile\n"), std::string::npos) << r.out;
    // The file's words come first, then the real command line.
    EXPECT_NE(r.out.find("Argument 1: -project\nArgument 2: FromFile\nArgument 3: -extra\n"),
              std::string::npos) << r.out;
}
#endif

}  // namespace

TEST(AppLibrarySwitches, EachSwitchReachesItsModule) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        const char* words[] = {"vtr", "-NoSharedMemory", "-hidetrans", "-createbins", "-qdv", "-safemode", "0"};
        std::vector<char*> argv;
        for (const char* w : words) argv.push_back(const_cast<char*>(w));
        FolderCacheAddExcludedPrefixes();
        bool excludedBefore = FolderCacheIsExcluded("d_test/x.txt");
        appApplyLibrarySwitches(int(argv.size()), argv.data());
        std::printf("%d%d%d%d%d", sharedMemoryGetMode() == kSharedMemoryOff, msGetHideErrors(),
                    menuMessagesGetCreateBins(), excludedBefore, FolderCacheIsExcluded("d_test/x.txt"));
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Using development data (d_).\n11110");
}
