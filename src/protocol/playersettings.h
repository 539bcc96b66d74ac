// The player's interface settings as the map server keeps them with the character: the options
// table, list dividers, the key profile, titles, description texts and tray modes. The readers
// run inside the player's own full update (the entity subsystem calls them at their places);
// every change goes back as a client command.
#pragma once

#include <cstdint>

struct KeyBindStore;
struct Packet;

inline constexpr int kUserOptionCount = 113;  // ids 1 to 113, in this order on the wire
inline constexpr int kDividerCount = 8;
inline constexpr int kDividerBits = 9;
inline constexpr int kKeyProfileSlots = 256;
inline constexpr int kKeyProfileNameMax = 31;
inline constexpr uint32_t kKeyWordKeyMask = 0xFF;
inline constexpr uint32_t kKeyWordSecondMask = 0xF00;  // the second binding of the key
inline constexpr int kTrayModeFirst = 1;   // always set
inline constexpr int kTrayModeSecond = 2;
inline constexpr int kTrayModeThird = 4;

// One option of the front end's table. A bit count below 0 marks a float option.
struct UserOption {
    int id;
    const char* name;
    int value;
    float floatValue;
    int bitCount;
    int locked = 0;            // setters and the options file leave the value alone
    void* mirror = nullptr;    // an int (integer rows) or float (float rows) the setters update too
    int pending = 0;           // a change that could not be sent yet
};

inline constexpr int kShortTitleSize = 10;
inline constexpr int kTitleSize = 32;
inline constexpr int kLongTitleSize = 128;
inline constexpr int kDescriptionSize = 1024;
inline constexpr int kDescriptionSecondSize = 128;

// The player's titles as the server sends them.
struct PlayerTitles {
    int flags;
    char shortTitle[kShortTitleSize];
    char title1[kTitleSize];
    char title2[kTitleSize];
    uint32_t colour1, colour2;
    uint32_t badge;  // the badge whose title goes with the name; 0 none
    char longTitle[kLongTitleSize];
};

struct PlayerDescription {
    char text[kDescriptionSize];
    char second[kDescriptionSecondSize];
};

// ---- Readers of the player's full update. A reader that cannot know the layout (no options
// table) stops the packet rather than misread what follows.

void receiveOptions(Packet* packet);
void receiveDividers(Packet* packet);
// Fills the 256 slots of the player's stored bindings.
void receiveKeyProfile(Packet* packet, KeyBindStore* store);
void receiveTitles(Packet* packet, PlayerTitles* titles);
void receivePlayerDesc(Packet* packet, PlayerDescription* desc);
// kTrayModeFirst plus the second and third trays' bits.
void receiveTrayMode(Packet* packet, int* trayMode);

void playerSettingsInstallHandlers();

// ---- Client commands

// The whole options table. From anything but a check box, nothing is sent while there is no
// map server (demo playback); nothing either without an options table.
void uiNet_sendOptions(bool fromCheckBox);
void uiNet_sendDividers(const int positions[kDividerCount]);
void uiNet_sendKeybindClear(const char* profile, int code, int modifier);
void uiNet_sendKeyprofile(const char* profile);
void uiNet_sendTitles(int first, int second, int third, uint32_t colour1, uint32_t colour2);
void uiNet_sendPlayerdesc(const char* description, const char* second);
void uiNet_sendInsptrayMode(uint32_t mode);
void uiNet_sendTrayMode(int trayMode);
void uiNet_sendDockMode(uint32_t mode);
void uiNet_sendChatDivider(float position);
