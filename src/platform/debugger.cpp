// Whether a debugger is attached to the process.
#include "platform/debugger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

// Reads "TracerPid:" from /proc/self/status with plain system calls only, so that the crash
// handler can ask: no stdio, no allocation.
bool debuggerAttached() {
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    std::size_t len = 0;
    while (len < sizeof(buf) - 1) {
        ssize_t n = read(fd, buf + len, sizeof(buf) - 1 - len);
        if (n <= 0) break;
        len += std::size_t(n);
    }
    close(fd);
    buf[len] = '\0';
    static constexpr char kKey[] = "\nTracerPid:";
    const char* p = std::strstr(buf, kKey);
    if (!p) return false;
    p += sizeof(kKey) - 1;
    while (*p == ' ' || *p == '\t') ++p;
    // Any pid other than 0 is a tracer.
    return *p >= '1' && *p <= '9';
}
