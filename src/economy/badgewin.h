// The badge window (36): which badges the selected collection and category list, how each row
// looks for its state word and the server's display mode, the progress tool tip, and the badge
// title a click chooses.
#pragma once

#include <cstdint>
#include <vector>

struct Entity;

inline constexpr int kBadgeWindow = 36;
inline constexpr int kBadgeCategoryRecent = -1;
inline constexpr int kBadgeCategoryNearCompletion = -2;
inline constexpr int kBadgeCategoryGladiator = 6;
inline constexpr uint32_t kBadgeProgressFull = 1000000;

// The server's state word of a badge.
inline constexpr uint32_t kBadgeWordIsOwned = 1u << 31;
inline constexpr uint32_t kBadgeWordQuestion = 1u << 30;  // the question mark while not owned
inline constexpr uint32_t kBadgeWordDark = 1u << 29;      // dark under the question mark
inline constexpr uint32_t kBadgeWordProgress = 0xfffffu;  // millionths

// Collections: badges, market, super packs, incarnate, supergroup.
inline constexpr int kBadgeCollectionPlain = 0;
inline constexpr int kBadgeCollectionMarket = 1;
inline constexpr int kBadgeCollectionIncarnate = 3;
inline constexpr int kBadgeCollectionSupergroup = 4;

// One badge definition as the window reads it.
struct BadgeView {
    int id = 0;
    const char* name = nullptr;  // internal
    int collection = 0, category = 0;
    const char* displayText = nullptr;
    const char* displayTextVillain = nullptr;
    const char* icon = nullptr;
    const char* iconVillain = nullptr;
    const char* description = nullptr;  // message key
    const char* button = nullptr;       // message key; none: no button
    int rangeMaximum = 0;               // shown in the progress tool tip; 0 for none
};

// The badge definitions and the player's states live below the economy's reach (with the
// player's movement state); the program's wiring fills these. Null members: no badges.
struct BadgeWindowHooks {
    // Every definition of the player's (or the supergroup's) set, in file order.
    void (*definitions)(bool supergroup, std::vector<BadgeView>* out) = nullptr;
    // The server's state word for an id; 0 for ids it does not keep.
    uint32_t (*word)(int id, bool supergroup) = nullptr;
    int (*displayMode)() = nullptr;
    // Entry i of the recently earned list; false past its end.
    bool (*recent)(int i, int* id, uint32_t* time) = nullptr;
};
void badgeWindowSetHooks(const BadgeWindowHooks& hooks);
const BadgeWindowHooks& badgeWindowHooks();

struct BadgeWindowState {
    int collection = 0;
    int category = kBadgeCategoryRecent;
    bool redrawAll = true;
};
BadgeWindowState* badgeWindowState();
void badgeWindowResetForTests();

// The type-select menu's value: collection in the low 16 bits, category (signed) in the high.
inline uint32_t badgeCategoryValue(int collection, int category) {
    return (uint32_t(category) << 16) | (uint32_t(collection) & 0xffffu);
}
void badgeSelectCategory(uint32_t value);
// A selected supergroup collection falls back to the first one once the player's supergroup
// has no badges.
void badgeWindowCheckSupergroup(bool supergroupBadges);

struct BadgeListEntry {
    BadgeView def;
    uint32_t word;
    uint32_t timeEarned;  // 0 outside the recent list
};
// The rows of the current selection, in the order they are drawn; rows whose word is 0 are
// left out in display mode 0.
std::vector<BadgeListEntry> badgeWindowList();

enum BadgeIconLook : int { kBadgeIconOwn, kBadgeIconDarkUnderQuestion, kBadgeIconQuestion };
BadgeIconLook badgeIconLook(uint32_t word, int displayMode);
// The row's name: the display text for the side, the internal name, or "UnknownBadge".
const char* badgeRowNameKey(const BadgeView& def, uint32_t word, int displayMode, bool villain);

struct BadgeToolTip {
    const char* key = nullptr;  // null: no tool tip
    int count = 0;              // BadgeToolTipRange: progress of the range maximum
    int percent = 0;
    int maximum = 0;
};
BadgeToolTip badgeToolTip(uint32_t word, int rangeMaximum);

// An owned badge of the first collection outside the gladiator category and without a button.
bool badgeTitleClickable(const BadgeView& def, uint32_t word, bool hasButton);
// The player's badge title (an owned player badge; anything else clears it) and
// "set_title_id %d" through the command parser; -1 clears.
void badgeSetTitle(Entity* player, int id);

// Draws one row at (x, y) (or only measures it when draw is false); its height.
float badgeRowDraw(const BadgeListEntry& entry, float x, float y, float z, float width, float scale, bool draw);
// Window 36's draw function.
int badgeWindow();
void badgeWindowDrawResetForTests();
