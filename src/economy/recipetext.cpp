// Recipe presentation: need/have tables, title rows, icons and tooltips, translated-name caches,
// the workshop order and the recipe drag.
#include "economy/recipetext.h"
#include "core/standin.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/chareval.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econhooks.h"
#include "economy/invtypes.h"
#include "economy/recipedef.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/smfutil.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Turns recipe definitions and a character's holdings into markup text, icons and a sort order.
// recipeBuildRowText and recipeAppendComponents both let the canCraft hook work on an array of
// held salvage, then pass that array to recipeBuildTooltip, which writes the need and have table.
// Finished row text lives in a RecipeRowTable that owns its rows, while g_hover owns the one
// enhancement record kept for hovering. Translated names used for sorting are cached for the whole
// run, so their pointers can be kept.
constexpr int kTitleSize = 1024;
constexpr float kCouponRate = 0.75f;
constexpr int kSkinVillain = 1;
constexpr int kSkinThird = 2;
// Takes colour, cell text, need and have, in that order; %% prints the percent sign of the column
// width.
constexpr char kRowFormat[] =
    "<color %s><tr border=0><td>%s</td><td width=20%% align=right>%d</td><td width=20%% align=right>%d</td></tr>"
    "</color>";

// Gives an empty string for a null key or a null translation, so the result can go straight into a
// %s.
const char* tr(const char* key) {
    const char* text = key ? localizedPrintf(key) : nullptr;
    return text ? text : "";
}


// The price is an expression evaluated for the character; a missing or empty one costs 0. A coupon
// takes a quarter off and the result is cut to a whole number: 1001 becomes 750.75, then 750.
int64_t creationCost(const DetailRecipe* r, const Character* c) {
    if (!r->ppchCreationCost || eaSize(&r->ppchCreationCost) == 0) return 0;
    int64_t cost = chareval_Eval(r->pchSourceFile ? r->pchSourceFile : "", r->ppchCreationCost, c);
    const EconomyHooks& h = economyHooks();
    if (VTR_CALL_HOOK(h, couponInUse)) cost = int64_t(double(cost) * kCouponRate);
    return cost;
}

// Returns a message key, not text, so the caller still has to translate it.
const char* currencyName() {
    const int skin = VTR_CALL_HOOK(economyHooks(), uiSkin);
    if (skin == kSkinVillain) return "V_InfluenceString";
    if (skin == kSkinThird) return "InfluenceDizavozir";
    return "InfluenceString";
}

// Enough points are not sufficient: without the spending permission the row still gets the lack
// colour. need and have are passed to the message as well as to the two number cells.
void supergroupRow(StuffBuff* b, const char* key, int need, int have, const char* haveColour, const char* lack) {
    const EconomyHooks& h = economyHooks();
    const bool allowed = VTR_CALL_HOOK(h, supergroupPermission, "SgPermissionAllowedToSpendRaidPoints");
    const char* colour = (have >= need && allowed) ? haveColour : lack;
    growBufPrintf(b, kRowFormat, colour, localizedPrintf(key, need, have), need, have);
}

// Translates a key on first use and keeps that text for the rest of the run. Returned pointers
// stay good because map nodes don't move on a rehash and nothing is erased. Unlike tr, a null key
// gives null here.
struct NameCache {
    std::unordered_map<std::string, std::string> byKey;
    NameCache() { byKey.reserve(128); }
    const char* get(const char* key) {
        if (!key) return nullptr;
        auto it = byKey.find(key);
        if (it == byKey.end()) it = byKey.emplace(key, tr(key)).first;
        return it->second.c_str();
    }
};
NameCache& displayNames() {
    static NameCache cache;
    return cache;
}
NameCache& tabNames() {
    static NameCache cache;
    return cache;
}

// Owned here, one record at a time; drawRecipeIcon frees the old one before storing another.
uiEnhancement* g_hover = nullptr;

const Character* playerCharacter() {
    Entity* e = entPlayerPtr();
    return e ? charEntCharacter(e) : nullptr;
}

// Picks out the icons that drawRecipeIcon puts on a schematic backing. Case is ignored, and icon
// must not be null.
bool schematicIcon(const char* icon) {
    return strcasecmp(icon, "e_icon_gen_inv_power.tga") == 0 || strcasecmp(icon, "e_icon_gen_inv_costume.tga") == 0 ||
           strcasecmp(icon, "temporary_raiddeploypylon.tga") == 0;
}

AtlasTex* art(const char* name) { return economyArt(name); }

}  // namespace

// Appends to b without clearing it. held runs parallel to ppSalvagesRequired and must be at least
// as long; a null array or a null entry counts as none held. have and lack are colour names for
// met and unmet rows.
void recipeBuildTooltip(const DetailRecipe* r, const Character* c, const GenericInvItem* const* held,
                        StuffBuff* b, const char* have, const char* lack) {
    if (!r || !b) return;
    const int64_t cost = creationCost(r, c);
    const int64_t influence = c ? c->influence : 0;
    growBufPrintf(b, "<br><table><tr border=0><td></td>");
    growBufPrintf(b, "<td width=25%% align=right><color %s><b>%s</b></color></td>", have, tr("NeedString"));
    growBufPrintf(b, "<td width=25%% align=right><color %s><b>%s</b></color></td></tr>", have, tr("HaveString"));
    // A recipe that costs nothing gets no currency row at all.
    if (cost > 0) {
        // Both amounts are copied into strings, so neither depends on the result of an earlier
        // localizedPrintf call lasting through the next. This held hides the parameter only inside
        // the block.
        std::string need = localizedPrintf("InfluenceWithCommas", int(cost));
        std::string held = localizedPrintf("InfluenceWithCommas", int(influence));
        growBufPrintf(b,
                      "<color %s><tr border=0><td>%s</td><td width=20%% align=right>%s</td><td width=20%% "
                      "align=right>%s</td></tr></color>",
                      influence >= cost ? have : lack, tr(currencyName()), need.c_str(), held.c_str());
    }
    // A required power is owned or not, so its row reads need 1 and have 0 or 1. An owned one uses
    // its own colour instead of have.
    for (int i = 0; i < eaSize(&r->ppPowersRequired); ++i) {
        const RecipePowerComponent* pc = r->ppPowersRequired[i];
        if (!pc || !pc->power) continue;
        const bool owned = c && character_OwnsPower(c, pc->power);
        const char* colour = owned ? "Vestral" : lack;
        const std::string name = tr(pc->power->pchDisplayName);
        // The escaped form is only for the visible label; the link's argument needs the plain
        // name.
        const std::string shown = smfEscapeForDisplay(name);
        // A name that could break out of the link is shown without one.
        const std::string cell = smfLinkArgSafe(name.c_str())
                                     ? "<a href='cmd:link_info " + name + "'><b><color " + colour + ">[" + shown +
                                           "]</color></b></a>"
                                     : "<b><color " + std::string(colour) + ">[" + shown + "]</color></b>";
        growBufPrintf(b, kRowFormat, colour, cell.c_str(), 1, owned ? 1 : 0);
    }
    for (int i = 0; i < eaSize(&r->ppSalvagesRequired); ++i) {
        const RecipeSalvageComponent* sc = r->ppSalvagesRequired[i];
        // Skipping an entry does not shift the others, since held is read with the same i as the
        // requirement list.
        if (!sc || !sc->salvage) continue;
        const int amount = (held && held[i]) ? held[i]->amount : 0;
        growBufPrintf(b, kRowFormat, amount >= sc->amount ? have : lack, tr(sc->salvage->pchDisplayName), sc->amount,
                      amount);
    }
    const EconomyHooks& h = economyHooks();
    // Entries come in pairs of name and amount, so the loop stops before a trailing name without
    // an amount. For "prestige", "500" it writes a row with need 500. A null amount counts as 0,
    // and a currency other than the two below adds no row.
    for (int i = 0; i + 1 < eaSize(&r->ppchAdditionalComponents); i += 2) {
        const char* name = r->ppchAdditionalComponents[i];
        const int need = std::atoi(r->ppchAdditionalComponents[i + 1] ? r->ppchAdditionalComponents[i + 1] : "0");
        if (!name) continue;
        if (strcasecmp(name, "raidpoints") == 0)
            supergroupRow(b, "RaidPointsString", need, VTR_CALL_HOOK(h, supergroupTokenCount, "raidpoints"),
                          have, lack);
        else if (strcasecmp(name, "prestige") == 0)
            supergroupRow(b, "PrestigeString", need, VTR_CALL_HOOK(h, supergroupPrestige), have, lack);
    }
    growBufPrintf(b, "</table>");
}

// Appends the table for callers that have no held array of their own. Only what canCraft does to
// the array matters here; its answer is not used.
void recipeAppendComponents(const DetailRecipe* r, const Character* c, StuffBuff* b, const char* have,
                            const char* lack) {
    if (!r) return;
    // One entry more than needed, so data() points at real storage even when the recipe needs no
    // salvage. Entries left null show as 0 held.
    std::vector<const GenericInvItem*> held(size_t(eaSize(&r->ppSalvagesRequired)) + 1, nullptr);
    const EconomyHooks& h = economyHooks();
    VTR_CALL_HOOK(h, canCraft, c, r, held.data(), false, VTR_CALL_HOOK(h, couponInUse), 0);
    recipeBuildTooltip(r, c, held.data(), b, have, lack);
}

// The result is a printf format, not finished text: it takes one %f for the scale and opens a font
// tag that the caller closes. A rarity outside the four listed gives null.
const char* recipeRarityFont(int rarity, bool craftable) {
    switch (rarity) {
    case kRecipeRarity_Common: return craftable ? "<font color=White scale=%f>" : "<font color=Gray scale=%f>";
    case kRecipeRarity_Uncommon: return craftable ? "<font color=#FFFF00 scale=%f>" : "<font color=#909000 scale=%f>";
    case kRecipeRarity_Rare: return craftable ? "<font color=#FF5500 scale=%f>" : "<font color=#774400 scale=%f>";
    case kRecipeRarity_VeryRare: return craftable ? "<font color=#A082DC scale=%f>" : "<font color=#70429C scale=%f>";
    default: return nullptr;
    }
}

// Rebuilds the count, the craftable flag and the title from scratch, then clears dirty. It doesn't
// test dirty itself, so the caller decides when a rebuild is worth it. Without showDetails only
// the title line is written.
void recipeBuildRowText(RecipeRowText* row, const Character* c, bool showDetails, float scale) {
    if (!row || !row->recipe) return;
    const DetailRecipe* r = row->recipe;
    row->held = c ? character_RecipeCount(c, r) : 0;
    const char* have = "White";
    const char* lack = "Red";
    // A drop recipe the character holds none of is dimmed, in the same colours as one that can't
    // be crafted. have and lack reach the table below, so the whole row dims together.
    if (row->held == 0 && r->type == kRecipeType_Drop) {
        have = "Gray";
        lack = "#FF3030";
    }
    std::vector<const GenericInvItem*> held(size_t(eaSize(&r->ppSalvagesRequired)) + 1, nullptr);
    const EconomyHooks& h = economyHooks();
    row->craftable = VTR_CALL_HOOK(h, canCraft, c, r, held.data(), false, VTR_HOOK_INSTALLED(h, couponInUse) && h.couponInUse(), 0);
    if (!row->craftable) {
        have = "Gray";
        lack = "#FF3030";
    }
    // The old buffer must go first, since a row is built again whenever its recipe's state
    // changes.
    growBufFree(&row->title);
    growBufInit(kTitleSize, &row->title);
    if (const char* font = recipeRarityFont(r->rarity, row->craftable)) growBufPrintf(&row->title, font, scale * 1.1f);
    // A level below 1, or the flag, leaves the level out; otherwise the name is followed by the
    // level label and number in square brackets.
    if (r->level < 1 || (r->flags & kRecipeFlag_NoLevelDisplayed))
        growBufPrintf(&row->title, "%s</font>", tr(r->pchDisplayName));
    else {
        // The name is copied before tr is called again for the level label in the same print.
        const std::string name = tr(r->pchDisplayName);
        growBufPrintf(&row->title, "%s [%s %d]</font>", name.c_str(), tr("PowerLevel"), r->level);
    }
    if (showDetails) {
        const bool away = VTR_CALL_HOOK(h, awayFromStation);
        // The price line needs the player at a station and a price of at least 1. It turns red
        // when there is no character or too little influence.
        if (!away && r->buyFromVendor >= 1) {
            const bool poor = !c || c->influence < r->buyFromVendor;
            const std::string price = localizedPrintf("InfluenceWithCommas", r->buyFromVendor);
            growBufPrintf(&row->title, "<br>%s%s %s%s", poor ? "<color red>" : "", tr("PriceString"), price.c_str(),
                          poor ? "</color>" : "");
        }
        // A recipe that makes an enhancement or rewards another recipe gets no help text here.
        const bool rewardsItem = (r->pchEnhancementReward && *r->pchEnhancementReward) ||
                                 (r->pchRecipeReward && *r->pchRecipeReward);
        if (!rewardsItem && r->pchDisplayHelp)
            growBufPrintf(&row->title, "<br><color %s>%s</color>", have, tr(r->pchDisplayHelp));
        recipeBuildTooltip(r, c, held.data(), &row->title, have, lack);
        // One room check per kind of thing the recipe makes. inventoryRoomRefusal gives a message
        // key when there is no room, so one recipe can print several refusals.
        const struct {
            RoomCheck check;
            int n;
        } checks[] = {{RoomCheck::Salvage, r->createsSalvage},
                      {RoomCheck::Enhancement, r->createsEnhancement},
                      {RoomCheck::Recipe, r->createsRecipe},
                      {RoomCheck::Inspiration, r->createsInspiration}};
        for (const auto& check : checks)
            if (const char* key = inventoryRoomRefusal(c, check.check, check.n))
                growBufPrintf(&row->title, "<br><color %s>%s</color>", lack, tr(key));
        // An absent or empty condition counts as met; the failure text appears only when the
        // expression evaluates to zero.
        if (r->ppchCreatesRequires && eaSize(&r->ppchCreatesRequires) > 0 &&
            !chareval_Eval(r->pchSourceFile ? r->pchSourceFile : "", r->ppchCreatesRequires, c))
            growBufPrintf(&row->title, "<br><color %s>%s</color>", lack, tr(r->pchDisplayCreatesRequiresFail));
    }
    row->dirty = false;
}

// The hover text for a plain recipe icon: name, help, rewarded power, then the component table.
// The power line is left out when the dictionary does not know the name.
void recipeIconTooltipText(const DetailRecipe* r, const Character* c, StuffBuff* b) {
    if (!r || !b) return;
    growBufPrintf(b, "<color InfoBlue><b>%s</b></color><p>", tr(r->pchDisplayName));
    if (r->pchDisplayHelp) growBufPrintf(b, "<color vestral>%s</color><p>", tr(r->pchDisplayHelp));
    if (r->pchPowerReward && *r->pchPowerReward)
        if (const BasePower* p = powerdict_GetBasePowerByFullName(&g_PowerDictionary, r->pchPowerReward, false))
            growBufPrintf(b, "<color white>%s</color><p>", tr(p->pchDisplayName));
    recipeAppendComponents(r, c, b, "White", "Red");
    growBufPrintf(b, "<br>");
}

// The record stays owned here. The pointer goes bad when another icon takes over the hover or
// recipeHoverFree is called.
uiEnhancement* recipeHoverRecord() { return g_hover; }
void recipeHoverFree() { uiEnhancementFree(&g_hover); }

// Draws the enhancement a recipe makes when there is one, otherwise the recipe's own icon. Null
// does not mean nothing was drawn: a record is returned only when its tooltip is showing or
// keepHover is set, and it still belongs to g_hover.
uiEnhancement* drawRecipeIcon(bool showTooltip, const DetailRecipe* r, int level, float x, float y, float z,
                              float scale, int window, bool keepHover) {
    if (!r) return nullptr;
    const float size = kRecipeIconSize * scale;
    const bool rewardsItem =
        (r->pchEnhancementReward && *r->pchEnhancementReward) || (r->pchRecipeReward && *r->pchRecipeReward);
    if (rewardsItem) {
        uiEnhancement* record = uiEnhancementCreateFromRecipe(r, level, false);
        if (record) {
            const float iconScale = 0.75f * scale;
            // The level number keeps a readable size on small icons.
            const float levelScale = iconScale > 1 ? iconScale : 1.2f * scale;
            uiEnhancementDraw(record, x + 35 * scale, y + 35 * scale, z, iconScale, levelScale, kToolTipGameMenu,
                              window, showTooltip, false, 0);
            // The new record passes to g_hover and the previous one is freed first. In the other
            // case it is freed at once, so a record lasts for just this draw.
            if (record->tooltipShown || keepHover) {
                uiEnhancementFree(&g_hover);
                g_hover = record;
                return g_hover;
            }
            uiEnhancementFree(&record);
            return nullptr;
        }
        // Reached when no enhancement record could be made. The art is stretched to the icon size,
        // and a zero width or height is replaced by 1 to avoid dividing by zero.
        if (AtlasTex* icon = art(r->pchIcon))
            displaySpriteClipped(icon, x, y, z, size / float(icon->width ? icon->width : 1),
                                 size / float(icon->height ? icon->height : 1), 0xFFFFFFFF);
        return nullptr;
    }
    AtlasTex* icon = art(r->pchIcon);
    if (!icon) return nullptr;
    if (schematicIcon(r->pchIcon)) {
        const float s = 0.75f * scale;
        if (AtlasTex* back = art("E_origin_recipe_schematic.tga"))
            displaySpriteClipped(back, x + 14.5f * s, y + 14.5f * s, z, s, s, 0xFFFFFFFF);
        // The pylon art is enlarged by a third, which undoes the 0.75 and brings it back to the
        // caller's scale.
        const float iconScale = strcasecmp(r->pchIcon, "temporary_raiddeploypylon.tga") == 0 ? s * 4 / 3 : s;
        // Sits 8 scaled units further in than the backing, and the small step in z sets it apart
        // from the backing's depth. At scale 1 the backing starts at 10.875 and the icon at
        // 16.875.
        displaySpriteClipped(icon, x + (14.5f + 8) * s, y + (14.5f + 8) * s, z + 0.1f, iconScale, iconScale,
                             0xFFFFFFFF);
    } else {
        displaySpriteClipped(icon, x + 8 * scale, y + 8 * scale, z, scale, scale, 0xFFFFFFFF);
    }
    CBox box;
    BuildCBox(&box, x, y, size, size);
    if (showTooltip && mouseCollision(&box)) {
        // Static, because it is registered with the tooltip system and has to outlive this call;
        // the plain icons share it.
        static ToolTip tip;
        StuffBuff text{};
        recipeIconTooltipText(r, playerCharacter(), &text);
        const float area[4] = {box.lx, box.ly, box.hx, box.hy};
        addToolTip(&tip);
        tip.flags |= kToolTipVerbatim;
        showToolTipNow(&tip, area, text.text, kToolTipGameMenu, window);
        growBufFree(&text);
    }
    return nullptr;
}

// Null for a null recipe or a missing key; otherwise the cached text, which the caller must not
// free.
const char* recipeDisplayName(const DetailRecipe* r) { return r ? displayNames().get(r->pchDisplayName) : nullptr; }
const char* recipeTabName(const DetailRecipe* r) { return r ? tabNames().get(r->pchDisplayTabName) : nullptr; }

// Orders by type, highest value first, so memorized recipes come before drops and drops before
// workshop ones. Within a type, recipes without a tab come first, then tabs by translated name
// ignoring case, then rising id. Neither pointer may be null.
int recipeCompareForWorkshop(const DetailRecipe* a, const DetailRecipe* b) {
    if (a->type != b->type) return b->type - a->type;
    const char* ta = a->pchDisplayTabName ? recipeTabName(a) : nullptr;
    const char* tb = b->pchDisplayTabName ? recipeTabName(b) : nullptr;
    if (!ta != !tb) return ta ? 1 : -1;
    if (ta && tb)
        if (const int r = strcasecmp(ta, tb)) return r;
    // Comparing instead of subtracting avoids overflow: ids 7 and 3 give 1 - 0 = 1. It also
    // settles equal tab names, so only equal ids compare as the same.
    return (a->id > b->id) - (a->id < b->id);
}

struct RecipeRowTable {
    // By the recipe's whole name: rows of different recipes never share a record.
    std::unordered_map<std::string, RecipeRowText*> rows;
};

RecipeRowTable* recipeRowTableCreate() { return new RecipeRowTable; }

// Frees the rows along with the table, so pointers handed out by recipeRowGet go bad here.
void recipeRowTableDestroy(RecipeRowTable* table) {
    if (!table) return;
    for (auto& [name, row] : table->rows) recipeRowFree(row);
    delete table;
}

// Makes the row on first request and hands back the same one afterwards. A new row has no text yet
// and is marked dirty, which tells the caller to build it. A recipe without a name gets null,
// since the name is the key.
RecipeRowText* recipeRowGet(RecipeRowTable* table, const DetailRecipe* recipe) {
    if (!table || !recipe || !recipe->pchName) return nullptr;
    // A reference to the map's own entry, so the assignment below also stores the new row in the
    // table.
    RecipeRowText*& row = table->rows[recipe->pchName];
    if (!row) {
        row = new RecipeRowText{};
        row->recipe = recipe;
        row->dirty = true;
    }
    return row;
}

int recipeRowCount(const RecipeRowTable* table) { return table ? int(table->rows.size()) : 0; }

// Releases what the row owns before the row itself. A row that belongs to a table is freed through
// recipeRowTableDestroy; freeing it directly would leave the table holding a dead pointer.
void recipeRowFree(RecipeRowText* row) {
    if (!row) return;
    growBufFree(&row->title);
    smfblock_Destroy(row->block);
    uiEnhancementFree(&row->enhancement);
    delete row;
}

void recipeStartDrag(AtlasTex* icon, const DetailRecipe* recipe, AtlasTex* hover, float scale) {
    VTR_CALL_HOOK(economyHooks(), trayObjStartDrag, kTrayObjRecipe, recipe, icon, hover, scale);
}
