// The link record: one connection to a peer over TCP or UDP, with its type, socket and flag
// bits. The packet layer and the socket helpers read the fields declared here; the link layer
// owns the record and its life and keeps the rest of a link's state beside them.
#pragma once

#include "platform/socket.h"

#include <cstdint>

inline constexpr int kNetLinkTypeNone = 0;
inline constexpr int kNetLinkTypeTcp = 1;
inline constexpr int kNetLinkTypeUdp = 2;

inline constexpr int kNetLinkIoSynchronous = 1;   // sockets polled
inline constexpr int kNetLinkIoAsynchronous = 2;  // served by the network pass's completions

// Link flags.
inline constexpr uint32_t kLinkFlagSimulate = 0x1;
inline constexpr uint32_t kLinkFlagThrottle = 0x2;
inline constexpr uint32_t kLinkFlagRetransmit = 0x4;
inline constexpr uint32_t kLinkFlagNeverRetransmit = 0x8;
inline constexpr uint32_t kLinkFlagConnected = 0x10;
inline constexpr uint32_t kLinkFlagConnecting = 0x20;
inline constexpr uint32_t kLinkFlagConnectSent = 0x40;
inline constexpr uint32_t kLinkFlagDisconnected = 0x80;
inline constexpr uint32_t kLinkFlagUnresponsive = 0x100;
inline constexpr uint32_t kLinkFlagReleasable = 0x200;      // 0x400: link-list bookkeeping too
inline constexpr uint32_t kLinkFlagOnFlushList = 0x800;
inline constexpr uint32_t kLinkFlagAsyncSendPending = 0x1000;
inline constexpr uint32_t kLinkFlagNeverHoldBack = 0x2000;
inline constexpr uint32_t kLinkFlagCompressionAllowed = 0x4000;
inline constexpr uint32_t kLinkFlagCompressPackets = 0x8000;   // new packets byte-aligned and compressed
inline constexpr uint32_t kLinkFlagOrderedBits = 0x10000;      // ordering carried in datagram headers
inline constexpr uint32_t kLinkFlagOrderedPackets = 0x20000;   // new packets ordered (and reliable)
inline constexpr uint32_t kLinkFlagSequenceRequester = 0x40000;
inline constexpr uint32_t kLinkFlagSequenceResponder = 0x80000;
inline constexpr uint32_t kLinkFlagNewControlNumbering = 0x100000;

// States of a TCP link's partly read datagram (the read state machine is the link layer's).
inline constexpr int kLinkTcpStateNone = 0;
inline constexpr int kLinkTcpStateWaiting = 1;
inline constexpr int kLinkTcpStateExtractHeader = 2;
inline constexpr int kLinkTcpStateCompleteExtractHeader = 3;
inline constexpr int kLinkTcpStateExtractBody = 4;
inline constexpr int kLinkTcpStateCompleteExtractBody = 5;

struct NetLink;
// Called when the send queue has room again and, on polled links, when the socket is writable.
using NetLinkWriteReadyCallback = void (*)(NetLink* link);

struct NetLink {
    int type;                  // kNetLinkType*
    int ioMode;                // kNetLinkIo*
    SocketHandle socket;       // 0 while closed
    int tcpReadState;          // kLinkTcpState*
    uint32_t flags;            // kLinkFlag*
    int protocolVersion;       // 0..5
    NetLinkWriteReadyCallback writeReadyCallback;
};
