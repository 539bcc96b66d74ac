// Socket operations the links start for reads and writes, socket buffer sizes, and the socket
// sets that polled links wait on.
//
// The client polls its links, so an operation is one non-blocking call: one that completes at
// once reports its bytes in the call and in its context, and one that would block reports
// "pending" (0) and is simply started again on a later pass. Nothing stays in flight after a
// call returns, so a context is never busy between calls.
#pragma once

#include "platform/socket.h"

#include <cstdint>

struct NetLink;

inline constexpr int kAsyncOpSend = 1;
inline constexpr int kAsyncOpReceive = 2;
inline constexpr int kAsyncOpProcessLink = 3;
inline constexpr int kAsyncOpPoolChunk = 1024;
inline constexpr int kAsyncOpLogLevel = 3;

// Bits of socketSetBufferSize's `which`.
inline constexpr int kSocketBufferSendBit = 1;
inline constexpr int kSocketBufferReceiveBit = 2;

// One read or write of a link or a link list (from the pool "createAsyncOpContext").
struct AsyncOpContext {
    int type;                   // kAsyncOp*
    uint32_t bytesTransferred;  // of the last operation that moved data
    uint32_t time;              // scaled CPU ticks when the context was taken or reset
    uint32_t packetId;          // the packet a send carries, released when the send is done
    int busy;                   // set while an operation runs
};

AsyncOpContext* createAsyncOpContext();
void asyncOpContextFree(AsyncOpContext* context);

// A stream receive into buffer: the bytes received; 0 when nothing is there yet or the system
// has no buffers; -1 when the connection is gone (closed by the peer or a disconnect error).
// Other failures are reported and give 0.
int sockAsyncRecv(AsyncOpContext* context, SocketHandle socket, void* buffer, int length);
// Sends the first length bytes of the packet layer's datagram buffer: the bytes sent (a
// stream may take fewer than asked); 0 when the socket would block or the send failed;
// -1 when the connection is gone. Running out of buffers raises the process-wide flag below;
// other failures print "Unexpected send error %i".
int sockAsyncSend(int length, AsyncOpContext* context, SocketHandle socket);
// A datagram receive: the bytes received, 0 when none is waiting, -1 for a disconnect error
// (the sender's address is then in `from`). Other failures are reported and give 0.
int sockAsyncRecvFrom(int length, void* buffer, AsyncOpContext* context, SocketHandle socket,
                      SocketAddress* from, int* fromLength);
// sendto of the first length bytes of the datagram buffer; the bytes sent or -1.
int sockSendTo(SocketHandle socket, int length, const SocketAddress* to);
// Raised when a send found the system out of socket buffers; read and cleared by its users.
int sockAsyncSendBuffersExhausted();
void sockAsyncClearSendBuffersExhausted();

// Sets and reads back the chosen buffers (kSocketBuffer*Bit), printing a mismatch for each
// buffer whose size read back is neither the size asked for nor the twice that Linux keeps.
void socketSetBufferSize(SocketHandle socket, int which, int size);

// The link's socket into each given set (any may be null), and into the write set only when
// the link waits for writability (it has a write-ready callback).
void lnkAddToFdSets(SocketSet* readSet, SocketSet* writeSet, SocketSet* errorSet, const NetLink* link);
const char* lnkTcpStateName(const NetLink* link);
// "In <state> state" on the console.
void lnkPrintTcpState(const NetLink* link);
