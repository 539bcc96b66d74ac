// The map-server link against the test map server on the loopback interface: connecting, the
// shortcuts, the scene request, CLIENT_INPUT bit by bit, its pacing and reliability, the dead
// link, quitting, map transfers and the statistics ring.
#include "protocol/clientcomm.h"

#include "mapserver.h"
#include "maplinktest.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/clientcommreceive.h"
#include "protocol/uinet.h"
#include "core/simpleset.h"
#include "support/child.h"
#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace maptest;

namespace {

// Handed over on connecting and expected back in CLIENT_CONNECT and CLIENT_READY. Its size
// matters: the bit position checked for the password digest counts on this number packing into 63
// bits, so a much smaller or larger cookie would move it.
constexpr uint32_t kCookie = 0xC0FFEE;

// The indices this server gives the control-debug rows, and their value types.
const std::vector<std::pair<uint32_t, std::string>> kShortcuts = {
    {1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}, {5, "time"}};

// What the send hook keeps of a packet. The two values are copied out, so nothing here depends on
// how long the packet lives.
struct SentPacket {
    int command;
    bool reliable;
};
// The hook is a plain function without a context argument, so its notes need static storage. They
// outlive a test, which is why SetUp clears them.
std::vector<SentPacket>& sent() {
    static std::vector<SentPacket> s;
    return s;
}
void noteSend(NetLink*, Packet* packet, int, int) {
    // Reading from a copy leaves the packet's own cursor where it was, while the link is still
    // busy sending it.
    BitStream copy = packet->stream;
    bsRewind(&copy);
    // The command id is the first field of a message, so it is what a rewound stream gives.
    const uint32_t command = bsReadBitsPack(&copy, 1);
    sent().push_back({int(command), (packet->flags & kPacketFlagReliable) != 0});
}

// Client and test server live in one process and take turns. The client writes, lnkFlush() pushes
// the packets out, server->pump() reads and answers them, and commCheck(0) takes in the answers. A
// test that looks at the server's record without pumping first may not see the last messages yet.
class MapLinkFlow : public MapLinkTest {
protected:
    void SetUp() override {
        MapLinkTest::SetUp();
        server = std::make_unique<MapServer>();
        server->shortcuts = kShortcuts;
        // Index 5, "time", has a shortcut but no type. This is why four values, not five, are
        // expected in the first input after a connect.
        server->types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
        // Waits on the clock inside the link layer (a disconnect's answer) run off by themselves.
        TestClock::stepPerReadingMs(10);
        sent().clear();
    }
    void TearDown() override {
        // The client's side is reset while the server still exists, and the base class is torn
        // down last, in the reverse of SetUp.
        commResetForTests();
        server.reset();
        MapLinkTest::TearDown();
    }

    bool connect() { return commConnectMapserver("127.0.0.1", server->port(), kCookie); }
    // ASSERT needs a function returning void, and it leaves only this helper. After a failed
    // connect the calling test still goes on.
    void connectAndEnter() {
        ASSERT_TRUE(connect());
        ASSERT_TRUE(commRequestScene(1));
        commSendInput();  // the first call starts the pacing timer
    }
    // One CLIENT_INPUT, 0.1 s after the last, read by the server.
    InputMessage sendInput() {
        // Moves the clock by one full interval, so that the next call finds an input due.
        TestClock::advanceSeconds(kInputIntervalSeconds);
        const size_t before = server->inputs.size();
        commSendInput();
        lnkFlush(commMapLink());
        server->pump();
        // Takes in what the server answered, so acknowledgements do not pile up over a long run of
        // inputs.
        commCheck(0);
        // ASSERT cannot be used in a function that returns a value, so a lost input is reported
        // here and the helper goes on.
        EXPECT_EQ(server->inputs.size(), before + 1);
        // back() on an empty vector is undefined, hence the empty message. If earlier inputs exist
        // and the new one did not arrive, the previous one is returned, and the check above has
        // already failed.
        return server->inputs.empty() ? InputMessage{} : server->inputs.back();
    }
    // Like sendInput(), but the caller picks the time and gets a count, so zero is a valid result.
    // It takes in no answers.
    int inputsSent(double seconds) {
        TestClock::advanceSeconds(seconds);
        const size_t before = server->inputs.size();
        commSendInput();
        lnkFlush(commMapLink());
        server->pump();
        return int(server->inputs.size() - before);
    }

    // Declared ahead of the server, so it is built before it and destroyed after it.
    TestClock clock;
    std::unique_ptr<MapServer> server;
};

TEST_F(MapLinkFlow, ConnectSendsTheCookieAndTakesTheShortcuts) {
    g_gameVars.qdv = 1;
    // Index 0 and an index past the parser's limit are refused; the entries around them count.
    server->shortcuts.insert(server->shortcuts.begin() + 1, {0, "atest0"});
    // Placed last, while the entry with index 0 sits near the front, so refusals are tried at two
    // places in the list.
    server->shortcuts.push_back({70000, "atest1"});
    ASSERT_TRUE(connect());
    const std::vector<Received> hello = server->of(CLIENT_CONNECT);
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].values, (std::vector<uint32_t>{kCookie, 1, 0}));
    EXPECT_EQ(cmdServerIndexFind("neterrorcorrection"), 1);
    EXPECT_EQ(cmdServerIndexFind("time"), 5);
    // 0 is the lookup's answer for a name without an index. An entry with index 0 could not be
    // told from an unknown name.
    EXPECT_EQ(cmdServerIndexFind("atest0"), 0);
    EXPECT_EQ(cmdServerIndexFind("atest1"), 0);
    // The refused 70000 must not raise the highest index either.
    EXPECT_EQ(cmdServerIndexHighest(), 5);
    EXPECT_TRUE(saw(rec().logs, "Refused command shortcut 70000"));
    EXPECT_TRUE(cmdIsKnownName("roreduzaro_wave"));
    EXPECT_TRUE(saw(rec().loadTexts, "Requesting shortcuts"));
    EXPECT_FLOAT_EQ(commServerTimeOffset(), 12.5f);
    EXPECT_TRUE(commIsConnected());
    EXPECT_EQ(commLinkState(), kLinkStateUp);
}

TEST_F(MapLinkFlow, ARefusedConnectionGoesBackToTheLoginScreenWithTheReason) {
    server->connectOk = false;
    EXPECT_FALSE(connect());
    EXPECT_FALSE(commIsConnected());
    // At least once, not exactly once: the way back to the login screen may be taken more than
    // once here.
    EXPECT_GE(rec().quitToLogin, 1);
    ASSERT_EQ(rec().loginMessages.size(), 1u);
    EXPECT_EQ(rec().loginMessages[0], server->refusal);
    // Connecting has to stop at the refusal, before it asks for the shortcuts.
    EXPECT_TRUE(server->of(CLIENT_REQ_SHORTCUTS).empty());
}

// Taking the shortcuts is part of connecting, so a server that accepts the link but never sends
// them still makes the whole call fail. The stepping clock lets the limit pass without a real
// wait.
TEST_F(MapLinkFlow, NoShortcutsWithinTheLimitGoBackToTheLoginScreen) {
    server->answerShortcuts = false;
    EXPECT_FALSE(connect());
    EXPECT_EQ(rec().quitToLogin, 1);
}

// CLIENT_READY carries the MD5 of the password the login took, as 128 raw bits right after the
// console flag: the cookie 0xC0FFEE packs into 63 bits and the flag into 1, so with the id's 7
// bits the digest starts at bit 71 of the message, inside a byte.
TEST_F(MapLinkFlow, TheSceneRequestEndsWithReadyCarryingThePasswordDigest) {
    std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "%s", "127.0.0.1");
    // The login runs first because the digest in CLIENT_READY comes from the password it took. Its
    // link is closed again before the map server is contacted.
    ASSERT_TRUE(authLogin("Veraviri", "Tesmavi-0"));
    g_gameVars.db[0] = '\0';
    authDisconnect();
    // MD5("Tesmavi-0").
    const std::vector<uint8_t> digest = vtrtest::unhex("0d5e19019e81c96668d323a1c6191150");
    ASSERT_TRUE(connect());
    ASSERT_TRUE(commRequestScene(1));
    // Reads the messages the client sent last, so that the server's record is complete before it
    // is checked.
    server->pump();
    ASSERT_EQ(server->of(CLIENT_REQ_SCENE).size(), 1u);
    EXPECT_EQ(server->of(CLIENT_REQ_SCENE)[0].values, std::vector<uint32_t>{0});
    ASSERT_EQ(server->of(CLIENT_REQ_ALLENTS).size(), 1u);
    const std::vector<Received> ready = server->of(CLIENT_READY);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].values[0], kCookie);
    EXPECT_EQ(ready[0].values[2], 1u);
    // Counted from the end of the id: 63 bits of cookie and 1 of flag make 64. With the 7 bits of
    // the id that is bit 71, or 8 whole bytes and 7 bits, so a digest aligned to a byte would
    // fail.
    EXPECT_EQ(ready[0].rawBlockBit, 64u);
    EXPECT_EQ(ready[0].bytes, digest);
    EXPECT_EQ(rec().entityBlocks, 1);
    // Having the scene does not end the loading. The mode stays on loading and the depth at one
    // step until something else changes them.
    EXPECT_EQ(commGameMode(), kGameModeLoadingMap);
    EXPECT_EQ(commLoadingDepth(), kLoadingDepthStep);
    EXPECT_TRUE(saw(rec().loadTexts, "Requesting scene"));
    EXPECT_TRUE(saw(rec().loadTexts, "Requesting entities"));
    EXPECT_TRUE(g_controlState.inputAllowed);
}

TEST_F(MapLinkFlow, WithoutASceneTheRequestTimesOutToTheLoginScreen) {
    ASSERT_TRUE(connect());
    // Switched off only after the connect, so the failure can come from nothing but the wait for
    // the scene.
    server->answerScene = false;
    EXPECT_FALSE(commRequestScene(0));
    EXPECT_TRUE(saw(rec().console, "Server timeout"));
    EXPECT_EQ(rec().quitToLogin, 1);
}

TEST_F(MapLinkFlow, TheFirstInputStartsTheControlClockAndEchoesTheFullUpdate) {
    connectAndEnter();
    rec().targetIsEntity = true;
    rec().target = 0x2ABC;
    // The call inside connectAndEnter() only started the timer, so this is the first message the
    // server reads.
    const InputMessage first = sendInput();
    EXPECT_TRUE(first.exact);
    EXPECT_FALSE(first.controls.present);
    EXPECT_TRUE(first.hasTarget);
    EXPECT_EQ(first.target, 0x2ABCu);
    ASSERT_EQ(first.commands.size(), 1u);
    // The server's full-update id has to come back unchanged as the first and only command.
    EXPECT_EQ(first.commands[0].id, CLIENTINP_ACK_FULL_UPDATE);
    EXPECT_EQ(first.commands[0].values, std::vector<uint32_t>{server->fullUpdateId});
    // After a connect every control-debug value the server knows is sent once.
    ASSERT_EQ(first.values.size(), 4u);
    EXPECT_EQ(first.values[0].first, 1u);
    EXPECT_EQ(first.values[1].second, std::vector<uint32_t>{0x3F800000u});  // speed_scale 1.0

    // While a map loads the controls stay out; once it is up they come in.
    const InputMessage loading = sendInput();
    EXPECT_TRUE(loading.exact);
    EXPECT_FALSE(loading.controls.present);
    // The values went out with the message before. From then on only a changed value is sent.
    EXPECT_TRUE(loading.values.empty());
    // Leaving the loading mode is what lets the controls into the next input.
    commSetGameMode(0);
    ControlStateChange* key = cmdControlStateQueue();
    key->kind = kControlKeyForward;
    key->value = 1;
    // The change is written as a distance from the control clock, so a time of timeNow + 20 must
    // arrive as a delta of 20.
    key->time = g_controlState.timeNow + 20;
    cmdQueueAppend(&g_controlState.sendQueue, key, false);
    const InputMessage playing = sendInput();
    EXPECT_TRUE(playing.exact);
    ASSERT_TRUE(playing.controls.present);
    ASSERT_EQ(playing.controls.changes.size(), 1u);
    EXPECT_EQ(playing.controls.changes[0].delta, 20);
}

TEST_F(MapLinkFlow, InputGoesOutTenTimesASecondCarryingTheRemainder) {
    TestClock::stepPerReadingMs(0);  // the clock moves only as the test says
    connectAndEnter();
    // Two intervals fit into 0.25 s, yet one call sends one input and keeps 0.05 s. Adding 0.04
    // makes 0.09, too little, and another 0.01 reaches 0.10 and sends. After that nothing is left
    // over, so 0.09 and 0.01 repeat the pattern.
    EXPECT_EQ(inputsSent(0.25), 1);
    EXPECT_EQ(inputsSent(0.04), 0);
    EXPECT_EQ(inputsSent(0.01), 1) << "0.05 s were carried";
    EXPECT_EQ(inputsSent(0.09), 0);
    EXPECT_EQ(inputsSent(0.01), 1);
}

TEST_F(MapLinkFlow, EmptyInputIsUnreliableAndAnyContentMakesItReliable) {
    connectAndEnter();
    // Hooked in after entering, so the packets of the connect are not recorded.
    commMapLink()->sendHook = &noteSend;
    // Searches from the newest packet backwards, because the link may have sent other messages
    // after the input.
    auto lastInputReliable = [&] {
        for (auto it = sent().rbegin(); it != sent().rend(); ++it)
            if (it->command == CLIENT_INPUT) return it->reliable;
        ADD_FAILURE() << "no input sent";
        return false;
    };
    sendInput();  // the echo of the full update and every value
    EXPECT_TRUE(lastInputReliable());
    // With the first values out of the way nothing is left to say. Such an input carries nothing
    // worth sending again, so it goes out unreliable.
    const InputMessage idle = sendInput();
    EXPECT_EQ(idle.inputBits, 0u);
    EXPECT_FALSE(lastInputReliable());
    commSendCmdString("hello Veraviri");
    const InputMessage command = sendInput();
    ASSERT_EQ(command.commands.size(), 1u);
    EXPECT_EQ(command.commands[0].text, "hello Veraviri");
    EXPECT_TRUE(lastInputReliable());
    // The parser changes a setting that has a server index, and the next input carries it as index
    // 1 with value 2.
    cmdParse("neterrorcorrection 2", 0, 0);
    const InputMessage changed = sendInput();
    // The value does not count among the input bits. Reliability therefore cannot be decided from
    // that number alone, or a changed setting could get lost.
    EXPECT_EQ(changed.inputBits, 0u);
    ASSERT_EQ(changed.values.size(), 1u);
    EXPECT_EQ(changed.values[0], (std::pair<uint32_t, std::vector<uint32_t>>{1, {2}}));
    EXPECT_TRUE(lastInputReliable());
    // The changed value was sent once, so this input is empty and unreliable again.
    sendInput();
    EXPECT_FALSE(lastInputReliable());
}

TEST_F(MapLinkFlow, ThePositionAcknowledgementGoesOutAsAChangedValue) {
    connectAndEnter();
    // Uses up the first input, which carries all the values. After it only changes can appear.
    sendInput();
    rec().serverPositionId = 17;
    rec().serverPositionPending = true;
    EXPECT_TRUE(sendInput().values.empty()) << "not while the position waits";
    rec().serverPositionPending = false;
    const InputMessage ack = sendInput();
    ASSERT_EQ(ack.values.size(), 1u);
    // Index 4 is client_pos_id in this server's shortcuts, and 17 is the id that was held back
    // while the position was pending.
    EXPECT_EQ(ack.values[0], (std::pair<uint32_t, std::vector<uint32_t>>{4, {17}}));
    // Once acknowledged, the same id is not sent a second time.
    EXPECT_TRUE(sendInput().values.empty());
}

TEST_F(MapLinkFlow, OnePacketOfTheLinkCarriesTheLinkPacketId) {
    connectAndEnter();
    // Runs 5 packets past the special number, so that a second copy would be noticed too. The
    // limit of 80 ends the loop if the link's ids do not advance.
    for (int i = 0; i < 80 && commMapLink()->lastAssignedId < kLinkPacketIdNumber + 5; ++i) sendInput();
    int seen = 0;
    for (const InputMessage& m : server->inputs) {
        EXPECT_TRUE(m.exact);
        for (const ClientCommand& c : m.commands) {
            if (c.id != CLIENTINP_LINK_PACKET_ID) continue;
            ++seen;
            EXPECT_EQ(m.packetId, kLinkPacketIdNumber);
            EXPECT_EQ(c.values, std::vector<uint32_t>{kLinkPacketIdValue});
            // Compares addresses, which works only because the loop variable is a reference. With
            // a copy this would fail even for the last command.
            EXPECT_EQ(&c, &m.commands.back()) << "at the end of its client commands";
        }
    }
    // Without this count the test would pass when the command was never sent, as the checks in the
    // loop would not run.
    EXPECT_EQ(seen, 1);
}

// The senders add to the input being built and send nothing by themselves. Six calls must arrive
// as six commands of one message, in the order of the calls.
TEST_F(MapLinkFlow, TheShellsSendersWriteIntoTheInputPacket) {
    connectAndEnter();
    sendInput();
    // The 1 marks the second slot. It shows twice on the wire, as the offset added to key 30 and
    // as the last value, while the next call with 0 keeps its key at 31.
    svcConnections().sendKeyBind("Roreduzaro", 30, 2, 1, "+forward");
    // A null command is allowed and must still produce a message with its three numbers.
    svcConnections().sendKeyBind("Roreduzaro", 31, 0, 0, nullptr);
    svcConnections().sendThird(1);
    svcConnections().sendKeyBindReset();
    commSendPopHelpState(1234, 2);
    // The sender gets only a pointer to the numbers, so the array has to hold kPopHelpLatestCount
    // of them.
    const int latest[kPopHelpLatestCount] = {5, 6, 7, 8, 9};
    commSendPopHelpLatest(latest);
    const InputMessage m = sendInput();
    EXPECT_TRUE(m.exact);
    ASSERT_EQ(m.commands.size(), 6u);
    EXPECT_EQ(m.commands[0].text, "Roreduzaro|+forward");
    EXPECT_EQ(m.commands[0].values, (std::vector<uint32_t>{30 + kKeybindSecondSlotOffset, 2, 1}));
    EXPECT_EQ(m.commands[1].values, (std::vector<uint32_t>{31, 0, 0}));
    EXPECT_EQ(m.commands[2].id, CLIENTINP_THIRD);
    EXPECT_EQ(m.commands[3].id, CLIENTINP_KEYBIND_RESET);
    EXPECT_EQ(m.commands[4].values, (std::vector<uint32_t>{1234, 2}));
    EXPECT_EQ(m.commands[5].values, (std::vector<uint32_t>{5, 6, 7, 8, 9}));
    EXPECT_TRUE(svcConnections().mapLinkConnected());
}

TEST_F(MapLinkFlow, ASilentServerEndsTheGameAfterSixtySecondsOrTwoMinutesWhileLoading) {
    // The times lie one second on either side of the limit: 59 and 61 around one minute, 119 and
    // 121 around two. A deadAt of -1 means the link must survive, here 500 s of silence with
    // notimeout set.
    struct Case {
        int loadingDepth;
        int notimeout;
        double aliveAt, deadAt;  // seconds of silence
    } cases[] = {{0, 0, 59, 61}, {2, 0, 119, 121}, {0, 1, 500, -1}};
    for (const Case& k : cases) {
        // Gives the three rounds the labels 0, 20 and 1.
        SCOPED_TRACE(k.loadingDepth * 10 + k.notimeout);
        // A fresh record lets the counts of quits and dialogs start from zero in each round. The
        // doubles and gameStarted have to be set again after it.
        rec() = Recorded{};
        installDoubles();
        rec().gameStarted = true;
        // The old server goes before the new one is made, so the two never exist side by side.
        server.reset();
        server = std::make_unique<MapServer>();
        server->shortcuts = kShortcuts;
        ASSERT_TRUE(connect());
        commSetGameMode(0);
        commAddLoadingDepth(k.loadingDepth);
        g_controlState.settings.notimeout = k.notimeout;
        server->pump();
        commCheck(0);  // every acknowledgement in: nothing awaits an answer
        // With the clock frozen, only the advances below add to the silence. Steps of 10 ms per
        // reading could push 59 s over the limit.
        TestClock::stepPerReadingMs(0);
        TestClock::advanceSeconds(k.aliveAt);
        commCheck(0);
        EXPECT_TRUE(commIsConnected());
        EXPECT_EQ(rec().quitToLogin, 0);
        if (k.deadAt > 0) {
            // Adds only the difference: 59 s are already on the clock, so 2 more make 61.
            TestClock::advanceSeconds(k.deadAt - k.aliveAt);
            // Dropping the link waits on the clock for an answer. The clock has to step again
            // before the check, or that wait would not end.
            TestClock::stepPerReadingMs(10);
            EXPECT_EQ(commCheck(0), 0);
            EXPECT_FALSE(commIsConnected());
            EXPECT_EQ(rec().quitToLogin, 1);
            ASSERT_EQ(rec().dialogs.size(), 1u);
            EXPECT_EQ(rec().dialogs[0].kind, kMapDialogOk);
            EXPECT_TRUE(saw(rec().console, "quitToLogin: "));
            EXPECT_TRUE(saw(rec().calls, "doorExit"));
        }
        TestClock::stepPerReadingMs(10);
        commResetForTests();
        // This setting is global, so a round that leaves it on would change the tests after it.
        g_controlState.settings.notimeout = 0;
    }
}

// rec().gameStarted is not set here, and that is the difference from the test before. The same
// silence leads to a line on the loading screen instead of a dialog and the login screen.
TEST_F(MapLinkFlow, BeforeTheGameStartsALostLinkOnlyShowsALoadingLine) {
    ASSERT_TRUE(connect());
    commSetGameMode(0);
    server->pump();
    commCheck(0);
    TestClock::stepPerReadingMs(0);
    TestClock::advanceSeconds(61);
    commCheck(0);
    EXPECT_TRUE(saw(rec().loadTexts, "Lost link to mapserver!"));
    EXPECT_EQ(rec().quitToLogin, 0);
    EXPECT_EQ(commLoadingDepth(), 0) << "raised only around the call";
}

TEST_F(MapLinkFlow, QuittingOnALiveLink) {
    connectAndEnter();
    // The argument and the target are set to opposite values, 0 with 1 and then 1 with 0. The
    // server must read {0, 1} and {1, 0}, which shows which field comes first.
    rec().quitTarget = 1;
    commSendQuitGame(0);
    rec().quitTarget = 0;
    commSendQuitGame(1);
    server->pump();
    const std::vector<Received> quits = server->of(CLIENT_QUIT);
    ASSERT_EQ(quits.size(), 2u);
    EXPECT_EQ(quits[0].values, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(quits[1].values, (std::vector<uint32_t>{1, 0}));
    ASSERT_EQ(rec().dialogs.size(), 1u) << "only the desktop target asks to quit now";
    EXPECT_EQ(rec().dialogs[0].kind, kMapDialogOneButton);
    EXPECT_EQ(rec().dialogs[0].button, "QuitNowButton");
    // Asking to quit does not leave the game at once. The link stays up and the login screen is
    // not called.
    EXPECT_EQ(rec().quitToLogin, 0);
}

// Seven packed numbers, of which the tests check two: the fifth is the port, 7123, and the last is
// the cookie, 0xBEEF.
void writeAddress(Packet* p) {
    const uint32_t fields[7] = {1, 2, 0x0100007F, 4, 7123, 6, 0xBEEF};
    for (uint32_t v : fields) pktSendBitsPack(p, 1, v);
}

TEST_F(MapLinkFlow, AMapTransferDuringTheSceneRequestEndsTheWaitAsFailed) {
    ASSERT_TRUE(connect());
    server->answerScene = false;
    server->afterReply = nullptr;
    // The server answers the scene request with a transfer.
    server->send(SERVER_MAP_XFER_WAIT, [](Packet* p) { pktSendString(p, "moving"); });
    // Both messages are sent before the client starts to wait, so the transfer reaches it during
    // the scene request.
    server->send(SERVER_MAP_XFER, &writeAddress);
    EXPECT_FALSE(commRequestScene(0));
    EXPECT_FALSE(commIsConnected());
    // Tells this failure from a timeout: the request returns false in both cases, but only a
    // transfer leaves one pending, with the new address stored.
    EXPECT_TRUE(commMapXferPending());
    EXPECT_EQ(commMapServerAddress()->port, 7123);
    EXPECT_EQ(commMapServerAddress()->cookie, 0xBEEFu);
    EXPECT_TRUE(saw(rec().calls, "windowCloseAll"));
    server->pump();
    // The client has to answer both steps once each, and it does so before its link is closed.
    EXPECT_EQ(server->of(CLIENT_MAP_XFER_WAITING).size(), 1u);
    EXPECT_EQ(server->of(CLIENT_MAP_XFER_DONE).size(), 1u);
    EXPECT_EQ(commCheck(0), 0) << "nothing is received while the transfer is pending";
}

TEST_F(MapLinkFlow, AMapTransferInTheFrameClosesTheLinkAndLeavesItPending) {
    connectAndEnter();
    rec().gameStarted = true;
    g_controlState.settings.clientPosId = 9;
    server->send(SERVER_MAP_XFER, &writeAddress);
    commCheck(0);
    EXPECT_FALSE(commIsConnected());
    EXPECT_TRUE(commMapXferPending());
    // The position id belonged to the old server, so it must not be carried to the next one.
    EXPECT_EQ(g_controlState.settings.clientPosId, 0);
    EXPECT_EQ(rec().quitToLogin, 0) << "a transfer is no lost link";
}

TEST_F(MapLinkFlow, GameCommandsBehindAnEntityUpdateRun) {
    connectAndEnter();
    // The entity block comes first and is empty here. The commands follow it in the same packet,
    // and the closing 0 stands where the next command id would be and ends the list.
    server->send(SERVER_UPDATE, [](Packet* p) {
        pktSendBitsPack(p, 1, 0);  // the entity block
        pktSendBitsPack(p, 1, SERVER_RECEIVE_INFO_BOX);
        pktSendBitsPack(p, 2, 3);
        pktSendString(p, "Roreduzaro arrives");
        pktSendBitsPack(p, 1, 0);
    });
    commCheck(0);
    EXPECT_EQ(rec().chat, std::vector<std::string>{"3:Roreduzaro arrives"});
}

TEST_F(MapLinkFlow, AChatMessageTheChatClientRefusesIsReportedBack) {
    connectAndEnter();
    rec().chatAccepts = false;
    server->send(SERVER_GAME_CMDS, [](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SHARDCOMM);
        pktSendString(p, "Invite \"Veraviri\" 7");
        pktSendBitsPack(p, 1, 0);
    });
    commCheck(0);
    // The quotes group a token and are not part of it, so the name arrives bare.
    EXPECT_EQ(rec().chatTokens, (std::vector<std::string>{"Invite", "Veraviri", "7"}));
    server->pump();
    const std::vector<Received> reports = server->of(CLIENT_ERROR_REPORT);
    ASSERT_EQ(reports.size(), 1u);
    // The report repeats the message as it was received, quotes included, and is not put together
    // from the tokens.
    EXPECT_EQ(reports[0].text, "Bad Packet received by client: Invite \"Veraviri\" 7");
}

TEST_F(MapLinkFlow, NoticesGoOutOnlyOnALiveLink) {
    EXPECT_FALSE(commSendNotice(kNoticePlayerCreated));
    ASSERT_TRUE(connect());
    EXPECT_TRUE(commSendNotice(kNoticePlayerCreated));
    // A notice waits in the link until it is flushed, so without this the server would have
    // nothing to read.
    lnkFlush(commMapLink());
    server->pump();
    ASSERT_EQ(server->of(CLIENT_NOTICE).size(), 1u);
    EXPECT_EQ(server->of(CLIENT_NOTICE)[0].values, std::vector<uint32_t>{2});
}

TEST_F(MapLinkFlow, NoTimeoutFollowsIntoTheLink) {
    ASSERT_TRUE(connect());
    g_startupAccessLevel = 9;
    cmdParse("notimeout 1", 0, 0);
    // The link holds a flag of its own, so the setting has to be passed on at each change, when it
    // is turned on and when it is turned off.
    EXPECT_EQ(commMapLink()->exemptFromUnresponsive, 1);
    cmdParse("notimeout 0", 0, 0);
    EXPECT_EQ(commMapLink()->exemptFromUnresponsive, 0);
}

TEST_F(MapLinkFlow, AForcedLogoutShowsTheReasonAndEnds) {
    ASSERT_TRUE(connect());
    // Sent before the child starts, so the message is already waiting when it calls commCheck.
    server->send(SERVER_FORCE_LOGOUT, [](Packet* p) { pktSendString(p, "maintenance"); });
    // The logout ends the process, so it runs in a child. Returning 3 would mean that commCheck
    // came back, while 0 shows that the process ended inside it.
    const vtrtest::ProcessResult r = vtrtest::runChild([] {
        conSetLinePrinter(nullptr);
        // Keeps the alert from opening a window that would wait for a click. It is set in the
        // child and does not reach the other tests.
        g_noPopup = 1;
        commCheck(0);
        return 3;  // not reached
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("winMsgAlert: "), std::string::npos) << r.out;
}

// ---- The statistics ring and the indicator, on a link of their own

class StatsRing : public MapLinkTest {
protected:
    void SetUp() override {
        MapLinkTest::SetUp();
        link = netLinkAlloc();
        netLinkInitQueues(link);
        packet = pktCreate(__FILE__, __LINE__);
    }
    void TearDown() override {
        pktFree(packet);
        netLinkFree(link);
        MapLinkTest::TearDown();
    }
    // A packet of that id arrives; answers the entries it wrote, oldest first.
    std::vector<int> arrive(uint32_t id, uint64_t bytesTotal = 0) {
        packet->id = id;
        // The id goes into the received set before the packet is noted, as it must for an id that
        // did arrive. Ids below it that are not in the set count as skipped.
        simpleSetInsert(link->receivedIds, id);
        // This is a running total for the link, not the size of one packet.
        link->bytesReceived = bytesTotal;
        const int before = commStatsRing()->position;
        commNoteReceivedPacket(link, packet);
        std::vector<int> kinds;
        // position points at the newest entry, so the walk steps first and reads afterwards,
        // wrapping at the end of the ring. If one arrival wrote exactly kStatsRingSize entries,
        // the walk would start at its own end and find none.
        for (int p = before; p != commStatsRing()->position;) {
            p = (p + 1) % kStatsRingSize;
            kinds.push_back(commStatsRing()->entries[p].kind);
        }
        return kinds;
    }
    TestClock clock;
    NetLink* link = nullptr;
    Packet* packet = nullptr;
};

TEST_F(StatsRing, SkippedIdsAndTheLossIndicator) {
    EXPECT_EQ(arrive(1, 100), std::vector<int>{kStatsReceived});
    EXPECT_EQ(commStatsRing()->entries[commStatsRing()->position].value, 100);
    EXPECT_EQ(arrive(2, 160), std::vector<int>{kStatsReceived});
    // The entry keeps the growth since the packet before: 160 - 100 = 60.
    EXPECT_EQ(commStatsRing()->entries[commStatsRing()->position].value, 60);
    // Two ids lost: two skip entries and the indicator.
    EXPECT_EQ(arrive(5), (std::vector<int>{kStatsSkipped, kStatsSkipped, kStatsReceived}));
    EXPECT_EQ(commConnProblemKind(), kConnProblemMapLoss);
    EXPECT_GT(commConnProblemExpiry(), 0u);
}

TEST_F(StatsRing, OneSkipCountsOnlyWithAnotherAmongTheLastSixty) {
    arrive(1);
    // Going from 1 to 3 skips id 2. A single skip is recorded but not shown to the player.
    EXPECT_EQ(arrive(3), (std::vector<int>{kStatsSkipped, kStatsReceived}));
    EXPECT_EQ(commConnProblemKind(), kConnProblemNone);
    // Id 4 is skipped as well, and with the earlier skip still among the recent entries the
    // indicator comes on.
    EXPECT_EQ(arrive(5), (std::vector<int>{kStatsSkipped, kStatsReceived}));
    EXPECT_EQ(commConnProblemKind(), kConnProblemMapLoss);
}

TEST_F(StatsRing, IdsTheLinkReceivedAsControlPacketsAreNoLoss) {
    arrive(1);
    // Ids 2 and 3 are known to the link but were never noted here. The jump from 1 to 4 must then
    // add no skip entries.
    simpleSetInsert(link->receivedIds, 2);
    simpleSetInsert(link->receivedIds, 3);
    EXPECT_EQ(arrive(4), std::vector<int>{kStatsReceived});
    EXPECT_EQ(commConnProblemKind(), kConnProblemNone);
}

TEST_F(StatsRing, ResendsAreEntriesOfTheirOwnAndTheIndicatorExpires) {
    arrive(1);
    // The counter goes from 0 to 2, and two resend entries must come ahead of the received one.
    link->retransmissions = 2;
    EXPECT_EQ(arrive(2), (std::vector<int>{kStatsResend, kStatsResend, kStatsReceived}));
    // The entry just before the newest is a resend. It carries a fixed time, because it marks an
    // event and measures no interval.
    EXPECT_EQ(commStatsRing()->entries[commStatsRing()->position - 1].seconds, kStatsMarkerSeconds);
    commSetConnProblem(kConnProblemCharQuiet);
    // Exactly at the end of the display time the indicator still shows. It goes only after more
    // time has passed, here 2 s, and the expiry then returns to 0.
    TestClock::advanceSeconds(kConnProblemShowSeconds);
    commConnProblemExpire();
    EXPECT_EQ(commConnProblemKind(), kConnProblemCharQuiet);
    TestClock::advanceSeconds(2);
    commConnProblemExpire();
    EXPECT_EQ(commConnProblemKind(), kConnProblemNone);
    EXPECT_EQ(commConnProblemExpiry(), 0u);
}

}  // namespace
