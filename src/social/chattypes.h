// The chat vocabulary: what each chat type means (label, channel letter, send prefix, speech),
// the selectable system channels offered to tabs, the colour table, and the tag runs that turn a
// type or a channel into colours.
#pragma once

#include <cstdint>

struct ChatChannel;

// Chat types are fixed by the server protocol; a line carries one, a tab's mask selects them.
inline constexpr int kChatTypeCount = 64;
enum ChatTypeId : int {
    kChatCombat = 1,
    kChatDamage = 2,
    kChatSystem = 3,
    kChatNpc = 4,
    kChatPet = 6,
    kChatPrivate = 7,
    kChatTeam = 8,
    kChatSuperGroup = 9,
    kChatLocal = 10,
    kChatBroadcast = 11,
    kChatRequest = 12,
    kChatFriend = 13,
    kChatAdmin = 14,
    kChatError = 15,
    kChatSystemPlain = 16,
    kChatEmote = 17,
    kChatPrivateCurrentTab = 20,
    kChatActiveTabChannel = 21,  // an input channel, not a line type
    kChatHelp = 26,
    kChatUserChannelInput = 35,  // an input channel, not a line type
    kChatLevelingPact = 46,
    kChatLeague = 49,
    kChatPrivateOther = 52,
    kChatUserChannelFirst = 59,  // a user channel's lines use 59 + its settings slot
};
inline constexpr int kChatUserChannelColourRows = 5;  // types 59 .. 63

// A tab's type mask: bit n of the 64 bits (low word first) shows type n. Types outside 0..63
// (a user channel in settings slot 5 or above gives 64 and more) are never in a mask.
bool chatTypeMaskHas(const uint32_t mask[2], int type);
void chatTypeMaskSet(uint32_t mask[2], int type, bool on);

bool chatIsSpeechType(int type);
// The message key of the label put in front of a line of the type, or null.
const char* chatTypeLabelKey(int type);
// The translated label, or "" for a type without one.
const char* chatTypeLabel(int type);
// The letter "chat_set" accepts for the type, or 0.
char chatTypeLetter(int type);
// The command text typed input is sent with on the type, or null.
const char* chatTypeSendPrefix(int type);

inline constexpr int kChatSystemChannelCount = 40;
inline constexpr int kChatSystemChannelMaxMembers = 8;
struct ChatSystemChannel {
    const char* key;  // message key of the channel's name
    int type;         // the representative type (what a default channel sends on)
    bool sendable;    // may be a tab's default channel
    int memberCount;
    int members[kChatSystemChannelMaxMembers];
};
// In the order they are offered.
extern const ChatSystemChannel chatSystemChannels[kChatSystemChannelCount];
const ChatSystemChannel* chatSystemChannelByKey(const char* key);  // case-insensitive

inline constexpr int kChatTypeColorRowCount = 59;
struct ChatTypeColors {
    int type;
    uint32_t colour, colour2, hover, select, selectBg, linkSelect, linkSelectBg;
};
extern const ChatTypeColors chatTypeColors[kChatTypeColorRowCount];
// The row of the type (searched row by row), or null.
const ChatTypeColors* chatTypeColorRow(int type);

// 0.3 R + 0.59 G + 0.11 B of an RGBA colour.
float chatBrightness(uint32_t rgba);
// Appends the colour tags of a line to the EString *out, then the type's translated label. With
// all five colours 0 the type's row gives them (and the two select backgrounds).
void chatColorPrefix(char** out, int type, uint32_t colour, uint32_t colour2, uint32_t hover,
                     uint32_t select, uint32_t linkSelect);
// {colour2, colour, colour, colour2} of the joined channel whose type (59 + slot) it is, else of
// the type's row; out is left as it is when neither exists.
void chatChannelColorForType(uint32_t out[4], int type);
// The channel's colour and colour2 from the row of type 59 + (name hash mod 5).
void chatChannelDefaultColors(ChatChannel* channel);
