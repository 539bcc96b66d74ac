// Process entry: the argument list from "cmdline.txt" and the command line, and the launch check.
#include "app/entry.h"

#include "app/winmsg.h"
#include "core/heapcheck.h"
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/tokenize.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/memlog.h"
#include "net/sock.h"
#include "platform/fpu.h"
#include "platform/thread.h"
#include "system/agnosticmutex.h"
#include "system/appname.h"
#include "system/crash.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <cstdio>
#include <cstring>

int g_trainingRoom = 0;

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
                std::printf("trainingshard 1\n");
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

// The scan switches stay off when their next argument begins with '0' ("-safemode 0").
bool switchedOn(int argc, char** argv, int i) { return i + 1 >= argc || argv[i + 1][0] != '0'; }

}  // namespace

void appApplyLibrarySwitches(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (nocase::equal(arg, "-nosharedmemory")) sharedMemorySetMode(kSharedMemoryOff);
        else if (nocase::equal(arg, "-nowinio")) fileSetNoWinIO(true);
        else if (nocase::equal(arg, "-nooverride") || nocase::equal(arg, "-safemode") ||
                 nocase::equal(arg, "-safe_mode")) {
            if (switchedOn(argc, argv, i)) FolderCacheDisableScanning();
        } else if (nocase::equal(arg, "-qdv")) FolderCacheSetDevelopmentData();
        else if (nocase::equal(arg, "-nogui")) setNoGuiMode(true);
        else if (nocase::equal(arg, "-hidetrans")) msSetHideErrors(true);
        else if (nocase::equal(arg, "-createbins")) menuMessagesSetCreateBins(true);
    }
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

int clientMain(int argc, char** argv) {
    if (!checkLauncherArgs(argc, argv)) {
        winMsgAlert(kNotLaunchedText);
        return 0;
    }
    fpuSetSinglePrecision();
    winMsgInstallErrorHandlers();
    appApplyLibrarySwitches(argc, argv);
    std::printf("Running %s\n", argv[0]);
    // The mark lives as long as this process: other clients count it while it runs.
    static NamedMutex* s_clientMark = clientCountMutexOpen(-1);
    if (!s_clientMark) {
        threadSleepMs(1000);
        s_clientMark = clientCountMutexOpen(-1);
    }
    std::printf("Vantara client count: %d\n", clientCountRunning());
    std::printf("Application: %s\n", appShortName());
    for (int i = 1; i < argc; ++i)
        if (argv[i][0]) std::printf("Argument %d: %s\n", i, argv[i]);
    std::fflush(stdout);
    return 0;
}
