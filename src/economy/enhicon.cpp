/*
 * Chooses the frame art, level text and colours for an enhancement and draws them as stacked
 * sprites, and also draws the slot ring that holds or replaces the icon. The choice of art happens
 * in one place, frameArt, which both the string-returning query and the drawing use, so the two
 * can't disagree. Drawing then looks up the sprites, lays them out either centred or from a
 * corner, and finishes with the number, whose colour depends on the current character's level.
 * Apart from the constant tables nothing is kept here between calls; the definitions, origin list
 * and boost tables are read afresh each time.
 */
#include "economy/enhicon.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/services.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/experience.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/uienhancement.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uitooltip.h"

namespace {

// The frame art names are whole literals: the icons are drawn many times a frame and build no
// names while drawing.
struct FrameHalves {
    const char* left;
    const char* right;
};

// Ties an origin's name to its two half frames. The name is compared without regard to case, the
// art names are handed on exactly as spelt.
struct OriginStem {
    const char* origin;
    FrameHalves art;
};
constexpr OriginStem kOriginStems[] = {
    {"Magic", {"E_orgin_magic_L.tga", "E_orgin_magic_R.tga"}},
    {"Science", {"E_orgin_scientific_L.tga", "E_orgin_scientific_R.tga"}},
    {"Mutation", {"E_orgin_mutant_L.tga", "E_orgin_mutant_R.tga"}},
    {"Technology", {"E_orgin_tech_L.tga", "E_orgin_tech_R.tga"}},
    {"Natural", {"E_orgin_natural_L.tga", "E_orgin_natural_R.tga"}},
    {"Generic", {"E_orgin_generic_L.tga", "E_orgin_generic_R.tga"}},
};
// The same art as the table's Generic row, reached by another way: this one is picked by the
// enhancement's name, the row by an origin entry.
constexpr FrameHalves kGenericFrame = {"E_orgin_generic_L.tga", "E_orgin_generic_R.tga"};
constexpr FrameHalves kInventionFrame = {"E_orgin_invention_L.tga", "E_orgin_invention_R.tga"};
constexpr FrameHalves kSuperiorAttunedFrame = {"E_origin_superiorattune_L.tga", "E_origin_superiorattune_R.tga"};
constexpr FrameHalves kAttunedFrame = {"E_origin_attune_L.tga", "E_origin_attune_R.tga"};
constexpr FrameHalves kSpecialFrame = {"E_orgin_uber_L.tga", "E_orgin_uber_R.tga"};
constexpr const char* kRecipeFrame = "E_origin_recipe_schematic.tga";

struct KindFrame {
    EnhFrameKind kind;
    FrameHalves art;
};

// What enhIconFrame gives, with the names as literals (null for none).
struct FrameArt {
    EnhFrameKind kind = EnhFrameKind::Origin;
    const char* left = nullptr;
    const char* right = nullptr;
    const AttribName* type = nullptr;
};

// Gives null for a null name or an origin without a row. The result points into the constant
// table, so it stays valid and nobody frees it.
const OriginStem* stemOf(const char* origin) {
    for (const OriginStem& s : kOriginStems)
        if (origin && nocase::equal(origin, s.origin)) return &s;
    return nullptr;
}

// Falls back to the untranslated key when the message store has no text, so the name tests in
// kindFrame always get a string, at worst an empty one.
const char* translatedName(const BasePower* def) {
    if (!def->pchName) return "";
    const char* t = localizedFindMessage(def->pchName);
    return t ? t : def->pchName;
}

// Also the dividing line inside pBoostsAllowed: entries from 0 up to this count, exclusive, index
// the origin list, and the rest are looked up as enhancement types.
int originTotal() { return eaSize(&g_CharacterOrigins.ppOrigins); }

// Entries that boost_CategoryOfEntry doesn't know are passed over, so the first entry with a type
// wins wherever it stands in the list.
const AttribName* firstType(const BasePower* def) {
    for (int i = 0; i < eaSize(&def->pBoostsAllowed); ++i)
        if (const AttribName* type = boost_CategoryOfEntry(def->pBoostsAllowed[i])) return type;
    return nullptr;
}

// The kinds before the origin frame, in the order they are tested.
bool kindFrame(const BasePower* def, KindFrame* out) {
    // The first match wins, so the order matters: "superior_attuned" contains "attuned" and has to
    // be tested before it. When nothing matches, out is left untouched and the caller goes on to
    // the origins.
    const char* name = translatedName(def);
    const char* set = def->psetParent ? def->psetParent->pchName : nullptr;
    if (strstri(name, "generic")) *out = {EnhFrameKind::Generic, kGenericFrame};
    else if (set && nocase::startsWith(set, "crafted_")) *out = {EnhFrameKind::Invention, kInventionFrame};
    else if (std::strstr(name, "superior_attuned")) *out = {EnhFrameKind::SuperiorAttuned, kSuperiorAttunedFrame};
    else if (std::strstr(name, "attuned")) *out = {EnhFrameKind::Attuned, kAttunedFrame};
    else if (std::strstr(name, "vivodov") || std::strstr(name, "titan") || std::strstr(name, "hydra"))
        *out = {EnhFrameKind::Special, kSpecialFrame};
    else return false;
    return true;
}

FrameArt frameArt(const BasePower* def, bool recipe) {
    FrameArt f;
    if (!def) return f;
    // A recipe is decided before any name test, so a recipe for a crafted set still gets the
    // schematic. Its art is one piece and right stays null.
    if (recipe) {
        f.kind = EnhFrameKind::Recipe;
        f.left = kRecipeFrame;
        f.type = firstType(def);
        return f;
    }
    KindFrame k;
    if (kindFrame(def, &k)) {
        f.kind = k.kind;
        f.left = k.art.left;
        f.right = k.art.right;
        f.type = firstType(def);
        return f;
    }
    // Origins: the first names the left half, the second the right; one origin gives both.
    const OriginStem* stem = nullptr;
    // Counts origin entries, including those without art. With Magic and then Mutation in the
    // list, the left half is the magic one and the right half the mutant one; with Magic alone,
    // the step after the loop supplies the magic right half.
    int origins = 0;
    const int n = originTotal();
    for (int i = 0; i < eaSize(&def->pBoostsAllowed); ++i) {
        const int entry = def->pBoostsAllowed[i];
        if (entry >= 0 && entry < n) {
            const CharacterOrigin* o = g_CharacterOrigins.ppOrigins[entry];
            // An origin without a row leaves stem as it was, so in second place it repeats the
            // first origin's art on the right.
            if (const OriginStem* s = stemOf(o ? o->pchName : nullptr)) stem = s;
            ++origins;
            if (origins == 1 && stem) f.left = stem->art.left;
            if (origins == 2 && stem) f.right = stem->art.right;
        } else if (!f.type) {
            f.type = boost_CategoryOfEntry(entry);
        }
    }
    if (!f.right && stem) f.right = stem->art.right;
    return f;
}

int listLength(const std::vector<float>& list) { return int(list.size()); }

// Outside the table the factor is 1, which enhNumberColours treats as neutral, neither yellow nor
// green.
float boosterEffect(int combines) {
    const std::vector<float>& t = boostTables().effectBoosters;
    return combines >= 0 && combines < listLength(t) ? t[size_t(combines)] : 1.0f;
}

// Without a character the level index is 0, so the number can still be coloured.
int characterLevel() {
    const Character* c = econCharacter();
    return c ? character_CalcExperienceLevel(c) : 0;
}

AtlasTex* art(const char* name) { return name && *name ? economyArt(name) : nullptr; }

}  // namespace

// Copies the literals into strings for callers outside the drawing path; a missing half becomes an
// empty string.
EnhFrame enhIconFrame(const BasePower* def, bool recipe) {
    const FrameArt a = frameArt(def, recipe);
    EnhFrame f;
    f.kind = a.kind;
    if (a.left) f.left = a.left;
    if (a.right) f.right = a.right;
    f.type = a.type;
    return f;
}

// Examples for display level 25: no combines gives "25", two give "25++" and three give "25+3". A
// boostable definition uses the digit form from the start, so one combine gives "25+1".
std::string enhNumberText(const BasePower* def, int displayLevel, int combines) {
    if (!def || def->bBoostUsePlayerLevel) return "";
    std::string text = std::to_string(displayLevel);
    if (combines == 0) return text;
    if ((combines == 1 || combines == 2) && !def->bBoostBoostable) return text + std::string(size_t(combines), '+');
    return text + "+" + std::to_string(combines);
}

// Both outputs are written in every case. They start as the white gradient, which remains when the
// definition is null or the factor is exactly 1; the other outcomes set one flat colour for top
// and bottom.
void enhNumberColours(const BasePower* def, int displayLevel, int combines, int level, uint32_t* top,
                      uint32_t* bottom) {
    *top = kEnhNumberWhite;
    *bottom = kEnhNumberWhiteBottom;
    if (!def) return;
    // Display levels count from 1 and level indexes from 0. Display level 25 with two combines
    // gives 25 - 1 + 2 = 26, which is compared with the character's index.
    const int effective = displayLevel - 1 + combines;
    const bool ignores = def->bBoostIgnoreEffectiveness != 0;
    float f = ignores ? 1.0f : boost_EffectivenessByLevelDiff(effective, level);
    // Replaces the level-based factor, because a boostable enhancement gains from its combines
    // through the booster table.
    if (def->bBoostBoostable) f = boosterEffect(combines);
    // A boostable enhancement is usable over the range of its own level, others of the level
    // its combines reach.
    const int rangeLevel = def->bBoostBoostable ? displayLevel - 1 : effective;
    const int lo = boost_GetMinSlotLevel(rangeLevel, def);
    const int hi = boost_GetMaxSlotLevel(def, rangeLevel);
    uint32_t c = 0;
    // Red comes first: an enhancement out of its level range, or with no effect, is red even when
    // it ignores effectiveness and would otherwise be cyan.
    if (level < lo || level > hi || f == 0) c = kEnhNumberRed;
    else if (ignores) c = kEnhNumberCyan;
    else if (f < 1) c = kEnhNumberYellow;
    else if (f > 1) c = kEnhNumberGreen;
    if (c) *top = *bottom = c;
}

// Layers rise from z: frame, type icon, own icon at z + 2, number frame at z + 3 and text at z +
// 4. Missing art is skipped and counts as zero size, so the remaining layers are still drawn.
AtlasTex* drawEnhancement(const BasePower* def, int displayLevel, int combines, float x, float y, float z,
                          float s, float t, uint32_t colour, bool topLeft, bool recipe) {
    if (!def) return nullptr;
    const FrameArt frame = frameArt(def, recipe);
    AtlasTex* left = art(frame.left);
    AtlasTex* right = recipe ? nullptr : art(frame.right);
    AtlasTex* type = frame.type ? art(frame.type->pchIconName) : nullptr;
    AtlasTex* own = def->pchIconName ? economyArt(def->pchIconName) : nullptr;
    const float lw = left ? artWidth(left) : 0, lh = left ? artHeight(left) : 0;
    const float rh = right ? artHeight(right) : 0;
    // The origin frame's box, for the number frame.
    float frameTop, frameBottom, frameMid;
    if (topLeft) {
        if (left) displaySpriteClipped(left, x, y, z, s, s, colour);
        if (right) displaySpriteClipped(right, x + lw * s, y, z, s, s, colour);
        if (type) {
            // The offset is a sixth of the type icon's own scaled size, and the enhancement's own
            // icon shares that corner. The own icon is drawn only when a type icon was found, here
            // and in the centred layout.
            const float ix = x + artWidth(type) * s / 6, iy = y + artHeight(type) * s / 6;
            displaySpriteClipped(type, ix, iy, z + 1, s, s, colour);
            if (own) displaySpriteClipped(own, ix, iy, z + 2, s, s, colour);
        }
        frameTop = y;
        frameBottom = y + lh * s;
        // With two halves the middle is the seam between them; with a single piece it is half that
        // piece's width.
        frameMid = right ? x + lw * s : x + lw * s / 2;
    } else {
        if (recipe) {
            if (left) displaySpriteClipped(left, x - 32 * s, y - lh * s / 2, z, s, s, colour);
        } else {
            if (left) displaySpriteClipped(left, x - lw * s, y - lh * s / 2, z, s, s, colour);
            if (right) displaySpriteClipped(right, x, y - rh * s / 2, z, s, s, colour);
        }
        if (type) {
            displaySpriteClipped(type, x - artWidth(type) * s / 2, y - artHeight(type) * s / 2, z + 1, s, s, colour);
            if (own) displaySpriteClipped(own, x - artWidth(own) * s / 2, y - artHeight(own) * s / 2, z + 2, s, s, colour);
        }
        frameTop = y - lh * s / 2;
        frameBottom = y + lh * s / 2;
        frameMid = x;
    }
    // No number is shown for these, and leaving here also keeps the empty number frame from being
    // drawn.
    if (def->bBoostUsePlayerLevel) return type;
    const bool ignores = def->bBoostIgnoreEffectiveness != 0;
    // Below full scale the number is drawn without its frame, which is why the text positions
    // further down differ for s < 1.
    if (s >= 1) {
        if (AtlasTex* number = economyArt("E_Number_Frame_2digit.tga")) {
            // Only the width is stretched, to make room for longer text: at scale 1 a plain "25++"
            // gets a frame 1.3 times as wide. Centring on frameMid spreads the extra width to both
            // sides.
            float xs = s;
            if (ignores) xs = def->bBoostBoostable && combines > 0 ? 1.5f * s : s;
            else if (combines >= 2) xs = 1.3f * s;
            const float nh = artHeight(number) * s;
            const float ny = ignores ? frameTop : frameBottom - nh;
            displaySpriteClipped(number, frameMid - artWidth(number) * xs / 2, ny, z + 3, xs, s, colour);
        }
    }
    uint32_t top, bottom;
    enhNumberColours(def, displayLevel, combines, characterLevel(), &top, &bottom);
    const std::string text = enhNumberText(def, displayLevel, combines);
    const float H = lh;
    // The text position follows the left art's height. For a height of 64 at scale 1 in the corner
    // layout, half is 32 and an ordinary number goes to x + 32, y + 63.
    const float half = std::floor(H / 2);
    float tx, ty, ys = t;
    if (topLeft) {
        if (ignores) {
            tx = s < 1 ? x + s * (half - 1.5f) : x + s * half;
            ty = s < 1 ? y + 13 * s : y + 11.3f * s;
            ys = 2 * t;
        } else {
            tx = x + s * half;
            ty = s < 1 ? y + s * H : y + s * (H - 1);
        }
    } else if (ignores) {
        tx = s < 1 ? x - 1.5f * s : x;
        ty = s < 1 ? y + 3.5f * (t - 1) - 14 * s : y + 11.5f * t - s * H / 2;
    } else {
        tx = s < 1 ? x - 1.5f * s : x + 0.2f * s;
        ty = s < 1 ? y + s * H / 2 : y + s * (H / 2 - 2);
    }
    uiTextPrint(kUiFontDefault, tx, ty, z + 4, t, ys, kUiPrintCentreX, top, bottom, text.c_str());
    return type;
}

uint32_t enhRingColour(int state) {
    return state == kEnhRingUnavailable || state == kEnhRingShownElsewhere || state == kEnhRingLocked ? 0x888888FFu
                                                                                                       : 0xFFFFFFFFu;
}

// The display record is kept on the enhancement and created the first time it is needed; the cast
// relies on pDisplay holding nothing but a uiEnhancement. An enhancement shown elsewhere takes the
// empty-ring path although it is present.
AtlasTex* drawEnhancementRing(Boost* boost, float x, float y, float z, float s, int state, int menu, bool tooltip) {
    const uint32_t colour = enhRingColour(state);
    if (boost && boost->ppowBase && state != kEnhRingShownElsewhere) {
        uiEnhancement* record = static_cast<uiEnhancement*>(boost->pDisplay);
        if (!record) record = uiEnhancementCreateFromBoost(boost);
        uiEnhancementSetColor(record, colour);
        return uiEnhancementDraw(record, x, y, z, s * 1.1f, 1.1f, menu, 0, tooltip, false, 0);
    }
    // Over the game world one ring at double scale is used; in menus the normal ring lies over a
    // highlight ring one layer below. An offscreen render during the game menu counts as a menu,
    // unless a cutscene is running.
    const bool overGame = (VTR_CALL_HOOK(svcEntities(), cutsceneRunning)) ||
                          (menuIsCurrent(MENU_GAME) &&
                           !(VTR_CALL_HOOK(svcGraphics(), offscreenRenderActive)));
    const bool highlighted = state == kEnhRingHighlighted;
    if (overGame) {
        econSpriteCentred("tray_ring_power.tga", x, y, z + 2, 2 * s, colour);
    } else {
        econSpriteCentred(highlighted ? "EnhncTray_Ring_highlight.tga" : "EnhncTray_Ring.tga", x, y, z + 2, s, colour);
        econSpriteCentred("EnhncTray_Ring_highlight.tga", x, y, z + 1, s, colour);
    }
    // Colours are red, green, blue, alpha, so the locked hole has an alpha of 0 while the ring
    // around it keeps its grey.
    const uint32_t hole = state == kEnhRingLocked ? 0x88888800u : colour;
    econSpriteCentred(highlighted ? "EnhncTray_RingHole_highlight.tga" : "EnhncTray_RingHole.tga", x, y, z, s, hole);
    return nullptr;
}
