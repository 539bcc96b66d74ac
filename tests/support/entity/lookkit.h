// The appearance and rare-block part of the entity test kit: writers of the costume,
// power-customisation, network-effect, ragdoll and rare-block components as the map server
// sends them, and test services behind the readers (a costume whose wire form is one 16-bit
// value, NPC parts of one 8-bit value, logs of what the readers asked for). Shared by the
// entity tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Costume;
struct Entity;
struct Packet;

namespace enttest {

// A costume record of the tests: the value it last received.
struct LookCostume {
    int parts;
    uint32_t value;
};
inline uint32_t costumeValue(const Costume* c) {
    return c ? reinterpret_cast<const LookCostume*>(c)->value : 0;
}

struct PcEntry {
    uint32_t id;  // a definition's numeric id (any value for an unknown one)
    uint32_t color1, color2;
    std::string token;
};
void writePowerCustList(Packet* p, const std::vector<PcEntry>* list);  // null: absent

struct CostumeDesc {
    int kind = 0;  // 0: absent
    // Kind 1.
    bool hasSlots = false;
    uint32_t slotBlock = 0;  // the slot block's 8-bit value
    bool emote = false;
    uint32_t currentSlot = 0, slotCount = 0;
    bool all = false;
    std::vector<uint32_t> costumes;  // all: every one; else the first
    bool hasSg = false;
    uint32_t sgCostume = 0, sgMode = 0, sgBit2 = 0;
    bool hasFx = false;
    std::string fx;
    bool npcLook = false;
    // Kind 3 (and a player's NPC look).
    uint32_t npcIndex = 0, npcVariant = 0;
    std::string displayName;  // empty: absent
    uint32_t npcParts = 0;    // 0: none
    // Kind 2.
    uint32_t owned = 0;
    // Kind 4.
    std::string typeName;
};
void writeCostume(Packet* p, const CostumeDesc& c);

struct PowerCustDesc {
    int kind = 0;
    bool hasData = true;
    uint32_t currentSlot = 0, slotCount = 0;
    bool all = false;
    std::vector<std::vector<PcEntry>> lists;  // all: every one; else the first
};
void writePowerCust(Packet* p, const PowerCustDesc& s);

struct NetFxDesc {
    uint32_t command = 1, netId = 0;
    bool aim = false;
    uint32_t typeFlags = 0, handle = 0;
    bool hasColors = false;
    uint32_t color1 = 0, color2 = 0;
    uint32_t timer = 0, trigger = 0;
    float duration = 0, radius = 0;
    uint32_t power = 0, debris = 0;
    uint32_t originType = 0;  // written as given, 2 and 3 too
    float originPos[3] = {};
    uint32_t originEnt = 0, boneId = 0;
    uint32_t targetType = 0;
    float targetPos[3] = {};
    uint32_t targetEnt = 0;
};
void writeNetFx(Packet* p, const std::vector<NetFxDesc>& list);

void writeRagdoll(Packet* p, const std::vector<uint32_t>& codes);  // 3 a bone

struct RareDesc {
    bool controlled = false;
    // Task force (controlled only).
    bool tfPresent = false, tfActive = false;
    uint32_t tfValues[3] = {};
    std::string tfName;
    bool tfCostumeBit = false, tfHasCostume = false;
    uint32_t tfCostume = 0;
    bool tfNpcBit = false, tfHasParts = false;
    uint32_t tfParts = 0;
    bool tfInfo = false;
    std::string tfTexts[3];
    uint32_t tfInfoValues[4] = {};
    uint32_t tfValue = 0;
    bool tfHasValues = false;
    uint32_t tfMask = 0;
    std::vector<uint32_t> tfMaskValues;  // one per set bit, low bit first
    bool sendOnOddSend = false;
    uint32_t allegiance = 0, gang = 0;
    uint32_t ignoreCombatMods = 0, combatModValue = 0;
    uint32_t playerType = 0, playerSubtype = 0, progress = 0, byLocation = 0;
    uint32_t pvpSwitch = 0, pvpActive = 0, pvpValue = 0, pvpBit2 = 0;
    bool noCollision = false, selectable = false, noDraw = false, showOnMap = false;
    uint32_t contact = 0;
    bool alwaysCon = false, seeThrough = false;
    std::string name;  // empty: absent
    bool petPresent = false;
    uint32_t owner = 0, creator = 0;
    bool petFlag1 = false, petFlag = false, petFlag2 = false;
    std::string petName, petText;
    uint32_t petValue = 0;
    bool afk = false, afkHasMessage = false;
    std::string afkMessage;
    bool sgPresent = false;
    uint32_t sgMember = 0;
    std::string sgName, sgEmblem;
    uint32_t sgColor1 = 0, sgColor2 = 0, sgMounts = 0;
    bool sgHasTask = false;
    struct Token {
        std::string name;
        uint32_t value, value2;
    };
    std::vector<Token> sgTokens;
    struct Recipe {
        bool unlimited;
        uint32_t count;
        std::string name;
    };
    std::vector<Recipe> sgRecipes;
    struct Special {
        std::string name;
        uint32_t values[3];
    };
    std::vector<Special> sgSpecials;
    bool pactPresent = false;
    uint32_t pactId = 0;
    struct Member {
        uint32_t dbId;
        bool hasName;
        std::string name;
    };
    std::vector<Member> pactMembers;
    bool logoutPresent = false, loggingOut = false;
    uint32_t logoutSeconds = 0;
};
void writeRare(Packet* p, const RareDesc& r);

// Test services behind the readers: the costume, NPC parts, palettes, costume screens, UI,
// ragdoll, recipe, item and badge services of the appearance modules, each logging what it was
// asked (the reward tokens are the real ones entLookInstall puts in).
class LookDoubles {
public:
    LookDoubles();
    ~LookDoubles();
    LookDoubles(const LookDoubles&) = delete;
    LookDoubles& operator=(const LookDoubles&) = delete;

    static std::vector<std::string>& log();
    static int screen;        // the costume screen
    static bool menuActive;
    // Definitions of the rules' look-ups: recipes and items by name ("Ruzorecipe", "Kelvaroitem"
    // of type 9, "Tanivoitem" of type 3), badges "Vorabadge" (index 2), "Sulebadge" (index 5,
    // hidden), the highest index 6.
    static const void* recipe(const char* name);
};

}  // namespace enttest
