// The account-server link against a scripted account server on the loopback interface.
#include "protocol/authclient.h"

#include "accountserver.h"
#include "core/earray.h"
#include "net/crypt.h"
#include "support/errorcapture.h"
#include "support/hexbytes.h"
#include "support/lockfolder.h"
#include "support/settingsfolder.h"
#include "system/agnosticmutex.h"
#include "system/registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace authtest;

namespace {

// Any id but 0 will do, since 0 means unenciphered payloads. Its low byte, 0xCD, is the first key
// byte that the stream test checks on the wire.
constexpr uint32_t kConnectionId = 0x1234ABCD;
// The two halves differ, so a ticket read or echoed with its halves swapped shows up in the
// comparisons.
constexpr AuthTicket kTicket = {0x11223344, 0x55667788};
// Longer than the name field with its blanks, which the block leaves out.
constexpr const char kGivenName[] = "        VeraViri   ";

// Reads the real steady clock, not the injected one, so a test can bound the true running time
// while FakeClock jumps ahead.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Byte i is seed + 7 * i modulo 256, so seed 0x10 gives 0x10, 0x17, 0x1E. As 7 is odd, the pattern
// repeats only after 256 bytes, and a shifted or dropped byte breaks the comparison.
Bytes payloadOf(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// Waits (at most two seconds) until the link has a whole packet.
int receiveWithin(AuthInPacket* in) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // A result of 0 means no whole packet yet, so polling goes on. A packet (1) or a failure
        // (-1) returns at once, and after two seconds the last 0 goes back to the caller. The
        // receive comes before the time check, so there is at least one attempt.
        const int r = authRecvPacket(in);
        if (r != 0 || secondsSince(start) > 2) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Byte 0 of the payload travels as the opcode and the rest as the body, so the payload must hold
// at least one byte. A failed ASSERT here leaves only this helper, and the calling test carries
// on.
void sendPayload(const Bytes& payload) {
    AuthPacket packet;
    authPacketBegin(&packet, payload[0]);
    authPutBytes(&packet, payload.data() + 1, int(payload.size() - 1));
    ASSERT_GT(authSendPacket(&packet), 0);
}

class AuthFraming : public AuthLinkTest {};

TEST_F(AuthFraming, AOneByteStreamPayloadIsThreeWireBytesStartingWithTheLength) {
    AccountServer server;
    Bytes wire;
    server.run([&](AccountServer& s) {
        ASSERT_TRUE(s.receiveRaw(3, &wire));
        // Three bytes have been read by now. The quiet period shows that nothing trails them, such
        // as a fill or a checksum.
        EXPECT_TRUE(s.quietFor(50));
    });
    connectTo(server);
    // No protocol version is exchanged in this test, so the keys are set by hand. False selects
    // the stream form.
    authSetKeys(kConnectionId, false);
    AuthPacket packet;
    authPacketBegin(&packet, 0x41);
    EXPECT_EQ(authSendPacket(&packet), 3);
    server.join();
    ASSERT_EQ(wire.size(), 3u);
    // The length counts its own two bytes and travels low byte first: 2 + 1 payload byte = 3, sent
    // as 3, 0.
    EXPECT_EQ(wire[0], 3);
    EXPECT_EQ(wire[1], 0);
    // The first payload byte is XORed with the low byte of the connection id: 0x41 ^ 0xCD = 0x8C.
    EXPECT_EQ(wire[2], 0x41 ^ (kConnectionId & 0xFF));
}

// Several packets each way: the two stream keys advance on their own, a connection id of 0
// leaves payloads in clear, and block mode seals whole blocks and a checksum block.
TEST_F(AuthFraming, PayloadsCrossInBothDirectionsInEveryMode) {
    struct Case {
        const char* name;
        uint32_t connectionId;
        bool block;
    };
    // The third case starts from 0xFFFFFFF8, eight below the 32-bit wrap, to exercise the carry
    // its name speaks of. The last one is the case that switches to block mode.
    const Case cases[] = {
        {"clear", 0, false},
        {"stream", kConnectionId, false},
        {"stream, key carrying into its high half", 0xFFFFFFF8u, false},
        {"block", kConnectionId, true},
    };
    // The sizes fall below, on and just past the 8-byte block. 300 needs both length bytes (302 is
    // sent as 0x2E, 0x01), and the 9 after it shows that both sides are still in step after a
    // large packet.
    const size_t sizes[] = {1, 8, 10, 300, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountServer server;
        std::vector<size_t> wireLengths;
        std::vector<Bytes> received;
        // Runs while the client loop below runs, one request and one reply per size. It fills
        // received and wireLengths by reference, so the test reads them after join.
        server.run([&](AccountServer& s) {
            s.setKeys(c.connectionId, c.block);
            for (size_t n : sizes) {
                Bytes payload;
                size_t wire = 0;
                ASSERT_TRUE(s.request(&payload, &wire));
                received.push_back(payload);
                wireLengths.push_back(wire);
                // Replies use seed 0x80 and requests 0x10, so a payload echoed back or taken from
                // the wrong direction cannot pass for the expected one.
                s.reply(payloadOf(n, 0x80));
            }
        });
        connectTo(server);
        // Both ends must hold the same id and mode before the first payload, or the first packet
        // is already unreadable.
        authSetKeys(c.connectionId, c.block);
        for (size_t n : sizes) {
            sendPayload(payloadOf(n, 0x10));
            AuthInPacket* in = &authLink()->in;
            ASSERT_EQ(receiveWithin(in), 1);
            Bytes expected = payloadOf(n, 0x80);
            // At least n and not exactly n: in block mode the received length still includes the
            // zero fill, so only the first n bytes are compared.
            ASSERT_GE(in->length, int(n));
            EXPECT_EQ(Bytes(in->payload, in->payload + n), expected);
            // The link's own input buffer is used for the next reply too, so the packet just
            // checked is cleared from it first.
            authInClear(in);
        }
        server.join();
        // If the server's script stopped early, the vectors are short. Asserting the count first
        // keeps the indexing below within range.
        ASSERT_EQ(received.size(), std::size(sizes));
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const size_t n = sizes[i];
            Bytes got = received[i];
            // For n = 10 the payload fills up to 16 bytes, the checksum block adds 8 and the
            // length header 2, which makes 26 on the wire. In the other modes the same payload
            // takes 12.
            if (c.block) {
                // The block form keeps the zero fill in front of the checksum block.
                EXPECT_EQ(wireLengths[i], (n + 7) / 8 * 8 + 8 + 2);
                got.resize(n);
            } else {
                EXPECT_EQ(wireLengths[i], n + 2);
            }
            EXPECT_EQ(got, payloadOf(n, 0x10));
        }
        // In clear mode the key must not advance: after 328 payload bytes it still stands at 0. A
        // key that moved would start to garble the later packets.
        if (c.connectionId == 0) {
            EXPECT_EQ(authLink()->sendKey, 0u);
        }
        // The link is shared by the cases, so it is closed before the next case connects to a
        // server of its own.
        authDisconnect();
    }
}

TEST_F(AuthFraming, AOneBytePayloadInBlockModeIsSixteenBytesAfterTheHeader) {
    AccountServer server;
    Bytes wire;
    server.run([&](AccountServer& s) { ASSERT_TRUE(s.receiveRaw(18, &wire)); });
    connectTo(server);
    authSetKeys(kConnectionId, true);
    AuthPacket packet;
    authPacketBegin(&packet, 0x41);
    // One opcode byte is filled up to 8, the checksum block adds 8 and the header 2: 18 in total,
    // which is also the value of the length byte below.
    EXPECT_EQ(authSendPacket(&packet), 18);
    server.join();
    ASSERT_EQ(wire.size(), 18u);
    EXPECT_EQ(wire[0], 18);
    EXPECT_EQ(wire[1], 0);
}

TEST_F(AuthFraming, AnOverfullPacketIsNeverSent) {
    AccountServer server;
    bool quiet = false;
    // The server thread writes quiet, so it is looked at only after join.
    server.run([&](AccountServer& s) { quiet = s.quietFor(100); });
    connectTo(server);
    AuthPacket packet;
    authPacketBegin(&packet, 1);
    // The opcode already takes one payload byte, so kAuthPayloadMax more bytes go one past the
    // limit and set the overflow mark.
    Bytes big(kAuthPayloadMax, 0x5A);
    authPutBytes(&packet, big.data(), int(big.size()));
    EXPECT_TRUE(packet.overflow);
    EXPECT_EQ(authSendPacket(&packet), 0);
    // Block mode needs room for its fill and checksum: the largest stream packet does not fit.
    authPacketBegin(&packet, 1);
    // One byte less fills the payload exactly. Beginning the packet anew has also cleared the
    // earlier overflow mark, which the next check relies on.
    authPutBytes(&packet, big.data(), kAuthPayloadMax - 1);
    EXPECT_FALSE(packet.overflow);
    authSetKeys(kConnectionId, true);
    // The packet itself is not marked as overflowing; the send refuses it because the sealed form
    // would be too long. The result is 0, as for the overflowing packet.
    EXPECT_EQ(authSendPacket(&packet), 0);
    server.join();
    EXPECT_TRUE(quiet);
}

// ---- The reply wait ----

class AuthReplyWait : public AuthLinkTest {};

TEST_F(AuthReplyWait, BrokenStreamsFailTheWaitAtOnce) {
    // misbehave runs on the server thread once the client has connected and sends one kind of
    // broken stream. The remaining fields say what the client must make of it.
    struct Case {
        const char* name;
        std::function<void(AccountServer&)> misbehave;
        const char* error;  // a piece of the report, or null
        bool refusedFrame;  // the stream cannot be followed after it
    };
    const Case cases[] = {
        {"a length past the reply buffer",
         [](AccountServer& s) {
             // The length counts the two header bytes, so kAuthReplyMax + 3 announces a payload of
             // kAuthReplyMax + 1, the smallest that does not fit. The refusal must come from the
             // header, as one payload byte is all that follows.
             s.sendRaw(
                 {uint8_t((kAuthReplyMax + 3) & 0xFF), uint8_t((kAuthReplyMax + 3) >> 8), 10});
         },
         "longer than the reply buffer", true},
        {"a length of its header alone",
         [](AccountServer& s) {
             // A length of 2 covers just the header itself, leaving no byte for an opcode.
             s.sendRaw({2, 0});
         },
         "without payload", true},
        {"closed in the middle of a frame",
         [](AccountServer& s) {
             // Ten bytes are announced and five sent, so the client holds a partial frame when the
             // connection closes.
             s.sendRaw({10, 0, AC_LOGIN_OK, 1, 2});
             s.closeClient();
         },
         nullptr, false},
        {"closed before a header", [](AccountServer& s) { s.closeClient(); }, nullptr, false},
        {"a reply cut short",
         [](AccountServer& s) { s.reply(Writer().u8(AC_LOGIN_OK).u32(1).bytes); }, "cut short",
         false},
        {"a block whose checksum is wrong",
         [](AccountServer& s) {
             // The server seals a proper login reply, then one bit past the two-byte header is
             // flipped. The frame keeps a valid length, so the checksum is what must catch the
             // change.
             s.setKeys(kConnectionId, true);
             Bytes wire = s.frame(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
             wire[3] ^= 1;
             s.sendRaw(wire);
         },
         "checksum", true},
        {"a block length that is not whole blocks",
         [](AccountServer& s) {
             // Twelve less the two header bytes leaves 10, which is not a multiple of the 8-byte
             // block.
             s.sendRaw({12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
         },
         "whole cipher blocks", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtrtest::ErrorCapture errors;
        AccountServer server;
        server.run([&](AccountServer& s) {
            c.misbehave(s);
            s.quietFor(3000);  // holds the connection open until the client gives up
        });
        connectTo(server);
        // The case name also selects the mode: a name containing "block" puts the client into
        // block mode. Keep that word out of the names of the other cases and in these two.
        if (std::string(c.name).find("block") != std::string::npos)
            authSetKeys(kConnectionId, true);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(authWaitForReply(AC_LOGIN_OK));
        // The link failure carries the same type and reason as a timeout, so the short real time
        // is what shows that the wait ended on the broken stream.
        EXPECT_LT(secondsSince(start), 2.0);
        EXPECT_EQ(authLink()->failType, kAuthFailLink);
        EXPECT_EQ(authLink()->failReason, kAuthReasonTimeout);
        // The reply cut short does carry a first half of 1. It must not reach the link, as half a
        // ticket is no ticket.
        EXPECT_EQ(authLink()->ticket.first, 0u);
        if (c.error) {
            EXPECT_TRUE(errors.saw(c.error)) << c.error;
        }
        // A refused frame leaves the stream behind for good.
        if (c.refusedFrame) {
            // The refused frame's end is not known, so no later byte can be taken for a header. A
            // further receive keeps failing instead of reading on.
            EXPECT_EQ(authRecvPacket(&authLink()->in), -1);
        }
        // The server thread sits in quietFor until the client goes away, so the link is closed
        // before join; the other order would wait out the quiet period.
        authDisconnect();
        server.join();
    }
}

TEST_F(AuthReplyWait, AFrameFillingTheWholeBufferIsTaken) {
    AccountServer server;
    server.run([](AccountServer& s) {
        Bytes ignored = Writer().u8(AC_QUEUESIZE).bytes;
        // The payload is exactly kAuthReplyMax bytes, opcode included: the upper limit that the
        // case with one byte more oversteps. Its opcode is one the wait passes over, so the login
        // reply after it also shows that the buffer is free again and the stream in step.
        ignored.resize(kAuthReplyMax, 0xEE);
        s.reply(ignored);
        s.reply(Writer().u8(AC_LOGIN_OK).u32(kTicket.first).u32(kTicket.second).bytes);
    });
    connectTo(server);
    EXPECT_TRUE(authWaitForReply(AC_LOGIN_OK));
    EXPECT_EQ(authLink()->ticket.second, kTicket.second);
    server.join();
}

TEST_F(AuthReplyWait, SilenceTimesOutOnTheInjectedClock) {
    for (double timeout : {0.0, 2.0}) {
        SCOPED_TRACE(timeout);
        AccountServer server;
        server.run([](AccountServer& s) { s.quietFor(3000); });
        connectTo(server);
        // Set anew in each round, because the elapsed time below is measured from 1000, the fake
        // clock's starting value.
        useFakeClock();
        authSetTimeouts(timeout, 0);
        // A timeout of 0 selects the default kAuthReplyTimeoutSeconds; it does not mean an
        // immediate end.
        const double limit = timeout ? timeout : kAuthReplyTimeoutSeconds;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(authWaitForReply(AC_PROTOCOL_VER));
        EXPECT_LT(secondsSince(start), 2.0);
        // The wait must pass its limit and stop within a hundredth of a second after it, counted
        // on the fake clock. The real time above stays below two seconds.
        EXPECT_GT(FakeClock::now() - 1000, limit);
        EXPECT_LT(FakeClock::now() - 1000, limit + 0.01);
        EXPECT_EQ(authLink()->failType, kAuthFailLink);
        EXPECT_EQ(authLink()->failReason, kAuthReasonTimeout);
        authDisconnect();
        server.join();
    }
}

TEST_F(AuthReplyWait, RepliesArrivingByteByByteAreAssembled) {
    AccountServer server;
    server.run([](AccountServer& s) {
        s.setKeys(kConnectionId, false);
        // Frames are enciphered in the order they are sent, since the stream key moves on from one
        // to the next. Building the second before the first would leave the client unable to read
        // either.
        Bytes both = s.frame(Writer().u8(AC_SCCHECKREQ).u32(99).bytes);
        Bytes ok =
            s.frame(Writer().u8(AC_LOGIN_OK).u32(kTicket.first).u32(kTicket.second).u32(7).bytes);
        both.insert(both.end(), ok.begin(), ok.end());
        // The 1 sends the joined frames one byte at a time, so even the two-byte length arrives in
        // pieces and the receiver must keep its partial state between calls.
        s.sendRaw(both, 1);
    });
    connectTo(server);
    authSetKeys(kConnectionId, false);
    EXPECT_TRUE(authWaitForReply(AC_LOGIN_OK));
    EXPECT_EQ(authLink()->ticket.first, kTicket.first);
    EXPECT_EQ(authLink()->ticket.second, kTicket.second);
    server.join();
}

TEST_F(AuthReplyWait, TheServersFailuresEndTheWaitWithTheirTypeAndReason) {
    struct Case {
        int opcode;
        int type;
    };
    // The failure type is a number of its own and not the opcode, and two opcodes may share one: a
    // failed play request and a kicked account both give 6.
    const Case cases[] = {
        {AC_LOGIN_FAIL, 1}, {AC_BLOCKED_ACCOUNT, 2}, {AC_SEND_SERVER_FAIL, 5},
        {AC_PLAY_FAIL, 6},  {AC_ACCOUNT_KICKED, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        AccountServer server;
        // The loop relies on the opcodes from AC_SCCHECKREQ to AC_HANDOFFTOGAME being consecutive.
        // Each goes out as a bare opcode, and none of them may end the wait.
        server.run([&](AccountServer& s) {
            // The queue notices are passed over on the way.
            for (int ignored = AC_SCCHECKREQ; ignored <= AC_HANDOFFTOGAME; ++ignored)
                s.reply(Writer().u8(ignored).bytes);
            s.reply(Writer().u8(c.opcode).u8(200).bytes);
        });
        connectTo(server);
        EXPECT_FALSE(authWaitForReply(AC_LOGIN_OK));
        EXPECT_EQ(authLink()->failType, c.type);
        // 200 lies above 127, so a reason read as a signed byte would come out as -56 and fail
        // here.
        EXPECT_EQ(authLink()->failReason, 200);
        authDisconnect();
        server.join();
    }
}

TEST_F(AuthReplyWait, ABlockWithMessagesKeepsTheServersTexts) {
    AccountServer server;
    server.run([](AccountServer& s) {
        // After the opcode come the number of messages and, for each, a 16-bit code and a text.
        // The second message takes the code to its 16-bit maximum.
        s.reply(Writer()
                    .u8(AC_BLOCKED_ACCOUNT_WITH_MSG)
                    .u8(2)
                    .u16(501)
                    .str("Veraviri is resting")
                    .u16(0xFFFF)
                    .str("")
                    .bytes);
    });
    connectTo(server);
    EXPECT_FALSE(authWaitForReply(AC_LOGIN_OK));
    AuthLink* link = authLink();
    // Unlike the plain failures, this one stores the opcode itself as the type and leaves the
    // reason at 0; the details are in the messages.
    EXPECT_EQ(link->failType, AC_BLOCKED_ACCOUNT_WITH_MSG);
    EXPECT_EQ(link->failReason, 0);
    ASSERT_EQ(eaSize(&link->blockMessages), 2);
    EXPECT_EQ(link->blockMessages[0]->code, 501);
    EXPECT_STREQ(link->blockMessages[0]->text, "Veraviri is resting");
    EXPECT_EQ(link->blockMessages[1]->code, 0xFFFF);
    EXPECT_STREQ(link->blockMessages[1]->text, "");
    server.join();
    // Clearing the results drops the messages and the failure type together, so a later login does
    // not start with an old refusal.
    authClearResults();
    EXPECT_EQ(eaSize(&link->blockMessages), 0);
    EXPECT_EQ(link->failType, 0);
}

TEST_F(AuthReplyWait, AServerListCutShortLeavesTheListItReplaces) {
    AccountServer server;
    server.run([](AccountServer& s) {
        // Three servers are announced, but the data ends inside the first entry, right after its
        // port.
        s.reply(Writer().u8(AC_SEND_SERVER_LIST).u8(3).u8(1).u8(1).u32(0x0100007F).u32(7000).bytes);
    });
    connectTo(server);
    // This entry stands for an earlier list. A reply must be read completely before it may replace
    // the list, so the entry has to be there after the failed wait.
    AuthServerEntry kept = {};
    kept.id = 9;
    authServerListAdd(&kept);
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(authWaitForReply(AC_SEND_SERVER_LIST));
    ASSERT_EQ(eaSize(&authLink()->servers), 1);
    EXPECT_EQ(authLink()->servers[0]->id, 9);
    server.join();
}

// ---- Connecting ----

class AuthConnect : public AuthLinkTest {};

TEST_F(AuthConnect, ARefusedConnectionIsRetriedEveryQuarterSecondForTenSeconds) {
    SocketAddress bound;
    const SocketHandle closed = vtrtest::bindLoopback(true, &bound);  // bound, never listening
    // bound.port is in network byte order, so its two bytes are swapped for authSetServerPort:
    // 0x5C1B becomes 0x1B5C on a little-endian machine.
    authSetServerPort((bound.port >> 8) | ((bound.port & 0xFF) << 8));
    useFakeClock();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(authConnect("127.0.0.1"));
    // The socket stays bound until the attempts are over, so that no other program can take the
    // port and answer.
    osSocketClose(closed);
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_GT(FakeClock::now() - 1000, kAuthConnectTimeoutSeconds);
    EXPECT_LE(FakeClock::now() - 1000, kAuthConnectTimeoutSeconds + 0.25);
    // Forty waits of a quarter second reach exactly ten seconds, and the limit has to be passed,
    // so a 41st follows and the clock ends at 10.25.
    EXPECT_EQ(FakeClock::sleeps(kAuthConnectRetryMs), 41);
    EXPECT_EQ(authLink()->socket, 0);
}

TEST_F(AuthConnect, AHostThatNamesNoAddressFailsAtOnce) {
    useFakeClock();
    vtrtest::ErrorCapture errors;
    for (const char* host : {"", "0.0.0.0", "1.2.3.4.5"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(authConnect(host));
        // Retrying cannot help when there is no address, so the call must return before its first
        // retry pause.
        EXPECT_EQ(FakeClock::sleeps(kAuthConnectRetryMs), 0);
    }
}

// No server is connected here. Sending gives 0, the logout false, and the wait reports a link
// failure, so callers need not check the socket beforehand.
TEST_F(AuthConnect, WithoutASocketNothingIsSentAndTheWaitFails) {
    AuthPacket packet;
    authPacketBegin(&packet, AQ_LOGOUT);
    EXPECT_EQ(authSendPacket(&packet), 0);
    EXPECT_FALSE(authSendLogout());
    EXPECT_FALSE(authWaitForReply(AC_PROTOCOL_VER));
    EXPECT_EQ(authLink()->failType, kAuthFailLink);
}

// ---- The login ----

class AuthLogin : public AuthLinkTest {
protected:
    void SetUp() override {
        AuthLinkTest::SetUp();
        (void)vtrtest::kSettingsHomeIsolated;
        // The login names the count of running clients: other test programs must not change it.
        (void)vtrtest::kLockRuntimeIsolated;
        // The setting outlives a test. With a pin left from an earlier one, a server showing a
        // different key would be refused at the protocol version.
        regSetAppString("", kAuthServerKeySetting);
    }
};

// announced is what the server sends, opcode the login request the client must answer with, and
// block whether the link must then be in block mode.
struct Version {
    uint32_t announced;
    int opcode;
    bool block;
};

TEST_F(AuthLogin, EveryProtocolLogsInListsServersAndGetsAPlayGrant) {
    const ServerKey& key = serverKey(0);
    const Version versions[] = {
        {30206, AQ_LOGIN_MD5, false}, {30207, AQ_LOGIN_MD5_MD5, false}, {30810, AQ_LOGIN_MD5, true},
        {100903, AQ_LOGIN_MD5, true}, {0, AQ_LOGIN_MD5, true},  // 0 stands for 30810
    };
    const std::string password = "Roreduzaro7";
    // Counted before the server thread starts; of the login requests, only AQ_LOGIN_MD5_MD5
    // carries this count, as its last byte.
    const int processes = clientCountRunning();
    for (const Version& v : versions) {
        SCOPED_TRACE(v.announced);
        AccountServer server;
        // The script follows the client's order: version, login, server list, play request,
        // logout. A failed ASSERT ends the script early, and the client's next wait then fails as
        // well.
        server.run([&](AccountServer& s) {
            s.protocolVersion(kConnectionId, v.announced, key);

            Bytes req;
            ASSERT_TRUE(s.request(&req));
            Reader r{req};
            EXPECT_EQ(int(r.u8()), v.opcode);
            const uint32_t length = r.u32();
            EXPECT_EQ(length, 256u);  // two pieces under a 1024-bit key
            const Bytes block = rsaOaepDecrypt(key, r.take(length));
            EXPECT_EQ(r.u32(), 0u);
            EXPECT_EQ(r.u16(), 1u);  // the platform flag
            if (v.opcode == AQ_LOGIN_MD5_MD5) {
                EXPECT_EQ(int(r.u8()), processes);
            }
            EXPECT_TRUE(r.atEnd());
            // Compared as hex so that a mismatch prints readably. The block is 94 bytes long and
            // holds the name trimmed and lower-cased, although the client was given blanks and
            // capitals.
            EXPECT_EQ(
                vtrtest::hex(block.data(), block.size()),
                vtrtest::hex(
                    expectedLoginBlock(v.opcode, "veraviri", password, kConnectionId).data(), 94));
            s.reply(
                Writer().u8(AC_LOGIN_OK).u32(kTicket.first).u32(kTicket.second).u32(0).u8(1).bytes);

            ASSERT_TRUE(s.request(&req));
            Reader list{req};
            EXPECT_EQ(int(list.u8()), AQ_SERVER_LIST_EXT);
            EXPECT_EQ(list.u32(), kTicket.first);
            EXPECT_EQ(list.u32(), kTicket.second);
            EXPECT_EQ(int(list.u8()), 1);
            EXPECT_TRUE(list.atEnd());
            Writer w;
            // The list opens with the number of servers and the id of the last server used. Each
            // entry is then id, address, port, flagA, flagB, users, userLimit, up and flagC, with
            // users and limit as 16-bit values.
            w.u8(AC_SEND_SERVER_LIST).u8(2).u8(7);
            w.u8(3).u32(0x0401A8C0).u32(7000).u8(1).u8(2).u16(1234).u16(0).u8(1).u8(3);
            w.u8(7).u32(0x0100007F).u32(7001).u8(0).u8(0).u16(0).u16(4000).u8(0).u8(0);
            s.reply(w.bytes);

            ASSERT_TRUE(s.request(&req));
            Reader play{req};
            EXPECT_EQ(int(play.u8()), AQ_ABOUT_TO_PLAY);
            EXPECT_EQ(play.u32(), kTicket.first);
            EXPECT_EQ(play.u32(), kTicket.second);
            EXPECT_EQ(int(play.u8()), 7);
            EXPECT_TRUE(play.atEnd());
            s.reply(Writer().u8(AC_PLAY_OK).u32(0xC00C1E).u32(4242).u8(0).bytes);

            ASSERT_TRUE(s.request(&req));
            Reader logout{req};
            EXPECT_EQ(int(logout.u8()), AQ_LOGOUT);
            EXPECT_EQ(logout.u32(), kTicket.first);
            EXPECT_EQ(logout.u32(), kTicket.second);
            EXPECT_TRUE(logout.atEnd());
        });
        connectTo(server);
        ASSERT_TRUE(authWaitForReply(AC_PROTOCOL_VER));
        AuthLink* link = authLink();
        EXPECT_EQ(link->connectionId, kConnectionId);
        // An announced 0 is stored as 30810, so later code sees a real version number.
        EXPECT_EQ(link->protocolVersion, v.announced ? int(v.announced) : 30810);
        EXPECT_EQ((link->mode & kAuthModeBlock) != 0, v.block);

        ASSERT_TRUE(authSendLogin(kGivenName, password.c_str(), 1));
        ASSERT_TRUE(authWaitForReply(AC_LOGIN_OK));
        EXPECT_EQ(link->ticket.first, kTicket.first);

        ASSERT_TRUE(authRequestServerList());
        ASSERT_TRUE(authWaitForReply(AC_SEND_SERVER_LIST));
        ASSERT_EQ(eaSize(&link->servers), 2);
        EXPECT_EQ(link->lastServerId, 7);
        const AuthServerEntry* first = link->servers[0];
        EXPECT_EQ(first->id, 3);
        EXPECT_EQ(first->address, 0x0401A8C0u);  // 192.168.1.4 as it lay on the wire
        EXPECT_EQ(first->port, 7000u);
        EXPECT_EQ(first->flagA, 1);
        EXPECT_EQ(first->flagB, 2);
        EXPECT_EQ(first->users, 1234);
        EXPECT_EQ(first->userLimit, 0);
        EXPECT_EQ(first->up, 1);
        EXPECT_EQ(first->flagC, 3);
        // The list has no field for a name, so this one is made by the client.
        EXPECT_STREQ(first->name, "VtRWorldServer_3");
        EXPECT_EQ(link->servers[1]->userLimit, 4000);
        EXPECT_EQ(link->servers[1]->up, 0);

        // Server 7 is listed with up at 0, and the request still goes out: the choice of a server
        // that is up is left to the caller.
        ASSERT_TRUE(authSendAboutToPlay(7));
        ASSERT_TRUE(authWaitForReply(AC_PLAY_OK));
        EXPECT_TRUE(link->hasPlayGrant);
        EXPECT_EQ(link->playCookie, 0xC00C1Eu);
        EXPECT_EQ(link->playAccountId, 4242u);
        EXPECT_EQ(authLastAccountId(), 4242u);
        // The remembered name keeps its capitals and leading blanks and loses the trailing ones,
        // so it differs from the form sent in the login block.
        EXPECT_STREQ(authLastAccountName(), "        VeraViri");
        EXPECT_EQ(link->failType, 0);

        ASSERT_TRUE(authSendLogout());
        // The logout has no answer. Joining first makes sure the server has read it before the
        // connection closes.
        server.join();
        authDisconnect();
        // Disconnecting resets the link in place, so the pointer taken earlier can still be read.
        EXPECT_EQ(link->socket, 0);
        EXPECT_EQ(eaSize(&link->servers), 0);
        EXPECT_EQ(link->ticket.first, 0u);
        EXPECT_EQ(link->serverModulus, nullptr);
        EXPECT_EQ(authLastAccountId(), 4242u);  // remembered beyond the link
    }
}

TEST_F(AuthLogin, AnUnknownProtocolFailsTheLoginAndSendsNothing) {
    const ServerKey& key = serverKey(0);
    AccountServer server;
    int firstOpcode = -1;
    server.run([&](AccountServer& s) {
        s.protocolVersion(kConnectionId, 30999, key);
        Bytes req;
        ASSERT_TRUE(s.request(&req));
        firstOpcode = req[0];
    });
    connectTo(server);
    // The version reply itself is accepted. The unknown number is refused later, when the login
    // request has to be built.
    ASSERT_TRUE(authWaitForReply(AC_PROTOCOL_VER));
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(authSendLogin("veraviri", "pw", 0));
    EXPECT_EQ(authLink()->failType, kAuthFailRefused);
    EXPECT_EQ(authLink()->failReason, kAuthReasonUnknownProtocol);
    EXPECT_TRUE(errors.saw("unknown auth protocol: 30999"));
    // The server is still waiting for a first request. The logout gives it one, and its opcode
    // arriving first proves that the failed login sent nothing.
    ASSERT_TRUE(authSendLogout());
    server.join();
    EXPECT_EQ(firstOpcode, AQ_LOGOUT);
}

// Names over 14 characters and passwords over 16 are cut to the block's fields: the name is
// trimmed, cut to 14 characters (a cut ending on a blank is trimmed again) and lower-cased; the
// password keeps its first 16.
TEST_F(AuthLogin, CredentialsLongerThanTheBlockAreCutToItsFields) {
    struct Case {
        const char* name;
        std::string password;
        const char* sentName;
        std::string sentPassword;
    };
    // The second name has 15 characters once trimmed and loses its last one. The third has a blank
    // as its 14th, which goes too and leaves 13. The password of exactly 16 stays whole.
    const Case cases[] = {
        {"RoreduzaroVeranika", "Vekkori-Tesmavi-Omuvela", "roreduzarovera", "Vekkori-Tesmavi-"},
        {"    Roreduzaro Vera  ", "sixteen-chars-ok", "roreduzaro ver", "sixteen-chars-ok"},
        {"Roreduzarovek Tesmavi", "x", "roreduzarovek", "x"},
        {"Omuvela", std::string(40, 'p'), "omuvela", std::string(16, 'p')},
    };
    const ServerKey& key = serverKey(0);
    // One version for each of the two login opcodes, as expectedLoginBlock depends on the opcode.
    for (const Version& v : {Version{30810, AQ_LOGIN_MD5, true}, Version{30207, AQ_LOGIN_MD5_MD5, false}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(v.announced));
            Bytes block;
            AccountServer server;
            server.run([&](AccountServer& s) {
                s.protocolVersion(kConnectionId, v.announced, key);
                Bytes req;
                ASSERT_TRUE(s.request(&req));
                Reader r{req};
                EXPECT_EQ(int(r.u8()), v.opcode);
                // The inner call reads the length first, then take uses it. The server thread
                // stores the block, and the test compares it after join.
                block = rsaOaepDecrypt(key, r.take(r.u32()));
            });
            connectTo(server);
            ASSERT_TRUE(authWaitForReply(AC_PROTOCOL_VER));
            ASSERT_TRUE(authSendLogin(c.name, c.password.c_str(), 0));
            server.join();
            authDisconnect();
            EXPECT_EQ(vtrtest::hex(block.data(), block.size()),
                      vtrtest::hex(expectedLoginBlock(v.opcode, c.sentName, c.sentPassword, kConnectionId).data(), 94));
        }
    }
}

// The standard SHA-512 of the key text, as the pin setting holds it.
std::string fingerprintOf(const ServerKey& key) {
    // Gives hex without leading zeros, so 01 00 01 becomes "10001". For a number of nothing but
    // zeros the search returns npos; the min turns that into the text's size, and substr gives an
    // empty text instead of throwing.
    auto canonical = [](const Bytes& b) {
        std::string h = vtrtest::hex(b.data(), b.size());
        return h.substr(std::min(h.find_first_not_of('0'), h.size()));
    };
    const std::string text = canonical(key.exponent) + ":" + canonical(key.modulus);
    uint8_t d[64];
    CryptoPP::SHA512().CalculateDigest(d, reinterpret_cast<const uint8_t*>(text.data()),
                                       text.size());
    return vtrtest::hex(d, sizeof d);
}

TEST_F(AuthLogin, TheFirstServerKeyIsPinnedAndAnotherKeyIsRefused) {
    const ServerKey& pinned = serverKey(0);
    const ServerKey& other = serverKey(1);
    struct Step {
        const ServerKey* key;
        bool accepted;
    };
    // The first step meets no pin and stores one, the second matches it, and the third brings a
    // different key.
    const Step steps[] = {{&pinned, true}, {&pinned, true}, {&other, false}};
    for (const Step& step : steps) {
        AccountServer server;
        server.run([&](AccountServer& s) { s.protocolVersion(kConnectionId, 30810, *step.key); });
        connectTo(server);
        vtrtest::ErrorCapture errors;
        EXPECT_EQ(authWaitForReply(AC_PROTOCOL_VER), step.accepted);
        if (!step.accepted) {
            EXPECT_EQ(authLink()->failType, kAuthFailRefused);
            EXPECT_EQ(authLink()->failReason, kAuthReasonServerKey);
            EXPECT_TRUE(errors.saw(kAuthServerKeySetting));
        }
        char setting[kRegAppStringSize];
        // Checked after the refusal as well: a refused key must not replace the pinned one.
        EXPECT_EQ(regGetAppString(setting, kAuthServerKeySetting), fingerprintOf(pinned));
        server.join();
        authDisconnect();
    }
    // A pin written by hand may use capitals.
    std::string upper = fingerprintOf(other);
    // The stored fingerprint is lower-case hex, so this login passes only if the comparison
    // ignores case.
    for (char& ch : upper)
        ch = char(std::toupper(ch));
    regSetAppString(upper.c_str(), kAuthServerKeySetting);
    AccountServer server;
    server.run([&](AccountServer& s) { s.protocolVersion(kConnectionId, 30810, other); });
    connectTo(server);
    EXPECT_TRUE(authWaitForReply(AC_PROTOCOL_VER));
    server.join();
}

}  // namespace
