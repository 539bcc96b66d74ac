// Fuzzes the process entry with arbitrary "cmdline.txt" contents and command-line words: the
// argument list, every option pass with its blanking, and the command-line commands.
#include "app/entry.h"
#include "app/keybind.h"
#include "app/startup.h"
#include "app/verify.h"
#include "fuzzutil.h"
#include "platform/settingsstore.h"
#include "system/crash.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int g_commands = 0;

// Every command is bounded and comes from a word that was there; half of them are refused so
// that the refusal path runs too.
int checkCommand(const char* line, int, int) {
    fuzz::check(std::strlen(line) <= std::size_t(kCommandLineCommandMax));
    return ++g_commands % 2;
}

void setUp() {
    fuzz::quietConsole();
    errorSetCallback(fuzz::quiet);
    // "-setlocale" stores the locale: keep it in a folder of the run's own.
    static const std::string folder = [] {
        std::filesystem::path p = fuzz::tempPath("vtr-fuzz-cmdline");
        std::filesystem::create_directories(p);
        return p.string();
    }();
    settingsSetFolders(folder.c_str(), folder.c_str());
    // The commands go down the key-profile stack, where this profile alone takes them.
    static KeyBindProfile profile;
    profile.handler = &checkCommand;
    keybind_pushProfile(&profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    // Up to the first NUL is the file; the rest, split at NULs, is the real command line.
    std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t cut = all.find('\0');
    std::string file = all.substr(0, cut);
    std::vector<std::string> real = {"vtrclient"};
    while (cut != std::string::npos) {
        std::size_t next = all.find('\0', cut + 1);
        real.push_back(all.substr(cut + 1, next == std::string::npos ? next : next - cut - 1));
        cut = next;
    }
    std::vector<const char*> argv;
    for (auto& s : real) argv.push_back(s.c_str());

    static AppArgs args;
    appBuildArgs(&args, file.c_str(), int(argv.size()), argv.data());
    fuzz::check(args.argc >= 1 && args.argc <= kMaxArgs && args.argv[args.argc] == nullptr);

    startupResetSwitches();
    g_verifySwitches = {};
    g_noPopup = 1;   // refusals print a line rather than wait on a box
    checkLauncherArgs(args.argc, args.argv);
    parseEarlyArgs(args.argv, args.argc);
    parseConsoleArgs(args.argv, args.argc);
    parseEarlyArgs(args.argv, args.argc);
    parseStartupArgs(args.argv, args.argc);
    g_commands = 0;
    // A word holding "$$" carries one more command for each of them (a command line splits
    // there), so the words and their separators bound the commands.
    int separators = 0;
    for (int i = 1; i < args.argc; ++i)
        for (const char* p = std::strstr(args.argv[i], "$$"); p; p = std::strstr(p + 2, "$$")) ++separators;
    runCommandLineCommands(args.argc, args.argv);
    fuzz::check(g_commands < args.argc + separators);
    fuzz::check(g_startup.renderThreadMode >= kRenderThreadOff && g_startup.renderThreadMode <= kRenderThreadForced);
    appBuildCrashCommandLine(args.argc, args.argv);
    fuzz::check(crashCommandLine() && std::strlen(crashCommandLine()) <= std::size_t(kCrashCommandLineMax));
    return 0;
}
