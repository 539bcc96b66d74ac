// What the entity and character subsystems reach in the subsystems above them, one table per
// neighbour. Each owner installs its table once at start-up (main thread); a member it leaves
// null, and every member before anything is installed, does nothing and answers the neutral
// value given with it. Installing copies the table.
//
// Members that read a block of the entity update must read all of it: the update has no
// lengths, so a reader that reads less or more puts everything after it out of step.
#pragma once

#include <cstdint>

#include "entity/entref.h"
#include "system/mathutil.h"

struct BasePower;
struct BasePowerSet;
struct BasicTexture;
struct Costume;
struct EntCollHit;
struct Entity;
struct Packet;
struct PowerCategory;
struct SeqCostumePartFx;
struct SeqCostumeScales;
struct SeqInst;

// Costumes and NPC definitions.
struct EntCostumeServices {
    int (*bodyPartCount)() = nullptr;  // neutral: 0
    Costume* (*create)(int partCount) = nullptr;  // neutral: null, no costume
    Costume* (*clone)(const Costume* costume) = nullptr;  // neutral: null
    void (*destroy)(Costume* costume) = nullptr;  // clears its fields and frees it
    void (*apply)(Entity* e) = nullptr;           // the entity's costume to its sequencer
    // The costume geometry data's two shield offsets of a geometry; zero when it gives none.
    void (*geoShieldOffsets)(Vec3 out[2], const char* geometryName) = nullptr;
    // Whether a villain definition of that name is loaded (the powers that create entities
    // name them). Neutral: false.
    bool (*villainDefExists)(const char* name) = nullptr;
    // Gives the entity the body of that entity type (the preview's camera entity starts "male").
    void (*changeBodyType)(Entity* e, const char* entTypeName) = nullptr;
    // Whether the body part's costume FX stay across a change of sequencer (DontClear).
    // Neutral: no part's.
    bool (*partFxKept)(int part) = nullptr;
    // The costume keys: the all-keys mode (every key counts) and whether the entity has the key
    // unlocked. Neutral: off, none.
    bool (*allKeys)() = nullptr;
    bool (*keyUnlocked)(const Entity* e, const char* key) = nullptr;
};

// World model and collision.
struct EntWorldServices {
    void (*groupDynReceive)(Packet* packet) = nullptr;  // the dynamic world-object block
    // A ray from start to end against the world; on a hit the hit triangle's texture and the
    // group it belongs to. Neutral: no hit.
    bool (*groundRay)(const Vec3 start, const Vec3 end, BasicTexture** tex, const void** group) = nullptr;
    const void* (*groupParent)(const void* group) = nullptr;  // null at the outermost
    BasicTexture* (*groupSwapTexture)(const void* group, BasicTexture* tex) = nullptr;
    // A segment (radius 0) or swept sphere against the world grid. Neutral: no hit.
    bool (*collide)(const Vec3 start, const Vec3 end, float radius, uint32_t flags, EntCollHit* hit) = nullptr;
    float (*ceilingHeight)() = nullptr;  // neutral: none (no ceiling)
    float (*floorHeight)() = nullptr;    // neutral: none
    float (*libraryPieceRadius)(const Entity* e) = nullptr;  // neutral: 0, none
    // Private collision groups of doors and library pieces, tagged with the server id.
    void* (*createCollisionGroup)(const char* geometry, const void* libraryPiece, const float mat[4][3],
                                  int serverId) = nullptr;
    void (*setGroupEnabled)(void* group, bool enabled) = nullptr;  // the group and its children
    // Out of the grid, its "GEO_Collision" definition and the group freed, the grid's change
    // counter advanced.
    void (*freeCollisionGroup)(void* group) = nullptr;
    bool (*collisionReloading)() = nullptr;
};

// Player movement and physics.
struct EntMovementServices {
    // The controlled entity: the override, else the player entity, else the alternate one.
    // Neutral: the own player entity the entity update created.
    Entity* (*playerPtr)() = nullptr;
    // The own entity of a create block becomes the player entity; null forgets it.
    void (*setPlayerEntity)(Entity* e) = nullptr;
    // A full update: the controlled-entity pointer in use and the per-map pointers cleared.
    void (*clearControlled)() = nullptr;
    // Control back to the player (null) or to an entity.
    void (*setControlledEnt)(Entity* e) = nullptr;
    // The controlled entity was placed at once: its last-known position.
    void (*setLastKnownPos)(const float pos[3]) = nullptr;
    void (*receiveFuturePushList)(Packet* packet) = nullptr;
    void (*forwardFuturePushes)() = nullptr;
    void (*receiveServerPhysicsPositions)(Packet* packet) = nullptr;
    void (*receiveServerControlState)(Packet* packet) = nullptr;
    void (*receiveBadgeUpdate)(Packet* packet, Entity* e) = nullptr;
    void (*receiveBadgeMonitorUpdate)(Packet* packet, Entity* e) = nullptr;
    // Whether the own player owns the badge of that name. Neutral: no.
    bool (*badgeOwned)(const char* name) = nullptr;
    // The state word of the badge of that name in e's badge array (top bit owned; the client
    // keeps the own player's only). False for an unknown badge or an entity whose badges are
    // not kept. Neutral: false.
    bool (*badgeWord)(const Entity* e, const char* name, uint32_t* word) = nullptr;
    // e's badge state words by badge index and their count; null for an entity whose badges
    // are not kept. Neutral: null.
    const uint32_t* (*badgeWords)(const Entity* e, int* count) = nullptr;
    // The badge definitions: how many, one by position (its name, index, category and whether
    // it does not count), and the highest index. Neutral: none, false, -1.
    int (*badgeDefCount)() = nullptr;
    bool (*badgeDefAt)(int position, const char** name, int* index, int* category, bool* doNotCount) = nullptr;
    int (*badgeHighestIndex)() = nullptr;
    void (*setMoveValues)(const float values[3]) = nullptr;
    void (*netUpdateHook)() = nullptr;              // after each entity update message
    void (*entityUpdateHook)(Entity* e) = nullptr;  // after each entity's update
    void (*addFloater)(Entity* e, const char* text, float seconds) = nullptr;
    bool (*paused)() = nullptr;           // neutral: false
    bool (*predictsLocally)() = nullptr;  // client prediction on and not suspended; neutral: false
    Entity* (*camEnt)() = nullptr;        // the detached-camera (preview) entity, not created
    Entity* (*makeCamEnt)() = nullptr;    // the same, made on first use; neutral: none
    // Turns the preview entity by degrees (exactly 0 resets its turn); its yaw in degrees.
    // Neutral: nothing, 0.
    void (*camEntTurn)(float degrees) = nullptr;
    float (*camEntYaw)() = nullptr;
    int (*altMode)() = nullptr;           // the controls' alternate mode; neutral: 0
    void (*previewFreed)(Entity* e) = nullptr;  // forgets e when it is the preview entity
    void (*checkVolumeTrigger)(Entity* e) = nullptr;
    bool (*replaying)() = nullptr;  // steps replayed after a correction: no sequencer states
    // Start-up: one badge set, the player's or the supergroup's, from its definition file,
    // numbered by the attribute file (or that name in fallbackFolder; null: none), ids up to
    // limit.
    void (*loadBadgeSet)(bool supergroup, const char* defFile, const char* attributeFile,
                         const char* fallbackFolder, int limit) = nullptr;
};

// Geometry and animation: the sequencer's state-bit names and the entity's sequencer.
struct EntAnimationServices {
    // Calls fn with every state bit of the sequencer tables in table order: its name and its
    // number. Neutral: no bits.
    void (*forEachStateBit)(void (*fn)(const char* name, int number, void* context),
                            void* context) = nullptr;
    // The state-bit number of a name, compared without regard to case; what the sequencer
    // gives for a name it does not know is its own answer. Neutral: nothing installed, and
    // callers that need a number then add none.
    int (*stateBitFromName)(const char* name) = nullptr;
    // The entity's sequencer changes from old to next (either may be null): the kept body-part
    // effects move to the new graphics, then old is freed.
    void (*seqReplace)(Entity* e, SeqInst* old, SeqInst* next) = nullptr;
    void (*setAnimList)(Entity* e, const char* name) = nullptr;
    // What applying a costume hands the sequencer: the body shape, one part's FX (its index;
    // neutral -1), dropping the part FX from an index on, and a new sequencer of an entity type
    // for the entity (neutral: none).
    void (*applyCostumeScales)(SeqInst* seq, const SeqCostumeScales* scales) = nullptr;
    int (*addCostumeFx)(SeqInst* seq, const SeqCostumePartFx* part, int slot, bool hidden, Entity* e) = nullptr;
    void (*delCostumeFx)(SeqInst* seq, int from) = nullptr;
    SeqInst* (*newCostumeSeq)(const char* entTypeName, Entity* e) = nullptr;
    // The body-shape ranges of a loaded entity type (shoulder, chest, waist, hip, then the leg
    // minimum and maximum); false when no type of that name is loaded.
    bool (*entTypeShapeRanges)(const char* entTypeName, float out[6]) = nullptr;
    // The base skeleton of an entity type's sequencer ("male/skel_ready2"); neutral: none.
    const char* (*entTypeSkeleton)(const char* entTypeName) = nullptr;
};

// Characters, attributes and powers, as the costume code reads them: it sits beside the
// character code and reaches it only through here. Power categories and sets are opaque.
struct EntCharacterServices {
    // The power sets of the entity's character, current build. Neutral: none.
    int (*powerSetCount)(const Entity* e) = nullptr;
    const BasePowerSet* (*powerSetAt)(const Entity* e, int index) = nullptr;
    // A set's costume keys and costume-part tags (EArrays; neutral: none).
    const char* const* (*powerSetCostumeKeys)(const BasePowerSet* set) = nullptr;
    const char* const* (*powerSetCostumeParts)(const BasePowerSet* set) = nullptr;
    const char* (*powerSetName)(const BasePowerSet* set) = nullptr;         // neutral: none
    const char* (*powerSetDisplayName)(const BasePowerSet* set) = nullptr;  // a message key
    int (*powerSetPowerCount)(const BasePowerSet* set) = nullptr;           // neutral: 0
    // Whether the entity's character has a class of that name. Neutral: false.
    bool (*classMatches)(const Entity* e, const char* className) = nullptr;
    // Makes the entity's character of the class and origin (villain sets first, then the
    // players'), granting the auto-issue powers; false when either is unknown or the entity
    // has no character.
    bool (*createCharacter)(Entity* e, const char* className, const char* originName) = nullptr;
    // A power category by name, its sets in order. Neutral: none.
    const PowerCategory* (*powerCategory)(const char* name) = nullptr;
    int (*categorySetCount)(const PowerCategory* category) = nullptr;
    const BasePowerSet* (*categorySetAt)(const PowerCategory* category, int index) = nullptr;
    // Whether test may be taken by the entity's character once it holds granted with all its
    // powers; the character is as it was afterwards. Neutral: true.
    bool (*powerSetAvailableWith)(Entity* e, const BasePowerSet* granted, const BasePowerSet* test) = nullptr;
    // The character's experience level (0 based). Neutral: 0.
    int (*experienceLevel)(const Entity* e) = nullptr;
    // The name of the character's class. Neutral: none.
    const char* (*className)(const Entity* e) = nullptr;
    // The character's hit points as a share of its maximum. Neutral: 1.
    float (*healthFraction)(const Entity* e) = nullptr;
    // The character's stats after a full stats block was read into it.
    void (*statsReceived)(Entity* e) = nullptr;
    // The server's two diminishing-returns switches (enhancements, attributes).
    void (*setDiminishing)(int boostsOn, int attribsOn) = nullptr;
    // A power reference read from the packet (null when it names none). Neutral: reads nothing.
    const BasePower* (*basePowerReceive)(Packet* packet) = nullptr;
};

// Graphics frame and camera.
struct EntGraphicsServices {
    void (*skyFade)(float weight, int sky1, int sky2) = nullptr;
    EntityRef (*cameraFollow)() = nullptr;            // the camera's follow reference
    bool (*detachedCameraPos)(Vec3 out) = nullptr;    // false unless the detached camera is on
    void (*xyprintf)(int column, int row, const char* text) = nullptr;  // debug text
    // A landing's camera shake, when the options allow it.
    void (*cameraShake)(float amount, float second) = nullptr;
    // Whether the interior tray around the point was drawn in the last world walk (without a
    // tray: whether the outdoors was). Neutral: false.
    bool (*trayDrawn)(const Vec3 pos) = nullptr;
};

// HUD and navigation.
struct EntHudServices {
    void (*buffListBegin)(Entity* e) = nullptr;  // starts an update and empties the list
    // A buff added or refreshed: attribute offsets and their values, count of each.
    void (*buffListAdd)(int effectId, Entity* e, const BasePower* power, int flag,
                        const int* attribs, const float* values, int count) = nullptr;
    void (*buffListRemove)(Entity* e, int effectId) = nullptr;
    void (*buffListEnd)(Entity* e) = nullptr;
    bool (*isPlayerPet)(Entity* e) = nullptr;  // neutral: false
    void (*petWindowRefreshEntry)(int serverId) = nullptr;
    void (*targetCycleClear)() = nullptr;  // the player's target list changed
    void (*entityFreed)(Entity* e) = nullptr;  // clears the selection when it is e
    void (*trayPendingClear)() = nullptr;  // the tray code's pending tray objects
};

// Chat and social.
struct EntChatServices {
    // A player's chat handle came with its creation (the player-notes log).
    void (*playerNoteHandle)(const char* name, const char* chatHandle) = nullptr;
};

// Missions, contacts and story arcs.
struct EntMissionServices {
    const void* (*pnpcFindByName)(const char* name) = nullptr;  // neutral: none
};

// Developer tools.
struct EntDevServices {
    void (*debugReceiveEntity)(Entity* e, Packet* packet) = nullptr;
    void (*debugReceiveButtons)(Packet* packet) = nullptr;
    bool (*entityNetDebug)() = nullptr;  // the entity network debug display; neutral: off
};

void entSvcSetCostume(const EntCostumeServices& table);
void entSvcSetWorld(const EntWorldServices& table);
void entSvcSetMovement(const EntMovementServices& table);
void entSvcSetAnimation(const EntAnimationServices& table);
void entSvcSetCharacter(const EntCharacterServices& table);
void entSvcSetGraphics(const EntGraphicsServices& table);
void entSvcSetHud(const EntHudServices& table);
void entSvcSetChat(const EntChatServices& table);
void entSvcSetMission(const EntMissionServices& table);
void entSvcSetDev(const EntDevServices& table);
// Every table back to nothing installed.
void entSvcResetAll();

const EntCostumeServices& entSvcCostume();
const EntWorldServices& entSvcWorld();
const EntMovementServices& entSvcMovement();
const EntAnimationServices& entSvcAnimation();
const EntCharacterServices& entSvcCharacter();
const EntGraphicsServices& entSvcGraphics();
const EntHudServices& entSvcHud();
const EntChatServices& entSvcChat();
const EntMissionServices& entSvcMission();
const EntDevServices& entSvcDev();
