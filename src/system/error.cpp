// Non-fatal and fatal error reports, routed to the handlers the application installs, with the
// per-call-site counts that limit developer pop-ups.
#include "system/error.h"

#include "core/nocase.h"
#include "platform/oserror.h"
#include "system/hash.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace {

constexpr const char kGiveUpText[] = "Holy Crap that's a lot of errors.  I give up.";
constexpr const char kStatusLookupsOff[] = "UNKNOWN";
// The version-control status table's entry for a failed connection: this program never
// reaches a version-control server, so every lookup ends there.
constexpr const char kStatusConnectFailed[] = "Perforce failed to connect to Perforce.";
constexpr const char kErrorLogName[] = "errorLogLastRun";
// Compared with a strict greater-than, so a log of exactly 200000 bytes is kept and one of 200001
// is removed.
constexpr std::uintmax_t kErrorLogMaxBytes = 200000;
constexpr std::size_t kIgnoreListMax = 127;
constexpr int kSecondsPerDay = 86400;
constexpr int kFatalLogCategory = 0;
constexpr int kFatalLogLevel = -1;

// ---- call-site table

struct CallSite {
    // Hash of the file name plus the line number, wrapping at 32 bits. The name itself is not
    // stored, so two sites whose sums are equal share one record and one count.
    uint32_t key;
    int count;
};

// The table is shared by every thread; its lock only keeps records whole, the current count
// is still whatever site reported last.
std::mutex g_siteLock;
CallSite g_sites[kErrorCallSitesMax];
int g_siteCount = 0;
// Both a flag and a value: 0 while sites are being counted, afterwards the count that each tracked
// report gets until errorResetCallSites. g_siteLock guards it together with g_sites and
// g_siteCount.
int g_gaveUp = 0;
std::atomic<int> g_currentCount{0};
// Process-wide, not per thread. While it is set, errorTrackCallSite answers 0 and leaves the table
// alone.
std::atomic<bool> g_fileFlag{false};

// ---- handlers and hooks

std::atomic<ErrorCallback> g_errorCallback{nullptr};
std::atomic<ErrorCallback> g_fatalCallback{nullptr};
std::atomic<void (*)()> g_endLoadLine{nullptr};
std::atomic<bool (*)()> g_versionControlOff{nullptr};
std::atomic<int (*)(const char* const**)> g_ignoreList{nullptr};
std::atomic<const ErrorLogHooks*> g_logHooks{nullptr};

// ---- per-thread texts

// Reused by every report of the thread. A report made from inside an error handler (the
// handler is still reading the outer text) formats into a string of its own instead.
struct ThreadTexts {
    std::string error;
    std::string fileMessage;
    std::string fileText;
    // Reports now in progress on this thread. Anything but 0 means the strings above may still be
    // in use further up the stack.
    int depth = 0;
};
thread_local ThreadTexts t_texts;

// Lowers the depth on every way out, including an exception from a handler. A copy would lower it
// twice, hence the deleted copy operations.
struct DepthGuard {
    DepthGuard() { ++t_texts.depth; }
    ~DepthGuard() { --t_texts.depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Formats in two passes: the first only measures, the second writes. No argument may point into
// out, because it is cleared before the arguments are read. Empty output and a formatting error
// both leave out empty.
void formatTo(std::string& out, const char* format, va_list args) {
    out.clear();
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    out.resize(std::size_t(n));
    // The size passed includes the terminator, which lands on the null the string already keeps
    // behind its last character.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
}

void formatTo(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void formatTo(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTo(out, format, args);
    va_end(args);
}

// The console stream. Flushed at once, so that console lines and standard-error lines keep
// their order on a shared terminal.
void consolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void consolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

// Without a hook, lookups count as switched on, so versionControlStatus then answers with the
// failed-connection text.
bool versionControlOff() {
    auto hook = g_versionControlOff.load(std::memory_order_acquire);
    return hook && hook();
}

const char* versionControlStatus() { return versionControlOff() ? kStatusLookupsOff : kStatusConnectFailed; }

// Consumes the rest of the input line. End of input also stops it, so a closed standard input does
// not hang the exit; c is an int so that EOF stays distinct from every character.
void readOneLine() {
    int c;
    do c = std::getchar();
    while (c != '\n' && c != EOF);
}

// Last step of each fatal path. The log line is written before the shutdown hook runs, and both
// come before exit. Each hook in the table may be null and is then skipped.
[[noreturn]] void fatalShutdown(const char* text) {
    if (const ErrorLogHooks* hooks = g_logHooks.load(std::memory_order_acquire)) {
        if (hooks->categoryEnabled && hooks->categoryWrite &&
            hooks->categoryEnabled(kFatalLogCategory, kFatalLogLevel)) {
            std::string line;
            formatTo(line, "Shutting down from fatal error \"%s\"", text);
            hooks->categoryWrite(kFatalLogCategory, kFatalLogLevel, line.c_str());
        }
        if (hooks->shutdown) hooks->shutdown();
    }
    std::exit(-1);
}

}  // namespace

// ---- call sites

void errorTrackCallSite(const char* file, int line) {
    if (g_fileFlag.load(std::memory_order_relaxed)) {
        g_currentCount.store(0, std::memory_order_relaxed);
        return;
    }
    bool giveUpNow = false;
    {
        std::lock_guard<std::mutex> lock(g_siteLock);
        if (g_gaveUp) {
            g_currentCount.store(g_gaveUp, std::memory_order_relaxed);
            return;
        }
        // Tested before the lookup: once the last slot is taken, the next tracked report gives up,
        // whether its site is new or already known.
        if (g_siteCount == kErrorCallSitesMax) {
            // Given up before the report goes out, so that a handler that reports in turn
            // does not give up a second time.
            g_gaveUp = kErrorGaveUpCount;
            giveUpNow = true;
        } else {
            const char* name = file ? file : "";
            uint32_t key = hashJenkins(name, std::strlen(name)) + uint32_t(line);
            CallSite* site = nullptr;
            // A key is added only when this search fails, so at most one record can match.
            for (int i = 0; i < g_siteCount; ++i)
                if (g_sites[i].key == key) site = &g_sites[i];
            if (!site) {
                site = &g_sites[g_siteCount++];
                *site = CallSite{key, 0};
            }
            // Incremented before it is stored, so a site's first report reads 1.
            g_currentCount.store(++site->count, std::memory_order_relaxed);
        }
    }
    if (giveUpNow) {
        // Sent after the lock is released: the handler may report in turn and come back to
        // errorTrackCallSite, and locking this mutex twice on one thread would deadlock.
        errorPrintf("%s", kGiveUpText);
        // Stored after the message, since a handler that reports in turn can change the current
        // count. The report that led here is then judged by the give-up count.
        g_currentCount.store(kErrorGaveUpCount, std::memory_order_relaxed);
    }
}

// Old records need no clearing, as a slot is rewritten when it is taken again. The current count
// keeps its value until the next tracked report.
void errorResetCallSites() {
    std::lock_guard<std::mutex> lock(g_siteLock);
    g_siteCount = 0;
    g_gaveUp = 0;
}

int errorCallSiteCount() { return g_currentCount.load(std::memory_order_relaxed); }

// Judges the report tracked last, so errorTrackCallSite has to run before the text reaches a
// handler that asks. A text starting with the no-limit prefix, in any letter case, passes whatever
// the count.
bool errorWantsPopup(const char* text) {
    return errorCallSiteCount() <= kErrorPopupsPerSite || (text && nocase::startsWith(text, kErrorNoLimitPrefix));
}

void errorSetFileFlag(bool on) { g_fileFlag.store(on, std::memory_order_relaxed); }

bool errorGetFileFlag() { return g_fileFlag.load(std::memory_order_relaxed); }

// ---- non-fatal errors

void errorSetCallback(ErrorCallback callback) { g_errorCallback.store(callback, std::memory_order_release); }

void errorVf(const char* format, va_list args) {
    std::string nested;
    // The buffer must be chosen before the guard raises the depth; after it, even an outermost
    // report would look nested.
    std::string& text = t_texts.depth ? nested : t_texts.error;
    DepthGuard guard;
    formatTo(text, format, args);
    if (auto endLine = g_endLoadLine.load(std::memory_order_acquire)) endLine();
    // The handler gets a pointer into a buffer that is reused or destroyed after the report, so it
    // must copy any text it wants to keep.
    if (ErrorCallback cb = g_errorCallback.load(std::memory_order_acquire)) cb(text.c_str());
    else std::fprintf(stderr, "%s\n", text.c_str());
}

void errorPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    errorVf(format, args);
    va_end(args);
}

// Puts the path in front of the message and sends the result through errorPrintf. The guard is
// already up by then, so errorVf formats into its own local string and the per-thread error text
// stays untouched.
void errorFilenameVf(const char* path, const char* format, va_list args) {
    std::string nestedMessage, nestedText;
    bool nested = t_texts.depth != 0;
    std::string& message = nested ? nestedMessage : t_texts.fileMessage;
    std::string& text = nested ? nestedText : t_texts.fileText;
    DepthGuard guard;
    formatTo(message, format, args);
    bool raiseFlag = true;
    if (path && *path) {
        // No version-control tool is configured in this program: a "Last Author/Status:" line
        // would only say that the lookup failed.
        formatTo(text, "File: %s\n%s", path, message.c_str());
        errorLogFileError(path);
        // With lookups off, a report that names a file leaves the flag as it is. If the flag is
        // down, the report is counted in the table, under the one key of the tracking call below.
        raiseFlag = !versionControlOff();
    } else {
        text = message;
    }
    // Only a flag raised here is lowered again; one the caller set stays.
    bool raised = raiseFlag && !g_fileFlag.exchange(true, std::memory_order_relaxed);
    errorTrackCallSite(__FILE__, __LINE__);
    // Passed as an argument, not as the format, because a path or message may contain percent
    // signs.
    errorPrintf("%s", text.c_str());
    if (raised) g_fileFlag.store(false, std::memory_order_relaxed);
}

void errorFilenamef(const char* path, const char* format, ...) {
    va_list args;
    va_start(args, format);
    errorFilenameVf(path, format, args);
    va_end(args);
}

void errorDuplicatef(const char* kind, const char* name, const char* firstFile, const char* secondFile) {
    const char* status = versionControlStatus();
    errorLogFileError(firstFile);
    errorLogFileError(secondFile);
    // The second file heads the report. For kind "texture", name "wall", files a.txt and b.txt,
    // the text starts "File: b.txt", then "Duplicate texture wall found in:", then each file with
    // the status in brackets.
    errorFilenamef(secondFile, "Duplicate %s %s found in:\n%s (%s) and\n%s (%s)", kind, name, firstFile, status,
                   secondFile, status);
}

const char* errorLastAuthorStatus() { return versionControlStatus(); }

void errorLogFileError(const char* path) { consolePrint("ERRORLOG FILEERROR: %s\n", path ? path : ""); }

void errorLogFileReload(const char* path) { consolePrint("ERRORLOG FILERELOAD: %s\n", path ? path : ""); }

void errorLogStart() {
    const ErrorLogHooks* hooks = g_logHooks.load(std::memory_order_acquire);
    const char* folder = hooks && hooks->logFolder ? hooks->logFolder() : nullptr;
    if (folder && *folder) {
        std::string path;
        formatTo(path, "%s/%s.log", folder, kErrorLogName);
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(path, ec);
        // The error test matters: for a missing file file_size returns the largest possible value,
        // which would pass the size test. A failed removal is ignored and the old log stays.
        if (!ec && size > kErrorLogMaxBytes) std::filesystem::remove(path, ec);
    }
    std::string joined;
    const char* const* prefixes = nullptr;
    auto list = g_ignoreList.load(std::memory_order_acquire);
    int count = list ? list(&prefixes) : 0;
    // Walks from the last entry to the first, so a, b, c is printed as "c,b,a". When the text is
    // cut to 127 bytes, the entries listed first are the ones lost.
    for (int i = count - 1; i >= 0 && prefixes; --i) {
        if (!joined.empty()) joined += ',';
        joined += prefixes[i] ? prefixes[i] : "";
    }
    if (joined.size() > kIgnoreListMax) joined.resize(kIgnoreListMax);
    consolePrint("ERRORLOG STARTING IGNORE:%s\n", joined.c_str());
}

// A days value of -1 means no file is ever too old, and a file whose time cannot be read is not
// old either. The limit is inclusive: with 2 days, an age of exactly 172800 seconds answers true.
bool fileOlderThanDays(int days, const char* path) {
    if (days == -1 || !path) return false;
    std::error_code ec;
    auto changed = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    auto age = std::chrono::duration_cast<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() - changed);
    // Widened before multiplying: 30000 days make 2592000000 seconds, more than a 32-bit int
    // holds.
    return age.count() >= int64_t(days) * kSecondsPerDay;
}

// ---- fatal errors

void fatalErrorSetCallback(ErrorCallback callback) { g_fatalCallback.store(callback, std::memory_order_release); }

// Does not return: both branches end in fatalShutdown. The text is built in a fixed stack buffer,
// and what does not fit is cut.
void fatalErrorPrintf(const char* format, ...) {
    char text[kFatalErrorTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (ErrorCallback cb = g_fatalCallback.load(std::memory_order_acquire)) {
        cb(text);
        // The handler is meant to end the process; one that returns must not resume the caller.
        fatalShutdown(text);
    }
    std::fprintf(stderr, "\n\n%s\n", text);
    std::fprintf(stderr, "hit return to exit..\n");
    std::fflush(stderr);
    readOneLine();
    fatalShutdown(text);
}

void fatalErrorFilenamef(const char* path, const char* format, ...) {
    char message[kFatalErrorFileMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // Relies on fatalErrorPrintf not returning; otherwise a null path would go on to the
    // formatting below.
    if (!path || !*path) fatalErrorPrintf("%s", message);
    std::string text;
    // The path takes its share of the room: fatalErrorPrintf cuts the joined text again, to
    // kFatalErrorTextSize.
    formatTo(text, "File: %s\n\n%s", path, message);
    fatalErrorPrintf("%s", text.c_str());
}

// ---- system errors

void winErrorPrintf(int code, const char* name, const char* file, int line) {
    char text[kWinErrorTextSize];
    // When the system offers no text the number stands in, so code 5 gives "Error code: 5".
    if (!osErrorText(code, text, sizeof(text))) std::snprintf(text, sizeof(text), "Error code: %d", code);
    std::fprintf(stderr, "%s, %s, %i: %s\n", name ? name : "", file ? file : "", line, text);
}

const char* winLastErrorText() {
    // One buffer per thread, overwritten by that thread's next call. Callers must not free it, and
    // must copy the text to keep it.
    static thread_local char text[kWinErrorTextSize];
    // Read before anything else, since later calls could replace the thread's last error.
    int code = osLastError();
    if (!osErrorText(code, text, sizeof(text))) std::snprintf(text, sizeof(text), "Error code: %d", code);
    return text;
}

// ---- hooks

void errorSetLoadLineHook(void (*endLoadLine)()) { g_endLoadLine.store(endLoadLine, std::memory_order_release); }

void errorSetVersionControlOffHook(bool (*lookupsOff)()) {
    g_versionControlOff.store(lookupsOff, std::memory_order_release);
}

void errorSetIgnoreListHook(int (*ignoredPrefixes)(const char* const** prefixes)) {
    g_ignoreList.store(ignoredPrefixes, std::memory_order_release);
}

// Only the pointer is kept, so the table must stay alive while it is installed; fatalShutdown
// reads it as late as process exit. Null detaches the hooks.
void errorSetLogHooks(const ErrorLogHooks* hooks) { g_logHooks.store(hooks, std::memory_order_release); }
const ErrorLogHooks* errorLogHooks() { return g_logHooks.load(std::memory_order_acquire); }
