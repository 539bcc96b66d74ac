// The process entry: building the argument list, the launch check and the refusal, the option
// passes with their blanking, the command-line commands and the start-up sequence.
#include "app/entry.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/gameprogress.h"
#include "app/keybind.h"
#include "app/lights.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/splash.h"
#include "app/startstages.h"
#include "app/verify.h"
#include "app/window.h"
#include "core/language/locale.h"
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "core/sharedmem.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "net/packet.h"
#include "system/appname.h"
#include "system/cpuinfo.h"
#include "system/error.h"
#include "system/osutil.h"
#include "textparser/parserload.h"
#include "support/child.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/crash.h"
#include "clientrun.h"
#include "servicedoubles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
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
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trainingshard 1");
    EXPECT_EQ(g_trainingRoom, 1);
    appSetShortName("VtR");
}

#ifdef VTR_CLIENT_PATH
// No desktop: the game window is made on the video system's headless driver.
const std::vector<std::string> kHeadless = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy"};
constexpr const char* kRefusal =
    "You can't run this program directly, please run Dovrik Launcher instead.\n"
    "Vous ne pouvez pas lancer ce programme directement. Veuillez d'abord ex\xC3\xA9" "cuter le lanceur Dovrik.\n"
    "Dieses Programm kann nicht direkt ausgef\xC3\xBChrt werden - bitte dazu den Dovrik-Launcher starten.\n";

TEST(VtrClient, RefusesToRunUnlessLaunchedAndExitsWithZero) {
    vtrtest::TempDir dir;
    for (const Words& args : {Words{}, Words{"-console"}, Words{"-project"}}) {
        Words argv = {VTR_CLIENT_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = apptest::runClientProcess(argv, dir.path(), kHeadless);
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
        // A demo named plays in place of the frame loop, here one that is not there.
        bool demo = args[0] == "-demoplay" || args[0] == "demos/x.vtrdemo";
        auto r = apptest::runClientThroughLoop(argv, dir.path(), kHeadless,
                                               demo ? "Couldn't load demo" : apptest::kDoneLoading);
        EXPECT_EQ(r.exitCode, 0) << args[0];
        EXPECT_EQ(r.out.find(apptest::kDoneLoading) == std::string::npos, demo) << r.out;
        // "quillan" is a developer's command: a player's command line is told it is unknown.
        EXPECT_EQ(r.err, args[0] == "-quillan" ? "The command-line option \"quillan 1\" was not accepted." : "") << args[0];
        EXPECT_NE(r.out.find("Running Vantara\n"), std::string::npos) << r.out;
    }
    // "-project" names the application, and with it the client's own settings key.
    Words env = kHeadless;
    env.push_back("XDG_CONFIG_HOME=" + dir.file("config"));
    auto r = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-project", "Sample"}, dir.path(), env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string stored = apptest::storedUserSettings(dir.file("config"));
    EXPECT_NE(stored.find(R"(["SOFTWARE\\Quillan\\Sample"])"), std::string::npos) << stored;
    EXPECT_NE(stored.find(R"("GameProgress"=sz:"game_mainLoop")"), std::string::npos) << stored;
}

// Without a desktop the client says so and ends with 0 rather than running unseen.
TEST(VtrClient, WithoutADesktopItSaysSoAndEnds) {
    vtrtest::TempDir dir;
    auto r = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-quillan"}, dir.path(),
                                           {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("no desktop to show windows on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Couldn't Create Window"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Done loading."), std::string::npos) << r.out;
}

// A cut that took "-project NAME" away was refused as a start without the launcher.
TEST(VtrClient, ACommandLineCutShortSaysSo) {
    vtrtest::TempDir dir;
    dir.write("cmdline.txt", "-x" + std::string(988, 'a') + "\n");
    auto r = apptest::runClientProcess({VTR_CLIENT_PATH, "-project", "Sample"}, dir.path(), kHeadless);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("Dovrik Launcher"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("its last 1 argument(s) are left out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The command line is too long"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Running"), std::string::npos);

    // Permitted all the same: one line, and the start goes on.
    r = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-quillan", "-a", "-b"}, dir.path(), kHeadless);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("its last 2 argument(s) are left out"), std::string::npos) << r.err;
}

// A FIFO named "cmdline.txt" held the client in open() for ever; it, a folder of that name and
// a file that cannot be read are skipped with one line. The run's time limit turns a hang into
// a failure.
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
        auto r = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-quillan"}, dir.path(), kHeadless);
        EXPECT_EQ(r.exitCode, 0) << kind;
        const std::string line = "cmdline.txt cannot be read: its arguments are not used\n";
        EXPECT_EQ(r.err.substr(0, line.size()), line) << kind;
        EXPECT_EQ(r.err.find(line, 1), std::string::npos) << kind;
        EXPECT_NE(r.out.find("Running Vantara\n"), std::string::npos) << kind;
    }
}

// "+quit" reaches the command table like every option's command: the client ends at once, with
// code 0, before its start-up is done.
TEST(VtrClient, QuitOnTheCommandLineEndsTheStart) {
    vtrtest::TempDir dir;
    Words env = kHeadless;
    env.push_back("XDG_CONFIG_HOME=" + dir.file("config"));
    auto r = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-project", "Veraviri", "+quit"}, dir.path(), env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\nproject Veraviri\nquit\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Done loading."), std::string::npos) << r.out;
}

TEST(VtrClient, ReadsCmdlineTxtFromTheGameFolder) {
    vtrtest::TempDir dir;
    dir.write("cmdline.txt", "-project FromFile\nnoExceptionHandler\n");
    Words env = kHeadless;
    env.push_back("XDG_CONFIG_HOME=" + dir.file("config"));
    auto r = apptest::runClientThroughLoop({VTR_CLIENT_PATH, "-extra"}, dir.path(), env);
    EXPECT_EQ(r.exitCode, 0);
    std::string stored = apptest::storedUserSettings(dir.file("config"));
    EXPECT_NE(stored.find(R"(["SOFTWARE\\Quillan\\FromFile"])"), std::string::npos) << stored;
    // The file's words come first, then the real command line: so their commands run.
    EXPECT_NE(r.out.find("\nproject FromFile\nextra 1\n"), std::string::npos) << r.out;
}
#endif

}  // namespace

TEST(AppLibrarySwitches, EachSwitchReachesItsModule) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        // The start-up pass that reads the switches blanks what it consumed: writable words.
        std::vector<std::string> words = {"vtr", "-NoSharedMemory", "-hidetrans", "-createbins", "-qdv", "-safemode", "0"};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        FolderCacheAddExcludedPrefixes();
        bool excludedBefore = FolderCacheIsExcluded("d_test/x.txt");
        parseStartupArgs(argv.data(), int(argv.size()));
        std::printf("[%d%d%d%d%d]", sharedMemoryGetMode() == kSharedMemoryOff, msGetHideErrors(),
                    menuMessagesGetCreateBins(), excludedBefore, FolderCacheIsExcluded("d_test/x.txt"));
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Using development data (d_).\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[11110]"), std::string::npos) << r.out;
}

namespace {

// The words no pass has blanked.
Words leftWords(const AppArgs& a) {
    Words w;
    for (int i = 1; i < a.argc; ++i)
        if (a.argv[i][0]) w.push_back(a.argv[i]);
    return w;
}

void resetStartup() {
    startupResetSwitches();
    g_verifySwitches = {};
    winSetProductVariant(0);
    locSetRegion(LOCREGION_DEFAULT);
    menuMessagesSetUiSkin(kUiSkinHero);
    apptest::installDoubles();
}

TEST(ParseEarlyArgs, ConsumesItsOptionsAndTheirValues) {
    struct Case { const char* file; Words real; Words left; int variant; int region; const char* testText; bool crashCheck; };
    const Case cases[] = {
        {nullptr, {"-umb", "-quillan"}, {"-quillan"}, 1, 0, "", false},
        {nullptr, {"-UISKIN", "2", "-x"}, {"-x"}, 2, 0, "", false},
        {nullptr, {"-uiskin", "7"}, {}, 0, 0, "", false},          // out of range: the base game
        {nullptr, {"-uiskin"}, {}, 0, 0, "", false},
        {nullptr, {"-setregion", "NA"}, {}, 0, 0, "", false},
        {nullptr, {"-setregion", "EU"}, {}, 0, 1, "", false},
        {nullptr, {"-setregion", "-console"}, {"-console"}, 0, 0, "", false},   // an option is no value
        {"-testgameprogress \"Loading powers.. \" -x", {}, {"-x"}, 0, 0, "Loading powers.. ", false},
        {nullptr, {"-testgameprogress", "-x"}, {"-x"}, 0, 0, "", false},
        {nullptr, {"-forceCrashCheck", "word"}, {"word"}, 0, 0, "", true},
    };
    for (const Case& c : cases) {
        resetStartup();
        AppArgs* a = build(c.file, c.real);
        std::string label = c.file ? c.file : c.real[0];
        parseEarlyArgs(a->argv, a->argc);
        EXPECT_EQ(leftWords(*a), c.left) << label;
        EXPECT_EQ(winProductVariant(), c.variant) << label;
        EXPECT_EQ(menuMessagesGetUiSkin(), c.variant) << label;
        EXPECT_EQ(locGetRegion(), c.region) << label;
        EXPECT_STREQ(g_startup.progressTestText, c.testText) << label;
        EXPECT_EQ(g_startup.crashCheck, c.crashCheck) << label;
        // The second run, after the console pass, finds nothing left to take.
        parseEarlyArgs(a->argv, a->argc);
        EXPECT_EQ(winProductVariant(), c.variant) << label;
    }
    resetStartup();
}

TEST(ParseEarlyArgs, RemembersOnlyALocaleThePlayerMaySelect) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        vtrtest::ScopedSettingsFolder folder;
        auto stored = [] {
            RegReader* reader = createRegReader();
            regReaderOpen(reader, regGetAppKeyPath());
            int value = -1;
            bool found = regReaderGetInt(reader, kLocaleRegistryValue, &value);
            regReaderClose(reader);
            return found ? value : -1;
        };
        AppArgs* a = build(nullptr, {"-setlocale", "1031"});   // German: known, not offered
        parseEarlyArgs(a->argv, a->argc);
        std::printf("%d %d|", stored(), int(leftWords(*a).size()));
        a = build(nullptr, {"-setlocale", "1033"});
        parseEarlyArgs(a->argv, a->argc);
        std::printf("%d", stored());
        return 0;
    });
    EXPECT_EQ(r.out, "-1 0|0") << r.err;
}

TEST(ParseConsoleArgs, NoGuiTurnsPopupsOffAndLeavesTheWordsForTheCommandTable) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        AppArgs* a = build(nullptr, {"-nogui", "-showLoadMemUsage", "-console"});
        parseConsoleArgs(a->argv, a->argc);
        std::printf("%d%d%d%d %d", isNoGuiMode(), g_noPopup, g_startup.consoleAttached, g_startup.showLoadMemUsage,
                    int(leftWords(*a).size()));
        return 0;
    });
    EXPECT_EQ(r.out, "1111 3") << r.err;
}

// A processor of `logical` processors on `cores` cores.
struct FakeCpu {
    int logical = 1;
    int cores = 1;
};
FakeCpu g_fakeCpu;

bool fakeGetAffinity(CpuMask* out) {
    *out = CpuMask();
    for (int cpu = 0; cpu < g_fakeCpu.logical; ++cpu) cpuMaskAdd(out, cpu);
    return true;
}
constexpr CpuProbe kFakeProbe = {[](uint32_t, CpuidRegs*) { return false; }, fakeGetAffinity,
                                 [](const CpuMask&) { return g_fakeCpu.cores; }, [] { return 64; }};

TEST(ParseStartupArgs, TheProcessorCountChoosesTheRenderThreadUnlessAnOptionDoes) {
    struct Case { int logical; int cores; Words args; const char* line; int mode; };
    const Case cases[] = {
        {4, 2, {}, "num cpus = 2 / 4\n", kRenderThreadAuto},   // two cores seen as four
        {1, 1, {}, "num cpus = 1 / 1\n", kRenderThreadOff},
        {1, 1, {"-renderthread"}, "num cpus = 1 / 1\n", kRenderThreadForced},
        {4, 2, {"-renderthread", "0"}, "num cpus = 2 / 4\n", kRenderThreadOff},
        {4, 4, {"-renderthread", "1"}, "num cpus = 4 / 4\n", kRenderThreadForced},
        {4, 2, {"-norenderthread"}, "num cpus = 2 / 4\n", kRenderThreadOff},
    };
    for (const Case& c : cases) {
        // The count is the process's, computed once: every case gets a process of its own.
        vtrtest::ProcessResult r = vtrtest::runChild([&c]() -> int {
            g_fakeCpu.logical = c.logical;
            g_fakeCpu.cores = c.cores;
            cpuSetProbeForTest(&kFakeProbe);
            AppArgs* a = build(nullptr, c.args);
            parseStartupArgs(a->argv, a->argc);
            std::printf("mode %d", g_startup.renderThreadMode);
            return 0;
        });
        EXPECT_EQ(r.out, std::string(c.line) + "mode " + std::to_string(c.mode)) << r.err;
    }
}

TEST(ParseStartupArgs, SetsTheSwitchesAndConsumesWhatTheTableSays) {
    struct Case { Words args; Words left; const char* switches; };
    // Switches: nopopup, launcher, verify, noverify, steam, pipe, safemode, createbins, novbos,
    // noPBuffers, texwordeditor.
    const Case cases[] = {
        {{"-nopopups", "word", "-x"}, {"-x"}, "10000000000"},
        {{"-nopopups", "-console"}, {"-console"}, "10000000000"},
        {{"-launcher", "-verify", "-noverify"}, {}, "01110000000"},
        {{"-launchedFromSteam", "x"}, {}, "00001000000"},
        {{"-lwc"}, {}, "00010100000"},   // the launcher's pipe: it has checked the files
        {{"-noperforce", "p4", "-ignoreBadDriver", "y", "-z"}, {"-z"}, "00000000000"},
        {{"-emailOnAssert", "dev@example.org", "[tag]", "more", "-y"}, {"-y"}, "00000000000"},
        {{"-emailOnAssert", "-y"}, {"-emailOnAssert", "-y"}, "00000000000"},
        {{"-safemode", "0"}, {"-safemode", "0"}, "00000000000"},
        {{"-safe_mode"}, {"-safe_mode"}, "00000010000"},
        {{"-createbins", "-novbos", "-noPBuffers", "-texwordeditor"},
         {"-createbins", "-novbos", "-noPBuffers", "-texwordeditor"}, "00000001111"},
        {{"-novbos", "0", "-noPBuffers", "0"}, {"-novbos", "0", "-noPBuffers", "0"}, "00000000000"},
    };
    for (const Case& c : cases) {
        resetStartup();
        AppArgs* a = build(nullptr, c.args);
        testing::internal::CaptureStdout();
        parseStartupArgs(a->argv, a->argc);
        testing::internal::GetCapturedStdout();
        std::string switches;
        for (bool on : {g_noPopup != 0, g_verifySwitches.launcher, g_verifySwitches.verify, g_verifySwitches.noVerify,
                        g_startup.launchedFromSteam, g_startup.launcherPipe, g_safeMode != 0, g_createBins != 0,
                        g_noVbos != 0, g_noPBuffers != 0, std::strcmp(g_texWordEditorName, "1") == 0})
            switches += on ? '1' : '0';
        EXPECT_EQ(leftWords(*a), c.left) << c.args[0];
        EXPECT_EQ(switches, c.switches) << c.args[0];
        EXPECT_EQ(parserCreateBins(), g_createBins != 0) << c.args[0];  // data sets see it too
        EXPECT_EQ(apptest::doubles().calls, g_startup.launcherPipe ? Words{"startLauncherPipe"} : Words{})
            << c.args[0];
    }
    menuMessagesSetCreateBins(false);
    resetStartup();
}

// The commands the recording profile was offered, and the lines printed for them.
struct Ran {
    Words commands;
    std::string out;
};
Ran runCommands(const char* file, const Words& real) {
    AppArgs* a = build(file, real);
    for (int i = 1; i < a->argc; ++i)
        if (std::strcmp(a->argv[i], "<blank>") == 0) a->argv[i][0] = '\0';
    apptest::doubles().calls.clear();
    testing::internal::CaptureStdout();
    runCommandLineCommands(a->argc, a->argv);
    Ran ran{{}, testing::internal::GetCapturedStdout()};
    for (const std::string& call : apptest::doubles().calls) ran.commands.push_back(call.substr(std::strlen("command ")));
    return ran;
}

TEST(RunCommandLineCommands, EachOptionBecomesTheCommandOfItsNameAndValues) {
    struct Case { const char* file; Words real; Words commands; };
    const Case cases[] = {
        {nullptr, {"-quillan"}, {"quillan 1 at level 0"}},
        {nullptr, {"+maxfps", "30"}, {"maxfps 30 at level 0"}},
        {nullptr, {"+forward"}, {"forward at level 0"}},
        {nullptr, {"-safemode", "-project", "Veraviri"}, {"safemode 1 at level 0", "project Veraviri at level 0"}},
        {nullptr, {"-bind", "a", "b", "+c", "-d"}, {"bind a b at level 0", "c at level 0", "d 1 at level 0"}},
        {nullptr, {"stray", "-x", "<blank>", "y"}, {"x 1 at level 0"}},   // a blanked word ends the values
        {nullptr, {"demos/Run One.VTRDEMO"}, {"demoplay \"demos/Run One.VTRDEMO\" at level 0"}},
        {"art/wall.texture", {}, {"texWordEditor art/wall.texture at level 0"}},
        {nullptr, {"notes.txt"}, {}},
    };
    for (const Case& c : cases) {
        resetStartup();
        Ran ran = runCommands(c.file, c.real);
        EXPECT_EQ(ran.commands, c.commands) << (c.file ? c.file : c.real[0]);
    }
    // Each option's command is printed before it runs; demo and texture files are not.
    resetStartup();
    EXPECT_EQ(runCommands(nullptr, {"a.vtrdemo", "+maxfps", "30", "-quillan"}).out, "maxfps 30\nquillan 1\n");
}

TEST(RunCommandLineCommands, ARefusedCommandIsReportedAndTheRestStillRun) {
    resetStartup();
    apptest::doubles().commandResult = 0;
    g_noPopup = 1;
    g_startupAccessLevel = 10;
    Ran ran = runCommands(nullptr, {"-bogus", "-quillan"});
    EXPECT_EQ(ran.commands, (Words{"bogus 1 at level 10", "quillan 1 at level 10"}));
    // Without the message stores the client's own English sentence stands for the message.
    EXPECT_EQ(ran.out,
              "bogus 1\nwinMsgAlert: The command-line option \"bogus 1\" was not accepted.\nquillan 1\n"
              "winMsgAlert: The command-line option \"quillan 1\" was not accepted.\n");
    EXPECT_EQ(g_startupAccessLevel, 0);
    resetStartup();
}

TEST(RunCommandLineCommands, ACommandHoldsAtMost999Characters) {
    resetStartup();
    // Longer words than a command line of its own could hold.
    std::vector<std::string> words = {"vtr", "-say"};
    for (int i = 0; i < 40; ++i) words.push_back(std::string(30, char('a' + i % 26)));
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    runCommandLineCommands(int(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(apptest::doubles().calls.size(), 1u);
    const std::string& call = apptest::doubles().calls[0];
    std::string command = call.substr(std::strlen("command "), call.rfind(" at level") - std::strlen("command "));
    EXPECT_EQ(command.size(), std::size_t(kCommandLineCommandMax));
    EXPECT_EQ(command.substr(0, 5), "say a");
    resetStartup();
}

TEST(OptionPasses, AnOptionConsumedByAnEarlierPassNeverBecomesACommand) {
    resetStartup();
    AppArgs* a = build("-umb -nopopups x -console", {"-quillan", "+maxfps", "30", "-setregion", "EU"});
    testing::internal::CaptureStdout();
    checkLauncherArgs(a->argc, a->argv);
    parseEarlyArgs(a->argv, a->argc);
    parseConsoleArgs(a->argv, a->argc);
    parseEarlyArgs(a->argv, a->argc);
    parseStartupArgs(a->argv, a->argc);
    apptest::doubles().calls.clear();
    runCommandLineCommands(a->argc, a->argv);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(apptest::doubles().calls,
              (Words{"command console 1 at level 0", "command quillan 1 at level 0", "command maxfps 30 at level 0"}));
    EXPECT_EQ(winProductVariant(), kUiSkinVillain);
    EXPECT_EQ(locGetRegion(), LOCREGION_EU);
    resetStartup();
}

TEST(CrashInfo, QuotesTheCommandLineAndNamesTheLink) {
    AppArgs* a = build(nullptr, {"-project", "Roreduzaro"});
    appBuildCrashCommandLine(a->argc, a->argv);
    EXPECT_STREQ(crashCommandLine(), "\"Vantara\" \"-project\" \"Roreduzaro\" ");
    Words longArgs(40, "-abcdef");
    a = build(nullptr, longArgs);
    appBuildCrashCommandLine(a->argc, a->argv);
    // "Vantara" takes 10 characters and each option 10: nineteen options fit in 204.
    EXPECT_EQ(std::strlen(crashCommandLine()), 200u);
}

// Runs clientMain in a child of its own, with every table filled by doubles; the journal of
// calls comes back one line each, after the child's own output.
struct StartRun {
    int exitCode;
    Words calls;
    std::string out;
    std::string err;
};
StartRun runStart(Words args, const std::function<void()>& prepare = [] {}) {
    vtrtest::ProcessResult r = vtrtest::runChild([&args, &prepare]() -> int {
        vtrtest::ScopedSettingsFolder folder;
        // A game folder of the run's own (prepare may choose another): start-up writes its logs
        // there.
        vtrtest::TempDir game;
        if (chdir(game.path().c_str()) != 0) return 99;
        resetStartup();
        prepare();
        // The file layer as a fresh process has it, for the game folder prepare chose: start-up
        // turns the folder cache's tree on.
        fileResetForTests();
        FolderCacheResetForTests();
        // The game window on the headless desktop, without its splash thread.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        winSetSplashEnabled(false);
        winRegisterClass();
        AppArgs* a = build(nullptr, args);
        int code = clientMain(a->argc, a->argv);
        std::printf("\ncrash report's command line: %s", crashCommandLine() ? crashCommandLine() : "(none)");
        std::printf("\n@@\n");
        for (const std::string& call : apptest::doubles().calls) std::printf("%s\n", call.c_str());
        std::printf("packets %d\n", packetIsStarted() ? packetGetMaxSize() : 0);
        return code;
    });
    StartRun run{r.exitCode, {}, r.out, r.err};
    std::size_t at = r.out.find("\n@@\n");
    if (at != std::string::npos) {
        run.out = r.out.substr(0, at);
        std::string rest = r.out.substr(at + 4);
        for (std::size_t p = 0, n; (n = rest.find('\n', p)) != std::string::npos; p = n + 1)
            run.calls.push_back(rest.substr(p, n - p));
    }
    return run;
}

TEST(ClientMain, RunsTheStartUpStepsInOrder) {
    // "+mtu" reaches the game command table, whose "mtu" sizes the packets.
    StartRun run = runStart({"-project", "Veraviri", "+mtu", "1000"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.calls, (Words{"renderThread.start at INIT: Before renderThreadStart", "loadStateBits",
                                "resumeInfoLoad", "keybind defaults menu/Defaultkey kb.bin", "mainLoop",
                                "packets 1000"}));
    for (const char* line : {"Running Vantara\n", "Vantara client count: ", "Preloading DLLs...done.",
                             "\nproject Veraviri\nmtu 1000\n", "Initializing hardware lights...done",
                             "Networking startup...done", "Done loading."})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(run.out.find("Steam"), std::string::npos);
    EXPECT_NE(run.out.find("crash report's command line: \"Vantara\" \"-project\" \"Veraviri\" \"+mtu\" \"1000\" "),
              std::string::npos)
        << run.out;
}

// "config.txt" sets variables and binds keys before the command line runs (whose values then
// win), and runs nothing else; the frame loop starts with the console made, its steps and the
// error handler joined to their modules.
TEST(ClientMain, TheCommandLayerIsReadyBeforeTheCommandLine) {
    vtrtest::TempDir dir;
    dir.write("config.txt", "maxfps 20\nmaxInactiveFps 5\nbind q quit\nquit\n");
    StartRun run = runStart({"-project", "Veraviri", "+maxfps", "30"}, [&dir] {
        if (chdir(dir.path().c_str()) != 0) std::abort();
        svcSetGraphics({.warningLine = [](const char* text) { apptest::note(std::string("warning ") + text); }});
        ShellServices shell = svcShell();
        shell.mainLoop = [](int) {
            apptest::note("maxfps " + std::to_string(g_maxFps) + ", inactive " + std::to_string(g_maxInactiveFps));
            const char* q = keybindGameProfile()->keys[keyNameToCode("Q")].command[0];
            apptest::note(std::string("q: ") + (q ? q : "nothing"));
            apptest::note(conState() ? "console made" : "no console");
            const ShellServices& now = svcShell();
            bool joined = now.bindCheckKeysReleased == &bindCheckKeysReleased && now.conProcess == &conProcess &&
                          now.updateLights == &lightsUpdate && now.runCommand == &cmdParse;
            apptest::note(joined ? "frame steps joined" : "frame steps apart");
            Errorf("Veraviri.txt: a bad value");
        };
        svcSetShell(shell);
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.calls, (Words{"renderThread.start at INIT: Before renderThreadStart", "loadStateBits",
                                "resumeInfoLoad", "keybind defaults menu/Defaultkey kb.bin", "maxfps 30, inactive 5",
                                "q: quit", "console made", "frame steps joined", "warning Veraviri.txt: a bad value",
                                "packets 548"}));
}

TEST(ClientMain, TheMtuSettingSizesThePacketsByDefault) {
    StartRun run = runStart({"-quillan"});
    ASSERT_FALSE(run.calls.empty()) << run.err;
    EXPECT_EQ(run.calls.back(), "packets 548");
}

TEST(ClientMain, RefusesToStartUnlessLaunched) {
    StartRun run = runStart({"-console"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.calls.empty() || run.calls == Words{"packets 0"}) << run.calls.size();
    EXPECT_NE(run.err.find("please run Dovrik Launcher instead."), std::string::npos) << run.err;
}

TEST(ClientMain, FailedVerificationEndsTheStartWithZero) {
    // "-verify" with no "client.chksum" to check against.
    StartRun run = runStart({"-quillan", "-verify"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.calls, (Words{"packets 0"}));
    EXPECT_NE(run.err.find("please run the \"Repair\" option in Dovrik Launcher"), std::string::npos) << run.err;

    // "-noverify" skips the check the launcher asked for, and the client starts.
    run = runStart({"-quillan", "-launcher", "-noverify"});
    EXPECT_NE(run.out.find("Skipping verify step"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Done loading."), std::string::npos) << run.out;
}

TEST(ClientMain, CreateBinsAndCostumeDiffEndTheStartEarly) {
    StartRun run = runStart({"-quillan", "-createbins"}, [] {
        svcSetChat({.systemMessage = [](const char* text, int) { apptest::note(std::string("chat ") + text); }});
    });
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.calls.size(), 6u);
    // The build-time cache mode loads both sets of default bindings; the key-mapping page's
    // categories come from their bin alone, which such a run does not read.
    EXPECT_EQ(run.calls[run.calls.size() - 6], "keybind defaults menu/Koreakey kbkorea.bin");
    EXPECT_EQ(run.calls[run.calls.size() - 5], "keybind defaults menu/Defaultkey kb.bin");
    EXPECT_EQ(run.calls[run.calls.size() - 4], "chat Couldn't load default keybindings!");
    // "cmdms" runs at level 10 and says so in the console's lines.
    EXPECT_EQ(run.calls[run.calls.size() - 3], "chat Client Commands saved.");
    EXPECT_EQ(run.calls[run.calls.size() - 2], "loadMapDefs");
    EXPECT_EQ(run.out.find("Done loading."), std::string::npos);

    run = runStart({"-quillan"}, [] { std::strcpy(g_costumeBuildDiff, "Veraviri"); });
    EXPECT_EQ(run.exitCode, 7);
    ASSERT_GE(run.calls.size(), 2u);
    EXPECT_EQ(run.calls[run.calls.size() - 2], "buildDiff Veraviri");
    EXPECT_EQ(run.out.find("Done loading."), std::string::npos);
}

TEST(ClientMain, WithoutSteamTheStartGoesOn) {
    StartRun run = runStart({"-quillan", "-launchedFromSteam"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("Steam API initialized"), std::string::npos) << run.out;
    EXPECT_NE(std::find(run.calls.begin(), run.calls.end(), "mainLoop"), run.calls.end());
    EXPECT_FALSE(svcShell().steamActive());
}

TEST(ClientMain, AsksTheDevelopersQuestionsItsSettingsAskFor) {
    StartRun run = runStart({"-quillan", "-nogui"}, [] {
        g_askNoAudio = 1;
        g_askQuickLogin = 1;
    });
    EXPECT_NE(run.out.find("winMsgYesNo: Do you want to DISABLE SOUND?\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("winMsgYesNo: Do you want to use QUICK LOGIN?\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("LOCAL MAP SERVER"), std::string::npos) << run.out;
}

}  // namespace

#ifdef VTR_CLIENT_PATH
namespace {

// The real program, kept away from the user's settings.
vtrtest::ProcessResult runClient(const Words& args, const std::string& cwd, const std::string& config) {
    Words argv = {VTR_CLIENT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return apptest::runClientThroughLoop(
        argv, cwd, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy", "XDG_CONFIG_HOME=" + config});
}

TEST(VtrClient, QuillanAloneStartsAndOptionsBecomeCommands) {
    vtrtest::TempDir dir;
    auto r = runClient({"-quillan", "+maxfps", "30", "-renderthread", "0"}, dir.path(), dir.file("config"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "The command-line option \"quillan 1\" was not accepted.");
    EXPECT_NE(r.out.find("Running Vantara\n"), std::string::npos) << r.out;
    // Each reaches the game command table, which knows "quillan" only at a developer's level.
    // The console lines of stand-ins the start calls (a member whose owner is not built) may
    // come between them.
    std::string commands;
    for (size_t at = 0, end; at < r.out.size(); at = end + 1) {
        end = r.out.find('\n', at);
        if (end == std::string::npos) end = r.out.size();
        const std::string line = r.out.substr(at, end - at);
        if (line.find(" is not installed: ") == std::string::npos && line.rfind("Missing message key: ", 0) != 0)
            commands += line + "\n";
    }
    // The folder has no message files: the client's own sentence says the command is unknown.
    EXPECT_NE(commands.find("\nquillan 1\nUnknown command: quillan 1\nmaxfps 30\nrenderthread 0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Done loading."), std::string::npos) << r.out;
}

// Character definitions expected (a "defs" folder) but none readable: the start stops, naming
// where it looked and the files it needs.
TEST(VtrClient, DefinitionsWithoutTheirBinsEndTheStartNamingTheFolderAndTheFiles) {
    vtrtest::TempDir dir;
    std::filesystem::create_directories(dir.file("data/defs"));
    auto r = runClient({"-quillan", "-nogui"}, dir.path(), dir.file("config"));
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE((r.out + r.err).find("No powers were loaded from the character definitions in ./data: the client "
                                   "reads them from \"bin/powercats.bin\", \"bin/powersets.bin\" and "
                                   "\"bin/powers.bin\", which are missing or could not be read."),
              std::string::npos)
        << r.out << r.err;
}

}  // namespace
#endif
