// A stand-in character server on 127.0.0.1 for the link tests. It runs its script in a forked
// child process, so that it answers while the client blocks in its waits (the network layer's
// pools belong to one thread, and the link's disconnect waits pump nothing else); the script
// reports what it received as lines of text, which the test reads once the child is done.
#pragma once

#include "net/bitstream.h"
#include "net/netlink.h"
#include "net/netlinklist.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "net/sock.h"
#include "protocol/dbclient.h"
#include "support/child.h"
#include "support/hexbytes.h"
#include "support/netfixtures.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace dbtest {

// A slot of the character list as the server writes it.
struct SlotDesc {
    std::string name = "Veraviri";
    std::string className = "Class_Blaster";
    std::string originName = "Science";
    int level = 11;
    std::string mapName = "City_01_01";
    uint32_t lastOnline = 400000000;
    int lockState = 0;
    int side = 1;  // 0 hero, 1 villain: the table the list looks the class and origin up in
};

// The server's end of the link, inside the child.
class Session {
public:
    NetLink* link = nullptr;

    // The next message from the client: its command in *command; null when none comes within
    // the time (the caller frees the packet).
    Packet* next(int* command, int milliseconds = 5000) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (!queue_.empty()) {
                auto [cmd, packet] = queue_.front();
                queue_.pop_front();
                *command = cmd;
                return packet;
            }
            if (link->type == kNetLinkTypeNone || (link->flags & kLinkFlagDisconnected)) return nullptr;
            pump();
            if (!queue_.empty()) continue;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(milliseconds)) return nullptr;
            waitForDatagram(10);
        }
    }
    // The next message, which must be the one wanted; null (and a failure noted) otherwise.
    Packet* expect(int wanted, int milliseconds = 5000) {
        int command = -1;
        Packet* p = next(&command, milliseconds);
        if (!p) {
            fail("no command %d came", wanted);
            return nullptr;
        }
        if (command != wanted) {
            fail("command %d came instead of %d", command, wanted);
            pktFree(p);
            return nullptr;
        }
        return p;
    }
    Packet* message(int command) { return pktCreateEx(link, command); }
    void send(Packet* packet) {
        pktSend(&packet, link);
        lnkFlush(link);
    }
    // Serves the link (handshakes, acknowledgements, disconnects) for a while.
    void serve(int milliseconds) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(milliseconds)) {
            if (link->type == kNetLinkTypeNone || (link->flags & kLinkFlagDisconnected)) return;
            pump();
            waitForDatagram(10);
        }
    }
    bool gone() const { return link->type == kNetLinkTypeNone || (link->flags & kLinkFlagDisconnected); }

    void note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::printf("\n");
        std::fflush(stdout);
    }
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        note("FAIL %s", text);
        failed = true;
    }
    bool failed = false;

    // ---- What the server sends

    void sendList(const std::vector<SlotDesc>& slots, const std::string& command = "", int announced = -1,
                  uint32_t accountId = 4242) {
        Packet* p = message(DBSERVER_CHARACTER_LIST);
        pktSendBitsAuto(p, accountId);
        pktSendString(p, command.c_str());
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, uint32_t(announced >= 0 ? announced : int(slots.size())));
        pktSendBitsPack(p, 1, 8);   // second count
        pktSendBitsPack(p, 1, 1);   // server flag
        pktSendBitsPack(p, 1, 3);   // fourth value
        for (const SlotDesc& s : slots) {
            pktSendBitsPack(p, 1, uint32_t(s.level));
            pktSendString(p, s.name.c_str());
            pktSendString(p, s.className.c_str());
            pktSendString(p, s.originName.c_str());
            pktSendBitsPack(p, 1, 4);  // slot flags
            pktSendBitsPack(p, 1, uint32_t(s.side));
            pktSendBitsPack(p, 1, 2);  // alignment
            pktSendBitsAuto(p, 77);    // value c
            pktSendBitsPack(p, 1, 0);  // start area
            pktSendString(p, "detail a");
            pktSendString(p, "detail b");
            pktSendBitsPack(p, 1, 1);  // body type
            pktSendF32(p, 1.5f);
            pktSendF32(p, -0.5f);
            pktSendBits(p, 32, 0xFFC08040);
            pktSendString(p, s.mapName.c_str());
            pktSendBitsPack(p, 1, 9);  // value d
            pktSendBits(p, 32, 0xABCDEF01);
            pktSendBits(p, 32, s.lastOnline);
            pktSendBits(p, 2, uint32_t(s.lockState));
        }
        if (announced < 0 || announced == int(slots.size())) {
            uint8_t block[kDbBlockBytes];
            for (int i = 0; i < kDbBlockBytes; ++i) block[i] = uint8_t(i);
            sendRaw(p, block, kDbBlockBytes);
            for (int i = 0; i < kDbBlockBytes; ++i) block[i] = uint8_t(255 - i);
            sendRaw(p, block, kDbBlockBytes);
        }
        send(p);
    }
    // A costume of one part at partIndex for the slot, with a body of 10 scales and 8 bone scales.
    void sendCostume(int slot, uint32_t partIndex) {
        Packet* p = message(DBSERVER_SLOT_COSTUME);
        pktSendBitsPack(p, 1, uint32_t(slot));
        pktSendBitsPack(p, 1, 1);
        pktSendBits(p, 32, partIndex);
        pktSendString(p, "geo_cape");
        pktSendString(p, "tex_a");
        pktSendString(p, "");
        pktSendString(p, "tex_c");
        pktSendString(p, "");
        for (int c = 0; c < 4; ++c) pktSendBits(p, 32, 0x11111111u * uint32_t(c + 1));
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, 2);
        pktSendBits(p, 32, 0x00336699);
        pktSendBitsPack(p, 1, 10);
        pktSendBitsPack(p, 1, 8);
        for (int i = 0; i < 10; ++i) pktSendF32(p, float(i) / 10.0f);
        pktSendBits(p, 1, 1);
        for (int i = 0; i < 8; ++i) pktSendBitsPack(p, 1, uint32_t(100 + i));
        send(p);
    }
    void sendDetails(int slot, const char* a, const char* b) {
        Packet* p = message(DBSERVER_SLOT_DETAILS);
        pktSendBitsPack(p, 1, uint32_t(slot));
        pktSendString(p, a);
        pktSendString(p, b);
        send(p);
    }
    void sendMapAddress(uint32_t ip, int port, uint32_t cookie) {
        Packet* p = message(DBSERVER_MAP_ADDRESS);
        const uint32_t values[kDbMapAddressValues] = {1, 2, ip, 4, uint32_t(port), 6, cookie};
        for (uint32_t v : values) pktSendBitsPack(p, 1, v);
        send(p);
    }
    // The answer to a name reservation: 1 when the name may be had, and the name's state (1 reserved).
    void sendReservation(uint32_t available, uint32_t state) {
        Packet* p = message(DBSERVER_RESERVATION_RESULT);
        pktSendBitsAuto(p, available);
        pktSendBitsAuto(p, state);
        send(p);
    }
    // A name reservation (command 17), noted as "reserve <name> <value>", answered as reserved.
    void answerReservation(Packet* p) {
        const std::string name = pktGetString(p);
        note("reserve %s %u", name.c_str(), pktGetBitsAuto(p));
        sendReservation(1, 1);
    }
    void sendText(int command, const char* text) {
        Packet* p = message(command);
        pktSendString(p, text);
        send(p);
    }
    void sendQueue(int position, int length) {
        Packet* p = message(DBSERVER_QUEUE_POSITION);
        pktSendBitsAuto(p, uint32_t(position));
        pktSendBitsAuto(p, uint32_t(length));
        send(p);
    }
    // Answers the first slot's costume and details requests that follow a list.
    void answerFirstSlot() {
        if (Packet* c = expect(DBCLIENT_REQ_SLOT_COSTUME)) {
            note("costume request %u", pktGetBitsPack(c, 1));
            pktFree(c);
            sendCostume(0, 1);
        }
        if (Packet* d = expect(DBCLIENT_REQ_SLOT_DETAILS)) {
            note("details request %u", pktGetBitsPack(d, 1));
            pktFree(d);
            sendDetails(0, "new detail a", "new detail b");
        }
    }
    // A new character's start code (command 23), noted, answered with the reply value.
    void answerStartChoice(uint32_t reply) {
        Packet* p = expect(DBCLIENT_START_CHOICE);
        if (!p) return;
        note("start choice %u", pktGetBitsAuto(p));
        pktFree(p);
        Packet* r = message(DBSERVER_REPLY_VALUE);
        pktSendBitsPack(r, 1, reply);
        send(r);
    }
    // A slot chosen (command 3), noted as "choose <slot> <name> <start code>", answered with a
    // map server's address on the loopback (cookie 0: the name refused). False without one.
    bool answerChoose(int mapPort, uint32_t cookie) {
        Packet* p = expect(DBCLIENT_CHOOSE_PLAYER);
        if (!p) return false;
        const uint32_t slot = pktGetBitsPack(p, 1);
        pktGetBitsPack(p, 1);
        const std::string name = pktGetString(p);
        note("choose %u %s %u", slot, name.c_str(), pktGetBitsAuto(p));
        pktFree(p);
        sendMapAddress(0x0100007F, mapPort, cookie);
        return true;
    }
    // Whatever else comes is read until the client logs out or goes quiet for 3 seconds.
    void serveUntilLogout() {
        for (;;) {
            int command = -1;
            Packet* p = next(&command, 3000);
            if (!p) return;
            pktFree(p);
            if (command == DBCLIENT_LOGOUT) return;
        }
    }
    // The connect message, its fields noted.
    bool takeConnect() {
        Packet* p = expect(DBCLIENT_CONNECT);
        if (!p) return false;
        const uint32_t start = bsGetCursorBitPosition(&p->stream);
        const std::string name = pktGetString(p);
        const uint32_t account = pktGetBitsPack(p, 1);
        const uint32_t date = pktGetBitsPack(p, 1);
        uint8_t block[kDbBlockBytes];
        const uint32_t blockAt = bsGetCursorBitPosition(&p->stream) - start;
        getRaw(p, block, kDbBlockBytes);
        const uint32_t anyVersion = pktGetBitsPack(p, 1);
        const std::string version = pktGetString(p);
        uint8_t digest[kDbDigestBytes];
        const uint32_t digestAt = bsGetCursorBitPosition(&p->stream) - start;
        getRaw(p, digest, kDbDigestBytes);
        const uint32_t cookie = pktGetBits(p, 32);
        const uint32_t noTimeout = pktGetBits(p, 1);
        const std::string patch = pktGetString(p);
        const std::string empty = pktGetString(p);
        int size = 0;
        void* descs = pktGetZipped(&size, p);
        const uint32_t level = pktGetBitsPack(p, 1);
        bool digestSet = false;
        for (uint8_t b : digest) digestSet = digestSet || b;
        note("connect name=%s account=%u date=%u block@%u block0=%d anyVersion=%u version=%s digest@%u digest=%s "
             "cookie=%x notimeout=%u patch=[%s] empty=[%s] descs=%d:%s level=%u end=%d",
             name.c_str(), account, date, blockAt, block[0], anyVersion, version.c_str(), digestAt,
             digestSet ? vtrtest::hex(digest, kDbDigestBytes).c_str() : "0", cookie,
             noTimeout, patch.c_str(), empty.c_str(), size, descs ? static_cast<const char*>(descs) : "",
             level, p->stream.errorFlags ? -1 : pktEnd(p) ? 1 : 0);
        std::free(descs);
        pktFree(p);
        return true;
    }

    void pump() { lnkReceiveAndDispatch(link, 0, 0, &keep); }

    // The raw-bit blocks of the link: at the cursor, one bit at a time, byte 0 first.
    static void sendRaw(Packet* p, const uint8_t* bytes, int count) {
        for (int bit = 0; bit < count * 8; ++bit) pktSendBits(p, 1, (bytes[bit / 8] >> (bit % 8)) & 1u);
    }
    static void getRaw(Packet* p, uint8_t* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = 0;
        for (int bit = 0; bit < count * 8; ++bit) out[bit / 8] |= uint8_t(pktGetBits(p, 1) << (bit % 8));
    }


    static Session*& current() {
        static Session* s = nullptr;
        return s;
    }

    // The link an accepting list would make for a peer of the socket, with its knock already in it.
    static NetLink* linkFor(SocketHandle socket, const SocketAddress& from, Packet* first) {
        NetLink* link = netLinkAlloc();
        link->socket = socket;
        link->address = from;
        link->type = kNetLinkTypeUdp;
        link->ioMode = kNetLinkIoSynchronous;
        netLinkInitQueues(link);
        link->flags &= ~kLinkFlagDisconnected;
        link->flags |= kLinkFlagRetransmit;
        // Owned, as an accepting link is: a disconnect from the client then marks it gone.
        static NetLinkList owner{};
        link->owner = &owner;
        SocketAddress peer = from;
        if (lnkCheckDatagram(first, link, &peer)) {
            if (!lnkQueueReceived(link, &first)) pktFree(first);
        } else {
            pktFree(first);
        }
        return link;
    }

    // The client connecting again, from another address than this link's (a new link after the
    // old one closed): the session goes on with it. Datagrams of the old peer are dropped. False
    // when none knocks within the time.
    bool acceptNext(int milliseconds) {
        const SocketHandle socket = link->socket;
        const SocketAddress old = link->address;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            waitForDatagram(50);
            Packet* first = nullptr;
            SocketAddress from{};
            if (lnkReceiveUdp(&first, socket, &from) <= 0) continue;
            if (from.address == old.address && from.port == old.port) {
                pktFree(first);
                continue;
            }
            for (auto& [command, packet] : queue_) pktFree(packet);
            queue_.clear();
            link->socket = 0;  // the socket stays with the server
            netLinkFree(link);
            link = linkFor(socket, from, first);
            serve(50);
            return true;
        }
        return false;
    }

private:
    static int keep(Packet* packet, int command, NetLink*) {
        current()->queue_.push_back({command, packet});
        return kLinkHandlerKept;
    }
    void waitForDatagram(int milliseconds) {
        if (link->socket <= 0) return;
        SocketSet read;
        osSocketSetClear(&read);
        osSocketSetAdd(&read, link->socket);
        osSocketSelect(&read, nullptr, nullptr, int64_t(milliseconds) * 1000);
    }
    std::deque<std::pair<int, Packet*>> queue_;
};

// Forks the server; it takes the first client that knocks and runs the script, then serves
// the link until the client leaves (at most two seconds).
class CharServer {
public:
    // The client's first datagram is awaited knockWaitMs.
    explicit CharServer(std::function<void(Session&)> script, int knockWaitMs = 5000) {
        packetStartup(0);
        SocketAddress bound;
        socket_ = vtrtest::bindLoopback(false, &bound);
        port_ = netPortOf(&bound);
        const SocketHandle socket = socket_;
        child_ = std::make_unique<vtrtest::Child>(
            [socket, script, knockWaitMs]() { return runChild(socket, script, knockWaitMs); });
        osSocketClose(socket_);
    }
    int port() const { return port_; }

    // Waits for the child; its notes, one per line. A failure the script noted fails the test.
    std::vector<std::string> finish() {
        const vtrtest::ProcessResult r = child_->finish();
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("FAIL ", 0) == 0) ADD_FAILURE() << "character server: " << line;
            lines.push_back(line);
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return lines;
    }

private:
    static int runChild(SocketHandle socket, const std::function<void(Session&)>& script, int knockWaitMs) {
        sockSetNonBlocking(socket);
        SocketSet read;
        osSocketSetClear(&read);
        osSocketSetAdd(&read, socket);
        if (osSocketSelect(&read, nullptr, nullptr, int64_t(knockWaitMs) * 1000) != 1) {
            std::printf("FAIL no client knocked\n");
            return 1;
        }
        Packet* first = nullptr;
        SocketAddress from{};
        if (lnkReceiveUdp(&first, socket, &from) <= 0) {
            std::printf("FAIL the first datagram was unreadable\n");
            return 1;
        }
        Session session;
        session.link = Session::linkFor(socket, from, first);
        Session::current() = &session;
        session.serve(50);
        script(session);
        session.serve(2000);
        std::fflush(stdout);
        return session.failed ? 1 : 0;
    }

    SocketHandle socket_ = kSocketInvalid;
    int port_ = 0;
    std::unique_ptr<vtrtest::Child> child_;
};

// A list of notes holds a line that starts with the prefix; answers it.
inline std::string noteStartingWith(const std::vector<std::string>& notes, const std::string& prefix) {
    for (const std::string& n : notes)
        if (n.rfind(prefix, 0) == 0) return n;
    return std::string();
}

}  // namespace dbtest
