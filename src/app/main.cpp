// vtrclient: the process entry. Builds the argument list and hands over to clientMain.
#include "app/entry.h"
#include "app/winmsg.h"
#include "file/file.h"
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
    winMsgInstallDialogs();
    static AppArgs args;
    std::string cmdline;
    bool haveFile = readCmdlineFile(cmdline);
    appBuildArgs(&args, haveFile ? cmdline.c_str() : nullptr, argc, argv);
    // Unless "cmdline.txt" asked otherwise, every fault of the process ends in a crash report.
    if (!args.noExceptionHandler) crashHandlerInstall();
    appInstallCrashHooks();
    // The entry applies "-project" before anything else reads the short name.
    checkLauncherArgs(args.argc, args.argv);
    return clientMain(args.argc, args.argv);
}
