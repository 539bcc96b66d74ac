// The own player's full update: everything about the controlled player that other players never
// see (server state, the whole character, trays, strings, pop-up help, windows, reward lists,
// appearance, chat, key bindings, options, friends), read into the entity, its player data and
// its character; and the new character's choices sent to the server.
#pragma once

#include <cstdint>

struct Entity;
struct Packet;

inline constexpr int kPlayerFullServerValues = 5;

// The combat monitor list the player chose: up to 10 attribute descriptions with their order.
inline constexpr int kCombatMonitorCount = 10;
struct CombatMonitorStat {
    int32_t iKey;    // description key; 0 for an empty entry
    int32_t iOrder;  // the entry's setting, 4 bits
};
// Each entry: an optional key (packed 8) and an optional order (4 bits).
void receiveCombatMonitorStats(CombatMonitorStat* stats, Packet* packet);
inline constexpr int kPlayerFullWindows = 128;
inline constexpr int kPlayerFullUiValues = 8;
inline constexpr int kPlayerFullNameMax = 32;
inline constexpr int kPlayerFullSetNameMax = 128;
inline constexpr int kPlayerFullCommentMax = 128;
inline constexpr int kPlayerFullAccountBits = 1024;

// The subsystems above that take part. A wire reader left null reads nothing (the update
// cannot be read in step until it is installed); every other member left null does nothing.
struct EntPlayerFullServices {
    // ---- Wire readers: each reads its whole block.
    void (*trayReceive)(Packet* packet, Entity* e) = nullptr;
    void (*trayModeReceive)(Packet* packet, Entity* e) = nullptr;
    // One window record; keep is false for an id outside 0..127 (read and dropped).
    void (*windowReceive)(Packet* packet, int id, bool keep) = nullptr;
    void (*chatSettingsReceive)(Packet* packet, Entity* e) = nullptr;
    void (*titlesReceive)(Packet* packet, Entity* e) = nullptr;
    void (*descriptionReceive)(Packet* packet, Entity* e) = nullptr;
    // The key profile record, made current by its name.
    void (*keyProfileReceive)(Packet* packet, Entity* e) = nullptr;
    void (*optionsReceive)(Packet* packet) = nullptr;
    void (*friendsReceive)(Packet* packet, Entity* e) = nullptr;

    // ---- Writers of the new character.
    void (*traySend)(Packet* packet, Entity* e) = nullptr;
    void (*costumeSend)(Packet* packet, Entity* e) = nullptr;
    void (*powerCustSend)(Packet* packet, Entity* e) = nullptr;
    void (*markNewCharacter)(Packet* packet) = nullptr;

    // ---- What the update hands on.
    // Base code: the third, fourth (base beta) and fifth server-state values.
    void (*baseValues)(int third, int betaBase, int fifth) = nullptr;
    void (*windowInitAll)() = nullptr;
    // The player data's custom window colours apply to every window.
    void (*windowColours)(Entity* e) = nullptr;
    void (*teamUiFlag)(int on) = nullptr;
    void (*inspirationRows)(int rows) = nullptr;
    // A character without saved options: options 3, 1, 2, 16 and 22 from these (option 16 is
    // whether the class is the mastermind class), the changed ones sent back unless the options
    // screen is open, then the local settings files read unless local files are disabled.
    void (*defaultOptions)(int option3, float option1, float option2, bool mastermind) = nullptr;
    // The eight interface values (kept only when the first is not 0).
    void (*uiValues)(const int values[kPlayerFullUiValues]) = nullptr;
    void (*cameraValues)(int first, int second) = nullptr;
    void (*namePrompt)() = nullptr;
    void (*petListRefresh)() = nullptr;
    void (*configExecute)() = nullptr;
};
void entPlayerFullSetServices(const EntPlayerFullServices& services);
const EntPlayerFullServices& entPlayerFullServices();

// Reads the block into e (the controlled entity, or the scratch entity).
void entReceivePlayerFull(Packet* packet, Entity* e);
// The choices of a character made in the creation screens.
void entSendNewCharacter(Packet* packet, Entity* e);
// The send flag of an edited costume: set when the costume editor is left, cleared once a
// costume send has carried the entity's costume. One entity is edited at a time.
void entMarkCostumeChanged(const Entity* e);
bool entCostumeChanged(const Entity* e);

// The five server-state values last read, and the combat monitor list.
int entPlayerFullServerValue(int index);
CombatMonitorStat* entPlayerCombatMonitor();

// The tray mode the update last carried (the first tray's bit always set).
int entPlayerFullTrayMode();

// Installs entReceivePlayerFull into the entity update's hooks, and the readers of titles,
// description texts, options and the tray mode the connections hold where none is installed.
void entPlayerFullInstall();
