// What the map server sends: the packet handler of the map link, which routes every message by
// its id; the game-command loop with its table of handler slots, which the subsystems that own
// the commands fill in; the packet trace; the handlers of the link's own messages and game
// commands (map transfer, forced logout, door commands, control of another entity, the control
// log, the chat server's relay); and the chat-server command relay.
#pragma once

#include <cstdint>
#include <string>

struct NetLink;
struct Packet;

// A game command's handler reads every field of its command, in order, and nothing more. The
// id lets one handler serve several commands. SERVER_SEND_FRIENDS' handler finds the
// controlled entity itself.
using GameCmdHandler = void (*)(Packet* packet, int id);

inline constexpr int kGameCmdHistoryMax = 1000;   // ids remembered for one loop's diagnostic
inline constexpr int kDoorCommandMax = 255;
inline constexpr int kShardcommLineMax = 10000;
inline constexpr int kShardcommTokensMax = 100;
inline constexpr float kMapXferDisconnectSeconds = 5.0f;
inline constexpr const char kPacketLogFile[] = "packets.log";
inline constexpr int kChatTypeNotice = 15;
inline constexpr int kBugCategoryServer = 99;

// Door-command kinds.
inline constexpr int kDoorWaitOn = 0;
inline constexpr int kDoorWaitOff = 1;
inline constexpr int kDoorMessage = 2;
inline constexpr int kDoorQuestion = 3;

// The map link's packet handler (for lnkReceiveAndDispatch): 1, or 0 after a map transfer or
// a refused connection, which ends a wait on this link as failed.
int commHandleMapserverPacket(Packet* packet, int command, NetLink* link);

// Runs game commands until id 0. firstId -1 reads the first id from the packet. False when the
// loop stopped before id 0: an id without a handler, or a handler that read past the end.
bool commReceiveCommands(Packet* packet, int firstId);

// Installs the handler of a game command (ids 15 to 232; others are refused).
void commSetGameCmdHandler(int id, GameCmdHandler handler);
GameCmdHandler commGameCmdHandler(int id);

// ---- The packet trace: "packets.log" while the "packetlogging" setting is on

void commPacketTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void commSetPacketTrace(int value);
// Receives every trace line before it is written; null removes it.
void commSetPacketTraceCallback(void (*callback)(const char* line));

// ---- The chat server's commands, relayed by the map server

// "shardcomm " and the format, each %s an escaped argument in double quotes and each %d a
// number in double quotes, run as a console command (which forwards it to the map server).
void shardcommSend(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with a list of arguments after the request word, each quoted and escaped.
void shardcommSendWords(const char* word, const char* const* args, int count);

// ---- State the link's messages leave

bool commMapXferPending();
void commSetMapXferPending(bool pending);  // cleared by the reconnect after a transfer
bool commMapXferLoading();
// The door wait, and the processor-clock second it began.
bool commDoorWaiting(uint32_t* since);
const char* commDoorCommand();
float commServerTimeOffset();
// The arena refresh flag of SERVER_ARENA_UPDATE_TRAY_DISABLE: answers it and clears it.
bool commTakeArenaRefresh();
// The reason of the last refused connection; null when none was refused since the last call.
const char* commTakeConnectRefusal();

void commMapXferWait();
void commMapXfer(Packet* packet);
// Ends the program after the "ForciblyDisconnected" alert.
[[noreturn]] void commForcedLogout(Packet* packet);
// The alert's text: the message's reason read from the packet, inside "ForciblyDisconnected".
std::string commForcedLogoutText(Packet* packet);

// The ids of the console commands a server's door question may run: the door commands.
const int* commDoorCommandIds(int* count);

// ---- A character's record from a developer's map server

// The file name a developer's copy is saved under: the folder of the developer and the
// player's name, each reduced to letters, digits, '-', '_' and '.' ("unknown" when empty).
// False when the path does not fit.
bool commPackagedEntPath(const char* folder, const char* player, char* out, int size);
// Writes the record's lines to the file, leaving out the costume, influence, key bindings and
// the badges at 0; false when the file cannot be written.
bool commPackagedEntWrite(const char* text, const char* path);

// The module's state back to a fresh process (tests).
void commReceiveResetForTests();
