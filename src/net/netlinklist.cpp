// Link lists: listening TCP and UDP sockets, the links they made, routing of datagrams by
// sender, the connect and disconnect callbacks and the freeing of released links.
#include "net/netlinklist.h"

#include "core/mempool.h"
#include "core/stashtable.h"
#include "net/netmasterlist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/strprintf.h"
#include "system/timing.h"

namespace {

// A list's link: the link record and the list's bookkeeping behind it, from the list's pool.
struct ListLink {
    NetLink link;
    int index;        // in the list's links array
    void* userData;
};
// listLinkOf casts a NetLink pointer straight to ListLink, so the link must stay the first member.
// The cast holds only for links made by linkListCreateLink; a client link has no bookkeeping
// behind it.
static_assert(offsetof(ListLink, link) == 0, "a list's link is its record");

ListLink* listLinkOf(NetLink* link) { return reinterpret_cast<ListLink*>(link); }
const ListLink* listLinkOf(const NetLink* link) { return reinterpret_cast<const ListLink*>(link); }

// Hexadecimal digits from the lowest nibble up, 'a'..'p' for 0..15, at least one.
char* appendLetterDigits(char* at, uint32_t value) {
    // The loop body runs before the test, so 0 still gives one letter, "a". 0x1A gives 'k' for its
    // low nibble 10, then 'b' for 1: "kb". No terminator is written; callers continue at the
    // returned position and end the string themselves.
    do {
        *at++ = char('a' + (value & 15));
        value >>= 4;
    } while (value);
    return at;
}

}  // namespace

// Marks a dropped link for linkListFreeDisconnected and frees nothing itself, so callers further
// up may still hold the pointer. Links without an owner are left alone.
void linkListOwnerDropped(NetLink* link) {
    NetLinkList* list = link->owner;
    if (!list) return;
    // With the early option the callback runs at the drop; otherwise linkListFreeLink makes the
    // call later. kLinkFlagDisconnectCalled is what stops the second of the two from repeating it.
    if ((list->options & kLinkListOptionEarlyDisconnectCallback) && list->disconnectCallback &&
        !(link->flags & kLinkFlagDisconnectCalled)) {
        list->disconnectCallback(link);
        link->flags |= kLinkFlagDisconnectCalled;
    }
    // Nothing of ours is in flight for a UDP link (the socket is the list's) nor for any link
    // of a polled list, so they may go at once; a completion-port link waits for the purge.
    if (link->type == kNetLinkTypeUdp || !list->completionPort) link->flags |= kLinkFlagReleasable;
    list->flags |= kLinkListFlagHasDisconnected;
}

namespace {

// A link whose receive queue is full does not take the datagram: it is freed, and the
// sender's retransmission brings it again. Holding it instead would stop the list's socket,
// and with it every other link of the list, until this one link caught up.
void fileWithLink(NetLink* link, Packet* packet) {
    // The time is taken before the queue is tried, so a peer whose datagram is refused for lack of
    // room still counts as heard from.
    link->lastReceiveSeconds = netGetCurrentSeconds();
    if (!lnkQueueReceived(link, &packet)) pktFreeTraced(packet, __FILE__, __LINE__);
}

// Reads what the list's UDP socket holds now and files each datagram with its link.
void drainUdp(NetLinkList* list) {
    // Runs until the socket reports nothing waiting. Bad datagrams and errors tied to one peer go
    // on to the next read, so one sender cannot end the pass for the others.
    for (;;) {
        Packet* packet = nullptr;
        SocketAddress from{};
        int bytes = lnkReceiveUdpStaged(&packet, list->udpSocket, &from, &list->udpStage);
        if (bytes == 0) break;
        if (bytes == -2) continue;   // a bad datagram, reported: the rest still waits
        // The list remembers the sender of the latest read, error results included; bad datagrams
        // have already been skipped and leave it unchanged.
        list->udpFrom = from;
        list->udpFromLength = int(sizeof from);
        // An error arrives with the address of the peer it concerns, so only that peer's link is
        // dropped and the shared socket stays in use.
        if (bytes < 0) {
            pktFree(packet);
            if (NetLink* link = linkListFindByAddr(list, &from)) {
                netLogPrintf(kLinkListLogLevel, "%s:%d Received disconnect signal from OS", ipToString(from.address),
                             netPortOf(&from));
                lnkFlagDisconnected(link);
            }
            continue;
        }
        list->udpBytes = uint32_t(bytes);
        // From here the packet belongs to the router: a null link means it has been freed already
        // and must not be touched again.
        NetLink* link = linkListLinkForDatagram(list, packet, &from);
        if (link) fileWithLink(link, packet);
    }
}

NetLink* findByKey(NetLinkList* list, const char* key) {
    NetLink* link = nullptr;
    // The table is made with the list's first link, so a lookup before that has to answer null.
    if (!list->addressTable || !stashFindPointer(list->addressTable, key, &link)) return nullptr;
    return link;
}

}  // namespace

// Pools and the links array are made only if they don't exist yet, so a repeated call changes the
// limit and the callback but keeps existing links in place. A limit below 1 becomes 1.
int netLinkListInit(NetLinkList* list, int maxLinks, int userDataSize, NetLinkListCallback connectCallback) {
    if (maxLinks < 1) maxLinks = 1;
    list->maxLinks = maxLinks;
    list->connectCallback = connectCallback;
    // Up to 16 links fit in one pool block; larger lists grow by a quarter of their limit at a
    // time. A limit of 16 gives blocks of 16, a limit of 64 also gives 16, and 100 gives 25.
    const size_t perBlock = size_t(maxLinks > 16 ? maxLinks / 4 : maxLinks);
    if (!list->linkPool) {
        list->linkPool = createMemoryPool("NetLink", __FILE__, __LINE__);
        initMemoryPool(list->linkPool, sizeof(ListLink), perBlock);
    }
    if (userDataSize > 0 && !list->userDataPool) {
        list->userDataPool = createMemoryPool("NetLink::userData", __FILE__, __LINE__);
        initMemoryPool(list->userDataPool,
                       size_t(userDataSize < kLinkListMinUserDataSize ? kLinkListMinUserDataSize : userDataSize),
                       perBlock);
    }
    if (!list->links.items) arrayOldInit(&list->links, maxLinks);
    return 1;
}

// A port of 0 leaves that transport out. Answers 1 when every requested socket is open, otherwise
// 0 with both closed: a TCP failure also takes down the UDP socket opened just before.
int linkListListen(NetLinkList* list, int udpPort, int tcpPort) {
    auto fail = [list]() {
        linkListCloseSockets(list);
        return 0;
    };
    SocketAddress any;
    if (udpPort) {
        SocketHandle socket = osSocketOpenDatagram();
        if (socket == kSocketInvalid) return fail();
        // Stored before the bind, because fail closes only the handles it finds in the list.
        list->udpSocket = socket;
        sockAddrInit(&any, 0, udpPort);
        if (!sockBind(socket, &any)) return fail();
        sockSetNonBlocking(socket);
    }
    if (tcpPort) {
        SocketHandle socket = osSocketOpenStream();
        if (socket == kSocketInvalid) return fail();
        list->listenSocket = socket;
        // A restarted listener gets its port back while old connections linger.
        osSocketSetReuseAddress(socket);
        sockAddrInit(&any, 0, tcpPort);
        if (!sockBind(socket, &any)) return fail();
        if (!osSocketListen(socket, kLinkListListenBacklog)) {
            consolePrintf("listen error..\n");
            return fail();
        }
    }
    // The link sizes become each new link's socket buffer maxima in linkListCreateLink.
    list->linkSendSize = kLinkListLinkBufferSize;
    list->linkReceiveSize = kLinkListLinkBufferSize;
    list->sharedSendSize = kLinkListSharedBufferSize;
    list->sharedReceiveSize = kLinkListSharedBufferSize;
    return 1;
}

void linkListCloseSockets(NetLinkList* list) {
    if (list->listenSocket) osSocketClose(list->listenSocket);
    if (list->udpSocket) {
        // The master list has to forget the handle while it is still open; once closed, the system
        // may give the same value to another socket.
        netMasterListForgetSocket(list->udpSocket);
        osSocketClose(list->udpSocket);
    }
    lnkUdpStageFree(&list->udpStage);
    // 0 means closed to the rest of the list code, and it makes a second call harmless.
    list->listenSocket = 0;
    list->udpSocket = 0;
}

// Links go first, since freeing them needs the address table, the pools and the links array.
// Taking the last one each time means no other link has to be moved.
void linkListDestroy(NetLinkList* list) {
    while (list->links.count) {
        auto* link = static_cast<NetLink*>(list->links.items[list->links.count - 1]);
        linkListFreeLink(link);
    }
    linkListCloseSockets(list);
    arrayOldClear(&list->links);
    free(list->links.items);
    list->links = ArrayOld{};
    if (list->addressTable) stashTableDestroy(list->addressTable);
    list->addressTable = nullptr;
    if (list->linkPool) destroyMemoryPool(list->linkPool);
    if (list->userDataPool) destroyMemoryPool(list->userDataPool);
    list->linkPool = nullptr;
    list->userDataPool = nullptr;
}

// Builds the table key of a UDP peer: "U:", the address digits, then the port digits. The port is
// used as stored, in network order, so lookups and insertions must both pass it unconverted. The
// buffer needs kLinkListKeySize characters.
char* linkListKeyForAddress(char* buffer, const SocketAddress* address) {
    char* at = buffer;
    *at++ = 'U';
    *at++ = ':';
    at = appendLetterDigits(at, address->address);
    at = appendLetterDigits(at, address->port);
    *at = 0;
    return buffer;
}

// UDP links share one socket and are told apart by peer address; a TCP link is known by its own
// socket. The address or socket must therefore not change while the link is in the table, or its
// entry can no longer be found.
char* linkListKeyForLink(char* buffer, const NetLink* link) {
    if (link->type == kNetLinkTypeUdp) return linkListKeyForAddress(buffer, &link->address);
    char* at = buffer;
    *at++ = 'T';
    *at++ = ':';
    at = appendLetterDigits(at, uint32_t(link->socket));
    *at = 0;
    return buffer;
}

NetLink* linkListFindByAddr(NetLinkList* list, const SocketAddress* address) {
    char key[kLinkListKeySize];
    return findByKey(list, linkListKeyForAddress(key, address));
}

NetLink* linkListFindBySocket(NetLinkList* list, SocketHandle socket) {
    char key[kLinkListKeySize];
    char* at = key;
    *at++ = 'T';
    *at++ = ':';
    *appendLetterDigits(at, uint32_t(socket)) = 0;
    return findByKey(list, key);
}

// The owner test comes before the cast: only a list's link has an index and user data behind its
// record.
int linkListIndexOf(const NetLink* link) { return link && link->owner ? listLinkOf(link)->index : -1; }
void* linkListUserData(const NetLink* link) { return link && link->owner ? listLinkOf(link)->userData : nullptr; }

// Makes a link of either type and enters it in the table and the array. Answers null when the list
// refuses the peer; the socket, if one was passed, then still belongs to the caller.
NetLink* linkListCreateLink(NetLinkList* list, const SocketAddress* peer, SocketHandle socket, int type) {
    // A list without the public flag takes only peers with local addresses.
    if (!(list->flags & kLinkListFlagPublic) && !isLocalIp(peer->address)) {
        netLogPrintf(kLinkListLogLevel, "public connection attempt on private link from %s\n", ipToString(peer->address));
        return nullptr;
    }
    if (list->links.count >= list->maxLinks) {
        netLogPrintf(kLinkListLogLevel, "link list full (%d links), refusing %s\n", list->maxLinks,
                     sockAddrToString(peer));
        return nullptr;
    }
    auto* record = static_cast<ListLink*>(mpAlloc(list->linkPool));
    NetLink* link = &record->link;
    // Must come before the settings below, as it puts the link's queues, version and buffer sizes
    // at their starting values.
    netLinkInitQueues(link);
    link->address = *peer;
    netLinkSetMaxSocketBuffers(link, kLinkBufferSend, list->linkSendSize);
    netLinkSetMaxSocketBuffers(link, kLinkBufferReceive, list->linkReceiveSize);
    link->type = type;
    if (list->userDataPool) record->userData = mpAlloc(list->userDataPool);
    // An accepted TCP connection brings its own socket; a UDP link passes 0 and gets the list's
    // shared one. This has to be settled before the key is made, because a TCP key is built from
    // the socket.
    if (socket)
        link->socket = socket;
    else if (!link->socket)
        link->socket = list->udpSocket;
    // Both are set for every link here; linkListAccept takes them off again for TCP.
    link->flags |= kLinkFlagThrottle | kLinkFlagRetransmit;
    link->owner = list;
    lnkSetThrottle(link, kLinkThrottleMinimum, kLinkThrottleRate, kLinkThrottleMaximum);
    link->lastSendTicks = uint32_t(timerCpuTicksScaled64());

    if (!list->addressTable)
        list->addressTable = stashTableCreateWithStringKeys(kLinkListAddressTableSlots, kStashCreateCopyKeys | kStashCreateCaseSensitive,
                                                            __FILE__, __LINE__);
    char key[kLinkListKeySize];
    stashAddPointer(list->addressTable, linkListKeyForLink(key, link), link, true);
    // The count before the push is the slot the link is about to get. linkListFreeLink relies on
    // index and slot agreeing.
    record->index = list->links.count;
    arrayOldPush(&list->links, link);
    // The link can already be found by key and index here, but the callers set encryptionAgreed,
    // ioMode and a UDP link's peerConnectId only after this returns, so the callback can't rely on
    // them.
    if (list->connectCallback) list->connectCallback(link);
    return link;
}

// Takes at most one waiting connection per call: 1 accepted, 0 none or refused.
int linkListAccept(NetLinkList* list) {
    if (!list->listenSocket) return 0;
    // Without this, a connection that vanished between the readiness report and the accept could
    // leave the whole list blocked.
    osSocketSetNonBlocking(list->listenSocket, true);
    SocketAddress peer{};
    SocketHandle socket = osSocketAccept(list->listenSocket, &peer);
    if (socket == kSocketInvalid) return 0;
    NetLink* link = linkListCreateLink(list, &peer, socket, kNetLinkTypeTcp);
    if (!link) {
        // Refused: the connection is not kept open with nobody to serve it.
        osSocketClose(socket);
        return 0;
    }
    // TCP itself resends lost data and paces the stream, so the link layer does neither.
    link->flags &= ~(kLinkFlagThrottle | kLinkFlagRetransmit);
    link->encryptionAgreed = list->encrypt;
    if (list->completionPort) link->ioMode = kNetLinkIoAsynchronous;
    sockSetNonBlocking(socket);
    sockSetNoDelay(socket);
    if (list->completionPort) netMasterListAddLink(link, list->masterListValue);
    return 1;
}

// Ends the link at once: the pointer, its index and its user data are invalid afterwards. Links
// without an owner are not touched.
void linkListFreeLink(NetLink* link) {
    NetLinkList* list = link->owner;
    if (!list) return;
    ListLink* record = listLinkOf(link);
    netMasterListForgetLink(link);
    // The flag is set before the call, so a callback that comes back here does not get called
    // again.
    if (!(link->flags & kLinkFlagDisconnectCalled)) {
        link->flags |= kLinkFlagDisconnectCalled;
        if (list->disconnectCallback) list->disconnectCallback(link);
    }
    // Freed only after the callback, which may still want to read the user data.
    if (record->userData) mpFree(list->userDataPool, record->userData);
    record->userData = nullptr;
    char key[kLinkListKeySize];
    if (list->addressTable) {
        // Only this link's entry: a replacement may hold the key already.
        NetLink* holder = findByKey(list, linkListKeyForLink(key, link));
        if (holder == link) stashRemove(list->addressTable, key);
    }
    int index = record->index;
    int last = list->links.count - 1;
    // The last link fills the gap so the array stays dense. With four links, freeing index 1 moves
    // the link at 3 to 1, corrects its index and leaves a count of 3. Array order is therefore not
    // stable, and loops that free links must look at the same index again.
    if (index >= 0 && index <= last && list->links.items[index] == link) {
        auto* moved = static_cast<NetLink*>(list->links.items[last]);
        list->links.items[index] = moved;
        listLinkOf(moved)->index = index;
        list->links.items[last] = nullptr;
        list->links.count = last;
    }
    // Comes last because it zeroes the record, and the key, index and owner were needed until now.
    netLinkClear(link);
    mpFree(list->linkPool, record);
}

// A TCP link on a completion port is only flagged, since operations may still be in flight on it,
// and goes in a later purge. Any other link is freed here, so callers must not use the pointer
// afterwards.
void linkListDropLink(NetLink* link) {
    NetLinkList* list = link->owner;
    if (list && list->completionPort && link->type == kNetLinkTypeTcp)
        lnkFlagDisconnected(link);
    else
        linkListFreeLink(link);
}

void linkListFindLinkByAddrAndDisconnect(NetLinkList* list, const SocketAddress* address) {
    if (NetLink* link = linkListFindByAddr(list, address)) lnkFlagDisconnected(link);
}

void linkListFreeDisconnected(NetLinkList* list) {
    if (!(list->flags & kLinkListFlagHasDisconnected)) return;
    // Cleared before the walk, so that a link dropped by a disconnect callback during it can raise
    // the flag again for the next purge.
    list->flags &= ~kLinkListFlagHasDisconnected;
    for (int i = 0; i < list->links.count;) {
        auto* link = static_cast<NetLink*>(list->links.items[i]);
        if (!(link->flags & kLinkFlagDisconnected)) {
            ++i;
        } else if (link->flags & kLinkFlagReleasable) {
            linkListFreeLink(link);   // the last link moved here: look at this index again
        } else {
            // Not releasable yet: the flag goes back up so that the next call looks again.
            list->flags |= kLinkListFlagHasDisconnected;
            ++i;
        }
    }
}

// Serves both the first call and a completion. The state and byte count only record what happened;
// the datagrams themselves are read from the socket by drainUdp in either case.
void linkListUdpReceive(AsyncOpContext* context, NetLinkList* list) {
    if (context && list->udpReceiveState == kLinkListUdpIssued) {
        list->udpBytes = context->bytesTransferred;
        list->udpReceiveState = kLinkListUdpReceived;
    } else if (list->udpReceiveState == kLinkListUdpIdle) {
        list->udpReceiveState = kLinkListUdpIssued;
    }
    drainUdp(list);
    list->udpReceiveState = kLinkListUdpIssued;   // the socket is armed again by the caller
}

// Finds or makes the link a datagram belongs to. With a link returned, the packet is still the
// caller's, rewound to its header; with null, it has been freed here.
NetLink* linkListLinkForDatagram(NetLinkList* list, Packet* packet, const SocketAddress* from) {
    NetLink* link = linkListFindByAddr(list, from);
    const int port = netPortOf(from);
    if (!lnkCheckDatagram(packet, link, from)) {
        pktFree(packet);
        return nullptr;
    }
    auto badData = [&]() -> NetLink* {
        lnkReportError(kLinkErrBadData, from->address, port);
        pktFree(packet);
        return nullptr;
    };
    // The header is only read here; the link reads the datagram again from its header.
    if (lnkParseFirstHeader(packet, link) < 0) return badData();
    uint32_t connectId = 0;
    if (packet->siblingCount) {
        // A piece of a split message belongs to a link that already exists.
        if (!link) return badData();
    } else {
        const uint32_t first = pktGetBitsPack(packet, kLinkListConnectPackWidth);
        if (packet->stream.errorFlags) {
            pktFree(packet);
            return nullptr;
        }
        const bool connectRequest = first == uint32_t(kLinkCmdConnect);
        if (connectRequest) connectId = pktGetBitsPack(packet, kLinkListConnectPackWidth);
        // The only thing an unknown sender may open with is a connect command; anything else is
        // reported and dropped.
        if (!link && !connectRequest) return badData();
        // The connect id tells a repeat from a fresh attempt. If the link was made with id 7,
        // another connect with 7 goes to that same link, while one with 9 drops it and makes a new
        // link below.
        if (link && connectRequest && link->peerConnectId != connectId) {
            // A new connection attempt from the same address: the old link goes.
            linkListDropLink(link);
            link = nullptr;
        }
    }
    // A connect id cut short is the link's to refuse, not the router's.
    packet->stream.errorFlags = 0;
    // The peeking above moved the cursor, and the link parses the datagram from the header itself.
    bsSetCursorBitPosition(&packet->stream, kLinkListHeaderBit);
    if (link) return link;
    link = linkListCreateLink(list, from, 0, kNetLinkTypeUdp);
    if (!link) {
        pktFree(packet);
        return nullptr;
    }
    link->encryptionAgreed = list->encrypt;
    link->socket = list->udpSocket;
    // Kept for the comparison above when the next connect command comes from this address.
    link->peerConnectId = connectId;
    link->ioMode = kNetLinkIoSynchronous;
    return link;
}

int linkListReceiveTcp(NetLink* link) {
    if (!link->socket || (link->flags & kLinkFlagDisconnected)) return 0;
    // The link layer reads, checks and files each datagram, stopping at a full receive queue.
    return lnkReadTCPAsyncStart(0, link);
}

void linkListReceive(NetLinkList* list, SocketHandle socket) {
    // Closed sockets are held as 0, so without the second test a handle of 0 would match a
    // listener that isn't open.
    if (socket == list->listenSocket && socket) {
        linkListAccept(list);
    } else if (socket == list->udpSocket && socket) {
        drainUdp(list);
    } else if (NetLink* link = linkListFindBySocket(list, socket)) {
        linkListReceiveTcp(link);
    }
}

void linkListBuildFdSets(SocketSet* errorSet, SocketSet* readSet, SocketSet* writeSet, NetLinkList* list) {
    for (SocketHandle socket : {list->listenSocket, list->udpSocket}) {
        if (!socket) continue;
        osSocketSetAdd(readSet, socket);
        osSocketSetAdd(errorSet, socket);
    }
    for (int i = 0; i < list->links.count; ++i) {
        auto* link = static_cast<NetLink*>(list->links.items[i]);
        // UDP links use the list's socket, which was added once above.
        if (!link->socket || link->socket == list->udpSocket) continue;
        lnkAddToFdSets(readSet, writeSet, errorSet, link);
    }
}

// One polling round: writable links first, then reads, then errors. Links are looked up by socket
// each time rather than remembered, as a callback or a read may free links whose sockets are still
// in the sets.
void linkListPoll(NetLinkList* list) {
    SocketSet readSet, writeSet, errorSet;
    osSocketSetClear(&readSet);
    osSocketSetClear(&writeSet);
    osSocketSetClear(&errorSet);
    linkListBuildFdSets(&errorSet, &readSet, &writeSet, list);
    // With no sockets at all there is nothing to select on.
    if (!readSet.count && !writeSet.count && !errorSet.count) return;
    if (osSocketSelect(&readSet, &writeSet, &errorSet, 1) <= 0) return;
    for (int i = 0; i < writeSet.count && list->links.count; ++i) {
        if (writeSet.sockets[i] == list->udpSocket) continue;
        NetLink* link = linkListFindBySocket(list, writeSet.sockets[i]);
        if (link && link->writeReadyCallback) link->writeReadyCallback(link);
    }
    for (int i = 0; i < readSet.count; ++i) linkListReceive(list, readSet.sockets[i]);
    // A socket with an error is read like any other, and the read is what brings the failure out.
    // One already handled as readable is simply looked up again.
    for (int i = 0; i < errorSet.count; ++i) linkListReceive(list, errorSet.sockets[i]);
}

void linkListProcessLinks(NetLinkList* list, NetLinkHandler value) {
    // A handler may drop links: walk by index and look again when the array shrank.
    for (int i = 0; i < list->links.count;) {
        auto* link = static_cast<NetLink*>(list->links.items[i]);
        // -1 awaits no particular command, so messages go to the handler.
        lnkProcessPackets(link, -1, 0, value);
        if (netMasterListStopRequested()) break;
        // The old pointer is only compared, not read, as the link may be gone. If link 2 was
        // freed, slot 2 now holds the former last link, which gets its turn before the walk moves
        // on.
        if (i < list->links.count && list->links.items[i] == link) ++i;
    }
}

void linkListKeepAlive(NetLinkList* list) {
    // One clock reading serves the whole pass, so all links are measured against the same moment.
    const uint32_t now = uint32_t(timerCpuTicksScaled64());
    for (int i = 0; i < list->links.count; ++i)
        netLinkSendIdle(static_cast<NetLink*>(list->links.items[i]), 0, kNetMasterListIdleIntervalSeconds, now);
}
