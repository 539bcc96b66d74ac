// The user options: the static table of 113 rows that the whole client reads, its setters and
// the pending flag of changes made while nothing may be sent, the console's by-name operations
// and the options file in the settings folder. Main thread only.
#pragma once

#include "protocol/playersettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Ids the front end itself names (the table is in id order, row n holds id n).
inline constexpr int kOptionIdMouseSpeed = 1;
inline constexpr int kOptionIdSpeedTurn = 2;
inline constexpr int kOptionIdMouseInvert = 3;
inline constexpr int kOptionIdShowPets = 16;
inline constexpr int kOptionIdShowSalvage = 17;
inline constexpr int kOptionIdWebHideFriends = 22;
inline constexpr int kOptionIdEnableChatLog = 24;
inline constexpr int kOptionIdEnableClickToMove = 27;
inline constexpr int kOptionIdChatDisablePetSay = 33;
inline constexpr int kOptionIdChatEnablePetTeamSay = 34;
inline constexpr int kOptionIdMapOptions = 70;
inline constexpr int kOptionIdBuffSettings = 71;
inline constexpr int kOptionIdChatBubbleColor1 = 72;
inline constexpr int kOptionIdChatBubbleColor2 = 73;
inline constexpr int kOptionIdMapOptions2 = 106;
inline constexpr int kOptionIdCursorScale = 113;

inline constexpr int kOptionFloatBits = -1;       // the width of a float row
inline constexpr int kOptionHexBits = 32;         // rows written in hexadecimal in the file
inline constexpr int kOptionLookupSlots = 128;
inline constexpr uint32_t kMapOptionsResetValue = 0xFFFFFEFFu;  // every zone-map bit but bit 8
inline constexpr int kOptionsLineMax = 1000;      // characters of a file line, as the reader takes them
inline constexpr int kOptionTextMax = 1000;       // "option_set" words
inline constexpr char kOptionsFileName[] = "options.txt";
inline constexpr char kMastermindClassName[] = "Class_Mastermind";
inline constexpr int kOptionChatInfo = 3;         // confirmations
inline constexpr int kOptionChatError = 15;       // refusals and failures

// ---- Look-ups (each builds the id look-up first)

void optionsInit();
UserOption* optionFind(int id);
int optionGet(int id);      // 0 for an unknown id
float optionGetf(int id);   // 0.0 for an unknown id
// Bit n of the 64 zone-map bits (MapOptions, then MapOptions2), masked (nonzero when set);
// 0 past bit 63.
uint32_t optionGetBit(int n);
// Unlocked rows from id 113 down: by name or by its translation, ASCII case ignored.
UserOption* optionFindByName(const char* name);
// Whether the row is one of the unnamed reserved rows (never shown, listed, saved or found).
bool optionReserved(const UserOption* row);

// ---- Setters

// Stores the value (masked to the row's width) unless locked; then sends the whole table when
// send is true or the row is pending, except while the game state is 3, when the row is left
// pending instead.
void optionSetValue(UserOption* row, int value, bool send);
void optionSet(int id, int value, bool send);
// Float rows: a value that is not finite is refused. Never pending.
void optionSetf(int id, float value, bool send);
void optionToggle(int id, bool send);
void optionSetBit(int n, bool on);
void mapOptionsReset();
// A character whose server data carries no options: "ShowPets" by the class, "WebHideFriends"
// on (both unsent), then the player's own files unless the client runs in safe mode.
void optionsSetNewCharacterDefaults(bool mastermind);
// What the full update hands over for such a character, then the defaults above.
void optionsNewCharacter(int mouseInvert, float mouseSpeed, float speedTurn, bool mastermind);

// The pet-say mode: 0 when "ChatDisablePetSay" is set, else 2 with "ChatEnablePetTeamSay",
// else 1; recomputed by the loader.
int optionPetSayMode();
void optionRecomputePetSayMode();

// The options window's working copies of the buff settings, for buff windows 0 to 2: settings
// 0 and 2, and the stacking choice (1 with setting 3, else 2 with setting 4, else 0).
struct OptionBuffCopies {
    int setting0[3];
    int setting2[3];
    int stacking[3];
};
const OptionBuffCopies& optionBuffCopies();

// ---- Console and file

void optionToggleByName(const char* name);
void optionSetByName(const char* name, const char* text);
void optionList();
// The options file: null for "options.txt" in the settings folder, else a bare file name in
// that folder. "" for a name that is no bare file name, or without a settings folder.
std::string optionsFilePath(const char* name);
// The file's text as optionsSave writes it.
std::string optionsFileText();
// Applies a file's text line by line as optionsLoad does (messages included); the lines applied.
int optionsApplyText(const char* text, size_t size);
// Replaces the file whole (a crash leaves the old or the new one): "UnableOptionSave" on
// failure, else "OptionsSaved" with the path.
bool optionsSave(const char* name);
// A missing default file is silent; a missing named one gives "DidNotLoadOptions". A file read
// ends by sending every value, even in game state 3.
bool optionsLoad(const char* name);

// The front end's installs of the options into the tables of the subsystems below.
void optionsInstall();

// The table back to its initial values, the look-up kept.
void optionsResetForTests();
