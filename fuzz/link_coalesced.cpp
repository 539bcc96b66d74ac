// Fuzzes a client link's datagram reader where the system joins datagrams: the input's
// datagrams go out through one call that lets the system cut runs of equal lengths itself, and
// the link takes the joined buffers apart, one datagram at a time by the size rule, through
// the checksum, the header and the hand-out.
#include "fuzzutil.h"
#include "linkfuzz.h"
#include "net/crypt.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxDatagrams = 128;
constexpr size_t kMaxLength = 2048;   // past the largest datagram a link takes

struct Sockets {
    SocketHandle sender;
    SocketHandle receiver;
    SocketAddress senderAddress;
    SocketAddress receiverAddress;
};

SocketHandle bound(SocketAddress* address) {
    SocketHandle s = osSocketOpenDatagram();
    SocketAddress any;
    sockAddrInit(&any, kIpLoopback, 0);
    sockBind(s, &any);
    osSocketLocalAddress(s, address);
    sockSetNonBlocking(s);
    return s;
}

const Sockets& sockets() {
    static const Sockets made = [] {
        Sockets s{};
        s.sender = bound(&s.senderAddress);
        s.receiver = bound(&s.receiverAddress);
        osSocketSetBufferSize(s.receiver, SocketBuffer::Receive, 1 << 20);
        return s;
    }();
    return made;
}

// Whatever an earlier input left in the socket.
void drain(SocketHandle s) {
    static std::vector<uint8_t> buffer(kSocketCoalescedMax);
    int segment;
    while (osSocketReceiveCoalesced(s, buffer.data(), &segment, nullptr) >= 0) {
    }
}

}  // namespace

// Input: a flag byte (bits 0-2 the version, bit 3 each datagram's bit length is made to fit
// its size, bit 4 its checksum is made to match, so that the header is reached), then
// datagrams, each a 2-byte length and its bytes: the form of the link_datagram inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1) return 0;
    fuzz::startPackets();
    const Sockets& s = sockets();
    const uint8_t flags = in[0];
    std::vector<std::vector<uint8_t>> datagrams;
    size_t at = 1;
    while (at + 2 <= size && datagrams.size() < kMaxDatagrams) {
        size_t length = size_t(in[at]) | size_t(in[at + 1]) << 8;
        at += 2;
        if (length > size - at) length = size - at;
        std::vector<uint8_t> d(in + at, in + at + length);
        at += length;
        if (d.size() > kMaxLength) d.resize(kMaxLength);
        if ((flags & 8) && d.size() >= 8) {
            const uint32_t bits = uint32_t(d.size()) * 8 - 7;
            std::memcpy(d.data(), &bits, 4);
        }
        if ((flags & 16) && d.size() >= 8) {
            const uint32_t sum = cryptAdler32(d.data() + 8, d.size() - 8);
            std::memcpy(d.data() + 4, &sum, 4);
        }
        datagrams.push_back(std::move(d));
    }
    if (datagrams.empty()) return 0;
    std::vector<const uint8_t*> pointers;
    std::vector<int> lengths;
    for (const auto& d : datagrams) {
        pointers.push_back(d.data());
        lengths.push_back(int(d.size()));
    }
    drain(s.receiver);
    NetLink* link = fuzz::newLink(kNetLinkTypeUdp, flags & 7);
    link->flags |= kLinkFlagRetransmit | kLinkFlagConnected;
    link->socket = s.receiver;
    link->address = s.senderAddress;
    osSocketSendToMany(s.sender, pointers.data(), lengths.data(), int(lengths.size()), &s.receiverAddress);
    lnkReceivePackets(link);
    Packet* packet = nullptr;
    while (lnkReceiveNext(link, &packet)) {
        while (!pktEnd(packet)) pktGetBits(packet, 7);
        pktFree(packet);
    }
    link->socket = 0;   // the socket outlives the link
    netLinkFree(link);
    return 0;
}
