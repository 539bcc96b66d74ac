// The entity record and the 10,240-slot entity table: slot allocation, the map from the map
// server's ids, the database-id index, the NaN-refusing matrix and position setters and the
// costume-pointer setters. Main thread only.
#pragma once

#include <cstdint>

#include "entity/entref.h"
#include "entity/entseq.h"
#include "system/mathutil.h"
#include "system/quat.h"
#include "textparser/textparser.h"

struct Character;
struct Costume;
struct EntPlayer;
struct EntStrings;
struct Friend;
struct League;
struct LevelingPact;
struct MotionState;
struct NetFx;
struct NetFxTracker;
struct NpcCostumeParts;
struct PowerCustList;
struct PowerInfo;
struct Ragdoll;
struct SeqInst;
struct Supergroup;
struct SupergroupStats;
struct TaskForce;
struct Teamup;

inline constexpr int kEntTableSize = 10240;
inline constexpr int kEntMaxSlot = kEntTableSize - 1;  // slots and server ids run 1 .. 10,239
inline constexpr int kEntPoolChunk = 64;
inline constexpr int kEntNameSize = 128;
inline constexpr int kEntAuthNameSize = 32;
inline constexpr int kEntTriggeredMoveMax = 20;
inline constexpr int kEntSgNameSize = 64;
inline constexpr int kEntSgEmblemSize = 128;
inline constexpr int kEntPosHistory = 64;
inline constexpr int kEntStateWords = 28;  // a sequencer state set

// The 24-bit fixed-point form of a received coordinate 0.
inline constexpr int32_t kEntNetPosZero = 0x800000;

// Entity kinds, as the server sends them (packed 2 bits, may grow).
inline constexpr int kEntKindNone = 0;
inline constexpr int kEntKindPlayer = 2;
inline constexpr int kEntKindCharacter = 3;  // also carries a character
inline constexpr int kEntKindCritter = 4;
inline constexpr int kEntKindNoExtrapolate = 5;
inline constexpr int kEntKindByTypeName = 7;  // its sequencer comes from a type name

// Per-slot flags. Hidden: the shell's showcase hid it while it shows the player's copy.
inline constexpr int32_t kEntSlotHidden = 0x1;
inline constexpr int32_t kEntSlotSendOnOddSend = 0x4;

// entFlags bits.
inline constexpr uint32_t kEntFlagLoggingOut = 0x2;
inline constexpr uint32_t kEntFlagNoDraw = 0x4;
inline constexpr uint32_t kEntFlagContact = 0x8;
inline constexpr uint32_t kEntFlagAlwaysCon = 0x10;
inline constexpr uint32_t kEntFlagSeeThroughWalls = 0x20;
inline constexpr uint32_t kEntFlagPet1 = 0x80;
inline constexpr uint32_t kEntFlagPet2 = 0x100;
inline constexpr uint32_t kEntFlagPseudoNpc = 0x200;
inline constexpr uint32_t kEntFlagShowOnMap = 0x1000;
inline constexpr uint32_t kEntFlagSelectable = 0x2000;
inline constexpr uint32_t kEntFlagOwnCostume = 0x8000;

// deleteFlags bit 0: deleted by the server, faded and freed by the client walk.
inline constexpr int32_t kEntDeletedByServer = 0x1;

// fadeState values.
inline constexpr int32_t kEntFadeIn = 0;
inline constexpr int32_t kEntFadeOut = 1;
inline constexpr int32_t kEntFadeSettled = 2;

// Freshness groups: one lastPkt entry per group of update components. A component read from a
// packet older than its group's entry is read in full and dropped.
enum EntPktGroup : int {
    kEntPktStateMode,
    kEntPktSeqMove,
    kEntPktTriggeredMoves,
    kEntPktCostume,
    kEntPktXlucency,
    kEntPktPowerCust,
    kEntPktTitles,
    kEntPktCharStats,
    kEntPktTargets,
    kEntPktStatusEffects,
    kEntPktBuffs,
    kEntPktRareBlock,
    kEntPktLogout,
    kEntPktOtherSupergroup,
    kEntPktCreation,
    kEntPktSpare,
    kEntPktGroupCount,
};

// One queued triggered move; the client walk adds its own fields when it plays the move.
struct TriggeredMove {
    int32_t delay;
    int32_t targetServerId;
    int32_t move;
};

// One received position: server time in 1/3,000 s.
struct EntPosSample {
    Vec3 pos;
    Quat quat;
    uint32_t time;
    uint32_t spare;
};

struct Buff;

struct Entity {
    char* nameText;  // always this record's own name
    int32_t slot;
    uint8_t moveFlags;
    EntityRef erOwner;
    SeqInst* seq;
    EntAnimLists animLists;  // the animation list the server named and the AI list
    MotionState* motion;
    EntPlayer* pl;
    int32_t stateMode;
    Mat4 mat;
    // What every frame's interpolation and client walk touch, kept together.
    Quat drawQuat;
    int32_t posHistoryIdx;
    int32_t fadeState;
    uint8_t fadeByte;
    uint8_t localPreview;  // a preview made by a creation screen: moves of its own, not interpolated
    int32_t deleteFlags;
    float alpha;
    float currOpacity;
    Vec3 lastPos;  // client walk: the position at the end of the previous update
    float logoutTimer;
    Ragdoll* ragdoll;
    float ragdollTimer;
    uint32_t typeSeed;
    int32_t uniqueId;
    int32_t dbId;  // players only; 0 or less otherwise
    int32_t shellLocked;  // while set the interface refuses a menu switch from the game view
    EntityRef erCreator;
    int32_t sgMemberValue;
    int32_t levelingPactId;
    // The own player's account name. Never logged or written to a demo.
    char authName[kEntAuthNameSize];
    int32_t accessLevel;
    // 2 male, 3 female: the voice and the words sounds, emotes and names use.
    int32_t gender, nameGender;
    Supergroup* supergroup;
    SupergroupStats* sgStats;
    SupergroupStats** sgMemberList;  // EArray: the supergroup window's members (own player)
    Teamup* teamup;
    TaskForce* taskforce;
    League* league;
    LevelingPact* levelingPact;
    int32_t teamId, leagueId;  // 0: on no team, in no league
    float moveTimer;
    TriggeredMove triggeredMoves[kEntTriggeredMoveMax];
    int32_t triggeredMoveCount;
    Vec3 netPos;
    int32_t netPosRaw[3];
    NetFx* netFx;
    int32_t netFxCount, netFxMax;
    int32_t npcIndex, npcVariant;
    char* displayName;
    Friend* friends;  // players: the friends the server sent
    int32_t* ragdollBones;
    Costume* costume;  // in use; owned only when it is ownedCostume
    PowerCustList* powerCust;
    Character* pchar;
    EntStrings* strings;
    PowerInfo* powerInfo;
    int32_t titleBits1, titleBits2;
    char* petName;
    int32_t petValue;
    char* petText;
    int32_t petFlag;
    // 0 or more decides whether the entity shows as a pet (its low byte); -1 leaves it to the
    // pet tests.
    int32_t petDisplay;
    int32_t baseObjectId;
    Costume* ownedCostume;
    PowerCustList* ownedPowerCust;
    NpcCostumeParts* npcCostumeParts;
    void* ownedAppearance;  // the fourth owned appearance record, freed with the others
    uint32_t allyMask;
    int32_t allyMode, allyExtra;
    Quat netQuat;
    int32_t serverId;  // -1 after a delete
    Vec3 ragdollOffset;
    int32_t curMove;
    uint16_t curMoveBits;
    int32_t taskforceValue, taskforceActive, taskforceValue2, taskforceValue3;
    int32_t supergroupId;  // 0: in no supergroup
    int32_t rankBonus;
    char* rankName;
    char* classDisplayName;
    char* debugName1;
    char* debugName2;
    float fadeLevel;
    int32_t pvpTimestamp, pvpValue;
    int32_t randomNumber;
    uint32_t lastPkt[kEntPktGroupCount];
    uint32_t oriPkt[3];
    uint32_t posBitPkt[24];
    ParseRecvSlot* fullPktIds;
    ParseRecvSlot* statsPktIds;
    char sgName[kEntSgNameSize];
    char sgEmblem[kEntSgEmblemSize];
    uint32_t sgColor1, sgColor2;
    void** powerRecords;  // EArray
    const void* objectDef;  // the persistent NPC definition named at creation
    int32_t createAuto;
    char name[kEntNameSize];
    uint32_t entFlags;
    uint8_t selectionBarred;  // never picked or tab-targeted, whatever the server's flags say
    Buff** buffs;  // EArray: the status effects on it, in the server's order; owned by the HUD
    // The status-effect component's 10-bit value.
    int32_t statusValue;
    Vec3 lastVel;
    float stepScale;  // the movement step's length in ticks; 0 counts as a full tick
    float ragdollBlendTotal;  // seconds; ragdollTimer is what is left of it
    void* collGroup;  // the private collision group of a door or library piece
    const char* dynLib;  // the world-library piece it wears by name (string cache), or null
    uint8_t collActive;
    int32_t physicsActor;
    Vec3 lastLightPos;
    // The server's two sticky state sets, each ORed into the sequencer while present.
    uint32_t stickyState[2][kEntStateWords];
    uint8_t stickyPresent[2];
    // The sequencer drive: the move in effect and its hand bits.
    int32_t appliedMove;
    uint16_t appliedMoveBits;
    uint8_t newMove;
    // Network effects: the trackers (count: one past the last in use) and the destroys that
    // came before their effects.
    NetFxTracker* fxTrackers;
    int32_t fxTrackerCount, fxTrackerMax;
    NetFx* pendingDestroys;
    int32_t pendingDestroyCount, pendingDestroyMax;
    // The position history: a ring of the last samples, posHistoryIdx the newest.
    EntPosSample posHistory[kEntPosHistory];
};

// One slot's kind and flags, cleared when the slot is taken.
struct EntSlotType {
    int32_t kind;
    int32_t slotFlags;
};

// The table. Scans of live entities run 1 .. entitiesMax - 1.
extern uint8_t entInUse[kEntTableSize];
extern Entity* entities[kEntTableSize];
extern EntSlotType entTypes[kEntTableSize];
extern int32_t entitiesMax;
extern Entity* entFromServerId[kEntTableSize];

inline bool entSlotInUse(int slot) {
    return slot > 0 && slot < kEntTableSize && (entInUse[slot] & 1);
}
inline bool entServerIdValid(int64_t serverId) { return serverId >= 1 && serverId <= kEntMaxSlot; }
inline int entKind(const Entity* e) {
    return e && e->slot > 0 && e->slot < kEntTableSize ? entTypes[e->slot].kind : kEntKindNone;
}

// The lowest free slot's entity, cleared, with its motion state; null when all are in use.
Entity* entAlloc();
// Releases what the entity owns in common code and frees its slot; -1.
int entFreeCommon(Entity* e);

void entTrackDbId(Entity* e);
void entUntrackDbId(Entity* e);
Entity* entFromDbId(int dbId);
// Empties the db-id index (the table is kept).
void entClearDbIds();

// The setters refuse (false, nothing changed) a NaN anywhere in what they are given.
bool entSetPos(Entity* e, const Vec3 pos);
bool entSetPosInstantly(Entity* e, const Vec3 pos);
bool entSetMat(Entity* e, const Mat3 mat);
bool entUpdateMat(Entity* e, const Mat4 mat);
bool entSetMatChecked(Entity* e, const Mat4 mat);

// Replaces the sequencer; the old one is freed through the animation services.
void entSetSeq(Entity* e, SeqInst* seq);
// Alignment code of a player entity; 5 without player data.
int entGetAlignment(const Entity* e);

// Costume pointers: the one in use, the one the entity owns, and the own-costume flag.
struct EntSavedCostume {
    Costume* costume;
    Costume* ownedCostume;
    int bits;  // 1: the own-costume flag was set; 2: an owned costume existed
};
void entSetCostume(Entity* e, Costume* costume);
void entSetCostumeShared(Entity* e, Costume* costume);
void entSetCostumeFromEnt(Entity* e, const Entity* source);
Costume* entMakeCostumeOwned(Entity* e);
void entTakeCostume(Entity* e, Costume* costume);
void entDropCostume(Entity* e);
void entSaveCostume(Entity* e, EntSavedCostume* saved);
void entRestoreCostume(Entity* e, const EntSavedCostume* saved);
Costume* entGetCostume(const Entity* e);

bool entWithinDistance(const Vec3 a, const Vec3 b, float distance);
void entStripAngleBrackets(char* text);

// The 9-bit sine codes of the initial received orientation, decoded back.
void entInitialNetQuat(Quat out);

// Frees every entity, the scratch entity and the indexes: a fresh process (tests).
void entResetForTests();
