// vtrclient: the process entry. Builds the argument list and hands over to clientMain.
#include "app/entry.h"
#include "app/subsystems.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "system/appname.h"
#include "system/crash.h"
#include "system/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kCmdlineFile[] = "cmdline.txt";

// "cmdline.txt" is a game file: found in the data folders, or in the game folder (the working
// directory) when it has none. A missing one is no news; one that is there but cannot be read
// (a folder, a FIFO, no permission) is skipped with one line in the log.
bool readCmdlineFile(std::string& out) {
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(kCmdlineFile, &length));
    if (!text) {
        if (fileExists(kCmdlineFile) || dirExists(kCmdlineFile))
            logPrintf(kLogError, 0, kLogOptionStderr, "%s cannot be read: its arguments are not used", kCmdlineFile);
        return false;
    }
    out.assign(text, std::size_t(length));
    std::free(text);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The console's lines reach whatever reads them (a terminal, a pipe to a log) as each ends,
    // as a console window shows them; a pipe would otherwise hold them in blocks.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Development folders ("d_") stay out of the data until "-qdv" lets them in.
    FolderCacheAddExcludedPrefixes();
    winMsgInstallDialogs();
    static AppArgs args;
    std::string cmdline;
    bool haveFile = readCmdlineFile(cmdline);
    appBuildArgs(&args, haveFile ? cmdline.c_str() : nullptr, argc, argv);
    // Unless "cmdline.txt" asked otherwise, every fault of the process ends in a crash report.
    if (!args.noExceptionHandler) crashHandlerInstall();
    appInstallCrashHooks();
    appSetShortName("VtR");
    // The entry applies "-project" before anything else reads the short name.
    bool permitted = checkLauncherArgs(args.argc, args.argv);
    if (appReportDroppedArgs(&args, permitted)) return 0;
    parseEarlyArgs(args.argv, args.argc);
    winRegisterClass();
    // Everything the program installs, the frame loop among it (the start-up tests run
    // clientMain without that).
    appInstallProgram();
    winQuitOnInterrupt();
    // Whatever way start-up ends, the process leaves through the one exit routine, which also
    // gives the desktop its window and video system back.
    winExit(clientMain(args.argc, args.argv));
}
