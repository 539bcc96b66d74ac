// Process entry: the argument list from "cmdline.txt" and the command line, and the launch check.
#pragma once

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

// True when the client was started in a permitted way: "-project NAME" (which also sets the
// application short name), "-quillan", "-demoplay", or a file name ending in ".vtrdemo".
bool checkLauncherArgs(int argc, char** argv);

// The switches the utilities library takes from the command line, applied before anything
// loads: "-nosharedmemory", "-nowinio", "-nooverride"/"-safemode"/"-safe_mode" (unless the
// next argument begins with '0'), "-qdv", "-nogui", "-hidetrans", "-createbins".
void appApplyLibrarySwitches(int argc, char** argv);

// Gives the crash reporter what the modules above it know: the memory log, this host's address
// (read once, here: the crash filter may not look it up) and the heap checks. Called once at
// start-up, before anything can crash.
void appInstallCrashHooks();

// The start-up sequence as far as it exists; answers the process exit code.
int clientMain(int argc, char** argv);

// Set by "-project VtrTest": the client joins the training shard.
extern int g_trainingRoom;
