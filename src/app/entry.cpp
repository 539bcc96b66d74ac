// Process entry: the argument list from "cmdline.txt" and the command line, the option passes
// and the start-up sequence.
#include "app/entry.h"
#include "app/subsystems.h"

#include "app/clienterror.h"
#include "app/cmdparse.h"
#include "app/gameprogress.h"
#include "app/input.h"
#include "app/services.h"
#include "app/startstages.h"
#include "app/steam.h"
#include "app/verify.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/heapcheck.h"
#include "core/language/locale.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/mempool.h"
#include "core/sharedmem.h"
#include "core/stringutil.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/memlog.h"
#include "file/regreader.h"
#include "net/sock.h"
#include "platform/fpu.h"
#include "platform/thread.h"
#include "system/agnosticmutex.h"
#include "system/appname.h"
#include "system/cpuinfo.h"
#include "system/crash.h"
#include "system/loadprogress.h"
#include "system/log.h"
#include "system/profiler.h"
#include "system/registry.h"
#include "system/sysinfo.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/timing.h"
#include "textparser/parserload.h"
#include "textparser/textparser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kNotLaunchedText =
    "You can't run this program directly, please run Dovrik Launcher instead.\n"
    "Vous ne pouvez pas lancer ce programme directement. Veuillez d'abord ex\xC3\xA9" "cuter le lanceur Dovrik.\n"
    "Dieses Programm kann nicht direkt ausgef\xC3\xBChrt werden - bitte dazu den Dovrik-Launcher starten.\n";

constexpr const char kNoExceptionHandler[] = "noExceptionHandler";

// Appends src to the text buffer, keeping room for the terminator; answers false once full.
bool appendText(char* text, std::size_t& len, const char* src, std::size_t n) {
    std::size_t room = kCmdLineTextSize - 1 - len;
    bool fits = n <= room;
    if (!fits) n = room;
    std::memcpy(text + len, src, n);
    len += n;
    text[len] = '\0';
    return fits;
}

}  // namespace

int appJoinRealArgs(AppArgs* args, std::size_t used, int realArgc, const char* const* realArgv) {
    // The words of the text in use end at its terminator; the real ones follow it, each taking
    // the room it would take on the joined line (the terminator stands for the blank before it).
    std::size_t at = used ? used + 1 : 0;
    int dropped = 0;
    for (int i = 1; i < realArgc; ++i) {
        const char* arg = realArgv[i];
        std::size_t n = std::strlen(arg);
        bool quoted = n >= 2 && arg[0] == '"' && arg[n - 1] == '"';
        bool quote = !quoted && (n == 0 || std::strpbrk(arg, " \t\r\n") != nullptr);
        std::size_t need = n + (quote ? 2 : 0) + 1;
        // Once one is left out, so are the rest: an option never loses its value and keeps
        // a later one's.
        if (dropped || args->argc >= kMaxArgs || at + need > std::size_t(kCmdLineTextSize)) {
            ++dropped;
            continue;
        }
        char* word = args->text + at;
        char* out = word;
        if (quote) *out++ = '"';
        // A command line is one line.
        for (const char* p = arg; *p; ++p) *out++ = (*p == '\r' || *p == '\n') ? ' ' : *p;
        if (quote) *out++ = '"';
        *out = '\0';
        args->argv[args->argc++] = word;
        at += need;
    }
    return dropped;
}

void appBuildArgs(AppArgs* args, const char* cmdlineFile, int realArgc, const char* const* realArgv) {
    std::memset(args, 0, sizeof(*args));
    std::strcpy(args->name, kDisplayName);
    std::size_t len = 0;

    if (cmdlineFile) {
        const char* eol = std::strchr(cmdlineFile, '\n');
        std::size_t lineLen = eol ? std::size_t(eol - cmdlineFile) : std::strlen(cmdlineFile);
        // The file may have been written on Windows: its line ends in CR LF.
        if (lineLen && cmdlineFile[lineLen - 1] == '\r') --lineLen;
        appendText(args->text, len, cmdlineFile, lineLen);
        if (eol && nocase::startsWith(eol + 1, kNoExceptionHandler))
            args->noExceptionHandler = true;
    }
    args->argv[0] = args->name;
    int words = tokenizeLineQuoted(kMaxArgs - 1, args->text, args->argv + 1);
    args->argc = words + 1;
    args->droppedArgs = appJoinRealArgs(args, len, realArgc, realArgv);
    args->argv[args->argc] = nullptr;
}

bool appReportDroppedArgs(const AppArgs* args, bool permitted) {
    if (!args->droppedArgs) return false;
    logPrintf(kLogError, 0, kLogOptionStderr,
              "The command line is longer than %d characters: its last %d argument(s) are left out",
              kCmdLineTextSize - 1, args->droppedArgs);
    if (permitted) return false;
    char text[256];
    bufPrintf(text, sizeof text,
              "The command line is too long: its last %d argument(s) were left out, and without them the client "
              "cannot start. Shorten \"cmdline.txt\" or the options given to the client.\n",
              args->droppedArgs);
    winMsgAlert(text);
    return true;
}

bool checkLauncherArgs(int argc, char** argv) {
    bool permitted = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg[0]) continue;
        if (nocase::equal(arg, "-project") && i + 1 < argc) {
            char name[kAppShortNameMax + 1];
            const char* src = argv[i + 1];
            if (*src == '"') ++src;
            std::snprintf(name, sizeof(name), "%s", src);
            std::size_t n = std::strlen(name);
            if (n && name[n - 1] == '"') name[n - 1] = '\0';
            appSetShortName(name);
            if (nocase::equal(name, "VtrTest")) {
                g_trainingRoom = 1;
                std::printf("trainingshard 1");
                std::fflush(stdout);
            }
            permitted = true;
        } else if (nocase::equal(arg, "-quillan") || nocase::equal(arg, "-demoplay") ||
                   nocase::endsWith(arg, ".vtrdemo") || nocase::endsWith(arg, ".vtrdemo\"")) {
            permitted = true;
        }
    }
    return permitted;
}

namespace {

void blank(char* arg) { arg[0] = '\0'; }

// The next argument, or null after the last.
char* nextArg(int argc, char** argv, int i) { return i + 1 < argc ? argv[i + 1] : nullptr; }

bool isValue(const char* arg) { return arg && arg[0] != '-'; }

// Name ends with the suffix, alone or followed by the closing double quote of a quoted word.
bool endsWithQuoted(const char* arg, const char* suffix) {
    std::size_t n = std::strlen(arg);
    if (n && arg[n - 1] == '"') {
        std::string bare(arg, n - 1);
        return nocase::endsWith(bare.c_str(), suffix);
    }
    return nocase::endsWith(arg, suffix);
}

// The window's title, icon and splash follow it, and so do the message stores' skin keys.
void setProductVariant(int variant) {
    winSetProductVariant(variant);
    menuMessagesSetUiSkin(variant);
}

}  // namespace

void parseEarlyArgs(char** argv, int argc) {
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg[0]) continue;
        char* next = nextArg(argc, argv, i);
        if (nocase::equal(arg, "-umb")) {
            blank(arg);
            setProductVariant(kUiSkinVillain);
        } else if (nocase::equal(arg, "-uiskin")) {
            blank(arg);
            if (next) {
                int variant = strToIntSimple(next);
                setProductVariant(variant >= kUiSkinHero && variant <= kUiSkinRoreduzaro ? variant : kUiSkinHero);
                blank(next);
                ++i;
            }
        } else if (nocase::equal(arg, "-setlocale")) {
            blank(arg);
            if (isValue(next)) {
                locApplySetLocaleOption(next);
                blank(next);
            }
        } else if (nocase::equal(arg, "-setregion")) {
            blank(arg);
            if (isValue(next)) {
                locApplySetRegionOption(next);
                blank(next);
            }
        } else if (nocase::equal(arg, "-testgameprogress")) {
            blank(arg);
            if (isValue(next)) {
                const char* text = next[0] == '"' ? next + 1 : next;
                bufPrintf(g_startup.progressTestText, sizeof g_startup.progressTestText, "%s", text);
                std::size_t n = std::strlen(g_startup.progressTestText);
                if (n && g_startup.progressTestText[n - 1] == '"') g_startup.progressTestText[n - 1] = '\0';
                blank(next);
            }
        } else if (nocase::equal(arg, "-forceCrashCheck")) {
            blank(arg);
            g_startup.crashCheck = true;
        }
    }
}

void parseConsoleArgs(char** argv, int argc) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (nocase::equal(arg, "-console")) {
            newConsoleWindow();
            g_startup.consoleAttached = true;
        } else if (nocase::equal(arg, "-nogui")) {
            // The process already writes to the console it was started from.
            newConsoleWindow();
            showConsoleWindow();
            setNoGuiMode(true);
            g_noPopup = 1;
            g_startup.consoleAttached = true;
        } else if (nocase::equal(arg, "-showLoadMemUsage")) {
            g_startup.showLoadMemUsage = true;
        }
    }
}

namespace {

// The scan switches stay off when their next argument begins with '0' ("-safemode 0").
bool switchedOn(int argc, char** argv, int i) { return i + 1 >= argc || argv[i + 1][0] != '0'; }

// What one argument tells the utilities library; false when it is none of its switches.
bool applyLibrarySwitch(int argc, char** argv, int i) {
    const char* arg = argv[i];
    if (nocase::equal(arg, "-nosharedmemory")) sharedMemorySetMode(kSharedMemoryOff);
    else if (nocase::equal(arg, "-nowinio")) fileSetNoWinIO(true);
    else if (nocase::equal(arg, "-nooverride") || nocase::equal(arg, "-safemode") || nocase::equal(arg, "-safe_mode")) {
        if (switchedOn(argc, argv, i)) FolderCacheDisableScanning();
    } else if (nocase::equal(arg, "-qdv")) FolderCacheSetDevelopmentData();
    else if (nocase::equal(arg, "-nogui")) setNoGuiMode(true);
    else if (nocase::equal(arg, "-hidetrans")) msSetHideErrors(true);
    else if (nocase::equal(arg, "-createbins")) {
        if (switchedOn(argc, argv, i)) menuMessagesSetCreateBins(true);
    } else return false;
    return true;
}

// Blanks the option and, when it has one, its value.
void consume(int argc, char** argv, int i) {
    blank(argv[i]);
    if (char* next = nextArg(argc, argv, i); next && next[0] != '-') blank(next);
}

// Blanks every argument after the option up to the next one that begins with '-'.
void consumeUpToNextOption(int argc, char** argv, int i) {
    blank(argv[i]);
    for (int j = i + 1; j < argc && argv[j][0] != '-'; ++j) blank(argv[j]);
}

// The main pass of one argument; false when it is none of its options.
bool applyStartupOption(int argc, char** argv, int i) {
    const char* arg = argv[i];
    bool on = switchedOn(argc, argv, i);
    if (nocase::equal(arg, "-qdv")) {
        g_startup.developmentData = true;
    } else if (nocase::equal(arg, "-renderthread")) {
        g_startup.renderThreadMode = on ? kRenderThreadForced : kRenderThreadOff;
    } else if (nocase::equal(arg, "-norenderthread")) {
        g_startup.renderThreadMode = kRenderThreadOff;
    } else if (nocase::equal(arg, "-novbos")) {
        if (on) g_noVbos = 1;
    } else if (nocase::equal(arg, "-noPBuffers")) {
        if (on) g_noPBuffers = 1;
    } else if (nocase::equal(arg, "-texwordeditor")) {
        g_startup.texWordEditor = true;
        bufPrintf(g_texWordEditorName, sizeof g_texWordEditorName, "1");
    } else if (nocase::equal(arg, "-safemode") || nocase::equal(arg, "-safe_mode")) {
        if (on) g_safeMode = 1;
    } else if (nocase::equal(arg, "-verbose")) {
        if (on) verboseSetLevel(1);
    } else if (nocase::equal(arg, "-createbins")) {
        if (on) {
            g_createBins = 1;
            parserSetCreateBins(true);
        }
    } else if (nocase::equal(arg, "-emailOnAssert")) {
        if (isValue(nextArg(argc, argv, i))) consumeUpToNextOption(argc, argv, i);
    } else if (nocase::equal(arg, "-nopopups")) {
        g_noPopup = 1;
        consume(argc, argv, i);
    } else if (nocase::equal(arg, "-launcher")) {
        g_verifySwitches.launcher = true;
        consume(argc, argv, i);
    } else if (nocase::equal(arg, "-lwc")) {
        // The launcher that talks through its pipe has checked the files itself.
        g_startup.launcherPipe = true;
        g_verifySwitches.noVerify = true;
        svcShell().startLauncherPipe();
        consume(argc, argv, i);
    } else if (nocase::equal(arg, "-verify")) {
        g_verifySwitches.verify = true;
        consume(argc, argv, i);
    } else if (nocase::equal(arg, "-noverify")) {
        g_verifySwitches.noVerify = true;
        consume(argc, argv, i);
    } else if (nocase::equal(arg, "-noperforce") || nocase::equal(arg, "-ignoreBadDriver")) {
        consume(argc, argv, i);
    } else if (nocase::equal(arg, "-launchedFromSteam")) {
        g_startup.launchedFromSteam = true;
        consume(argc, argv, i);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int appProcessorCount() {
    static const int s_count = getNumRealProcessors();
    return s_count;
}

void parseStartupArgs(char** argv, int argc) {
    int count = appProcessorCount();
    g_startup.renderThreadMode = count > 1 ? kRenderThreadAuto : kRenderThreadOff;
    std::printf("num cpus = %d / %d\n", count, getNumUsableProcessors());
    for (int i = 1; i < argc; ++i) {
        if (!argv[i][0]) continue;
        // The library's part of an option first: consuming it blanks the argument.
        applyLibrarySwitch(argc, argv, i);
        applyStartupOption(argc, argv, i);
    }
}

namespace {

// Appends to the command text, which stays within kCommandLineCommandMax characters.
void appendCommand(std::string& text, const char* part) {
    std::size_t room = kCommandLineCommandMax - std::min<std::size_t>(text.size(), kCommandLineCommandMax);
    text.append(part, std::min(room, std::strlen(part)));
}

// A command of the command line, at the mouse's position as typed ones run. Only this pass
// may use the commands reserved to the command line.
int runCommandLineCommand(const char* line) {
    int x = 0, y = 0;
    inpMousePos(&x, &y);
    return cmdParseCommandLine(line, x, y);
}

bool isOption(const char* arg) { return arg[0] == '-' || arg[0] == '+'; }

}  // namespace

void runCommandLineCommands(int argc, char** argv) {
    for (int i = 1; i < argc;) {
        const char* arg = argv[i];
        if (!arg[0]) {
            ++i;
            continue;
        }
        std::string text;
        if (endsWithQuoted(arg, ".vtrdemo")) {
            appendCommand(text, "demoplay ");
            appendCommand(text, arg);
            runCommandLineCommand(text.c_str());
            ++i;
        } else if (endsWithQuoted(arg, ".texture")) {
            appendCommand(text, "texWordEditor ");
            appendCommand(text, arg);
            runCommandLineCommand(text.c_str());
            ++i;
        } else if (isOption(arg)) {
            appendCommand(text, arg + 1);
            const char* last = arg;
            for (++i; i < argc && argv[i][0] && !isOption(argv[i]); ++i) {
                appendCommand(text, " ");
                appendCommand(text, argv[i]);
                last = argv[i];
            }
            if (last[0] == '-') appendCommand(text, " 1");
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            if (!runCommandLineCommand(text.c_str())) winMsgAlert(localizedPrintf("CommandLineErr", text.c_str()));
        } else {
            ++i;
        }
    }
    g_startupAccessLevel = 0;
}

namespace {

char g_hostAddressText[16] = "0.0.0.0";

void crashMemlogLine(const char* text) { memlogPrintf(nullptr, "%s", text); }
const char* crashHostAddress() { return g_hostAddressText; }

}  // namespace

void appInstallCrashHooks() {
    memCheckInit();
    if (uint32_t ip = getLocalIp()) bufPrintf(g_hostAddressText, sizeof g_hostAddressText, "%s", ipToString(ip));
    crashSetHostAddressHook(&crashHostAddress);
    crashSetMemlogHook(&crashMemlogLine);
}

void appBuildCrashCommandLine(int argc, char** argv) {
    std::string text;
    for (int i = 0; i < argc; ++i) {
        std::string quoted = std::string("\"") + argv[i] + "\" ";
        if (text.size() + quoted.size() > std::size_t(kCrashCommandLineMax)) break;
        text += quoted;
    }
    crashSetCommandLine(text.c_str());
}

namespace {
char g_crashMapName[128];
}  // namespace

void mainSetCrashMapName(const char* mapFile) {
    bufPrintf(g_crashMapName, sizeof g_crashMapName, "%s", mapFile ? mapFile : "");
    mainUpdateCrashInfo();
}

void mainUpdateCrashInfo() {
    char stage[16] = "Not Active";
    if (g_startup.launcherPipe && g_startup.launcherStage)
        bufPrintf(stage, sizeof stage, "%d", g_startup.launcherStage);
    char text[512];
    MapLinkCrashInfo link{};
    if (svcConnections().mapLinkCrashInfo(&link)) {
        if (!link.map[0]) bufPrintf(link.map, sizeof link.map, "%s", g_crashMapName);
        link.map[sizeof link.map - 1] = '\0';
        // ipToString answers from rotating buffers: the two addresses never share one.
        char server[16], client[16];
        bufPrintf(server, sizeof server, "%s", ipToString(link.serverIp));
        bufPrintf(client, sizeof client, "%s", ipToString(link.clientIp));
        bufPrintf(text, sizeof text, "Map: %s\nServer IP: %s:%d\nClient IP: %s\nLWC Stage: %s", link.map, server,
                  link.serverPort, client, stage);
    } else {
        bufPrintf(text, sizeof text, "Map: N/A\nServer IP: N/A\nClient IP: N/A\nLWC Stage: %s", stage);
    }
    crashSetConnectionInfo(text);
}

namespace {

constexpr const char* kRepairText =
    "We have detected missing or corrupt game files, please run the \"Repair\" option in Dovrik Launcher to fix "
    "this. The game will now exit.";
constexpr const char* kLauncherKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Dovrik\\Launcher";
constexpr const char* kLauncherLogName = "DovrikApplicationLog.log";
constexpr int kLauncherPathMax = 1000;
constexpr int kClientMarkRetryMs = 1000;
constexpr int kCreateBinsAccessLevel = 10;

// The launcher's application log, beside its program, goes with crash reports.
void findLauncherLog() {
    char path[kLauncherPathMax];
    RegReader* reader = createRegReader();
    bool found = regReaderOpen(reader, kLauncherKey) &&
                 regReaderGetString(reader, "InstallPath", path, sizeof path);
    regReaderClose(reader);
    if (!found) return;
    // The launcher names its folder the Windows way; a path written here may use either.
    char* cut = std::strrchr(path, '\\');
    if (char* slash = std::strrchr(path, '/'); slash > cut) cut = slash;
    std::size_t keep = cut ? std::size_t(cut - path) + 1 : 0;
    if (keep + std::strlen(kLauncherLogName) >= std::size_t(kLauncherPathMax)) return;
    std::strcpy(path + keep, kLauncherLogName);
    crashSetLauncherLog(path);
}

// The installed-file check asks its questions in the client's own boxes.
const VerifyUi kVerifyUi = {
    [](const char* text) { return winMsgOkCancel(text) != 0; },
    [](const char* text) { return winMsgYesNo(text) != 0; },
    nullptr, nullptr, nullptr, nullptr,
};

// The developers' questions, each asked only when its setting asks for it.
void askDeveloperQuestions() {
    if (g_askNoAudio) g_noAudio = winMsgYesNo("Do you want to DISABLE SOUND?");
    if (g_askLocalMapServer) g_localMapServer = winMsgYesNo("Connect to LOCAL MAP SERVER?");
    if (g_localMapServer) std::printf("connecting to LOCAL MAP SERVER\n");
    if (g_askQuickLogin) g_quickLogin = winMsgYesNo("Do you want to use QUICK LOGIN?");
}

}  // namespace

void clientInstallShellMembers() {
    // The exit routine ends what Steam's start began.
    ShellServices shell = svcShell();
    shell.steamActive = [] { return VTRSteam_GetState()->active; };
    shell.steamShutdown = &steamExitShutdown;
    shell.gameLoading = [] { return g_startup.loadingInProgress; };
    svcSetShell(shell);
}

int clientMain(int argc, char** argv) {
    int loadTimer = timerAlloc(__FILE__, __LINE__);
    if (!checkLauncherArgs(argc, argv)) {
        winMsgAlert(kNotLaunchedText);
        return 0;
    }
    appBuildCrashCommandLine(argc, argv);
    fpuSetSinglePrecision();
    clientErrorInstallHandlers();
    parserInstallHooks();
    appInstallSubsystems();
    autoTimerTickBegin();

    parseConsoleArgs(argv, argc);
    parseEarlyArgs(argv, argc);
    winCreate();
    std::printf("Running %s\n", argv[0]);
    // The mark lives as long as this process: other clients count it while it runs.
    static NamedMutex* s_clientMark = clientCountMutexOpen(-1);
    if (!s_clientMark) {
        threadSleepMs(kClientMarkRetryMs);
        s_clientMark = clientCountMutexOpen(-1);
    }
    // Sleeps are already as fine as a millisecond here: there is no timer resolution to set.
    timerStart(loadTimer);
    mpCompactPools();
    // The physics and desktop-search libraries loaded here elsewhere have no counterpart to
    // preload: physics is linked in.
    loadStartPrintf("Preloading DLLs...");
    loadEndPrintf("done.");
    std::printf("Vantara client count: %d\n", clientCountRunning());
    g_startup.launcherStage = 0;
    mainUpdateCrashInfo();

    parseStartupArgs(argv, argc);
    verifySetUi(&kVerifyUi);
    if (verifyInstalledFiles() == VerifyOutcome::Failed) {
        winMsgAlert(kRepairText);
        return 0;
    }
    if (g_verifySwitches.launcher) findLauncherLog();

    initCoreServices();
    steamStartup(g_startup.launchedFromSteam);
    clientInstallShellMembers();
    runCommandLineCommands(argc, argv);
    g_startup.loadingInProgress = true;
    askDeveloperQuestions();
    loadStartProgress("Initializing hardware lights...");
    svcShell().startLights();
    loadEndPrintf("done");
    svcAnimation().loadStateBits();

    bool fullScreen = initEngine();
    initDisplayAndInput(fullScreen);
    initNetworking();
    svcConnections().resumeInfoLoad();
    loadGameData();

    if (g_createBins) {
        g_startupAccessLevel = kCreateBinsAccessLevel;
        cmdParseDefault("cmdms");
        svcHud().loadMapDefs();
        return 0;
    }
    if (g_costumeBuildDiff[0]) return svcCostumes().buildDiff(g_costumeBuildDiff);
    finishLoading(loadTimer);
    g_startup.loadingInProgress = false;
    svcShell().mainLoop(loadTimer);

    // The frame loop never returns; without one the start ends here, saying what it loaded.
    recordGameProgress(nullptr, "game_mainLoop", kProgressDialogNone);
    std::printf("Application: %s\n", appShortName());
    for (int i = 1; i < argc; ++i)
        if (argv[i][0]) std::printf("Argument %d: %s\n", i, argv[i]);
    std::fflush(stdout);
    return 0;
}
