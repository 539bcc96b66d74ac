// Message pipes over UNIX-domain sequenced-packet sockets in the user's runtime folder.
#include "platform/msgpipe.h"

#include "platform/namedmutex.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

struct PlatMsgPipe {
    int listener = -1;
    int peer = -1;
    bool peerGone = false;
    int refused = 0;
    std::string path;
};

namespace {

// What each direction may hold unread.
constexpr int kPipeBufferBytes = 10000;

bool fillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket left by a process that ended refuses connections; one that answers has an owner.
bool pipeIsLive(const sockaddr_un& address) {
    int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (probe < 0) return true;
    bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                (errno != ECONNREFUSED && errno != ENOENT);
    ::close(probe);
    return live;
}

// Only a socket of this user is ever removed to make room.
bool removeStale(const std::string& path) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return false;
    return ::unlink(path.c_str()) == 0;
}

bool peerIsThisUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return false;
    return cred.uid == geteuid();
}

void dropPeer(PlatMsgPipe* pipe) {
    if (pipe->peer >= 0) ::close(pipe->peer);
    pipe->peer = -1;
    pipe->peerGone = false;
}

}  // namespace

bool platMsgPipePath(const char* name, char* buf, std::size_t size) {
    if (!buf || size == 0) return false;
    buf[0] = '\0';
    if (!name || !name[0] || std::strlen(name) > kMsgPipeNameMax || std::strchr(name, '/')) return false;
    char folder[256];
    if (!namedMutexFolder(folder, sizeof folder)[0]) return false;
    std::string path = std::string(folder) + "/" + name;
    if (path.size() + 1 > size) return false;
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return true;
}

PlatMsgPipe* platMsgPipeCreate(const char* name, int* error) {
    int unused;
    if (!error) error = &unused;
    char pathBuf[sizeof(sockaddr_un::sun_path)];
    sockaddr_un address;
    if (!platMsgPipePath(name, pathBuf, sizeof pathBuf) || !fillAddress(pathBuf, &address)) {
        *error = name && std::strlen(name) <= kMsgPipeNameMax ? EACCES : ENAMETOOLONG;
        return nullptr;
    }
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    int bytes = kPipeBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);

    // The folder is this user's alone (0700); the socket's own mode is set before anyone is
    // listened to, so no other user can connect even where the folder is opened up.
    auto bindAt = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address); };
    int bound = bindAt();
    if (bound != 0 && errno == EADDRINUSE) {
        if (pipeIsLive(address)) {
            ::close(fd);
            *error = EADDRINUSE;
            return nullptr;
        }
        if (removeStale(pathBuf)) bound = bindAt();
        else errno = EADDRINUSE;
    }
    if (bound != 0 || ::chmod(pathBuf, 0600) != 0 || ::listen(fd, 4) != 0) {
        *error = errno;
        if (bound == 0) ::unlink(pathBuf);
        ::close(fd);
        return nullptr;
    }
    auto* pipe = new PlatMsgPipe;
    pipe->listener = fd;
    pipe->path = pathBuf;
    *error = 0;
    return pipe;
}

void platMsgPipeDestroy(PlatMsgPipe* pipe) {
    if (!pipe) return;
    dropPeer(pipe);
    if (pipe->listener >= 0) {
        ::close(pipe->listener);
        ::unlink(pipe->path.c_str());
    }
    delete pipe;
}

bool platMsgPipeConnect(PlatMsgPipe* pipe) {
    if (!pipe) return false;
    while (pipe->peer < 0) {
        int fd = ::accept4(pipe->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return false;
        }
        if (peerIsThisUser(fd)) {
            pipe->peer = fd;
            pipe->peerGone = false;
            break;
        }
        ::close(fd);
        ++pipe->refused;
    }
    if (pipe->peerGone) return false;
    char byte;
    ssize_t n = ::recv(pipe->peer, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Every message carries at least its terminator, so nothing to read means the peer is gone.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        pipe->peerGone = true;
        return false;
    }
    return true;
}

void platMsgPipeDisconnect(PlatMsgPipe* pipe) {
    if (pipe) dropPeer(pipe);
}

int platMsgPipeRefusedPeers(const PlatMsgPipe* pipe) { return pipe ? pipe->refused : 0; }

int platMsgPipeRead(PlatMsgPipe* pipe, void* buf, std::size_t size) {
    if (!pipe || pipe->peer < 0 || pipe->peerGone) return -1;
    for (;;) {
        ssize_t n = ::recv(pipe->peer, buf, size, MSG_DONTWAIT);
        if (n > 0) return int(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        pipe->peerGone = true;
        return -1;
    }
}

bool platMsgPipeWrite(PlatMsgPipe* pipe, const void* data, std::size_t size, int* error) {
    int unused;
    if (!error) error = &unused;
    if (!pipe || pipe->peer < 0 || pipe->peerGone) {
        *error = ENOTCONN;
        return false;
    }
    for (;;) {
        ssize_t n = ::send(pipe->peer, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == ssize_t(size)) return true;
        if (n < 0 && errno == EINTR) continue;
        *error = n < 0 ? errno : EMSGSIZE;
        return false;
    }
}
