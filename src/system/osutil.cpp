// Operating-system facts, the developer console, folder creation and removal, child processes
// and the small process-wide switches that other modules consult.
#include "system/osutil.h"

#include "core/estring.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "platform/console.h"
#include "platform/debugger.h"
#include "platform/fs.h"
#include "platform/spawn.h"
#include "system/fsutil.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kUserNameSize = 1000;
constexpr int kHostNameSize = 80;
constexpr int kMajorVersion = 10;   // a current NT system
constexpr char kBranchFile[] = "Which Branch Is This.txt";
constexpr int kBranchFileMax = 16384;
constexpr const char* kNoConsoleInput =
    "Console input not supported under Cider or when running with -nogui.  Returning false\n";
// Progress-bar cells: the block characters of the old console code page, here in UTF-8.
constexpr char kBarFull[] = "\xE2\x96\x88";    // U+2588, code page 437's 219
constexpr char kBarEmpty[] = "\xE2\x96\x91";   // U+2591, code page 437's 176

std::atomic<bool> g_noGui{false};
std::atomic<bool> g_consoleAllocated{false};
std::atomic<int> g_attribute{kConsoleGrey};
std::mutex g_titleLock;
std::string g_lastTitle;
std::atomic<int (*)(const char*, char*, int)> g_readGameFile{nullptr};

bool consoleOff() { return g_noGui.load(std::memory_order_relaxed) || isTransgaming(); }

// The text of a format with its arguments, in a growable string freed on scope exit.
class Formatted {
public:
    Formatted(const char* format, va_list args) : text_(estrStackCreate(block_, sizeof(block_))) {
        estrConcatfv(&text_, format ? format : "", args);
    }
    ~Formatted() { estrDestroy(&text_); }
    Formatted(const Formatted&) = delete;
    Formatted& operator=(const Formatted&) = delete;
    const char* c_str() const { return text_; }
    int length() const { return estrLength(&text_); }

private:
    char block_[kEStrStackBufferSize];
    char* text_;
};

std::string forwardSlashes(const char* path) {
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// How many leading characters name a root that is never created: "X:", "//" or "/".
std::size_t rootLength(const std::string& path) {
    if (pathHasDriveLetter(path.c_str())) return path.size() >= 3 && path[2] == '/' ? 3 : 2;
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/') return 2;
    if (!path.empty() && path[0] == '/') return 1;
    return 0;
}

// Splits the line into words; false when it holds more than the limit or a second line,
// which a shell would have run as more of the command.
bool splitCommandLine(std::string& text, std::vector<char*>& words) {
    words.assign(kSpawnMaxArgs + 2, nullptr);
    char* rest = nullptr;
    int count = tokenizeLine(text.data(), words.data(), kSpawnMaxArgs + 1, &rest);
    if (count <= 0 || count > kSpawnMaxArgs || rest) return false;
    words.resize(std::size_t(count) + 1);
    words[std::size_t(count)] = nullptr;
    return true;
}

int spawnWords(std::vector<char*>& words, const ProcessSpawnOptions& options) {
    return processSpawn(const_cast<const char* const*>(words.data()), options);
}

int runAndWait(std::vector<char*>& words, bool searchPath) {
    ProcessSpawnOptions options;
    options.searchPath = searchPath;
    int pid = spawnWords(words, options);
    int code = -1;
    if (!pid || !processWait(pid, &code)) return -1;
    return code;
}

bool isProtectedBy(const std::string& candidate, const char* keep) {
    if (!keep || !*keep) return false;
    char resolved[4096];
    if (!fsPhysicalPath(keep, true, resolved, sizeof(resolved))) return false;
    std::string kept = resolved;
    if (candidate == "/" || kept == candidate) return true;
    // The candidate holds the kept folder when it is a leading part of it at a separator.
    return kept.size() > candidate.size() && kept.compare(0, candidate.size(), candidate) == 0 &&
           kept[candidate.size()] == '/';
}

int readBranchFile(char* buf, int size) {
    if (auto hook = g_readGameFile.load(std::memory_order_acquire)) return hook(kBranchFile, buf, size);
    std::size_t n = 0;
    char* text = fsReadRegularFile(kBranchFile, size > 0 ? std::size_t(size) : 0, &n);
    if (!text) return -1;
    std::memcpy(buf, text, n);
    std::free(text);
    return int(n);
}

}  // namespace

// ---- operating-system facts

int osDetectVersion() { return kMajorVersion; }
bool isNTPlatform() { return true; }
bool isWin9x() { return false; }
bool isVistaOrLater() { return true; }
bool isWin7OrLater() { return true; }
bool isWow64() { return false; }
bool isTransgaming() { return false; }
void tgActivate() {}
void wow64DisableFsRedirection() {}
void wow64EnableFsRedirection() {}

const char* getUserName() {
    static char name[kUserNameSize];
    static std::once_flag once;
    std::call_once(once, [] { processUserName(name, sizeof(name)); });
    return name;
}

const char* getHostName() {
    static char name[kHostNameSize];
    static std::once_flag once;
    std::call_once(once, [] {
        if (!processHostName(name, sizeof(name))) bufPrintf(name, sizeof(name), "%s", "Error getting hostname");
    });
    return name;
}

// ---- console

void setNoGuiMode(bool on) { g_noGui.store(on, std::memory_order_relaxed); }
bool isNoGuiMode() { return g_noGui.load(std::memory_order_relaxed); }

void newConsoleWindow() {
    g_consoleAllocated.store(true, std::memory_order_relaxed);
    if (consoleOff()) return;
    // The terminal is already bound to the standard streams; what remains is that text shows
    // at once, as it does on a console of its own.
    std::fflush(stdout);
    std::fflush(stderr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool consoleIsAllocated() { return g_consoleAllocated.load(std::memory_order_relaxed); }

void consoleBringToTop() {}

void setConsoleTitle(const char* title) {
    if (consoleOff() || !title) return;
    std::string text(title, strnlen(title, kConsoleTitleMax));
    std::lock_guard<std::mutex> lock(g_titleLock);
    if (text == g_lastTitle) return;
    g_lastTitle = text;
    consoleTerminalTitle(text.c_str());
}

void consoleSetColor(int background, int foreground) {
    if (consoleOff()) return;
    int current = g_attribute.load(std::memory_order_relaxed);
    int attribute = (background == kConsoleKeepColor ? (current & 0xF0) : ((background & 0xF) << 4)) |
                    (foreground == kConsoleKeepColor ? (current & 0x0F) : (foreground & 0xF));
    g_attribute.store(attribute, std::memory_order_relaxed);
    consoleTerminalColor(attribute);
}

void consoleResetColor() {
    if (consoleOff()) return;
    g_attribute.store(kConsoleGrey, std::memory_order_relaxed);
    consoleTerminalColor(kConsoleGrey);
}

int printfConsoleArgs(const char* format, va_list args) {
    Formatted text(format, args);
    consolePrintf("%s", text.c_str());
    return text.length();
}

void printfColor(int foreground, const char* format, ...) {
    consoleSetColor(kConsoleKeepColor, foreground);
    va_list args;
    va_start(args, format);
    printfConsoleArgs(format, args);
    va_end(args);
    consoleResetColor();
}

bool consoleGetSize(int* width, int* height) {
    int w = 0, h = 0;
    bool ok = !consoleOff() && consoleTerminalSize(&w, &h);
    if (!ok) w = h = 0;
    if (width) *width = w;
    if (height) *height = h;
    return ok;
}

bool consoleYesNo() {
    if (consoleOff()) {
        consolePrintf("%s", kNoConsoleInput);
        return false;
    }
    for (;;) {
        int key = consoleReadKey();
        bool answer;
        if (key < 0) answer = false;
        else if (key == 'y' || key == 'Y') answer = true;
        else if (key == 'n' || key == 'N' || key == '\r' || key == '\n') answer = false;
        else continue;
        consolePrintf("\n");
        std::fflush(stdout);
        return answer;
    }
}

void printProgressBar(int count) {
    std::string bar;
    for (int i = 0; i < kProgressBarWidth; ++i) bar += i < count ? kBarFull : kBarEmpty;
    consolePrintf("%s", bar.c_str());
}

void printBackspaces(int count, bool erase) {
    for (int i = 0; i < count; ++i) {
        if (erase) consolePrintf("%c %c", '\b', '\b');
        else consolePrintf("%c", '\b');
    }
}

void consoleSetup(int width, int windowHeight, int bufferHeight) {
    // A terminal has no close item to remove, no selection mode that stalls output, and its
    // size belongs to the user: only the start line is left to print.
    (void)width;
    (void)windowHeight;
    (void)bufferHeight;
    consolePrintf("started %s\n", timeCurrentDateString());
}

void consoleCapture() {}
const char* consoleGetCaptureBuffer() { return ""; }
int consoleGetCaptureSize() { return 0; }

// ---- folders and files

bool pathHasDriveLetter(const char* path) {
    if (!path) return false;
    unsigned char c = static_cast<unsigned char>(path[0]);
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

void mkdirtree(const char* filePath) {
    std::string path = forwardSlashes(filePath);
    for (std::size_t i = rootLength(path); i < path.size(); ++i)
        if (path[i] == '/' && i > 0) fsMakeDir(path.substr(0, i).c_str());
}

bool makeDirectories(const char* path) {
    std::string text = forwardSlashes(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty()) return false;
    for (std::size_t i = rootLength(text); i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '/') continue;
        std::string level = text.substr(0, i);
        if (level.empty() || level.back() == '/') continue;   // repeated separators
        if (!fsMakeDir(level.c_str())) return false;
    }
    FsInfo info{};
    return fsStat(text.c_str(), &info) && info.isDirectory;
}

bool makeDirectoriesForFile(const char* filePath) {
    std::string text = forwardSlashes(filePath);
    std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) return true;   // a file in the working directory
    text.resize(slash);
    if (text.size() == 2 && pathHasDriveLetter(text.c_str())) text += '/';
    if (text.empty()) text = "/";
    return makeDirectories(text.c_str());
}

void rmdirtreeEmpty(const char* path) {
    std::string text = forwardSlashes(path);
    for (;;) {
        std::size_t slash = text.rfind('/');
        if (slash == std::string::npos) return;
        text.resize(slash);
        // Never climb to a root: "C:/", "//", "/".
        if (text.size() < 4) return;
        if (!fsRemoveEmptyDir(text.c_str())) return;
    }
}

int rmdirRecursive(const char* path, bool makeWritable) {
    std::string text = forwardSlashes(path);
    return fsRemoveTree(text.c_str(), makeWritable) ? 1 : 0;
}

int rmdirRecursiveSafe(const char* path, bool makeWritable) {
    std::string text = forwardSlashes(path);
    if (text.empty()) return 0;
    // A drive root ("C:", "C:/") is how callers name the top of a disk: never a folder to empty.
    std::size_t drive = pathHasDriveLetter(text.c_str()) ? text.find_first_not_of('/', 2) : 0;
    if (drive == std::string::npos) return 0;
    // Compared as the system resolves them, so that "..", "." and links on the way cannot
    // disguise a protected folder. The last component stays as named: a link there is removed
    // itself, not what it points to.
    char resolved[4096];
    if (!fsPhysicalPath(text.c_str(), false, resolved, sizeof(resolved))) return 0;
    std::string candidate = resolved;
    if (isProtectedBy(candidate, "/") || isProtectedBy(candidate, fsHomeDir()) ||
        isProtectedBy(candidate, fsStartDir()))
        return 0;
    return rmdirRecursive(text.c_str(), makeWritable);
}

bool readFirstLine(int size, char* buffer, const char* fileName) {
    if (!buffer || size <= 0) return false;
    buffer[0] = '\0';
    if (!fileName) return false;
    // As fgets reads it: up to size - 1 bytes, ending after the first line feed.
    std::size_t got = 0;
    char* text = fsReadRegularFile(fileName, std::size_t(size - 1), &got);
    if (!text || got == 0) {
        std::free(text);
        return false;
    }
    const char* feed = static_cast<const char*>(std::memchr(text, '\n', got));
    std::size_t len = feed ? std::size_t(feed - text) + 1 : got;
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
    std::free(text);
    len = std::strlen(buffer);
    // CR LF is one line end, as a text-mode read gives it.
    if (len >= 2 && buffer[len - 2] == '\r' && buffer[len - 1] == '\n') {
        buffer[len - 2] = ' ';
        buffer[len - 1] = '\0';
    } else if (len >= 1 && buffer[len - 1] == '\n') {
        buffer[len - 1] = ' ';
    }
    return true;
}

int fileOpenShared(const char* path) { return fsOpenShared(path); }
void fileCloseShared(int descriptor) { fsCloseDescriptor(descriptor); }

char* makeAbsolutePathFromCwd(const char* path, char* out, std::size_t size) {
    if (!out || !size) return nullptr;
    out[0] = '\0';
    std::string text = path ? path : "";
    std::string full;
    if (rootLength(forwardSlashes(text.c_str()))) {
        full = text;
    } else {
        char cwd[4096];
        if (!fsCurrentDir(cwd, sizeof(cwd))) return nullptr;
        full = cwd;
        if (!text.empty()) {
            if (full.back() != '/') full += '/';
            full += text;
        }
    }
    if (full.size() >= size) return nullptr;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return out;
}

// ---- processes

int runProgram(const char* commandLine, bool minimised) {
    (void)minimised;   // no console window of its own to minimise
    if (!commandLine) return 0;
    ProcessSpawnOptions options;
    options.start = ProcessStart::Detached;
    options.searchPath = true;
    options.newProcessGroup = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const char* line = commandLine + (attempt ? 2 : 0);
        std::string text = line;
        std::vector<char*> words;
        if (splitCommandLine(text, words)) {
            if (int pid = spawnWords(words, options)) return pid;
        }
        bool dotPrefix = commandLine[0] == '.' && (commandLine[1] == '/' || commandLine[1] == '\\');
        if (!dotPrefix) break;
    }
    return 0;
}

int systemf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Formatted line(format, args);
    va_end(args);
    std::string text = line.c_str();
    std::vector<char*> words;
    if (!splitCommandLine(text, words)) return -1;
    return runAndWait(words, true);
}

int spawnCommandLine(int mode, const char* commandLine) {
    if (!commandLine) return -1;
    std::string text = commandLine;
    std::vector<char*> words;
    if (!splitCommandLine(text, words)) return -1;
    switch (mode) {
    case kSpawnWait:
        return runAndWait(words, false);
    case kSpawnOverlay:
        processReplace(const_cast<const char* const*>(words.data()), false);
        return -1;
    case kSpawnNoWait:
    case kSpawnNoWaitO:
    case kSpawnDetach: {
        ProcessSpawnOptions options;
        options.start = mode == kSpawnDetach ? ProcessStart::Detached : ProcessStart::Wait;
        int pid = spawnWords(words, options);
        return pid ? pid : -1;
    }
    default:
        return -1;
    }
}

void* loadCrashReportLibrary() { return nullptr; }

bool createShortcut(const char*, const char*, const char*, int, const char*, const char*) { return false; }

void getBranchName(char* name) {
    if (!name) return;
    if (nocase::equal(name, "!test")) {
        bufPrintf(name, kBranchNameSize, "%s", "test");
        return;
    }
    if (!nocase::equal(name, "test")) return;
    std::vector<char> file(kBranchFileMax + 1, '\0');
    int n = readBranchFile(file.data(), kBranchFileMax);
    if (n <= 0) return;
    file[std::size_t(n)] = '\0';
    char* line = file.data();
    while (line) {
        char* words[3] = {};
        char* rest = nullptr;
        int count = tokenizeLine(line, words, 2, &rest);
        if (count == 2 && std::strcmp(words[0], "AutoDb:") == 0) {
            bufPrintf(name, kBranchNameSize, "%s", words[1]);
            return;
        }
        line = rest;
    }
}

void osSetGameFileReadHook(int (*readGameFile)(const char* path, char* buf, int size)) {
    g_readGameFile.store(readGameFile, std::memory_order_release);
}

// ---- debug output

void OutputDebugStringf(const char* format, ...) {
    char text[kDebugStringMax + 1];
    va_list args;
    va_start(args, format);
    bufVPrintf(text, sizeof(text), -1, format ? format : "", args);
    va_end(args);
    // There is no separate debug channel here: a debugger shows the program's standard error.
    if (debuggerAttached()) {
        printfStderr("%s", text);
    } else {
        consolePrintf("%s", text);
        std::fflush(stdout);
    }
}
