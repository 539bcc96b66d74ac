// The link record: one connection to a peer over TCP or UDP, with its type, socket and flag
// bits. The packet layer and the socket helpers read the fields declared here; the link layer
// owns the record and its life and keeps the rest of a link's state beside them.
#pragma once

#include "platform/socket.h"
#include "system/blowfish.h"
#include "system/ratemeter.h"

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
struct NetLinkList;
struct Packet;
struct Queue;
struct SimpleSet;
struct BitStream;
struct z_stream_s;
struct LnkUdpStage;

// Called when the send queue has room again and, on polled links, when the socket is writable.
using NetLinkWriteReadyCallback = void (*)(NetLink* link);
// Told about every datagram sent: its length on the wire and whether the send worked.
using NetLinkSendHook = void (*)(NetLink* link, Packet* packet, int length, int success);
// An application message: positive handled, 0 not handled, negative failed; see
// kLinkHandler* for the two results that change who owns the packet.
using NetLinkHandler = int (*)(Packet* packet, int command, NetLink* link);
// Progress of a blocking connect: the seconds left (or the elapsed seconds without a time-out).
using NetConnectProgress = void (*)(NetLink* link, float seconds);

inline constexpr int kLinkHandlerStop = -2;              // the handler took the packet; stop now
inline constexpr int kLinkHandlerKept = 0x7FFFFFFF;      // the handler keeps the packet; go on

inline constexpr int kLinkSendQueueLimit = 16384;
inline constexpr int kLinkQueueFirstSlots = 128;
inline constexpr int kLinkResendQueueMax = 16384;
inline constexpr int kLinkReceivedIdSlots = 16384;
inline constexpr int kLinkMaxPendingAcks = 127;
inline constexpr int kLinkAckHistorySize = 128;
inline constexpr int kLinkSocketBufferStart = 8192;
inline constexpr int kLinkSocketBufferMax = 262144;
inline constexpr int kLinkKeyBits = 512;
// Below the maximum packet size: room for the datagram header (typed packets: its typed form).
inline constexpr int kLinkSplitReserve = 36;
inline constexpr int kLinkSplitReserveTyped = 200;
// Retransmission waits, milliseconds.
inline constexpr int kLinkRetransmitMinMs = 250;
inline constexpr int kLinkRetransmitMaxMs = 5000;
// Wire and IP overheads counted with every datagram sent and received.
inline constexpr int kLinkSentOverheadBytes = 28;
inline constexpr int kLinkReceivedOverheadBytes = 36;
// A UDP link silent this long, with a packet awaiting acknowledgement this long, is dropped.
inline constexpr uint32_t kLinkUnresponsiveSilentSeconds = 60;
inline constexpr uint32_t kLinkUnresponsiveAwaitSeconds = 299;
// The throttle of links made by link lists, bytes per second.
inline constexpr int kLinkThrottleMinimum = 2560;
inline constexpr int kLinkThrottleRate = 655360;
inline constexpr int kLinkThrottleMaximum = 1310720;
// Connect attempts lost before the offered version drops by one.
inline constexpr int kLinkConnectAttemptsBeforeDowngrade = 5;
inline constexpr int kLinkHostNameMax = 127;

// Control commands.
enum NetLinkControl : int {
    kLinkCmdIdle = 0,
    kLinkCmdConnect = 1,
    kLinkCmdKeyOffer = 2,
    kLinkCmdKeyAnswer = 3,
    kLinkCmdConnected = 4,
    kLinkCmdDisconnect = 5,
    kLinkCmdDisconnectAnswer = 6,
    kLinkCmdSocketBufferSize = 7,
};
// Application commands on old-numbering links are written this far above their value.
inline constexpr int kLinkOldCommandOffset = 5;

// lnkReportError kinds.
enum NetLinkErrorKind : int {
    kLinkErrChecksum = 0,
    kLinkErrHeaderSize = 1,
    kLinkErrTooLarge = 2,
    kLinkErrBadData = 3,
    kLinkErrKinds = 4,
};

// netLinkSetSocketBuffers' which.
inline constexpr int kLinkBufferSend = 1;
inline constexpr int kLinkBufferReceive = 2;
inline constexpr int kLinkBufferBoth = 3;

struct NetLink {
    int type;                  // kNetLinkType*
    int ioMode;                // kNetLinkIo*
    SocketHandle socket;       // 0 while closed
    int tcpReadState;          // kLinkTcpState*
    uint32_t flags;            // kLinkFlag*
    int protocolVersion;       // 0..5
    NetLinkWriteReadyCallback writeReadyCallback;

    uint32_t linkId;
    SocketAddress address;     // the peer
    uint32_t lastSendTicks;
    uint32_t lastSendSeconds;
    uint32_t lastReceiveSeconds;  // 0 until something arrived
    int reliablePacketsQueued;
    int64_t bytesQueued;
    float compressionRatio;
    int idlePacketsReceived;
    uint32_t siblingGroupCounter;
    uint32_t lastAssignedId;
    uint32_t highestAckedId;
    uint32_t orderedCounter;

    // TCP: the datagram being read from the stream.
    Packet* tcpPartial;
    uint32_t tcpBytesRead;
    uint32_t tcpExpectedLength;
    // TCP: the rest of a datagram the socket took only in part, sent before anything else.
    uint8_t tcpSendRest[1472];
    uint32_t tcpSendRestOffset;
    uint32_t tcpSendRestLength;

    uint64_t bytesReceived;
    uint64_t packetsReceived;
    uint64_t bytesSent;
    uint64_t packetsSent;

    Queue* resendQueue;        // made on first use
    Queue* sendQueue;
    Queue* receiveQueue;
    int sendQueueCount;        // packets queued, split pieces counting once
    int sendQueueLimit;        // 0: no limit
    int sendQueueOverflowed;

    Packet** ready;            // received, to be handed out lowest id first
    int readyUnsorted;         // packets joined the ready array since it was last sorted
    Packet** awaiting;         // sent reliable packets awaiting acknowledgement (slots may be null)
    Packet*** siblingGroups;   // pieces of split messages, one array per group
    uint32_t lastGroupExpirySeconds;
    SimpleSet* receivedIds;    // slot = id mod 16,384: duplicates and late packets
    Packet** heldBack;         // arrived while the owner waited for another command
    Packet** orderedWaiting;   // sorted by ordered id
    uint32_t lastReleasedOrderedId;
    uint32_t lastDeliveredId;

    // Message sequence words.
    uint32_t ownRequest;
    uint32_t lastReceivedRequest;
    uint32_t echoValue;
    uint32_t lastReceivedEcho;

    uint32_t lastControlPacketId;
    uint32_t lastAppPacketId;

    // Simulated network conditions (flag kLinkFlagSimulate).
    int simLagMs;
    int simLagVarianceMs;
    int simLossPercent;
    int simReorder;

    // Throttle (flag kLinkFlagThrottle), bytes and bytes per second.
    int throttleMinimum;
    int throttleMaximum;
    int throttleRate;
    int64_t throttleBudget;
    uint32_t throttleRateChangeId;  // last assigned id at the last rate change

    uint32_t pendingAcks[kLinkMaxPendingAcks];
    int pendingAckCount;
    uint32_t ackHistory[kLinkAckHistorySize];
    int ackHistoryNext;

    RateMeter sentMeter;
    RateMeter receivedMeter;
    PingHistory pingHistory;
    SentTimeTable sentTimes;
    uint32_t duplicates;
    uint32_t outOfOrderDeliveries;
    uint32_t orderedStalls;
    uint32_t retransmissions;
    uint32_t batchStops;

    NetLinkList* owner;        // the link list that made the link; null for client links
    NetLinkSendHook sendHook;
    uint32_t peerConnectId;
    uint8_t acceptedConnect;   // a connect command arrived: this is the accepting side

    uint8_t encryptOutgoing;
    uint8_t decryptIncoming;
    uint8_t encryptionAgreed;
    uint8_t exemptFromUnresponsive;
    uint8_t dhPrivate[64];
    uint8_t dhPublic[64];
    uint8_t dhShared[64];
    BlowfishKey blowfish;

    int socketSendSize;
    int socketReceiveSize;
    int socketSendMax;
    int socketReceiveMax;
    uint32_t lastBufferGrowthTicks;

    // Datagrams of a client UDP link's socket that the system handed over joined and that are
    // not taken yet (a link list keeps its own for the shared socket); made on first use.
    LnkUdpStage* udpStage;

    z_stream_s* deflater;      // persistent streams, made on first use
    z_stream_s* inflater;

    int64_t connectStartTicks; // of a non-blocking connect (the tick clock's full count)
    float connectTimeoutSeconds;
};

// ==== Links and control commands

NetLink* netLinkAlloc();
// netLinkClear, then frees the record.
void netLinkFree(NetLink* link);
// Empty queues and tables, a new link id, version 0, socket buffers at their start sizes.
void netLinkInitQueues(NetLink* link);
// Closes the socket (not a server-side UDP link's: it is the list's), frees every packet the
// link holds, zeroes the record and flags it disconnected.
void netLinkClear(NetLink* link);

// The version's flags (see netLinkApplyVersion), after flushing a live link.
void netLinkSetProtocolVersion(NetLink* link, int version);

// Blocking connect with the handshake: 1 connected, 0 failed or timed out (0: no time-out).
// With pumpMessages the window's message queue is looked at between tries and rounds (through
// the hook the shell installs), so the desktop keeps hearing from the window meanwhile.
int netConnect(NetLink* link, const char* host, int port, int transport, float timeoutSeconds,
               NetConnectProgress progress, int pumpMessages);
// Whether a window message waits, without taking it; the shell installs it (unset: nothing).
void netSetMessagePeekHook(bool (*peekWindowMessage)());
int netConnectSimple(NetLink* link, const char* host, int port, int transport, float timeoutSeconds);
// TCP only: 1 started. Poll: 1 connected, 0 in progress, -1 failed.
int netConnectAsync(NetLink* link, const char* host, int port, int transport, float timeoutSeconds);
int netConnectAsyncPoll(NetLink* link);
void netConnectAsyncCancel(NetLink* link);
// Opens the socket to host:port (TCP: connected, non-blocking, no delay; UDP: non-blocking on
// a port of the system's choice, the peer's address stored) and inits the queues. A link
// without owner drops every datagram that does not come from its peer.
int netLinkOpenSocket(int port, const char* host, NetLink* link, int tcp);

// Receives what the socket holds and dispatches it: see lnkProcessPackets; -2 when the link
// was lost.
int lnkReceiveAndDispatch(NetLink* link, int waitCommand, int waitForControl, NetLinkHandler handler);
int lnkReceiveAndDispatchFor(int waitCommand, NetLinkHandler handler, NetLink* link);
// Dispatches for up to ms milliseconds, waiting on the socket in between.
int netLinkMonitor(NetLink* link, int waitCommand, NetLinkHandler handler, int milliseconds);
// 1 the awaited command arrived, 0 otherwise, -1 a handler failed.
int lnkProcessPackets(NetLink* link, int waitCommand, int waitForControl, NetLinkHandler handler);
// 0 to stop processing, else 1.
int netLinkHandleControlCmd(Packet* packet, int id, NetLink* link);
void netLinkSendKeyExchange(int command, NetLink* link, int encrypt);

void netLinkSendIdle(NetLink* link, int sleep, float intervalSeconds, uint32_t nowTicks);
void netLinkSendIdleSleep(NetLink* link, float intervalSeconds);
void netLinkSendAckPacket(NetLink* link);
void netSendDisconnect(NetLink* link, float timeoutSeconds);
void netLinkRefuse(NetLink* link);

void lnkHoldBack(NetLink* link, Packet* packet);
Packet* lnkTakeHeldBack(NetLink* link);

void netLinkSetSocketBuffers(NetLink* link, int which, int size);
void netLinkSetMaxSocketBuffers(NetLink* link, int which, int size);
void lnkPrintAwaitingIds(Packet** awaiting);

// Writes the message command as the link's numbering wants it, then the sequence words.
void pktSendCmd(NetLink* link, Packet* packet, int command);
Packet* pktCreateEx(NetLink* link, int command);
Packet* pktCreateControlCmd(NetLink* link, int id);

// Drops a link: the owner's hook (when installed and the link has an owner) is told first,
// then the link is no longer connected and is flagged disconnected, and the disconnected hook
// is told, whether the link has an owner or not.
void lnkFlagDisconnected(NetLink* link);

// ==== Reliable delivery

// The link takes the packet in every case and clears the caller's pointer. 1 queued (a split
// message: every piece of it), 0 refused or dropped.
int pktSend(Packet** packet, NetLink* link);
int lnkQueueForSend(NetLink* link, Packet** packet, int isSiblingPiece);
void lnkBatchSend(NetLink* link);
void lnkFlush(NetLink* link);
void lnkFlushIfReady(NetLink* link);
void lnkFlushAll();
void lnkAddToFlushList(NetLink* link);
void lnkRemoveFromFlushList(NetLink* link);
int lnkHasQueuedPackets(NetLink* link);
// 1 sent, 0 not now (lag, throttle, a full socket or a failure). A TCP socket that takes a
// frame only in part keeps its rest in the link, sent before anything else; so nothing is
// ever handed to an asynchronous send (2) and flag kLinkFlagAsyncSendPending stays clear.
int pktSendRaw(Packet* packet, NetLink* link);
void pktWriteHeader(Packet* packet, NetLink* link, BitStream* stream);
// The acknowledgements of ids (ascending, distinct): count, first id, gaps; answers how many
// it wrote, stopping where the datagram would reach byteBudget.
int pktWriteAcks(BitStream* stream, const uint32_t* ids, int count, int* lastIndex, int byteBudget, int typed);

int lnkRetransmit(NetLink* link);
// Ticks to wait before resending.
uint32_t lnkRetransmitTimeout(int averagePingMs, int retransmitCount, int older);
int lnkHasStalePacket(NetLink* link);
void lnkGrowSocketBuffers(NetLink* link);

void lnkReceivePackets(NetLink* link);
// A datagram into a new packet: bytes, 0 nothing waiting, -1 error (the link is gone), -2 a
// bad datagram (reported and dropped; more may wait).
int lnkReceiveUdp(Packet** packet, SocketHandle socket, SocketAddress* from);
// lnkReceiveUdp through *stage, made on first use and kept by the socket's owner: the socket
// is asked to hand over datagrams that arrived back to back as one buffer, and each call takes
// the next datagram from it. Such a socket is read only through its stage from then on.
int lnkReceiveUdpStaged(Packet** packet, SocketHandle socket, SocketAddress* from, LnkUdpStage** stage);
// With the socket: datagrams not taken yet are dropped.
void lnkUdpStageFree(LnkUdpStage** stage);
// 1 a datagram complete in *packet, 0 not yet (or the link was dropped).
int lnkReceiveTcp(Packet** packet, NetLink* link);
// For links the master list's pass serves: files every complete datagram the socket holds
// while the receive queue has room (a bad checksum drops the link); answers how many. The
// bytes the pass saw arrive are only traced: the client's sockets are polled, so the reader
// takes them from the socket itself.
int lnkReadTCPAsyncStart(int bytesJustRead, NetLink* link);
// Accepts bytes already received into packet's buffer as a datagram (the size rule): 1, or 0
// (reported as kind 1).
int lnkReceiveUdpAsync(Packet* packet, int bytes, const SocketAddress* from);

int lnkCheckDatagram(Packet* packet, NetLink* link, const SocketAddress* from);
// 1 filed; 0 refused (the caller frees the packet).
int lnkQueueReceived(NetLink* link, Packet** packet);
// Payload bytes, or -1 to drop.
int lnkParseHeader(Packet* packet, NetLink* link);
// The routing fields of a peer's datagram (link may be null), read without changing the
// datagram: the cursor is left on the payload; payload bytes, or -1 to drop. The link files
// the datagram as it came (lnkQueueReceived reads the whole header again).
int lnkParseFirstHeader(Packet* packet, NetLink* link);
int lnkHandleAck(uint32_t id, NetLink* link, uint32_t nowTicks);
int lnkReceiveNext(NetLink* link, Packet** packet);
void lnkReportError(int kind, uint32_t address, int port);
void lnkSetSimulation(NetLink* link, int lagMs, int lagVarianceMs, int lossPercent, int reorder);
void lnkSetThrottle(NetLink* link, int minimum, int rate, int maximum);

// Debug dumps, which nothing in the normal flow calls: raw datagram bytes appended to
// "pkts.bin" in the network layer's log folder (opened once), and one packet's written bytes to
// a file of that folder. A name that is not a plain file name is refused (0).
inline constexpr const char kPktDumpFileName[] = "pkts.bin";
void pktDumpSent(const uint8_t* bytes, int length);
void pktDumpReceived(const uint8_t* bytes, int length);
int pktDumpOne(const Packet* packet, const char* fileName);

// The port of an address, in host order.
inline int netPortOf(const SocketAddress* address) {
    return int(((address->port & 0xFF) << 8) | (address->port >> 8));
}

// The datagram length on the wire for a bit length: whole 8-byte blocks from byte 4 on.
inline uint32_t lnkDatagramLength(uint32_t bitLength) {
    const uint32_t bytes = (bitLength + 7) / 8;
    return 4 + ((bytes + 3) & ~7u);
}
