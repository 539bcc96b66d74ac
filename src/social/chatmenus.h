// The chat context menus: the menus of the links in chat lines (a player name, a global handle
// with the channel it spoke in, a channel name), the input channel label's channel menu and
// each chat window's own menu. Built once, at the first chat-window frame with a player. A
// foreign name, handle or channel reaches a console line only as one quoted argument, and the
// chat input only with "$$" broken apart. Main thread only.
#pragma once

#include <string>

struct ChatWindow;
struct ContextMenu;

// The link commands: "link_interact" (the name), "link_interact_global" (the quoted handle and
// the channel, "0" for none), "link_channel" (the channel name in two parts).
void textLinkInteract(const char* text);
void textLinkInteractGlobal(const char* text);
void textLinkChannel(const char* first, const char* rest);

void chatMenusBuild();
ContextMenu* chatPlayerMenu();
ContextMenu* chatGlobalMenu();
ContextMenu* chatChannelLinkMenu();
ContextMenu* chatInputChannelMenu();
ContextMenu* chatWindowMenu(int index);  // the window's own menu, its data the window

// What the menus are about: the name, handle or channel.
const std::string& chatMenuSubject();
// Whether the player may operate the channel: their membership has the operator or the
// administrator bit.
bool chatMayOperate(const char* channel);

// "chatoptions": the window's menu at the attach point beside its child buttons.
void chatWindowMenuOpen(int index);
void chatMenusResetForTests();
