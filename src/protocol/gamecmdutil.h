// What the game-command handlers of the map link share: queueing a dialog, translating a key
// the server sent, the values pasted into the console lines their answers send, and the
// bounds of entity indices.
#pragma once

#include <cstdint>
#include <string>

struct MapDialog;
struct Packet;

inline constexpr int kEntityIndexMax = 10239;  // indices 1 to this; others mean no entity

void gcmdQueueDialog(const MapDialog& dialog);
// The check boxes of dialogs that toggle options: the options go to the server.
void gcmdSendOptions();

// The message of a key from the server, formatted without arguments: a message that declares
// parameters takes none from the caller, so a key chosen by the server cannot make the
// formatter read arguments that were never passed.
std::string gcmdTranslateKey(const char* key);

// A value for a console line that names it in double quotes: without the characters that
// would end the quoted word or the line ('"', line feed, carriage return).
std::string gcmdQuotedArg(const char* value);

// Sends a console line for the map server as CLIENTINP_SVRCMD. The answers to offers and
// prompts go this way rather than through the command parser, so nothing in a relayed name
// ("$$", a quote) can run a command of the client's own.
void gcmdSendServerLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The handler cannot read the rest of its command (the subsystem that reads its part is not
// there): the loop stops at it, logged, instead of misreading every command after it.
void gcmdStopReading(Packet* packet, const char* what);

inline bool gcmdEntityIndexValid(int index) { return index >= 1 && index <= kEntityIndexMax; }

// A copy of a received text that outlives the next read of the packet.
std::string gcmdGetString(Packet* packet);
