// Links: opening, the connect handshake with its key agreement, control commands, idle
// packets, the receive-and-dispatch loop and disconnecting.
#include "net/netlink.h"

#include "core/earray.h"
#include "core/queue.h"
#include "core/simpleset.h"
#include "net/crypt.h"
#include "net/netlinklist.h"
#include "net/netmasterlist.h"
#include "net/netstats.h"
#include "net/packet.h"
#include "net/sock.h"
#include "net/sockasync.h"
#include "platform/thread.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <zlib.h>

#include <atomic>
#include <cstring>

namespace {

// netLinkSendIdle compares with >, so 64 owed acknowledgements force an idle packet out before the
// interval has passed, while 63 do not.
constexpr int kIdleAckThreshold = 63;
constexpr float kConnectIdleSeconds = 10.0f;
constexpr int kLinkLogLevel = 3;

// Pre-incremented in netLinkInitQueues, so the first link gets id 1. Atomic, so links initialised
// on different threads don't draw the same value.
std::atomic<uint32_t> g_linkIdCounter{0};
// The tick count is cut to 32 bits and wraps, so use it only through unsigned differences: from
// 0xFFFFFFFB to 5 is still 10 ticks. Waits measured with secondsSince keep the full 64 bits.
uint32_t nowTicks() { return uint32_t(timerCpuTicksScaled64()); }

uint32_t lnkIdHash(uint32_t id) { return id; }

void freePacketArray(Packet*** array) {
    for (int i = 0; i < eaSize(array); ++i) pktFreeTraced((*array)[i], __FILE__, __LINE__);
    eaDestroy(array);
}

void freePacketQueue(Queue* queue) {
    while (queueGetCount(queue) > 0) pktFreeTraced(static_cast<Packet*>(queuePop(queue)), __FILE__, __LINE__);
    destroyQueue(queue);
}

double secondsSince(int64_t startTicks) { return timerTicksToSeconds(timerCpuTicks64() - startTicks); }

// Writes the command, a tick value and the offered version in the order the kLinkCmdConnect case
// reads them. The flush puts the packet out before the caller applies the version's settings to
// the link.
void sendConnect(NetLink* link, int version) {
    Packet* packet = pktCreateControlCmd(link, kLinkCmdConnect);
    packet->flags |= kPacketFlagReliable;
    pktSendBitsPackRaw(packet, 1, nowTicks());
    pktSendBitsPackRaw(packet, 1, uint32_t(version));
    pktSend(&packet, link);
    lnkFlush(link);
}

// The handshake's key: the MD5 of the agreed value keys the link's cipher. False when the
// peer's public value is refused.
bool agreeKey(NetLink* link, Packet* packet) {
    uint8_t peerPublic[kCryptDhValueBytes];
    // Marked before the read so that the peer's value is already covered when its bits are taken
    // out.
    pktSetSensitive(packet, 1);
    pktGetBitsArray(packet, kLinkKeyBits, peerPublic);
    // A packet too short for the whole value only shows up in the error flags after the read, so
    // they are tested before peerPublic is used.
    if (packet->stream.errorFlags) return false;
    if (!cryptDhAgree(link->dhShared, link->dhPrivate, peerPublic)) return false;
    uint8_t digest[kCryptMD5Bytes];
    cryptMD5Init();
    cryptMD5Update(link->dhShared, sizeof(link->dhShared));
    cryptMD5Final(digest);
    uint32_t words[4];
    std::memcpy(words, digest, sizeof(words));
    blowfishInitKey16(&link->blowfish, words);
    // Only the receiving half is switched on here. encryptOutgoing waits until the link is marked
    // connected, in the kLinkCmdKeyAnswer or kLinkCmdConnected case.
    link->decryptIncoming = 1;
    return true;
}

}  // namespace


// Only marks the link: socket, queues and packets stay until netLinkClear. The owner is told
// first, while the connected flag still has its old value, so keep that order. Null is accepted.
void lnkFlagDisconnected(NetLink* link) {
    if (!link) return;
    if (link->owner) linkListOwnerDropped(link);
    link->flags &= ~kLinkFlagConnected;
    link->flags |= kLinkFlagDisconnected;
    // The master list's pass looks for such links.
    netMasterListSetDisconnected();
}

// ---- life of a link

NetLink* netLinkAlloc() { return new NetLink{}; }

void netLinkFree(NetLink* link) {
    if (!link) return;
    netLinkClear(link);
    delete link;
}

// Overwrites the queue, array and set pointers without freeing what they held, so the link must
// have been cleared beforehand. It also resets the buffer sizes and their maxima, the version and
// the format flags, and gives the link a new id.
void netLinkInitQueues(NetLink* link) {
    link->receiveQueue = createQueue();
    queueInitCapacity(link->receiveQueue, kLinkQueueFirstSlots);
    link->sendQueue = createQueue();
    queueInitCapacity(link->sendQueue, kLinkQueueFirstSlots);
    link->reliablePacketsQueued = 0;
    link->bytesQueued = 0;
    link->sendQueueCount = 0;
    link->sendQueueLimit = kLinkSendQueueLimit;
    eaCreateWithCapacity(&link->awaiting, kLinkQueueFirstSlots);
    link->receivedIds = simpleSetCreate();
    simpleSetInit(link->receivedIds);
    link->receivedIds->hash = lnkIdHash;
    link->flags &= ~(kLinkFlagCompressionAllowed | kLinkFlagCompressPackets | kLinkFlagOrderedBits |
                     kLinkFlagOrderedPackets);
    link->socketSendSize = link->socketReceiveSize = kLinkSocketBufferStart;
    link->socketSendMax = link->socketReceiveMax = kLinkSocketBufferMax;
    link->protocolVersion = 0;
    link->linkId = ++g_linkIdCounter;
}

// Releases all the link holds and resets the record, but not the NetLink allocation itself, so the
// same object can be opened again. Settings stored in the link are lost too; a caller that needs
// one must save it, as netConnect does with the retransmit flag.
void netLinkClear(NetLink* link) {
    // Done first, while the record is still intact, so the flush list does not keep a link whose
    // queues are about to go.
    lnkRemoveFromFlushList(link);
    // A UDP link with an owner does not close its socket, because the socket is not its own to
    // close. A TCP link closes its socket with or without an owner.
    if (link->socket > 0 && (link->type == kNetLinkTypeTcp || (link->type == kNetLinkTypeUdp && !link->owner)))
        osSocketClose(link->socket);
    freePacketQueue(link->receiveQueue);
    if (link->resendQueue) {
        // Its packets are the awaiting ones, freed below.
        while (queueGetCount(link->resendQueue) > 0)
            if (auto* p = static_cast<Packet*>(queuePop(link->resendQueue))) p->flags &= ~kPacketFlagInResendQueue;
        destroyQueue(link->resendQueue);
    }
    freePacketArray(&link->awaiting);
    freePacketQueue(link->sendQueue);
    freePacketArray(&link->ready);
    freePacketArray(&link->heldBack);
    freePacketArray(&link->orderedWaiting);
    simpleSetDestroy(link->receivedIds);
    for (int g = 0; g < eaSize(&link->siblingGroups); ++g) freePacketArray(&link->siblingGroups[g]);
    eaDestroy(&link->siblingGroups);
    if (link->tcpPartial) pktFreeTraced(link->tcpPartial, __FILE__, __LINE__);
    // deflateEnd releases zlib's internal state but not the stream struct, so the delete is needed
    // as well. The inflater below follows the same pattern.
    if (link->deflater) {
        deflateEnd(link->deflater);
        delete link->deflater;
    }
    if (link->inflater) {
        inflateEnd(link->inflater);
        delete link->inflater;
    }
    lnkUdpStageFree(&link->udpStage);
    netLogPrintf(kLinkLogLevel, "Cleared link\n");
    // The key material goes with the rest of the record.
    *link = NetLink{};
    // A cleared link counts as disconnected, and lnkReceiveAndDispatch answers -2 for it. Code
    // that reopens the link has to drop this flag first, as netConnect and netConnectAsync do.
    link->flags = kLinkFlagDisconnected;
    netMasterListSetDisconnected();
}

// Packets already queued were built under the old settings, so they are flushed before the new
// version is applied. The flush is skipped when the link is disconnected, has no socket or has an
// asynchronous send pending.
void netLinkSetProtocolVersion(NetLink* link, int version) {
    if (!(link->flags & kLinkFlagDisconnected) && link->socket > 0 && !(link->flags & kLinkFlagAsyncSendPending))
        lnkFlush(link);
    netLinkApplyVersion(link, version);
}

// ---- commands

void pktSendCmd(NetLink* link, Packet* packet, int command) {
    // Under the old numbering, control and application commands share one number range, so
    // application commands are shifted up by kLinkOldCommandOffset; lnkProcessPackets subtracts it
    // again. Under the new numbering the command goes out unshifted.
    const bool newNumbering = (link->flags & kLinkFlagNewControlNumbering) != 0;
    pktSendBitsPackRaw(packet, 1, uint32_t(newNumbering ? command : command + kLinkOldCommandOffset));
    // Commands 0 and 1 carry no sequence words, even on a link with a sequence flag.
    if (command < 2) return;
    if (link->flags & kLinkFlagSequenceRequester) {
        // Zero stands for "no request" in the sequence words, so the counter skips it when it
        // wraps: 0xFFFFFFFF is followed by 1.
        if (++link->ownRequest == 0) link->ownRequest = 1;
        pktSendBitsRaw(packet, 32, link->ownRequest);
        pktSendBitsRaw(packet, 32, link->echoValue);
    } else if (link->flags & kLinkFlagSequenceResponder) {
        // The responder returns the request number it last received, then zeroes it, so only the
        // first packet after a request answers it. If request 5 came in, the next command carries
        // 5 and the one after that 0; the requester matches the 5 against its ownRequest.
        pktSendBitsRaw(packet, 32, link->lastReceivedRequest);
        pktSendBitsRaw(packet, 32, link->echoValue);
        link->lastReceivedRequest = 0;
    }
}

// The command number, and the sequence words if the link uses them, must be the first bits in the
// packet, because lnkProcessPackets reads them before a handler sees the payload.
Packet* pktCreateEx(NetLink* link, int command) {
    Packet* packet = pktCreate("pktCreateEx", __LINE__);
    packet->link = link;
    pktApplyLinkOptions(link, packet);
    pktSendCmd(link, packet, command);
    return packet;
}

Packet* pktCreateControlCmd(NetLink* link, int id) {
    Packet* packet = pktCreate("pktCreateControlCmd", __LINE__);
    packet->link = link;
    pktApplyLinkOptions(link, packet);
    if (id == kLinkCmdConnect) {
        // Connect is written the same way under both numberings, since the two ends have not
        // settled on one yet. lnkProcessPackets accepts this bare form in either mode.
        pktSendBitsPackRaw(packet, 1, kLinkCmdConnect);
    } else if (link->flags & kLinkFlagNewControlNumbering) {
        // A leading 0 announces a control command and the id follows. Idle leaves the id out: the
        // receiver finds the packet at its end after the 0 and takes that as idle, which keeps the
        // most frequent packet short.
        pktSendBitsPackRaw(packet, 1, 0);
        if (id != kLinkCmdIdle) pktSendBitsPackRaw(packet, 1, uint32_t(id));
    } else {
        // The old numbering has no room for ids above kLinkCmdDisconnectAnswer; the receiver would
        // read them as something else. The packet goes out as idle instead, so the caller still
        // gets a valid packet.
        if (id > kLinkCmdDisconnectAnswer) {
            consolePrintf("Attempt to send a new control command to an old client!  Bad!  Sending idle instead\n");
            id = kLinkCmdIdle;
        }
        pktSendBitsPackRaw(packet, 1, uint32_t(id));
    }
    return packet;
}

void netLinkSendKeyExchange(int command, NetLink* link, int encrypt) {
    Packet* packet = pktCreateControlCmd(link, command);
    // Key material stays out of the field traces.
    pktSetSensitive(packet, 1);
    if (encrypt) {
        pktSendBitsPackRaw(packet, 1, 1);
        // Each call replaces both halves of the link's key pair, so a shared value can only be
        // worked out with the pair sent last. Pairs are drawn until the public value does not
        // begin with a zero byte.
        do {
            cryptDhGenerateKeyPair(link->dhPrivate, link->dhPublic);
        } while (link->dhPublic[0] == 0);
        pktSendBitsArrayRaw(packet, kLinkKeyBits, link->dhPublic);
    } else {
        pktSendBitsPackRaw(packet, 1, 0);
    }
    // Only queued here. During the handshake it is the flush at the end of lnkProcessPackets that
    // sends it.
    pktSend(&packet, link);
}

// Returns 1 to let lnkProcessPackets go on and 0 to end its pass. The handshake runs: the opener
// sends connect, the accepting side replies with a key offer, the opener sends a key answer, and
// the accepting side sends connected. Each side marks itself connected at that last step.
int netLinkHandleControlCmd(Packet* packet, int id, NetLink* link) {
    switch (id) {
        case kLinkCmdIdle:
            ++link->idlePacketsReceived;
            return 1;
        case kLinkCmdConnect: {
            link->peerConnectId = pktGetBitsPack(packet, 1);
            link->acceptedConnect = 1;
            // A connect packet that ends after its first value counts as version 0. The cast can
            // turn a large value negative, for example 0xFFFFFFFF into -1, which is why the check
            // below also refuses versions under zero.
            const int version = pktEnd(packet) ? 0 : int(pktGetBitsPack(packet, 1));
            if (version > netGetVersionSetting() || version < 0) {
                netLogPrintf(kLinkLogLevel, "Attempted connect from too new of a version (%d) from %s:%d, dropping link!\n",
                             version, ipToString(link->address.address), netPortOf(&link->address));
                netLinkRefuse(link);
                return 0;
            }
            // The version is applied before the offer is built, so the offer already follows the
            // settings both ends will use. A connect repeated on a connected link starts no new
            // key exchange.
            netLinkSetProtocolVersion(link, version);
            if (!(link->flags & kLinkFlagConnected)) netLinkSendKeyExchange(kLinkCmdKeyOffer, link, link->encryptionAgreed);
            return 1;
        }
        case kLinkCmdKeyOffer:
        case kLinkCmdKeyAnswer: {
            // Keys are fixed once the link is connected: a late or repeated offer or answer is
            // ignored without ending the pass.
            if (link->flags & kLinkFlagConnected) return 1;
            // The accepting side makes the offer: one from its peer would let the peer choose
            // the clear where this side's owner asked for a cipher.
            if (id == kLinkCmdKeyOffer && link->acceptedConnect) return 1;
            const int encrypt = pktGetBitsPack(packet, 1) == 1 ? 1 : 0;
            if (packet->stream.errorFlags) return 1;
            if (id == kLinkCmdKeyOffer) {
                link->encryptionAgreed = uint8_t(encrypt);
                // Must come before agreeKey below. On the opening side this call generates
                // dhPrivate, which agreeKey combines with the peer's value; the accepting side
                // already made its pair when it sent the offer.
                netLinkSendKeyExchange(kLinkCmdKeyAnswer, link, encrypt);
            } else if (link->encryptionAgreed && !encrypt) {
                // This side asked for a cipher: a peer answering without one is refused
                // rather than run in the clear.
                netLinkRefuse(link);
                return 0;
            }
            if (encrypt && !agreeKey(link, packet)) {
                netLogPrintf(kLinkLogLevel, "Refused key from %s:%d\n", ipToString(link->address.address),
                             netPortOf(&link->address));
                netLinkRefuse(link);
                return 0;
            }
            if (id == kLinkCmdKeyAnswer) {
                // The accepting side reports success only after the key was accepted, and it turns
                // on outgoing encryption after handing over this packet.
                Packet* connected = pktCreateControlCmd(link, kLinkCmdConnected);
                pktSend(&connected, link);
                link->flags |= kLinkFlagConnected;
                link->encryptOutgoing = link->encryptionAgreed;
            }
            return 1;
        }
        case kLinkCmdConnected:
            // A peer that offered a cipher cannot switch to the clear by skipping the keys.
            if (link->encryptionAgreed && !link->decryptIncoming) {
                netLinkRefuse(link);
                return 0;
            }
            link->flags |= kLinkFlagConnected;
            link->encryptOutgoing = link->encryptionAgreed;
            return 1;
        case kLinkCmdDisconnect: {
            // The answer is flushed before the link is marked disconnected, because
            // netSendDisconnect at the other end is waiting for it.
            Packet* answer = pktCreateControlCmd(link, kLinkCmdDisconnectAnswer);
            pktSend(&answer, link);
            lnkFlush(link);
            if (link->owner) lnkFlagDisconnected(link);
            return 0;
        }
        case kLinkCmdDisconnectAnswer:
            return 1;
        case kLinkCmdSocketBufferSize: {
            const int size = int(pktGetBits(packet, 32));
            // The receive buffer only grows and stays within this side's own maximum. A value with
            // the top bit set becomes negative and fails the first comparison.
            if (!packet->stream.errorFlags && size > link->socketReceiveSize && size <= link->socketReceiveMax) {
                link->socketReceiveSize = size;
                socketSetBufferSize(link->socket, kSocketBufferReceiveBit, size);
            }
            return 1;
        }
        default:
            lnkReportError(kLinkErrBadData, link->address.address, netPortOf(&link->address));
            return 0;
    }
}

// ---- idle, disconnect

void netLinkSendIdle(NetLink* link, int sleep, float intervalSeconds, uint32_t now) {
    // An idle packet goes out only on a connected link with an empty send queue. It then needs one
    // of three reasons: more than kIdleAckThreshold acknowledgements owed, an interval of zero or
    // less, or the interval elapsed since the last send. The subtraction is unsigned, so it
    // survives a wrap of the tick value.
    if ((link->flags & kLinkFlagConnected) && queueGetCount(link->sendQueue) == 0 &&
        (link->pendingAckCount > kIdleAckThreshold || intervalSeconds <= 0 ||
         timerSecondsFromTicks(now - link->lastSendTicks) >= intervalSeconds)) {
        Packet* packet = pktCreateControlCmd(link, kLinkCmdIdle);
        // Idle packets are neither reliable nor ordered. A reliable one would itself have to be
        // acknowledged, and two quiet ends could keep answering each other.
        packet->flags &= ~(kPacketFlagReliable | kPacketFlagOrdered);
        pktSend(&packet, link);
        lnkFlush(link);
    }
    if (sleep) threadSleepMs(1);
}

void netLinkSendIdleSleep(NetLink* link, float intervalSeconds) { netLinkSendIdle(link, 1, intervalSeconds, nowTicks()); }

// Unlike netLinkSendIdle, this sends whenever an acknowledgement is owed and a socket exists,
// whatever the connected flag, the send queue or the time since the last send.
void netLinkSendAckPacket(NetLink* link) {
    if (link->pendingAckCount == 0 || link->socket <= 0) return;
    Packet* packet = pktCreateControlCmd(link, kLinkCmdIdle);
    packet->flags &= ~(kPacketFlagReliable | kPacketFlagOrdered);
    pktSend(&packet, link);
    lnkFlush(link);
}

// Sends kLinkCmdDisconnectAnswer without having been asked to disconnect. The flush precedes the
// marking so the peer gets the notice. Callers in netLinkHandleControlCmd return 0 afterwards,
// which ends the pass.
void netLinkRefuse(NetLink* link) {
    Packet* packet = pktCreateControlCmd(link, kLinkCmdDisconnectAnswer);
    pktSend(&packet, link);
    lnkFlush(link);
    if (link->owner) lnkFlagDisconnected(link);
}

void netSendDisconnect(NetLink* link, float timeoutSeconds) {
    if (link->socket <= 0) return;
    Packet* packet = pktCreateControlCmd(link, kLinkCmdDisconnect);
    pktSend(&packet, link);
    lnkFlush(link);
    const int64_t start = timerCpuTicks64();
    // Any non-zero result ends the wait: 1 when the answer arrives, -2 when the link has gone. At
    // least one pass is made even with a timeout of zero. Application packets arriving meanwhile
    // get no handler here.
    while (lnkReceiveAndDispatch(link, kLinkCmdDisconnectAnswer, 1, nullptr) == 0 &&
           secondsSince(start) < double(timeoutSeconds))
        netLinkSendIdle(link, 1, kConnectIdleSeconds, nowTicks());
    // On a -2 result lnkReceiveAndDispatch has already cleared a link that has no owner, so there
    // is nothing left to release.
    if (link->type == kNetLinkTypeNone) return;
    if (link->owner) lnkFlagDisconnected(link);
    else netLinkClear(link);
}

// ---- held-back packets

void lnkHoldBack(NetLink* link, Packet* packet) { eaPush(&link->heldBack, packet); }

// Packets are pushed at the end and taken from the front, so they come back in the order they were
// held. The caller takes over the packet; null means none is waiting.
Packet* lnkTakeHeldBack(NetLink* link) {
    if (eaSize(&link->heldBack) == 0) return nullptr;
    return eaRemove(&link->heldBack, 0);
}

// ---- sockets

void netLinkSetSocketBuffers(NetLink* link, int which, int size) {
    if (which & kLinkBufferSend) link->socketSendSize = size;
    if (which & kLinkBufferReceive) link->socketReceiveSize = size;
    if (link->socket > 0) socketSetBufferSize(link->socket, which & kLinkBufferBoth, size);
}

// Sets the ceiling only; it does not touch the socket. netLinkInitQueues writes the default
// maxima, so call this after the link has been opened.
void netLinkSetMaxSocketBuffers(NetLink* link, int which, int size) {
    if (which & kLinkBufferSend) link->socketSendMax = size;
    if (which & kLinkBufferReceive) link->socketReceiveMax = size;
}

// The parameter is a local copy of the array pointer, which lets its address be passed to eaSize.
// Empty slots are skipped.
void lnkPrintAwaitingIds(Packet** awaiting) {
    consolePrintf("Begin\n");
    for (int i = 0; i < eaSize(&awaiting); ++i)
        if (awaiting[i]) consolePrintf("ID: %i\n", int(awaiting[i]->id));
    consolePrintf("End\n");
}

// The link is written only once the socket is ready, so a failed call leaves it unchanged and
// netConnect can simply call again. The link must be cleared beforehand, because netLinkInitQueues
// overwrites its pointers.
int netLinkOpenSocket(int port, const char* host, NetLink* link, int tcp) {
    sockStart();
    const uint32_t ip = ipFromString(host);
    if (ip == 0) return 0;
    SocketAddress peer;
    sockAddrInit(&peer, ip, port);
    SocketHandle socket;
    if (tcp) {
        socket = osSocketOpenStream();
        if (socket == kSocketInvalid) return 0;
        // The socket becomes non-blocking only after the connect, so the connect itself blocks and
        // netConnect's timeout is not looked at until it returns.
        if (!osSocketConnect(socket, &peer) || !sockSetNonBlocking(socket) || !sockSetNoDelay(socket)) {
            osSocketClose(socket);
            return 0;
        }
    } else {
        socket = osSocketOpenDatagram();
        if (socket == kSocketInvalid) return 0;
        SocketAddress any;
        // Address 0 and port 0 let the system choose the local interface and a free port. The
        // peer's address is only recorded in the link; no connect is made for a datagram socket.
        sockAddrInit(&any, 0, 0);
        if (!sockBind(socket, &any) || !sockSetNonBlocking(socket)) {
            osSocketClose(socket);
            return 0;
        }
    }
    link->socket = socket;
    link->address = peer;
    link->type = tcp ? kNetLinkTypeTcp : kNetLinkTypeUdp;
    netLinkInitQueues(link);
    return 1;
}

// ---- connecting

namespace {
bool (*g_peekWindowMessage)() = nullptr;
}  // namespace

void netSetMessagePeekHook(bool (*peekWindowMessage)()) { g_peekWindowMessage = peekWindowMessage; }

// Blocks until the handshake completes (1) or the timeout passes (0). A dropped attempt starts
// again with a new socket. With a timeout of zero or less it keeps trying without limit. An
// already connected link gives 0 and is left as it is.
int netConnect(NetLink* link, const char* host, int port, int transport, float timeoutSeconds,
               NetConnectProgress progress, int pumpMessages) {
    auto pump = [&] {
        if (pumpMessages && g_peekWindowMessage) g_peekWindowMessage();
    };
    char hostCopy[kLinkHostNameMax + 1];
    // Copied before netLinkClear resets the record, so host may point into the link. Names longer
    // than kLinkHostNameMax are cut.
    std::snprintf(hostCopy, sizeof(hostCopy), "%s", host ? host : "");
    if (link->flags & kLinkFlagConnected) return 0;
    netLinkClear(link);
    const int64_t start = timerCpuTicks64();
    const bool tcp = transport == kNetLinkTypeTcp;
    auto timedOut = [&] { return timeoutSeconds > 0 && secondsSince(start) > double(timeoutSeconds); };
    // The progress callback gets the seconds left when there is a timeout and the seconds elapsed
    // when there is none: 12 seconds in, it is 18 with a timeout of 30, and 12 without one.
    auto report = [&] {
        if (progress)
            progress(link, timeoutSeconds > 0 ? timeoutSeconds - float(secondsSince(start)) : float(secondsSince(start)));
    };
    int offered = netGetVersionSetting();
    int attempts = 0;
    bool lowered = false;
    for (;;) {
        link->ioMode = kNetLinkIoSynchronous;
        if (tcp) link->flags &= ~kLinkFlagRetransmit;
        else link->flags |= kLinkFlagRetransmit;
        report();
        while (!netLinkOpenSocket(port, hostCopy, link, tcp ? 1 : 0)) {
            if (timedOut()) return 0;
            report();
            pump();
            threadSleepMs(1);
        }
        // netLinkClear left the disconnected flag set; if it stayed, the first dispatch below
        // would return -2 and the attempt would end at once.
        link->flags &= ~(kLinkFlagDisconnected | kLinkFlagCompressionAllowed | kLinkFlagCompressPackets |
                         kLinkFlagOrderedBits | kLinkFlagOrderedPackets | kLinkFlagNewControlNumbering);
        link->protocolVersion = 0;
        lnkFlush(link);
        // The connect goes out while the version is still 0 and the format flags are clear, so the
        // peer can read it before anything is agreed. Only then is the offered version applied to
        // the link.
        sendConnect(link, offered);
        netLinkSetProtocolVersion(link, offered);
        for (;;) {
            const int r = lnkReceiveAndDispatch(link, kLinkCmdConnected, 1, nullptr);
            if (r == 1 || r == -1) return 1;
            if (timedOut()) {
                netLinkClear(link);
                return 0;
            }
            // The link was dropped during the handshake, perhaps because the peer refused the
            // version, so leave the wait and make a new attempt.
            if (r == -2) break;
            report();
            pump();
            // Before the link is connected this sends no idle packet; it supplies the 1 ms sleep
            // that keeps the loop from spinning.
            netLinkSendIdle(link, 1, kConnectIdleSeconds, nowTicks());
        }
        const uint32_t keepFlags = link->flags & kLinkFlagRetransmit;
        netLinkClear(link);
        link->flags |= keepFlags;
        // The offer is lowered by one, and only once per call. With a setting of 9, attempts offer
        // 9 until kLinkConnectAttemptsBeforeDowngrade of them have been dropped, then 8 from there
        // on.
        if (++attempts >= kLinkConnectAttemptsBeforeDowngrade && offered > 0 && !lowered) {
            --offered;
            lowered = true;
        }
    }
}

int netConnectSimple(NetLink* link, const char* host, int port, int transport, float timeoutSeconds) {
    return netConnect(link, host, port, transport, timeoutSeconds, nullptr, 0);
}

// Starts a TCP connect and returns at once: 1 means it is under way, 0 that it could not start.
// The caller then polls netConnectAsyncPoll, which creates the queues and runs the handshake.
int netConnectAsync(NetLink* link, const char* host, int port, int transport, float timeoutSeconds) {
    if (transport != kNetLinkTypeTcp) return 0;
    if (link->flags & (kLinkFlagConnected | kLinkFlagConnecting)) return 0;
    netLinkClear(link);
    sockStart();
    const uint32_t ip = ipFromString(host);
    if (ip == 0) return 0;
    SocketAddress peer;
    sockAddrInit(&peer, ip, port);
    const SocketHandle socket = osSocketOpenStream();
    if (socket == kSocketInvalid) return 0;
    // Non-blocking mode is set before the connect so the call can't block. "In progress" and
    // "would block" are then the normal results, and other errors end the attempt.
    if (!sockSetNonBlocking(socket) ||
        (!osSocketConnect(socket, &peer) && osSocketLastError() != kSocketErrInProgress &&
         osSocketLastError() != kSocketErrWouldBlock)) {
        osSocketClose(socket);
        return 0;
    }
    link->flags &= ~(kLinkFlagRetransmit | kLinkFlagDisconnected | kLinkFlagConnectSent);
    link->flags |= kLinkFlagConnecting;
    link->ioMode = kNetLinkIoSynchronous;
    link->type = kNetLinkTypeTcp;
    link->socket = socket;
    link->address = peer;
    link->connectStartTicks = timerCpuTicks64();
    link->connectTimeoutSeconds = timeoutSeconds;
    return 1;
}

void netConnectAsyncCancel(NetLink* link) { netLinkClear(link); }

// Returns 1 when connected, 0 while still working and -1 on failure or when no connect is under
// way. It works in two stages, told apart by kLinkFlagConnectSent: first the socket, then the
// handshake.
int netConnectAsyncPoll(NetLink* link) {
    if (!(link->flags & kLinkFlagConnecting)) return (link->flags & kLinkFlagConnected) ? 1 : -1;
    if (link->connectTimeoutSeconds > 0 &&
        secondsSince(link->connectStartTicks) > double(link->connectTimeoutSeconds)) {
        link->flags &= ~(kLinkFlagConnecting | kLinkFlagConnectSent);
        return -1;
    }
    if (!(link->flags & kLinkFlagConnectSent)) {
        const int status = sockConnectStatus(link->socket);
        if (status < 0) {
            netConnectAsyncCancel(link);
            return -1;
        }
        if (status == 0) return 0;
        if (!sockSetNoDelay(link->socket)) {
            netConnectAsyncCancel(link);
            return -1;
        }
        // The queues must exist before sendConnect queues its packet. The reply is looked for from
        // the next poll on.
        netLinkInitQueues(link);
        link->flags &= ~kLinkFlagDisconnected;
        link->protocolVersion = 0;
        sendConnect(link, netGetVersionSetting());
        netLinkSetProtocolVersion(link, netGetVersionSetting());
        link->flags |= kLinkFlagConnectSent;
        return 0;
    }
    const int r = lnkReceiveAndDispatch(link, kLinkCmdConnected, 1, nullptr);
    if (r == 1 || r == -1) {
        link->flags &= ~(kLinkFlagConnecting | kLinkFlagConnectSent);
        return 1;
    }
    // A link dropped during the handshake ends the attempt. Unlike netConnect, there is no retry
    // and no lower version offered.
    if (r == -2) {
        netConnectAsyncCancel(link);
        return -1;
    }
    return 0;
}

// ---- receiving and dispatching

int lnkProcessPackets(NetLink* link, int waitCommand, int waitForControl, NetLinkHandler handler) {
    // A waitCommand below 1 dispatches everything that has arrived. Otherwise the pass ends at the
    // awaited command, with 1 for a match and -1 when the handler returned 0 for it, failed or was
    // absent. A result of 0 means it has not come yet.
    if (link->socket <= 0 || link->type == kNetLinkTypeNone) return 0;
    int result = 0;
    while (link->socket > 0 && !(link->flags & kLinkFlagDisconnected)) {
        // Held-back packets are taken up only when no command is awaited. A waiting pass would
        // fetch the same packet, hold it back again and not come to an end.
        Packet* packet = waitCommand < 1 ? lnkTakeHeldBack(link) : nullptr;
        if (!packet && !lnkReceiveNext(link, &packet)) break;
        bsRewind(&packet->stream);
        const bool newNumbering = (link->flags & kLinkFlagNewControlNumbering) != 0;
        const uint32_t value = pktGetBitsPack(packet, 1);
        bool control = false;
        int id = 0;
        int command = 0;
        uint32_t firstWord = 0;
        // Under the new numbering 0 announces a control id, and a bare kLinkCmdConnect is accepted
        // too. Under the old one, values 0 to 6 are control commands and higher ones application
        // commands with the offset added.
        if (newNumbering && value == 0) {
            control = true;
            id = pktEnd(packet) ? kLinkCmdIdle : int(pktGetBitsPack(packet, 1));
            if (id > kLinkCmdSocketBufferSize || id < 0) {
                lnkReportError(kLinkErrBadData, link->address.address, netPortOf(&link->address));
                pktFreeTraced(packet, __FILE__, __LINE__);
                result = 0;
                break;
            }
        } else if ((newNumbering && value == kLinkCmdConnect) || (!newNumbering && value < 7)) {
            control = true;
            id = int(value);
        } else {
            command = newNumbering ? int(value) : int(value) - kLinkOldCommandOffset;
            if (link->flags & (kLinkFlagSequenceRequester | kLinkFlagSequenceResponder)) {
                // Both words are read here, so the handler starts at the payload. A first word of
                // 0 means no request and leaves echoValue as it was.
                firstWord = pktGetBits(packet, 32);
                const uint32_t second = pktGetBits(packet, 32);
                link->lastReceivedRequest = firstWord;
                if (firstWord) link->echoValue = firstWord;
                link->lastReceivedEcho = second;
            }
        }
        if (packet->stream.errorFlags) {
            lnkReportError(kLinkErrBadData, link->address.address, netPortOf(&link->address));
            pktFreeTraced(packet, __FILE__, __LINE__);
            continue;
        }
        bool matched = false;
        if (waitCommand >= 1) {
            // A requester recognises its reply by the request number, whatever the command: with
            // ownRequest 5, the packet whose first word is 5 matches. Other links compare the
            // command, or the control id when waitForControl is set.
            if (!control && (link->flags & kLinkFlagSequenceRequester)) matched = firstWord == link->ownRequest;
            else if (!waitForControl) matched = !control && command == waitCommand;
            else matched = control && id == waitCommand;
            // Application packets that are not the awaited one are kept for a later pass. The
            // rewind makes that pass read the command and sequence words again. Control packets
            // are not held back, since the handshake and disconnect depend on them being handled
            // now.
            if (!control && !matched && !(link->flags & kLinkFlagNeverHoldBack)) {
                bsRewind(&packet->stream);
                lnkHoldBack(link, packet);
                continue;
            }
        }
        bool keep = false;
        if (control) {
            link->lastControlPacketId = packet->id;
            if (!netLinkHandleControlCmd(packet, id, link)) {
                pktFreeTraced(packet, __FILE__, __LINE__);
                result = 0;
                break;
            }
            if (matched) result = 1;
        } else {
            link->lastAppPacketId = packet->id;
            if (handler) {
                const int r = handler(packet, command, link);
                // Leaves at once without touching the packet or the link again: no free, no flush
                // and no post-processing.
                if (r == kLinkHandlerStop) return result;
                // The handler has taken over the packet, so it must not be freed below. This value
                // is tested before the sign checks, so keeping a packet does not count as a match.
                if (r == kLinkHandlerKept) keep = true;
                else if (r > 0 && matched) result = 1;
                else if (r == 0 && matched) result = -1;
                else if (r < 0) result = -1;
            } else if (matched) {
                result = -1;
            }
        }
        if (!keep) pktFreeTraced(packet, __FILE__, __LINE__);
        // A waiting pass stops at the first result, so later packets stay for the next call.
        // Without an awaited command the loop goes on, and a -1 from a handler is still returned
        // at the end.
        if (waitCommand >= 1 && result != 0) break;
        if (netMasterListStopRequested()) break;
    }
    // Sends whatever the handlers and control commands queued during the pass, including the key
    // exchange packets.
    if (link->socket > 0) lnkFlush(link);
    lnkPostProcess(link);
    return result;
}

// Adds -2 to the results of lnkProcessPackets, for a link that is unopened or gone. A link without
// an owner is cleared here on disconnect, so its contents are lost by the time the caller sees -2;
// one with an owner is left for the owner to release.
int lnkReceiveAndDispatch(NetLink* link, int waitCommand, int waitForControl, NetLinkHandler handler) {
    netSetCurrentTime(timerCpuSeconds(), nowTicks());
    if (link->type == kNetLinkTypeNone) return -2;
    lnkReceivePackets(link);
    const int result = lnkProcessPackets(link, waitCommand, waitForControl, handler);
    if (link->flags & kLinkFlagDisconnected) {
        if (!link->owner) netLinkClear(link);
        return -2;
    }
    return result;
}

int lnkReceiveAndDispatchFor(int waitCommand, NetLinkHandler handler, NetLink* link) {
    return lnkReceiveAndDispatch(link, waitCommand, 0, handler);
}

// Dispatches once before waiting, so packets that are already there are not delayed, and a limit
// of 0 still makes one pass. Any non-zero result, -2 included, is returned at once.
int netLinkMonitor(NetLink* link, int waitCommand, NetLinkHandler handler, int milliseconds) {
    const int64_t start = timerCpuTicks64();
    int r = lnkReceiveAndDispatch(link, waitCommand, 0, handler);
    for (;;) {
        if (r != 0) return r;
        const double left = double(milliseconds) / 1000.0 - secondsSince(start);
        if (left <= 0 || link->socket <= 0) return 0;
        SocketSet read;
        osSocketSetClear(&read);
        osSocketSetAdd(&read, link->socket);
        // Sleeps until data arrives or the remaining time is up, in microseconds: with a limit of
        // 250 ms and 100 ms used, left is 0.15 and the wait is 150000. The set is rebuilt on each
        // round because select modifies it.
        osSocketSelect(&read, nullptr, nullptr, int64_t(left * 1e6));
        r = lnkReceiveAndDispatch(link, waitCommand, 0, handler);
    }
}
