// Facts about the machine and the process (names, paths, versions, memory figures), the
// clipboard, and the named-mapping primitives with retries on which shared memory is built.
#pragma once

#include <cstddef>
#include <cstdint>

struct ShmObject;

inline constexpr int kComputerNameSize = 1024;
// Paths here may be as long as the system allows, not only Windows' 260 characters.
inline constexpr int kExecutablePathSize = 4096;
inline constexpr int kFileVersionSize = 128;
inline constexpr int kVersionCompareMax = 511;  // characters of each text compared
inline constexpr int kMappingTries = 5;
inline constexpr uint32_t kMappingRetryDelayMs = 1000;
inline constexpr uint32_t kMappingRetryJitterMs = 200;  // a further 0-199 ms

// The version this build of the client carries, as a version resource of the program would.
inline constexpr int kClientVersionMajor = 1;
inline constexpr int kClientVersionMinor = 0;
inline constexpr int kClientVersionBuild = 0;
inline constexpr int kClientVersionRevision = 0;

// Names and paths. Each answers a process-wide buffer.
const char* getComputerName();    // cached; "" when the system cannot tell
const char* getExecutablePath();  // the running program, with '/' separators
// The running program's folder with '/' separators and no trailing one.
void getExecutableDir(char* out, std::size_t size);

// The file version of a program file: only the running program has one here (the build's
// version above). "%i", "%i.%i" or "%i.%i.%i" for 1, 2 or 3 parts, all four for any other
// count; null for any other file.
const char* getFileVersion(const char* modulePath, int parts);
const char* getExecutableVersion(int parts);
// 1 when a is the newer version, -1 when b is, 0 when they are equal: both are split at '.'
// and compared part by part as decimal numbers; a text whose parts run out first is older.
int compareVersionStrings(const char* a, const char* b);

// Memory. Every answer is 0 when the system cannot tell.
void getPhysicalMemory(uint64_t* total, uint64_t* available);  // either may be null
std::size_t getProcessMemoryUsage();  // the bytes the process holds for itself
std::size_t getImageMemorySize();     // the bytes mapped from program and library files
inline constexpr int kImageRegionsMax = 1024;

// The clipboard belongs to the desktop, which the application's media layer reaches: it
// installs these hooks at start-up. While none are installed copying does nothing and pasting
// answers null. getText answers a copy that freeText gives back.
struct ClipboardHooks {
    bool (*setText)(const char* text);
    char* (*getText)();
    void (*freeText)(char* text);
};
void setClipboardHooks(const ClipboardHooks* hooks);  // the record must stay valid
const ClipboardHooks* clipboardHooks();
// Places the text on the clipboard in its Windows form (every "\n" as "\r\n").
void winCopyToClipboard(const char* text);
// The clipboard's text in a buffer that the next call reuses; null when there is none.
const char* winPasteFromClipboard();
// The text with every "\n" written as "\r\n", in memory the caller frees with free(); null
// for null or when memory runs out.
char* textToClipboardForm(const char* text);

// A terminal has no window of its own to find: always null, and hiding or showing does nothing.
void* getConsoleWindow();
void hideConsoleWindow();
void showConsoleWindow();

// Named mappings, tried kMappingTries times about a second apart. Each failure prints a line
// (unless quiet; opening always prints) and the last one is reported as an error.
// A new mapping of size bytes, readable and writable.
ShmObject* createFileMappingRetry(std::size_t size, const char* name, bool quiet);
// An existing mapping, for reading.
ShmObject* openFileMappingRetry(const char* name);
// The whole mapping, at exactly the wanted address (anywhere when 0); null on failure.
void* mapViewOfFileRetry(ShmObject* mapping, const char* name, uintptr_t wantedAddress, bool quiet);
// How the retries wait (null: really sleep). Tests wait on a clock of their own.
void sysinfoSetRetrySleep(void (*sleepMs)(uint32_t ms));
