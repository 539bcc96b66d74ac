// The link master list and the network pass over the completion queue.
#include "net/netmasterlist.h"

#include "core/earray.h"
#include "core/mempool.h"
#include "core/queue.h"
#include "core/stashtable.h"
#include "net/netlinklist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "platform/ioport.h"
#include "platform/thread.h"
#include "system/error.h"
#include "system/log.h"
#include "system/timing.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

// Registers links, link lists and plain OS handles as elements and runs the network pass that
// serves them from one completion port. Port reports carry an element's handle rather than its
// address, so a report for a retired element finds nothing and is dropped. A pass accepts
// connections, drains the port while noting elements on the follow-up list, hands out packets from
// that list, purges dropped links and polls those outside the port. The state is shared in g;
// linkLock guards its link table because lnkPostProcess may run on other threads. Elements leave
// through retire, which undoes their registrations first.
struct MasterList {
    RefPool* handles = nullptr;
    MemoryPool* elementPool = nullptr;
    ArrayOld all{};         // every element
    // Holds the element made for the list itself, not the extra one for its UDP socket, so a walk
    // over it meets a list once per registration.
    ArrayOld linkLists{};   // link-list elements
    ArrayOld polled{};      // elements of links served by polling
    // Elements waiting to be processed after the drain, each at most once. Entries with readPaused
    // set may stay here from one drain to the next.
    NetMasterListElement** followUp = nullptr;
    IoPort* port = nullptr;
    bool initialised = false;
    // Raised by the link layer on whatever thread drops or clears a link.
    std::atomic<bool> disconnected{false};
    bool draining = false;
    // A stop request has effect only while this is set, that is, inside netMasterListProcess.
    bool running = false;
    bool stopRequested = false;
    // Both clock values are taken once at the start of a pass, so every link in that pass is
    // measured against the same moment.
    uint32_t passSeconds = 0;
    uint32_t passTicks = 0;
    uint32_t lastKeepAliveSeconds = 0;
    // Link -> element. Other threads look links up here (lnkPostProcess), so it is locked.
    std::mutex linkLock;
    StashTable linkElements = nullptr;
    std::atomic<std::thread::id> passThread{};   // the thread that runs the pass
};

MasterList g;

// The casts here and in listOf are unchecked: look at element->type first.
NetLink* linkOf(NetMasterListElement* element) { return static_cast<NetLink*>(element->object); }
NetLinkList* listOf(NetMasterListElement* element) { return static_cast<NetLinkList*>(element->object); }

// A link served by a list that accepts connections is kept alive and processed by its list.
bool servedByListeningList(const NetLink* link) { return link->owner && link->owner->listenSocket; }

// The search before the push lets several reports for one element in a drain lead to a single
// round of processing.
void addFollowUp(NetMasterListElement* element) {
    if (eaFind(&g.followUp, element) < 0) eaPush(&g.followUp, element);
}

// An item that is not in the array is ignored, so retire can try every array without asking what
// kind of element it has.
void removeFromArray(ArrayOld* array, const void* item) {
    int index = arrayOldFind(array, item);
    if (index >= 0) arrayOldRemoveFast(array, index);
}

// Takes the element out of every list and frees it; its handle answers nothing from now on.
void retire(NetMasterListElement* element) {
    if (element->socket && g.port) ioPortDissociate(g.port, element->socket);
    removeFromArray(&g.all, element);
    removeFromArray(&g.linkLists, element);
    removeFromArray(&g.polled, element);
    eaFindAndRemove(&g.followUp, element);
    if (element->type == kNetMasterListLink) {
        // Takes linkLock itself, and the mutex is not recursive, so retire must not be called with
        // it held. The entry is removed only if it still maps to this element, which protects a
        // newer registration of the same link.
        std::lock_guard<std::mutex> lock(g.linkLock);
        NetMasterListElement* mapped = nullptr;
        if (stashFindPointer(g.linkElements, element->object, &mapped) && mapped == element)
            stashRemovePointer(g.linkElements, element->object, nullptr);
    }
    // The record belongs to the element and goes with it. Closing the OS handle is left to
    // netMasterListRemoveHandle.
    if (element->type == kNetMasterListHandle) free(element->object);
    netMasterListElementDestroy(element);
}

// Queues a start report with no context. The pass answers it by arming a link's socket, or by
// reading and then arming a list's UDP socket, so the first read is set up on the pass's thread.
void postStart(NetMasterListElement* element) {
    if (!ioPortPost(g.port, element->handle, kNetMasterListStartBytes, nullptr))
        (void)osSocketLastError();   // nothing to do but go on
}

// A disconnected link is left unarmed, so its socket asks for no further service while it waits to
// be purged.
void startLinkRead(NetMasterListElement* element) {
    NetLink* link = linkOf(element);
    if (link->socket && !(link->flags & kLinkFlagDisconnected)) ioPortArm(g.port, link->socket, element->handle);
}

void flagLinkClosed(NetLink* link) {
    verbosePrintf2("%s:%d Received %s link disconnect signal from OS", ipToString(link->address.address),
                   netPortOf(&link->address), lnkTypeName(link));
    lnkFlagDisconnected(link);
}

// A link without a receive queue counts as not full, so its socket is armed again at once.
bool receiveQueueFull(NetLink* link) { return link->receiveQueue && queueIsFull(link->receiveQueue); }

// A TCP link's socket reported: read what it holds, then wait for the next report. With its
// receive queue full the socket waits until the link's packets were processed: armed now it
// would report at once, again and again, and the drain would never end.
void serviceLink(NetMasterListElement* element, uint32_t events) {
    NetLink* link = linkOf(element);
    if (link->type == kNetLinkTypeTcp) linkListReceiveTcp(link);
    // The hangup is looked at after the read, so packets that arrived before the close are filed
    // first. With a full queue the link is not flagged yet: more data may still wait in the
    // socket, and arming it after processing brings the hangup up again.
    if ((events & kIoPortHangup) && !(link->flags & kLinkFlagDisconnected) && !receiveQueueFull(link))
        flagLinkClosed(link);
    if (receiveQueueFull(link))
        element->readPaused = 1;
    else
        startLinkRead(element);
}

// Runs for the element that stands for the UDP socket. The context is null when the call comes
// from the drain. Arming comes after the read, so that datagrams already waiting do not cause
// another report.
void serviceList(NetMasterListElement* element, AsyncOpContext* context) {
    NetLinkList* list = listOf(element);
    if (!list->udpSocket) return;
    linkListUdpReceive(context, list);
    ioPortArm(g.port, list->udpSocket, element->handle);
}

void serviceHandle(NetMasterListElement* element, uint32_t events) {
    auto* record = static_cast<NetMasterListHandleRecord*>(element->object);
    // On hangup the callback is not called. Removal closes the handle and frees both record and
    // element, so neither may be used after it.
    if (events & kIoPortHangup) {
        netMasterListRemoveHandle(record);
        return;
    }
    if (record->callback) record->callback(record);
    if (record->handle != kSocketInvalid) ioPortArm(g.port, record->handle, element->handle);
}

// Takes the follow-up list from the front; an element removed meanwhile has left it too.
void processFollowUp() {
    // A stop request leaves the remaining entries on the list; the next drain decides which of
    // them to keep.
    while (eaSize(&g.followUp) && !netMasterListStopRequested()) {
        NetMasterListElement* element = g.followUp[0];
        eaRemove(&g.followUp, 0);
        // Copied now because processing may free the element, and the survival check further down
        // needs the handle without reading the element.
        const uint32_t handle = element->handle;
        if (element->type == kNetMasterListLinkList) {
            linkListProcessLinks(listOf(element), element->value);
        } else if (element->type == kNetMasterListLink) {
            NetLink* link = linkOf(element);
            {
                std::lock_guard<std::mutex> lock(g.linkLock);
                // Cleared before the packets are processed, not after: a request made during
                // processing then posts a new completion instead of being swallowed as already
                // pending. The lock is the one lnkPostProcess holds while it tests and sets the
                // flag.
                element->processContext.busy = 0;
            }
            if (link->ioMode == kNetLinkIoSynchronous)
                lnkReceiveAndDispatch(link, -1, 0, element->value);
            else
                lnkProcessPackets(link, -1, 0, element->value);
            // Processing may have freed the link and its element: only a survivor is touched.
            if (netMasterListElementLookup(handle) != element) continue;
            // Processing has made room in the receive queue, so the read that serviceLink held
            // back can start again. Without this step the socket would never report again.
            if (element->readPaused) {
                element->readPaused = 0;
                startLinkRead(element);
            }
        }
    }
}

// Received packets the link has not handed out yet.
bool hasPendingWork(NetLink* link) {
    // Packets can wait in three places: the receive queue, the ready array and the held-back
    // array. Missing one would make lnkPostProcess drop a request that is needed.
    return (link->receiveQueue && !queueIsEmpty(link->receiveQueue)) || eaSize(&link->ready) > 0 ||
           eaSize(&link->heldBack) > 0;
}

}  // namespace

// ---- Elements

NetMasterListElement* netMasterListElementCreate() {
    // Pool and handle table are made on first use and outlive netMasterListShutdown, so a later
    // registration goes on using them.
    if (!g.elementPool) {
        g.elementPool = createMemoryPool("NetMasterListElement", __FILE__, __LINE__);
        initMemoryPool(g.elementPool, sizeof(NetMasterListElement), kNetMasterListElementsPerBlock);
    }
    if (!g.handles) g.handles = refPoolCreate();
    auto* element = static_cast<NetMasterListElement*>(mpAlloc(g.elementPool));
    element->handle = refPoolAlloc(g.handles, element);
    return element;
}

void netMasterListElementDestroy(NetMasterListElement* element) {
    if (!element) return;
    // The handle is given back before the memory, so at no time does a live handle lead to a freed
    // element.
    refPoolFree(g.handles, element->handle);
    mpFree(g.elementPool, element);
}

NetMasterListElement* netMasterListElementLookup(uint32_t handle) {
    return static_cast<NetMasterListElement*>(refPoolLookup(g.handles, handle));
}

uint32_t netMasterListElementHandle(const NetMasterListElement* element) { return element->handle; }

// ---- Registration

void netMasterListInit() {
    // Each function that registers something calls this first, so callers need no start-up order.
    // The port may turn out null; code that uses it checks for that.
    if (g.initialised) return;
    g.initialised = true;
    arrayOldInit(&g.all, kArrayOldFirstCapacity);
    arrayOldInit(&g.linkLists, kArrayOldFirstCapacity);
    arrayOldInit(&g.polled, kArrayOldFirstCapacity);
    g.linkElements = stashTableCreateAddress(kArrayOldFirstCapacity, __FILE__, __LINE__);
    g.port = ioPortCreate();
}

NetMasterListElement* netMasterListAddLink(NetLink* link, NetLinkHandler value) {
    netMasterListInit();
    // Adding a link twice answers the first element unchanged; the new value is not stored.
    if (NetMasterListElement* known = netMasterListFindLink(link)) return known;
    NetMasterListElement* element = netMasterListElementCreate();
    element->type = kNetMasterListLink;
    element->value = value;
    element->object = link;
    {
        std::lock_guard<std::mutex> lock(g.linkLock);
        // The link is entered in the table before anything is posted for it, so lnkPostProcess can
        // find it from here on.
        stashAddPointer(g.linkElements, link, element, true);
    }
    arrayOldPush(&g.all, element);
    if (link->type == kNetLinkTypeTcp && link->socket && g.port) {
        // Set before the test below, which keeps a link served through the port off the polled
        // array. Otherwise it would be read both by the drain and by netMasterListTickPolled.
        link->ioMode = kNetLinkIoAsynchronous;
        if (ioPortAssociate(g.port, link->socket, element->handle)) element->socket = link->socket;
        postStart(element);
    }
    if (link->ioMode != kNetLinkIoAsynchronous) arrayOldPush(&g.polled, element);
    return element;
}

// A list with a UDP socket gets two elements for the same object. The one made first has no socket
// and stands for the list; walks that must not visit the list twice skip the other by its socket
// field.
void netMasterListAddLinkList(NetLinkHandler value, NetLinkList* list) {
    netMasterListInit();
    NetMasterListElement* element = netMasterListElementCreate();
    element->type = kNetMasterListLinkList;
    element->value = value;
    element->object = list;
    list->masterListValue = value;
    // Tells the list that it is registered; netMasterListShutdown sets it back to 0.
    list->completionPort = 1;
    arrayOldPush(&g.all, element);
    arrayOldPush(&g.linkLists, element);
    if (list->udpSocket && g.port) {
        // The UDP socket reports under an element of its own, so that the list element stays
        // the one its links' processing is keyed to.
        NetMasterListElement* udp = netMasterListElementCreate();
        udp->type = kNetMasterListLinkList;
        udp->value = value;
        udp->object = list;
        arrayOldPush(&g.all, udp);
        if (ioPortAssociate(g.port, list->udpSocket, udp->handle)) udp->socket = list->udpSocket;
        postStart(udp);
    }
    for (int i = 0; i < list->links.count; ++i) {
        auto* link = static_cast<NetLink*>(list->links.items[i]);
        // The mode is set before the link is added, so it is not put on the polled array. UDP
        // links in particular have their datagrams read through the list's socket.
        link->ioMode = kNetLinkIoAsynchronous;
        netMasterListAddLink(link, value);
    }
}

NetMasterListHandleRecord* netMasterListAddHandle(SocketHandle handle, NetMasterListHandleCallback callback,
                                                  void* userData) {
    // The returned record is owned by the master list and ends with netMasterListRemoveHandle.
    // userData is only stored, so its owner must release it.
    netMasterListInit();
    NetMasterListElement* element = netMasterListElementCreate();
    auto* record = static_cast<NetMasterListHandleRecord*>(calloc(1, sizeof(NetMasterListHandleRecord)));
    record->handle = handle;
    record->callback = callback;
    record->userData = userData;
    element->type = kNetMasterListHandle;
    element->object = record;
    arrayOldPush(&g.all, element);
    if (g.port && ioPortAssociate(g.port, handle, element->handle)) {
        element->socket = handle;
        // Armed directly, without a start report: a plain handle has no data to pick up first.
        // Without a port the record is listed but its callback is not called by the drain.
        ioPortArm(g.port, handle, element->handle);
    }
    return record;
}

void netMasterListRemoveHandle(NetMasterListHandleRecord* record) {
    for (int i = 0; i < g.all.count; ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        // The record is compared by address only and not read until it is found, so a pointer that
        // is not listed does no harm here.
        if (element->type != kNetMasterListHandle || element->object != record) continue;
        // The port lets go of the handle before it is closed, since the system may give the same
        // number to a new socket right afterwards. Clearing element->socket keeps retire from
        // dissociating it a second time.
        if (g.port && element->socket) ioPortDissociate(g.port, element->socket);
        element->socket = 0;
        if (record->handle != kSocketInvalid) osSocketClose(record->handle);
        record->handle = kSocketInvalid;
        retire(element);
        return;
    }
}

void netMasterListRemoveAt(int index) {
    if (index < 0 || index >= g.all.count) return;
    auto* element = static_cast<NetMasterListElement*>(g.all.items[index]);
    // The link itself is not freed here. The flag says that the master list no longer holds it, so
    // its list may free it once it is also disconnected.
    if (element->type == kNetMasterListLink) linkOf(element)->flags |= kLinkFlagReleasable;
    retire(element);
}

int netMasterListIndexOf(const NetMasterListElement* element) { return arrayOldFind(&g.all, element); }

NetMasterListElement* netMasterListFindHandle(SocketHandle handle) {
    for (int i = 0; i < g.all.count; ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        if (element->type == kNetMasterListHandle &&
            static_cast<NetMasterListHandleRecord*>(element->object)->handle == handle)
            return element;
    }
    return nullptr;
}

NetMasterListElement* netMasterListFindHandleRecord(const void* userData) {
    for (int i = 0; i < g.all.count; ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        if (element->type == kNetMasterListHandle &&
            static_cast<NetMasterListHandleRecord*>(element->object)->userData == userData)
            return element;
    }
    return nullptr;
}

int netMasterListHasSocket(SocketHandle socket) {
    for (int i = 0; i < g.all.count; ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        // Compares the sockets stored in the objects, not element->socket, so listening sockets
        // and sockets that are not on the port are found too.
        switch (element->type) {
        case kNetMasterListLink:
            if (linkOf(element)->socket == socket) return 1;
            break;
        case kNetMasterListLinkList:
            if (listOf(element)->udpSocket == socket || listOf(element)->listenSocket == socket) return 1;
            break;
        default:
            if (static_cast<NetMasterListHandleRecord*>(element->object)->handle == socket) return 1;
        }
    }
    return 0;
}

NetMasterListElement* netMasterListFindLink(const NetLink* link) {
    if (!g.initialised) return nullptr;
    // The lock covers the lookup only. The answer stays valid only as long as nothing retires the
    // element.
    std::lock_guard<std::mutex> lock(g.linkLock);
    NetMasterListElement* element = nullptr;
    return stashFindPointer(g.linkElements, link, &element) ? element : nullptr;
}

void netMasterListForgetLink(NetLink* link) {
    if (NetMasterListElement* element = netMasterListFindLink(link)) retire(element);
}

void netMasterListForgetSocket(SocketHandle socket) {
    for (int i = g.all.count - 1; i >= 0; --i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        // Meant for a list's UDP socket: it matches the element made for that socket, while the
        // list's own element has no socket and stays. Elements of links are left to
        // netMasterListForgetLink.
        if (element->socket == socket && element->type == kNetMasterListLinkList) retire(element);
    }
}

void netMasterListShutdown() {
    // Elements go first, since retire still needs the port and the link table that are destroyed
    // below. Links and lists are only unregistered; their memory stays with their owners.
    while (g.all.count) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[g.all.count - 1]);
        if (element->type == kNetMasterListLinkList) listOf(element)->completionPort = 0;
        retire(element);
    }
    if (!g.initialised) return;
    free(g.all.items);
    free(g.linkLists.items);
    free(g.polled.items);
    eaDestroy(&g.followUp);
    stashTableDestroy(g.linkElements);
    ioPortDestroy(g.port);
    g.all = g.linkLists = g.polled = ArrayOld{};
    g.linkElements = nullptr;
    g.port = nullptr;
    g.initialised = false;
    g.disconnected = g.draining = g.running = g.stopRequested = false;
}

int netMasterListCount() { return g.all.count; }

void lnkPostProcess(NetLink* link) {
    if (!link || !g.port) return;
    // Only the pass's own thread may look into the link; a request from another thread is
    // posted as it is, and the pass finds out whether anything waits.
    const bool passThread = std::this_thread::get_id() == g.passThread.load(std::memory_order_relaxed);
    if (passThread && !hasPendingWork(link)) return;
    // Held from the lookup through the post. retire removes the table entry under this lock before
    // it frees the element, so the element cannot vanish in between.
    std::lock_guard<std::mutex> lock(g.linkLock);
    NetMasterListElement* element = nullptr;
    if (!stashFindPointer(g.linkElements, link, &element)) return;
    AsyncOpContext* context = &element->processContext;
    // One request at a time is enough: further calls fold into the one already posted until
    // processFollowUp clears the flag.
    if (context->busy) return;
    *context = AsyncOpContext{};
    context->type = kAsyncOpProcessLink;
    context->time = uint32_t(timerCpuTicksScaled64());
    context->busy = 1;
    // Keyed by the element's handle, not 0: a request for a link removed meanwhile then finds
    // no element and the freed context is never touched.
    ioPortPost(g.port, element->handle, kNetMasterListStartBytes, context);
}

void netMasterListSetDisconnected() { g.disconnected.store(true, std::memory_order_relaxed); }
void netMasterListRequestStop() { g.stopRequested = true; }
// Outside a pass this answers 0, so loops such as netMasterListProcessAll run to their end when
// called on their own. A request raised between passes stays set and counts in the next one.
int netMasterListStopRequested() { return g.running && g.stopRequested; }

// ---- The pass

void netMasterListProcessCompletions(uint32_t milliseconds) {
    // A stop may have left elements unprocessed; those whose socket waits for their processing
    // stay, or nothing would ever arm it again.
    for (int i = eaSize(&g.followUp) - 1; i >= 0; --i)
        if (!g.followUp[i]->readPaused) eaRemove(&g.followUp, i);
    // Zero means wait without limit, kNetMasterListNoWait means only take what is there, and other
    // values are milliseconds.
    int timeout = milliseconds == 0 ? kIoPortWaitForever : milliseconds == kNetMasterListNoWait ? 0 : int(milliseconds);
    if (!g.initialised || !g.port) {
        // With no port there is nothing to wait on, so the time is slept away to keep the caller's
        // pace. An unlimited wait becomes a sleep of 0, or the thread would never return.
        if (timeout) threadSleepMs(uint32_t(timeout < 0 ? 0 : timeout));
        return;
    }
    g.passThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    g.draining = true;
    IoCompletion completion;
    while (ioPortWait(g.port, &completion, timeout)) {
        // Only the first wait may block. Once any completion has come, even a stale one, the loop
        // just empties the port.
        timeout = 0;
        NetMasterListElement* element = completion.key ? netMasterListElementLookup(completion.key) : nullptr;
        if (!element) continue;   // stale: its owner went away
        auto* context = static_cast<AsyncOpContext*>(completion.context);
        if (context) {
            // The request stays busy until the link was processed: a link is processed once
            // per drain however often others ask meanwhile.
            if (element->type == kNetMasterListLink && context == &element->processContext)
                addFollowUp(element);
            continue;
        }
        if (completion.bytes == kNetMasterListStartBytes || completion.events) {
            switch (element->type) {
            case kNetMasterListLink:
                // A start report has no events and only arms the socket. In both cases the link
                // joins the follow-up list, so packets filed earlier are handed out too.
                if (completion.events)
                    serviceLink(element, completion.events);
                else
                    startLinkRead(element);
                break;
            case kNetMasterListLinkList:
                serviceList(element, nullptr);
                break;
            default:
                serviceHandle(element, completion.events ? completion.events : kIoPortReadable);
                continue;   // the handle may be gone; it has no packets to process
            }
            // serviceLink may have flagged the link; it is processed once more all the same
            addFollowUp(element);
        }
    }
    // Packets are handed out after the port is empty, so handlers, which may free links, do not
    // run in the middle of reading one.
    processFollowUp();
    g.draining = false;
}

void netMasterListForEachLinkList(void (*fn)(NetLinkList* list)) {
    for (int i = 0; i < g.linkLists.count; ++i) fn(listOf(static_cast<NetMasterListElement*>(g.linkLists.items[i])));
}

void netMasterListProcessElement(NetMasterListElement* element, int skipListLinks) {
    if (element->type == kNetMasterListLinkList) {
        linkListProcessLinks(listOf(element), element->value);
    } else if (element->type == kNetMasterListLink) {
        NetLink* link = linkOf(element);
        // Such links are reached through their list's element, so a walk over all elements would
        // otherwise process them twice.
        if (skipListLinks && servedByListeningList(link)) return;
        lnkProcessPackets(link, -1, 0, element->value);
    }
}

void netMasterListProcessAll() {
    // The count is read again on every turn because processing can remove elements.
    for (int i = 0; i < g.all.count && !netMasterListStopRequested(); ++i)
        netMasterListProcessElement(static_cast<NetMasterListElement*>(g.all.items[i]), 1);
}

// Links on this array get no reports from the port, so this call is where they are read, once per
// pass.
void netMasterListTickPolled() {
    for (int i = 0; i < g.polled.count && !netMasterListStopRequested(); ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.polled.items[i]);
        lnkReceiveAndDispatch(linkOf(element), -1, 0, element->value);
    }
}

void netMasterListKeepAlive() {
    for (int i = 0; i < g.all.count; ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        if (element->type == kNetMasterListLinkList) {
            if (!element->socket) linkListKeepAlive(listOf(element));   // once per list
        } else if (element->type == kNetMasterListLink && !servedByListeningList(linkOf(element))) {
            // Uses the clock value of the current pass; a call from outside a pass works with that
            // of the last one.
            netLinkSendIdle(linkOf(element), 0, kNetMasterListIdleIntervalSeconds, g.passTicks);
        }
    }
}

int lnkCheckStalePacket(NetLink* link) {
    // Held-back packets are tried first, then the receive side. Whatever is found is reported and
    // held back again, so the check loses no packet.
    Packet* packet = lnkTakeHeldBack(link);
    if (!packet && lnkReceiveNext(link, &packet) <= 0) packet = nullptr;
    if (!packet) return 0;
    errorTrackCallSite(__FILE__, __LINE__);
    errorPrintf("%s:%d packet still on queue, should have been processed", ipToString(link->address.address),
                netPortOf(&link->address));
    lnkHoldBack(link, packet);
    return 1;
}

void netMasterListCheckStale() {
    for (int i = 0; i < g.all.count && !netMasterListStopRequested(); ++i) {
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        if (element->type == kNetMasterListLinkList) {
            // This is the extra element of a UDP socket; the list's links are checked under its
            // own element.
            if (element->socket) continue;
            NetLinkList* list = listOf(element);
            for (int j = 0; j < list->links.count; ++j)
                if (lnkCheckStalePacket(static_cast<NetLink*>(list->links.items[j]))) return;
        } else if (element->type == kNetMasterListLink && !servedByListeningList(linkOf(element))) {
            // The walk ends at the first link with a packet left, so one call reports at most one.
            if (lnkCheckStalePacket(linkOf(element))) return;
        }
    }
}

void netMasterListPurge() {
    // The flag is taken down before the search, not after it: a link dropped while the loop runs
    // raises it again, and the next purge finds that link.
    if (!g.disconnected.exchange(false, std::memory_order_relaxed)) return;
    // Going down from the end, a removal at i leaves the places below it as they were. The count
    // is checked again in case a removal took more than one element.
    for (int i = g.all.count - 1; i >= 0; --i) {
        if (i >= g.all.count) continue;
        auto* element = static_cast<NetMasterListElement*>(g.all.items[i]);
        if (element->type == kNetMasterListLink && (linkOf(element)->flags & kLinkFlagDisconnected))
            netMasterListRemoveAt(i);
    }
}

static void acceptAll(NetLinkList* list) {
    if (!list->listenSocket) return;
    // Takes every waiting connection in one go; the loop ends when linkListAccept answers 0.
    while (linkListAccept(list)) {
    }
}

void netMasterListProcess(int milliseconds) {
    g.passThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    g.passSeconds = timerCpuSeconds();
    g.passTicks = uint32_t(timerCpuTicksScaled64());
    if (!g.initialised) {
        threadSleepMs(uint32_t(milliseconds < 0 ? 0 : milliseconds));
        return;
    }
    g.running = true;
    netMasterListForEachLinkList(acceptAll);
    // The subtraction is unsigned, so it stays right when the seconds counter wraps. The gap must
    // be greater than the limit; an equal one waits for a later pass.
    if (g.passSeconds - g.lastKeepAliveSeconds > kNetMasterListKeepAliveSeconds) {
        netMasterListKeepAlive();
        g.lastKeepAliveSeconds = g.passSeconds;
    }
    // Sent before the wait below, or queued packets would sit there for as long as it blocks.
    lnkFlushAll();
    netMasterListProcessCompletions(uint32_t(milliseconds));
    // The order matters: the purge retires the elements of dropped links and marks the links
    // releasable, and only then may the lists free them. Freeing first would leave elements
    // pointing at freed links.
    netMasterListPurge();
    netMasterListForEachLinkList(linkListFreeDisconnected);
    // Waits anew with the same limit, so a pass in which nothing arrives can take twice the given
    // time: 10 milliseconds become about 20.
    netMasterListProcessCompletions(uint32_t(milliseconds));
    netMasterListTickPolled();
    lnkFlushAll();
    g.running = false;
    // Cleared at the end, so a stop request cuts short one pass and not the following ones.
    g.stopRequested = false;
}

int sockSelect(SocketSet* readSet, SocketSet* writeSet, SocketSet* errorSet, float seconds) {
    const double whole = std::floor(double(seconds));
    // Turns seconds into microseconds, whole and fractional part apart: 1.25 gives 1000000 +
    // 250000 = 1250000. A negative time is passed on as 0: -0.5 has the floor -1 and gives
    // -1000000 + 500000 = -500000, which is then raised to 0.
    const int64_t micro = int64_t(whole) * 1000000 + int64_t((double(seconds) - whole) * 1e6);
    int result = osSocketSelect(readSet, writeSet, errorSet, micro < 0 ? 0 : micro);
    if (result < 0) (void)osSocketLastError();
    return result;
}

// Accepts null, so it can be used in log lines without a check.
const char* lnkTypeName(const NetLink* link) {
    if (!link) return "NULL";
    if (link->type == kNetLinkTypeTcp) return "TCP";
    if (link->type == kNetLinkTypeUdp) return "UDP";
    return "UNKNOWN";
}
