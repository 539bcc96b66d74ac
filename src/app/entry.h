// Process entry: the argument list from "cmdline.txt" and the command line, and the launch check.
#pragma once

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
};

// Builds the argument list: the first line of cmdlineFile (the contents of "cmdline.txt", or
// null when there is none), one blank, then the real arguments joined as one command line, all
// cut to the 1000-character buffer and split into at most 999 words (quoted words keep quotes).
void appBuildArgs(AppArgs* args, const char* cmdlineFile, int realArgc, const char* const* realArgv);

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
