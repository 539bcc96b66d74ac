// The client of the global chat service, whose messages the map server relays as text lines:
// the table of message names with their argument limits, their handlers, the status and
// channel-status vocabularies, and what the client keeps about its chat connection (handle,
// channels and their members, invitations). The global friends and the ignore list of the
// handle belong to the friends window, which the friend and ignore messages reach through the
// hooks below.
//
// The channel lists are kept here until the chat windows own them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kChatMessageRows = 44;
inline constexpr int kChatTableSlots = 100;
inline constexpr int kChatHandleMax = 127;
inline constexpr int kChatChannelRetryMax = 20;  // the channel name kept for the dialog's answer
inline constexpr int kChatFriendWords = 7;

// Member mode bits from the server's mode letters.
inline constexpr int kChatModeJoin = 1;      // "j"
inline constexpr int kChatModeSilenced = 2;  // no "s"
inline constexpr int kChatModeOperator = 4;  // "o"
inline constexpr int kChatModeAdmin = 8;     // "a"

// Chat message types of the chat windows.
inline constexpr int kChatTypeInfo = 3;
inline constexpr int kChatTypePrivate = 7;
inline constexpr int kChatTypeAdmin = 14;
inline constexpr int kChatTypeSystem = 15;
inline constexpr int kChatTypeConsole = 16;

struct ChatMember {
    std::string handle;
    int number;
    int modes;
};

struct ChatClientChannel {
    std::string name;
    bool reserved;     // reserved, not joined
    bool ownMember;    // the player's membership is known
    int modes;         // the player's modes in it
    std::vector<ChatMember> members;
};

// What the console commands read of a global friend.
struct ChatFriendInfo {
    const char* handle;
    const char* name;     // the character's, while playing
    const char* mapName;
    int status;           // 0 offline, 1 online, 2 playing
};

struct ChatClientState {
    bool connected;
    bool loginReplay;
    std::string handle;  // the player's own
    std::string shard;
    bool mayRename;
    bool friendsHidden, tellsHidden;
    std::vector<std::string> invitations;  // oldest first
    std::string friendRequest;
    std::string replyTarget;  // "@" and the handle of the last private message
    std::string retryChannel; // for the join-again and create-again dialogs
    std::vector<ChatClientChannel> channels;
};

// The message table; installs the receiver into the map link.
void chatClientInit();
// One relayed message, word 0 its name; false when refused.
bool chatReceiveMessage(char** words, int count);
// Before inviting into a channel: false, with the reason shown, when it cannot be done.
bool chatChannelCheckInvite(const char* channel);

// The chat windows' own rule for an invitation (room left, rights), installed by them; unset:
// the player's operator or administrator mode in this client's channel record. The friends
// window's global lists: emptied at each login, changed by the friend and ignore messages (the
// texts as the service sent them, within their limits), read by the console commands; unset:
// nothing is kept and no friend is found.
struct ChatClientHooks {
    bool (*mayInvite)(const char* channel) = nullptr;
    void (*globalListsClear)() = nullptr;
    void (*friendStatus)(const char* handle, const char* number, const char* status, const char* shard) = nullptr;
    bool (*friendRemove)(const char* handle) = nullptr;  // false: no such friend
    void (*handleRenamed)(const char* from, const char* to) = nullptr;
    void (*ignoreSet)(const char* handle, int id) = nullptr;
    void (*ignoreRemove)(const char* handle) = nullptr;
    bool (*friendAt)(int index, ChatFriendInfo* out) = nullptr;  // false past the last
};
void chatClientSetHooks(const ChatClientHooks& hooks);
const ChatClientHooks& chatClientHooks();
// "change_handle" with the player's character name.
void chatUseCharacterNameAsHandle();
// The mode bits of the server's mode letters.
int chatParseModes(const char* letters);
// The member icon of those mode bits; null for none.
const char* chatMemberIcon(int modes);

const ChatClientState* chatClientState();
void chatClientResetForTests();
