// vtrclient: the process entry. Builds the argument list and hands over to clientMain.
#include "app/appservices.h"
#include "app/entry.h"
#include "app/winmsg.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "system/appname.h"
#include "system/crash.h"

#include <cstdlib>
#include <string>

namespace {

// "cmdline.txt" is a game file: found in the data folders, or in the game folder (the working
// directory) when it has none.
bool readCmdlineFile(std::string& out) {
    int length = 0;
    char* text = static_cast<char*>(fileAlloc("cmdline.txt", &length));
    if (!text) return false;
    out.assign(text, std::size_t(length));
    std::free(text);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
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
    checkLauncherArgs(args.argc, args.argv);
    parseEarlyArgs(args.argv, args.argc);
    if (auto registerClass = appShellParts().registerWindowClass) registerClass();
    return clientMain(args.argc, args.argv);
}
