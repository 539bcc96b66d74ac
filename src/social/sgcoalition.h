// The coalition menu of the supergroup window: muting the supergroup's own members towards the
// coalition, muting an ally's members, not sending to an ally and breaking an alliance; and the
// coalition invite of the target menus. Every change is a console line to the map server.
#pragma once

struct ContextMenu;

inline constexpr int kSgPermAlliance = 10;

// Built on first use, then opened at (x, y).
void coalitionMenuOpen(float x, float y);
ContextMenu* coalitionMenu();  // the built menu (made when missing)
// Whether the player may edit the coalition: a member whose rank grants "AllianceStr".
bool coalitionEditable();
// 0 hidden, 1 shown but unavailable, 3 available.
int coalitionCanInviteTarget(void* = nullptr);
void coalitionInviteTarget(void* = nullptr);
// The menus' actions (slot -1: the supergroup's own row).
void coalitionToggleMuteOwn(void* = nullptr);
void coalitionToggleMuteOthers(int slot);
void coalitionToggleNoSend(int slot);
void coalitionBreakAlliance(int slot);
void coalitionResetForTests();
