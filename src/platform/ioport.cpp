// The network pass's completion queue over epoll, with an eventfd for posted completions.
#include "platform/ioport.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int kEventBatch = 64;
// The eventfd's epoll word; socket keys live in the low 32 bits with this bit clear.
constexpr uint64_t kWakeTag = uint64_t(1) << 32;

}  // namespace

struct IoPort {
    int epoll = -1;
    int wake = -1;
    std::mutex lock;                     // guards posted: other threads post
    std::deque<IoCompletion> posted;
    epoll_event ready[kEventBatch];      // reports taken from epoll and not yet handed out
    int readyCount = 0;
    int readyNext = 0;
};

IoPort* ioPortCreate() {
    auto* port = new IoPort;
    port->epoll = epoll_create1(EPOLL_CLOEXEC);
    port->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeTag;
    if (port->epoll < 0 || port->wake < 0 || epoll_ctl(port->epoll, EPOLL_CTL_ADD, port->wake, &event) != 0) {
        ioPortDestroy(port);
        return nullptr;
    }
    return port;
}

void ioPortDestroy(IoPort* port) {
    if (!port) return;
    if (port->wake >= 0) close(port->wake);
    if (port->epoll >= 0) close(port->epoll);
    delete port;
}

bool ioPortAssociate(IoPort* port, SocketHandle socket, uint32_t key) {
    epoll_event event{};
    event.events = EPOLLONESHOT;   // disarmed until ioPortArm
    event.data.u64 = key;
    return epoll_ctl(port->epoll, EPOLL_CTL_ADD, socket, &event) == 0;
}

bool ioPortArm(IoPort* port, SocketHandle socket, uint32_t key) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = key;
    return epoll_ctl(port->epoll, EPOLL_CTL_MOD, socket, &event) == 0;
}

void ioPortDissociate(IoPort* port, SocketHandle socket) {
    // Reports already taken from epoll keep their key; the caller retires the key with the
    // socket, so a late one finds nothing.
    epoll_ctl(port->epoll, EPOLL_CTL_DEL, socket, nullptr);
}

bool ioPortPost(IoPort* port, uint32_t key, uint32_t bytes, void* context) {
    {
        std::lock_guard<std::mutex> guard(port->lock);
        port->posted.push_back(IoCompletion{key, bytes, context, 0});
    }
    uint64_t one = 1;
    return write(port->wake, &one, sizeof one) == sizeof one;
}

static bool takePosted(IoPort* port, IoCompletion* completion) {
    std::lock_guard<std::mutex> guard(port->lock);
    if (port->posted.empty()) return false;
    *completion = port->posted.front();
    port->posted.pop_front();
    return true;
}

static bool takeReady(IoPort* port, IoCompletion* completion) {
    while (port->readyNext < port->readyCount) {
        const epoll_event& event = port->ready[port->readyNext++];
        if (event.data.u64 == kWakeTag) {
            uint64_t count = 0;
            (void)!read(port->wake, &count, sizeof count);
            continue;
        }
        completion->key = uint32_t(event.data.u64);
        completion->bytes = 0;
        completion->context = nullptr;
        completion->events = 0;
        if (event.events & EPOLLIN) completion->events |= kIoPortReadable;
        if (event.events & (EPOLLHUP | EPOLLRDHUP | EPOLLERR)) completion->events |= kIoPortHangup;
        return true;
    }
    return false;
}

bool ioPortWait(IoPort* port, IoCompletion* completion, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (takePosted(port, completion) || takeReady(port, completion)) return true;
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? int(left.count()) : 0;
        }
        int count = epoll_wait(port->epoll, port->ready, kEventBatch, wait < 0 ? -1 : wait);
        if (count < 0 && errno == EINTR) continue;
        port->readyNext = 0;
        port->readyCount = count > 0 ? count : 0;
        // Only a wake-up whose completion was taken already: nothing new, wait on.
        if (count > 0) continue;
        return takePosted(port, completion);
    }
}
