// The chat layout record the server keeps with the character: which tabs sit in which window and
// pane, what each shows, the user channels with their colours, the selections and dividers. It
// is rebuilt from the live model before every send and the model from it on receipt and on
// loading "chat.txt". Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct Entity;
struct Packet;

inline constexpr int kChatSettingsWindows = 5;
inline constexpr int kChatSettingsTabs = 20;
inline constexpr int kChatSettingsChannels = 15;
inline constexpr int kChatSettingsTabName = 18;      // characters kept of a tab name
inline constexpr int kChatSettingsChannelName = 25;  // of a channel name
inline constexpr int kChatSettingsFileLines = 41;

// Flags of the record.
inline constexpr uint32_t kChatSettingsValid = 1;
inline constexpr uint32_t kChatSettingsWindowShift = 2;  // bits 2 to 4: the current tab's window
inline constexpr uint32_t kChatSettingsWindowBits = 7u << kChatSettingsWindowShift;
inline constexpr uint32_t kChatSettingsCombatUpgrade = 32;
inline constexpr uint32_t kChatSettingsBottomPane = 64;
inline constexpr uint32_t kChatSettingsArchitectUpgrade = 128;
inline constexpr uint32_t kChatSettingsLeagueUpgrade = 256;
inline constexpr uint32_t kChatSettingsLfgUpgrade = 512;
inline constexpr uint32_t kChatSettingsTeamUiNoticed = 1024;

struct ChatWindowSettings {
    uint32_t tabMask;
    uint32_t topSelected;
    uint32_t bottomSelected;
    float divider;
};

struct ChatTabSettings {
    char name[24];
    uint32_t typeMask[2];  // low word first
    uint32_t userChannelMask;
    int32_t pane;  // 1 top, 2 bottom
    int32_t defaultValue;
    int32_t defaultKind;
};

struct ChatChannelSettings {
    char name[28];
    int32_t reserved;
    uint32_t colour, colour2;
};

struct ChatSettings {
    ChatWindowSettings windows[kChatSettingsWindows];
    ChatTabSettings tabs[kChatSettingsTabs];
    ChatChannelSettings channels[kChatSettingsChannels];
    uint32_t flags;
    int32_t hiddenPrimary;
    int32_t currentChannel;
};

// What the record needs of the windows, options and characters it may not reach (each does
// nothing, or answers 0, until installed).
struct ChatSettingsHooks {
    int (*hiddenPrimary)() = nullptr;  // the chat window's hidden text height
    void (*setHiddenPrimary)(int amount) = nullptr;
    void (*optionSet)(const char* name, int value) = nullptr;  // saved
    bool (*isMastermind)() = nullptr;  // the player's class is the pet commander's
};
void chatSetSettingsHooks(const ChatSettingsHooks& hooks);
const ChatSettingsHooks& chatSettingsHooks();

// The player's record, the input channel type that travels with it, and the current input user
// channel's name.
ChatSettings& chatSettings();
int chatInputChannelType();
void chatSetInputChannelType(int type);
const std::string& chatInputChannelName();
void chatSetInputChannelName(const char* name);  // at most 21 characters kept

void chatSettingsDefaults(ChatSettings* record);
// The upgrades the record's flags do not name yet, each once.
void chatSettingsUpgrade(ChatSettings* record);

// The wire form after the command id (the help bit first only in what the server sends).
void chatSettingsWrite(Packet* packet, const ChatSettings& record, int inputChannelType);
// False when the packet ended or broke before the last field; the record is then untouched.
bool chatSettingsRead(Packet* packet, bool withHelpBit, ChatSettings* record, int* inputChannelType,
                      bool* helpTab);

void chatSettingsFromUI();
void chatSettingsApply(bool keepPending);
// The full update's record: read, translated, applied, sent back when it asks for it. A short
// or broken record changes nothing.
void chatSettingsReceive(Packet* packet, Entity* player);
void chatSettingsSendToServer();  // client command 39
void chatSendSelectedTabs();      // client command 40
void chatSendChannel(int type, const char* name);  // client command 38
void chatTabsSwitchSideEvents(bool toHero);

// "chat.txt": a null name is the default file in the player's folder. Loading reads into a
// scratch record and takes it over only after all 41 lines; a save replaces the file whole.
bool chatSaveSettings(const char* path);
bool chatLoadSettings(const char* path);
std::string chatSettingsDefaultPath();
// The file's text of a record, and the record a text gives (false: "InvalidChatFile").
std::string chatSettingsToText(const ChatSettings& record);
bool chatSettingsFromText(const char* text, ChatSettings* record);

void chatSettingsReset();
