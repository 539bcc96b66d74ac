// What the character rules reach outside the modules that hold them: the entity records (the
// entity table, references, player data and trays, in this library), the character rules that
// are installed by their own modules, and the services of the subsystems above. One table per
// neighbour; each member left null, and every member before anything is installed, does
// nothing and answers the neutral value given with it. Installing copies the table; main
// thread only.
#pragma once

#include <cstdint>

struct AtlasTex;
struct BasePower;
struct Packet;
struct Boost;
struct Character;
struct Entity;
struct EvalContext;
struct Power;
struct RewardToken;

// An entity reference as the entity table names entities (0: none).
using CharEntityRef = uint64_t;

inline constexpr int kEntityKindCritter = 4;

// What the field words and the requires vocabulary read of an entity.
struct CharEntityFacts {
    int32_t kind;  // kEntityKindCritter for a critter
    int32_t levelingPactId;
    int32_t accessLevel;
    int32_t supergroupId;
    int32_t gender;     // 0 undefined, 1 neuter, 2 male, 3 female
    int32_t alignment;  // the entity's alignment code
    uint8_t hasCostume;
    int32_t costumeBodyType;  // of the entity's costume
    // The rank of the supergroup member record whose id is the entity's db id; -1 when the
    // entity has no supergroup record or is not in its member list.
    int32_t supergroupRank;
    uint8_t taskForceActive;
    float position[3];  // the translation of the entity's matrix
    RewardToken* const* supergroupTokens;  // the supergroup's token list (EArray), if any
};

// What they read of an entity's player data.
struct CharPlayerFacts {
    int32_t taskForceState;
    int32_t playerType;     // 0 hero, 1 villain
    int32_t playerSubType;  // 0 normal, 1 vestral, 2 rogue
    int32_t dizavozirnProgress;
    int32_t supergroupMode;
    uint8_t hasCostume;  // the costume in use
    int32_t costumeBodyType;
    uint32_t flags;  // bit 0x40: a free respecification
    // The badge states by badge index; the top bit of a state is the owned bit.
    const uint32_t* badgeStates;
    int32_t badgeStateCount;
    // The two reward-token lists (EArrays), searched in this order.
    RewardToken* const* tokenLists[2];
};

inline constexpr uint32_t kPlayerFlagFreeRespec = 0x40;
inline constexpr uint32_t kBadgeOwnedBit = 0x80000000u;

// One badge definition as the badge test reads it.
struct CharBadgeDef {
    const char* name;
    int32_t index;
    int32_t category;
    uint8_t doNotCount;
};

// The entity table, its references and the player data.
struct CharEntityLinks {
    Character* (*character)(Entity* e) = nullptr;  // neutral: none
    void (*setCharacter)(Entity* e, Character* c) = nullptr;
    bool (*isPlayer)(const Entity* e) = nullptr;  // of the player type; neutral: false
    CharEntityRef (*ownerRef)(const Entity* e) = nullptr;    // neutral: 0
    CharEntityRef (*creatorRef)(const Entity* e) = nullptr;  // neutral: 0
    // The entity's database and unique ids (players have a database id). Neutral: untouched.
    void (*entityIds)(const Entity* e, int* dbId, int* uniqueId) = nullptr;
    // The entity a reference names while its slot still holds it. Neutral: none.
    Entity* (*fromRef)(CharEntityRef ref) = nullptr;
    Entity* (*controlledPlayer)() = nullptr;  // neutral: none
    // The player data's primary and secondary power-set names. Neutral: none.
    const char* (*primarySetName)(Entity* e) = nullptr;
    const char* (*secondarySetName)(Entity* e) = nullptr;
    // The entity's power-customisation entry for a definition: its theme token (may be null or
    // empty) and its two tints. False, and nothing written, without an entry.
    bool (*powerCustomization)(Entity* e, const BasePower* power, const char** token,
                               uint8_t primary[4], uint8_t secondary[4]) = nullptr;
    // Trays of a build: every macro entry of the 90 main-tray slots and the 10 server-tray slots
    // kept, every other tray object in them deleted.
    void (*trayClearKeepingMacros)(Entity* e, int build) = nullptr;
    // A power entry put into the first free slot of the build's trays.
    void (*trayAddPower)(Entity* e, int build, int setIndex, int powerIndex, float scale,
                         const char* powerName, const char* setName,
                         const char* categoryName) = nullptr;
    // The entity's facts; false (and the record left zeroed) when nothing is known.
    bool (*entityFacts)(const Entity* e, CharEntityFacts* out) = nullptr;
    // The entity's player data's facts; false without player data.
    bool (*playerFacts)(const Entity* e, CharPlayerFacts* out) = nullptr;
    // The reference's text form (Part of the references module). Neutral: "".
    void (*refToString)(const Entity* e, char* out, int size) = nullptr;
    // The supergroup and task-force words, registered on a requires context.
    void (*registerGroupOperators)(EvalContext* context) = nullptr;
    // The reward token of that name on the entity's task-force record's architect table.
    bool (*architectTokenOwned)(const Entity* e, const char* name) = nullptr;
};

// Character rules installed by their own modules.
struct CharRuleLinks {
    // Sizes what follows from the level (the inspiration grid among it).
    void (*levelFinalize)(Character* c, bool grantAutoIssue) = nullptr;
    void (*grantAutoIssuePowers)(Character* c) = nullptr;
    // Recomputes the set-bonus grants of a power.
    void (*recalcSetBonuses)(Power* power) = nullptr;
    // A vocabulary for the slot-requirement evaluator in place of the requires vocabulary.
    void (*registerRequiresOperators)(EvalContext* context) = nullptr;
    // Whether buying the power again stays within its stacking caps. Neutral: false.
    bool (*canStackPower)(const Character* c, const BasePower* power) = nullptr;
    // Whether target is a friend of source. Neutral: false.
    bool (*targetIsFriend)(const Character* target, const Character* source) = nullptr;
};

// The subsystems above.
struct CharServices {
    // Graphics: the texture used when a power has no icon, and the atlas entry of a name.
    AtlasTex* (*defaultTexture)() = nullptr;  // neutral: none
    AtlasTex* (*atlasLoadTexture)(const char* name) = nullptr;  // neutral: none
    // HUD: the server tray's priority list. An entry {priority, set index, power index} is kept
    // sorted; removal takes the entry whose set and power indexes match.
    void (*trayAddServerPriorityPower)(Power* power) = nullptr;
    void (*trayRemoveServerPriorityPower)(int setIndex, int powerIndex) = nullptr;
    void (*trayRefreshServerTrayPowers)() = nullptr;
    // Economy: frees the display record an enhancement window made for a boost.
    void (*boostFreeDisplay)(Boost* boost) = nullptr;
    // Movement: the badge definitions (count and one by position) and the highest index.
    int (*badgeDefCount)() = nullptr;
    bool (*badgeDef)(int position, CharBadgeDef* out) = nullptr;
    int (*highestBadgeIndex)() = nullptr;  // neutral: -1
    // Connections: the architect-map flag, the character server's beta-shard flag and the
    // base-beta value of the player's full update.
    bool (*architectMap)() = nullptr;
    bool (*betaShard)() = nullptr;
    int (*betaBase)() = nullptr;
    // Costumes and NPC definitions: whether a critter definition of that name exists.
    bool (*critterDefExists)(const char* name) = nullptr;  // neutral: false
    // Character creation: the power-customisation screen's preview target. Neutral: none.
    Entity* (*customizationPreviewTarget)() = nullptr;
    // The power wire form: a power definition read for an entity. Neutral: reads nothing, none.
    const BasePower* (*basePowerReceive)(Packet* packet, Entity* e) = nullptr;
    // Shell: opens the combat numbers window when it is not open. Neutral: nothing.
    void (*openCombatNumbersWindow)() = nullptr;
};

void charSetEntityLinks(const CharEntityLinks& links);
void charSetRuleLinks(const CharRuleLinks& links);
void charSetServices(const CharServices& services);
const CharEntityLinks& charEntityLinks();
const CharRuleLinks& charRuleLinks();
const CharServices& charServices();

// ---- Through the entity links ----

// The entity's character; null for none.
Character* charEntCharacter(Entity* e);
bool charEntIsPlayer(const Entity* e);
// The entity's creator (owner), or null for none or a reference that no longer resolves.
Entity* charEntCreator(const Entity* e);
Entity* charEntOwner(const Entity* e);
// Whether the entity names an owner at all (resolving or not).
bool charEntHasOwner(const Entity* e);
// Whether c is the character of the controlled player's entity.
bool charIsControlledPlayer(const Character* c);
// The entity's facts (zeroed, rank -1, when unknown) and its player data's (false without).
CharEntityFacts charEntFacts(const Entity* e);
bool charPlayerFacts(const Entity* e, CharPlayerFacts* out);

// The badge definition's index for a name (case ignored), or -1; and the player's state word
// of a badge index, false when the player data holds none.
int charBadgeIndex(const char* name);
bool charBadgeState(const CharPlayerFacts& player, int index, uint32_t* out);

// Walks up a chain of characters without looping: owner and creator links can form a cycle
// (bad server data), so a walk stops at a character it has seen or after this many steps.
inline constexpr int kCharChainMaxDepth = 16;
