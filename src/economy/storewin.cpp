// The store window (27): my inventory's sections with what an open store pays, the stores'
// goods with their prices, the influence box and the Buy or Sell button, with a context menu
// on each side.
#include "economy/store.h"

#include <cstdio>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/storedata.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

constexpr int kFrameRadius = 10;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xA0A0A0FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kHoverBorder = 0x7BFCA43Fu, kHoverFill = 0x7BFCA41Eu;
constexpr uint32_t kSelectedBorder = 0x7BFCA4FFu, kSelectedFill = 0x7BFCA454u;
// Distances at scale 1, multiplied by the window's scale s where they are used. Row tops lie 34
// apart and the bar fills 24 of that; the next section's title starts 44 below the last row's top.
constexpr float kRowStep = 34, kSectionStep = 44, kRowHeight = 24;
constexpr int kSkinVillain = 1, kSkinThird = 2;

// One line of either list. Rows are rebuilt on every frame that draws the lists, and they only
// point at character and store data, owning none of it. What index and index2 mean depends on the
// row: the boost slot twice for an enhancement, column and row for an inspiration, the inventory
// position and 0 for salvage or a recipe, and a running number and the level for a store offer. A
// negative price means there is no price here.
struct Row {
    int side = kStoreSideMine;
    int kind = kStoreKindPower;
    int index = 0, index2 = 0;
    const StoreItem* item = nullptr;
    const BasePower* power = nullptr;
    int level = 0;
    const Salvage* salvage = nullptr;
    const DetailRecipe* recipe = nullptr;
    int amount = 0;
    int64_t price = -1;
    bool affordable = false;
};

// have and capacity are printed only when counted is set, which mySections does and storeSections
// does not. full is kept apart from the two numbers because it is not worked out from have in
// every section.
struct Section {
    std::string title;
    bool counted = false;
    int have = 0, capacity = 0;
    bool full = false;
    std::vector<Row> rows;
};

// State that outlives a frame: the menus, made once, and the scroll positions, with my list at 0
// and the store's at 1.
struct Window {
    ContextMenu* mine = nullptr;
    ContextMenu* store = nullptr;
    ScrollBar scroll[2]{};
};
Window& w() {
    static Window g;
    return g;
}

// A null or empty key gives an empty string, and a key without a translation is shown as it is, so
// callers can pass optional name fields straight from the definitions.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

void frame(int style, float x, float y, float z, float width, float height, float s, uint32_t border, uint32_t back) {
    drawFrame(kFrameRadius, style, x, y, z, width, height, s, border, back, kFrameModeNormal);
}

void print(const std::string& text, float x, float y, float z, float s, uint32_t colour, int flags = 0) {
    uiTextPrint(kUiFontDefault, x, y, z, s, s, flags, colour, colour, text.c_str());
}

// ---- Context menus

int sellNowState(void*) { return storeSelection().affordable ? CM_AVAILABLE : CM_UNAVAILABLE; }
// Only salvage and recipes come in stacks, so selling all is offered for kStoreKindItem alone. No
// store row has that kind.
int sellAllState(void*) {
    const StoreSelection& s = storeSelection();
    return s.selected && s.kind == kStoreKindItem ? CM_AVAILABLE : CM_UNAVAILABLE;
}
void sellNow(void*) { storeSell(0); }
void sellAll(void*) { storeSell(1); }

// Works from the stored selection, since the menu passes no row. Store goods go by the power's
// type, because a boost needs its level for its text. On my side the selection holds only indices
// for enhancements and inspirations, so the character is read again here. An enhancement slot
// emptied since the click fails the first test and, with salvage and recipe both null, ends up
// showing nothing.
void info(void*) {
    const StoreSelection& s = storeSelection();
    const Character* c = econCharacter();
    if (s.side == kStoreSideStore) {
        const StoreItem* item = s.storeItem;
        if (!item || !item->basePower) return;
        if (item->basePower->eType == kPowerType_Boost) info_Boost(item->basePower, 0, false, item->power.level);
        else info_Power(item->basePower, false);
        return;
    }
    if (!c) return;
    if (s.kind == kStoreKindEnhancement && s.index >= 0 && s.index < kCharacterBoostSlots && c->boosts[s.index])
        info_Boost(c->boosts[s.index]->ppowBase, c->boosts[s.index]->iNumCombines, false, c->boosts[s.index]->iLevel);
    else if (s.kind == kStoreKindInspiration && s.index < kInspirationColsMax && s.index2 < kInspirationRowsMax)
        info_Power(c->inspirations[s.index * kInspirationRowsMax + s.index2], false);
    else if (s.salvage) info_Salvage(s.salvage);
    else if (s.recipe) info_Recipe(s.recipe);
}

// Runs every frame but builds the menus once; g.mine being set marks both as built. The entries
// carry no data pointer, so every callback reads storeSelection(). That is why drawRow must select
// the row before it shows a menu.
void makeMenus() {
    Window& g = w();
    if (g.mine) return;
    g.mine = contextMenu_Create(nullptr);
    contextMenu_addCode(g.mine, &contextMenu_alwaysAvailable, nullptr, &info, nullptr, "CMInfoString", nullptr);
    contextMenu_addDivider(g.mine);
    contextMenu_addCode(g.mine, &sellNowState, nullptr, &sellNow, nullptr, "CMSellNow", nullptr);
    contextMenu_addCode(g.mine, &sellAllState, nullptr, &sellAll, nullptr, "CMSellAllNow", nullptr);
    g.store = contextMenu_Create(nullptr);
    contextMenu_addCode(g.store, &contextMenu_alwaysAvailable, nullptr, &info, nullptr, "CMInfoString", nullptr);
    contextMenu_addDivider(g.store);
    // The store's menu shares sellNow and its state test with mine and differs only in the label.
    // Whether it means buying or selling rests on the side in the selection.
    contextMenu_addCode(g.store, &sellNowState, nullptr, &sellNow, nullptr, "CMBuyNow", nullptr);
}

// ---- The two lists

bool same(const StoreSelection& s, const Row& r) {
    if (!s.selected || s.side != r.side || s.kind != r.kind) return false;
    // For a store row the running number alone is not enough: it shifts when the offers change, so
    // the item must match too.
    if (r.side == kStoreSideStore) return s.index == r.index && s.storeItem == r.item;
    // Salvage and recipes match by definition and not by inventory position, so the highlight
    // stays on the same thing when entries move. A row holds just one of the two pointers, so a
    // selected recipe cannot match a salvage row, whose salvage pointer is set while the
    // selection's is null.
    if (r.kind == kStoreKindItem) return r.salvage ? s.salvage == r.salvage : s.recipe == r.recipe;
    return s.index == r.index && s.index2 == r.index2;
}

// Replaces the whole selection so that nothing of the previous row survives, such as a salvage
// pointer after an enhancement is picked. The contact flag and the two pending fields do not
// belong to the row and are carried across the reset. Price and affordable are copies taken at the
// click; later frames do not renew them here.
void select(const Row& r) {
    StoreSelection& s = storeSelection();
    const bool reopen = s.reopenContact;
    const Salvage* pending = s.pendingSalvage;
    const int pendingAll = s.pendingAll;
    s = StoreSelection{};
    s.reopenContact = reopen;
    s.pendingSalvage = pending;
    s.pendingAll = pendingAll;
    s.selected = 1;
    s.side = r.side;
    s.kind = r.kind;
    s.index = r.index;
    s.index2 = r.index2;
    s.storeItem = r.item;
    s.price = r.price;
    s.affordable = r.affordable;
    s.salvage = r.salvage;
    s.recipe = r.recipe;
}

// The grid is stored column by column with a fixed stride of kInspirationRowsMax, whatever number
// of rows the character has. The loops stop at both the character's size and the array's, so a
// larger size cannot read past the grid.
int filledInspirations(const Character* c) {
    int n = 0;
    for (int col = 0; col < c->inspirationCols && col < kInspirationColsMax; ++col)
        for (int row = 0; row < c->inspirationRows && row < kInspirationRowsMax; ++row)
            n += c->inspirations[col * kInspirationRowsMax + row] != nullptr;
    return n;
}

// Counts a slot only if it has a base power, the same test mySections uses to skip slots, so the
// count equals the number of enhancement rows.
int filledBoosts(const Character* c) {
    int n = 0;
    for (const Boost* b : c->boosts) n += b && b->ppowBase;
    return n;
}

// Adds up the amounts, while entries below counts the stacks. Three stacks of 5, 1 and 2 give 8
// here and 3 there. Both skip null entries, entries without an item and amounts of 0 or less.
int heldInAll(GenericInvItem* const* list) {
    int n = 0;
    for (int i = 0; i < eaSize(&list); ++i)
        if (list[i] && list[i]->item && list[i]->amount > 0) n += list[i]->amount;
    return n;
}

int entries(GenericInvItem* const* list) {
    int n = 0;
    for (int i = 0; i < eaSize(&list); ++i) n += list[i] && list[i]->item && list[i]->amount > 0;
    return n;
}

// Builds my side afresh from the character. The vector has its four sections from the start and
// must not grow here, since enh, insp, rec and sal are references into it.
std::vector<Section> mySections(const Character* c) {
    std::vector<Section> out(4);
    Section& enh = out[0];
    enh.title = tr("EnhancementTitle");
    enh.counted = true;
    enh.have = filledBoosts(c);
    enh.capacity = c->boostInventorySize;
    enh.full = enh.have >= enh.capacity;
    for (int slot = 0; slot < kCharacterBoostSlots; ++slot) {
        const Boost* b = c->boosts[slot];
        if (!b || !b->ppowBase) continue;
        Row r{kStoreSideMine, kStoreKindEnhancement, slot, slot};
        r.power = b->ppowBase;
        r.level = b->iLevel;
        // An enhancement the store won't take keeps its row: its negative price turns it grey and
        // prints CantSellHere. Inspirations work the same way, while recipes and salvage without a
        // price above 0 are left out entirely.
        r.price = storeBoostSellPrice(b);
        r.affordable = r.price >= 0;
        enh.rows.push_back(r);
    }
    Section& insp = out[1];
    insp.title = tr("InspirationTitle");
    insp.counted = true;
    insp.have = filledInspirations(c);
    insp.capacity = c->inspirationCols * c->inspirationRows;
    insp.full = insp.have >= insp.capacity;
    for (int col = 0; col < c->inspirationCols && col < kInspirationColsMax; ++col)
        for (int row = std::min(c->inspirationRows, kInspirationRowsMax) - 1; row >= 0; --row) {
            const BasePower* p = c->inspirations[col * kInspirationRowsMax + row];
            if (!p) continue;
            Row r{kStoreSideMine, kStoreKindInspiration, col, row};
            r.power = p;
            r.price = storeInspirationSellPrice(p);
            r.affordable = r.price >= 0;
            insp.rows.push_back(r);
        }
    Section& rec = out[2];
    rec.title = tr("RecipeTitle");
    rec.counted = true;
    rec.have = heldInAll(c->recipeInv);
    rec.capacity = c->recipeCapacity;
    // Fullness goes by stacks and not by the total printed beside the title, so the count can turn
    // red on a different number from the one shown.
    rec.full = entries(c->recipeInv) >= c->recipeCapacity;
    for (int i = 0; i < eaSize(&c->recipeInv); ++i) {
        const GenericInvItem* e = c->recipeInv[i];
        if (!e || !e->item || e->amount <= 0) continue;
        Row r{kStoreSideMine, kStoreKindItem, i, 0};
        r.recipe = static_cast<const DetailRecipe*>(e->item);
        r.amount = e->amount;
        r.price = storeRecipeSellPrice(r.recipe);
        // The row is dropped but the recipe is still in the section's count, so the title can show
        // more than the rows add up to.
        if (r.price <= 0) continue;
        r.affordable = true;
        rec.rows.push_back(r);
    }
    Section& sal = out[3];
    sal.title = tr("SalvageTitle");
    sal.counted = true;
    sal.have = heldInAll(c->salvageInv);
    sal.capacity = c->salvageCapacity;
    sal.full = entries(c->salvageInv) >= c->salvageCapacity;
    for (int i = 0; i < eaSize(&c->salvageInv); ++i) {
        const GenericInvItem* e = c->salvageInv[i];
        if (!e || !e->item || e->amount <= 0) continue;
        Row r{kStoreSideMine, kStoreKindItem, i, 0};
        r.salvage = static_cast<const Salvage*>(e->item);
        r.amount = e->amount;
        r.price = storeSalvageSellPrice(r.salvage);
        if (r.price < 1) continue;
        r.affordable = true;
        sal.rows.push_back(r);
    }
    return out;
}

// Sorts the open stores' offers into inspirations, enhancements and everything else. The room left
// on my side is worked out once, before the loop, and greys every offer of a kind that has no free
// place.
std::vector<Section> storeSections(const Character* c) {
    std::vector<Section> out(3);
    out[0].title = tr("InspirationTitle");
    out[1].title = tr("EnhancementTitle");
    out[2].title = tr("TempPowerTitle");
    const bool gridFull = filledInspirations(c) >= c->inspirationCols * c->inspirationRows;
    const bool boostsFull = filledBoosts(c) >= c->boostInventorySize;
    int row = 0;
    for (const StoreOffer& o : storeOffers()) {
        const BasePower* p = o.item->basePower;
        if (!p) continue;
        const int kind = p->eType == kPowerType_Inspiration ? kStoreKindInspiration
                         : p->eType == kPowerType_Boost     ? kStoreKindEnhancement
                                                            : kStoreKindPower;
        // The number runs on across all three sections and skips offers without a base power, so
        // each store row of a frame has its own index.
        Row r{kStoreSideStore, kind, row++, o.item->power.level};
        r.item = o.item;
        r.power = p;
        r.level = o.item->power.level;
        r.price = storeItemPrice(o.item, o.markup);
        const bool full = (kind == kStoreKindInspiration && gridFull) || (kind == kStoreKindEnhancement && boostsFull);
        // Needs a price, enough influence and a free place. At a price of 500, a player holding
        // 499 sees the row grey and one holding exactly 500 can buy. Other powers have no fullness
        // test.
        r.affordable = r.price >= 0 && int64_t(c->influence) >= r.price && !full;
        out[kind == kStoreKindInspiration ? 0 : kind == kStoreKindEnhancement ? 1 : 2].rows.push_back(r);
    }
    // The third section disappears when empty, while the first two keep their titles. It is the
    // last element, so pop_back removes exactly that one.
    if (out[2].rows.empty()) out.pop_back();
    return out;
}

// Tries the kinds in order, and enhancements must come first: they also have a power, and would
// otherwise be drawn as a plain icon without their level. The centre is 18 units in and 12 down,
// the middle of the 24-unit bar.
void rowIcon(const Row& r, float x, float y, float z, float s, uint32_t colour) {
    const float cx = x + 6 * s + 12 * s, cy = y + 12 * s;
    const float scale = 0.75f * s;
    if (r.kind == kStoreKindEnhancement && r.power && r.power->pchFullName) {
        // The record is made for this one draw and freed straight after, so nothing is kept
        // between frames.
        uiEnhancement* record = uiEnhancementCreate(r.power->pchFullName, r.level);
        uiEnhancementSetColor(record, colour);
        uiEnhancementDraw(record, cx, cy, z + 1, scale * 0.5f, scale, 0, kStoreWindow, true, false, 0);
        uiEnhancementFree(&record);
    } else if (r.recipe) {
        drawRecipeIcon(true, r.recipe, r.recipe->level, cx, cy, z + 1, scale * 0.5f, 0, false);
    } else if (r.salvage && r.salvage->pchIcon) {
        econSpriteCentred(r.salvage->pchIcon, cx, cy, z + 1, scale * 0.5f, colour);
    } else if (r.power && r.power->pchIconName) {
        econSpriteCentred(r.power->pchIconName, cx, cy, z + 1, scale, colour);
    }
}

std::string rowName(const Row& r) {
    if (r.salvage) return tr(r.salvage->pchDisplayName);
    if (r.recipe) return tr(r.recipe->pchDisplayName);
    return r.power ? tr(r.power->pchDisplayName) : std::string();
}

// One row; true when the mouse is over it.
void drawRow(const Row& r, float x, float y, float z, float width, float s, bool shown) {
    const uint32_t colour = r.affordable ? kWhite : kGrey;
    // The mouse area is larger than the bar: 10 units beyond it on each side and above, and 38
    // high. It is tested even for rows that are not drawn.
    CBox over;
    BuildCBox(&over, x - 10 * s, y - 10 * s, width + 20 * s, 38 * s);
    const bool hovered = mouseCollision(&over);
    if (shown) {
        drawFadeBar(x + 10 * s, y, z, width - 10 * s, kRowHeight * s);
        rowIcon(r, x, y, z, s, colour);
        const float textY = y + kRowHeight * s / 2 + uiTextHeight(kUiFontDefault, s) / 2;
        if (r.salvage || r.recipe) {
            char amount[16];
            std::snprintf(amount, sizeof amount, "%d", r.amount);
            econPrintRaw(amount, x + 6 * s, y, z + 2, s, colour);
        }
        std::string name = rowName(r);
        // Keeps 125 units of the row for the icon and the price; the name gets the rest.
        const float room = width - 125 * s;
        const float nameX = x + (r.kind == kStoreKindEnhancement ? 37 : 34) * s;
        // The loop tries every blank and keeps the last one whose first part fits. If "Alpha Beta"
        // fits but "Alpha Beta Gamma" does not, the cut falls before "Gamma". The second line is
        // not measured. Clearing name marks it as printed, so the single-line print below is
        // skipped.
        if (econTextWidth(name.c_str(), s) > room) {
            // Broken at the last blank that lets the first line fit; whole when none does.
            std::string::size_type cut = std::string::npos;
            for (std::string::size_type i = name.find(' '); i != std::string::npos; i = name.find(' ', i + 1))
                if (econTextWidth(name.substr(0, i).c_str(), s) <= room) cut = i;
            if (cut != std::string::npos) {
                const float half = uiTextHeight(kUiFontDefault, s) / 2;
                print(name.substr(0, cut), nameX, textY - half, z + 1, s, colour);
                print(name.substr(cut + 1), nameX, textY + half, z + 1, s, colour);
                name.clear();
            }
        }
        if (!name.empty()) print(name, nameX, textY, z + 1, s, colour);
        const std::string price = r.price < 0 ? tr("CantSellHere")
                                              : std::string(localizedPrintf("InfluenceWithCommas", (long long)r.price));
        print(price, x + width - 13 * s - econTextWidth(price.c_str(), s), textY, z + 1, s, colour);
        const bool chosen = same(storeSelection(), r);
        if (hovered || chosen)
            drawFlatFrame(chosen ? kSelectedFill : kHoverFill, chosen ? kSelectedBorder : kHoverBorder, 2, kFrameRadius,
                          x - 10 * s, y - 3 * s, z - 2, width, 30 * s, s);
    }
    if (!hovered) return;
    // Both buttons select the row. The right one does so before opening the menu, because the
    // menu's entries act on the selection.
    if (mouseClickHit(&over, kMouseButtonRight)) {
        select(r);
        contextMenu_displayAtMouse(r.side == kStoreSideStore ? w().store : w().mine);
    } else if (mouseClickHit(&over, kMouseButtonLeft)) {
        select(r);
    }
}

// The list's content height.
float drawList(const std::vector<Section>& sections, float left, float top, float z, float width, float s,
               const UIBox& clip) {
    float y = top;
    for (const Section& sec : sections) {
        const bool shown = y + kRowHeight * s >= clip.y && y <= clip.y + clip.height;
        if (shown) {
            drawFadeBar(left, y, z, width - 20 * s, kRowHeight * s);
            print(sec.title, left + 10 * s, y + 18 * s, z + 1, s, kWhite);
            if (sec.counted) {
                char count[32];
                std::snprintf(count, sizeof count, "(%d/%d)", sec.have, sec.capacity);
                print(count, left + width - 20 * s - 60 * s, y + 18 * s, z + 1, s, sec.full ? kRed : kWhite);
            }
        }
        float ry = y;
        for (const Row& r : sec.rows) {
            ry += kRowStep * s;
            // The margins cover the highlight and the mouse area around the bar, so a row cut by
            // the list's edge is still drawn.
            const bool rowShown = ry + 30 * s >= clip.y && ry - 10 * s <= clip.y + clip.height;
            drawRow(r, left, ry, z, width - 20 * s, s, rowShown);
        }
        y = ry + kSectionStep * s;
    }
    return y - top;
}

// A selected salvage or recipe no longer held clears the selection; a held one takes its price.
void refreshSelection(const Character* c) {
    StoreSelection& s = storeSelection();
    if (!s.selected || s.kind != kStoreKindItem || s.side != kStoreSideMine) return;
    const int type = s.salvage ? kInventoryType_Salvage : kInventoryType_Recipe;
    // A selection of kind item with neither pointer set has nothing to count and is cleared as
    // well.
    const void* def = s.salvage ? static_cast<const void*>(s.salvage) : s.recipe;
    if (!def || character_InventoryCount(c, type, def) <= 0) {
        const bool reopen = s.reopenContact;
        const Salvage* pending = s.pendingSalvage;
        s = StoreSelection{};
        s.reopenContact = reopen;
        s.pendingSalvage = pending;
    }
}

const char* currencyKey(int skin) {
    return skin == kSkinVillain ? "V_Influence" : skin == kSkinThird ? "P_Influence" : "Influence";
}

}  // namespace

// Draws one frame of the window and handles its input. The selection links the parts: drawRow
// writes it, and the menus, the influence box and the button read it. refreshSelection must come
// before the lists, and the lists before the button, so that a click counts in the same frame.
int storeWindow() {
    Window& g = w();
    makeMenus();
    StoreSelection& sel = storeSelection();
    EconWindowDims d;
    // With nothing to draw, the selection is dropped so that it cannot reappear when the window
    // next opens.
    if (!econWindowDims(kStoreWindow, &d)) {
        sel.selected = 0;
        sel.side = 0;
        sel.recipe = nullptr;
        sel.salvage = nullptr;
        // The contact window comes back only once this one is fully closed; while it is still
        // shrinking the flag waits. Clearing the flag first makes this happen once.
        if (sel.reopenContact && windowGetMode(kStoreWindow) == kWdwClosed) {
            sel.reopenContact = false;
            windowSetMode(kStoreContactWindow, kWdwGrowing);
        }
        return 0;
    }
    const float s = d.s, x = d.x, y = d.y, z = d.z, width = d.w, height = d.h;
    frame(3, x, y, z, width, height, s, d.colour, d.back);
    const float half = width / 2 - 4 * s;
    frame(3, x, y, z + 1, half, height - 50 * s, s, d.colour, 0);
    frame(3, x + width / 2 + 4 * s, y, z + 1, half, height - 50 * s, s, d.colour, 0);
    frame(3, x, y + 60 * s, z + 1, half, height - 110 * s, s, d.colour, 0);
    frame(3, x + width / 2 + 4 * s, y + 60 * s, z + 1, half, height - 110 * s, s, d.colour, 0);
    print(tr("MyInventory"), x + (width - 8 * s) / 4, y + 15 * s, z + 2, s, kWhite, kUiPrintCentre);
    print(tr("StoreString"), x + 3 * (width - 8 * s) / 4, y + 30 * s, z + 2, s, kWhite, kUiPrintCentre);
    Entity* me = econPlayer();
    const Character* c = econCharacter();
    if (!c) return 0;
    refreshSelection(c);
    const bool gridFull = filledInspirations(c) >= c->inspirationCols * c->inspirationRows;
    const bool boostsFull = filledBoosts(c) >= c->boostInventorySize;
    if (storeItemDataLoaded()) {
        const UIBox lists[2] = {{x + 3 * s, y + 63 * s, width / 2 - 10 * s, height - 116 * s},
                                {x + width / 2 + 7 * s, y + 63 * s, width / 2 - 10 * s, height - 116 * s}};
        const float starts[2] = {x + 13 * s, x + width / 2 + 17 * s};
        for (int side = 0; side < 2; ++side) {
            const UIBox& clip = lists[side];
            ScrollBar& bar = g.scroll[side];
            bar.windowId = kStoreWindow;
            clipperPush(&clip);
            const std::vector<Section> sections = side == 0 ? mySections(c) : storeSections(c);
            // The lists are drawn with the scroll offset left by the previous frame, because the
            // height the bar needs is only known after drawing.
            const float content = drawList(sections, starts[side], y + 73 * s - float(bar.offset), z + 2,
                                           clip.width - 10 * s, s, clip);
            clipperPop();
            // The bar waits until the window is fully open and is drawn after the clip is popped,
            // as it sits at the list's right edge.
            if (windowGetMode(kStoreWindow) == kWdwOpen)
                doScrollBar(&bar, int(clip.height), int(content), clip.x + clip.width, clip.y, z + 3, nullptr, &clip, s, s);
        }
    }
    // The influence box: red while a selected store item costs more than the player holds.
    frame(3, x + 10 * s, y + 30 * s, z + 2, width / 2 - 24 * s, 26 * s, s, d.colour, d.back);
    const std::string currency = tr(currencyKey(entGetUISkin(me)));
    const bool short_ = sel.selected && sel.side == kStoreSideStore && sel.price > int64_t(c->influence);
    const uint32_t influenceColour = short_ ? kRed : kWhite;
    print(currency, x + 20 * s, y + 43 * s + uiTextHeight(kUiFontDefault, s) / 2, z + 3, s, influenceColour);
    print(localizedPrintf("InfluenceWithCommas", c->influence),
          x + 20 * s + econTextWidth(currency.c_str(), s) + 4 * s, y + 43 * s + uiTextHeight(kUiFontDefault, s) / 2,
          z + 3, s, influenceColour);
    // Worked out again each frame from the current influence and free places, so a purchase that
    // uses up either one disables the button although the selection stays. A price of 0 is
    // allowed; a negative one is not.
    bool enabled = sel.selected && sel.price >= 0;
    if (enabled && sel.side == kStoreSideStore) {
        enabled = int64_t(c->influence) >= sel.price;
        if (sel.kind == kStoreKindInspiration) enabled = enabled && !gridFull;
        if (sel.kind == kStoreKindEnhancement) enabled = enabled && !boostsFull;
    }
    const char* label = sel.selected && sel.side == kStoreSideStore ? "Buy" : "Sell";
    if (drawStdButton(x + width / 2, y + height - 25 * s, z + 3, 100 * s, 40 * s, 0x00FF00FFu, label, 1.3f * s,
                      enabled ? 0 : kStdButtonDisabled) == kStdButtonClicked) {
        storeSell(0);
        econPlayInterfaceSound("happy1");
    }
    return 0;
}
