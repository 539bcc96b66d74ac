// vtrclient: the process entry. Builds the argument list and hands over to clientMain.
#include "app/entry.h"
#include "app/winmsg.h"
#include "system/crash.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The contents of "cmdline.txt" in the game folder (the working directory), or empty.
bool readCmdlineFile(std::string& out) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen("cmdline.txt", "rb"), &std::fclose);
    if (!f) return false;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f.get())) > 0) out.append(buf, n);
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
    // The entry applies "-project" before anything else reads the short name.
    checkLauncherArgs(args.argc, args.argv);
    return clientMain(args.argc, args.argv);
}
