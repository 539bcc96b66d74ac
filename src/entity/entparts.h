// Pieces of the entity and character library that the update reader, the entity records and
// the create block call, each built and installed by the module that owns it: the appearance,
// position, rare-block and own-player readers of the entity update, the power, inventory and
// description blocks of the characters, the records of trays, groups and power information,
// the classes, and the team, supergroup and league readers. A member left null does nothing
// and answers the neutral value given with it; a wire reader left null reads nothing, so an
// update that carries its block cannot be read in step until it is installed.
#pragma once

struct BasePower;
struct Character;
struct CharacterClass;
struct Entity;
struct League;
struct Packet;
struct ParseTableRow;
struct PowerCustList;
struct PowerInfo;
struct Supergroup;
struct SupergroupStats;
struct TaskForce;
struct Teamup;
struct Tray;

struct EntPartHooks {
    // ---- Components of one entity's update
    void (*receivePosUpdate)(Packet* packet, Entity* e, bool oddSendUpdate) = nullptr;
    void (*receiveNetFx)(Packet* packet, Entity* e) = nullptr;
    // True when a costume kind was present. Neutral: false.
    bool (*receiveCostume)(Packet* packet, Entity* e, bool older) = nullptr;
    void (*receivePowerCust)(Packet* packet, Entity* e, bool older) = nullptr;
    // Reads the ragdoll codes, or skips them for an entity without a sequencer.
    void (*receiveRagdoll)(Packet* packet, Entity* e) = nullptr;
    // The rare block's readers, task-force parameters first when isControlled; older is the
    // rare-block group's test, taken once before the block. The logout and other-supergroup
    // readers keep their own freshness entries.
    void (*receiveRareBlock)(Packet* packet, Entity* e, bool older, bool isControlled) = nullptr;

    // ---- Blocks of the update that concern the own player
    void (*receivePlayerFull)(Packet* packet, Entity* e) = nullptr;
    void (*receivePowerInfoUpdate)(Entity* e, Packet* packet) = nullptr;
    void (*receivePowerModeUpdate)(Entity* e, Packet* packet) = nullptr;
    void (*receiveInventionUpdate)(Packet* packet, Entity* e) = nullptr;
    void (*receiveAttribDescription)(Entity* e, Packet* packet) = nullptr;
    void (*receiveInventorySizes)(Packet* packet, Character* c) = nullptr;
    void (*receiveTeamList)(Packet* packet, Entity* e) = nullptr;
    void (*receiveSuperStats)(Packet* packet, Entity* e) = nullptr;
    void (*receiveLeague)(Packet* packet, Entity* e) = nullptr;

    // ---- Characters and powers
    // A power definition named on the wire; null for an unknown one. e may be null.
    const BasePower* (*basePowerReceive)(Packet* packet, Entity* e) = nullptr;
    // A character's allegiance passes to another entity's character (gang cleared), when it has
    // one; the preview's camera entity takes the player's.
    void (*copyAllegiance)(Entity* to, const Entity* from) = nullptr;
    bool (*isDead)(const Entity* e) = nullptr;  // no hit points left; neutral: alive

    // ---- Records created and freed with the entity
    Tray* (*trayCreate)() = nullptr;
    void (*trayDestroy)(Tray* tray) = nullptr;
    void (*supergroupDestroy)(Supergroup* sg) = nullptr;
    void (*teamupDestroy)(Teamup* team) = nullptr;
    TaskForce* (*taskforceCreate)() = nullptr;
    void (*taskforceDestroy)(TaskForce* taskforce) = nullptr;
    void (*leagueDestroy)(League* league) = nullptr;
    PowerInfo* (*powerInfoCreate)() = nullptr;
    void (*powerInfoDestroy)(PowerInfo* info) = nullptr;
    PowerCustList* (*powerCustListCreate)() = nullptr;
    void (*powerCustListDestroy)(PowerCustList* list) = nullptr;
    // The world-object clean-up of an entity whose sequencer came from the world.
    void (*worldEntityFreed)(Entity* e) = nullptr;

    // ---- The per-frame walk
    // The selection and visibility rule: switches fadeState between fading in and out.
    void (*applyVisibility)(Entity* e) = nullptr;
    bool (*visionPhasesMatch)(const Entity* a, const Entity* b) = nullptr;  // neutral: they match
    bool (*onTeamOf)(const Entity* member, const Entity* e) = nullptr;  // neutral: not on it
    void (*seqDebugOverlay)(Entity* e) = nullptr;
    void (*powerInfoTick)(PowerInfo* info, float seconds) = nullptr;  // recharge countdown

    // ---- Definitions
    // The villain definitions were (re)loaded: whatever names them is checked again.
    void (*villainDefsLoaded)() = nullptr;
};

void entSetPartHooks(const EntPartHooks& hooks);
const EntPartHooks& entParts();
