// The map link's packet handler, the game-command loop and its handler table, the packet
// trace, the link's own messages and game commands, and the chat-server command relay.
#include "protocol/clientcommreceive.h"

#include "app/cmdcontrol.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/clienterror.h"
#include "app/services.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/language/msgformat.h"
#include "core/stuffbuff.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The ids the command loop accepts. Both registration and lookup hold to this range, so an entry
// outside it cannot be reached through them.
constexpr int kFirstGameCmd = 15;
constexpr int kLastGameCmd = 232;
constexpr const char kPackagedEntFormat[] = "nobackup/resource/characters/common/%s/%s.txt";
constexpr const char kUnknownName[] = "unknown";
constexpr int kPackagedNameMax = 64;

GameCmdHandler g_handlers[kServerCmdCount];
void (*g_traceCallback)(const char* line) = nullptr;
// Set by commMapXfer as its last step and cleared when the shell takes the request. While it is
// set, commCheck dispatches nothing.
bool g_xferPending = false;
bool g_xferLoading = false;
bool g_doorWait = false;
uint32_t g_doorSince = 0;
// Holds the command between the question and the player's yes, long after the packet's string is
// gone. A newer question overwrites it.
char g_doorCommand[kDoorCommandMax + 1];
float g_timeOffset = 0;
bool g_arenaRefresh = false;
std::string g_refusal;
bool g_refused = false;

const MapLinkServices& svc() { return commMapServices(); }

void noteStopped(const std::vector<int>& history, const char* why, int id) {
    std::string text;
    text.reserve(64 + history.size() * 6);
    char head[128];
    bufPrintf(head, sizeof head, "%s Command %d\nPrevious Commands: ", why, id);
    text = head;
    // The loop leaves out the last entry, normally the failing command already named in the head.
    // With 20, 31, 47 and id 47 it lists "20, 31, ". Writing i + 1 < size also copes with an empty
    // history, where size - 1 would wrap.
    for (size_t i = 0; i + 1 < history.size(); ++i) text += std::to_string(history[i]) + ", ";
    logPrintf(kLogPackets, 0, 0, "%s", text.c_str());
    commPacketTrace("%s", text.c_str());
}

// ---- The link's own game commands

void readNothing(Packet*, int) {}

void receiveInfoBox(Packet* packet, int) {
    const int type = int(pktGetBitsPack(packet, 2));
    const std::string text = pktGetString(packet);
    svcChat().systemMessage(text.c_str(), type);
}

// The door commands a server may ask the player to confirm; nothing else runs from its text.
const int kDoorCommandIds[] = {265, 266, 267};  // enterdoor, enterdoorvolume, enter_base_from_sgid

void runDoorCommand() {
    cmdParseRestricted(g_doorCommand, kDoorCommandIds, int(std::size(kDoorCommandIds)));
}

void receiveDoorCmd(Packet* packet, int) {
    const int kind = int(pktGetBitsPack(packet, 1));
    // Read before the switch because it is on the wire for every kind, unknown ones included.
    // Reading it only where it is used would leave the cursor inside this command and spoil those
    // that follow.
    const std::string text = pktGetString(packet);
    switch (kind) {
        case kDoorWaitOn:
            g_doorWait = true;
            g_doorSince = timerCpuSeconds();
            break;
        case kDoorWaitOff: g_doorWait = false; break;
        case kDoorMessage:
            g_doorWait = false;
            // An empty message just ends the wait, without a dialog.
            if (!text.empty()) {
                MapDialog d{kMapDialogOk, text.c_str(), nullptr, nullptr, kMapDialogFlagKeep};
                svc().dialogQueue(&d);
            }
            break;
        case kDoorQuestion: {
            // The first string is the command and the second the question shown. The command is
            // only stored here; runDoorCommand parses it if the player agrees.
            bufPrintf(g_doorCommand, sizeof g_doorCommand, "%s", text.c_str());
            const std::string question = pktGetString(packet);
            g_doorWait = false;
            MapDialog d{kMapDialogYesNo, question.c_str(), nullptr, &runDoorCommand, 0};
            svc().dialogQueue(&d);
            break;
        }
        default: break;
    }
}

void receiveControlPlayer(Packet* packet, int) {
    const int mode = int(pktGetBits(packet, 1));
    const int on = int(pktGetBits(packet, 1));
    // Mode 1 has no further fields. The extra bit and the entity id follow only for mode 0 with on
    // set, and controlEntity gets the packet as well, so it can read from there on.
    if (mode == 1) {
        svc().setControlSuspended(on != 0);
    } else if (on) {
        const bool takesInput = pktGetBits(packet, 1) != 0;
        const int id = int(pktGetBitsPack(packet, 1));
        svc().controlEntity(id, packet, takesInput);
    } else {
        svc().controlOwnEntity();
    }
}

void receiveEnableControlLog(Packet* packet, int) {
    const int seconds = int(pktGetBitsPack(packet, 1));
    cmdTimeLogEnable(&g_controlState, seconds);
}

// A developer's copy of a character's record, written to the developer's disk: only a
// developer build takes it, and the names in its path are the server's, so they are reduced to
// plain file-name characters.
void receivePackagedEnt(Packet* packet, int) {
    // Read in both kinds of build: a build that refuses the record must still move past it to
    // reach the next command.
    const std::string text = pktGetString(packet);
#if defined(VTR_DEVELOPER_BUILD)
    const char* player = svc().playerName();
    char path[512];
    if (!commPackagedEntPath(devAccessName(), player, path, sizeof path)) return;
    conPrintf("packaged ent:\n");
    if (commPackagedEntWrite(text.c_str(), path)) conPrintf("Saved ent to %s\n", path);
#else
    (void)text;
    logPrintf(kLogPackets, 0, 0, "Refused a packaged character record: not a developer build");
#endif
}

void receiveShardcomm(Packet* packet, int) {
    const std::string received = pktGetString(packet);
    // Copied to a writable, terminated buffer because the tokenizer leaves its words as pointers
    // into the line. The original string stays whole for the debug print and the error report.
    std::vector<char> line(received.begin(), received.end());
    line.push_back('\0');
    char* words[kShardcommTokensMax];
    const int count = tokenizeLine(line.data(), words, kShardcommTokensMax, nullptr);
    // Owns the unescaped text that tokens points to, so it has to live until chatReceive returns.
    // Each buffer has the length of the escaped word plus its terminator.
    std::vector<std::vector<char>> decoded(static_cast<size_t>(count));
    char* tokens[kShardcommTokensMax];
    for (int i = 0; i < count; ++i) {
        decoded[size_t(i)].resize(std::strlen(words[i]) + 1);
        tokens[i] = unescapeString(decoded[size_t(i)].data(), words[i], nullptr);
    }
    if (g_gameVars.chatdebug) {
        std::string joined;
        for (int i = 0; i < count && joined.size() < size_t(kShardcommLineMax); ++i) {
            if (i) joined += ' ';
            joined += tokens[i];
        }
        if (joined.size() > size_t(kShardcommLineMax)) joined.resize(size_t(kShardcommLineMax));
        conPrintf("RECV--> %s\n", received.c_str());
        conPrintf("shardcomm: %s\n", joined.c_str());
    }
    // A line the chat code does not accept is reported to the map server in its received form,
    // provided there is a link to send it on.
    if (svc().chatReceive(tokens, count)) return;
    NetLink* link = commMapLink();
    if (link->socket <= 0) return;
    Packet* report = pktCreateEx(link, CLIENT_ERROR_REPORT);
    pktSendStringf(report, "Bad Packet received by client: %s", received.c_str());
    pktSend(&report, link);
}

// The command has no fields; it leaves a mark that commTakeArenaRefresh picks up later.
void receiveArenaTrayDisable(Packet*, int) { g_arenaRefresh = true; }

// Moves the cursor to the next byte boundary, so that the data behind this command is read from
// where it was written.
void alignToByte(Packet* packet, int) { pktAlignBitsToByte(packet); }

void installOwnHandlers() {
    for (int id : {SERVER_GAME_CMDS, SERVER_MISSION_SURVEY, SERVER_FLASHBACK_CONFIRM}) g_handlers[id] = &readNothing;
    g_handlers[SERVER_RECEIVE_INFO_BOX] = &receiveInfoBox;
    g_handlers[SERVER_DOOR_CMD] = &receiveDoorCmd;
    g_handlers[SERVER_CONTROL_PLAYER] = &receiveControlPlayer;
    g_handlers[SERVER_ENABLE_CONTROL_LOG] = &receiveEnableControlLog;
    g_handlers[SERVER_SEND_PACKAGEDENT] = &receivePackagedEnt;
    g_handlers[SERVER_SHARDCOMM] = &receiveShardcomm;
    g_handlers[SERVER_ARENA_UPDATE_TRAY_DISABLE] = &receiveArenaTrayDisable;
    g_handlers[SERVER_BEGIN_BYTE_ALIGNED_DATA] = &alignToByte;
}

bool g_handlersReady = false;
// Runs before each access to the table, registration included. A handler set through
// commSetGameCmdHandler therefore comes after the built-in ones and can replace them, instead of
// being overwritten by a late installation.
void ensureHandlers() {
    if (g_handlersReady) return;
    g_handlersReady = true;
    installOwnHandlers();
}

// ---- Messages of the link

void receiveUpdate(Packet* packet, bool full) {
    // Commands follow the entities only if these were read to the end; after a failed read the
    // cursor's place means nothing.
    if (!svc().receiveEntities(packet, full)) return;
    if (pktEnd(packet)) return;
    // This read uses up the first command id, so it is handed to the loop. An id of 0 means that
    // no commands follow.
    const int id = int(pktGetBitsPack(packet, 1));
    if (id != 0) commReceiveCommands(packet, id);
}

void receiveAllEntities(Packet* packet, NetLink* link) {
    const uint32_t id = pktGetBitsPack(packet, 1);
    // Two acknowledgements with different routes: this one waits in the input packet for the next
    // CLIENT_INPUT, while the link's own goes out at once, before the entities are processed.
    Packet* input = commInputPacket();
    pktSendBitsPack(input, 1, CLIENTINP_ACK_FULL_UPDATE);
    pktSendBitsPack(input, 1, id);
    if (link && link->socket > 0) {
        netLinkSendAckPacket(link);
        lnkFlush(link);
    }
    receiveUpdate(packet, true);
}

// Index n names entry n - 1; index 0 is no entry, and the parser refuses indices above its
// limit rather than grow its array to them.
void receiveShortcuts(Packet* packet) {
    for (;;) {
        const uint32_t index = pktGetBitsPack(packet, 1);
        // An index with its top bit set ends the list, and no name follows it. A read error ends
        // the loop too, and the second list is then not attempted.
        if (packet->stream.errorFlags || (index & 0x80000000u)) break;
        // The name is read before the index is judged, so a refused entry is still stepped over
        // and the rest of the list stays readable.
        const std::string name = pktGetString(packet);
        if (packet->stream.errorFlags) break;
        if (index == 0 || !cmdServerIndexSet(int(index), name.c_str()))
            logPrintf(kLogPackets, 0, 0, "Refused command shortcut %u (%s)", index, name.c_str());
    }
    if (packet->stream.errorFlags) return;
    const uint32_t count = pktGetBitsPack(packet, 1);
    // The count comes from the packet, so the error flag bounds the loop as well: a count larger
    // than the data stops at the first failed read.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const std::string name = pktGetString(packet);
        if (!packet->stream.errorFlags) cmdServerNamesAdd(name.c_str());
    }
}

// A refused connection sends the player back to the login screen with the server's reason.
int receiveConnectMsg(Packet* packet) {
    // A non-zero first field means accepted and is followed by the time offset; zero is followed
    // by the reason. Returning 0 keeps commConnectMapserver's wait from taking a refusal for a
    // connection.
    if (pktGetBitsPack(packet, 1)) {
        g_timeOffset = pktGetF32(packet);
        return 1;
    }
    g_refusal = pktGetString(packet);
    g_refused = true;
    conPrintf("%s\n", g_refusal.c_str());
    // The link is closed before the return to login, and the reason is set after it, so the
    // message appears on the screen the player ends up at.
    commDisconnectMapserver();
    svc().quitToLogin();
    svc().loginMessage(g_refusal.c_str());
    return 0;
}

void receiveEditMsg(Packet* packet) {
    const int kind = int(pktGetBits(packet, 2));
    const std::string text = pktGetString(packet);
    switch (kind) {
        case 1: winErrorPrint(nullptr, text.c_str(), "Program Error", nullptr); break;
        case 2:
            winErrorPrint(nullptr, text.c_str(), "The Editor Says", nullptr);
            clientErrorf("%s", text.c_str());
            break;
        case 0: clientErrorf("%s", text.c_str()); break;
        case 3: errorAddBlame(text.c_str()); break;
        default: break;
    }
    // Every kind counts as a reply to the editor's request, whether or not it showed a text.
    svc().editServerReplied();
}

void receiveGameCmds(Packet* packet) {
    // Only looks ahead: the cursor goes back to the start, because commReceiveCommands with -1
    // reads the same id again.
    const uint32_t at = bsGetCursorBitPosition(&packet->stream);
    const int id = int(pktGetBitsPack(packet, 1));
    bsSetCursorBitPosition(&packet->stream, at);
    if (id != 0 && id != SERVER_SEND_CHAT_MSG)
        conPrintf("Warning: Message from server, %d (%s), was sent before we are receiving entity updates!\n", id,
                  getServerCmdName(id));
    commReceiveCommands(packet, -1);
}

// The summary and the description go to the bug report's handler as data: no command line is
// built from them.
void receiveCsrBugReport(Packet* packet) {
    const std::string summary = pktGetString(packet);
    const std::string description = pktGetString(packet);
    Cmd* row = cmdOldLookup(cmdGameList(), "bug_internal", nullptr, nullptr);
    // Checks that the command row still has the expected shape, since the lines below write
    // straight into its parameter storage. If it does not, the report is dropped after both
    // strings have been read.
    if (!row || row->params[0].type != CMDTYPE_INT || !row->params[0].ptr || !row->params[1].ptr) return;
    CmdGameIdHandler handler = cmdGameHandler(row->id);
    if (!handler) return;
    *static_cast<int32_t*>(row->params[0].ptr) = 0;
    // The second parameter's maxValue is the size of its buffer, so long texts are cut to fit.
    bufPrintf(static_cast<char*>(row->params[1].ptr), row->params[1].maxValue, "<cat=%d><summary=%s><desc=%s>",
              kBugCategoryServer, summary.c_str(), description.c_str());
    CmdContext c{};
    // The handler is called without the parser, so the context is filled in here with the player's
    // own access level.
    c.accessLevel = accessLevel();
    handler(row, &c);
}

void traceHeader(Packet* packet, int command, NetLink* link) {
    commPacketTrace("%d,%u,%d,%u,%u,%u,%u,%u,%u,%u,%d,%d,%u,%u,%u,%u,%u", command, packet->id, packet->uid,
                    packet->wireId, packet->flags, packet->orderedId, packet->siblingGroupId, packet->siblingCount,
                    packet->siblingIndex, packet->sendTime, packet->creationTime, packet->retransmitCount,
                    packet->checksum, packet->stream.bitLength, bsGetCursorBitPosition(&packet->stream),
                    packet->stream.size, link ? link->lastAppPacketId : 0u);
}

}  // namespace

// ---- The packet handler

int commHandleMapserverPacket(Packet* packet, int command, NetLink* link) {
    ensureHandlers();
    const uint32_t start = bsGetCursorBitPosition(&packet->stream);
    traceHeader(packet, command, link);
    // Counted before the switch because a handler may close the link and zero the byte base, as
    // commMapXfer does; counting afterwards would write the old link's byte total back into the
    // ring.
    if (link) commNoteReceivedPacket(link, packet);
    int result = 1;
    switch (command) {
        case SERVER_UPDATE: receiveUpdate(packet, false); break;
        case SERVER_ALLENTS: receiveAllEntities(packet, link); break;
        case SERVER_CMDSHORTCUTS: receiveShortcuts(packet); break;
        case SERVER_CONNECT_MSG: result = receiveConnectMsg(packet); break;
        case SERVER_GROUPS:
            // The acknowledgement leaves before the groups are processed, so the server need not
            // wait for that work.
            if (link && link->socket > 0) {
                netLinkSendAckPacket(link);
                lnkFlush(link);
            }
            svc().receiveGroups(packet);
            svc().editServerReplied();
            break;
        case SERVER_DYNAMIC_DEFS: svc().receiveDynamicDefs(packet); break;
        case SERVER_EDITMSG: receiveEditMsg(packet); break;
        case SERVER_DEBUGCMD: svc().serverDebugCmd(packet); break;
        case SERVER_SENDENTDEBUGMENU: svc().debugMenuLoad(packet); break;
        case SERVER_MAP_XFER_WAIT:
            // The text is read and dropped; it is not shown to the player.
            pktGetString(packet);
            commMapXferWait();
            break;
        case SERVER_MAP_XFER_LOADING: g_xferLoading = pktGetBits(packet, 1) != 0; break;
        case SERVER_MAP_XFER:
            commMapXfer(packet);
            result = 0;
            break;
        case SERVER_FORCE_LOGOUT: commForcedLogout(packet); break;
        case SERVER_GAME_CMDS: receiveGameCmds(packet); break;
        case SERVER_PERFORMANCE_UPDATE: svc().serverPerfReceive(packet); break;
        case SERVER_CSR_BUG_REPORT: receiveCsrBugReport(packet); break;
        case SERVER_LARGE_PACKET:
            conPrintf("Received large packet of size %d bytes\n", int(packet->stream.size));
            break;
        default: break;
    }
    // Counts the bits the handler consumed, not the packet's length, so a handler that stops early
    // shows up as a small number.
    commPacketTrace("Size: %d", int(bsGetCursorBitPosition(&packet->stream) - start));
    return result;
}

// ---- The game-command loop

bool commReceiveCommands(Packet* packet, int firstId) {
    ensureHandlers();
    std::vector<int> history;
    int id = firstId < 0 ? int(pktGetBitsPack(packet, 1)) : firstId;
    while (id != 0) {
        // Recorded before the checks, so the id that stops the loop is part of the history. Past
        // the limit ids are no longer added, and the log then shows the earliest ones.
        if (history.size() < size_t(kGameCmdHistoryMax)) history.push_back(id);
        // Catches a failure in reading the id itself, before its value selects a handler.
        if (packet->stream.errorFlags) {
            noteStopped(history, "Truncated", id);
            return false;
        }
        commPacketTrace("SGC: %d, %s", id, getServerCmdName(id));
        // The id comes from the network, so the range is tested before it is used as an index. A
        // large unsigned value turns negative in the cast and fails the lower bound.
        GameCmdHandler handler = id >= kFirstGameCmd && id <= kLastGameCmd ? g_handlers[id] : nullptr;
        // Commands carry no lengths: past a command nobody can read, nothing can be found.
        if (!handler) {
            noteStopped(history, id >= 0 && id < kServerCmdCount ? "Unhandled" : "Invalid", id);
            return false;
        }
        handler(packet, id);
        // A handler reports no result of its own; reading past the end sets the stream's flag, and
        // whatever id came next would be meaningless.
        if (packet->stream.errorFlags) {
            noteStopped(history, "Overread", id);
            return false;
        }
        id = int(pktGetBitsPack(packet, 1));
    }
    return true;
}

void commSetGameCmdHandler(int id, GameCmdHandler handler) {
    ensureHandlers();
    // An id outside the range is ignored without notice. A null handler removes the entry, after
    // which that command stops the loop as unhandled.
    if (id >= kFirstGameCmd && id <= kLastGameCmd) g_handlers[id] = handler;
}

GameCmdHandler commGameCmdHandler(int id) {
    ensureHandlers();
    return id >= kFirstGameCmd && id <= kLastGameCmd ? g_handlers[id] : nullptr;
}

// ---- The packet trace

void commPacketTrace(const char* format, ...) {
    // Tested first, so tracing costs little more than the call when it is off; the arguments have
    // still been evaluated by the caller.
    if (!g_gameVars.packetlogging) return;
    char line[2048];
    va_list args;
    va_start(args, format);
    bufPrintfArgs(line, sizeof line, format, args);
    va_end(args);
    if (g_traceCallback) g_traceCallback(line);
    logNamedPrintf(kPacketLogFile, "%s", line);
}

void commSetPacketTrace(int value) { g_gameVars.packetlogging = value ? 1 : 0; }
void commSetPacketTraceCallback(void (*callback)(const char* line)) { g_traceCallback = callback; }

// ---- The chat-server relay

namespace {

bool shardcommConnected() {
    // Without a chat server the player gets a notice and the request is dropped, not queued.
    if (svc().chatConnected()) return true;
    svcChat().systemMessage(localizedPrintf("NotConnectedToChatServer"), kChatTypeNotice);
    return false;
}

// One argument of a request: quoted, escaped.
void shardcommAppend(std::string* line, const char* text) {
    *line += " \"";
    *line += escapeStringLen(int(std::strlen(text)), text);
    *line += '"';
}

void shardcommRun(std::string line) {
    // The appending loops test the length only before each piece, so a long last argument can pass
    // the limit; this brings the line back to it.
    if (line.size() > size_t(kShardcommLineMax)) line.resize(size_t(kShardcommLineMax));
    if (g_gameVars.chatdebug) conPrintf("SEND--> %s", line.c_str());
    cmdParseDefault(line.c_str());
}

}  // namespace

// Knows only %s and %d; any other character, a lone % included, is copied as it stands and takes
// no argument. The format "x%d" with 5 gives: shardcomm x "5". A null string ends the formatting,
// and the line built so far is still sent.
void shardcommSend(const char* format, ...) {
    if (!shardcommConnected()) return;
    std::string line = "shardcomm ";
    va_list args;
    va_start(args, format);
    for (const char* p = format; p && *p && line.size() < size_t(kShardcommLineMax); ++p) {
        if (p[0] == '%' && p[1] == 's') {
            const char* text = va_arg(args, const char*);
            if (!text) break;
            shardcommAppend(&line, text);
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            shardcommAppend(&line, std::to_string(va_arg(args, int)).c_str());
            ++p;
        } else {
            line += *p;
        }
    }
    va_end(args);
    shardcommRun(std::move(line));
}

// For arguments already in an array. The entries must not be null, since shardcommAppend measures
// each with strlen.
void shardcommSendWords(const char* word, const char* const* args, int count) {
    if (!shardcommConnected()) return;
    std::string line = std::string("shardcomm ") + word;
    for (int i = 0; i < count && line.size() < size_t(kShardcommLineMax); ++i) shardcommAppend(&line, args[i]);
    shardcommRun(std::move(line));
}

// ---- State

bool commMapXferPending() { return g_xferPending; }
void commSetMapXferPending(bool pending) { g_xferPending = pending; }
bool commMapXferLoading() { return g_xferLoading; }

bool commDoorWaiting(uint32_t* since) {
    // Written even when no wait is on; it is then the start of the last one, so callers should go
    // by the return value.
    if (since) *since = g_doorSince;
    return g_doorWait;
}
const char* commDoorCommand() { return g_doorCommand; }
float commServerTimeOffset() { return g_timeOffset; }

// Reading clears the mark, so several updates between two calls lead to a single refresh.
bool commTakeArenaRefresh() {
    const bool was = g_arenaRefresh;
    g_arenaRefresh = false;
    return was;
}

// Gives a refusal out once. The pointer refers to the stored text, which the next refusal
// overwrites, so a caller that keeps it longer needs a copy.
const char* commTakeConnectRefusal() {
    if (!g_refused) return nullptr;
    g_refused = false;
    return g_refusal.c_str();
}

const int* commDoorCommandIds(int* count) {
    if (count) *count = int(std::size(kDoorCommandIds));
    return kDoorCommandIds;
}

// ---- Map transfer and forced logout

void commMapXferWait() {
    g_xferLoading = false;
    commSetGameMode(kGameModeLoadingMap);
    svc().menuClear();
    svc().loadScreenReset();
    svcShell().stopDemo();
    svc().respecClear();
    svc().windowCloseAll();
    NetLink* link = commMapLink();
    if (link->socket <= 0) return;
    Packet* packet = pktCreateEx(link, CLIENT_MAP_XFER_WAITING);
    pktSend(&packet, link);
}

// Second half of a transfer: stores the new address, takes leave of the old server and raises the
// pending flag. The new connection is not made here, because this runs inside the old link's
// dispatch.
void commMapXfer(Packet* packet) {
    uint32_t values[7];
    // All seven fields are read in order, though only the third, fifth and seventh are kept. If
    // the packet runs short the address stays as it was.
    for (uint32_t& v : values) v = pktGetBitsPack(packet, 1);
    if (!packet->stream.errorFlags) {
        MapServerAddress* address = commMapServerAddress();
        address->ip = values[2];
        address->port = int(values[4]);
        address->cookie = values[6];
    }
    NetLink* link = commMapLink();
    if (link->socket > 0) {
        Packet* done = pktCreateEx(link, CLIENT_MAP_XFER_DONE);
        pktSend(&done, link);
        // Flushed before the disconnect, so the old server hears that the client is done before
        // the link closes.
        lnkFlush(link);
        netSendDisconnect(link, kMapXferDisconnectSeconds);
    }
    commStatsRing()->byteBase = 0;
    // Position ids belong to the server that gave them. Clearing both sides keeps commSendInput
    // from answering the next server with an old one.
    svc().clearServerPositionId();
    g_controlState.settings.clientPosId = 0;
    g_xferPending = true;
}

// Kept apart from the logout, so the message can be built without closing the link and ending the
// program.
std::string commForcedLogoutText(Packet* packet) {
    const std::string reason = pktGetString(packet);
    return localizedPrintf("ForciblyDisconnected", reason.c_str());
}

void commForcedLogout(Packet* packet) {
    const std::string text = commForcedLogoutText(packet);
    if (commMapLink()->socket > 0) {
        // The link is closed before the alert, so the server is not left waiting on a client whose
        // player has yet to dismiss the message.
        netSendDisconnect(commMapLink(), kDisconnectWaitSeconds);
        commStatsRing()->byteBase = 0;
        commResetLinkState();
    }
    winMsgAlert(text.c_str());
    winExit(0);
}

// ---- Packaged characters

namespace {

// Other bytes become underscores one by one, so "a/b c" turns into "a_b_c" and no path separator
// survives. At most 64 characters are kept. A null, empty or dots-only name becomes "unknown". The
// size must be at least 1 for the terminator.
void plainName(const char* from, char* out, int size) {
    int n = 0;
    for (const char* p = from ? from : ""; *p && n < size - 1 && n < kPackagedNameMax; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        out[n++] = keep ? char(c) : '_';
    }
    out[n] = '\0';
    // Dots alone would still climb out of the folder.
    bool onlyDots = n > 0;
    for (int i = 0; i < n; ++i) onlyDots = onlyDots && out[i] == '.';
    if (n == 0 || onlyDots) bufPrintf(out, size, "%s", kUnknownName);
}

bool leftOut(const std::string& line) {
    for (const char* prefix : {"CurrentCostume", "InfluencePoints", "KeyBind"})
        if (line.rfind(prefix, 0) == 0) return true;
    // Badge lines go only when their value is exactly 0: "Badges[3] 0" is left out, while
    // "Badges[3] 10" stays because its last two characters are "10".
    return line.rfind("Badges[", 0) == 0 && line.size() >= 2 && line.compare(line.size() - 2, 2, " 0") == 0;
}

}  // namespace

bool commPackagedEntPath(const char* folder, const char* player, char* out, int size) {
    char a[kPackagedNameMax + 1], b[kPackagedNameMax + 1];
    plainName(folder, a, sizeof a);
    plainName(player, b, sizeof b);
    // snprintf returns the length the whole path would need, so n < size is the test that nothing
    // was cut off. On false the buffer must not be used as a path.
    const int n = std::snprintf(out, size_t(size > 0 ? size : 0), kPackagedEntFormat, a, b);
    return n >= 0 && n < size;
}

bool commPackagedEntWrite(const char* text, const char* path) {
    mkdirtree(path);
    FILE* f = std::fopen(path, "wt");
    if (!f) return false;
    const char* p = text ? text : "";
    while (*p) {
        const char* end = std::strchr(p, '\n');
        // Copies up to the newline, or to the end of the text for a last line without one. That
        // line gets a newline in the file all the same.
        std::string line(p, end ? size_t(end - p) : std::strlen(p));
        // Drops the carriage return of a CRLF line, so that leftOut compares the real end of the
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!leftOut(line)) std::fprintf(f, "%s\n", line.c_str());
        if (!end) break;
        p = end + 1;
    }
    // Closing writes out what is still buffered, so a full disk may only show here; its result
    // decides success.
    return std::fclose(f) == 0;
}

// Clears the ready flag together with the table, so the next use installs the built-in handlers
// again. Handlers registered from elsewhere must be set anew.
void commReceiveResetForTests() {
    for (GameCmdHandler& h : g_handlers) h = nullptr;
    g_handlersReady = false;
    g_traceCallback = nullptr;
    g_xferPending = g_xferLoading = g_doorWait = false;
    g_doorSince = 0;
    g_doorCommand[0] = '\0';
    g_timeOffset = 0;
    g_arenaRefresh = false;
    g_refusal.clear();
    g_refused = false;
}
