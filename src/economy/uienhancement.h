// The enhancement display record: ties an enhancement definition and a level (or a Boost, or
// the enhancement a recipe makes) to its icon, its tooltip and a lazily built rich-text
// description that every enhancement-showing window draws through.
#pragma once

#include <cstdint>

#include "core/stuffbuff.h"
#include "widgets/uitooltip.h"

struct AtlasTex;
struct BasePower;
struct Boost;
struct BoostSet;
struct DetailRecipe;
struct Power;

struct uiEnhancement {
    const BasePower* definition;
    int32_t level;  // zero-based; for a Boost's record its level + 1, unread
    ToolTip tooltip;
    uint8_t tooltipShown;
    StuffBuff info;
    int32_t stale;
    Boost* boost;
    const DetailRecipe* recipe;
    uint32_t tint;
};

inline constexpr uint32_t kEnhancementTintWhite = 0xFFFFFFFFu;
inline constexpr float kEnhancementIconSize = 58;

// By the definition's full name; none when no definition has it.
uiEnhancement* uiEnhancementCreate(const char* fullName, int level);
// Replaces the Boost's record (freeing the old one) and answers the new one.
uiEnhancement* uiEnhancementCreateFromBoost(Boost* boost);
// level is one-based. None when the recipe leads to no enhancement.
uiEnhancement* uiEnhancementCreateFromRecipe(const DetailRecipe* recipe, int level, bool enhancementOnly);
// Frees the record the holder holds and empties the holder; nothing when it is empty.
void uiEnhancementFree(uiEnhancement** holder);
// The Boost's own record freed (the characters' display hook).
void uiEnhancementFreeBoostDisplay(Boost* boost);

// Draws the icon and handles its tooltip; the frame texture the icon was drawn on.
AtlasTex* uiEnhancementDraw(uiEnhancement* record, float x, float y, float z, float iconScale, float levelScale,
                            int tooltipMenu, int tooltipWindow, bool allowTooltip, bool cornerAligned,
                            float tooltipDrop);
// The description, rebuilt first when stale; null for no record.
const char* uiEnhancementGetText(uiEnhancement* record);
void uiEnhancementRefreshText(uiEnhancement* record);
// The definition's help formatted for the player, appended to buffer when given.
void uiEnhancementInfoText(int level, const BasePower* definition, const Boost* boost, StuffBuff* buffer);
// The usage lines and the set section.
void uiEnhancementAddDetailText(int level, const BasePower* definition, StuffBuff* buffer, const Boost* boost,
                                bool recipeAttached);
void uiEnhancementClearTooltip(uiEnhancement* record);
AtlasTex* uiEnhancementGetIcon(const uiEnhancement* record);
// The icon of the first enhancement category the definition allows; none without one.
AtlasTex* uiEnhancementGetCategoryIcon(const uiEnhancement* record);
void uiEnhancementSetDirty(uiEnhancement* record);
void uiEnhancementSetPowerDirty(Power* power);
void uiEnhancementSetColor(uiEnhancement* record, uint32_t rgba);
// The enhancements slotted in the power that belong to the set (sets compared by name).
int uiEnhancementSlottedFromSet(const Power* power, const BoostSet* set);
