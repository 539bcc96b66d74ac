// The friend entries of the menus about another player: each a visibility answer for the menu
// (0 hidden, 3 shown) and an action, both on the player's current target. Local friends are the
// map server's ("friend", "unfriend"), global friends and ignores the chat service's ("gfriend",
// "gunfriend", "gunignore"); a name or handle travels as one quoted argument. An action that
// finds neither a name nor a handle reports "NoTargetError" and sends nothing.
#pragma once

// The menu callbacks (data unused).
int friendMenuCanAdd(void* data);
void friendMenuAdd(void* data);
int friendMenuCanRemove(void* data);
void friendMenuRemove(void* data);
int gfriendMenuCanAdd(void* data);
void gfriendMenuAdd(void* data);
int gfriendMenuCanRemove(void* data);
void gfriendMenuRemove(void* data);
int gignoreMenuCanRemove(void* data);
void gignoreMenuRemove(void* data);

// Whether the database id is one of the player's local friends.
bool friendIsLocal(int dbId);
// Whether the name (a handle with isHandle) is a global friend: the handle's friend, or a friend
// playing on this server under that character name.
bool gfriendKnown(const char* nameOrHandle, bool isHandle);
// The chat service's login and the player's own handle.
bool chatLoggedIn();
const char* chatOwnHandle();
