// Enhancement icons: every enhancement the interface shows is built here from layered art (an
// origin or kind frame of two halves, the icon of its type, its own icon and the level number
// in a small frame coloured by how well it works at the player's level), and every enhancement
// slot ring is drawn in one of its five states.
#pragma once

#include <cstdint>
#include <string>

struct AtlasTex;
struct AttribName;
struct BasePower;
struct Boost;

// Which frame an enhancement gets; tested in this order.
enum class EnhFrameKind { Recipe, Generic, Invention, SuperiorAttuned, Attuned, Special, Origin };

struct EnhFrame {
    EnhFrameKind kind = EnhFrameKind::Origin;
    std::string left, right;         // art names; right is empty for the recipe's one piece
    const AttribName* type = nullptr;  // the first enhancement type the definition allows
};
EnhFrame enhIconFrame(const BasePower* def, bool recipe);

// The level number: its text ("" when the definition uses the player's level) and its colours
// (top and bottom of the gradient) for a character level index.
std::string enhNumberText(const BasePower* def, int displayLevel, int combines);
void enhNumberColours(const BasePower* def, int displayLevel, int combines, int characterLevel, uint32_t* top,
                      uint32_t* bottom);

inline constexpr uint32_t kEnhNumberRed = 0xFF0000FFu;
inline constexpr uint32_t kEnhNumberCyan = 0x00DEFFFFu;
inline constexpr uint32_t kEnhNumberYellow = 0xFFFF00FFu;
inline constexpr uint32_t kEnhNumberGreen = 0x00FF00FFu;
inline constexpr uint32_t kEnhNumberWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kEnhNumberWhiteBottom = 0x88B6FFFFu;

// displayLevel is the level index + 1. Centred on (x, y), or with (x, y) its top-left corner.
// Every sprite in the colour. The type icon drawn, none when no type entry was found.
AtlasTex* drawEnhancement(const BasePower* def, int displayLevel, int combines, float x, float y, float z,
                          float scale, float textScale, uint32_t colour, bool topLeft, bool recipe);

enum EnhRingState : int {
    kEnhRingNormal = 0,
    kEnhRingUnavailable = 1,
    kEnhRingHighlighted = 2,
    kEnhRingShownElsewhere = 3,  // its enhancement sits in the combine panel
    kEnhRingLocked = 5,          // an inventory slot past the usable ones
};
uint32_t enhRingColour(int state);
// With an enhancement (and state not 3) only the enhancement, through its display record, at
// scale x 1.1; its box. Otherwise the empty ring; none.
AtlasTex* drawEnhancementRing(Boost* boost, float x, float y, float z, float scale, int state, int menu,
                              bool tooltip);
