// Costume slots: the client's checks before a switch between the player's saved costumes, and
// the local effect of one. The console commands forward the switch to the map server on success.
#pragma once

struct Entity;

inline constexpr int kCostumeSlotMax = 10;  // slots 0 .. 9
inline constexpr int kCostumeChangeWaitSeconds = 30;
inline constexpr int kCostumeChatType = 15;
inline constexpr int kCostumeNoWaitAccessLevel = 9;
inline constexpr int kGenderMale = 2;
inline constexpr int kGenderFemale = 3;

// 1 when switched (also when the slot is already current), 0 when refused.
int costume_ChangeSlot(Entity* e, int slot);
// The same checks for the emote variant, which the map server carries out: on success only
// the time is recorded.
int costume_CheckSlotChange(Entity* e, int slot);
