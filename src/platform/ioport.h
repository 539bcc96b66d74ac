// The network pass's completion queue: sockets armed under a key report that they are ready,
// and any thread may post completions of its own to wake the pass.
//
// A socket reports once per arming (one-shot), as an overlapped read completes once per read:
// its owner reads what is there without blocking and arms it again, which is when it would
// have started its next read.
#pragma once

#include "platform/socket.h"

#include <cstdint>

struct IoPort;

inline constexpr int kIoPortWaitForever = -1;

// What a socket reported (bits of IoCompletion::events).
inline constexpr uint32_t kIoPortReadable = 0x1;
inline constexpr uint32_t kIoPortHangup = 0x2;   // the peer closed or the socket failed

struct IoCompletion {
    uint32_t key;      // the socket's key, or the key posted
    uint32_t bytes;    // the byte count posted; 0 for a socket's report
    void* context;     // the context posted (may be null); null for a socket's report
    uint32_t events;   // kIoPort* for a socket's report; 0 for a posted completion
};

IoPort* ioPortCreate();
// Sockets still associated stay open; posted completions are dropped.
void ioPortDestroy(IoPort* port);
// Adds the socket under key, not yet armed. False when it cannot be watched (or is already).
bool ioPortAssociate(IoPort* port, SocketHandle socket, uint32_t key);
// Asks for one report when the socket is readable (at once when it is readable now).
bool ioPortArm(IoPort* port, SocketHandle socket, uint32_t key);
// Before the socket is closed: no further reports for it.
void ioPortDissociate(IoPort* port, SocketHandle socket);
// Any thread: queues a completion, which the next wait returns before any socket report.
bool ioPortPost(IoPort* port, uint32_t key, uint32_t bytes, void* context);
// One completion, waiting at most timeoutMs (kIoPortWaitForever: no limit; 0: no wait).
// False when none came in time.
bool ioPortWait(IoPort* port, IoCompletion* completion, int timeoutMs);
