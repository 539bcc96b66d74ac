// Shared by the link fuzz programs: the packet layer started once with error reports muted,
// and a link with queues at a version, as a peer's datagrams find it.
#pragma once

#include "fuzzutil.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "system/error.h"

namespace fuzz {

inline void startPackets() {
    static const bool started = [] {
        packetStartup(0);
        errorSetCallback(&quiet);
        return true;
    }();
    (void)started;
}

inline NetLink* newLink(int type, int version) {
    NetLink* link = netLinkAlloc();
    link->type = type;
    netLinkInitQueues(link);
    netLinkSetProtocolVersion(link, version);
    link->flags &= ~kLinkFlagDisconnected;
    return link;
}

}  // namespace fuzz
