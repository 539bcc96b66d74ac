// Non-fatal and fatal error reports, routed to the handlers the application installs.
#include "system/error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kFatalTextSize = 1000;

std::atomic<ErrorCallback> g_errorCallback{nullptr};
std::atomic<ErrorCallback> g_fatalCallback{nullptr};
std::atomic<int> g_callSiteCount{0};

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

void errorTrackCallSite(const char*, int) { g_callSiteCount.store(1, std::memory_order_relaxed); }

int errorCallSiteCount() { return g_callSiteCount.load(std::memory_order_relaxed); }

void errorSetCallback(ErrorCallback callback) { g_errorCallback.store(callback); }
void fatalErrorSetCallback(ErrorCallback callback) { g_fatalCallback.store(callback); }

void errorVf(const char* format, va_list args) {
    std::string text = vformat(format, args);
    if (ErrorCallback cb = g_errorCallback.load()) cb(text.c_str());
    else std::fprintf(stderr, "%s\n", text.c_str());
}

void errorPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    errorVf(format, args);
    va_end(args);
}

void errorFilenameVf(const char* path, const char* format, va_list args) {
    std::string message = vformat(format, args);
    if (path && *path) errorPrintf("File: %s\n%s", path, message.c_str());
    else errorPrintf("%s", message.c_str());
}

void errorFilenamef(const char* path, const char* format, ...) {
    va_list args;
    va_start(args, format);
    errorFilenameVf(path, format, args);
    va_end(args);
}

void fatalErrorPrintf(const char* format, ...) {
    char text[kFatalTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (ErrorCallback cb = g_fatalCallback.load()) cb(text);
    std::fprintf(stderr, "\n\n%s\n", text);
    std::fflush(stderr);
    std::exit(-1);
}

void fatalErrorFilenamef(const char* path, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    if (path && *path) fatalErrorPrintf("File: %s\n%s", path, message.c_str());
    fatalErrorPrintf("%s", message.c_str());
}
