// The four appearance components of the entity update: the costume (player costume slots and
// the costume-change emote, an owned costume, an NPC look, a sequencer by entity type), the
// power customisation, the network-effect requests and the ragdoll. Each reads its whole block;
// an older one is read into the scratch costume or list and not applied.
#pragma once

#include <cstdint>

struct Costume;
struct Entity;
struct NetFx;
struct Packet;
struct PowerCustList;

inline constexpr int kCostumeKindPlayer = 1;
inline constexpr int kCostumeKindOwned = 2;
inline constexpr int kCostumeKindNpc = 3;
inline constexpr int kCostumeKindEntType = 4;
inline constexpr int kPowerCustKindPlayer = 1;
inline constexpr int kPowerCustKindOwned = 2;
// The change target of a pending costume; slot n is n + 1, and this bit adds the supergroup's.
inline constexpr int kCostumeChangePending = 1000;
inline constexpr int kCostumeChangeSupergroup = 0x100;
inline constexpr uint32_t kCostumeChangeStartSeconds = 10;
inline constexpr uint32_t kCostumeChangeEndSeconds = 15;
inline constexpr float kRagdollBlendOutSeconds = 0.8f;
inline constexpr int kRagdollCodeBits = 10;   // a code of the ragdoll component
inline constexpr int kRagdollCountBits = 5;  // its bone count

// True when a costume kind was present.
bool entReceiveCostume(Packet* packet, Entity* e, bool older);
// Always true.
bool entReceivePowerCust(Packet* packet, Entity* e, bool older);
void entReceiveNetFx(Packet* packet, Entity* e);
// The request's console line when the effect debug display follows the entity.
void entLookPrintNetFx(const Entity* e, const NetFx& fx);
// For an entity with a sequencer: true when bones were received.
bool entGetRagdoll(Packet* packet, Entity* e);
// The same block read and dropped.
void entSkipRagdoll(Packet* packet);

// A ragdoll as a demo recorded it, applied the same way.
struct EntRagdollRecord {
    int boneCount;
    uint32_t absTime;
    uint32_t interpTime;
    const int32_t* codes;  // boneCount x 3
};
void entApplyRagdollRecord(Entity* e, const EntRagdollRecord* record);

// Whether the entity is the controlled one in one of the costume-editing screens.
bool entIsEditingCostume(const Entity* e);

// The records older components are read into (valid until the next such read).
Costume* entScratchCostume();
PowerCustList* entScratchPowerCust();
// Frees the scratch records (tests).
void entLookRecvResetForTests();
