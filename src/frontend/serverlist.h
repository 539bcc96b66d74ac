// The server list of login state 3, the join of the chosen server (the account server's play
// grant, then the character server), the queue text of state 5 and the visitor transfer of
// state 8. Main thread only.
#pragma once

#include <vector>

struct AuthServerEntry;

inline constexpr int kServerRowsVisible = 14;
inline constexpr int kServerRowPitch = 31;
inline constexpr int kServerListTop = 266;
inline constexpr int kServerListHeight = 434;
inline constexpr int kServerUserLimitDefault = 4500;
inline constexpr int kServerLightLoad = 250;
inline constexpr int kServerHeavyLoad = 1100;
inline constexpr float kServerConnectSeconds = 90.0f;
inline constexpr int kServerErrorSize = 1024;
inline constexpr int kServerDisplayNameMax = 254;
inline constexpr int kCurrentServerNameMax = 127;

// The chosen server's display name (the translation of its name key): the queue text, the
// character select and the slot cache use it; "" once the player leaves the server.
const char* loginServerDisplayName();
void loginSetServerDisplayName(const char* name);
int loginChosenServer();
// The name key of the server joined last (at most 127 characters).
const char* loginCurrentServerName();
void loginSetCurrentServerName(const char* name);

// The list's order: a maximum of 0 must already read 4500. Negative: a first.
int serverListCompare(const AuthServerEntry* a, const AuthServerEntry* b);
// A maximum of 0 becomes 4500, then the array is sorted in place.
void serverListSort(AuthServerEntry** servers, int count);

enum ServerRowState : int { kRowDown, kRowFull, kRowLight, kRowMedium, kRowHeavy, kRowFullDeveloper };
int serverRowState(const AuthServerEntry* server);
bool serverRowOpen(int state);

// Whether a row is listed at all under the training switch ("trainingroom"): normal servers
// hide while it is on, training servers show only then, other kinds always.
bool serverRowShown(const AuthServerEntry* server);

struct ServerRowPlace {
    int index;  // into the server array
    int y;      // the row's top
};
// The rows in drawing order: the server last played on first, then the sorted others; a
// row that is not shown takes no place.
std::vector<ServerRowPlace> serverListPlaces(float scroll);
// How far the list scrolls: (count - 14) x 31, 0 for 14 or fewer.
int serverListScrollRange(int count);

// Login state 3, every frame.
void serverListScreen();
// The join of server i: 4 on success, 0 on failure (error holds the text).
int loginConnectShard(int index, char* error, int size);
// After every join attempt: the failure's dialog and the reset, or the chosen server noted.
void loginAfterConnect(int result, int index, char* error, int size, const char* nameKey);
// State 5 (and until the queue's end is a second old).
void loginQueueText();
// State 8: the character server of the destination, then the map.
void loginVisitorTransfer();
// A complete transfer record waits.
bool loginVisitorTransferPending();
void serverListResetForTests();
