// What the appearance components, the rare block, power customisation and the supergroup
// records reach in the subsystems above them, one table per neighbour (see entservices.h for
// the rules: installed once at start-up, copied, a member left null does nothing and answers
// the neutral value given with it). Wire readers here must read their whole block.
#pragma once

#include <cstdint>

struct Costume;
struct DetailRecipe;
struct Entity;
struct NetFx;
struct NpcCostumeParts;
struct Packet;
struct PowerCustList;
struct Ragdoll;
struct RewardToken;
struct SeqInst;

// The costume screens of the front end in which the controlled entity's look is being edited.
enum EntCostumeScreen : int {
    kCostumeScreenNone = 0,
    kCostumeScreenBody,
    kCostumeScreenGender,
    kCostumeScreenTailor,  // the three tailor screens
    kCostumeScreenLoad,
    kCostumeScreenSupergroup,  // the supergroup-costume screens
    kCostumeScreenCostume,     // the creator's costume screen
};

// Costumes and NPC definitions (subsystem 10) and the costume screens (subsystem 26).
// A named palette of the colours a power may be customised in.
struct PowerCustPalette {
    const char* name;
    const float (*colors)[3];  // red, green, blue, 0..255
    int count;
};

struct EntLookCostumeServices {
    // The costume's wire form into a costume record. A null record: read and dropped.
    void (*receive)(Packet* packet, Costume* costume) = nullptr;
    void (*init)(Costume* costume) = nullptr;  // every part back to "none"
    // The costume-slot block of the player's costume component.
    void (*receiveSlots)(Packet* packet, Entity* e) = nullptr;
    // The custom NPC costume parts into *parts (created when missing); null parts: dropped.
    void (*npcPartsReceive)(Packet* packet, NpcCostumeParts** parts) = nullptr;
    void (*npcPartsFree)(NpcCostumeParts* parts) = nullptr;
    void (*applyPartNames)(Costume* costume, const NpcCostumeParts* parts) = nullptr;
    // The costume of an NPC definition (the first definition for an index out of range).
    Costume* (*npcCostume)(int index, int variant) = nullptr;  // neutral: none
    // The entity's costume to its sequencer and geometry; received: the received-costume flag
    // is set during the call.
    void (*apply)(Entity* e, bool received) = nullptr;
    // The palettes of the body type of the entity's costume. Neutral: 0, none.
    int (*palettes)(Entity* e, const PowerCustPalette** out) = nullptr;
    bool (*emblemKnown)(const char* name) = nullptr;  // neutral: false
    // The costume-editing screen the controlled entity is in. Neutral: none.
    int (*costumeScreen)() = nullptr;
    void (*tailorLeave)() = nullptr;
    // The tailor's working power-customisation list. Neutral: none.
    PowerCustList* (*tailorPowerCustList)() = nullptr;
};

// The shell (subsystem 6) and the interface above it (subsystems 19 to 28).
struct EntLookUiServices {
    bool (*shellMenuActive)() = nullptr;  // neutral: false
    void (*setUISkin)(int skin) = nullptr;
    void (*chatSelectSideTabs)(int side) = nullptr;
    void (*inventoryRefresh)() = nullptr;  // the inventory windows
    // The supergroup's task is shown on the compass; its map waypoints are cleared.
    void (*compassShowSgTask)(Entity* e) = nullptr;
    void (*clearSgTaskWaypoints)(Entity* e) = nullptr;
    // One story-arc search result from the task-force information.
    void (*arcSearchAddResult)(const int32_t values[2], const char* const texts[3]) = nullptr;
    // Reads the supergroup's task-status block into *status (created when missing). Neutral:
    // the block cannot be read, so the stream is failed and the rest of the update dropped.
    void (*taskStatusReceive)(Packet* packet, void** status) = nullptr;
    void (*taskStatusFree)(void* status) = nullptr;
    // Whether the entity debug display follows this entity. Neutral: false.
    bool (*debugFollows)(const Entity* e) = nullptr;
};

// Geometry and animation (subsystem 13), movement and physics (subsystem 12).
struct EntLookAnimServices {
    SeqInst* (*seqForEntType)(const char* typeName, uint32_t seed, Entity* e) = nullptr;
    void (*seqSetPlayerType)(SeqInst* seq, int playerType, bool tutorial, bool isPlayer) = nullptr;
    Ragdoll* (*ragdollCreate)(Entity* e) = nullptr;  // neutral: none
    // The ragdoll's current bone rotations recorded at a time.
    void (*ragdollRecord)(Entity* e, uint32_t time) = nullptr;
    // n x 3 angle codes applied to the ragdoll at a time.
    void (*ragdollApply)(Entity* e, const int32_t* codes, int n, uint32_t time) = nullptr;
    void (*ragdollEnd)(Entity* e) = nullptr;  // ended on the sequencer's skeleton
    const char* (*seqName)(const SeqInst* seq) = nullptr;  // neutral: none
};

// Character rules of other modules (reward tokens) and the base, badge and item data
// (subsystems 27 and 29).
struct EntLookRuleServices {
    // The token's index in the list, appended when missing (rewardtoken_Award); -1 on failure.
    int (*rewardTokenAward)(RewardToken*** list, const char* name, int value) = nullptr;
    void (*rewardTokenSetValues)(RewardToken* token, int value, int value2) = nullptr;
    // The token of that name in the list (case ignored), its value through rewardTokenValue.
    RewardToken* (*rewardTokenFind)(RewardToken* const* list, const char* name) = nullptr;
    int (*rewardTokenValue)(const RewardToken* token) = nullptr;
    void (*rewardTokenDestroy)(RewardToken* token) = nullptr;
    // The recipe definition of that name through the recipe dictionary. Neutral: none.
    const DetailRecipe* (*recipeFind)(const char* name) = nullptr;
    // The base item definition of that name, its name and type (9: an Item of Power).
    const void* (*itemFind)(const char* name) = nullptr;
    const char* (*itemName)(const void* item) = nullptr;
    int (*itemType)(const void* item) = nullptr;
    // Badge definitions: how many, and each one's index, whether it counts (enabled and not
    // hidden) and its name; the highest badge index in use.
    int (*badgeCount)() = nullptr;
    bool (*badgeAt)(int i, int* index, bool* counts, const char** name) = nullptr;
    int (*badgeMaxIndex)() = nullptr;
};

void entLookSetCostume(const EntLookCostumeServices& table);
void entLookSetUi(const EntLookUiServices& table);
void entLookSetAnim(const EntLookAnimServices& table);
void entLookSetRules(const EntLookRuleServices& table);
void entLookResetAll();

const EntLookCostumeServices& entLookCostume();
const EntLookUiServices& entLookUi();
const EntLookAnimServices& entLookAnim();
const EntLookRuleServices& entLookRules();
