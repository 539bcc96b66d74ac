// Costume keys: the unlocked keys of the player (table 0) and of the alternate controlled entity
// (table 1), and the keys message of the player's costume data. Main thread only.
#pragma once

struct BasePowerSet;
struct Entity;
struct Packet;

inline constexpr int kCostumeKeyTables = 2;

void costume_AddKey(const char* key, int selector);
void costume_RemoveKey(const char* key, int selector);
void costume_ClearKeys(int selector);
// True in NPC editing mode and for a null key; false while the table does not exist.
bool costume_HasUnlockedKey(const char* key, int selector);
// Every non-null key of the list (an EArray) present; an empty list is unlocked.
bool costume_IsKeyUnlocked(const char* const* keys, int selector);
bool costume_IsKeyLocked(const char* const* keys, int selector);
// The table selector callers pass: whether an alternate entity is active.
int costume_KeySelector();

void costume_AddKeysFromPower(const Entity* e, const BasePowerSet* set, int selector);
void costume_RemoveKeysFromPower(const Entity* e, const BasePowerSet* set, int selector);
void costume_AddKeysFromPowers(const Entity* e, int selector);
void costume_RemoveKeysFromPowers(const Entity* e, int selector);

// Reads the keys message; applied only to an entity with player data, and only when it was
// read whole (a message that ends early leaves both tables as they were). False then.
bool costume_ReceiveKeys(Entity* e, Packet* packet);
// The counterpart (the server's writer), for the tests and the fuzz seeds.
void costume_SendKeys(Packet* packet, const char* const* player, const char* const* alternate);

// Both tables destroyed (tests).
void costume_ResetKeysForTests();
