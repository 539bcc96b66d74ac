// Fuzzes the routing of datagrams by a link list: datagrams from a handful of private peers,
// routed by sender, filed with their links and processed, with links made, replaced, dropped
// and freed along the way. The list never holds more links than it may, and every link sits
// at the index it knows.
#include "fuzzutil.h"
#include "net/netlinklist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxLinks = 3;
constexpr int kPeers = 5;

NetLinkList& list() {
    static NetLinkList* made = [] {
        packetStartup(0);
        errorSetCallback(&fuzz::quiet);
        auto* l = new NetLinkList{};
        netLinkListInit(l, kMaxLinks, 8, nullptr);
        // Answers go out through a real socket, to ports on loopback that nobody reads.
        SocketHandle s = osSocketOpenDatagram();
        SocketAddress any;
        sockAddrInit(&any, kIpLoopback, 0);
        sockBind(s, &any);
        sockSetNonBlocking(s);
        l->udpSocket = s;
        return l;
    }();
    return *made;
}

void checkList(NetLinkList& l) {
    fuzz::check(l.links.count <= kMaxLinks);
    for (int i = 0; i < l.links.count; ++i) {
        auto* link = static_cast<NetLink*>(l.links.items[i]);
        fuzz::check(linkListIndexOf(link) == i);
        fuzz::check(linkListFindByAddr(&l, &link->address) == link);
    }
}

}  // namespace

// Input: records of a selector byte (bits 0-2 the peer, bit 3 process the links afterwards,
// bit 4 drop the peer's link), a length byte, then that many datagram bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    NetLinkList& l = list();
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t selector = in[at];
        size_t length = in[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        SocketAddress from;
        sockAddrInit(&from, kIpLoopback, 40000 + (selector & 7) % kPeers);
        Packet* packet = pktCreate(__FILE__, __LINE__);
        std::memcpy(packet->stream.data, in + at, length);
        at += length;
        if (lnkReceiveUdpAsync(packet, int(length), &from)) {
            if (NetLink* link = linkListLinkForDatagram(&l, packet, &from)) {
                if (!lnkQueueReceived(link, &packet)) pktFree(packet);
            }
        } else {
            pktFree(packet);
        }
        if (selector & 0x10) linkListFindLinkByAddrAndDisconnect(&l, &from);
        if (selector & 0x08) linkListProcessLinks(&l, nullptr);
        linkListFreeDisconnected(&l);
        checkList(l);
    }
    // Every run starts from an empty list.
    while (l.links.count) linkListFreeLink(static_cast<NetLink*>(l.links.items[l.links.count - 1]));
    return 0;
}
