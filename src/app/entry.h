// Process entry: the argument list from "cmdline.txt" and the command line, the option passes
// and the start-up sequence.
#pragma once

#include "app/startup.h"

#include <cstddef>

inline constexpr int kCmdLineTextSize = 1000;   // "cmdline.txt" line + ' ' + real command line
inline constexpr int kMaxArgs = 1000;           // argument 0 and at most 999 words
inline constexpr const char* kDisplayName = "Vantara";

// The argument list of the process, built once by appBuildArgs and owned by the entry. An
// argument that a pass consumed is blanked (first character NUL) and skipped by later passes.
struct AppArgs {
    char text[kCmdLineTextSize];       // the words of every argument but 0 point in here
    char name[sizeof("Vantara")];      // argument 0, the display name
    char* argv[kMaxArgs + 1];          // argv[argc] is null
    int argc;
    bool noExceptionHandler;           // second line of "cmdline.txt" began "noExceptionHandler"
    int droppedArgs;                   // real arguments left out: the buffer or the words were full
};

// Builds the argument list: the words of the first line of cmdlineFile (the contents of
// "cmdline.txt", or null when there is none; quoted words keep their quotes), cut to the
// 1000-character buffer, then the real arguments joined after them (appJoinRealArgs).
void appBuildArgs(AppArgs* args, const char* cmdlineFile, int realArgc, const char* const* realArgv);

// Joins the real arguments (from realArgv[1]) after the words already in args, whose text uses
// its first `used` characters. Each argument is one word whatever it holds: a double quote in it
// never opens a quoted span over the ones after it. One that is empty or holds blanks is put in
// double quotes, as it would stand on a command line, unless it already stands in them; line
// breaks become blanks. Each takes the room it would take on the joined line of at most 999
// characters and 999 words; the first that does not fit is left out with every one after it.
// Answers how many were left out.
int appJoinRealArgs(AppArgs* args, std::size_t used, int realArgc, const char* const* realArgv);

// When arguments were left out: logs one line saying so and, when the start is not permitted
// without them, tells the user that the command line was too long (rather than that the
// launcher is missing) and answers true: the process is to end with code 0.
bool appReportDroppedArgs(const AppArgs* args, bool permitted);

// The option passes, in the order start-up runs them: checkLauncherArgs and parseEarlyArgs
// (entry), checkLauncherArgs, parseConsoleArgs, parseEarlyArgs, parseStartupArgs,
// runCommandLineCommands (clientMain). An argument a pass consumes is blanked, and every later
// pass skips blank arguments, so an option consumed early never becomes a console command.

// True when the client was started in a permitted way: "-project NAME" (which also sets the
// application short name), "-quillan", "-demoplay", or a file name ending in ".vtrdemo".
bool checkLauncherArgs(int argc, char** argv);

// Consumes the product variant ("-umb", "-uiskin N"), the locale ("-setlocale ID"), the region
// ("-setregion WORD") and the progress test ("-testgameprogress TEXT", "-forceCrashCheck").
void parseEarlyArgs(char** argv, int argc);

// "-console", "-nogui" (which also turns "nopopup" on) and "-showLoadMemUsage". Nothing is
// consumed: the command table sees them again as console commands.
void parseConsoleArgs(char** argv, int argc);

// The processor count and the main option pass: the render-thread mode (final afterwards), the
// renderer, file-layer, verification, launcher and Steam switches, and the library switches.
void parseStartupArgs(char** argv, int argc);

// The processors start-up counts, halved on hyper-threading cores; computed once.
int appProcessorCount();

// Every remaining "-name" or "+name" becomes the console command of its name and the words up
// to the next option ("-name" alone gets " 1"), a ".vtrdemo" file "demoplay", a ".texture"
// file "texWordEditor". They run through the command line's own pass (cmdParseCommandLine),
// the one way to the commands reserved to it. A command not accepted is reported in the alert
// keyed "CommandLineErr"; the start goes on.
inline constexpr int kCommandLineCommandMax = 999;
void runCommandLineCommands(int argc, char** argv);

// Gives the crash reporter what the modules above it know: the memory log, this host's address
// (read once, here: the crash filter may not look it up) and the heap checks. Called once at
// start-up, before anything can crash.
void appInstallCrashHooks();

// The command line as crash reports quote it: each argument as "\"%s\" " while the text stays
// within 204 characters, handed to the crash reporter.
inline constexpr int kCrashCommandLineMax = 204;
void appBuildCrashCommandLine(int argc, char** argv);

// Rebuilds the crash report's connection block: the map-server link while it is up (with the
// map file the world last named), and the launcher stage while the launcher pipe runs.
void mainUpdateCrashInfo();
// The map file the world is loading, for the crash report's block (the world's map name
// installs it); then the block is rebuilt.
void mainSetCrashMapName(const char* mapFile);

// The shell's members that start-up's own steps answer: whether Steam runs and its shutdown,
// whether the game is loading. clientMain installs them; so does appInstallProgram.
void clientInstallShellMembers();

// The whole start-up sequence; answers the process exit code: 0 when the start was refused,
// after "-createbins" work, or once the frame loop is not there to take over; the costume
// difference build's result with "costume_build_diff".
int clientMain(int argc, char** argv);
