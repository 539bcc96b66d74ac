// The entity update test kit: a writer of the map server's entity update that mirrors every
// reader of the client, and stand-ins for the readers that other parts install, each reading
// a fixed test layout (a 5-bit tag naming the stand-in and a value packed from width 8), so
// that a body built here stays aligned whatever it carries. Shared by the entity tests, the
// fuzz targets and the benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BasePower;
struct Character;
struct Entity;
struct Packet;
struct ParseTableRow;

namespace enttest {

// The stand-ins' tags.
enum Hook : int {
    kHookPos = 1,
    kHookNetFx,
    kHookCostume,
    kHookPowerCust,
    kHookRagdoll,
    kHookRare,
    kHookPlayerFull,
    kHookPowerInfo,
    kHookPowerMode,
    kHookInvention,
    kHookAttribDesc,
    kHookInvSizes,
    kHookTeam,
    kHookSuper,
    kHookLeague,
    kHookPower,
    kHookDebugEntity,
    kHookDebugButtons,
    kHookFuturePush,
    kHookPhysics,
    kHookControl,
    kHookBadge,
    kHookBadgeMonitor,
    kHookGenericInv,
    kHookGroupDyn,
    kHookCount,
};
inline constexpr int kHookTagBits = 5;

// One call of a stand-in, as it was read.
struct Call {
    int hook;
    const Entity* entity;  // null where the reader is given none
    uint32_t value;
    bool older;           // the older flag it was given (costume, customisation, rare block)
    bool isControlled;    // the rare block's flag
};

// ---- Bits of the test layout and the field forms the update uses

void writeHook(Packet* packet, Hook hook, uint32_t value);
// Raw fields {width, value}, in order.
void writeBits(Packet* packet, const std::vector<std::pair<int, uint32_t>>& bits);
void sendOptionalPacked(Packet* packet, int startWidth, uint32_t value);  // 0: absent
void sendOptionalBits(Packet* packet, int n, uint32_t value);              // 0: absent

// ---- The character statistics of the tests: a few fields of the Character

const ParseTableRow* statsTable();
const ParseTableRow* fullStatsTable();
struct Stats {
    int level = 0;
    int combatLevel = 0;
    int experience = 0;
    float hitPoints = 0;
    int influence = 0;
};

// ---- What the writer writes

struct CreateDesc {
    bool create = false;
    bool listEnd = false;
    uint32_t uniqueId = 0;
    int kind = 0;
    bool kindFlag = false;  // kind 2: the own entity; others: pet information follows
    uint32_t accessLevel = 0;
    uint32_t dbId = 0;
    uint32_t ownerId = 0, creatorId = 0;
    uint32_t creatingPower = 0;  // 0: none; else the power stand-in's value
    bool petFlag1 = false, petFlag = false, petFlag2 = false;
    std::string petName;
    uint32_t petValue = 0;
    std::string petText;
    uint32_t altLists = 0, classIndex = 0, originIndex = 0;
    bool hasPlayerInfo = false;
    uint32_t playerType = 0, playerSubtype = 0, progress = 0, titleNumber = 0;
    std::string titlePrefix, commonTitle, originTitle;
    uint32_t titleColor1 = 0, titleColor2 = 0, badgeTitle = 0;
    std::string specialTitle, chatHandle;
    bool hasTypeByLocation = false;
    uint32_t typeByLocation = 0;
    bool hasName = false;
    std::string name;
    bool fadeA = false, fadeB = true;
    uint32_t typeSeed = 0;
    bool hasRankInfo = false;
    uint32_t rankBonus = 0;
    std::string rankName;
    bool hasDebugNames = false;
    std::string debugName1, debugName2;
    uint32_t baseObjectId = 0;  // 0: absent
    bool hasClassDisplayName = false;
    std::string classDisplayName;
    bool hasAnimList = false;
    std::string animList;
    bool hasPnpcName = false;
    std::string pnpcName;
    uint32_t createAuto = 0;
};

struct BuffEntry {
    bool remove = false;
    uint32_t power = 0;  // the power stand-in's value
    bool hasFlag = false;
    uint32_t flag = 0;
    uint32_t effectId = 0;
    bool hasAttribs = false;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // {value x 100, attribute index}
};

struct UpdateDesc {
    CreateDesc create;
    bool hasRareBits = false, hasSeqData = false, hasRareBlock = false;
    // State mode: present, then the optional packed 3 (0 absent).
    bool stateModePresent = false;
    uint32_t stateMode = 0;
    bool hasPos = true;  // the position stand-in's block (when its stand-in is installed)
    uint32_t pos = 0;
    // A real position component (see poskit.h) written in place of the stand-in's block.
    std::vector<std::pair<int, uint32_t>> posBlock;
    bool seqMovePresent = false;
    uint32_t move = 0, moveDelay = 0, moveBits = 0;
    struct Triggered {
        uint32_t move, delay;
        bool hasTarget;
        uint32_t target;
    };
    std::vector<Triggered> triggered;
    bool aiAnimPresent = false;
    std::string aiAnim;
    bool hasCharData = false, hasNetFx = false;
    uint32_t netFx = 0;
    uint32_t costume = 0;
    uint32_t xlucency = 0;  // 0 absent
    uint32_t powerCust = 0;
    bool titlesPresent = false;
    std::string titleName;
    uint32_t titleNumber = 0;
    std::string titlePrefix, commonTitle, originTitle, specialTitle;
    uint32_t titleColor1 = 0, titleColor2 = 0, badgeTitle = 0, titleFlag = 0, titleBits1 = 0,
             titleBits2 = 0, titleFlag2 = 0;
    uint32_t titleValues[3] = {};
    uint32_t titleValue4 = 0;
    uint32_t ragdoll = 0;
    bool statsPresent = false, statsChanged = false;
    Stats statsOld, statsNew;  // the changed fields are sent
    uint32_t allyMask = 1, allyMode = 0, allyExtra = 0;
    uint32_t charValue = 0;
    bool targetsPresent = false;
    uint32_t target = 0, assist = 0, third = 0;
    bool listChanged = false;
    std::vector<uint32_t> targetList;
    bool statusPresent = false;
    uint32_t statusValue = 0, statusFirst = 0, statusSecond = 0;
    std::vector<std::string> statusNames;
    bool controlled = false;  // the reader sees the controlled player: inventory sizes follow
    uint32_t invSizes = 0;
    uint32_t rare = 0;
    // hasBuffs (implied by buffsPresent), then the component's present bit.
    bool hasBuffs = false;
    bool buffsPresent = false, buffsClearAll = false, buffsPartial = false;
    std::vector<BuffEntry> buffs;
    // Real component blocks, written in place of the stand-ins' when set (their readers are
    // then the ones installed).
    std::function<void(Packet*)> netFxBlock, costumeBlock, powerCustBlock, ragdollBlock, rareBlock;
};

struct ServerValue {
    uint32_t index;
    uint32_t value;  // one packed integer parameter
};

struct FrameDesc {
    bool oddSendUpdate = false;
    std::vector<ServerValue> serverValues;
    uint32_t absTime = 0;
    uint32_t dbTime = 0;
    bool defaultInterp = true;
    bool entDebugFollows = false;
    bool hasInterp = false;
    uint32_t interpLevel = 0, interpBits = 0;
    struct Entry {
        int64_t serverId;
        UpdateDesc update;
    };
    std::vector<Entry> entities;  // in ascending server id
    struct Debug {
        uint32_t serverId, value;
    };
    std::vector<Debug> debugBlocks;
    uint32_t debugButtons = 0;
    uint32_t futurePush = 0, physics = 0, control = 0;
    struct Delete {
        uint32_t serverId, value;
    };
    std::vector<Delete> deletes;
    uint32_t playerFull = 0;  // full updates
    Stats ownOld, ownNew;     // incremental updates: the own player's full statistics
    uint32_t powerInfo = 0, powerMode = 0, badge = 0, badgeMonitor = 0, genericInv = 0, invention = 0;
    std::string workshop;
    bool hasTeamList = false;
    uint32_t teamList = 0;
    uint32_t superStats = 0;
    bool hasLeague = false;
    uint32_t league = 0;
    bool hasAttribDescription = false;
    uint32_t attribDescription = 0;
    uint32_t groupDyn = 0;
    bool hasSkyFade = false;
    float skyWeight = 0;
    uint32_t sky1 = 0, sky2 = 0;
    bool hasMoveValues = false;
    float moveValues[3] = {};
};

// Which stand-ins the written body carries blocks for (the reader must have the same set).
struct Layout {
    bool withHooks = true;  // every stand-in installed; false: none, and their blocks absent
};

void writeCreate(Packet* packet, const CreateDesc& c, const Layout& layout = {});
void writeUpdate(Packet* packet, const UpdateDesc& u, const Layout& layout = {});
// The whole body; full writes the blocks of SERVER_ALLENTS.
void writeFrame(Packet* packet, const FrameDesc& f, bool full, const Layout& layout = {});

// A packet in read mode holding what write wrote, with the given id.
Packet* received(uint32_t id, void (*write)(Packet*, const void*), const void* context);
template <class F>
Packet* receivedFrom(uint32_t id, const F& write) {
    return received(id, [](Packet* p, const void* c) { (*static_cast<const F*>(c))(p); }, &write);
}

// ---- Stand-ins

// Installs a stand-in for every reader hook, every part hook the update reaches and every
// service that keeps the update aligned; the stand-ins log their calls. The costume stand-in
// answers present for a non-zero value, the power stand-in a power of its value (0: none).
// Movement's controlled entity is the entity set with setControlled (null: the own player).
class Doubles {
public:
    Doubles();
    ~Doubles();
    Doubles(const Doubles&) = delete;
    Doubles& operator=(const Doubles&) = delete;

    static std::vector<Call>& calls();
    static int count(int hook);
    // The calls of one hook, in order.
    static std::vector<Call> of(int hook);
    // A stand-in found a tag other than its own: the body was read out of step.
    static bool desynced();
    static const BasePower* power(uint32_t value);
    static void setControlled(Entity* e);

    struct Buff {
        int effectId;
        const Entity* entity;
        const BasePower* power;
        int flag;
        std::vector<int> attribs;
        std::vector<float> values;
    };
    // HUD buff calls as text: "begin", "add <id>", "remove <id>", "end".
    static std::vector<std::string>& buffEvents();
    static std::vector<Buff>& buffsAdded();
    static std::vector<std::string>& notes();  // other service calls, as text
    static float skyFade[3];
    static float moveValues[3];
    static int netUpdates;
};

// Installs no reader stand-ins: every hook null.
void uninstallAll();
// Installs readers that read nothing, for the golden bodies written without their blocks.
void installBareReaders();

}  // namespace enttest
