// The salvage cells, the scrolled grid both salvage windows draw, and window 53 itself.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/invtypes.h"
#include "economy/salvagewin.h"
#include "economy/storedsalvage.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

namespace {

constexpr float kIconSize = 48;
constexpr float kNameWidth = 76;
constexpr float kNameTop = 54;
constexpr float kGridMargin = 9;
constexpr float kTabHeight = 20;
constexpr float kComboRoom = 32;  // the sort combo and its frame below the grid
constexpr float kComboWidth = 158;
constexpr int kFrameRadius = 10;
constexpr int kFramePx = 3;
constexpr const char* kRarityKeys[] = {"Ubiquitous", "Common", "Uncommon", "Rare", "VeryRare", "Unique"};

// A null or empty key gives an empty string, and a key without a translation comes back as itself,
// so a missing message shows up as its key rather than as a blank.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

// The coloured names, laid out again when the scale changes.
struct NameBlock {
    SMFBlock* block = nullptr;
    float scale = 0;
};
// Keyed by the salvage definition, not by the stack or the cell, so two windows drawing the same
// salvage share one block. If they draw it at different scales, each draw lays the text out again.
std::map<const Salvage*, NameBlock>& nameBlocks() {
    static std::map<const Salvage*, NameBlock> blocks;
    return blocks;
}

// The stack dropped from personal storage, taken out in the amount the prompt answers.
SalvageAmountOwner& retrieval() {
    // Static because the amount prompt is handed its address and passes it back to retrieveChosen
    // after dropFromStorage has returned.
    static SalvageAmountOwner r;
    return r;
}

void retrieveChosen(int amount, void* owner) {
    personalStorageRetrieve(amount, static_cast<SalvageAmountOwner*>(owner)->name.c_str());
}

// Runs once per drawn frame. A drop is a stored-salvage drag that still exists while the left
// button is up and the pointer is inside window 53; released anywhere else, the drag is left as it
// is.
void dropFromStorage(const Character* c) {
    const TrayObj* dragged = econDragged();
    if (!dragged || dragged->type != kSalvageDragStored || mouseDown(kMouseButtonLeft)) return;
    EconWindowDims d;
    if (!econWindowDims(kSalvageWindow, &d)) return;
    CBox box;
    BuildCBox(&box, d.x, d.y, d.w, d.h);
    if (!mouseCollision(&box)) return;
    // The index is copied out before the drag is ended, because dragged points into the drag's own
    // state. It is then checked against the present size of the stored list, which may have
    // changed while the stack was being dragged.
    const int index = dragged->invIndex;
    econDragEnd();
    if (!c || index < 0 || index >= eaSize(&c->storedSalvageInv)) return;
    const GenericInvItem* item = c->storedSalvageInv[index];
    const Salvage* s = item ? static_cast<const Salvage*>(item->item) : nullptr;
    if (!s || !s->pchName || item->amount <= 0) return;
    // The name is remembered instead of the index or the item pointer, so the answer still means
    // the same salvage if the stored list changes while the prompt is open. The stack's amount is
    // passed along to the prompt.
    retrieval().name = s->pchName;
    amountPromptOpen(&retrieval(), &retrieveChosen, item->amount, &personalStorageSliderIcon, 0);
}

void startInventoryDrag(const GenericInvItem* item, AtlasTex* icon, float scale) {
    const Character* c = econCharacter();
    const Salvage* s = item ? static_cast<const Salvage*>(item->item) : nullptr;
    // Looked up by definition because the grid is filtered and sorted: a cell's position says
    // nothing about the slot in the character's inventory that the drag has to carry.
    const int index = c && s ? character_InventoryIndex(c, kInventoryType_Salvage, s) : -1;
    if (index < 0) return;  // not in the inventory: nothing to drag
    TrayObj obj{};
    obj.type = kSalvageDragInventory;
    obj.invIndex = index;
    obj.scale = 1;
    econStartDrag(&obj, icon, scale);
}

// The grid keeps pointers to the inventory's entries, not copies, so a stack that drops to zero is
// noticed here and forces a refill even when nobody set the dirty flag.
bool listedItemEmptied(const SalvageGridState& grid) {
    for (const GenericInvItem* item : grid.items)
        if (!item || item->amount <= 0 || !item->item) return true;
    return false;
}

}  // namespace

void salvageHoverStep(SalvageHoverZoom* hover, const GenericInvItem* item) {
    if (hover) inventoryHoverStep(hover->hovered, hover->zoom, item);
}

float salvageHoverZoom(const SalvageHoverZoom* hover, const GenericInvItem* item) {
    return hover ? inventoryHoverScaleOf(hover->hovered, hover->zoom, item) : 1;
}

std::string salvageTooltip(const Salvage* s) {
    if (!s) return {};
    // A rarity outside 0..5 is treated as 1, so a value of 9 reads "Common". salvageRarityColour
    // falls back to the same index, which keeps the word and the colour in step.
    const int rarity = s->rarity >= 0 && s->rarity < 6 ? s->rarity : 1;
    std::string text = salvageDisplayShortHelp(s);
    text += " (" + tr(kRarityKeys[rarity]) + ")";
    if (s->flags & kSalvageFlag_NoTrade) text += " " + tr("SalvageIsNoTrade");
    if (s->flags & kSalvageFlag_NoAuction) text += " " + tr("SalvageIsNoAuction");
    if (s->flags & kSalvageFlag_NoDelete) text += " " + tr("SalvageIsNoDelete");
    return text;
}

void salvageDrawName(const Salvage* s, float x, float y, float z, float width, float scale) {
    if (!s) return;
    NameBlock& n = nameBlocks()[s];
    // A new block starts with scale 0, so its first draw counts as rescaled too. The flag has to
    // be taken before n.scale is overwritten just below, or a change of scale would go unnoticed.
    const bool rescaled = n.scale != scale;
    if (!n.block) n.block = smfblock_Create();
    n.scale = scale;
    char text[512];
    std::snprintf(text, sizeof text, "<scale %.2f><color %s>%s</color></scale>", double(1.1f * scale),
                  salvageRarityColour(s->rarity), salvageDisplayName(s));
    smf_ParseAndFormat(text, n.block, x, y, z, width, 1000, false, false, rescaled, nullptr, nullptr);
    smf_Display(n.block, x, y, z, width, 1000, false, false, nullptr, nullptr);
}

// Draws one stack and handles the mouse on it. The result is empty unless the pointer is over the
// cell, and salvageGrid takes a non-empty tooltip to mean that this item is hovered.
std::string salvageDrawCell(const GenericInvItem* item, int host, float x, float y, float z, float s, float zoom,
                            SalvageDragFn drag, SalvageClickFn click) {
    const Salvage* salvage = item ? static_cast<const Salvage*>(item->item) : nullptr;
    if (!salvage) return {};
    char count[16];
    std::snprintf(count, sizeof count, "%d", item->amount);
    econPrintRaw(count, x + 4 * s, y + 4 * s, z + 2, s, 0xFFFFFFFFu);
    AtlasTex* icon = salvage->pchIcon ? economyArt(salvage->pchIcon) : nullptr;
    if (icon && artWidth(icon) > 0 && artHeight(icon) > 0) {
        // Width and height are scaled separately, so the icon fills a square whatever its art
        // size: at scale 1 without zoom, 64x32 art gets the factors 0.75 and 1.5 and becomes
        // 48x48. Subtracting size / 2 keeps the centre fixed while the zoom grows.
        const float size = kIconSize * s * zoom;
        const float sx = size / artWidth(icon), sy = size / artHeight(icon);
        displaySpriteClipped(icon, x + kSalvageCellSize * s / 2 - size / 2, y + 30 * s - size / 2, z + 1, sx, sy,
                             0xFFFFFFFFu);
    }
    salvageDrawName(salvage, x + (kSalvageCellSize - kNameWidth) * s / 2, y + kNameTop * s, z + 1, kNameWidth * s, s);
    CBox box;
    BuildCBox(&box, x, y, kSalvageCellSize * s, kSalvageCellSize * s);
    if (!mouseCollision(&box)) return {};
    cursorSet(nullptr, "cursor_hand_open.tga", 0, 0, 0);
    if (mouseClickHit(&box, kMouseButtonRight)) {
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        salvageContextMenuOpen(item, float(mx), float(my), host);
    }
    if (drag && econDragStarts(&box)) drag(item, icon, s);
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        salvageCellClicked(item);
        if (click) click(item);
    }
    return salvageTooltip(salvage);
}

void salvageGrid(int host, float x, float y, float z, float width, float height, float s, SalvageGridState* grid,
                 SalvageDragFn drag) {
    if (!grid) return;
    const float cell = kSalvageCellSize * s;
    // At least one column, which keeps the divisions below away from zero in a very narrow window.
    // The row count rounds up: 10 items in 4 columns give (10 + 3) / 4 = 3 rows.
    const int columns = std::max(1, int((width - kGridMargin * s) / cell));
    const int rows = (int(grid->items.size()) + columns - 1) / columns;
    const float content = rows * cell;
    UIBox area{x, y, std::max(0.0f, width), std::max(0.0f, height)};
    if (content > height) {
        CBox wheel;
        BuildCBox(&wheel, x, y, width, height);
        doScrollBar(&grid->scroll, int(height), int(content), x + width - 8 * s, y, z + 2, &wheel, nullptr, s, s);
        // Clamped after the bar has run, since the list may have shrunk or the window grown since
        // the offset was stored. Without this the view could rest below the last row.
        grid->scroll.offset = std::clamp(grid->scroll.offset, 0, int(content - height));
    } else {
        grid->scroll.offset = 0;
    }
    const GenericInvItem* hovered = nullptr;
    std::string tip;
    clipperPush(&area);
    for (size_t i = 0; i < grid->items.size(); ++i) {
        const int row = int(i) / columns, column = int(i) % columns;
        // Rows move up by the scroll offset. Rows wholly outside the area are skipped, while one
        // that is partly visible is still drawn and cut by the clipper.
        const float cy = y + row * cell - float(grid->scroll.offset);
        if (cy + cell < y || cy > y + height) continue;  // only the rows in view
        const GenericInvItem* item = grid->items[i];
        std::string t = salvageDrawCell(item, host, x + column * cell, cy, z, s, salvageHoverZoom(&grid->hover, item), drag,
                                        nullptr);
        if (!t.empty()) {
            hovered = item;
            tip = std::move(t);
        }
    }
    clipperPop();
    // The hover moves on after the loop, so the cells above were drawn with the zoom left by the
    // previous frame. With nothing hovered a null item is passed. The tip is printed after the
    // clipper is popped and therefore isn't cut to the grid.
    salvageHoverStep(&grid->hover, hovered);
    if (!tip.empty()) econPrintRaw(tip.c_str(), x, y + height - 12 * s, z + 3, s, 0xFFFFFFFFu);
}

int salvageWindow() {
    SalvageWindowState& w = salvageWindowState();
    EconWindowDims d;
    // While the window has no dimensions the list is marked dirty, so it is rebuilt from the
    // inventory when the window is next shown instead of reusing old pointers.
    if (!econWindowDims(kSalvageWindow, &d)) {
        w.drawnLastFrame = false;
        w.dirty = true;
        return 0;
    }
    const Character* c = econCharacter();
    const uint32_t border = econFlashBorder(d.colour, &w.flash);
    drawFrame(kFrameRadius, kFramePx, d.x, d.y, d.z, d.w, d.h, d.s, border, d.back, kFrameModeNormal);
    // In a mode other than open only the frame is drawn; the tabs, the grid and the drop test
    // wait.
    if (windowGetMode(kSalvageWindow) != kWdwOpen) return 0;
    w.drawnLastFrame = true;
    salvageWindowBuild(c);
    if (c != w.character) {  // another character's (or no) inventory: nothing listed is kept
        w.character = c;
        w.dirty = true;
    }
    // The tab index has to be settled before the refill, because salvageWindowRefill reads
    // w.currentTab to choose both the filter and the sort.
    const int current = uiTabControlGetCurrentIndex(w.tabs);
    if (current != w.currentTab) {
        w.currentTab = current;
        w.dirty = true;
    }
    if (w.dirty || listedItemEmptied(w.grid)) salvageWindowRefill(c);
    // Tab colours, and the limited tab's count against its capacity.
    for (size_t t = 0; t < w.tabs->tabs.size(); ++t) {
        uint32_t on, off;
        salvageTabColours(int(t), c, &on, &off);
        w.tabs->tabs[t]->currentColour = on;
        w.tabs->tabs[t]->colour = off;
        if (int(t) == w.limitedTab && c) {
            char label[256];
            std::snprintf(label, sizeof label, "%s (%d/%d)", tr(kLimitedSalvageTab).c_str(),
                          character_InventorySize(c, kInventoryType_Salvage), c->salvageCapacity);
            w.tabs->tabs[t]->label = label;
        }
    }
    drawTabControl(w.tabs, d.x + 3 * d.s, d.y + 3 * d.s, d.z + 1, d.w - 6 * d.s, kTabHeight * d.s, d.s, d.colour,
                   d.colour, 0);
    const float top = d.y + (3 + kTabHeight) * d.s;
    // The grid gets what the tab strip and the combo leave. At scale 1 a window 300 high has its
    // top at 23 and its bottom at 265, so the grid is 242 high.
    const float bottom = d.y + d.h - (3 + kComboRoom) * d.s;
    salvageGrid(kSalvageWindow, d.x + 3 * d.s, top, d.z, d.w - 6 * d.s, bottom - top, d.s, &w.grid,
                &startInventoryDrag);
    if (w.currentTab >= 0 && w.currentTab < int(w.tabStates.size())) {
        SalvageTabState* tab = w.tabStates[size_t(w.currentTab)];
        // The combo's position is relative to the window and unscaled, hence the division by d.s
        // and the subtraction of d.y.
        comboboxSetPosition(&tab->sortCombo, (d.w / d.s) - kComboWidth - 6, (bottom - d.y) / d.s + 2, 10);
        comboboxDisplay(&tab->sortCombo);
        if (tab->sortCombo.changed) {
            // The change flag is cleared by hand so that one choice refills the list once. The
            // chosen sort is stored on the tab, so each tab keeps its own order.
            tab->sortCombo.changed = 0;
            const int sort = comboboxGetSelectedId(&tab->sortCombo);
            if (sort >= 0 && sort < kSalvageSortNone) {
                tab->sortType = sort;
                salvageWindowRefill(c);
            }
        }
    }
    dropFromStorage(c);
    return 0;
}
