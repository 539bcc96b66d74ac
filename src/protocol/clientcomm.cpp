// The map-server link: connecting, the scene request, the paced client input, the per-frame
// receive with its dead-link handling, quitting, the connection-problem indicator and the
// statistics ring.
#include "protocol/clientcomm.h"

#include "app/cmdcontrol.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/language/msgformat.h"
#include "core/simpleset.h"
#include "file/conprint.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"
#include "protocol/authlogin.h"
#include "protocol/clientcommreceive.h"
#include "protocol/controlencode.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/rawbits.h"
#include "protocol/uinet.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Created on first use by commMapLink and kept when a connection ends, so a non-null pointer does
// not mean there is a connection; hasSocket answers that.
NetLink* g_link = nullptr;
MapServerAddress g_address;
Packet* g_input = nullptr;
// Allocated by the first commSendInput that finds a link, so that call usually starts the clock
// and returns, and the first message follows about 0.1 s later.
int g_sendTimer = kTimerIdNone;
// Seconds already counted toward the next CLIENT_INPUT, below kInputIntervalSeconds. Only
// commSendInput adds to it; clearSendInput and the test reset put it back to 0.
double g_remainder = 0;
int g_problemKind = kConnProblemNone;
// Server seconds at which the indicator goes out. 0 means none is set, and connProblemPending
// tests this value, not the kind.
uint32_t g_problemExpiry = 0;
NetStatsRing g_ring;
int g_loadingDepth = 0;
int g_gameMode = 0;
void (*g_waitStep)() = nullptr;

const MapLinkServices& svc() { return commMapServices(); }
ControlSettings& settings() { return g_controlState.settings; }

// The test for a usable link throughout this module. It covers the link not yet allocated as well
// as one without a socket, so callers need no null check of their own.
bool hasSocket() { return g_link && g_link->socket > 0; }

void waitStep() {
    if (g_waitStep) g_waitStep();
}

void connectProgress(NetLink*, float) { waitStep(); }

void flushLink() {
    if (hasSocket()) lnkBatchSend(g_link);
}

// The link is allocated here if need be, so a message can be built before any connection. Whether
// it may be sent is for the caller to check.
Packet* newMessage(int id) { return pktCreateEx(commMapLink(), id); }

void sendMessage(Packet* packet) { pktSend(&packet, commMapLink()); }

// The blocking waits: commCheck until the wanted message was handled; false when the link is
// gone, a handler refused (a map transfer, a refused connection), or the time is up.
bool waitFor(int wanted, const char* idleText) {
    const int timer = timerAlloc(__FILE__, __LINE__);
    bool ok = false;
    for (;;) {
        const int r = commCheck(wanted);
        if (r > 0) {
            ok = true;
            break;
        }
        // The socket is tested again after commCheck because a handler run inside it may have
        // closed the link; without the test the loop would go on to sleep on a closed one.
        if (r < 0 || !hasSocket()) break;
        if (!settings().notimeout && timerElapsed(timer) > kMapReplyTimeoutSeconds) break;
        netLinkSendIdleSleep(g_link, kWaitIdleSeconds);
        if (idleText) svc().loadUpdate(idleText);
        waitStep();
    }
    timerFree(timer);
    return ok;
}

// The ids between the expected one and this packet's that the link never received; the ids of
// the link's own control packets share the numbering and arrived.
bool idReceived(NetLink* link, uint32_t id) {
    if (!link->receivedIds) return false;
    const uint32_t* slot = simpleSetFind(link->receivedIds, id);
    // The slot's own value must match as well; a slot alone is not taken as proof that the id
    // arrived.
    return slot && *slot == id;
}

void ringWrite(int kind, int value, float seconds) {
    // The position moves before the write, so it names the newest entry, not the next free one.
    // After 511 it wraps to 0, where the oldest entry is overwritten.
    g_ring.position = (g_ring.position + 1) % kStatsRingSize;
    g_ring.entries[g_ring.position] = NetStatsEntry{kind, value, seconds};
}

// Starts one entry behind the newest, which is not looked at: between packets that is a
// kStatsReceived entry, and within one gap the caller counts its own skips. Adding the ring size
// keeps the index positive: at position 10 the lookback runs from 9 down to 10 - 60 + 512 = 462.
bool recentSkip() {
    for (int i = 1; i <= kStatsSkipLookback; ++i) {
        const int at = (g_ring.position - i + kStatsRingSize) % kStatsRingSize;
        if (g_ring.entries[at].kind == kStatsSkipped) return true;
    }
    return false;
}

void noteLinkDead() {
    // The link goes first, so what quitToLogin sets off finds no socket. The dialog is queued
    // last, after the return to login has been asked for.
    commDisconnectMapserver();
    svc().doorExit();
    conPrintf("quitToLogin: %s\n", localizedPrintf("LostConn"));
    svc().quitToLogin();
    MapDialog d{kMapDialogOk, localizedPrintf("LostConn"), nullptr, nullptr, 0};
    svc().dialogQueue(&d);
}

// Has the signature of a dialog callback, since commSendQuitGame hands it to the quit dialog as
// well as calling it directly.
[[noreturn]] void exitNow() { winExit(0); }

void onNoTimeout(Cmd*, CmdContext*) {
    // Carries a change of the setting over to a link that already exists; commConnectMapserver
    // copies it again for each new connection.
    if (g_link) g_link->exemptFromUnresponsive = uint8_t(settings().notimeout & 1);
}

}  // namespace

// ---- The link and its packets

NetLink* commMapLink() {
    if (!g_link) g_link = netLinkAlloc();
    return g_link;
}

MapServerAddress* commMapServerAddress() { return &g_address; }

Packet* commInputPacket() {
    if (!g_input) g_input = pktCreate(__FILE__, __LINE__);
    return g_input;
}

// Drops any client commands collected since the last CLIENT_INPUT; the next commInputPacket call
// makes an empty packet.
void commFreeInputPacket() {
    if (!g_input) return;
    pktFreeTraced(g_input, __FILE__, __LINE__);
    g_input = nullptr;
}

void commNewInputPacket() {
    commFreeInputPacket();
    commInputPacket();
}

// ---- Connecting

bool commConnectMapserver(const char* ip, int port, uint32_t cookie) {
    // Each return path below must reach a loadEndPrintf to match this call.
    loadStartPrintf("Connecting to mapserver %s:%d (UDP) cookie: %x..", ip ? ip : "", port, cookie);
    // Recorded before the attempt, so commReconnectMapserver can repeat it even if this one fails.
    g_address.ip = ipFromString(ip ? ip : "");
    g_address.port = port;
    g_address.cookie = cookie;
    // The link object is reused, so an earlier connection has to be closed before netConnect runs
    // on it.
    if (hasSocket()) commDisconnectMapserver();
    NetLink* link = commMapLink();
    const float timeout = settings().notimeout ? 0.0f : kMapConnectTimeoutSeconds;
    if (!netConnect(link, ip, port, kNetLinkTypeUdp, timeout, &connectProgress, 1)) {
        loadEndPrintf("%s", "");
        return false;
    }
    netLinkSetSocketBuffers(link, kLinkBufferBoth, kMapSocketBufferBytes);
    link->flags |= kLinkFlagNeverHoldBack;
    link->exemptFromUnresponsive = uint8_t(settings().notimeout & 1);

    // The field order is the message's layout: cookie, one bit for qdv, one bit for a new
    // character, and the character's data only when that bit is 1. A change here needs the same
    // change on the server.
    Packet* connect = newMessage(CLIENT_CONNECT);
    pktSendBitsPack(connect, 1, cookie);
    pktSendBits(connect, 1, g_gameVars.qdv ? 1 : 0);
    const bool newCharacter = svc().newCharacterPending();
    pktSendBits(connect, 1, newCharacter ? 1 : 0);
    if (newCharacter) svc().sendNewCharacter(connect);
    sendMessage(connect);
    flushLink();

    // Discards a refusal left from an earlier attempt, so one found afterwards belongs to this
    // connection.
    commTakeConnectRefusal();
    const int timer = timerAlloc(__FILE__, __LINE__);
    bool ok = false;
    for (;;) {
        // Dispatches directly instead of through waitFor, because commCheck would return 0 while a
        // map transfer is pending and would apply its dead-link handling to a connection still
        // being made.
        const int r = lnkReceiveAndDispatch(link, SERVER_CONNECT_MSG, 0, &commHandleMapserverPacket);
        if (r > 0) {
            ok = true;
            break;
        }
        // A refusal makes the handler return 0 after it has closed the link, so it is the socket
        // test, not r, that ends the loop in that case.
        if (r != 0 || !hasSocket()) break;
        if (!settings().notimeout && timerElapsed(timer) > kMapReplyTimeoutSeconds) break;
        netLinkSendIdleSleep(link, kConnectIdleSeconds);
        waitStep();
    }
    timerFree(timer);
    if (!ok) {
        // A refusal has already taken the player back to the login screen.
        if (hasSocket()) commDisconnectMapserver();
        loadEndPrintf("%s", "");
        return false;
    }
    svc().cutsceneClear();
    svc().serverPerfClear();
    svc().arenaClearState();
    commResetLinkState();
    // Starts the loss count at the ids this link has reached. Left at the previous connection's
    // highest id, the ring would misjudge which ids of the new one were skipped.
    g_ring.highestId = link->lastAppPacketId;
    if (!commRequestShortcuts()) {
        loadEndPrintf("%s", "");
        return false;
    }
    g_ring.highestId = link->lastAppPacketId;
    loadEndPrintf("%s", "");
    return true;
}

// On a timeout it goes back to login itself, so commConnectMapserver only has to report the
// failure.
bool commRequestShortcuts() {
    if (!hasSocket()) return false;
    sendMessage(newMessage(CLIENT_REQ_SHORTCUTS));
    flushLink();
    svc().loadUpdate("Requesting shortcuts");
    if (!waitFor(SERVER_CMDSHORTCUTS, nullptr)) {
        svc().quitToLogin();
        return false;
    }
    svc().loadUpdate("got shortcuts");
    return true;
}

bool commReconnectMapserver() {
    return commConnectMapserver(ipToString(g_address.ip), g_address.port, g_address.cookie);
}

// The order is fixed: groups, then entities, then mapLoadFinish, and CLIENT_READY only when all of
// that is in place. Each request is flushed before its wait, since the reply cannot come until the
// request has left.
bool commRequestScene(int entryValue) {
    svc().loadScreenReset();
    // Raised before the first wait, so commCheck allows 120 s of silence instead of 60 while the
    // map loads.
    commAddLoadingDepth(kLoadingDepthStep);
    svc().setSceneReceived(false);
    // Loading mode also changes commCheck: a dead link now leads to noteLinkDead even though the
    // game has not started.
    commSetGameMode(kGameModeLoadingMap);
    svc().mapLoadBegin();
    if (!hasSocket()) return false;

    Packet* scene = newMessage(CLIENT_REQ_SCENE);
    pktSendBits(scene, 1, 0);
    sendMessage(scene);
    flushLink();
    svc().loadUpdate("Requesting scene");
    if (!waitFor(SERVER_GROUPS, "Waiting for response from server...")) {
        conPrintf("Server timeout\n");
        svc().flushBackgroundLoads();
        svc().quitToLogin();
        return false;
    }

    sendMessage(newMessage(CLIENT_REQ_ALLENTS));
    flushLink();
    svc().loadUpdate("Requesting entities");
    if (!waitFor(SERVER_ALLENTS, "Waiting for response from server...")) {
        svc().flushBackgroundLoads();
        svc().quitToLogin();
        return false;
    }
    svc().mapLoadFinish();

    // The map server checks the login's password digest: the message stays out of the traces.
    Packet* ready = newMessage(CLIENT_READY);
    pktSetSensitive(ready, 1);
    pktSendBitsPack(ready, 1, g_address.cookie);
    pktSendBitsPack(ready, 1, consoleIsAllocated() ? 1 : 0);
    commSendRawBytes(ready, authLoginPasswordDigest(), kLoginPasswordDigestBytes);
    pktSendBitsAuto(ready, uint32_t(entryValue));
    sendMessage(ready);
    flushLink();
    // Allowed only once CLIENT_READY is on its way. commCheck takes it back to 0 as soon as it
    // finds no socket.
    g_controlState.inputAllowed = 1;
    svc().setSceneReceived(true);
    winReapplyGamma();
    return true;
}

// ---- Per frame

void commSendInput() {
    if (!hasSocket()) return;
    if (g_sendTimer == kTimerIdNone) g_sendTimer = timerAlloc(__FILE__, __LINE__);
    // The slack absorbs the rounding of the carried remainder (0.25 s leaves 0.0499999...).
    if (timerElapsed(g_sendTimer) + g_remainder + kInputPacingSlackSeconds < kInputIntervalSeconds) return;
    const double elapsed = timerElapsedReset(g_sendTimer);
    // The remainder keeps the average at ten a second whatever the frame rate.
    g_remainder = std::fmod(elapsed + g_remainder + kInputPacingSlackSeconds, kInputIntervalSeconds);

    const MapLinkServices& s = svc();
    // Tells the server when the client's recorded position id differs from the last one received,
    // and holds back while a server position is still pending. commMapXfer zeroes both sides for
    // the next server.
    const int serverPosition = s.serverPositionId();
    if (serverPosition != settings().clientPosId && !s.serverPositionPending())
        cmdParsef("client_pos_id %d", serverPosition);

    NetLink* link = commMapLink();
    Packet* packet = newMessage(CLIENT_INPUT);
    commWriteControls(packet, commGameMode() != kGameModeLoadingMap);
    // Written even without a target, so the field is there whatever the bit before it says.
    int target = 0;
    const bool hasTarget = s.currentTarget(&target);
    pktSendBits(packet, 1, hasTarget ? 1 : 0);
    pktSendBitsPack(packet, 14, uint32_t(target));
    commWriteControlLog(packet);
    // The result decides below whether the message may lose its reliable flag. The changed marks
    // are cleared right after the write, so a change is not written again with the next message;
    // that is why the message carrying it must stay reliable.
    const bool changedValues = cmdSendChangedControlDebug(packet);
    for (Cmd* row = g_controlDebugCmdTable; row->name; ++row) row->changed = 0;

    Packet* input = commInputPacket();
    // Looks at the number the link would give out next: with lastAssignedId at 63 the test holds.
    // It has to come before the bit length is read, or the two values would fall outside the
    // length sent.
    if (link->lastAssignedId + 1 == kLinkPacketIdNumber) {
        pktSendBitsPack(input, 1, CLIENTINP_LINK_PACKET_ID);
        pktSendBitsPack(input, 1, kLinkPacketIdValue);
    }
    // The collected client commands are never sent as a packet of their own. Their bits are
    // appended here behind their count, which tells the reader where they end.
    const uint32_t bits = input->stream.bitLength;
    pktSendBitsPack(packet, 1, bits);
    pktSendBitsArray(packet, int(bits), input->stream.data);
    // Idle traffic stays out of the resend machinery.
    if (bits == 0 && !changedValues) packet->flags &= ~(kPacketFlagReliable | kPacketFlagOrdered);
    sendMessage(packet);

    const ControlSettings& c = settings();
    // Copied on every send, so a changed setting takes effect with the next input message. The
    // flag is on when at least one of the four values is non-zero.
    lnkSetSimulation(link, c.lag, c.lagVary, c.pl, c.ooPackets);
    if (c.lag || c.lagVary || c.pl || c.ooPackets) link->flags |= kLinkFlagSimulate;
    else link->flags &= ~kLinkFlagSimulate;
    if (c.ooPackets && c.lag > 250)
        conPrintf("Warning, a bug in our poor network conditions simulation may cause packets to never be delivered "
                  "if Out of Order and Lag are both enabled\n");
    // Replaced only after its bits have been appended. The early returns above leave the packet
    // alone, so commands written between sends or without a link wait for the next message.
    commNewInputPacket();
}

// Returns the dispatcher's result for the wanted message, or 0 when it stops before dispatching.
// Frame calls pass 0 and ignore the result; waitFor loops on it.
int commCheck(int wanted) {
    // Taken before the receive below, so it describes the silence up to this call. commLinkState
    // may also raise the connection-problem indicator.
    const bool quiet = commLinkState() == kLinkStateQuiet;
    const MapLinkServices& s = svc();
    if (!hasSocket() && !s.gameStarted() && commGameMode() != kGameModeLoadingMap) return 0;
    // Once commMapXfer has set the flag nothing more is received until takeMapserverRequest clears
    // it.
    if (commMapXferPending()) return 0;
    if (hasSocket()) lnkReceivePackets(g_link);
    if (!hasSocket()) g_controlState.inputAllowed = 0;

    const uint32_t limit = g_loadingDepth > 0 ? kLinkDeadLoadingSeconds : kLinkDeadSeconds;
    const NetLink* link = commMapLink();
    const uint32_t now = timerCpuSeconds();
    // A missing socket counts as dead at once. Otherwise the link must be connected and have
    // received something. The now > lastReceiveSeconds test keeps the unsigned difference from
    // wrapping, and the limit itself still passes: with 60, a last receive at 100 is alive at 160
    // and dead at 161.
    const bool dead = !hasSocket() || ((link->flags & kLinkFlagConnected) && link->lastReceiveSeconds != 0 &&
                                       now > link->lastReceiveSeconds && now - link->lastReceiveSeconds > limit);
    if (dead) {
        // Before the game starts a silent link is only reported, and the code goes on to dispatch.
        // The depth is raised just for the message and ends where it was.
        if (!s.gameStarted() && commGameMode() != kGameModeLoadingMap) {
            commAddLoadingDepth(kLoadingDepthStep);
            s.loadUpdate("Lost link to mapserver!");
            commAddLoadingDepth(-kLoadingDepthStep);
        } else if (!settings().notimeout && !g_localMapServer) {
            noteLinkDead();
            return 0;
        }
    }
    if (!hasSocket()) return 0;

    // While the link is quiet, retransmission is switched off for this dispatch and flush only.
    // The earlier bit is saved because it may have been set for another reason and must come back
    // unchanged.
    const uint32_t idle = g_link->flags & kLinkFlagNeverRetransmit;
    if (quiet) g_link->flags |= kLinkFlagNeverRetransmit;
    const int r = lnkReceiveAndDispatch(g_link, wanted, 0, &commHandleMapserverPacket);
    flushLink();
    // A handler may have closed the link during the dispatch; with the type at none the flags are
    // left alone.
    if (g_link->type != kNetLinkTypeNone) g_link->flags = (g_link->flags & ~kLinkFlagNeverRetransmit) | idle;
    return r;
}

void commConnProblemExpire() {
    // The comparison is strict, so the indicator still shows during its last second. Clearing the
    // expiry to 0 also ends connProblemPending.
    if (g_problemExpiry && timerServerSecondsSince2000() > g_problemExpiry) {
        g_problemKind = kConnProblemNone;
        g_problemExpiry = 0;
    }
}

// ---- Quitting and the link's state

void commSendQuitGame(int abort) {
    const MapLinkServices& s = svc();
    const int target = s.playerQuitTarget();
    if (commLinkState() == kLinkStateUp) {
        Packet* quit = newMessage(CLIENT_QUIT);
        pktSendBitsPack(quit, 1, abort ? 1 : 0);
        // A negative target is sent as 0; the dialog below still tests the original value, so it
        // does not appear for one.
        pktSendBitsPack(quit, 2, uint32_t(std::max(target, 0)));
        sendMessage(quit);
        lnkFlush(g_link);
    } else if (target > 0) {
        s.quitToLogin();
    } else {
        exitNow();
    }
    // Reached with target 0 only after CLIENT_QUIT was sent, since exitNow does not return. The
    // button lets the player leave without waiting for the server.
    if (target == 0) {
        MapDialog d{kMapDialogOneButton, localizedPrintf("QuitNow"), "QuitNowButton", &exitNow, 0};
        s.dialogQueue(&d);
    }
}

// Returns whether there was a link to close, so a second call does nothing and returns false.
bool commDisconnectMapserver() {
    if (!hasSocket()) return false;
    netSendDisconnect(g_link, kDisconnectWaitSeconds);
    // The next connection counts its bytes from the start again, so the base must not carry over.
    g_ring.byteBase = 0;
    commResetLinkState();
    return true;
}

// Shared by connecting, disconnecting and the forced logout. commMapXfer leaves it out, and the
// connection that follows runs it.
void commResetLinkState() {
    svc().controlOwnEntity();
    cmdControlStateReset();
    cmdFlagControlDebug(1);
}

// Not a pure query: the problem band raises the indicator as a side effect. In whole seconds, 3 is
// still plain up, 4 and 5 are up with the indicator, and 6 is quiet. A receive time ahead of the
// clock counts as 0 seconds.
int commLinkState() {
    if (!hasSocket()) return kLinkStateNone;
    const uint32_t now = timerCpuSeconds();
    const uint32_t since = now >= g_link->lastReceiveSeconds ? now - g_link->lastReceiveSeconds : 0;
    if (since > kLinkQuietSeconds) return kLinkStateQuiet;
    if (since > kLinkProblemSeconds && !commMapXferPending()) commSetConnProblem(kConnProblemMapQuiet);
    return kLinkStateUp;
}

int commSecondsSinceReceive() {
    // -1 stands for no link, which keeps it apart from 0, a receive within the current second.
    if (!hasSocket()) return -1;
    const uint32_t now = timerCpuSeconds();
    return now >= g_link->lastReceiveSeconds ? int(now - g_link->lastReceiveSeconds) : 0;
}

bool commIsConnected() { return hasSocket(); }

bool commSendNotice(int code) {
    // A socket alone is not enough: the link must also carry the connected flag. The false return
    // tells the caller that nothing was queued.
    if (!hasSocket() || !(g_link->flags & kLinkFlagConnected)) return false;
    Packet* notice = newMessage(CLIENT_NOTICE);
    pktSendBitsAuto(notice, uint32_t(code));
    sendMessage(notice);
    return true;
}

// ---- Client commands

void commSendCmdString(const char* line) {
    // Written into the shared input packet, so the line leaves with the next CLIENT_INPUT, in the
    // order in which the senders wrote.
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_SVRCMD);
    pktSendString(packet, line);
}

void commSendPopHelpState(int popHelpId, int state) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_POP_HELP_N);
    pktSendBitsPack(packet, 30, uint32_t(popHelpId));
    pktSendBitsPack(packet, 2, uint32_t(state));
}

void commSendPopHelpLatest(const int ids[kPopHelpLatestCount]) {
    Packet* packet = commInputPacket();
    pktSendBitsPack(packet, 1, CLIENTINP_POP_HELP_LATEST);
    // Five values follow the id in every case, and a null array sends five zeros. A shorter list
    // would shift the commands behind it in the input packet.
    for (int i = 0; i < kPopHelpLatestCount; ++i) pktSendBitsPack(packet, 32, uint32_t(ids ? ids[i] : 0));
}

// ---- Indicator, statistics, loading depth and game mode

void commSetConnProblem(int kind) {
    g_problemKind = kind;
    g_problemExpiry = timerServerSecondsSince2000() + kConnProblemShowSeconds;
}
int commConnProblemKind() { return g_problemKind; }
uint32_t commConnProblemExpiry() { return g_problemExpiry; }

void commNoteReceivedPacket(NetLink* link, Packet* packet) {
    if (!link || !packet) return;
    // The siblings of the highest packet take the ids right after it. With highest id 10 and 2
    // siblings the next expected is 13, so packet 15 makes ids 13 and 14 candidates for a skip.
    const uint32_t expected = g_ring.highestId + g_ring.highestSiblings + 1;
    if (packet->id > expected) {
        int skipped = 0;
        // A burst longer than the ring only needs the ring's worth of entries.
        const uint32_t first = std::max(expected, packet->id - std::min<uint32_t>(packet->id, kStatsRingSize));
        for (uint32_t id = first; id < packet->id; ++id) {
            if (idReceived(link, id)) continue;
            ++skipped;
            ++g_ring.lost;
            // Asked before this skip is written. One lone skip does not light the indicator; a
            // second in the same gap does, and so does a first with an earlier skip in the
            // lookback.
            const bool another = recentSkip();
            ringWrite(kStatsSkipped, 0, kStatsMarkerSeconds);
            if (skipped == 2 || (skipped == 1 && another)) commSetConnProblem(kConnProblemMapLoss);
        }
    }
    // A late packet with a lower id leaves the mark alone, so ids already passed are not counted
    // twice.
    if (packet->id > g_ring.highestId) {
        g_ring.highestId = packet->id;
        g_ring.highestSiblings = packet->siblingCount;
    }
    uint32_t resends = link->retransmissions;
    // A count below the remembered one means the link's counter started over. With 40 remembered
    // and 3 now, the base becomes 0 and three entries are written instead of a huge unsigned
    // difference.
    if (resends < g_ring.lastResends) g_ring.lastResends = 0;
    const uint32_t newResends = std::min<uint32_t>(resends - g_ring.lastResends, kStatsRingSize);
    for (uint32_t i = 0; i < newResends; ++i) ringWrite(kStatsResend, 0, kStatsMarkerSeconds);
    g_ring.lastResends = resends;
    const uint64_t bytes = link->bytesReceived;
    // Bytes since the previous received entry, or the whole count if the link's counter has gone
    // back below the base.
    const int value = int(bytes >= g_ring.byteBase ? bytes - g_ring.byteBase : bytes);
    // The ping history is in milliseconds, the ring in seconds; without samples the entry shows 0.
    const float seconds = link->pingHistory.count ? float(pingHistoryAverage(&link->pingHistory)) * 0.001f : 0.0f;
    ringWrite(kStatsReceived, value, seconds);
    g_ring.byteBase = bytes;
}

NetStatsRing* commStatsRing() { return &g_ring; }

// Stops at 0, so a surplus -2 cannot leave a debt that swallows the next +2.
void commAddLoadingDepth(int delta) { g_loadingDepth = std::max(0, g_loadingDepth + delta); }
int commLoadingDepth() { return g_loadingDepth; }
int commGameMode() { return g_gameMode; }
void commSetGameMode(int mode) {
    // Worked out before the assignment, while the old mode is still known. gameEntered runs after
    // it, so code called from there already reads the new mode, and setting the same mode again
    // does not repeat the call.
    const bool entering = mode == kGameModeInGame && g_gameMode != kGameModeInGame;
    g_gameMode = mode;
    if (entering) svc().gameEntered();
}

void commSetWaitHook(void (*step)()) { g_waitStep = step; }

// ---- Installation

void commInstallServices() {
    // Starts from the services already installed, so members not assigned here keep their values.
    ConnectionServices c = svcConnections();
    c.quitRequest = [](bool abort) { commSendQuitGame(abort ? 1 : 0); };
    c.disconnectMap = [] { commDisconnectMapserver(); };
    c.mapLinkCrashInfo = [](MapLinkCrashInfo* out) {
        // Without a link the caller's structure is left untouched.
        if (!hasSocket()) return false;
        *out = MapLinkCrashInfo{};
        out->serverIp = g_address.ip;
        out->serverPort = g_address.port;
        out->clientIp = getLocalIp();
        return true;
    };
    c.connProblemExpire = &commConnProblemExpire;
    c.mapLinkConnected = &commIsConnected;
    // commSendInput paces itself; without a link nothing of a remainder is carried over.
    c.clearSendInput = [] { g_remainder = 0; };
    c.inputDue = &commIsConnected;
    c.sendInput = &commSendInput;
    c.check = [] { commCheck(0); };
    // Takes the request: the first call after a transfer returns true and clears the flag, which
    // also lets commCheck receive again.
    c.takeMapserverRequest = [] {
        if (!commMapXferPending()) return false;
        commSetMapXferPending(false);
        return true;
    };
    c.mapLoading = &commMapXferLoading;
    c.sendCmdString = &commSendCmdString;
    c.sendThird = &uiNet_sendThird;
    c.sendKeyBind = &uiNet_sendKeybind;
    c.sendKeyBindReset = &uiNet_sendKeybindReset;
    c.reconnectMapserver = &commReconnectMapserver;
    c.requestScene = [] { commRequestScene(0); };
    c.connProblemPending = [] { return commConnProblemExpiry() != 0; };
    // Gives null without a socket, although the link object itself may exist, so callers can test
    // the pointer.
    c.mapLink = []() -> NetLink* { return commIsConnected() ? commMapLink() : nullptr; };
    svcSetConnections(c);
    cmdGameSetHandler(10, &onNoTimeout);
}

// Does not remove the installed services; they go on working on the cleared state, and the link is
// allocated again on the next use.
void commResetForTests() {
    if (g_link) {
        netLinkFree(g_link);
        g_link = nullptr;
    }
    commFreeInputPacket();
    if (g_sendTimer != kTimerIdNone) timerFree(g_sendTimer);
    g_sendTimer = kTimerIdNone;
    g_remainder = 0;
    g_address = MapServerAddress{};
    g_problemKind = kConnProblemNone;
    g_problemExpiry = 0;
    g_ring = NetStatsRing{};
    g_loadingDepth = 0;
    g_gameMode = 0;
    g_waitStep = nullptr;
}
