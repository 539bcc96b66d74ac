// The editing model behind the chat tab options window: the tab being edited, its name box, the
// channel entries with their shown and default flags, the channels chosen to be left, and the
// apply and cancel that write the result back. At most one tab is edited at a time.
#pragma once

#include <vector>

struct ChatChannel;
struct ChatFilter;
struct ChatSystemChannel;
struct ChatWindow;
struct UIEdit;

inline constexpr int kChatOptionsWindowId = 9;
inline constexpr int kChatTabOptionSystem = 1;
inline constexpr int kChatTabOptionUser = 2;

struct ChatTabOptionEntry {
    int kind = kChatTabOptionSystem;
    const ChatSystemChannel* row = nullptr;
    ChatChannel* channel = nullptr;
    bool shown = false;
    bool isDefault = false;
    bool windowFlag = false;  // the options window's own
};

void chatTabOptionsOpen(ChatWindow* target, ChatFilter* tab);
void chatTabOptionsBuildEntries();
const std::vector<ChatTabOptionEntry*>& chatTabOptionsEntries();
void chatTabOptionsSetDefault(ChatTabOptionEntry* entry);
void chatTabOptionsAutoDefault();
ChatTabOptionEntry* chatTabOptionsFirstDefaultCandidate();
ChatTabOptionEntry* chatTabOptionsDefault();
void chatTabOptionsAddChannelEntry(ChatChannel* channel);
void chatTabOptionsForgetChannel(ChatChannel* channel);
// Puts a joined channel on the leave list (or takes it off again).
void chatTabOptionsSetLeave(ChatChannel* channel, bool leave);
// The joined channels chosen to be left when the edit is applied.
const std::vector<ChatChannel*>& chatTabOptionsLeaveList();
bool chatTabOptionsCanAddChannel();
int chatTabOptionsNameState();  // 0 usable, 1 empty, 2 another tab's name
UIEdit* chatTabOptionsNameBox();
void chatTabOptionsClose(bool apply);
ChatFilter* chatTabOptionsEditedTab();
