// Operating-system facts, the developer console, folder creation and removal, child processes
// and the small process-wide switches that other modules consult.
#pragma once

#include <cstdarg>
#include <cstddef>

// Console colours: a 16-colour index (bit 0 blue, bit 1 green, bit 2 red, bit 3 bright); an
// attribute is background * 16 + foreground.
inline constexpr int kConsoleBlack = 0;
inline constexpr int kConsoleDarkGreen = 2;
inline constexpr int kConsoleGrey = 7;
inline constexpr int kConsoleBrightGreen = 10;
inline constexpr int kConsoleBrightCyan = 11;
inline constexpr int kConsoleBrightRed = 12;
inline constexpr int kConsoleYellow = 14;
inline constexpr int kConsoleBrightWhite = 15;
inline constexpr int kConsoleKeepColor = -1;     // consoleSetColor: leave this half as it is
inline constexpr int kConsoleTitleMax = 999;
inline constexpr int kProgressBarWidth = 10;
inline constexpr int kSpawnMaxArgs = 100;
inline constexpr int kBranchNameSize = 256;
inline constexpr int kDebugStringMax = 4095;

// spawnCommandLine modes, numbered as the runtime's spawn calls number them.
inline constexpr int kSpawnWait = 0;       // runs it and answers its exit code
inline constexpr int kSpawnNoWait = 1;     // answers its process id; the caller waits (processWait)
inline constexpr int kSpawnOverlay = 2;    // replaces this program
inline constexpr int kSpawnNoWaitO = 3;    // as kSpawnNoWait
inline constexpr int kSpawnDetach = 4;     // answers its process id; nobody waits for it

// Operating-system facts. This client always runs as a native 64-bit program on a current
// system, so the answers are those that keep every caller on its ordinary modern path: the NT
// family, Vista and 7 or later, no 32-bit emulation layer, no compatibility wrapper.
int osDetectVersion();   // the major version
bool isNTPlatform();
bool isWin9x();
bool isVistaOrLater();
bool isWin7OrLater();
bool isWow64();
bool isTransgaming();
void tgActivate();       // nothing to activate outside the wrapper
const char* getUserName();   // cached; "" when the system cannot tell
const char* getHostName();   // "Error getting hostname" when the system cannot tell
// There is no file-system redirection to switch: both do nothing.
void wow64DisableFsRedirection();
void wow64EnableFsRedirection();

// Console. In no-GUI mode (the "-nogui" start) every console call does nothing. Colours and
// the title reach standard output only while it is a terminal.
void setNoGuiMode(bool on);
bool isNoGuiMode();
// Makes standard output and error unbuffered for a console of their own; the flag is set even
// in no-GUI mode.
void newConsoleWindow();
bool consoleIsAllocated();
void consoleBringToTop();
void setConsoleTitle(const char* title);   // only when it differs from the last one
void consoleSetColor(int background, int foreground);
void consoleResetColor();                  // grey on black (7)
void printfColor(int foreground, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints on the console like consolePrintf; answers the number of characters printed.
int printfConsoleArgs(const char* format, va_list args);
// The visible size in characters; false (both 0) without a terminal or in no-GUI mode.
bool consoleGetSize(int* width, int* height);
// Waits for 'y' (true), 'n' or Enter (false), either case; other keys are ignored. False at
// the end of the input, and at once in no-GUI mode.
bool consoleYesNo();
void printProgressBar(int count);
void printBackspaces(int count, bool erase);
void consoleSetup(int width, int windowHeight, int bufferHeight);
// The visible console text cannot be read back from a terminal: the capture stays empty.
void consoleCapture();
const char* consoleGetCaptureBuffer();
int consoleGetCaptureSize();

// Folders and files. '/' and '\' both separate.
// True when the path starts with a drive letter and ':', as paths written for Windows name a
// disk; such a root is never created or removed.
bool pathHasDriveLetter(const char* path);
void mkdirtree(const char* filePath);              // every folder before the last component
bool makeDirectories(const char* path);            // true when the whole path exists afterwards
bool makeDirectoriesForFile(const char* filePath);
void rmdirtreeEmpty(const char* path);
// 1 when the file, or the folder with everything in it, was removed; links are never followed.
int rmdirRecursive(const char* path, bool makeWritable);
// As rmdirRecursive, but answers 0 and removes nothing for "/", the home folder, the game
// folder (the working directory at start-up), and any folder that holds one of them.
int rmdirRecursiveSafe(const char* path, bool makeWritable);
// The first line of a text file with its line end replaced by one blank; false when the file
// cannot be read.
bool readFirstLine(int size, char* buffer, const char* fileName);
int fileOpenShared(const char* path);              // a descriptor, or -1
void fileCloseShared(int descriptor);
// An absolute path stays as it is; any other is joined to the working directory.
char* makeAbsolutePathFromCwd(const char* path, char* out, std::size_t size);

// Processes. None of these runs a shell: a command line is split into words (blanks
// separate; a word that starts with '"' runs to the next '"'), so text placed in it can never
// become a second command or a redirection.
// Starts the program in a process group of its own without waiting; the process id, or 0.
// A line starting "./" or ".\" that cannot be started is tried once more without them.
int runProgram(const char* commandLine, bool minimised);
// Formats a command line, runs it and answers its exit code; -1 when it could not be started
// or does not split into at most 100 words on one line.
int systemf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Splits the line into at most 100 words and starts the program it names (no $PATH search).
// -1 when it could not be started.
int spawnCommandLine(int mode, const char* commandLine);
// There is no crash-report library to load: null.
void* loadCrashReportLibrary();

// Shell shortcuts do not exist here: false.
bool createShortcut(const char* workingDir, const char* target, const char* linkName, int iconIndex,
                    const char* arguments, const char* description);
// "test" (any case) becomes the second word of the "AutoDb:" line of "Which Branch Is This.txt"
// when there is one; "!test" becomes "test". name holds kBranchNameSize bytes.
void getBranchName(char* name);
// How getBranchName reads a game file: at most size bytes into buf, answering the count or -1.
// The file layer installs it; until then the file is read from the game folder.
void osSetGameFileReadHook(int (*readGameFile)(const char* path, char* buf, int size));

// Debug output: at most 4,095 characters to the debugger's view of the program (its standard
// error) while one is attached, else to the console.
void OutputDebugStringf(const char* format, ...) __attribute__((format(printf, 1, 2)));
