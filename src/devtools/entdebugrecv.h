// The map server's entity debug data: the per-entity block (text, path points, labelled points
// and lines, related entities), the global block (world lines and texts, encounter statistics
// and beacons, debug buttons) and the debug power of game command 178.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Entity;
struct Packet;
struct BasePower;

inline constexpr int kEntDebugBeaconMax = 200;
inline constexpr int kEntDebugBeaconLabelMax = 259;
inline constexpr int kEntDebugButtonLabelMax = 99;
inline constexpr int kEntDebugButtonCommandMax = 199;
inline constexpr int kEncounterSamples = 250;

struct EntDebugPoint {
    float x, y, z, up, down;
    uint32_t flag;  // bit 0
};
inline constexpr uint32_t kEntDebugItemLine = 1;    // a line from the entity to the point
inline constexpr uint32_t kEntDebugItemJoined = 2;  // joined to the previous item
struct EntDebugItem {
    float x, y, z;
    uint32_t colour;  // 0xAARRGGBB
    std::string label;
    bool hasLabel;
    uint32_t flags;
};
struct EntDebugInfo {
    std::string text;
    std::vector<EntDebugPoint> points;
    std::vector<EntDebugItem> items;
    std::vector<int> relatedEntities;
    uint32_t lastPacketId;
    int serverId;  // the entity the slot's record belongs to
    bool used;
};

struct EncounterBeacon {
    float x, y, z;
    int spin;
    uint32_t colour;
    uint32_t time;  // seconds since 2000; 0 none
    char label[kEntDebugBeaconLabelMax + 1];
};

struct EncounterStats {
    bool present;
    int index;
    bool wrapped;
    int playersInZone[kEncounterSamples], running[kEncounterSamples], active[kEncounterSamples];
    float winPercent[kEncounterSamples], perPlayer[kEncounterSamples], perActive[kEncounterSamples];
    int panic[kEncounterSamples];
    int settings[3], defaults[3];
    bool atDefault[3];
    float panicLow, panicHigh;
    int panicMinPlayers, critters, minCritters, maxCritters;
    bool minOverridden, maxOverridden;
};

struct DebugButton {
    char label[kEntDebugButtonLabelMax + 1];
    char command[kEntDebugButtonCommandMax + 1];
};

// Readers (the entity update calls them while the server's debug flag is set).
void entDebugReceiveEntity(Entity* e, Packet* packet);
void entDebugReceiveButtons(Packet* packet);
void entDebugReceivePower(Packet* packet, int id);

// What the displays read. The per-entity record of a live entity, or null.
const EntDebugInfo* entDebugInfoOf(const Entity* e);
const EncounterStats& entDebugEncounterStats();
int entDebugBeaconCount();
const EncounterBeacon* entDebugBeaconAt(int index);
int entDebugButtonCount();
const DebugButton* entDebugButtonAt(int index);
void entDebugButtonsClear();
const BasePower* entDebugPower();

// The random source of the post marks (tests make it fixed).
void entDebugSetRandom(int (*uniform0to20)());
void entDebugReceiveResetForTests();
