// The chat tab options window (window 9): the name field, the tab's shown channels and the
// available ones, moving entries between the two, the default channel, and creating, joining
// and leaving user channels. The editing itself is the tab options model. Main thread only.
#pragma once

#include <string>

struct ChatFilter;
struct ChatWindow;

int chatOptionsWindow();
// The name field's text cleaned: only blank, ' - . ? and ASCII letters and digits stay, no two
// blanks in a row, and blanks alone are empty.
std::string chatOptionsCleanName(const char* text);
// Every highlighted entry of one list moves to the other.
void chatOptionsMoveHighlighted(bool fromShown);
// The window's two list buttons ("AddChannelToTab", "RemoveChannelFromTab").
void chatOptionsAddHighlighted();
void chatOptionsRemoveHighlighted();
void chatOptionsNameFromFirst();
// A joined channel on the leave list of that name comes back as a shown entry.
bool chatOptionsRestoreChannel(const char* name);
// The create and join dialogs' OK.
void chatOptionsChannelNamed(const char* name, bool create);
// "LeaveChatChannelButton": the highlighted user channel.
void chatOptionsLeaveHighlighted();
// "chatoptions": the options of the tab selected in the window.
void chatOptionsOpenForWindow(int index);
// The window's close button applies a usable edit.
void chatOptionsCloseClicked();
