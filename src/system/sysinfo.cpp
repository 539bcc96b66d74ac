// Facts about the machine and the process, the clipboard, and the named-mapping primitives with
// retries on which shared memory is built.
#include "system/sysinfo.h"

#include "core/standin.h"
#include "platform/crashsignal.h"
#include "platform/fs.h"
#include "platform/meminfo.h"
#include "platform/oserror.h"
#include "platform/shm.h"
#include "platform/spawn.h"
#include "platform/thread.h"
#include "system/error.h"
#include "system/strprintf.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The module's own generator, used only to spread the retry delays of several processes.
constexpr uint32_t kLcgMultiplier = 214013;
constexpr uint32_t kLcgIncrement = 2531011;
std::mutex g_lcgLock;
uint32_t g_lcgState = 1;

// Answers 0 to 32767, bits 16 to 30 of the new state. From the first state 1 the sum is 214013 +
// 2531011 = 2745024, and shifting that right by 16 gives 41. The lock keeps two retrying threads
// from losing a step of the shared state.
int lcgNext() {
    std::lock_guard<std::mutex> guard(g_lcgLock);
    g_lcgState = g_lcgState * kLcgMultiplier + kLcgIncrement;
    return int((g_lcgState >> 16) & 0x7FFF);
}

std::atomic<void (*)(uint32_t)> g_retrySleep{nullptr};

// Waits 1000 to 1199 ms: a draw of 32767 leaves 167 after the modulo, so that pause is 1167 ms.
void retryPause() {
    uint32_t ms = kMappingRetryDelayMs + uint32_t(lcgNext()) % kMappingRetryJitterMs;
    // Loaded once into a local, so a change of the pointer between the test and the call cannot
    // make it null.
    void (*sleep)(uint32_t) = g_retrySleep.load(std::memory_order_acquire);
    if (sleep)
        sleep(ms);
    else
        threadSleepMs(ms);
}

const char* lastErrorText(char* buf, std::size_t size) {
    // Read before anything else here runs, since a later call could replace the thread's last
    // error.
    int code = osLastError();
    if (!osErrorText(code, buf, size)) bufPrintf(buf, int(size), "error %d", code);
    return buf;
}

void reportMappingError(const char* name, int code) {
    char text[256];
    // The console line and the pause since the failed attempt may have changed errno, so the saved
    // code is put back before lastErrorText asks for the last error.
    errno = code;
    Errorf("Failed to map file %s. Windows system error message: %s", name,
           lastErrorText(text, sizeof text));
}

// Up to kMappingTries attempts about a second apart. After each failure the line is printed
// with the tries left, and after the last the error is reported, neither when quiet.
template <typename Attempt>
auto withRetries(const char* failureLine, const char* name, bool quiet, Attempt attempt)
    -> decltype(attempt()) {
    // Keeps the error of the latest attempt, so the final report tells why the last one failed.
    int code = 0;
    for (int triesLeft = kMappingTries; triesLeft > 0;) {
        // Attempts answer a pointer and null means failure, so the first non-null result ends the
        // loop without a pause.
        if (auto result = attempt()) return result;
        // Saved at once, before printing or sleeping can overwrite errno.
        code = errno;
        // Counted down before the line is printed: with five tries the lines show 4, 3, 2, 1 and
        // 0.
        --triesLeft;
        // The line must hold one %s and then one %d, matching the name and the count; the compiler
        // cannot check this, as the format arrives as a parameter.
        if (!quiet) consolePrintf(failureLine, name, triesLeft);
        // A call that fails throughout blocks its thread for five pauses, 5000 to 5995 ms, quiet
        // or not.
        retryPause();
    }
    if (!quiet) reportMappingError(name, code);
    return nullptr;
}

// Each once flag guards the single filling of the buffer below it; afterwards the buffer does not
// change, so callers read it without a lock.
std::once_flag g_computerNameOnce;
char g_computerName[kComputerNameSize];
std::once_flag g_executablePathOnce;
char g_executablePath[kExecutablePathSize];
std::mutex g_fileVersionLock;
char g_fileVersion[kFileVersionSize];

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// record filled in before it was installed.
std::atomic<const ClipboardHooks*> g_clipboard{nullptr};
std::mutex g_pasteLock;
char* g_pasted = nullptr;  // reused between calls

// Parts split at '.' as strtok would split them: empty parts do not count.
const char* nextVersionPart(const char* p, long* value) {
    // Leading and doubled dots are skipped here, so "1..2" yields the parts 1 and 2.
    while (*p == '.')
        ++p;
    // No part is left: value stays untouched, and the caller's 0 stands.
    if (!*p) return nullptr;
    char* end = nullptr;
    // Reads the leading number only, so "12b" counts as 12; the loop below then skips whatever
    // remains of the part.
    long v = std::strtol(p, &end, 10);
    if (end == p) v = 0;  // a part that is not a number counts as 0
    *value = v;
    while (*p && *p != '.')
        ++p;
    return p;
}

}  // namespace

const char* getComputerName() {
    std::call_once(g_computerNameOnce, [] {
        if (!processHostName(g_computerName, sizeof g_computerName)) g_computerName[0] = '\0';
    });
    return g_computerName;
}

const char* getExecutablePath() {
    std::call_once(g_executablePathOnce,
                   [] { crashSignalProgramPath(g_executablePath, sizeof g_executablePath); });
    return g_executablePath;
}

void getExecutableDir(char* out, std::size_t size) {
    if (!out || !size) return;
    // A path longer than the buffer is cut first, and the last slash is then looked for in the cut
    // text.
    bufPrintf(out, int(size), "%s", getExecutablePath());
    // "/opt/game/client" becomes "/opt/game", "/client" becomes "/", and a path without a slash
    // becomes empty. Writing out[1] stays in bounds, because a text holding a slash already takes
    // two bytes.
    char* slash = std::strrchr(out, '/');
    if (!slash)
        out[0] = '\0';
    else if (slash == out)
        out[1] = '\0';  // a program in the root folder
    else
        *slash = '\0';
}

const char* getFileVersion(const char* modulePath, int parts) {
    if (!modulePath) return nullptr;
    char wanted[kExecutablePathSize], running[kExecutablePathSize];
    // Both paths go through fsPhysicalPath before they are compared, so different spellings that
    // it reduces to one count as the same file. If either cannot be resolved the answer is null.
    if (!fsPhysicalPath(modulePath, true, wanted, sizeof wanted) ||
        !fsPhysicalPath(getExecutablePath(), true, running, sizeof running) ||
        std::strcmp(wanted, running) != 0)
        return nullptr;
    // One buffer serves every call, so a later call with another part count replaces the text an
    // earlier caller still points to.
    std::lock_guard<std::mutex> guard(g_fileVersionLock);
    const int v[4] = {kClientVersionMajor, kClientVersionMinor, kClientVersionBuild,
                      kClientVersionRevision};
    switch (parts) {
        case 1:
            bufPrintf(g_fileVersion, kFileVersionSize, "%i", v[0]);
            break;
        case 2:
            bufPrintf(g_fileVersion, kFileVersionSize, "%i.%i", v[0], v[1]);
            break;
        case 3:
            bufPrintf(g_fileVersion, kFileVersionSize, "%i.%i.%i", v[0], v[1], v[2]);
            break;
        default:
            bufPrintf(g_fileVersion, kFileVersionSize, "%i.%i.%i.%i", v[0], v[1], v[2], v[3]);
            break;
    }
    return g_fileVersion;
}

const char* getExecutableVersion(int parts) {
    return getFileVersion(getExecutablePath(), parts);
}

// "1.10" against "1.9" gives 1, because 10 and 9 compare as numbers; "1" against "1.0" gives -1,
// because the first runs out of parts. A null text counts as empty.
int compareVersionStrings(const char* a, const char* b) {
    char left[kVersionCompareMax + 1], right[kVersionCompareMax + 1];
    bufPrintf(left, sizeof left, "%s", a ? a : "");
    bufPrintf(right, sizeof right, "%s", b ? b : "");
    const char* p = left;
    const char* q = right;
    for (;;) {
        long x = 0, y = 0;
        // Neither pointer is null on entry to a pass: as soon as one text runs out, the tests
        // below return.
        p = nextVersionPart(p, &x);
        q = nextVersionPart(q, &y);
        if (!p && !q) return 0;
        if (!p) return -1;
        if (!q) return 1;
        if (x != y) return x > y ? 1 : -1;
    }
}

void getPhysicalMemory(uint64_t* total, uint64_t* available) {
    meminfoPhysical(total, available);
}

std::size_t getProcessMemoryUsage() {
    return std::size_t(meminfoProcessPrivateBytes());
}

std::size_t getImageMemorySize() {
    return std::size_t(meminfoImageBytes(kImageRegionsMax));
}

void setClipboardHooks(const ClipboardHooks* hooks) {
    g_clipboard.store(hooks, std::memory_order_release);
}
const ClipboardHooks* clipboardHooks() { return g_clipboard.load(std::memory_order_acquire); }

char* textToClipboardForm(const char* text) {
    if (!text) return nullptr;
    std::size_t length = 0, lines = 0;
    for (const char* p = text; *p; ++p, ++length)
        if (*p == '\n') ++lines;
    // Room for the characters, one '\r' for each line feed and the terminator: "a\nb" needs 3 + 1
    // + 1 = 5 bytes.
    char* out = static_cast<char*>(std::malloc(length + lines + 1));
    if (!out) return nullptr;
    char* o = out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') *o++ = '\r';
        *o++ = *p;
    }
    *o = '\0';
    return out;
}

void winCopyToClipboard(const char* text) {
    const ClipboardHooks* hooks = g_clipboard.load(std::memory_order_acquire);
    if (!hooks || !VTR_HOOK_INSTALLED(*hooks, setText)) return;
    char* form = textToClipboardForm(text);
    if (!form) return;
    // The hook must not keep this pointer, as the converted text is freed as soon as it returns.
    hooks->setText(form);
    std::free(form);
}

const char* winPasteFromClipboard() {
    const ClipboardHooks* hooks = g_clipboard.load(std::memory_order_acquire);
    if (!hooks || !VTR_HOOK_INSTALLED(*hooks, getText)) return nullptr;
    char* text = hooks->getText();
    if (!text) return nullptr;
    std::lock_guard<std::mutex> guard(g_pasteLock);
    std::size_t length = std::strlen(text);
    // Kept apart from g_pasted until it is known to have worked: when realloc fails the old block
    // is still allocated, and g_pasted must go on owning it.
    char* copy = static_cast<char*>(std::realloc(g_pasted, length + 1));
    if (copy) {
        std::memcpy(copy, text, length + 1);
        g_pasted = copy;
    }
    // The hook's text is given back even when the copy failed, in which case the caller gets null.
    if (VTR_HOOK_INSTALLED(*hooks, freeText)) hooks->freeText(text);
    return copy;
}

void* getConsoleWindow() {
    return nullptr;
}
void hideConsoleWindow() {}
void showConsoleWindow() {}

ShmObject* createFileMappingRetry(std::size_t size, const char* name, bool quiet) {
    return withRetries("Failed to map file %s, trying again in 1 second. Tries Left = %d\n", name,
                       quiet, [&] { return shmCreate(name, size); });
}

ShmObject* openFileMappingRetry(const char* name) {
    return withRetries("Failed to open map of file %s, trying again in 1 second. Tries Left = %d\n",
                       name, false, [&] { return shmOpen(name, false); });
}

void* mapViewOfFileRetry(ShmObject* mapping, const char* name, uintptr_t wantedAddress,
                         bool quiet) {
    return withRetries("Failed to map view of file %s, trying again in 1 second. Tries Left = %d\n",
                       name, quiet, [&] { return shmMap(mapping, wantedAddress); });
}

void sysinfoSetRetrySleep(void (*sleepMs)(uint32_t ms)) {
    g_retrySleep.store(sleepMs, std::memory_order_release);
}
