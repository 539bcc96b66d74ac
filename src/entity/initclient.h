// Entering the game: choosing a character on the character server or creating one there, the
// hand-off to a map server, the acknowledgement of the first full update and the start of play,
// the set-up of the local player entity, the reset of per-map client state, and the reconnect
// after the server moves the player to another map. Main thread only; the waits block the frame
// loop while the links pump the network.
#pragma once

#include <cstdint>

struct Entity;
struct Packet;

inline constexpr double kInitClientWaitSeconds = 90.0;  // character-server waits ("notimeout": none)
inline constexpr int kLoginStyleHero = 0;
inline constexpr int kLoginStyleVillain = 1;
inline constexpr int kLoginStyleRoreduzaro = 2;
inline constexpr int kCreationChoices = 6;
inline constexpr int kGameStateCreator = 4;  // back in the creator after a failed creation
inline constexpr int kConnectionInGame = 2;
inline constexpr int kLoadingDepthStartGame = 2;

// One choice of the creator: what the new character's player data says.
struct CreationChoice {
    int playerType;
    int roreduzaroProgress;
};
extern const CreationChoice kCreationChoiceTable[kCreationChoices];

// The state of entering the game.
struct GameStartState {
    bool newCharacterPending;
    bool characterReceived;      // the own player's first full update arrived
    bool receivedAcknowledged;   // CLIENTINP_RECEIVED_CHARACTER went out
    bool sendNewCharacter;       // the map connection carries the new character
    bool gameStarted;
    bool sceneReceived;          // the map link's scene arrived; cleared before a new request
    int loginStyle;              // kLoginStyle*
    int creationChoice;          // 0..5
};
const GameStartState* gameStartState();

// What entering the game needs of the subsystems above: the interface, its windows and
// dialogs, the front end, the costumes, the creator's character and the graphics frame. Each
// member does nothing (or answers the neutral value) until installed.
struct GameStartServices {
    void (*applyLoginStyle)(int style) = nullptr;  // the UI skin of the style
    void (*windowClose)(const char* name) = nullptr;
    void (*popHelpResetCurrent)() = nullptr;       // the pop-help entry shown: none
    void (*windowDrawOrderPrepare)() = nullptr;
    void (*costumePartCacheClear)() = nullptr;
    // The entity's default costume with the body type "male".
    void (*setDefaultCostume)(Entity* e) = nullptr;
    // The choices of the creator's character after the connection's 1-bit flag.
    void (*sendNewCharacter)(Packet* packet, Entity* e) = nullptr;
    // The modal one-button box with the text as given; neutral: a console line.
    void (*dialog)(const char* text) = nullptr;
    // A new character's entry failed: the creator's step is usable again; nameRefused when the
    // character server refused the name (the player stays to pick another).
    void (*creationFailed)(bool nameRefused) = nullptr;
    void (*loginScreen)() = nullptr;     // back to the login screen
    void (*loadScreenReset)() = nullptr;  // progress 0 of an expected 1,000,001
    void (*resetScene)() = nullptr;       // keeping the login background
    void (*clearToBlack)() = nullptr;
    // Per-map state of the interface: the lists of the previous map, the compass and map
    // destinations, the zone flag and the map flag.
    void (*hudResetMap)() = nullptr;
    void (*nameCacheClear)() = nullptr;
    void (*dialogsClear)() = nullptr;  // the queued dialogs of both classes
    void (*zoClearCache)() = nullptr;
    void (*debugPointsClear)() = nullptr;  // the map server's debug points of the map left
    void (*clearZoneLoadedIfNoZone)() = nullptr;
    // The five per-map values of the camera, interface and network after a map move.
    void (*clearMapMoveValues)() = nullptr;
    // The game starts: the player's options have arrived, so option revisions are brought up.
    void (*optionsKnown)() = nullptr;
};
// What a report of a missing member says is lost.
inline const char* standInLost(const GameStartServices*) { return "entering the game goes without it"; }
void gameStartSetServices(const GameStartServices& table);
const GameStartServices& gameStartServices();

// ---- Character server

// The login style of a character-list entry.
int initClientLoginStyle(int playerType, int roreduzaroProgress);
// Whether an entry cannot be entered: empty name, class or origin; "empty" never is.
bool initClientEntryIncomplete(int slot);
bool initClientChoosePlayer(int value);
bool initClientChoosePlayerAlt();
bool initClientConnectMap();
// The character-server waits: 90 seconds, none with "notimeout" (0).
double initClientWaitSeconds();
// What a failed creation shows for the character server's text: the overload box (the server's
// text), the duplicate-name box, or the server's text and a return to the login screen.
enum CreationFailure : int { kCreationFailOverload, kCreationFailDuplicateName, kCreationFailOther };
int initClientCreationFailure(const char* text);
// A character-server text as a dialog shows it: markup characters encoded, so that the
// server's words read as plain text.
void initClientPlainText(const char* text, char* out, int size);

// ---- The local player entity and the creator's choices

void initPlayerEntity();
void initClientSetNewCharacterPending();
void initClientSetCreationType(int choice);  // 0..5; others change nothing
inline void initClientSetCreationType0() { initClientSetCreationType(0); }
inline void initClientSetCreationType1() { initClientSetCreationType(1); }
inline void initClientSetCreationType2() { initClientSetCreationType(2); }
inline void initClientSetCreationType3() { initClientSetCreationType(3); }
inline void initClientSetCreationType4() { initClientSetCreationType(4); }
inline void initClientSetCreationType5() { initClientSetCreationType(5); }

// ---- Map server

// The own player's first full update has arrived (its reader calls this).
void initClientNoteCharacterReceived();
void initClientSendReceivedCharacter();
void clientStartGame();
void initClientResetMapState();
bool commCheckMapserverLink();

// Installs the map link's and the shell's game-start members. Once at start-up.
void initClientInstall();
void initClientResetForTests();
