// Link lists: the listening side of the link layer. One listening TCP socket (each accepted
// connection a TCP link) and/or one UDP socket (each peer address that asks to connect a UDP
// link, every datagram routed to its link by the sender's address), the memory of those
// links, the application's connect and disconnect callbacks, and the freeing of links once
// they are disconnected and released.
#pragma once

#include "core/arrayold.h"
#include "net/netlink.h"
#include "net/sockasync.h"
#include "platform/socket.h"

#include <cstdint>

struct MemoryPool;
typedef struct StashTableImp* StashTable;

using NetLinkListCallback = void (*)(NetLink* link);

inline constexpr int kLinkListAddressTableSlots = 100;
inline constexpr int kLinkListListenBacklog = 15;
inline constexpr int kLinkListSharedBufferSize = 8192;      // the shared socket's start sizes
inline constexpr int kLinkListLinkBufferSize = 262144;      // given to every new link
inline constexpr int kLinkListMinUserDataSize = 8;
inline constexpr int kLinkListKeySize = 32;
inline constexpr int kLinkListLogLevel = 3;
// Start width of the packed values of a connect request.
inline constexpr int kLinkListConnectPackWidth = 1;
// Where the header bits of a datagram start, after its length and checksum words.
inline constexpr uint32_t kLinkListHeaderBit = 64;

// options
inline constexpr uint32_t kLinkListOptionEarlyDisconnectCallback = 0x1;
// flags
inline constexpr uint32_t kLinkListFlagHasDisconnected = 0x1;
inline constexpr uint32_t kLinkListFlagPublic = 0x2;   // peers from any address are accepted

// Link flag of this module: the disconnect callback has been called.
inline constexpr uint32_t kLinkFlagDisconnectCalled = 0x400;

// UDP receive states.
inline constexpr int kLinkListUdpIdle = 0;
inline constexpr int kLinkListUdpIssued = 1;
inline constexpr int kLinkListUdpReceived = 2;

struct NetLinkList {
    SocketHandle listenSocket;   // 0 when none
    SocketHandle udpSocket;      // 0 when none
    int maxLinks;
    uint8_t encrypt;             // each new link's encryption-agreed flag
    int completionPort;          // registered with the master list
    int udpReceiveState;         // kLinkListUdp*
    uint32_t udpBytes;
    SocketAddress udpFrom;       // source of the last datagram
    int udpFromLength;
    AsyncOpContext udpContext;
    ArrayOld links;              // NetLink*; each link knows its index
    MemoryPool* linkPool;        // "NetLink"
    MemoryPool* userDataPool;    // "NetLink::userData", when a user-data size was given
    NetLinkListCallback connectCallback;
    NetLinkListCallback disconnectCallback;
    uint32_t options;            // kLinkListOption*
    NetLinkHandler masterListValue;
    StashTable addressTable;     // key text -> link
    int sharedSendSize;          // the link layer grows the shared socket's buffers from these
    int sharedReceiveSize;
    int linkSendSize;
    int linkReceiveSize;
    uint32_t flags;              // kLinkListFlag*
    LnkUdpStage* udpStage;       // of the UDP socket: see lnkReceiveUdpStaged
};

// 1. A list that already holds pools keeps them.
int netLinkListInit(NetLinkList* list, int maxLinks, int userDataSize, NetLinkListCallback connectCallback);
// 1 listening (either port may be 0 for none); 0 when a socket cannot be made, bound or
// listened on (both sockets are then closed).
int linkListListen(NetLinkList* list, int udpPort, int tcpPort);
void linkListCloseSockets(NetLinkList* list);
// Gives back the links, the pools and the address table; the sockets are closed too.
void linkListDestroy(NetLinkList* list);

// A new link for a peer, or null: a public peer on a private list, or the list is full.
NetLink* linkListCreateLink(NetLinkList* list, const SocketAddress* peer, SocketHandle socket, int type);
int linkListAccept(NetLinkList* list);

NetLink* linkListFindByAddr(NetLinkList* list, const SocketAddress* address);
NetLink* linkListFindBySocket(NetLinkList* list, SocketHandle socket);
// "U:" address and port, or "T:" socket, in the letter digits; answers buffer (at least
// kLinkListKeySize bytes).
char* linkListKeyForLink(char* buffer, const NetLink* link);
char* linkListKeyForAddress(char* buffer, const SocketAddress* address);

// The link's place in its list's array, and its user-data record (null without one).
int linkListIndexOf(const NetLink* link);
void* linkListUserData(const NetLink* link);

void linkListFreeLink(NetLink* link);
void linkListDropLink(NetLink* link);
void linkListFindLinkByAddrAndDisconnect(NetLinkList* list, const SocketAddress* address);
void linkListFreeDisconnected(NetLinkList* list);

// The list's UDP socket in completion-port mode: everything waiting is read and routed.
void linkListUdpReceive(AsyncOpContext* context, NetLinkList* list);
// The link a received datagram belongs to, made for a new peer's connect request; null when
// the datagram was dropped (it is then freed).
NetLink* linkListLinkForDatagram(NetLinkList* list, Packet* packet, const SocketAddress* from);
void linkListReceive(NetLinkList* list, SocketHandle socket);
void linkListPoll(NetLinkList* list);
void linkListBuildFdSets(SocketSet* errorSet, SocketSet* readSet, SocketSet* writeSet, NetLinkList* list);
void linkListProcessLinks(NetLinkList* list, NetLinkHandler value);
void linkListKeepAlive(NetLinkList* list);

// The TCP receive of one link: the datagrams its socket holds now, filed with the link until
// its receive queue is full. Answers how many were filed.
int linkListReceiveTcp(NetLink* link);
// The link layer's call when one of a list's links is dropped, before it is flagged.
void linkListOwnerDropped(NetLink* link);
