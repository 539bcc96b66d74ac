// Socket operations the links start for reads and writes, socket buffer sizes, and the socket
// sets that polled links wait on.
#include "net/sockasync.h"

#include "core/mempool.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The pool itself is not locked; contexts may be taken by the network pass and by link owners.
std::mutex g_poolLock;
MemoryPool* g_pool = nullptr;
// One flag for the whole process: it stays raised through later successful sends until
// sockAsyncClearSendBuffersExhausted lowers it.
std::atomic<int> g_sendBuffersExhausted{0};

// Indexed by a link's tcpReadState, so the order must follow the state numbers; a state added
// without a name here prints as "bad string".
constexpr const char* kTcpStateNames[] = {
    "none", "waiting", "extract header", "complete extract header", "extract body", "complete extract body",
};
constexpr int kTcpStateCount = int(sizeof(kTcpStateNames) / sizeof(kTcpStateNames[0]));

// Clamps to 0..kPacketBufferSize: -5 becomes 0, and a length over the limit is cut to it without a
// message.
int datagramLength(int length) { return length < 0 ? 0 : length > kPacketBufferSize ? kPacketBufferSize : length; }

void begin(AsyncOpContext* context, int type) {
    context->type = type;
    context->busy = 1;
}

// The call has returned: whatever it moved is done.
int end(AsyncOpContext* context, int result) {
    // A result of 0 or -1 keeps the count of an earlier operation: after a receive of 100 bytes
    // and then a pending one, bytesTransferred still reads 100. The outcome of this call is in the
    // return value alone.
    if (result > 0) context->bytesTransferred = uint32_t(result);
    context->busy = 0;
    return result;
}

}  // namespace

AsyncOpContext* createAsyncOpContext() {
    // The lock covers the first-use creation as well as the allocation, so two threads arriving
    // together cannot each make a pool.
    std::lock_guard<std::mutex> lock(g_poolLock);
    if (!g_pool) {
        g_pool = createMemoryPool("createAsyncOpContext", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(AsyncOpContext), kAsyncOpPoolChunk);
    }
    auto* context = static_cast<AsyncOpContext*>(mpAlloc(g_pool));
    context->time = uint32_t(timerCpuTicksScaled64());
    context->busy = 0;
    return context;
}

void asyncOpContextFree(AsyncOpContext* context) {
    if (!context) return;
    std::lock_guard<std::mutex> lock(g_poolLock);
    mpFree(g_pool, context);
}

int sockAsyncRecv(AsyncOpContext* context, SocketHandle socket, void* buffer, int length) {
    begin(context, kAsyncOpReceive);
    // A zero-length receive would itself return 0, which the test below takes for the peer's
    // close; answering here keeps such a request from looking like a lost connection.
    if (length <= 0) return end(context, 0);
    const int n = osSocketReceive(socket, buffer, length);
    if (n > 0) return end(context, n);
    // A stream read of nothing is the peer's close.
    if (n == 0) return end(context, -1);
    const int code = osSocketLastError();
    if (code == kSocketErrWouldBlock) return end(context, 0);
    if (sockIsDisconnectError(code)) return end(context, -1);
    if (code != kSocketErrNoBuffers) winErrorPrintf(code, "WSARecv", __FILE__, __LINE__);
    return end(context, 0);
}

int sockAsyncSend(int length, AsyncOpContext* context, SocketHandle socket) {
    begin(context, kAsyncOpSend);
    netLogPrintf(kAsyncOpLogLevel, "Async context at %x\n", netTraceAddress(context));
    // The bytes come from the packet layer's shared send buffer, so the packet must be in it
    // before this call; the context carries no data.
    const int n = osSocketSend(socket, pktGetSendBuffer(), datagramLength(length));
    if (n >= 0) return end(context, n);
    const int code = osSocketLastError();
    if (code == kSocketErrWouldBlock) return end(context, 0);
    if (sockIsDisconnectError(code)) return end(context, -1);
    if (code == kSocketErrNoBuffers) g_sendBuffersExhausted.store(1);
    else consolePrintf("Unexpected send error %i\n", code);
    return end(context, 0);
}

int sockAsyncRecvFrom(int length, void* buffer, AsyncOpContext* context, SocketHandle socket,
                      SocketAddress* from, int* fromLength) {
    begin(context, kAsyncOpReceive);
    // Cleared first, so that a call which receives nothing cannot leave the sender of an earlier
    // datagram in place.
    if (from) std::memset(from, 0, sizeof(*from));
    if (fromLength) *fromLength = int(sizeof(SocketAddress));
    if (length <= 0) return end(context, 0);
    const int n = osSocketReceiveFrom(socket, buffer, length, from);
    // Unlike in sockAsyncRecv, 0 is no close here: it is an empty datagram, which the caller
    // cannot tell from none waiting.
    if (n >= 0) return end(context, n);
    const int code = osSocketLastError();
    if (code == kSocketErrWouldBlock) return end(context, 0);
    // A datagram longer than the buffer lands here too, because sockIsDisconnectError also accepts
    // that code: -1 does not prove that the peer is gone.
    if (sockIsDisconnectError(code)) return end(context, -1);
    winErrorPrintf(code, "WSARecvFrom", __FILE__, __LINE__);
    return end(context, 0);
}

int sockSendTo(SocketHandle socket, int length, const SocketAddress* to) {
    return osSocketSendTo(socket, pktGetSendBuffer(), datagramLength(length), to);
}

int sockAsyncSendBuffersExhausted() { return g_sendBuffersExhausted.load(); }

void sockAsyncClearSendBuffersExhausted() { g_sendBuffersExhausted.store(0); }

void socketSetBufferSize(SocketHandle socket, int which, int size) {
    const struct {
        int bit;
        SocketBuffer buffer;
    } chosen[] = {{kSocketBufferSendBit, SocketBuffer::Send}, {kSocketBufferReceiveBit, SocketBuffer::Receive}};
    // For a size of 65536, reading back 65536 or 131072 is accepted. The doubling is done in 64
    // bits because twice a large int would overflow.
    for (const auto& c : chosen) {
        if (!(which & c.bit)) continue;
        int actual = 0;
        // A failure ends the call, so when both bits are set and the send buffer fails, the
        // receive buffer is not tried.
        if (!osSocketSetBufferSize(socket, c.buffer, size) || !osSocketBufferSize(socket, c.buffer, &actual)) {
            consolePrintf("Socket error: ");
            winErrorPrintf(osSocketLastError(), "socketSetBufferSize", __FILE__, __LINE__);
            return;
        }
        // Linux books the kernel's overhead into the size and reports twice what it was asked.
        if (actual != size && int64_t(actual) != 2 * int64_t(size))
            consolePrintf("Error calling setsockopt, ending socket buffer size is not what we told it! (%d!=%d)\n",
                          actual, size);
    }
}

void lnkAddToFdSets(SocketSet* readSet, SocketSet* writeSet, SocketSet* errorSet, const NetLink* link) {
    if (!link || link->socket <= 0) return;
    if (readSet) osSocketSetAdd(readSet, link->socket);
    if (writeSet && link->writeReadyCallback) osSocketSetAdd(writeSet, link->socket);
    if (errorSet) osSocketSetAdd(errorSet, link->socket);
}

const char* lnkTcpStateName(const NetLink* link) {
    if (!link || link->tcpReadState < 0 || link->tcpReadState >= kTcpStateCount) return "bad string";
    return kTcpStateNames[link->tcpReadState];
}

void lnkPrintTcpState(const NetLink* link) { consolePrintf("In %s state\n", lnkTcpStateName(link)); }
