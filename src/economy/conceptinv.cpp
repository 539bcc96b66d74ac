// The cpt inventory window: the grid placed by slot usage, each entry's stacked attribute
// icons and amount, the details panel of the hovered cpt and the cpt drag.
#include "economy/conceptinv.h"

#include <algorithm>
#include <cstdio>

#include "character/boost.h"
#include "character/character.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/invtypes.h"
#include "entity/tray.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitabcontrol.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kDark = 0x444444FFu, kAmount = 0x00DEFFFFu,
                   kBlack = 0x000000FFu;
// Share of an icon's height by which the next icon in a stack moves down, so stacked icons overlap
// by five twelfths: at a height of 48 the second icon starts 28 lower.
constexpr float kIconStack = 7.0f / 12;

bool fitsForList(const Character* c, const GenericInvItem* item) {
    return conceptFitsInvention(c, item);
}

// The one list state behind the window, its accessor and the test reset. It is built on first use,
// so no start-up order matters, and it stays the same object for the whole run, so references
// handed out remain valid even after a reset.
InventoryTabList& list() {
    static InventoryTabList l = [] {
        InventoryTabList x;
        x.kind = InventoryListKind::Concept;
        x.windowId = kWindowConceptInv;
        x.conceptFits = &fitsForList;
        return x;
    }();
    return l;
}

// The cast is unchecked: pass only entries taken from the concept inventory or from this window's
// list. Null passes through as null.
const ConceptItem* conceptOf(const GenericInvItem* item) {
    return item ? static_cast<const ConceptItem*>(item->item) : nullptr;
}

// Cells the entry takes in its row. It is at least 1, even for a missing definition or a usage of
// zero, so each entry advances the grid.
int usageOf(const ConceptItem* item) {
    return item && item->def ? std::max(1, item->def->iSlotUsage) : 1;
}

// The picture a drag shows: the cpt's first attribute icon.
AtlasTex* firstIcon(const ConceptItem* item) {
    for (int v = 0; item && item->def && v < eaSize(&item->def->ppAttribModGroups); ++v) {
        const ConceptAttribModGroup* g = item->def->ppAttribModGroups[v];
        const int row = g ? attribVarFind(g->pchName) : kNoGroup;
        if (row != kNoGroup) return economyArt(attribVarTable[row].icon);
    }
    return nullptr;
}

// Sizes the panel from its widest line, then places it right of the entry, or left of it when it
// would cross the window's edge. With s = 1, a window from 0 to 200, an entry from 102 to 150 and
// text 80 wide, the panel is 90 wide: 155 + 90 passes 200, so it goes to 102 - 90 - 5 = 7.
void drawDetails(const ConceptItem* item, const CBox& entry, float wx, float wy, float ww, float wh,
                 float z, float s) {
    const std::vector<std::string> lines = conceptDetailLines(item);
    float width = 0;
    for (const std::string& l : lines)
        width = std::max(width, econTextWidth(l.c_str(), s));
    const float lineH = 14 * s;
    const float pw = width + 10 * s, ph = float(lines.size()) * lineH + 10 * s;
    float px = entry.hx + 5 * s, py = entry.ly;
    if (px + pw > wx + ww) px = entry.lx - pw - 5 * s;
    // The inner max keeps the upper bound from falling below the lower one when the panel is
    // larger than the window; std::clamp is undefined for reversed bounds. Such a panel starts at
    // the window's left or top edge.
    px = std::clamp(px, wx, std::max(wx, wx + ww - pw));
    py = std::clamp(py, wy, std::max(wy, wy + wh - ph));
    drawFlatFrame(kBlack, kBlack, 1, 5, px, py, z + 10, pw, ph, s);
    for (size_t i = 0; i < lines.size(); ++i)
        econPrintRaw(lines[i].c_str(), px + 5 * s, py + 5 * s + float(i) * lineH, z + 11, s,
                     kWhite);
}

}  // namespace

int conceptGridColumns(float listWidth, float cell, float s) {
    // A narrow window still shows one column: no cell of zero columns to divide by.
    if (!(cell > 0)) return 1;
    // Both widths are already scaled. At s = 1 a list 300 wide with cells of 48 gives 294 / 48,
    // cut down to 6 columns.
    return std::max(1, int((listWidth - 6 * s) / cell));
}

// k counts cells row by row, so k % columns is the column and k / columns the row. Usages 2, 2, 1
// in three columns give 0, 3, 5: the second entry finds one cell left and moves to the next row,
// and the third fills the cell after it.
std::vector<int> conceptGridPlaces(const std::vector<int>& usage, int columns) {
    columns = std::max(1, columns);
    std::vector<int> out;
    int k = 0;
    for (int u : usage) {
        u = std::max(1, u);
        const int left = columns - k % columns;
        // The column test leaves an entry wider than the whole grid where it is when it already
        // starts a row; skipping ahead would gain it nothing but an empty row.
        if (u > left && k % columns != 0) k += left;
        out.push_back(k);
        k += u;
    }
    return out;
}

int conceptGridRows(const std::vector<int>& usage, int columns) {
    columns = std::max(1, columns);
    const std::vector<int> places = conceptGridPlaces(usage, columns);
    if (places.empty()) return 0;
    const int end = places.back() + std::max(1, usage.back());
    // Rounds up, so a partly filled last row counts. Continuing the example of usages 2, 2, 1, the
    // last entry ends at cell 6, which makes two rows of three.
    return (end + columns - 1) / columns;
}

// The invention is only read once invention_Active has accepted the character. From there every
// gap counts as not fitting: a slot out of range, an empty slot, a boost without its base power or
// an entry without a definition.
bool conceptFitsInvention(const Character* c, const GenericInvItem* item) {
    if (!invention_Active(c)) return true;
    const ConceptItem* cpt = conceptOf(item);
    const int slot = c->invention->inventorySlot;
    const Boost* b = slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
    return cpt && cpt->def && b && b->ppowBase && concept_FitsBoost(cpt->def, b->ppowBase);
}

std::vector<std::string> conceptDetailLines(const ConceptItem* item) {
    std::vector<std::string> out;
    if (!item || !item->def) return out;
    char line[256];
    for (int v = 0; v < eaSize(&item->def->ppAttribModGroups) && v < kConceptAttribModGroupsMax;
         ++v) {
        const ConceptAttribModGroup* g = item->def->ppAttribModGroups[v];
        // A group whose name is not in the attribute table gets no line, but v still advances, so
        // the remaining values stay paired with their groups.
        if (!g || attribVarFind(g->pchName) == kNoGroup) continue;
        std::snprintf(line, sizeof line, "%s %.1f",
                      localizedPrintf(attribVarTable[attribVarFind(g->pchName)].name),
                      double(item->afVars[v]));
        out.push_back(line);
    }
    std::snprintf(line, sizeof line, "%s %.2f",
                  localizedPrintf("InventionToHardenAdj", double(item->def->fChance)),
                  double(item->def->fChance));
    out.push_back(line);
    return out;
}

// Repeats the same stack of icons in each cell the entry uses; the values are written beside the
// first cell's icons only. Pass cell unscaled, since s is applied here. Hover enlarges the icons
// but not the returned box.
int conceptAttribIconsDraw(const ConceptItem* item, float x, float y, float z, float cell, float s,
                           uint32_t colour, bool values, float hover, UIBox* box) {
    const int u = usageOf(item);
    // Filled before the definition is checked, so the caller gets a usable hit box even when
    // nothing is drawn.
    if (box) *box = UIBox{x, y, float(u) * cell * s, cell * s};
    if (!item || !item->def) return u;
    for (int j = 0; j < u; ++j) {
        int shown = 0;
        for (int v = 0; v < eaSize(&item->def->ppAttribModGroups) && v < kConceptAttribModGroupsMax;
             ++v) {
            const ConceptAttribModGroup* g = item->def->ppAttribModGroups[v];
            const int row = g ? attribVarFind(g->pchName) : kNoGroup;
            if (row == kNoGroup) continue;
            AtlasTex* icon = economyArt(attribVarTable[row].icon);
            if (!icon) continue;
            const float height = cell * s * hover;
            const float iconScale = height / std::max(1.0f, artWidth(icon));
            // Stacks by icons drawn rather than by v, so skipped groups leave no gap.
            const float iy = y + float(shown) * kIconStack * height;
            displaySpriteClipped(icon, x + float(j) * cell * s, iy, z, iconScale, iconScale,
                                 colour);
            if (j == 0 && values) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f", double(item->afVars[v]));
                econPrintRaw(text, x + artWidth(icon) * iconScale + 2 * s, iy, z + 1, 0.7f * s,
                             colour);
            }
            ++shown;
        }
    }
    return u;
}

// Matches by pointer, so two concepts with equal contents are still told apart. A null character
// starts the loop at -1 and finds nothing.
int conceptInventoryIndex(const Character* c, const ConceptItem* item) {
    for (int i = c ? eaSize(&c->conceptInv) - 1 : -1; i >= 0; --i)
        if (c->conceptInv[i] && c->conceptInv[i]->item == item) return i;
    return -1;
}

bool conceptDragged(int* index) {
    const TrayObj* obj = econDragged();
    if (!obj || obj->type != kTrayObjConcept) return false;
    if (index) *index = obj->itemIndex;
    return true;
}

void conceptDragClear() {
    econDragEnd();
}

// An index out of range or an empty inventory slot starts no drag. The index is a position in the
// character's inventory, not in the displayed list.
void conceptDragStart(int index, float scale) {
    const Character* c = econCharacter();
    if (!c || index < 0 || index >= eaSize(&c->conceptInv) || !c->conceptInv[index]) return;
    TrayObj obj{};
    obj.type = kTrayObjConcept;
    obj.itemIndex = index;
    obj.scale = scale;
    obj.trayKind = obj.trayNum = obj.slotNum = -1;
    econStartDrag(&obj, firstIcon(conceptOf(c->conceptInv[index])), scale);
}

int conceptInventoryWindow() {
    EconWindowDims d;
    if (!econWindowDims(kWindowConceptInv, &d)) return 0;
    const Character* c = econCharacter();
    InventoryTabList& l = list();
    inventoryListUpdate(&l, c);
    const float x = d.x, y = d.y, z = d.z, w = d.w, h = d.h, s = d.s;
    drawFrame(10, 2, x, y, z, w, h, s, d.colour, d.back, kFrameModeNormal);
    // The frame is drawn before this test, so it shows while the window is changing size; the
    // contents wait until it is fully open.
    if (windowGetMode(kWindowConceptInv) != kWdwOpen) return 0;
    drawTabControl(l.tabControl, x + 13 * s, y + 3 * s, z + 1, w - 26 * s, 15 * s, s, d.colour,
                   d.colour, 0);
    UIBox area{x + 3 * s, y + 23 * s, w - 12 * s, h - 46 * s};
    const float cell = kConceptCell * s;
    const int columns = conceptGridColumns(area.width, cell, s);
    std::vector<int> usage;
    // Runs until the list returns null. usage[i], and later places[i], belong to list entry i, so
    // the list must not change between this loop and the drawing loop.
    for (int i = 0; const GenericInvItem* item = inventoryListItem(&l, c, i); ++i)
        usage.push_back(usageOf(conceptOf(item)));
    const std::vector<int> places = conceptGridPlaces(usage, columns);
    const int rows = conceptGridRows(usage, columns);
    doScrollBar(&l.scrollBar, int(area.height), int(float(rows) * cell), x + w - 8 * s, area.y,
                z + 2, nullptr, &area, s, s);
    clipperPush(&area);
    const GenericInvItem* hovered = nullptr;
    CBox hoveredBox{};
    for (size_t i = 0; i < places.size(); ++i) {
        const int k = places[i];
        const float ex = area.x + float(k % columns) * cell;
        const float ey = area.y + float(k / columns) * cell - float(l.scrollBar.offset);
        // Skips rows wholly outside the list area; partly visible ones are drawn and cut by the
        // clipper.
        if (ey + cell < area.y || ey > area.y + area.height) continue;
        const GenericInvItem* item = inventoryListItem(&l, c, int(i));
        const ConceptItem* cpt = conceptOf(item);
        const bool fits = conceptFitsInvention(c, item);
        UIBox box{};
        conceptAttribIconsDraw(cpt, ex + 6 * s, ey + 6 * s, z + 1, kConceptCell, s,
                               fits ? kWhite : kDark, true, inventoryListHoverScale(&l, item),
                               &box);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d", item ? item->amount : 0);
        econPrintRaw(amount, ex + 10 * s, ey + 21 * s - 10 * s, z + 2, s, kAmount);
        CBox mouse;
        BuildCBox(&mouse, box.x, box.y, box.width, box.height);
        if (mouseCollision(&mouse)) {
            // Entries that do not fit are dimmed and cannot be dragged, but they still count as
            // hovered and show their details.
            hovered = item;
            hoveredBox = mouse;
            if (fits && !conceptDragged(nullptr) && econDragStarts(&mouse)) {
                // The list position i follows the selected tab, so the inventory index has to be
                // looked up from the concept itself.
                const int index = conceptInventoryIndex(c, cpt);
                if (index >= 0) conceptDragStart(index, s);
            }
        }
    }
    clipperPop();
    // Called with null too, when the mouse is over no entry. The details panel comes after
    // clipperPop so that it can reach beyond the list area.
    inventoryListHover(&l, hovered);
    TabState* tab = inventoryListSelectedTabState(&l);
    // An open sort selector holds back the details panel, which would otherwise be drawn in the
    // same window.
    const bool dropped = tab && tab->selector.open != 0;
    if (hovered && !dropped) drawDetails(conceptOf(hovered), hoveredBox, x, y, w, h, z, s);
    inventoryListDrawSelector(&l, c, (w - 3 * s) / s - kSortSelectorInset, (h - 23 * s) / s);
    return 0;
}

InventoryTabList& conceptInventoryList() {
    return list();
}

// The old list is destroyed before being replaced. The three fields set here must match those in
// list(), whose initialiser runs only once.
void conceptInventoryResetForTests() {
    inventoryListDestroy(&list());
    InventoryTabList fresh;
    fresh.kind = InventoryListKind::Concept;
    fresh.windowId = kWindowConceptInv;
    fresh.conceptFits = &fitsForList;
    list() = std::move(fresh);
}
