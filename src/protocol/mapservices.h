// What the map link reaches in the subsystems above it: entities, player movement, the world,
// the loading screen, the front end, the interface, the economy, the developer tools and the
// chat client. Each owner fills in its members once at start-up (main thread); a member left
// null, and every member before anything is installed, does nothing and answers the neutral
// value, so the link and its tests run without them. Installing copies the table and keeps the
// members already installed that the new table leaves null.
#pragma once

#include <cstdint>

struct Packet;
struct ControlStateChange;

// Dialog kinds of the dialog queue.
inline constexpr int kMapDialogYesNo = 0;
inline constexpr int kMapDialogOk = 1;
inline constexpr int kMapDialogOneButton = 2;
inline constexpr int kMapDialogTwoButtons = 3;    // the captions button and secondButton
inline constexpr int kMapDialogTextEntry = 7;     // OK takes the shared entry field's text
inline constexpr int kMapDialogAcceptCancel = 10; // the captions given, else "AcceptString"/"CancelString"
// Kept when the dialog queue is cleared for a map change (class 0).
inline constexpr int kMapDialogFlagKeep = 1;
// The button shows the remaining whole seconds plus one and cannot be pressed before the
// timer has run out; without it a "TimeRemaining" line counts down and the time-out runs.
inline constexpr int kMapDialogFlagNag = 4;
inline constexpr int kMapDialogFlagRequest = 8;   // the style of the power-request box
inline constexpr int kMapDialogChecksMax = 2;

// A check box of a dialog: it toggles the flag, or the option of that id when the flag is null;
// onChange runs after every change.
struct MapDialogCheck {
    const char* caption;  // message key
    int* flag;
    int optionId;
    void (*onChange)();
};

struct MapDialog {
    int kind;                 // kMapDialog*
    const char* text;         // shown as given (already translated)
    const char* button;       // kMapDialogOneButton, kinds 3 and 10: the (first) button's message key
    void (*onYes)();          // yes, OK, accept or the first button
    int flags;                // kMapDialogFlag*
    const char* secondButton = nullptr;  // kinds 3 and 10: the second button's message key
    void (*onNo)() = nullptr;            // no, cancel or the second button
    // Runs when the timer passes 0 (without kMapDialogFlagNag); null runs onNo.
    void (*onTimeout)() = nullptr;
    float timerSeconds = 0;   // 0: no timer
    float width = 0;          // 0: the queue's own width
    MapDialogCheck checks[kMapDialogChecksMax] = {};
    int checkCount = 0;
};

struct MapLinkServices {
    // ---- Entities
    // Reads the entity update of SERVER_UPDATE (full: SERVER_ALLENTS); false when it could not,
    // and the game commands behind it are then not read.
    bool (*receiveEntities)(Packet* packet, bool full) = nullptr;
    // CLIENT_CONNECT's new-character part: whether one is pending, and its data (the writer
    // makes the packet reliable and clears its flag).
    bool (*newCharacterPending)() = nullptr;
    void (*sendNewCharacter)(Packet* packet) = nullptr;
    bool (*gameStarted)() = nullptr;
    void (*setSceneReceived)(bool received) = nullptr;
    // The player entity's quit target (0 the desktop, 1 the login screen, 2 character select);
    // -1 without a player entity.
    int (*playerQuitTarget)() = nullptr;
    // The controlled player's name; null without a player.
    const char* (*playerName)() = nullptr;
    void (*doorExit)() = nullptr;  // ends a door animation without a packet

    // ---- Player movement
    // A change the input message sent for the first time; null after the last of a message.
    void (*noteSent)(ControlStateChange* change) = nullptr;
    // The position-update id last received from the server; whether a server position still
    // waits to be applied.
    int (*serverPositionId)() = nullptr;
    bool (*serverPositionPending)() = nullptr;
    void (*clearServerPositionId)() = nullptr;
    // The current target: true with its map-server id when it is an entity; otherwise *id is
    // the remembered target id (0 when none).
    bool (*currentTarget)(int* id) = nullptr;
    void (*setControlSuspended)(bool suspended) = nullptr;
    // The player now controls the entity of that map-server id (the packet goes along).
    void (*controlEntity)(int serverId, Packet* packet, bool takesInput) = nullptr;
    // Control returns to the player's own entity (also when the link is reset).
    void (*controlOwnEntity)() = nullptr;

    // ---- World
    void (*receiveGroups)(Packet* packet) = nullptr;
    void (*receiveDynamicDefs)(Packet* packet) = nullptr;

    // ---- Loading screen and textures
    void (*loadUpdate)(const char* text) = nullptr;
    // Progress back to 0 of 1,000,001, the background names freed and none selected.
    void (*loadScreenReset)() = nullptr;
    void (*mapLoadBegin)() = nullptr;   // wakes the texture loader for a new map
    // Preloads what the scene needs and waits for the loaders; then the map load is over.
    void (*mapLoadFinish)() = nullptr;
    void (*flushBackgroundLoads)() = nullptr;
    void (*cutsceneClear)() = nullptr;

    // ---- Front end, interface and widgets
    void (*quitToLogin)() = nullptr;
    // Shows a message on the login screen after a refused connection; unset: a console line.
    void (*loginMessage)(const char* text) = nullptr;
    void (*dialogQueue)(const MapDialog* dialog) = nullptr;
    void (*menuClear)() = nullptr;  // no current menu and no pending switch
    // The link went into the game (the game start after a map's first full update): the shell
    // leaves the front end's menus, or the none of a map transfer, for the game view.
    void (*gameEntered)() = nullptr;
    void (*windowCloseAll)() = nullptr;
    void (*respecClear)() = nullptr;
    void (*arenaClearState)() = nullptr;

    // ---- Developer tools
    void (*editServerReplied)() = nullptr;
    void (*debugMenuLoad)(Packet* packet) = nullptr;
    void (*serverPerfReceive)(Packet* packet) = nullptr;
    void (*serverPerfClear)() = nullptr;
    void (*serverDebugCmd)(Packet* packet) = nullptr;

    // ---- Chat client
    bool (*chatConnected)() = nullptr;
    // The chat server's message, split and unescaped; false when it could not be parsed.
    bool (*chatReceive)(char** tokens, int count) = nullptr;
};

void commSetMapServices(const MapLinkServices& table);
const MapLinkServices& commMapServices();
void commResetMapServices();
