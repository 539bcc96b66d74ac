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
struct Boost;
struct Character;
struct Entity;
struct EvalContext;
struct Power;
struct RewardToken;

// An entity reference as the entity table names entities (0: none).
using CharEntityRef = uint64_t;

// The entity table, its references and the player data.
struct CharEntityLinks {
    Character* (*character)(Entity* e) = nullptr;  // neutral: none
    void (*setCharacter)(Entity* e, Character* c) = nullptr;
    bool (*isPlayer)(const Entity* e) = nullptr;  // of the player type; neutral: false
    CharEntityRef (*ownerRef)(const Entity* e) = nullptr;    // neutral: 0
    CharEntityRef (*creatorRef)(const Entity* e) = nullptr;  // neutral: 0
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
};

// Character rules installed by their own modules.
struct CharRuleLinks {
    // Sizes what follows from the level (the inspiration grid among it).
    void (*levelFinalize)(Character* c, bool grantAutoIssue) = nullptr;
    void (*grantAutoIssuePowers)(Character* c) = nullptr;
    // Recomputes the set-bonus grants of a power.
    void (*recalcSetBonuses)(Power* power) = nullptr;
    // The whole requires vocabulary, registered on a context.
    void (*registerRequiresOperators)(EvalContext* context) = nullptr;
    // Frees the item inventories and the auction inventory the character holds.
    void (*freeInventories)(Character* c) = nullptr;
    void (*destroyRewardToken)(RewardToken* token) = nullptr;  // neutral: the token is freed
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

// Walks up a chain of characters without looping: owner and creator links can form a cycle
// (bad server data), so a walk stops at a character it has seen or after this many steps.
inline constexpr int kCharChainMaxDepth = 16;
