// The map server's commands that fill lists and panels: the friends list, e-mail, the
// information window, looking-for-group search results, the kiosk browser text, the flashback
// and task-force panels of the contact window, pets and the arena pet picker, base interaction,
// base-edit mode and raid state.
//
// The friend entries live in the player's record (the entity subsystem passes them); the
// information statistics, the flashback list, the arena pet lists and the HUD's raid and trial
// values are kept here until their windows own them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Packet;

inline constexpr int kFriendNameSize = 32;
inline constexpr int kFriendMapNameSize = 256;
inline constexpr int kInfoStatCount = 28;
inline constexpr int kCombatStatCount = 10;
inline constexpr int kInfoLabelSize = 32;
inline constexpr int kLfgNameSize = 32;
inline constexpr int kLfgCommentSize = 128;
inline constexpr int kLfgMapNameSize = 32;
inline constexpr int kPetSelectionFlags = 3;
inline constexpr int kWindowCompose = 15;
inline constexpr int kWindowBrowser = 25;
inline constexpr int kWindowSearch = 26;
inline constexpr int kWindowArenaGladiator = 59;
inline constexpr int kWindowBaseStorage = 71;
inline constexpr int kWindowRecipe = 81;
inline constexpr int kBaseInteractStore = 13;  // inactive: the store window closes

struct FriendEntry {
    int dbId;
    int online;
    int mapId;                // while online
    uint32_t packetId;        // of the packet that last set the entry
    char name[kFriendNameSize];
    char mapName[kFriendMapNameSize];
    const char* origin;       // string cache
    const char* className;    // string cache
};

// The player's friends, as the player's record holds them.
struct FriendList {
    std::vector<FriendEntry> entries;
    int count;
};

// One looking-for-group search result, in wire order.
struct LfgResult {
    char name[kLfgNameSize];
    int lfgStatus, valueB, teamSize, valueD, valueE, leagueSize, valueG, valueH;
    int classIndex, originIndex, level;
    uint32_t valueJ;
    int valueK, valueL, valueM, valueN, valueO, valueP;
    char comment[kLfgCommentSize];
    char mapName[kLfgMapNameSize];
};

struct FlashbackEntry {
    std::string key;    // the story arc's identifier
    int a, b, c;
    std::string title;
    int d, level, side;
    float g;
    int completed;
};

struct ArenaPet {
    std::string name;
    int cost;
    int petId;
    int selected[kPetSelectionFlags];  // list 1 only
};

void socialCmdsInstallHandlers();

// SERVER_SEND_FRIENDS's body; the player's full update calls it too. A null list (no player
// entity) reads everything and stores nothing.
void receiveFriends(Packet* packet, FriendList* list);

// What the handlers left for the windows.
const int* infoAlignmentStats();  // kInfoStatCount values
int incarnateTrialStatus();
int raidState();
const std::vector<FlashbackEntry>& flashbackList();
bool flashbackListPresent();  // a list came
const std::vector<ArenaPet>& arenaPetList(int which);  // 1 the choosable pets, 2 the chosen
int arenaPetPickerState();  // 0 closed, 1 open, 2 close asked for
void arenaPetPickerSetState(int state);

// The character server's answers for the interface: a web authorisation's key text (first) or
// response handed to the browser, and the name check of character creation, which turns
// unavailable when it was waiting and the flag is 0, and otherwise takes the state sent.
inline constexpr int kNameCheckWaiting = 2;
inline constexpr int kNameCheckUnavailable = 4;
void uiDbWebAuthReply(bool keyText, int requestId, const char* text);
void uiDbNameCheckResult(int flag, int state);

void socialCmdsResetForTests();
