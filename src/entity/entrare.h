// The rare block of an entity update: the readers of what changes seldom (the controlled
// player's task force, allegiance, PvP, flags, name, pets, away message, another player's
// supergroup, the leveling pact and the logout countdown), in wire order. Each reads its whole
// block; older is the rare-block group's test, the supergroup and logout readers keep their
// own.
#pragma once

struct Entity;
struct Packet;

inline constexpr int kRareCombatModShift = 8;
inline constexpr int kRareSgNameKept = 63;

void entReceiveRareBlock(Packet* packet, Entity* e, bool older, bool isControlled);

void entReceiveTaskforceParameters(Packet* packet, Entity* e, bool older);
void entReceiveTaskforceChallenges(Packet* packet, Entity* e, bool older);
// The allegiance and gang; the PvP switch, state, value and second bit.
void entReceiveAllyID(Packet* packet, Entity* e, bool older);
void entReceivePvP(Packet* packet, Entity* e, bool older);
void entReceivePlayerType(Packet* packet, Entity* e, bool older, bool isControlled);
void entReceivePetInfo(Packet* packet, Entity* e, bool older);
void entReceiveOtherSupergroupInfo(Packet* packet, Entity* e);
void entReceiveLevelingpactInfo(Packet* packet, Entity* e, bool older);
void entReceiveLogoutUpdate(Packet* packet, Entity* e);

// The interface skin the player type last chose (0 hero, 1 villain, 2 the tutorial's).
int entRareUiSkin();
void entRareResetForTests();
