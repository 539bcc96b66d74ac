// The mission server's answers that the map server relays: search pages of player-made story
// arcs, an arc's header and comments, arc downloads to play, keep or review, the architect
// kiosk, completed arcs, souvenirs and the player's architect inventory.
#pragma once

#include <string>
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
    int changed;
};

// What saving an arc's text to a file gave.
inline constexpr int kArcSaveWritten = 1;
inline constexpr int kArcSaveWriteFailed = 0;
inline constexpr int kArcSaveDamaged = -1;  // the text is no arc

void missionServerInstallHandlers();
