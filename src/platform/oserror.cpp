// The operating system's error codes and their texts.
#include "platform/oserror.h"

#include <cerrno>
#include <cstring>

int osLastError() { return errno; }

bool osErrorText(int code, char* buf, std::size_t size) {
    if (size == 0) return false;
    buf[0] = '\0';
    const char* text = osErrorTextStatic(code);
    if (!text) return false;
    std::strncpy(buf, text, size - 1);
    buf[size - 1] = '\0';
    return true;
}

// strerrordesc_np answers a constant table entry without touching the locale or the heap, so
// the crash handler may call it; unknown codes give null instead of "Unknown error".
const char* osErrorTextStatic(int code) { return strerrordesc_np(code); }
