// Chat tab and channel commands: creating, closing, selecting, toggling and cycling tabs,
// copying and clearing them, the tab context menu, the checks before a channel create or join,
// and the chat handle dialogs. Refusals are error lines; nothing changes when one is refused.
#pragma once

struct ChatFilter;

inline constexpr int kChatChannelNameMax = 21;
inline constexpr int kChatTabsMax = 20;  // the settings record's tab slots

// A missing tab means the current tab; the password is sent as "0" when there is none.
void chatChannelJoinChecked(ChatFilter* tab, const char* name, const char* word, const char* password);
// The checks alone; true (with the reason shown) when refused, else the name waits in the
// current tab for the join.
bool chatChannelNameRefused(const char* name);
// The model's channels follow the chat server's list (joined, reserved, gone), tabs waiting for
// a channel by name take it, and the settings are sent.
void chatChannelsSyncFromServer();
void chatChannelJoin(const char* name);
void chatChannelLeave(const char* name);

void chatTabCreate(int window, int pane, const char* name);
void chatTabClose(const char* name);
void chatTabToggle();
void chatTabSelect(const char* name);
void chatTabCycle(int window, bool backward);
void chatTabCycleGlobal(bool backward);
// The console's step: window -1 cycles over all windows; direction below 0 backward.
void chatTabStep(int window, int direction);
void chatCopyTabToClipboard(const char* name);
void chatTabMenuRun(int action);  // a ChatTabMenuAction on the menu's tab
// The tab leaves its pane and goes; with leaveSoleChannels the channels only it shows are left.
void chatTabRemove(ChatFilter* tab, bool leaveSoleChannels);
void chatTabClearLines(ChatFilter* tab);

void chatHandleChangeAgainDialog(const char* handle);
void chatHandleChangeDialog();  // the chat handle dialog's "ChangeChatHandle": a new handle asked for
void chatHandleChangedDialog();
