// The link master list: every link, link list and other watched socket of the process in one
// list and on one completion queue, and the network pass that accepts, keeps alive, flushes,
// drains the completions, dispatches each to its owner, processes what was received and frees
// links that went away. Completions name their owner by a small handle, so one that arrives
// after its owner was removed finds nothing and is ignored.
//
// Everything here runs on the one thread that calls the pass; other threads may only post
// (lnkPostProcess).
#pragma once

#include "core/arrayold.h"
#include "net/netlink.h"
#include "net/refpool.h"
#include "net/sockasync.h"
#include "platform/socket.h"

#include <cstdint>

struct NetLinkList;

inline constexpr int kNetMasterListLink = 0;
inline constexpr int kNetMasterListLinkList = 1;
inline constexpr int kNetMasterListHandle = 2;

inline constexpr int kNetMasterListElementsPerBlock = 4;
inline constexpr uint32_t kNetMasterListStartBytes = 0xFFFFFFFF;   // a posted start
inline constexpr uint32_t kNetMasterListNoWait = 0xFFFFFFFF;
inline constexpr uint32_t kNetMasterListKeepAliveSeconds = 3;
inline constexpr float kNetMasterListIdleIntervalSeconds = 10.0f;
inline constexpr int kNetMasterListLogLevel = 3;

struct NetMasterListHandleRecord;
using NetMasterListHandleCallback = void (*)(NetMasterListHandleRecord* record);

// A watched socket that is neither a link nor a list: its callback runs when it is readable
// or closed.
struct NetMasterListHandleRecord {
    SocketHandle handle;
    NetMasterListHandleCallback callback;
    void* userData;
};

// From the pool "NetMasterListElement".
struct NetMasterListElement {
    int type;                // kNetMasterList*
    NetLinkHandler value;    // handed to the packet processing of the element's links
    void* object;            // NetLink, NetLinkList or NetMasterListHandleRecord
    uint32_t handle;         // the completion key
    AsyncOpContext processContext;   // links: the pending process request (lnkPostProcess)
    SocketHandle socket;     // the socket watched under this element's handle; 0 for none
    int readPaused;          // a link's socket waits until its packets were processed
};

// ---- Elements
NetMasterListElement* netMasterListElementCreate();
void netMasterListElementDestroy(NetMasterListElement* element);
NetMasterListElement* netMasterListElementLookup(uint32_t handle);
uint32_t netMasterListElementHandle(const NetMasterListElement* element);

// ---- Registration
void netMasterListInit();
NetMasterListElement* netMasterListAddLink(NetLink* link, NetLinkHandler value);
void netMasterListAddLinkList(NetLinkHandler value, NetLinkList* list);
NetMasterListHandleRecord* netMasterListAddHandle(SocketHandle handle, NetMasterListHandleCallback callback,
                                                  void* userData);
void netMasterListRemoveHandle(NetMasterListHandleRecord* record);
void netMasterListRemoveAt(int index);
int netMasterListIndexOf(const NetMasterListElement* element);
NetMasterListElement* netMasterListFindHandle(SocketHandle handle);
NetMasterListElement* netMasterListFindHandleRecord(const void* userData);
int netMasterListHasSocket(SocketHandle socket);
// The element of a link, null when it is not registered.
NetMasterListElement* netMasterListFindLink(const NetLink* link);
// A link about to be freed leaves the master list first (it is not flagged releasable).
void netMasterListForgetLink(NetLink* link);
// A socket about to be closed: the elements watching it leave the master list.
void netMasterListForgetSocket(SocketHandle socket);
// Every element removed, the lists and the completion queue given back (tests, shutdown).
void netMasterListShutdown();
int netMasterListCount();

// Any thread: asks the pass to process the link's received packets.
void lnkPostProcess(NetLink* link);
// Asks the next purge to look for disconnected links; the link layer calls it, on any
// thread, for every link it drops or clears.
void netMasterListSetDisconnected();
void netMasterListRequestStop();
int netMasterListStopRequested();

// ---- The pass
void netMasterListProcess(int milliseconds);
// 0 waits without limit for the first completion; kNetMasterListNoWait does not wait.
void netMasterListProcessCompletions(uint32_t milliseconds);
void netMasterListProcessAll();
void netMasterListProcessElement(NetMasterListElement* element, int skipListLinks);
void netMasterListTickPolled();
void netMasterListKeepAlive();
void netMasterListForEachLinkList(void (*fn)(NetLinkList* list));
void netMasterListCheckStale();
int lnkCheckStalePacket(NetLink* link);
void netMasterListPurge();

// select over the three sets (any may be null) for seconds.
int sockSelect(SocketSet* readSet, SocketSet* writeSet, SocketSet* errorSet, float seconds);
const char* lnkTypeName(const NetLink* link);
