// Fuzzes the TCP framer: bytes arriving on a stream link in pieces of any size, read into
// datagrams, checked and filed.
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/error.h"
#include "linkfuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Stream {
    SocketHandle feeder = kSocketInvalid;
    SocketHandle receiver = kSocketInvalid;
};

// One loopback connection for the whole run.
Stream openStream() {
    Stream s;
    const SocketHandle listener = osSocketOpenStream();
    SocketAddress address;
    sockAddrInit(&address, kIpLoopback, 0);
    fuzz::check(sockBind(listener, &address) && osSocketLocalAddress(listener, &address) &&
                osSocketListen(listener, 1));
    s.feeder = osSocketOpenStream();
    fuzz::check(osSocketConnect(s.feeder, &address));
    s.receiver = osSocketAccept(listener, nullptr);
    fuzz::check(s.receiver != kSocketInvalid);
    osSocketClose(listener);
    sockSetNonBlocking(s.receiver);
    return s;
}

void drain(SocketHandle socket) {
    char buffer[4096];
    while (osSocketReceive(socket, buffer, sizeof(buffer)) > 0) {
    }
}

}  // namespace

// Input: a flag byte (bits 0-2 the version), then pieces: a length byte and that many bytes of
// the stream, each piece sent on its own and read before the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > 16384) return 0;
    fuzz::startPackets();
    static const Stream stream = openStream();
    drain(stream.receiver);
    NetLink* link = fuzz::newLink(kNetLinkTypeTcp, in[0] & 7);
    link->socket = stream.receiver;
    size_t at = 1;
    while (at < size && !(link->flags & kLinkFlagDisconnected)) {
        const size_t n = in[at] < size - at - 1 ? in[at] : size - at - 1;
        ++at;
        if (n > 0) fuzz::check(osSocketSend(stream.feeder, in + at, int(n)) == int(n));
        at += n;
        lnkReceivePackets(link);
        Packet* packet = nullptr;
        while (lnkReceiveNext(link, &packet)) pktFree(packet);
    }
    // The socket is the run's, not the link's.
    link->socket = 0;
    netLinkFree(link);
    return 0;
}
