// The enhancement display record: creation from a name, a Boost or a recipe, the lazily rebuilt
// description with its usage lines and set section, and the icon with its tooltip.
#include "economy/uienhancement.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/experience.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econhooks.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"

namespace {

// This is the starting capacity handed to growBufInit for a record's description.
constexpr int kInfoTextSize = 1024;
// The size of the temporary block that boost_InfoText fills. The same figure is passed to it as
// the limit, so allocation and limit must change together.
constexpr int kHelpTextSize = 4096;
// Zero-based, like the levels it is compared with. An enhancement whose maximum slot level is 49
// or higher gets no "last usable level" line.
constexpr int kTopSlotLevel = 49;
constexpr int kTopBoostLevel = 50;

// Null both without a player entity and when that entity yields no character, so callers have to
// cope with null.
const Character* playerCharacter() {
    Entity* e = entPlayerPtr();
    return e ? charEntCharacter(e) : nullptr;
}

// The caller owns the result and releases it through uiEnhancementFree. The record starts stale,
// so no text is built until something asks for it or draws it.
uiEnhancement* newRecord(const BasePower* definition, int level) {
    // The zero fill matters: uiEnhancementRefreshText calls growBufFree on info before its first
    // growBufInit, and boost, recipe and tooltip must start out empty.
    auto* r = static_cast<uiEnhancement*>(std::calloc(1, sizeof(uiEnhancement)));
    r->definition = definition;
    r->level = level;
    r->tint = kEnhancementTintWhite;
    r->stale = 1;
    return r;
}

// The result is never null, so it can go straight to a %s. A null key, or one that yields no text,
// becomes an empty string.
const char* tr(const char* key) {
    const char* text = key ? localizedPrintf(key) : nullptr;
    return text ? text : "";
}

void redLine(StuffBuff* b, const char* text) { growBufPrintf(b, "<br><color red>%s</color> ", text); }
void vestralLine(StuffBuff* b, const char* text) { growBufPrintf(b, "<br><color vestral>%s</color> ", text); }

// The number of the power's Boosts that belong to a set of that name.
// A piece counts as slotted when one of its variants shares its name with a definition slotted
// in the same power.
bool pieceSlotted(const BoostList* piece, const Power* power) {
    // Without a power nothing counts as slotted, which makes setSection show every piece in Gray.
    if (!piece || !power) return false;
    for (int i = 0; i < eaSize(&piece->ppBoosts); ++i) {
        const BasePower* variant = piece->ppBoosts[i];
        if (!variant || !variant->pchName) continue;
        for (int s = 0; s < eaSize(&power->ppSlots); ++s) {
            const Boost* b = power->ppSlots[s];
            if (b && b->ppowBase && b->ppowBase->pchName && std::strcmp(b->ppowBase->pchName, variant->pchName) == 0)
                return true;
        }
    }
    return false;
}

// The definition must belong to a set, since the set is dereferenced unchecked;
// uiEnhancementAddDetailText tests that first. Slotted counts need a Boost with a parent power.
// Otherwise the heading gives just the number of pieces in the set.
void setSection(const BasePower* def, StuffBuff* b, const Boost* boost, bool recipeAttached) {
    const BoostSet* set = def->pBoostSetMember;
    const Power* power = boost ? boost->ppowParent : nullptr;
    const int slotted = power ? uiEnhancementSlottedFromSet(power, set) : 0;
    growBufPrintf(b, "<br>");
    if (power)
        growBufPrintf(b, "<br><color InfoBlue>%s: %s (%d/%d)</color><br>%s %s", tr("BoostSet_Set"),
                      tr(set->pchDisplayName), slotted, eaSize(&set->ppBoostLists), tr("BoostCategory"),
                      tr(set->pchGroupName));
    else
        growBufPrintf(b, "<br><color InfoBlue>%s: %s (%d)</color><br>%s %s", tr("BoostSet_Set"),
                      tr(set->pchDisplayName), eaSize(&set->ppBoostLists), tr("BoostCategory"),
                      tr(set->pchGroupName));
    // A record that carries a recipe skips the piece list but still gets the bonuses below.
    if (!recipeAttached) {
        for (int i = 0; i < eaSize(&set->ppBoostLists); ++i) {
            const BoostList* piece = set->ppBoostLists[i];
            // The first variant only supplies the label; pieceSlotted accepts a match on any
            // variant of the piece.
            const BasePower* first = (piece && eaSize(&piece->ppBoosts) > 0) ? piece->ppBoosts[0] : nullptr;
            const char* colour = pieceSlotted(piece, power) ? "vestral" : "Gray";
            growBufPrintf(b, "<br>&nbsp;&nbsp;&nbsp;<color %s>%s</color>", colour,
                          tr(first ? first->pchDisplayName : nullptr));
        }
    }
    growBufPrintf(b, "<br>");
    growBufPrintf(b, "<br><color InfoBlue>%s:</color>", tr("BoostSet_SetBonus"));
    for (int i = 0; i < eaSize(&set->ppBonuses); ++i) {
        const BoostSetBonus* bonus = set->ppBonuses[i];
        // Bonuses that need just one Boost are not listed.
        if (!bonus || bonus->iMinBoosts == 1) continue;
        // With 2 Boosts slotted, a bonus needing 2 is SpringGreen and one needing 3 is Gray.
        const char* colour = slotted >= bonus->iMinBoosts ? "SpringGreen" : "Gray";
        if (bonus->pBonusPower)
            growBufPrintf(b, "<br><color %s>(%d) %s</color>", colour, bonus->iMinBoosts,
                          tr(bonus->pBonusPower->pchDisplayHelp));
        // Each automatic power has its own line, under the same threshold and colour as the bonus
        // it comes with.
        for (int a = 0; a < eaSize(&bonus->ppAutoPowers); ++a)
            if (bonus->ppAutoPowers[a])
                growBufPrintf(b, "<br><color %s>(%d) %s</color>", colour, bonus->iMinBoosts,
                              tr(bonus->ppAutoPowers[a]->pchDisplayHelp));
    }
}

}  // namespace

int uiEnhancementSlottedFromSet(const Power* power, const BoostSet* set) {
    if (!power || !set || !set->pchName) return 0;
    int n = 0;
    for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
        const Boost* b = power->ppSlots[i];
        const BoostSet* member = (b && b->ppowBase) ? b->ppowBase->pBoostSetMember : nullptr;
        // This counts Boosts, not distinct pieces: the same enhancement slotted twice adds 2,
        // though it colours a single piece line in setSection.
        if (member && member->pchName && std::strcmp(member->pchName, set->pchName) == 0) ++n;
    }
    return n;
}

uiEnhancement* uiEnhancementCreate(const char* fullName, int level) {
    if (!fullName) return nullptr;
    const BasePower* def = powerdict_GetBasePowerByFullName(&g_PowerDictionary, fullName, false);
    return def ? newRecord(def, level) : nullptr;
}

// The former record is freed before the new one is attached, so pointers to it must not be used
// after this call.
uiEnhancement* uiEnhancementCreateFromBoost(Boost* boost) {
    if (!boost) return nullptr;
    uiEnhancementFreeBoostDisplay(boost);
    uiEnhancement* r = newRecord(boost->ppowBase, boost->iLevel + 1);
    r->boost = boost;
    boost->pDisplay = r;
    return r;
}

// A recipe reaches its enhancement either directly through pchEnhancementReward, or through one
// more recipe looked up by name and level. The one-based level becomes zero-based in the record:
// 25 is stored as 24, and uiEnhancementDraw adds the 1 back.
uiEnhancement* uiEnhancementCreateFromRecipe(const DetailRecipe* recipe, int level, bool enhancementOnly) {
    if (!recipe) return nullptr;
    const DetailRecipe* found = recipe;
    const bool direct = recipe->pchEnhancementReward && *recipe->pchEnhancementReward;
    if (!direct) {
        if (!recipe->pchRecipeReward || !*recipe->pchRecipeReward || !VTR_HOOK_INSTALLED(economyHooks(), recipeFind)) return nullptr;
        // For level 25 the lookup name is the reward name followed by "_25". The recipe found must
        // name an enhancement itself; the search goes no further.
        const std::string name = std::string(recipe->pchRecipeReward) + "_" + std::to_string(level);
        found = economyHooks().recipeFind(name.c_str());
        if (!found || !found->pchEnhancementReward || !*found->pchEnhancementReward) return nullptr;
    }
    uiEnhancement* r = uiEnhancementCreate(found->pchEnhancementReward, level - 1);
    // enhancementOnly drops the recipe only on the direct route. On the other route the recipe
    // passed in is kept, not the one found, so the components listed are those of the caller's
    // recipe. The record borrows this pointer and never frees it.
    if (r && !(enhancementOnly && direct)) r->recipe = recipe;
    return r;
}

// The definition, Boost and recipe are borrowed and left alone. A Boost's record should go through
// uiEnhancementFreeBoostDisplay, because this function does not clear the Boost's pDisplay.
void uiEnhancementFree(uiEnhancement** holder) {
    if (!holder || !*holder) return;
    uiEnhancement* r = *holder;
    growBufFree(&r->info);
    freeToolTip(&r->tooltip);
    std::free(r);
    *holder = nullptr;
}

void uiEnhancementFreeBoostDisplay(Boost* boost) {
    if (!boost || !boost->pDisplay) return;
    auto* r = static_cast<uiEnhancement*>(boost->pDisplay);
    uiEnhancementFree(&r);
    boost->pDisplay = nullptr;
}

void uiEnhancementInfoText(int level, const BasePower* definition, const Boost* boost, StuffBuff* buffer) {
    if (!definition) return;
    char* text = static_cast<char*>(std::malloc(kHelpTextSize));
    // Keeps the text a valid empty string if nothing gets written into it.
    text[0] = 0;
    boost_InfoText(text, kHelpTextSize, entPlayerPtr(), boost, definition, level);
    // Printed through %s so that percent signs in the help text are not taken as conversions.
    if (buffer) growBufPrintf(buffer, "%s", text);
    std::free(text);
}

void uiEnhancementAddDetailText(int level, const BasePower* def, StuffBuff* b, const Boost* boost,
                                bool recipeAttached) {
    if (!def || !b) return;
    const Character* c = playerCharacter();
    // Levels here are zero-based, and the messages add 1 for the reader. Without a character the
    // level counts as 0 and the origin test is skipped.
    const int p = c ? character_CalcExperienceLevel(c) : 0;
    const int minLevel = boost_GetMinSlotLevel(level, def);
    const int maxLevel = boost_GetMaxSlotLevel(def, level);
    const bool combinable = def->bBoostCombinable;
    const bool ignores = def->bBoostIgnoreEffectiveness;
    if (!combinable) redLine(b, tr("EnhancementNotCombinable"));
    if (!def->bBoostTradeable) redLine(b, tr("EnhancementNoTrade"));
    if (def->bBoostAccountBound) growBufPrintf(b, "<br>%s", tr("EnhancementAccountBound"));
    if (def->bBoostUsePlayerLevel) {
        growBufPrintf(b, "<br>%s", tr("EnhancementAttunded"));
        if (def->iMaxBoostLevel < kTopBoostLevel)
            growBufPrintf(b, " %s", localizedPrintf("EnhancementAttundedMaxLevel", def->iMaxBoostLevel));
        if (minLevel > 0) growBufPrintf(b, " %s", localizedPrintf("EnhancementAttundedMinLevel", minLevel + 1));
    }
    const CharacterOrigin* origin = c ? c->origin : nullptr;
    // At most one line comes from this chain, and a wrong origin hides any level message. For a
    // player at p = 9, a minimum of 11 reports level 12, while a minimum of exactly 9 on a piece
    // that neither combines nor ignores effectiveness reports p + 2 = 11.
    if (origin && !boost_AllowsOrigin(def, origin->pchName))
        redLine(b, localizedPrintf("EnhancementNotRightOrigin", tr(origin->pchDisplayName)));
    else if (minLevel > p)
        redLine(b, localizedPrintf("EnhancementUseLevel", minLevel + 1));
    else if (minLevel == p && !combinable && !ignores)
        vestralLine(b, localizedPrintf("EnhancementCombineLevel", p + 2));
    else if (maxLevel == p && ignores && maxLevel < kTopSlotLevel)
        vestralLine(b, tr("EnhancementMaxUseLevel"));
    else if (maxLevel < p) {
        if (combinable) vestralLine(b, tr("EnhancementNotUseful"));
        else if (!ignores) redLine(b, tr("EnhancementNotCombinableUseful"));
    }
    if (ignores) vestralLine(b, tr("EnhancementIgnoreEffectiveness"));
    if (def->pBoostSetMember) setSection(def, b, boost, recipeAttached);
}

// Rebuilds the text from nothing, so a pointer got earlier from uiEnhancementGetText must not be
// kept across this call. Without a definition the text stays empty, yet the record still stops
// being stale.
void uiEnhancementRefreshText(uiEnhancement* r) {
    if (!r) return;
    growBufFree(&r->info);
    growBufInit(kInfoTextSize, &r->info);
    const BasePower* def = r->definition;
    const Boost* boost = r->boost;
    if (def) {
        // Combines raise the level used for the help text: iLevel 24 with 2 combines gives 26. The
        // usage lines below go back to 24 when the Boost's definition is boostable.
        const int level = boost ? boost->iLevel + boost->iNumCombines : r->level;
        growBufPrintf(&r->info, "<color InfoBlue><b>%s</b></color><p>", tr(def->pchDisplayName));
        growBufPrintf(&r->info, "<color vestral>%s</color><p>", tr(def->pchDisplayShortHelp));
        if (!def->pBoostSetMember && def->psetParent)
            growBufPrintf(&r->info, "<color vestral>%s</color><p>", tr(def->psetParent->pchDisplayShortHelp));
        uiEnhancementInfoText(level, def, boost, &r->info);
        if (r->recipe) recipeAppendComponents(r->recipe, playerCharacter(), &r->info, "White", "Red");
        growBufPrintf(&r->info, "<br>");
        const int detailLevel = (boost && boost->ppowBase && boost->ppowBase->bBoostBoostable) ? boost->iLevel : level;
        uiEnhancementAddDetailText(detailLevel, def, &r->info, boost, r->recipe != nullptr);
    }
    r->stale = 0;
}

// The text belongs to the record, and the caller must not free it.
const char* uiEnhancementGetText(uiEnhancement* r) {
    if (!r) return nullptr;
    if (r->stale) uiEnhancementRefreshText(r);
    return r->info.text;
}

void uiEnhancementClearTooltip(uiEnhancement* r) {
    if (!r) return;
    freeToolTip(&r->tooltip);
    // The zeroing leaves text null and drawn 0, the two fields uiEnhancementDraw tests.
    std::memset(&r->tooltip, 0, sizeof r->tooltip);
}

AtlasTex* uiEnhancementDraw(uiEnhancement* r, float x, float y, float z, float iconScale, float levelScale,
                            int tooltipMenu, int tooltipWindow, bool allowTooltip, bool cornerAligned,
                            float tooltipDrop) {
    if (!r) return nullptr;
    if (r->stale) {
        // The definition is read again from the Boost only on a stale draw.
        if (r->boost) r->definition = r->boost->ppowBase;
        uiEnhancementRefreshText(r);
    }
    r->tooltipShown = 0;
    const int level = r->boost ? r->boost->iLevel + 1 : r->level + 1;
    const int combines = r->boost ? r->boost->iNumCombines : 0;
    AtlasTex* frame = nullptr;
    // Without the hook no icon is drawn and the result is null, but the tooltip is still handled.
    if (VTR_HOOK_INSTALLED(economyHooks(), drawEnhancement))
        frame = economyHooks().drawEnhancement(r->definition, level, combines, x, y, z, iconScale, levelScale, r->tint,
                                               cornerAligned, r->recipe != nullptr);
    const float size = kEnhancementIconSize * iconScale;
    // At iconScale 0.5 the icon is 29 wide, so a centred x of 100 puts its left edge at 85.5.
    const float left = cornerAligned ? x : x - size / 2;
    const float top = cornerAligned ? y : y - size / 2;
    CBox box;
    BuildCBox(&box, left, top, size, size);
    // An open context menu, a caller that allows no tooltip, or a right click on the icon takes
    // the tooltip down before any hover test.
    if ((contextMenu_isOpen() && entPlayerPtr()) || !allowTooltip || mouseClickHit(&box, kMouseButtonRight)) {
        uiEnhancementClearTooltip(r);
        return frame;
    }
    UIBox ui = {left, top, size, size};
    if (clipperIntersects(&ui) && mouseCollision(&box) && !r->tooltip.drawn) {
        // Only the tooltip's area moves; the hover box stays on the icon. A tooltipDrop of 20
        // means no shift, and 40 at iconScale 0.5 shifts it by 10.
        const float drop = (tooltipDrop - 20) * iconScale;
        const float area[4] = {box.lx, box.ly + drop, box.hx, box.hy + drop};
        addToolTip(&r->tooltip);
        r->tooltip.flags |= kToolTipVerbatim;
        showToolTipNow(&r->tooltip, area, uiEnhancementGetText(r), tooltipMenu, tooltipWindow);
        r->tooltipShown = 1;
    } else if (r->tooltip.text) {
        uiEnhancementClearTooltip(r);
    }
    return frame;
}

AtlasTex* uiEnhancementGetIcon(const uiEnhancement* r) {
    if (!r || !r->definition || !r->definition->pchIconName) return nullptr;
    return atlasLoadTextureEx(r->definition->pchIconName, 0);
}

AtlasTex* uiEnhancementGetCategoryIcon(const uiEnhancement* r) {
    if (!r || !r->definition) return nullptr;
    // The first allowed entry that maps to a category decides the icon; later ones are ignored.
    for (int i = 0; i < eaSize(&r->definition->pBoostsAllowed); ++i)
        if (const AttribName* name = boost_CategoryOfEntry(r->definition->pBoostsAllowed[i]))
            return economyArt(name->pchIconName);
    return nullptr;
}

void uiEnhancementSetDirty(uiEnhancement* r) {
    if (r) r->stale = 1;
}

// Every Boost in the power is flagged because each set section counts and colours its neighbours,
// so slotting or removing one changes the others' text. Boosts without a record are skipped.
void uiEnhancementSetPowerDirty(Power* power) {
    if (!power) return;
    for (int i = eaSize(&power->ppSlots) - 1; i >= 0; --i) {
        Boost* b = power->ppSlots[i];
        if (b && b->pDisplay) static_cast<uiEnhancement*>(b->pDisplay)->stale = 1;
    }
}

void uiEnhancementSetColor(uiEnhancement* r, uint32_t rgba) {
    // The tint is not part of the text, so the record need not go stale; the next draw picks it
    // up.
    if (r) r->tint = rgba;
}
