// IPv4 sockets for the network links over BSD sockets, with errors in the network layer's
// numeric codes.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

// Gives the network links IPv4 stream and datagram sockets as plain handles, with failures kept
// aside for later questions. A failing call stores a code, and the errno or resolver code behind
// it, in a per-thread record; the numeric code and its text are read from that record afterwards,
// and success does not clear it. Batched datagrams are grouped into runs that the kernel cuts
// apart, and a process-wide flag falls back to single messages once the kernel refuses. Waiting is
// built on ppoll but keeps the manner of select, narrowing the caller's sets to the sockets that
// are ready. Sockets must be non-blocking before use if a call may not stall.
static_assert(sizeof(sockaddr_in) == sizeof(SocketAddress), "sockaddr_in is the 16-byte socket address");
// Equal size and offsets are what let asSockaddr cast and toSocketAddress copy bytes without
// converting fields. Port and address therefore stay in network byte order on both sides.
static_assert(offsetof(sockaddr_in, sin_family) == offsetof(SocketAddress, family));
static_assert(offsetof(sockaddr_in, sin_port) == offsetof(SocketAddress, port));
static_assert(offsetof(sockaddr_in, sin_addr) == offsetof(SocketAddress, address));
static_assert(AF_INET == kSocketFamilyIpv4);

namespace {

// Longer descriptions are cut to fit by snprintf, which also terminates them.
constexpr size_t kErrorTextSize = 2000;

struct ErrorCodePair {
    int system;
    int code;
};

// Searched from the top, so the first match wins. EWOULDBLOCK and EAGAIN are the same number on
// Linux and share one code, so the repeated key changes nothing.
constexpr ErrorCodePair kErrorCodes[] = {
    {EINTR, kSocketErrInterrupted},
    {EBADF, kSocketErrBadHandle},
    {EACCES, kSocketErrAccess},
    {EPERM, kSocketErrAccess},
    {EFAULT, kSocketErrFault},
    {EINVAL, kSocketErrInvalid},
    {EMFILE, kSocketErrTooManyOpen},
    {ENFILE, kSocketErrTooManyOpen},
    {EWOULDBLOCK, kSocketErrWouldBlock},
    {EAGAIN, kSocketErrWouldBlock},
    {EINPROGRESS, kSocketErrInProgress},
    {EALREADY, kSocketErrAlready},
    {ENOTSOCK, kSocketErrNotSocket},
    {EDESTADDRREQ, kSocketErrDestAddrRequired},
    {EMSGSIZE, kSocketErrMessageSize},
    {EPROTOTYPE, kSocketErrProtoType},
    {ENOPROTOOPT, kSocketErrNoProtoOption},
    {EPROTONOSUPPORT, kSocketErrProtoNotSupported},
    {ESOCKTNOSUPPORT, kSocketErrSockTypeNotSupported},
    {EOPNOTSUPP, kSocketErrOpNotSupported},
    {EPFNOSUPPORT, kSocketErrPfNotSupported},
    {EAFNOSUPPORT, kSocketErrAfNotSupported},
    {EADDRINUSE, kSocketErrAddrInUse},
    {EADDRNOTAVAIL, kSocketErrAddrNotAvailable},
    {ENETDOWN, kSocketErrNetDown},
    {ENETUNREACH, kSocketErrNetUnreachable},
    {ENETRESET, kSocketErrNetReset},
    {ECONNABORTED, kSocketErrConnAborted},
    {ECONNRESET, kSocketErrConnReset},
    // Linux reports a stream that the peer reset or closed as EPIPE on later sends; the links
    // must drop such a link, as they do on a reset.
    {EPIPE, kSocketErrConnReset},
    {ENOBUFS, kSocketErrNoBuffers},
    {ENOMEM, kSocketErrNoBuffers},
    {EISCONN, kSocketErrIsConnected},
    {ENOTCONN, kSocketErrNotConnected},
    {ESHUTDOWN, kSocketErrShutdown},
    {ETOOMANYREFS, kSocketErrTooManyRefs},
    {ETIMEDOUT, kSocketErrTimedOut},
    {ECONNREFUSED, kSocketErrConnRefused},
    {ELOOP, kSocketErrLoop},
    {ENAMETOOLONG, kSocketErrNameTooLong},
    {EHOSTDOWN, kSocketErrHostDown},
    {EHOSTUNREACH, kSocketErrHostUnreachable},
    {ENOTEMPTY, kSocketErrNotEmpty},
    {EUSERS, kSocketErrTooManyUsers},
    {EDQUOT, kSocketErrQuota},
    {ESTALE, kSocketErrStale},
    {EREMOTE, kSocketErrRemote},
};

// What the thread's last failure was; its text is made only when asked for, since a
// non-blocking socket fails with "would block" on nearly every poll.
struct LastError {
    int code;
    int systemError;     // errno behind the code, 0 for a resolver failure
    int resolverError;   // getaddrinfo's code, 0 otherwise
};
// Per thread, so one link's failure cannot overwrite what another thread is about to read.
// Constant initialisation means a thread that has had no failure yet reads code 0.
constinit thread_local LastError t_lastError{0, 0, 0};
constinit thread_local char t_errorText[kErrorTextSize] = {};

// Records errno as the thread's last failure; answers the value a failing call returns.
int fail() {
    // errno is copied before anything else runs, since a later library call could change it.
    int system = errno;
    t_lastError = {osSocketErrorFromSystem(system), system, 0};
    return -1;
}

// For failures found here rather than by the system: the caller supplies the errno whose
// description should be shown with the code.
void failWith(int code, int system) { t_lastError = {code, system, 0}; }

// Sorts getaddrinfo and getnameinfo results into four codes. The names under #ifdef are extensions
// that the headers may not define.
int resolverCode(int gaiError) {
    switch (gaiError) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return kSocketErrHostNotFound;
    case EAI_AGAIN:
        return kSocketErrTryAgain;
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
    case EAI_FAMILY:
        return kSocketErrNoData;
    default:
        return kSocketErrNoRecovery;
    }
}

const sockaddr* asSockaddr(const SocketAddress* address) { return reinterpret_cast<const sockaddr*>(address); }

// Copies through memcpy, so the two struct types never have to alias each other.
void toSocketAddress(const sockaddr_in& in, SocketAddress* out) { std::memcpy(out, &in, sizeof(*out)); }

// The links keep 0 for "no socket", so a socket never lands on descriptor 0 (free only when
// standard input was closed): it is moved up and 0 is given back.
SocketHandle keepOffZero(int fd) {
    if (fd != 0) return fd;
    // Takes the lowest free descriptor from 1 upwards. The duplicate refers to the same open
    // socket, so closing 0 afterwards does not end the connection. Close-on-exec belongs to the
    // descriptor, not the socket, and has to be asked for again.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    if (moved < 0) {
        // The failure is recorded before close, which may set errno itself.
        fail();
        close(fd);
        return kSocketInvalid;
    }
    close(fd);
    return moved;
}

// Protocol 0 picks TCP for a stream and UDP for a datagram socket. Setting close-on-exec in the
// same call leaves no moment in which another thread's fork and exec could inherit the descriptor.
SocketHandle openSocket(int type) {
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail();
    return keepOffZero(fd);
}

bool setIntOption(SocketHandle socket, int level, int name, int value) {
    // The comma records errno first and then yields false; the bool functions below use the same
    // form.
    if (setsockopt(socket, level, name, &value, sizeof(value)) != 0) return fail(), false;
    return true;
}

int bufferOption(SocketBuffer which) { return which == SocketBuffer::Send ? SO_SNDBUF : SO_RCVBUF; }

}  // namespace

// ---- errors

int osSocketLastError() { return t_lastError.code; }

// Prefers the resolver's text, then errno's, then the bare number, which also covers an errno that
// strerrordesc_np does not know. The result points into this thread's buffer and is overwritten by
// the thread's next call.
const char* osSocketLastErrorText() {
    const LastError& last = t_lastError;
    const char* text = nullptr;
    if (last.resolverError) text = gai_strerror(last.resolverError);
    else if (last.systemError) text = strerrordesc_np(last.systemError);
    if (text) std::snprintf(t_errorText, sizeof(t_errorText), "%s", text);
    else std::snprintf(t_errorText, sizeof(t_errorText), "Error code: %d", last.code);
    return t_errorText;
}

// An errno missing from the table comes back unchanged, so a caller can receive a raw system
// number; 0 stays 0.
int osSocketErrorFromSystem(int systemError) {
    for (const ErrorCodePair& pair : kErrorCodes)
        if (pair.system == systemError) return pair.code;
    return systemError;
}

// ---- sockets

// BSD sockets need no start-up; a broken stream is kept from raising SIGPIPE by the send flags.
bool osSocketStartup() { return true; }

SocketHandle osSocketOpenStream() { return openSocket(SOCK_STREAM); }

SocketHandle osSocketOpenDatagram() { return openSocket(SOCK_DGRAM); }

void osSocketClose(SocketHandle socket) {
    // 0 and negative handles mean no socket and are ignored; closing 0 would hit whatever has
    // standard input's descriptor.
    if (socket > 0) close(socket);
}

bool osSocketBind(SocketHandle socket, const SocketAddress* address) {
    if (bind(socket, asSockaddr(address), sizeof(*address)) != 0) return fail(), false;
    return true;
}

bool osSocketLocalAddress(SocketHandle socket, SocketAddress* address) {
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&in), &length) != 0) return fail(), false;
    // The handle may belong to a socket of another family, whose address would not fit this
    // layout. *address is written only on success.
    if (in.sin_family != AF_INET) return failWith(kSocketErrAfNotSupported, EAFNOSUPPORT), false;
    toSocketAddress(in, address);
    return true;
}

// Lets a listener bind again to a port whose earlier connections are still in TIME_WAIT.
bool osSocketSetReuseAddress(SocketHandle socket) { return setIntOption(socket, SOL_SOCKET, SO_REUSEADDR, 1); }

bool osSocketListen(SocketHandle socket, int backlog) {
    if (listen(socket, backlog) != 0) return fail(), false;
    return true;
}

SocketHandle osSocketAccept(SocketHandle listener, SocketAddress* peer) {
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    int fd;
    // A signal only interrupts the wait, so accept is tried again. On Linux the accepted socket
    // does not inherit the listener's non-blocking mode; it has to be set on the new handle.
    do {
        fd = accept4(listener, reinterpret_cast<sockaddr*>(&in), &length, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail();
    fd = keepOffZero(fd);
    if (fd >= 0 && peer) toSocketAddress(in, peer);
    return fd;
}

bool osSocketConnect(SocketHandle socket, const SocketAddress* address) {
    // On a non-blocking socket a connection that has merely started also answers false, with
    // kSocketErrInProgress. Its outcome then shows through osSocketSelect, as writable on success
    // or in the error set on failure.
    if (connect(socket, asSockaddr(address), sizeof(*address)) != 0) return fail(), false;
    return true;
}

bool osSocketSetNonBlocking(SocketHandle socket, bool on) {
    int flags = fcntl(socket, F_GETFL);
    if (flags < 0) return fail(), false;
    // Only the one bit changes, so other status flags survive, and the second system call is
    // skipped when the mode is already right.
    int wanted = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (wanted != flags && fcntl(socket, F_SETFL, wanted) != 0) return fail(), false;
    return true;
}

// Turns off Nagle's algorithm, so small writes leave at once instead of waiting for earlier data
// to be acknowledged.
bool osSocketSetNoDelay(SocketHandle socket) { return setIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1); }

bool osSocketSetBufferSize(SocketHandle socket, SocketBuffer which, int bytes) {
    return setIntOption(socket, SOL_SOCKET, bufferOption(which), bytes);
}

// Linux doubles the size it is given for its own bookkeeping and reports the doubled figure: after
// setting 65536, within the system's limit, this reads 131072.
bool osSocketBufferSize(SocketHandle socket, SocketBuffer which, int* bytes) {
    int value = 0;
    socklen_t length = sizeof(value);
    if (getsockopt(socket, SOL_SOCKET, bufferOption(which), &value, &length) != 0) return fail(), false;
    *bytes = value;
    return true;
}

// ---- transfers

int osSocketSend(SocketHandle socket, const void* bytes, int length) {
    // A negative length would turn into a huge size_t in the cast below.
    if (length < 0) return failWith(kSocketErrInvalid, EINVAL), -1;
    // MSG_NOSIGNAL turns a broken stream into EPIPE, which the table maps to a reset, instead of a
    // SIGPIPE that would end the process. A stream may take fewer bytes than asked, so the count
    // has to be checked.
    ssize_t sent = send(socket, bytes, size_t(length), MSG_NOSIGNAL);
    return sent < 0 ? fail() : int(sent);
}

int osSocketSendTo(SocketHandle socket, const void* bytes, int length, const SocketAddress* to) {
    if (length < 0) return failWith(kSocketErrInvalid, EINVAL), -1;
    ssize_t sent = sendto(socket, bytes, size_t(length), MSG_NOSIGNAL, asSockaddr(to), sizeof(*to));
    return sent < 0 ? fail() : int(sent);
}

int osSocketReceive(SocketHandle socket, void* buffer, int length) {
    if (length < 0) return failWith(kSocketErrInvalid, EINVAL), -1;
    // On a stream 0 means that the peer has finished sending, and it is not recorded as a failure.
    ssize_t got = recv(socket, buffer, size_t(length), 0);
    return got < 0 ? fail() : int(got);
}

int osSocketReceiveFrom(SocketHandle socket, void* buffer, int length, SocketAddress* from) {
    if (length < 0) return failWith(kSocketErrInvalid, EINVAL), -1;
    sockaddr_in in{};
    socklen_t inLength = sizeof(in);
    // MSG_TRUNC answers a datagram's whole length, so that one cut short is refused as too long
    // instead of being handed on as if it were complete.
    ssize_t got = recvfrom(socket, buffer, size_t(length), MSG_TRUNC, reinterpret_cast<sockaddr*>(&in), &inLength);
    if (got < 0) return fail();
    if (from) toSocketAddress(in, from);
    // A 1500-byte datagram read into 1200 bytes answers 1500 and is refused here. It has already
    // left the queue, and the sender has been stored in *from.
    if (got > length) return failWith(kSocketErrMessageSize, EMSGSIZE), -1;
    return int(got);
}

namespace {

#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif
#ifndef UDP_GRO
#define UDP_GRO 104
#endif

// Runs the system cuts itself: at most this many datagrams, and within the largest UDP payload.
constexpr int kMaxSegments = 64;
// The 65535 bytes of an IPv4 packet less 20 for the IP header and 8 for the UDP header.
constexpr int kMaxRunBytes = 65507;
// Messages, and datagrams, of one sendmmsg.
constexpr int kMaxRuns = 64;
// Shared by all runs of one call, so a call takes at most 256 datagrams with offload, and 64
// without it, where each run is a single datagram.
constexpr int kMaxPieces = 256;

// Cleared for good once the system refuses segmentation offload (an old kernel, or a device
// that cannot checksum for it): from then on each datagram is its own message.
std::atomic<bool> g_segmentOffload{true};

// Some of these errors can have other causes too. The caller then repeats the send without
// offload, and a real fault fails again and is reported.
bool offloadRefused(int error) {
    return error == EIO || error == EINVAL || error == ENOPROTOOPT || error == EOPNOTSUPP;
}

struct RunControl {
    // Room for one control message holding the segment size, aligned because the kernel's header
    // is laid over these bytes.
    alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(uint16_t))];
};

// Sends datagrams[0..count) as messages of one sendmmsg; answers the datagrams sent or -1.
int sendRuns(SocketHandle socket, const uint8_t* const* datagrams, const int* lengths, int count,
             const SocketAddress* to, bool offload) {
    // The messages point into controls and pieces, so all three arrays must live until sendmmsg
    // returns.
    mmsghdr messages[kMaxRuns];
    RunControl controls[kMaxRuns];
    iovec pieces[kMaxPieces];
    int runDatagrams[kMaxRuns];
    int runs = 0;
    int at = 0;
    int used = 0;
    while (at < count && runs < kMaxRuns && used < kMaxPieces) {
        // The first datagram sets the segment size of its run. With offload, lengths 1200, 1200,
        // 500, 1200 give one run of three (2900 bytes) and start a second run with the last.
        const int segment = lengths[at];
        int n = 0;
        // The n == 0 test below exempts a run's first datagram from the byte limit, so every pass
        // takes at least one and the outer loop advances. An oversized datagram is left for the
        // kernel to refuse.
        int bytes = 0;
        // Equal lengths join; a shorter one ends the run as its last datagram.
        while (at + n < count && n < (offload ? kMaxSegments : 1) && used + n < kMaxPieces &&
               (n == 0 || bytes + lengths[at + n] <= kMaxRunBytes)) {
            const int length = lengths[at + n];
            // A longer datagram cannot follow in this run; it is left in place to open the next
            // one.
            if (length > segment) break;
            pieces[used + n] = {const_cast<uint8_t*>(datagrams[at + n]), size_t(length)};
            bytes += length;
            ++n;
            if (length < segment) break;
        }
        mmsghdr& m = messages[runs];
        m = {};
        m.msg_hdr.msg_name = const_cast<sockaddr*>(asSockaddr(to));
        m.msg_hdr.msg_namelen = sizeof(*to);
        m.msg_hdr.msg_iov = &pieces[used];
        m.msg_hdr.msg_iovlen = size_t(n);
        // A run of one goes out as an ordinary datagram without control data, which is why the
        // same code serves when offload is off.
        if (n > 1) {
            m.msg_hdr.msg_control = controls[runs].bytes;
            m.msg_hdr.msg_controllen = sizeof(controls[runs].bytes);
            cmsghdr* c = CMSG_FIRSTHDR(&m.msg_hdr);
            c->cmsg_level = SOL_UDP;
            c->cmsg_type = UDP_SEGMENT;
            c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
            // The size fits 16 bits: a run of two or more has passed the kMaxRunBytes check, so
            // its first length is below 65536.
            const uint16_t size = uint16_t(segment);
            std::memcpy(CMSG_DATA(c), &size, sizeof size);
        }
        // sendmmsg counts messages, so the number of datagrams in each is kept to translate its
        // answer.
        runDatagrams[runs++] = n;
        used += n;
        at += n;
    }
    int sent;
    // An error is returned only when no message went out, so repeating after a signal sends
    // nothing twice.
    do {
        sent = sendmmsg(socket, messages, unsigned(runs), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return -1;
    int datagramsSent = 0;
    // With runs of 64, 64 and 10 datagrams and two messages sent, the answer is 128.
    for (int i = 0; i < sent; ++i) datagramsSent += runDatagrams[i];
    return datagramsSent;
}

}  // namespace

int osSocketSendToMany(SocketHandle socket, const uint8_t* const* datagrams, const int* lengths, int count,
                       const SocketAddress* to) {
    if (count <= 0) return 0;
    // Checked for the whole batch before anything is sent, so a bad length cannot leave half of it
    // on the wire.
    for (int i = 0; i < count; ++i)
        if (lengths[i] < 0) return failWith(kSocketErrInvalid, EINVAL), -1;
    int done = 0;
    while (done < count) {
        // Relaxed order is enough: no other data depends on the flag, and a thread that sees an
        // old true pays only one more refused send.
        const bool offload = g_segmentOffload.load(std::memory_order_relaxed);
        const int sent = sendRuns(socket, datagrams + done, lengths + done, count - done, to, offload);
        if (sent < 0) {
            if (offload && offloadRefused(errno)) {
                g_segmentOffload.store(false, std::memory_order_relaxed);
                // done has not moved, so the same datagrams go again. The flag is never set back
                // to true, so this branch cannot repeat endlessly.
                continue;
            }
            // Once something has gone, the count is returned rather than -1. A result below count
            // tells the caller to resend from there, and the last error says why it stopped.
            if (done) {
                fail();   // why the rest did not go
                break;
            }
            return fail();
        }
        // No progress and no error would otherwise loop forever.
        if (sent == 0) break;
        done += sent;
    }
    return done;
}

// Afterwards one receive may return several datagrams of a sender joined together, so the socket
// should be read with osSocketReceiveCoalesced, which also reports where to cut.
bool osSocketCoalesceReceived(SocketHandle socket) { return setIntOption(socket, IPPROTO_UDP, UDP_GRO, 1); }

// buffer must hold kSocketCoalescedMax bytes, as no length is passed. The caller cuts the result
// every *segment bytes: 2900 bytes with segment 1200 are datagrams of 1200, 1200 and 500.
int osSocketReceiveCoalesced(SocketHandle socket, uint8_t* buffer, int* segment, SocketAddress* from) {
    sockaddr_in in{};
    iovec piece{buffer, size_t(kSocketCoalescedMax)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr m{};
    m.msg_name = &in;
    m.msg_namelen = sizeof(in);
    m.msg_iov = &piece;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof(control);
    ssize_t got = recvmsg(socket, &m, 0);
    if (got < 0) return fail();
    if (from) toSocketAddress(in, from);
    *segment = int(got);
    // The kernel adds this message only when it joined datagrams. Without it, *segment keeps the
    // whole length set above and the data is a single datagram.
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level == SOL_UDP && c->cmsg_type == UDP_GRO) {
            int size = 0;
            std::memcpy(&size, CMSG_DATA(c), sizeof size);
            if (size > 0) *segment = size;
        }
    }
    return int(got);
}

// ---- sets and waiting

void osSocketSetClear(SocketSet* set) { set->count = 0; }

bool osSocketSetHas(const SocketSet* set, SocketHandle socket) {
    for (int i = 0; i < set->count; ++i)
        if (set->sockets[i] == socket) return true;
    return false;
}

bool osSocketSetAdd(SocketSet* set, SocketHandle socket) {
    // False covers both a full set and a socket already present. Keeping entries unique matters
    // because osSocketSelect counts each entry it keeps.
    if (set->count >= kSocketSetMax || osSocketSetHas(set, socket)) return false;
    set->sockets[set->count++] = socket;
    return true;
}

// Null sets are skipped, a negative timeout waits without limit and 0 only looks. On success each
// set holds just its ready sockets, so it must be refilled before the next call; after a timeout
// all are empty and the answer is 0. On failure the sets are left as they were, and a signal
// counts as a failure.
int osSocketSelect(SocketSet* read, SocketSet* write, SocketSet* error, int64_t timeoutMicroseconds) {
    SocketSet* sets[3] = {read, write, error};
    const short interest[3] = {POLLIN, POLLOUT, POLLPRI};
    // Sized for three full sets with no socket in common; the count check below keeps the filling
    // within it.
    pollfd fds[3 * kSocketSetMax];
    int nfds = 0;
    // One entry per socket, with the events of every set that holds it.
    for (int s = 0; s < 3; ++s) {
        if (!sets[s]) continue;
        if (sets[s]->count < 0 || sets[s]->count > kSocketSetMax) return failWith(kSocketErrInvalid, EINVAL), -1;
        for (int i = 0; i < sets[s]->count; ++i) {
            int fd = sets[s]->sockets[i];
            int k = 0;
            while (k < nfds && fds[k].fd != fd) ++k;
            // A socket in both the read and write sets gets one entry asking for POLLIN and
            // POLLOUT.
            if (k == nfds) fds[nfds++] = {fd, 0, 0};
            fds[k].events = short(fds[k].events | interest[s]);
        }
    }
    timespec limit{};
    timespec* limitPointer = nullptr;
    if (timeoutMicroseconds >= 0) {
        // 2500000 microseconds become 2 seconds and 500000000 nanoseconds; the remainder stays
        // below a full second, as ppoll requires.
        limit.tv_sec = time_t(timeoutMicroseconds / 1000000);
        limit.tv_nsec = long(timeoutMicroseconds % 1000000) * 1000;
        limitPointer = &limit;
    }
    int ready = ppoll(nfds ? fds : nullptr, nfds_t(nfds), limitPointer, nullptr);
    if (ready < 0) return fail();
    // ppoll succeeds even when a descriptor is not open and only marks its entry. The whole call
    // fails for it, before any set has been changed.
    for (int k = 0; k < nfds; ++k)
        if (fds[k].revents & POLLNVAL) return failWith(kSocketErrNotSocket, EBADF), -1;

    int total = 0;
    for (int s = 0; s < 3; ++s) {
        SocketSet* set = sets[s];
        if (!set) continue;
        // Ready sockets move to the front of the same array. kept never passes i, so no entry is
        // overwritten before it is read, and their order stays.
        int kept = 0;
        for (int i = 0; i < set->count; ++i) {
            int fd = set->sockets[i];
            short revents = 0;
            for (int k = 0; k < nfds; ++k)
                if (fds[k].fd == fd) revents = fds[k].revents;
            // A refused connection typically raises POLLOUT together with POLLERR and POLLHUP, so
            // it is held back from the write set and reported in the read and error sets that
            // contain it.
            bool failed = revents & (POLLERR | POLLHUP);
            bool hit = false;
            // A failed connection shows as writable here; callers wait for writable to learn
            // that a connection was made, so it goes to the error set instead.
            if (s == 0) hit = revents & (POLLIN | POLLERR | POLLHUP);
            else if (s == 1) hit = (revents & POLLOUT) && !failed;
            else hit = revents & (POLLPRI | POLLERR | POLLHUP);
            if (hit) set->sockets[kept++] = fd;
        }
        set->count = kept;
        total += kept;
    }
    // A socket ready in two sets counts twice.
    return total;
}

// ---- host names

bool osSocketResolveIpv4(const char* name, uint32_t* address, int* error) {
    *address = 0;
    if (!name || !name[0]) {
        t_lastError = {kSocketErrHostNotFound, 0, EAI_NONAME};
        *error = kSocketErrHostNotFound;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing the same address once per type; the
    // address itself serves datagrams as well.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int result = getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0) {
        // EAI_SYSTEM means that the reason is in errno, so it is recorded like any failed system
        // call, not as a resolver code.
        if (result == EAI_SYSTEM) {
            fail();
        } else {
            t_lastError = {resolverCode(result), 0, result};
        }
        *error = t_lastError.code;
        return false;
    }
    bool ok = false;
    // The first IPv4 entry wins, in the order the resolver prefers. The address is handed on in
    // network byte order.
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    if (!ok) {
        // With neither an errno nor a resolver code behind it, this failure's text is the bare
        // code number.
        t_lastError = {kSocketErrNoData, 0, 0};
        *error = kSocketErrNoData;
    }
    return ok;
}

bool osSocketHostNameOfIpv4(uint32_t address, char* name, size_t size) {
    if (size == 0) return false;
    name[0] = '\0';
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // Taken in network byte order, just as osSocketResolveIpv4 delivers it.
    in.sin_addr.s_addr = address;
    // NI_NAMEREQD: an address without a name fails instead of coming back as its own digits.
    int result = getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof(in), name, socklen_t(size), nullptr, 0,
                             NI_NAMEREQD);
    if (result != 0) {
        // Emptied again in case the failed lookup wrote part of a name.
        name[0] = '\0';
        t_lastError = {resolverCode(result), 0, result};
        return false;
    }
    return true;
}
