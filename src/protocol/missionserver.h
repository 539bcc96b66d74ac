// The mission server's answers that the map server relays: search pages of player-made story
// arcs, an arc's header and comments, arc downloads to play, keep or review, the architect
// kiosk, completed arcs, souvenirs and the player's architect inventory.
#pragma once

#include "core/stashtable.h"

#include <string>
#include <utility>
#include <vector>

inline constexpr int kMissionCategoryNone = -1;
inline constexpr int kWindowMissionReview = 102;
inline constexpr const char kStoryArcExtension[] = ".storyarc";

// One arc as a search lists it.
struct MissionArcHeader {
    int arcId;
    int category;
    int flagA, flagB;
    int values[5];
    const char* text;
};

// The unlocked keys for looking up: string keys copied, made with the record's first keys.
struct ArchitectKeyTable {
    StashTable table = nullptr;
    ArchitectKeyTable() = default;
    ArchitectKeyTable(const ArchitectKeyTable&) = delete;
    ArchitectKeyTable& operator=(const ArchitectKeyTable&) = delete;
    ArchitectKeyTable(ArchitectKeyTable&& other) noexcept : table(other.table) { other.table = nullptr; }
    ArchitectKeyTable& operator=(ArchitectKeyTable&& other) noexcept {
        std::swap(table, other.table);
        return *this;
    }
    ~ArchitectKeyTable() {
        if (table) stashTableDestroy(table);
    }
};
inline constexpr int kArchitectKeyTableSlots = 8;

// The architect inventory of the player: the numbers in wire order and the unlocked keys.
struct ArchitectInventory {
    int a;
    int ticketsToClaim;
    int publishSlots;
    int published;
    int e;
    int invalidArcsF, invalidArcsG;
    int h;
    std::vector<std::string> keys;
    ArchitectKeyTable keyTable;
    int changed;
};

// The key was unlocked by the last inventory received.
bool architectInventoryHasKey(const ArchitectInventory* inventory, const char* key);

// What saving an arc's text to a file gave.
inline constexpr int kArcSaveWritten = 1;
inline constexpr int kArcSaveWriteFailed = 0;
inline constexpr int kArcSaveDamaged = -1;  // the text is no arc

void missionServerInstallHandlers();
