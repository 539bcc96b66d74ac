// The trade window (19): both offers in scrolled panes under their owners' headers, the accept
// and status areas, the influence field, the inventory tabs and Cancel; drops on my pane by
// kind, and rows that take an item back off my offer.
#include "economy/trade.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/services.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/insptray.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

// Window ids. An open store or base storage window ends the trade, and the other four are what the
// inventory tabs toggle.
constexpr int kStoreWindow = 27;
constexpr int kBaseStorageWindow = 71;
constexpr int kInspirationWindow = 12;
constexpr int kEnhancementWindow = 35;
constexpr int kSalvageWindow = 53;
constexpr int kRecipeWindow = 81;
constexpr int kFrameRadius = 10;
// Layout sizes are unscaled and are multiplied by the window scale where used. At scale 1 my pane
// spans 15 to 295 from the window's left edge and its scroll bar stands at 310, the right edge of
// my header.
constexpr float kHeaderWidth = 310;
constexpr float kPaneWidth = 280;
constexpr float kRowHeight = 20;
// A 20 high bar every 38 leaves 18 between rows. A row's hit box runs from 9 above its bar to 5
// below, so it ends at 25 while the next begins at 29, and one click cannot land on two rows.
constexpr float kRowStep = 38;
constexpr int kAlignBelow = 0, kAlignAbove = 1, kAlignCentre = 4;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTitleColour = 0x00EBFFFFu;
constexpr uint32_t kGrey = 0x888888FFu;
constexpr uint32_t kAmountColour = 0x00DEFFFFu;
constexpr uint32_t kInfluenceColour = 0xFFFF00FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
// Colours hold red, green, blue and alpha from the high byte down. Hover and held share one tint
// and differ only in the alpha byte.
constexpr uint32_t kHoverBorder = 0x7BFCA43Fu, kHoverFill = 0x7BFCA41Eu;
constexpr uint32_t kHeldBorder = 0x7BFCA4FFu, kHeldFill = 0x7BFCA454u;

// Inspirations have no kind of their own: they use kRowPower, and RowItem::inspiration tells them
// apart where that matters.
enum RowKind { kRowPower = 0, kRowEnhancement = 1, kRowSalvage = 2, kRowRecipe = 3 };

// What the open context menu talks about. It copies the row's pointers because the rows are
// rebuilt on every draw and would be gone by the time a menu entry is chosen.
struct MenuTarget {
    int kind = kRowPower;
    const BasePower* power = nullptr;
    int level = 0;
    const Salvage* salvage = nullptr;
    const DetailRecipe* recipe = nullptr;
};

struct Window {
    // Indexed by side, as in drawPane: 0 is mine, 1 is the partner's.
    ScrollBar scroll[2]{};
    ContextMenu* menu = nullptr;
    MenuTarget target;
    // Created by the first draw of the influence field and kept until the test reset destroys it.
    UIEdit* field = nullptr;
    // Decides which way the influence value flows: while true the field's text sets myInfluence,
    // while false myInfluence is written into the field on each draw.
    bool editing = false;
    int cancelSentFor = 0;  // the partner whose loss was already told to the server
};
Window& w() {
    static Window g;
    return g;
}

// The amount slider's owners: the salvage slot or recipe id the dropped item came from.
struct SliderOwner {
    // Starts at -1, which both salvageAt and recipeById refuse, so a callback with no drop behind
    // it finds no item.
    int value = -1;
};
// Kept in static storage because their addresses go to the amount prompt, whose callbacks may run
// long after tradeDropObject has returned.
SliderOwner g_salvageSlider, g_recipeSlider;

// Never fails: a null or empty key gives an empty string, and a key without a text is shown as
// itself.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

void centred(const std::string& text, float x, float y, float z, float scale, uint32_t colour) {
    uiTextPrint(kUiFontDefault, x, y, z, scale, scale, kUiPrintCentre, colour, colour, text.c_str());
}

void frame(int style, float x, float y, float z, float width, float height, float s, uint32_t border, uint32_t back) {
    drawFrame(kFrameRadius, style, x, y, z, width, height, s, border, back, kFrameModeNormal);
}

// Refuses 0 as well as negative ids and ids past the table. A null entry in the table comes back
// as null too, so callers need one check.
const DetailRecipe* recipeById(int id) {
    if (id <= 0 || id >= eaSize(&g_RecipeDict.ppById)) return nullptr;
    return reinterpret_cast<const DetailRecipe*>(g_RecipeDict.ppById[id]);
}

// The position is tested against the character's own columns and rows and also against the array's
// maximums. The array is laid out column by column with the maximum row count as stride, not the
// character's: column 2, row 1 is index 2 * kInspirationRowsMax + 1.
const BasePower* inspirationAt(const Character* c, int column, int row) {
    if (!c || column < 0 || row < 0 || column >= c->inspirationCols || row >= c->inspirationRows ||
        column >= kInspirationColsMax || row >= kInspirationRowsMax)
        return nullptr;
    return c->inspirations[column * kInspirationRowsMax + row];
}

// Returns a stack only when it has a definition and a positive amount, so callers may use
// item->item without testing it again. An emptied slot reads the same as a slot that does not
// exist.
const GenericInvItem* salvageAt(const Character* c, int slot) {
    if (!c || slot < 0 || slot >= eaSize(&c->salvageInv)) return nullptr;
    const GenericInvItem* item = c->salvageInv[slot];
    return item && item->item && item->amount > 0 ? item : nullptr;
}

// Both indices are checked, and the set itself may be null. A stored pair that no longer names a
// power gives null instead of a read past a list.
const Power* powerAt(const Character* c, int set, int power) {
    if (!c || set < 0 || set >= eaSize(&c->powerSets) || !c->powerSets[set]) return nullptr;
    const PowerSet* s = c->powerSets[set];
    return power >= 0 && power < eaSize(&s->ppPowerList) ? s->ppPowerList[power] : nullptr;
}

// Matches by definition pointer, which works because the callers' recipes come from the shared
// dictionary. Gives 0 when the character holds none.
int recipeHeld(const Character* c, const DetailRecipe* r) {
    if (!c || !r) return 0;
    for (int i = eaSize(&c->recipeInv) - 1; i >= 0; --i)
        if (c->recipeInv[i] && c->recipeInv[i]->item == r) return c->recipeInv[i]->amount;
    return 0;
}

// ---- Row context menu

const char* menuTitle(void*) {
    // The callback's argument is ignored: the subject is whatever drawRow last stored in the
    // window's target. Powers, inspirations and enhancements all take their name from the power
    // definition in the last branch.
    const MenuTarget& t = w().target;
    const char* key = t.kind == kRowSalvage  ? (t.salvage ? t.salvage->pchDisplayName : nullptr)
                      : t.kind == kRowRecipe ? (t.recipe ? t.recipe->pchDisplayName : nullptr)
                                             : (t.power ? t.power->pchDisplayName : nullptr);
    return key ? localizedPrintf(key) : "";
}

const char* menuHelp(void*) {
    const MenuTarget& t = w().target;
    const char* key = t.kind == kRowSalvage  ? (t.salvage ? t.salvage->pchDisplayShortHelp : nullptr)
                      : t.kind == kRowRecipe ? (t.recipe ? t.recipe->pchDisplayShortHelp : nullptr)
                                             : (t.power ? t.power->pchDisplayShortHelp : nullptr);
    return key ? localizedPrintf(key) : "";
}

void menuInfo(void*) {
    const MenuTarget& t = w().target;
    switch (t.kind) {
    case kRowRecipe: info_Recipe(t.recipe); break;
    case kRowSalvage: info_Salvage(t.salvage); break;
    case kRowEnhancement: info_Boost(t.power, 0, false, t.level); break;
    // Inspirations end up here as well, since drawRow stores them as kRowPower.
    default: info_Power(t.power, false); break;
    }
}

// One menu serves the rows of both sides. Its titles and its action are callbacks that read the
// current target, so it is built once and only the target changes from row to row.
ContextMenu* rowMenu() {
    Window& g = w();
    if (!g.menu) {
        g.menu = contextMenu_Create(nullptr);
        contextMenu_addVariableTitle(g.menu, &menuTitle);
        contextMenu_addVariableTitle(g.menu, &menuHelp);
        contextMenu_addCode(g.menu, &contextMenu_alwaysAvailable, nullptr, &menuInfo, nullptr, "CMInfoString", nullptr);
    }
    return g.menu;
}

// ---- Rows

struct RowItem {
    int kind = kRowPower;
    bool inspiration = false;
    const BasePower* power = nullptr;  // inspiration, power, enhancement
    int level = 0;
    const Salvage* salvage = nullptr;
    const DetailRecipe* recipe = nullptr;
    int amount = 0;
    // Points into the live offer arrays, so it is good only until the offer is edited. Its
    // presence is also what lets drawRow offer highlighting, dragging and taking back.
    const TradeOfferItem* mine = nullptr;  // my side's entry, none on the partner's
};

// The icon of a row, centred in the R by R square from x + 6.
void rowIcon(const RowItem& item, float x, float y, float z, float s) {
    // At scale 1 the square is 20 wide, which puts the icon's centre at x + 16, y + 10, clear of
    // the name that starts at x + 40.
    const float r = kRowHeight * s;
    const float cx = x + 6 * s + r / 2, cy = y + r / 2;
    if (item.kind == kRowEnhancement) {
        if (!item.power || !item.power->pchFullName) return;
        // A fresh record: the row shows the enhancement as it will change hands, uncombined.
        uiEnhancement* record = uiEnhancementCreate(item.power->pchFullName, item.level);
        uiEnhancementDraw(record, cx, cy, z + 1, 0.5f * s, 0.5f * s, 0, kTradeWindow, true, false, 0);
        uiEnhancementFree(&record);
    } else if (item.kind == kRowRecipe) {
        if (!item.recipe) return;
        drawRecipeIcon(true, item.recipe, item.recipe->level, cx - 3 * s, cy - 9 * s, z + 1, 0.7f * s, 0, false);
    } else if (item.kind == kRowSalvage) {
        if (item.salvage && item.salvage->pchIcon) econSpriteCentred(item.salvage->pchIcon, cx, cy, z + 1, 0.75f * s, kWhite);
    } else if (item.power && item.power->pchIconName) {
        econSpriteCentred(item.power->pchIconName, cx, cy, z + 1, s, kWhite);
    }
}

// An item that no longer resolves gives an empty name. Its row is still drawn, so the player can
// still click the entry off the offer.
std::string rowName(const RowItem& item) {
    if (item.kind == kRowSalvage) return item.salvage ? tr(item.salvage->pchDisplayName) : std::string();
    if (item.kind == kRowRecipe)
        return item.recipe ? tr("RecipeColon") + " " + tr(item.recipe->pchDisplayName) : std::string();
    return item.power ? tr(item.power->pchDisplayName) : std::string();
}

// Needs item.mine, so it is for my rows only. The inspiration flag is tested before the kind: an
// inspiration carries kRowPower, and the switch would hand its column and row to tradeRemovePower
// as a set and a power.
void takeBack(const RowItem& item) {
    const TradeOfferItem* e = item.mine;
    if (item.inspiration) return tradeRemoveInspiration(e->first, e->second);
    switch (item.kind) {
    case kRowEnhancement: return tradeRemoveEnhancement(e->first);
    case kRowSalvage: return tradeReduceSalvage(e->first, 0);
    case kRowRecipe: return tradeRemoveRecipe(e->first);
    default: return tradeRemovePower(e->first, e->second);
    }
}

// The dragged item picked up off my offer: the same tray object the item's own window drags.
void dragOff(const RowItem& item, Character* c) {
    const TradeOfferItem e = *item.mine;
    TrayObj obj{};
    obj.scale = 1;
    // The object was zero-filled, and zero would name a real tray and slot, so the three are set
    // to -1.
    obj.trayKind = obj.trayNum = obj.slotNum = -1;
    if (item.inspiration) {
        obj.type = kTrayItemType_Inspiration;
        // For an inspiration these two fields carry column and row, and tradeDropObject reads them
        // back in the same order. Dropping the item on my pane again therefore offers it again.
        obj.iset = e.first;
        obj.ipow = e.second;
        econStartDrag(&obj, item.power ? economyArt(item.power->pchIconName) : nullptr, 1);
    } else if (item.kind == kRowEnhancement) {
        obj.type = kTrayItemType_Enhancement;
        obj.itemIndex = e.first;
        econStartDrag(&obj, nullptr, 1);
    } else if (item.kind == kRowSalvage) {
        obj.type = kTrayItemType_Salvage;
        obj.invIndex = e.first;
        econStartDrag(&obj, item.salvage ? economyArt(item.salvage->pchIcon) : nullptr, 1);
    } else if (item.kind == kRowRecipe) {
        // When the recipe does not resolve no drag begins, but the entry still leaves the offer
        // below. The same holds for a power when the HUD has not installed its drag hook.
        if (item.recipe) recipeStartDrag(nullptr, item.recipe, nullptr, 1);
    } else if (VTR_HOOK_INSTALLED(tradeHooks(), powerStartDrag)) {
        tradeHooks().powerStartDrag(e.first, e.second);
    }
    (void)c;
    // Comes last because removal edits the array that item.mine points into, and the drag needs
    // the entry's numbers first. The item is off the offer as soon as the drag starts, wherever it
    // is dropped.
    takeBack(item);
}

void drawRow(const RowItem& item, float x, float y, float z, float s, float width, Character* c) {
    const float r = kRowHeight * s;
    drawFadeBar(x, y, z, width, r);
    rowIcon(item, x, y, z, s);
    const std::string name = rowName(item);
    uiTextPrint(kUiFontDefault, x + 40 * s, y + r / 2 + uiTextHeight(kUiFontDefault, s) / 2, z + 1, s, s, 0, kWhite,
                kWhite, name.c_str());
    // Only stacked items show a count; the other kinds are offered one by one.
    if (item.kind == kRowSalvage || item.kind == kRowRecipe) {
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d", item.amount);
        econPrintRaw(amount, x, y, z + 2, s, kAmountColour);
    }
    CBox hit;
    BuildCBox(&hit, x - 9 * s, y - 9 * s, width + 18 * s, r + 14 * s);
    if (mouseClickHit(&hit, kMouseButtonRight)) {
        w().target = MenuTarget{item.inspiration ? kRowPower : item.kind, item.power, item.level, item.salvage, item.recipe};
        int screenW = 0, screenH = 0;
        windowScreenSize(&screenW, &screenH);
        // The menu opens towards the roomier half of the screen. On a screen 800 high, a row whose
        // box starts at 300 gets the menu below its lower edge, and one starting at 500 gets it
        // above its upper edge.
        const bool upper = hit.ly < float(screenH) / 2;
        contextMenu_setAlign(&w().target, rowMenu(), (hit.lx + hit.hx) / 2, upper ? hit.hy : hit.ly, kAlignCentre,
                             upper ? kAlignBelow : kAlignAbove);
    }
    // The partner's rows end here: they have the context menu but cannot be dragged or taken back.
    if (!item.mine) return;
    if (mouseCollision(&hit)) {
        const bool held = mouseIsDown(kMouseButtonLeft);
        // Drawn at z - 2, which lies between the pane's background at z - 5 and the row's bar at
        // z.
        drawFlatFrame(held ? kHeldFill : kHoverFill, held ? kHeldBorder : kHoverBorder, 2, kFrameRadius, x - 9 * s,
                      y - 9 * s, z - 2, width + 18 * s, r + 18 * s, s);
    }
    // The drag is tested first and the click only otherwise. Both paths remove the entry, and a
    // second removal through the same pointer could hit whichever entry had moved into its place.
    if (econDragStarts(&hit)) dragOff(item, c);
    else if (mouseClickHit(&hit, kMouseButtonLeft)) takeBack(item);
}

// The side's rows in the window's order: enhancements, inspirations, salvage, powers, recipes.
std::vector<RowItem> rowsOf(int side, Character* c) {
    const TradeState& t = tradeState();
    std::vector<RowItem> rows;
    if (side == 0) {
        for (int i = 0; i < t.myEnhancementCount; ++i) {
            // My entries hold positions, not items, so they are looked up in the character on
            // every draw. A failed lookup still adds a row with a null definition, which keeps the
            // entry visible and removable.
            const int slot = t.myEnhancements[i].first;
            const Boost* b = c && slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
            RowItem item{kRowEnhancement, false, b ? b->ppowBase : nullptr, b ? b->iLevel : 0};
            item.mine = &t.myEnhancements[i];
            rows.push_back(item);
        }
        for (int i = 0; i < t.myInspirationCount; ++i) {
            RowItem item{kRowPower, true, inspirationAt(c, t.myInspirations[i].first, t.myInspirations[i].second)};
            item.mine = &t.myInspirations[i];
            rows.push_back(item);
        }
        for (int i = 0; i < t.mySalvageCount; ++i) {
            const GenericInvItem* held = salvageAt(c, t.mySalvage[i].first);
            RowItem item{kRowSalvage};
            item.salvage = held ? static_cast<const Salvage*>(held->item) : nullptr;
            item.amount = t.mySalvage[i].amount;
            item.mine = &t.mySalvage[i];
            rows.push_back(item);
        }
        for (int i = 0; i < t.myPowerCount; ++i) {
            const Power* p = powerAt(c, t.myPowers[i].first, t.myPowers[i].second);
            RowItem item{kRowPower, false, p ? p->pDefinition : nullptr};
            item.mine = &t.myPowers[i];
            rows.push_back(item);
        }
        for (int i = 0; i < t.myRecipeCount; ++i) {
            RowItem item{kRowRecipe};
            item.recipe = recipeById(t.myRecipes[i].first);
            item.amount = t.myRecipes[i].amount;
            item.mine = &t.myRecipes[i];
            rows.push_back(item);
        }
        return rows;
    }
    // The partner's records already hold definitions, so nothing is looked up in my character.
    // These rows leave mine null, which makes them read-only.
    for (int i = 0; i < t.partnerEnhancementCount; ++i)
        rows.push_back(RowItem{kRowEnhancement, false, t.partnerEnhancements[i].ppowBase, t.partnerEnhancements[i].iLevel});
    for (int i = 0; i < t.partnerInspirationCount; ++i) rows.push_back(RowItem{kRowPower, true, t.partnerInspirations[i]});
    for (int i = 0; i < t.partnerSalvageCount; ++i) {
        RowItem item{kRowSalvage};
        item.salvage = t.partnerSalvage[i].salvage;
        item.amount = t.partnerSalvage[i].amount;
        rows.push_back(item);
    }
    for (int i = 0; i < t.partnerPowerCount; ++i) rows.push_back(RowItem{kRowPower, false, t.partnerPowers[i].pDefinition});
    for (int i = 0; i < t.partnerRecipeCount; ++i) {
        RowItem item{kRowRecipe};
        item.recipe = t.partnerRecipes[i].recipe;
        item.amount = t.partnerRecipes[i].amount;
        rows.push_back(item);
    }
    return rows;
}

// ---- Drops

void salvageChosen(int amount, void* owner) {
    // The slot is looked up again when the amount is chosen, because the inventory can change
    // while the prompt is open. If the slot is empty by then, nothing is offered.
    const int slot = static_cast<SliderOwner*>(owner)->value;
    Entity* e = econPlayer();
    if (salvageAt(e ? charEntCharacter(e) : nullptr, slot)) tradeAddSalvage(e, slot, amount);
}

void salvageSliderIcon(void* owner, float x, float y, float z, float scale, uint32_t colour) {
    Entity* e = econPlayer();
    const GenericInvItem* held = salvageAt(e ? charEntCharacter(e) : nullptr, static_cast<SliderOwner*>(owner)->value);
    const Salvage* s = held ? static_cast<const Salvage*>(held->item) : nullptr;
    if (AtlasTex* icon = s && s->pchIcon ? economyArt(s->pchIcon) : nullptr)
        displaySpriteClipped(icon, x, y, z, scale, scale, colour);
}

void recipeChosen(int amount, void* owner) {
    // The owner holds a recipe id here, not an inventory slot, matching what my recipe entries
    // store in first.
    const int id = static_cast<SliderOwner*>(owner)->value;
    if (recipeById(id)) tradeAddRecipe(econPlayer(), id, amount);
}

void recipeSliderIcon(void* owner, float x, float y, float z, float scale, uint32_t) {
    const DetailRecipe* r = recipeById(static_cast<SliderOwner*>(owner)->value);
    if (r) drawRecipeIcon(false, r, r->level, x - 8 * scale, y - 5 * scale, z, scale, 0, false);
}

// Without an installed chat hook the notice is dropped silently; the refusal itself does not
// depend on it.
void notice(const char* key) {
    if (const auto chat = VTR_HOOK_MEMBER(svcChat(), systemMessage)) chat(localizedPrintf(key), kTradeChatType);
}

}  // namespace

// Powers, inspirations and enhancements go to the offer at once. Salvage and recipes only open the
// amount prompt, and the offer changes when its callback runs. An unknown type or a stale index
// does nothing.
void tradeDropObject(const TrayObj* obj, Entity* e) {
    Character* c = e ? charEntCharacter(e) : nullptr;
    if (!obj || !c) return;
    switch (obj->type) {
    case kTrayItemType_Power: {
        // With no HUD hook installed the answer is false, so the power counts as idle and may be
        // offered.
        const bool busy = VTR_CALL_HOOK(tradeHooks(), powerBusy, e, obj->iset, obj->ipow);
        if (busy) notice("CannotTradeRechargeOrActivePow");
        else tradeAddPower(e, obj->iset, obj->ipow);
        break;
    }
    case kTrayItemType_Inspiration: tradeAddInspiration(obj->iset, obj->ipow, e); break;
    case kTrayItemType_Enhancement: tradeOfferEnhancement(e, obj->itemIndex); break;
    case kTrayItemType_Salvage: {
        const GenericInvItem* held = salvageAt(c, obj->invIndex);
        if (!held) break;
        // Tested before the prompt opens, so the player is not asked for an amount of something
        // that cannot be offered.
        if (static_cast<const Salvage*>(held->item)->flags & kSalvageFlag_NoTrade) {
            notice("CannotTradeSalvage");
            break;
        }
        g_salvageSlider.value = obj->invIndex;
        amountPromptOpen(&g_salvageSlider, &salvageChosen, held->amount, &salvageSliderIcon, 1);
        break;
    }
    case kTrayItemType_Recipe: {
        // For a dragged recipe invIndex is the recipe id, while for salvage it is the inventory
        // slot.
        const DetailRecipe* r = recipeById(obj->invIndex);
        if (!r) break;
        if (r->flags & kRecipeFlag_NoTrade) {
            notice("CannotTradeRecipe");
            break;
        }
        g_recipeSlider.value = obj->invIndex;
        amountPromptOpen(&g_recipeSlider, &recipeChosen, recipeHeld(c, r), &recipeSliderIcon, 0);
        break;
    }
    default: break;
    }
}

namespace {

// ---- Headers, accept areas, panes

void drawHeader(Entity* e, bool mine, float left, float y, float z, float s) {
    const float cx = left + kHeaderWidth / 2 * s;
    std::string title;
    uint32_t colour = kTitleColour;
    // My title does not depend on the entity. On the other side a null entity means the partner is
    // gone, and the header is then just the grey title with no class line or icons.
    if (mine) title = tr("MyOffer");
    else if (!e) title = tr("StatusDisconnected"), colour = kGrey;
    else title = localizedPrintf("PartnerOffer", e->name);
    centred(title, cx, y + 20 * s, z + 1, s, colour);
    if (!e) return;
    const Character* c = charEntCharacter(e);
    const CharacterOrigin* origin = c ? c->origin : nullptr;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    const std::string originName = origin ? tr(origin->pchDisplayName) : std::string();
    const std::string className = cls ? tr(cls->pchDisplayName) : std::string();
    const std::string line = localizedPrintf("OriginClass", originName.c_str(), className.c_str());
    centred(line, cx, y + 35 * s, z + 1, s, kWhite);
    // The wider of the two lines sets the icons' distance, so neither is covered. With a width of
    // 200 at scale 1, the left icon ends 110 left of the centre and the right one starts 110 right
    // of it.
    const float wide = std::max(econTextWidth(title.c_str(), s), econTextWidth(line.c_str(), s));
    // Icon names are asked for only when the entity is a player with both an origin and a class.
    // Otherwise, or when a hook is absent or returns an empty name, the placeholder art is used.
    const bool known = entKind(e) == kEntKindPlayer && origin && cls;
    const TradeHooks& h = tradeHooks();
    const std::string originIcon = known && VTR_HOOK_INSTALLED(h, originIconName) ? h.originIconName(origin->pchName) : "";
    const std::string classIcon = known && VTR_HOOK_INSTALLED(h, archetypeIconName) ? h.archetypeIconName(cls->pchName) : "";
    const char* placeholder = "white.tga";
    AtlasTex* left_ = economyArt(originIcon.empty() ? placeholder : originIcon.c_str());
    AtlasTex* right_ = economyArt(classIcon.empty() ? placeholder : classIcon.c_str());
    const float half = 0.5f * s;
    if (left_)
        displaySpriteClipped(left_, cx - wide / 2 - 10 * s - artWidth(left_) * half, y + 15 * s, z + 1, half, half, kWhite);
    if (right_) displaySpriteClipped(right_, cx + wide / 2 + 10 * s, y + 15 * s, z + 1, half, half, kWhite);
}

void drawMyAccept(float x, float y, float z, float s, uint32_t colour, uint32_t back) {
    TradeState& t = tradeState();
    const float width = kHeaderWidth * s, height = 44 * s;
    if (!t.myAccepted) {
        if (drawStdButton(x + width / 2, y + height / 2, z, width, height, colour, "TradeOffer", 2 * s, 0) ==
            kStdButtonClicked)
            tradeSetAccepted(true);
        return;
    }
    (void)back;
    frame(3, x, y, z, width, height, s, colour, kGreen);
    if (AtlasTex* arrow = economyArt("trade_readyarrow_L.tga"))
        displaySpriteClipped(arrow, x + width - (artWidth(arrow) * s + 5 * s), y + (height - artHeight(arrow) * s) / 2,
                             z + 1, s, s, kWhite);
    uiTextPrint(kUiFontDefault, x + 120 * s, y + height / 2 + uiTextHeight(kUiFontDefault, s) / 2, z + 1, s, s, 0,
                kWhite, kWhite, tr("TradeOffered").c_str());
    if (drawStdButton(x + 50 * s, y + height / 2, z + 1, 90 * s, height - 10 * s, kRed, "CancelString", 2 * s, 0) ==
        kStdButtonClicked)
        tradeSetAccepted(false);
}

void drawPartnerStatus(const Entity* partner, float x, float y, float z, float s, uint32_t colour) {
    const TradeState& t = tradeState();
    const float width = kHeaderWidth * s, height = 44 * s;
    // The flag counts only while the partner exists, so a partner who vanished after accepting
    // shows as missing and not as accepted.
    const bool accepted = partner && t.partnerAccepted;
    frame(3, x, y, z, width, height, s, colour, accepted ? kGreen : kRed);
    if (accepted) {
        if (AtlasTex* arrow = economyArt("trade_readyarrow_R.tga"))
            displaySpriteClipped(arrow, x + 5 * s, y + (height - artHeight(arrow) * s) / 2, z + 1, s, s, kWhite);
    }
    const char* key = !partner ? "NoPartner" : accepted ? "AcceptedTrade" : "ConsideringOffer";
    centred(tr(key), x + width / 2, y + height / 2, z + 1, s, kWhite);
}

// My pane takes what the cursor drops on it.
void dropOnPane(const CBox* pane) {
    const TrayObj* dragged = econDragged();
    // A button still held means the drag is under way; the drop happens on the first draw after
    // release with the cursor over the pane.
    if (!dragged || mouseDown(kMouseButtonLeft) || !mouseCollision(pane)) return;
    const TrayObj obj = *dragged;
    tradeDropObject(&obj, econPlayer());
    // The drag ends even when the item was refused. Otherwise the next draw would see the same
    // released object and drop it again.
    econDragEnd();
}

void drawPane(int side, float x, float y, float z, float height, float s, Character* c) {
    const TradeState& t = tradeState();
    Window& g = w();
    // Collected before drawing, so a row taken off in the loop below does not change the list
    // being walked. The offer's new shape shows on the next draw.
    const std::vector<RowItem> rows = rowsOf(side, c);
    const float width = kPaneWidth * s;
    const int influence = side == 0 ? t.myInfluence : t.partnerInfluence;
    // The 1 counts the influence bar above the rows. With three rows at scale 1 the content is 38
    // * 4 - 8 = 144: the rows start at 47, 85 and 123, and the last bar ends at 143.
    const float content = (kRowStep * float(1 + rows.size()) - 8) * s;
    UIBox area{x, y, width, height};
    ScrollBar& bar = g.scroll[side];
    bar.windowId = kTradeWindow;
    doScrollBar(&bar, int(height), int(content), x + width + 15 * s, y, z + 1, nullptr, &area, s, s);
    const float top = y - float(bar.offset);
    clipperPush(&area);
    const float r = kRowHeight * s;
    const float iy = top + 9 * s;
    drawFadeBar(x, iy, z, width, r);
    char amount[32];
    intToStrWithCommas(influence, amount);
    const float middle = iy + r / 2 + uiTextHeight(kUiFontDefault, s) / 2;
    uiTextPrint(kUiFontDefault, x + r / 4, middle, z + 1, s, s, 0, kInfluenceColour, kInfluenceColour, amount);
    // The label lines up with the row names at 40 unless the number needs more room. A number 20
    // wide leaves it at 40, and one 60 wide pushes it to 70.
    const float labelX = x + std::max(40 * s, econTextWidth(amount, s) + 10 * s);
    uiTextPrint(kUiFontDefault, labelX, middle, z + 1, s, s, 0, kWhite, kWhite, tr("InfluenceString").c_str());
    float ry = top + 47 * s;
    for (const RowItem& item : rows) {
        drawRow(item, x, ry, z, s, width, c);
        ry += kRowStep * s;
    }
    clipperPop();
    CBox pane;
    BuildCBox(&pane, x, y, width, height);
    if (rows.empty() && side == 0) {
        constexpr uint32_t kHint = 0xFFFFFF22u;
        uiTextPrint(kUiFontDefault, x + width / 2, y + height / 2, z + 1, 1.5f * s, 1.5f * s, kUiPrintCentre, kHint, kHint,
                    tr("DragItemsHere").c_str());
    }
    const bool over = side == 0 && mouseCollision(&pane);
    frame(3, x - 6 * s, y - 20 * s, z - 5, width + 12 * s, height + 30 * s, s, 0, over ? 0xFFFFFF11u : 0x00000088u);
    if (side == 0) dropOnPane(&pane);
}

// ---- Influence field

void influenceField(float x, float y, float z, float s, uint32_t colour, const Character* c) {
    Window& g = w();
    TradeState& t = tradeState();
    if (!g.field) {
        g.field = uiEditCreateSimple();
        // Thirteen characters leave room for the largest offer with its commas, 999,999,999, which
        // takes eleven.
        uiEditSetLimit(g.field, kEditLimitChars, 13);
        g.field->inputHandler = &uiEditNumberInput;
        uiEditSetSingleLine(g.field, true);
    }
    const float lineH = 18.5f * s;
    uiTextPrint(kUiFontDefault, x, y + lineH / 2 + uiTextHeight(kUiFontDefault, s) / 2, z + 1, s, s, 0, kWhite, kWhite,
                tr("GiveInfluence").c_str());
    // The box is sized from nine digits, the length of the largest offer. If they measure 60 at
    // scale 1, the box starts at x + 98 and is 74 wide.
    const float sample = econTextWidth("222222222", s);
    const float fx = x + 116 * s - 0.3f * sample;
    const float fw = 1.2f * sample + 2 * s;
    const float fh = 18 * s;
    const float fy = y + (lineH - fh) / 2;
    CBox box;
    BuildCBox(&box, fx, fy, fw, fh);
    drawFlatFrame(colour, mouseCollision(&box) ? 0x99999999u : 0x000000FFu, 2, kFrameRadius, fx, fy, z, fw, fh, s);
    // Refreshing the text from the state makes a clamped or cleared offer show at once. Doing it
    // during editing would overwrite what the player is typing.
    if (!g.editing) {
        char shown[32];
        intToStrWithCommas(t.myInfluence, shown);
        uiEditSetUTF8Text(g.field, shown);
    }
    uiEditSetScale(g.field, s);
    uiEditSetBox(g.field, fx + 2 * s, fy, z + 1, fw - 4 * s, fh, 0);
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        uiEditTakeFocus(g.field);
        // Clicking into the field empties it, and the empty text is read a few lines below as 0.
        // The influence offered so far is therefore withdrawn by the click itself, before a digit
        // is typed.
        uiEditClear(g.field);
        g.editing = true;
    } else if (uiHasFocus(g.field) && mouseIsDown(kMouseButtonLeft) && !mouseCollision(&box)) {
        uiReleaseFocus();
    }
    if (g.editing) {
        // Read before the focus is checked, so the last text still counts on the draw in which a
        // press outside the box releases the focus.
        tradeInfluenceTyped(uiEditGetUTF8TextTemp(g.field));
        if (!uiHasFocus(g.field)) g.editing = false;
    }
    // Runs whether or not the field is being edited, because the character's influence can fall
    // below the offer during the trade.
    tradeInfluenceClamp(c);
}

// Closes without the shrinking step that the Cancel button uses, and sends the window's state
// itself.
void closeNow() {
    windowSetMode(kTradeWindow, kWdwClosed);
    windowSendState(kTradeWindow);
}

// A window that is still growing or shrinking counts as not closed.
bool windowNotClosed(int id) {
    const int mode = windowGetMode(id);
    return mode != kWdwClosed && mode != kWdwModeNone;
}

}  // namespace

int tradeWindow() {
    Window& g = w();
    TradeState& t = tradeState();
    Entity* partner = t.partnerId ? entFromIdValid(t.partnerId) : nullptr;
    EconWindowDims d;
    if (!econWindowDims(kTradeWindow, &d)) {
        // An undrawn window must not keep the keyboard, so the field gives up its focus and the
        // edit ends.
        if (g.field && uiHasFocus(g.field)) uiReleaseFocus();
        g.editing = false;
        return 0;
    }
    // A trade and a store are never open together.
    if (windowNotClosed(kStoreWindow) || windowNotClosed(kBaseStorageWindow)) {
        // The argument is 0 when the client ends the trade by itself and 1 when the player presses
        // Cancel.
        uiNet_sendTradeCancel(0);
        closeNow();
        return 0;
    }
    // The server is told once that the partner is gone, not every frame.
    if (!partner && g.cancelSentFor != t.partnerId) {
        uiNet_sendTradeCancel(0);
        // If partner 7 vanishes, 0 differs from 7, so the cancel goes out and 7 is stored; later
        // draws find them equal and stay silent.
        g.cancelSentFor = t.partnerId;
    } else if (partner) {
        // Forgotten when the partner is found again, so a second loss of the same partner is
        // reported as well.
        g.cancelSentFor = 0;
    }
    rowMenu();
    Entity* me = econPlayer();
    Character* c = me ? charEntCharacter(me) : nullptr;
    const float s = d.s, x = d.x, y = d.y, z = d.z, width = d.w, height = d.h;
    // The upper frame ends 46 above the bottom and the lower one starts 49 above it, so the two
    // overlap by 3 and their borders meet.
    frame(3, x, y, z, width, height - 46 * s, s, d.colour, d.back);
    frame(3, x, y + height - 49 * s, z, width, 49 * s, s, d.colour, d.back);
    if (c) inspTrayGridUpdate(c);
    // Comes before the panes, so my pane already shows the influence typed or clamped in this
    // draw.
    influenceField(x + 9 * s, y + height - 46 * s, z + 1, s, d.colour, c);
    char held[32];
    intToStrWithCommas(c ? c->influence : 0, held);
    const float ty = y + height - 31 * s;
    uiTextPrint(kUiFontDefault, x + width / 2 + 110 * s, ty, z + 1, s, s, 0, kWhite, kWhite, held);
    uiTextPrint(kUiFontDefault, x + width / 2 + 20 * s, ty, z + 1, s, s, 0, kWhite, kWhite, tr("MyInfluence").c_str());
    if (drawStdButton(x + width - 53 * s, y + height - 24 * s, z + 1, 100 * s, 30 * s, 0x990000FFu, "CancelString",
                      1.4f * s, 0) == kStdButtonClicked) {
        uiNet_sendTradeCancel(1);
        // The trade record is not touched here; the window just begins to shrink.
        windowSetMode(kTradeWindow, kWdwShrinking);
    }
    // The positions are button centres. Steps of 102 with buttons 100 wide leave a gap of 2, and
    // the first button spans 3 to 103.
    static const struct {
        const char* text;
        float x;
        int window;
    } kTabs[] = {{"InspirationTab", 53, kInspirationWindow},
                 {"ManageTab", 155, kEnhancementWindow},
                 {"UiInventoryTypeSalvage", 257, kSalvageWindow},
                 {"UiInventoryTypeRecipe", 359, kRecipeWindow}};
    for (const auto& tab : kTabs)
        if (drawStdButton(x + tab.x * s, y + height - 13 * s, z + 1, 100 * s, 20 * s, d.colour, tab.text, s, 0) ==
            kStdButtonClicked)
            windowToggle(tab.window);
    drawHeader(me, true, x, y, z, s);
    drawHeader(partner, false, x + width - kHeaderWidth * s, y, z, s);
    // The accept areas fill 40 to 84, so the panes start right below them. In a window 500 high
    // the pane is 370 high and ends at 454, where the upper frame ends.
    const float paneY = y + 84 * s, paneH = height - 130 * s;
    drawPane(0, x + 15 * s, paneY, z + 1, paneH, s, c);
    drawPane(1, x + width - 295 * s, paneY, z + 1, paneH, s, c);
    drawMyAccept(x, y + 40 * s, z + 5, s, d.colour, d.back);
    drawPartnerStatus(partner, x + width - kHeaderWidth * s, y + 40 * s, z + 5, s, d.colour);
    return 0;
}

void tradeResetWindowForTests() {
    Window& g = w();
    // Destroyed before the assignment below, which would otherwise drop the last pointer to it.
    if (g.field) uiEditDestroy(g.field);
    g = Window{};
    g_salvageSlider = g_recipeSlider = SliderOwner{};
}
