// The incarnate window: slot boxes with progress bars, the ability list with equip and unequip,
// the creation and conversion trees of incarnate recipes, tier icons with their lit connectors,
// and the ability's context menu.
#include "economy/incarnatewin.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/incarnate.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/rewardrecipes.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "system/error.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitabcontrol.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kGreyText = 0x666666FFu;
// Indexed by slot number, like kPlaces below: an entry moved in one table has to move in the
// other, or a slot's name shows up in another slot's box.
constexpr const char* kSlotNameKeys[kIncarnateSlots] = {
    "IncarnateAlphaSlotName",  "IncarnateDestinySlotName",   "IncarnateGenesisSlotName",
    "IncarnateHybridSlotName", "IncarnateInterfaceSlotName", "IncarnateJudgementSlotName",
    "IncarnateLoreSlotName",   "IncarnateMindSlotName",      "IncarnateVitaeSlotName",
    "IncarnateOmegaSlotName"};
// Row and column of each slot: Omega on top, Alpha at the bottom, both centred.
constexpr IncarnateSlotPlace kPlaces[kIncarnateSlots] = {{5, 2}, {3, 1}, {2, 1}, {2, 0}, {4, 1},
                                                         {4, 0}, {3, 0}, {1, 0}, {1, 1}, {0, 2}};

// Lowers the alpha in the low byte and stops at 0 instead of borrowing from the colour: alpha 0x80
// less 0x66 is 0x1A, and less 0xCC is 0.
uint32_t minusAlpha(uint32_t colour, uint32_t n) {
    const uint32_t a = colour & 0xFF;
    return (colour & 0xFFFFFF00u) | (a > n ? a - n : 0);
}

struct IncarnateWindow {
    // Owns the whole recipe tree. incarnateTreeFree releases it, and the next draw of the window
    // builds it again.
    IncarnateNode* root = nullptr;
    // Set by incarnateTreeStale and acted on at the next draw, which marks the rows dirty but
    // keeps the tree and its selections.
    bool stale = false;
    bool reportedEmpty = false;
    int reports = 0;
    int slot = kIncarnateNoSlot;
    UITabControl* tabs = nullptr;
    ContextMenu* menu = nullptr;
    // The ability and slot the shared context menu was last opened on; the entries' callbacks read
    // them when they run.
    const BasePower* menuPower = nullptr;
    int menuSlot = 0;
    // Counts from 1 to kIncarnateGlowFrames, one step for each drawing of the tier tree, so the
    // glow's speed follows the frame rate.
    int glow = 1;
    ScrollBar listScroll{}, treeScroll{}, rowScroll{};
    // Indices into the groups of the child being drawn, or -1. The hovered one is worked out anew
    // by each drawTiers call, while the selected one stays until another icon is clicked.
    int hoveredGroup = -1, selectedGroup = -1;
};
IncarnateWindow& iw() {
    static IncarnateWindow s;
    return s;
}

// Releases the children before their parent, and the row text with its node. The recipe is only
// pointed to and is left alone.
void freeNode(IncarnateNode* node) {
    if (!node) return;
    for (IncarnateNode* child : node->children)
        freeNode(child);
    recipeRowFree(node->row);
    delete node;
}

// Stores in each node the number of levels below it. For a recipe filed under "A|B" the leaf gets
// 0, B gets 1, A gets 2 and the root at least 3. incarnateTabNodes sorts the top nodes into tabs
// by this value.
int depthOf(IncarnateNode* node) {
    int d = 0;
    for (IncarnateNode* child : node->children)
        d = std::max(d, depthOf(child) + 1);
    node->depth = d;
    return d;
}

IncarnateNode* childNamed(IncarnateNode* parent, const std::string& name) {
    // Recipe leaves are passed over, so a recipe that happens to have the same name as a folder
    // does not receive children.
    for (IncarnateNode* child : parent->children)
        if (!child->recipe && child->name == name) return child;
    auto* node = new IncarnateNode;
    node->name = name;
    parent->children.push_back(node);
    return node;
}

void markRows(IncarnateNode* node) {
    if (node->row) node->row->dirty = true;
    for (IncarnateNode* child : node->children)
        markRows(child);
}

const char* slotName(int slot) {
    return incarnate_SlotSetName(slot);
}

// A reward name the power dictionary does not know counts as not owned.
bool ownsReward(const char* reward, const Entity* e) {
    if (!reward || !e) return false;
    const BasePower* p = powerdict_GetBasePowerByFullName(&g_PowerDictionary, reward, false);
    return p && incarnate_OwnsPower(e, p);
}

// The context menu's entries, on the ability under it.
int shownWhenSlotted(void*) {
    // 3 shows the entry and 0 leaves it out, so the equip and unequip entries do not appear
    // together.
    return iw().menuPower && incarnateEquippedIn(iw().menuSlot, iw().menuPower) ? 3 : 0;
}
int shownWhenUnslotted(void*) {
    const IncarnateWindow& s = iw();
    const bool owned = s.menuPower && incarnate_OwnsPower(econPlayer(), s.menuPower);
    return owned && !incarnateEquippedIn(s.menuSlot, s.menuPower) ? 3 : 0;
}
TrayObj menuObject() {
    TrayObj obj{};
    obj.type = 1;
    // The object names a power by its index in its set and the set's index, which belong to the
    // owned Power and not to the BasePower the menu holds. Hence the lookup of the player's own
    // instance.
    const Power* p = incarnate_OwnedPower(econPlayer(), iw().menuPower);
    if (p) {
        obj.ipow = p->iIndex;
        obj.iset = p->pOwnerSet ? p->pOwnerSet->iIndex : 0;
    }
    return obj;
}
void menuToTray(void*) {
    const TrayObj obj = menuObject();
    VTR_CALL_HOOK(economyHooks(), powerToTray, &obj);
}
void menuFromTray(void*) {
    const TrayObj obj = menuObject();
    VTR_CALL_HOOK(economyHooks(), powerFromTray, &obj);
}
void menuInfo(void*) {
    if (iw().menuPower) info_Power(iw().menuPower, false);
}
void menuEquip(void*) {
    incarnateEquip(iw().menuSlot, iw().menuPower);
}
void menuUnequip(void*) {
    incarnateUnequip(iw().menuSlot, iw().menuPower);
}

// Shared by the slot boxes and the ability list. The menu is created on first use and kept;
// menuPower and menuSlot must be set before it is shown, as its visibility callbacks depend on
// them.
void openMenu(int slot, const BasePower* power) {
    IncarnateWindow& s = iw();
    if (!s.menu) {
        s.menu = contextMenu_Create(nullptr);
        contextMenu_addCode(s.menu, &shownWhenSlotted, nullptr, &menuToTray, nullptr, "CMAddToTray",
                            nullptr);
        contextMenu_addCode(s.menu, &contextMenu_alwaysAvailable, nullptr, &menuFromTray, nullptr,
                            "CMRemoveFromTray", nullptr);
        contextMenu_addCode(s.menu, &contextMenu_alwaysAvailable, nullptr, &menuInfo, nullptr,
                            "CMInfoString", nullptr);
        contextMenu_addCode(s.menu, &shownWhenUnslotted, nullptr, &menuEquip, nullptr,
                            "CMSlotIncarnateString", nullptr);
        contextMenu_addCode(s.menu, &shownWhenSlotted, nullptr, &menuUnequip, nullptr,
                            "CMDeSlotIncarnateString", nullptr);
    }
    s.menuPower = power;
    s.menuSlot = slot;
    contextMenu_displayAtMouse(s.menu);
}

AtlasTex* iconOf(const BasePower* p) {
    return p ? economyArt(p->pchIconName) : nullptr;
}

void drawSlot(int slot, float px, float py, float z, float pw, float ph, float s, uint32_t colour) {
    Entity* e = econPlayer();
    float bx = 0, by = 0, bw = 0, bh = 0;
    // The box comes back relative to the pane, so the pane's corner is added afterwards.
    incarnateSlotBox(slot, pw, ph, s, &bx, &by, &bw, &bh);
    bx += px;
    by += py;
    const bool unlocked = incarnate_SlotUnlocked(slot, e);
    const float progress = incarnate_SlotProgress(slot, e);
    const bool selected = iw().slot == slot;
    const IncarnateSlotLook look = incarnateSlotLook(unlocked, selected, progress, colour);
    drawFlatFrame(look.fill, look.border, 1, 10, bx, by, z, bw, bh, s);
    if (look.bar) {
        const float barX = bx + 80 * s, barY = by + 5 * s, barW = bw - 90 * s, barH = 15 * s;
        const float filled = incarnateBarFill(barW, progress);
        // Which part lies on top depends on the look. With filledFirst the filled part is at z + 1
        // under the frame at z + 2; otherwise the frame goes first and the filled part, drawn only
        // from 1 percent on, covers it.
        if (look.filledFirst) {
            drawFlatFrame(look.filled, 0, 1, 1, barX, barY, z + 1, filled, barH, s);
            drawFlatFrame(look.barFill, look.barBorder, 1, 1, barX, barY, z + 2, barW, barH, s);
        } else {
            drawFlatFrame(look.barFill, look.barBorder, 1, 1, barX, barY,
                          z + (look.barRaised ? 2 : 1), barW, barH, s);
            if (progress >= 1)
                drawFlatFrame(look.filled, 0, 1, 1, barX, barY, z + 2, filled, barH, s);
        }
        const std::string text = incarnateProgressText(progress);
        econPrintRaw(text.c_str(), barX + barW / 2 - econTextWidth(text.c_str(), s) / 2, barY,
                     z + 3, s, progress < 1 ? kGreyText : kWhite);
    }
    // The name is greyed only for a locked slot without a full percent of progress.
    const bool dim = !unlocked && progress < 1;
    // A name longer than the box stops at its edge instead of running into the next box.
    UIBox nameClip{bx, by, bw, bh};
    clipperPush(&nameClip);
    econPrintKey(kSlotNameKeys[slot], bx + 10 * s, by + 4 * s, z + 1, s, dim ? kGreyText : kWhite);
    clipperPop();
    const Power* equipped = incarnate_GetSlottedPower(slot, e);
    const float cx = bx + bw - 30 * s, cy = by + bh / 2;
    if (equipped && equipped->pDefinition) {
        if (selected) econSpriteCentred("costume_button_link_glow.tga", cx, cy, z + 1, s, kWhite);
        AtlasTex* icon = iconOf(equipped->pDefinition);
        if (icon)
            displaySpriteClipped(icon, cx - artWidth(icon) * s / 2, cy - artHeight(icon) * s / 2,
                                 z + 2, s, s, kWhite);
        const float iconW = icon ? artWidth(icon) : 0;
        const char* name = equipped->pDefinition->pchDisplayName
                               ? localizedPrintf(equipped->pDefinition->pchDisplayName)
                               : "";
        // The name's clip ends where the icon begins. For a box 200 wide at scale 1 with an icon
        // 32 wide, the clip runs from 10 to 10 + 200 - 56 = 154, and the icon, centred at 170,
        // starts at 154.
        UIBox clip{bx + 10 * s, by + bh - 28 * s, bw - (iconW / 2 + 40) * s, 20 * s};
        clipperPush(&clip);
        econPrintRaw(name, bx + 10 * s, by + bh - 28 * s, z + 1, s, kWhite);
        // An unlocked slot without an ability shows an empty ring; a locked one shows its bar
        // instead.
        clipperPop();
    } else if (unlocked) {
        econSpriteCentred("EnhncTray_RingHole.tga", cx, cy, z + 1, 0.5f * s, kWhite);
        econSpriteCentred("tray_ring_power.tga", cx, cy, z + 2, 0.5f * s, kWhite);
    }
    CBox box;
    BuildCBox(&box, bx, by, bw, bh);
    // The look was chosen before this test, so the clicked box changes its appearance on the next
    // frame.
    if (mouseClickHit(&box, kMouseButtonLeft)) iw().slot = slot;
    if (equipped && equipped->pDefinition) {
        if (mouseClickHit(&box, kMouseButtonRight)) openMenu(slot, equipped->pDefinition);
        if (econDragStarts(&box)) {
            // Dragging an ability out of its box selects the slot too, so the list beside it shows
            // that slot's abilities.
            iw().slot = slot;
            TrayObj obj{};
            obj.type = 1;
            obj.ipow = equipped->iIndex;
            obj.iset = equipped->pOwnerSet ? equipped->pOwnerSet->iIndex : 0;
            econStartDrag(&obj, iconOf(equipped->pDefinition), s);
        }
    }
}

// The list takes the right 250 units of the pane, in the space incarnateSlotBox leaves free. Its
// content follows the selected slot and is collected again on each draw, so newly gained abilities
// appear without any notice.
void drawAbilityList(float px, float py, float z, float pw, float ph, float s) {
    IncarnateWindow& st = iw();
    const float lx = px + pw - 260 * s, lw = 250 * s;
    drawFlatFrame(0xFFFFFF19u, 0, 1, 10, lx, py, z, lw, ph - 10 * s, s);
    if (st.slot < kIncarnateSlots) {
        const char* name = localizedPrintf(kSlotNameKeys[st.slot]);
        econPrintRaw(name, lx + lw / 2 - econTextWidth(name, s) / 2, py + 2 * s, z + 1, s, kWhite);
    }
    const float top = py + 20 * s, bottom = py + ph - 20 * s;
    const float rowH = 25 * s;
    const std::vector<const BasePower*> owned = st.slot < kIncarnateSlots
                                                    ? incarnateOwnedAbilities(st.slot, econPlayer())
                                                    : std::vector<const BasePower*>{};
    const int visible = std::max(0, int((bottom - top) / rowH));
    UIBox clip{lx + 3 * s, top, lw - 6 * s, bottom - top};
    clipperPush(&clip);
    // Striped rows are drawn at least to the bottom of the list. With room for 10 rows and 3
    // abilities owned, 10 stripes are drawn and the last 7 stay empty.
    const int rows = std::max(visible, int(owned.size()));
    for (int i = 0; i < rows; ++i) {
        const float ry = top + float(i) * rowH - float(st.listScroll.offset);
        drawFlatFrame(i % 2 == 0 ? 0x00000055u : 0xFFFFFF55u, 0, 1, 1, lx + 3 * s, ry, z + 1,
                      lw - 6 * s, rowH, s);
        if (i >= int(owned.size())) continue;
        const BasePower* p = owned[size_t(i)];
        const bool equipped = incarnateEquippedIn(st.slot, p);
        CBox row;
        BuildCBox(&row, lx + 3 * s, ry, lw - 6 * s, rowH);
        if (equipped)
            drawFlatFrame(0x7BFCA454u, 0x7BFCA4FFu, 1, 5, lx + 3 * s, ry, z + 2, lw - 6 * s, rowH,
                          s);
        else if (mouseCollision(&row))
            drawFlatFrame(0x7BFCA41Eu, 0x7BFCA43Fu, 1, 5, lx + 3 * s, ry, z + 2, lw - 6 * s, rowH,
                          s);
        if (AtlasTex* icon = iconOf(p))
            displaySpriteClipped(icon, lx + 8 * s, ry + 6 * s, z + 3, 0.5f * s, 0.5f * s,
                                 equipped ? kWhite : 0xFFFFFFAAu);
        econPrintRaw(p->pchDisplayName ? localizedPrintf(p->pchDisplayName) : "", lx + 26 * s,
                     ry + 8 * s, z + 3, s, kWhite);
        // Equips or unequips, depending on whether the ability is in the slot already.
        if (mouseDoubleClickHit(&row)) incarnateListDoubleClick(st.slot, p);
        if (mouseClickHit(&row, kMouseButtonRight)) openMenu(st.slot, p);
    }
    clipperPop();
    // The scrolled height counts the owned abilities only, so the empty stripes do not make the
    // list scroll.
    doScrollBar(&st.listScroll, int(bottom - top), int(float(owned.size()) * rowH), lx + lw, top,
                z + 2, nullptr, &clip, s, s);
}

// A tree list row per node of the tab; answers the selected child of the selected top node.
IncarnateNode* drawTreeList(const std::vector<IncarnateNode*>& top, float px, float py, float z,
                            float ph, float s) {
    IncarnateNode* root = iw().root;
    // The running top edge of the next row. drawRow captures it by reference and moves it down 20
    // units per row, so rows must be drawn from top to bottom.
    float ry = py - float(iw().treeScroll.offset);
    IncarnateNode* chosen = nullptr;
    UIBox clip{px + 5 * s, py, 120 * s, ph};
    clipperPush(&clip);
    // Draws one row and answers whether it was clicked. A deeper row is indented by 15 units and
    // narrowed by the same amount, which keeps the right edges aligned. Only folders get an arrow.
    auto drawRow = [&](IncarnateNode* node, int depth, bool selected, bool open) {
        const float x = px + 5 * s + float(depth) * 15 * s;
        CBox box;
        BuildCBox(&box, x, ry, 120 * s - float(depth) * 15 * s, 20 * s);
        const bool over = mouseCollision(&box);
        drawFlatFrame(selected ? 0x7BFCA454u
                      : over   ? 0x7BFCA41Eu
                               : 0xFFFFFF1Eu,
                      selected ? 0x7BFCA4FFu
                      : over   ? 0x7BFCA43Fu
                               : 0xFFFFFF3Fu,
                      1, 5, x, ry, z, box.hx - box.lx, 20 * s, s);
        if (!node->children.empty() && !node->recipe) {
            if (open)
                displaySpriteClipped(economyArt("Jelly_arrow_down.tga"), x + 8 * s, ry + 5 * s,
                                     z + 1, 0.5f * s, s, kWhite);
            else
                displaySpriteClipped(economyArt("teamup_arrow_expand.tga"), x + 10 * s, ry + 3 * s,
                                     z + 1, s, 0.4f * s, kWhite);
        }
        econPrintRaw(node->name.c_str(), x + 20 * s, ry + 3 * s, z + 1, s, kWhite);
        ry += 20 * s;
        return mouseClickHit(&box, kMouseButtonLeft);
    };
    for (IncarnateNode* node : top) {
        // root->selected counts all of the root's children, but top holds just those of the
        // current tab. If the tab shows the root's children 2 and 5, its second row has index 5,
        // not 1.
        const int index = int(std::find(root->children.begin(), root->children.end(), node) -
                              root->children.begin());
        const bool open = root->selected == index;
        if (drawRow(node, 0, open, open)) incarnateTreeSelect(root, index);
        // Tested after the click was handled, so a node just opened lists its children in the same
        // frame.
        if (root->selected != index) continue;
        for (int c = 0; c < int(node->children.size()); ++c) {
            IncarnateNode* child = node->children[size_t(c)];
            if (drawRow(child, 1, node->selected == c, node->selected == c))
                incarnateTreeSelect(node, c);
            // Also read after the click, so a newly chosen child is returned at once and its
            // recipes are drawn in this frame.
            if (node->selected == c) chosen = child;
        }
    }
    clipperPop();
    drawFlatFrame(kWhite, 0, 1, 1, px + 135 * s, py, z, 1, ph - 3 * s, 1);
    return chosen;
}

// Draws those of the child's leaves whose recipe is in the list, in the order of the leaves and
// not of the list. Returns the height of all of them together.
float drawRows(const std::vector<const DetailRecipe*>& recipes, IncarnateNode* child, float x,
               float y, float z, float w, float h, float s) {
    IncarnateWindow& st = iw();
    UIBox clip{x, y, w, h};
    clipperPush(&clip);
    float used = 0;
    for (IncarnateNode* leaf : child->children) {
        if (!leaf->row || std::find(recipes.begin(), recipes.end(), leaf->recipe) == recipes.end())
            continue;
        // Each row's drawn height places the next one. The scroll offset shifts only the drawing
        // and stays out of the sum, which therefore serves as the scroll bar's content height.
        used +=
            incarnateRowDraw(leaf->row, x, y + used - float(st.rowScroll.offset), z, w - 15 * s, s);
    }
    clipperPop();
    doScrollBar(&st.rowScroll, int(h), int(used), x + w - 10 * s, y, z + 1, nullptr, &clip, s, s);
    return used;
}

// Draws the tree for one child: tier 4 at the top, tier 1 at the bottom, one icon per reward. It
// first collects the positions and joins them with lines, then places the groups on them, and last
// fills the positions left over. It leaves the group under the mouse in hoveredGroup, which
// incarnateWindow reads right after.
void drawTiers(IncarnateNode* child, float ax, float ay, float z, float aw, float ah, float s,
               uint32_t colour) {
    IncarnateWindow& st = iw();
    const std::vector<IncarnateGroup> groups = incarnateGroups(child);
    const int highest = incarnateHighestOwnedTier(groups, econPlayer());
    const float treeW = incarnateTierTreeWidth(aw, s);
    const float tx = ax + (aw - treeW) / 2;
    const std::string name = child->name;
    econPrintRaw(name.c_str(), tx + treeW / 2 - econTextWidth(name.c_str(), s) / 2, ay + 0.05f * ah,
                 z, s, kWhite);
    st.glow = st.glow % kIncarnateGlowFrames + 1;
    int hovered = -1;
    // Icons placed so far in each tier; five entries, so that tiers 1 to 4 index it directly.
    std::vector<int> used(5, 0);
    struct Spot {
        float x, y;
        int tier;
    };
    std::vector<Spot> spots;
    for (int tier = 4; tier >= 1; --tier) {
        const std::vector<float> fractions = incarnateTierPositions(tier);
        // Tier 4 lies at 0.2 of the height and tier 1 at 0.8. The same formula places the icons
        // and the empty boxes below, and has to stay the same in all three.
        const float rowY = ay + (0.2f * float(5 - tier)) * ah;
        for (float f : fractions)
            spots.push_back({tx + f * treeW, rowY, tier});
    }
    // Connectors under the icons, lit once the highest owned tier reaches their lower row.
    for (const Spot& a : spots)
        for (const Spot& b : spots) {
            // Only pairs of neighbouring tiers go on, with a as the upper and b as the lower one.
            if (b.tier != a.tier - 1) continue;
            const bool lit = highest >= b.tier;
            const uint32_t c = (colour & 0xFFFFFF00u) | (lit ? 0xFFu : 0x44u);
            // Between tiers 2 and 1 and between 4 and 3 all pairs are joined. Between 3 and 2 only
            // positions in the same column are, so the outer tier 3 icons at 0.2 and 0.8 have no
            // line down.
            if (std::fabs(a.x - b.x) < 1 || (a.tier == 2 && b.tier == 1) ||
                (a.tier == 4 && b.tier == 3)) {
                // An elbow in two pieces: across at the upper icon's height, then down in the
                // lower icon's column. The minimum of 1 keeps the first piece visible when both
                // share a column.
                drawFlatFrame(c, 0, 1, 1, std::min(a.x, b.x), a.y, z - 1,
                              std::max(1.0f, std::fabs(a.x - b.x)), 1, 1);
                drawFlatFrame(c, 0, 1, 1, b.x, std::min(a.y, b.y), z - 1, 1, std::fabs(b.y - a.y),
                              1);
                if (lit) {
                    const int phase = incarnateGlowPhase(st.glow, b.tier);
                    const float t = float(phase) / kIncarnateGlowFrames;
                    // The glow climbs: phase 0 puts it on the lower icon, and half of
                    // kIncarnateGlowFrames puts it midway to the upper one.
                    econSpriteCentred("costume_button_link_glow.tga", b.x, b.y + (a.y - b.y) * t, z,
                                      incarnateGlowSize(phase, s), kWhite);
                }
            }
        }
    for (int g = 0; g < int(groups.size()); ++g) {
        const IncarnateGroup& group = groups[size_t(g)];
        // The tier comes from the recipe's level, so it is checked before it is used as an index
        // into used.
        if (group.tier < 1 || group.tier > 4) continue;
        const std::vector<float> fractions = incarnateTierPositions(group.tier);
        // Positions are given out from left to right in the order of the groups. The count also
        // rises for a group that finds no position, which is harmless to the loop for empty boxes:
        // it then starts past the end.
        const int at = used[size_t(group.tier)]++;
        if (at >= int(fractions.size())) continue;  // no position left: no icon
        const float cx = tx + fractions[size_t(at)] * treeW,
                    cy = ay + (0.2f * float(5 - group.tier)) * ah;
        const uint32_t tint =
            incarnateIconTint(ownsReward(group.reward, econPlayer()), highest, group.tier);
        CBox box;
        BuildCBox(&box, cx - 25 * s, cy - 25 * s, 50 * s, 50 * s);
        const bool over = mouseCollision(&box);
        if (over) {
            hovered = g;
            econSpriteCentred("costume_button_link_glow.tga", cx, cy, z, s, kWhite);
        }
        // The tint has all colour bits set, so the mask touches only the alpha: 0xFF with 0x55
        // gives 0x55. It is a bitwise mask and not a product of the two.
        drawFlatFrame(colour & tint, (st.selectedGroup == g ? kWhite : colour) & tint, 1, 5,
                      cx - 25 * s, cy - 25 * s, z + 1, 50 * s, 50 * s, s);
        const BasePower* reward =
            group.reward ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, group.reward, false)
                         : nullptr;
        if (AtlasTex* icon = iconOf(reward))
            displaySpriteClipped(icon, cx - artWidth(icon) * s / 2, cy - artHeight(icon) * s / 2,
                                 z + 2, s, s, tint);
        // Needs a reward the dictionary could resolve; without one the icon can still be selected,
        // but has no information to open.
        if (over && mouseClickHit(&box, kMouseButtonRight) && reward) info_Power(reward, false);
        if (over && mouseClickHit(&box, kMouseButtonLeft)) st.selectedGroup = g;
    }
    // Positions without a group show an empty box.
    for (int tier = 1; tier <= 4; ++tier) {
        const std::vector<float> fractions = incarnateTierPositions(tier);
        for (int at = used[size_t(tier)]; at < int(fractions.size()); ++at) {
            const float cx = tx + fractions[size_t(at)] * treeW,
                        cy = ay + (0.2f * float(5 - tier)) * ah;
            // Clears four of the alpha's bits, turning 0xFF into 0x55, the same alpha an icon of
            // an unreached tier gets from the tint.
            drawFlatFrame(colour & ~0xAAu, colour & ~0xAAu, 1, 5, cx - 25 * s, cy - 25 * s, z + 1,
                          50 * s, 50 * s, s);
        }
    }
    // Stored once after the loop, so it falls back to -1 when the mouse leaves the icons.
    st.hoveredGroup = hovered;
}

}  // namespace

// ---- Slots ----

const char* incarnateSlotNameKey(int slot) {
    return slot >= 0 && slot < kIncarnateSlots ? kSlotNameKeys[slot] : nullptr;
}

IncarnateSlotPlace incarnateSlotPlace(int slot) {
    // A slot out of range gets row and column -1 instead of reading past the table.
    return slot >= 0 && slot < kIncarnateSlots ? kPlaces[slot] : IncarnateSlotPlace{-1, -1};
}

// Places a box within the pane. Columns 0 and 1 stand side by side, and column 2 is centred across
// both for the slots that have a row of their own.
void incarnateSlotBox(int slot, float pw, float ph, float s, float* x, float* y, float* w,
                      float* h) {
    const IncarnateSlotPlace place = incarnateSlotPlace(slot);
    // Two columns share what the ability list leaves, and six rows share the height. For a pane of
    // 900 by 645 at scale 1, a box is 300 by 100. Columns start at 20, 330 and, centred, 175; row
    // 2 starts at 10 + 2 * 105 = 220. Column 1 ends at 630, ahead of the list at 640.
    const float bw = (pw - 300 * s) / 2;
    const float bh = (ph - s * (20 * s + 25)) / 6;
    *w = bw;
    *h = bh;
    *y = 10 * s + float(place.row) * (bh + 5 * s);
    *x = place.column == 0 ? 20 * s : place.column == 1 ? bw + 25 + 5 * s : bw / 2 + 25;
}

// Chooses a slot's colours in three cases: unlocked, locked with at least 1 percent, and locked
// below that. Only the locked ones have a bar. drawSlot applies the result and has to honour
// filledFirst and barRaised for the layering to come out right.
IncarnateSlotLook incarnateSlotLook(bool unlocked, bool selected, float progress, uint32_t c) {
    IncarnateSlotLook l{};
    l.filled = minusAlpha(c, 0x66);
    if (unlocked) {
        // Less is taken off when selected, so the selected box is the more solid one: from alpha
        // 0xFF it keeps 0x7F, against 0x33.
        l.fill = minusAlpha(c, selected ? 0x80 : 0xCC);
        l.border = c;
        return l;
    }
    l.bar = true;
    l.barBorder = 0x66666666u;
    if (progress >= 1) {
        l.fill = selected ? 0x55555555u : 0x00000099u;
        l.border = 0x99999999u;
        l.barFill = 0x00000099u;
        // When selected, the filled part goes beneath the bar's frame; otherwise it lies on top.
        l.filledFirst = selected;
    } else {
        l.fill = selected ? 0x55555555u : 0x00000066u;
        l.border = 0x66666666u;
        l.barFill = selected ? 0x00000099u : 0x00000066u;
        l.barRaised = selected;
    }
    return l;
}

// The fraction is cut off, not rounded: 99.9 reads "99%", so 100% is not announced early.
std::string incarnateProgressText(float progress) {
    char text[32];
    std::snprintf(text, sizeof text, "%i%%", int(progress));
    return text;
}

float incarnateBarFill(float barWidth, float progress) {
    // Progress is in percent and the bar stops at its full width: 250 wide at 40 gives 100, and at
    // 120 it stays 250.
    return barWidth * std::min(progress / 100.0f, 1.0f);
}

// Compares definitions, since the slotted Power is the player's own instance. A null power is not
// equipped anywhere, so an empty slot does not match it.
bool incarnateEquippedIn(int slot, const BasePower* power) {
    Entity* e = econPlayer();
    const Power* slotted = incarnate_GetSlottedPower(slot, e);
    return power && slotted && slotted->pDefinition == power;
}

// Issues the equip command with the slot's set name and the ability's internal name. True means
// the command was issued; the slot's content is not changed here, so incarnateEquippedIn may still
// answer false right afterwards. An ability already in the slot is refused.
bool incarnateEquip(int slot, const BasePower* power) {
    if (!power || !power->pchName || !slotName(slot) || incarnateEquippedIn(slot, power))
        return false;
    cmdParsef("incarnate_equip %s %s", slotName(slot), power->pchName);
    return true;
}

// The counterpart of incarnateEquip: it needs the ability to be in that slot and likewise only
// issues the command.
bool incarnateUnequip(int slot, const BasePower* power) {
    if (!power || !power->pchName || !slotName(slot) || !incarnateEquippedIn(slot, power))
        return false;
    cmdParsef("incarnate_unequip %s %s", slotName(slot), power->pchName);
    return true;
}

bool incarnateListDoubleClick(int slot, const BasePower* power) {
    return incarnateEquippedIn(slot, power) ? incarnateUnequip(slot, power)
                                            : incarnateEquip(slot, power);
}

// Keeps the order of the slot's power set. A slot without a set gives an empty list.
std::vector<const BasePower*> incarnateOwnedAbilities(int slot, const Entity* e) {
    std::vector<const BasePower*> out;
    const BasePowerSet* set = incarnate_GetSlotSet(slot);
    for (int i = 0; set && i < eaSize(&set->ppPowers); ++i)
        if (set->ppPowers[i] && incarnate_OwnsPower(e, set->ppPowers[i]))
            out.push_back(set->ppPowers[i]);
    return out;
}

// ---- The tree ----

bool incarnateTreeBuild() {
    IncarnateWindow& s = iw();
    // Built once and kept until incarnateTreeFree, so the window can call this every frame.
    if (s.root) return true;
    const EconomyHooks& h = economyHooks();
    // The array belongs to this function and is destroyed on both ways out. The leaves keep the
    // recipe pointers after that, so the recipes must outlive the tree.
    const DetailRecipe** list = VTR_CALL_HOOK(h, workshopRecipes, kIncarnateWorkshop);
    if (eaSize(&list) == 0) {
        eaDestroy(&list);
        // Said once: the window is tried every frame while it stays open.
        if (!s.reportedEmpty) {
            Errorf("No Incarnates found");
            s.reportedEmpty = true;
            ++s.reports;
        }
        return false;
    }
    s.root = new IncarnateNode;
    s.root->name = localizedPrintf("AllString");
    for (int i = 0; i < eaSize(&list); ++i) {
        const DetailRecipe* r = list[i];
        if (!r) continue;
        // The tab name is a path with parts separated by '|'. "A|B" walks from the root to A and
        // on to B, creating what does not exist yet, and the recipe becomes a leaf under B.
        // Recipes with equal paths share their folders.
        const std::string path = r->pchDisplayTabName ? localizedPrintf(r->pchDisplayTabName) : "";
        IncarnateNode* at = s.root;
        size_t start = 0;
        while (true) {
            const size_t bar = path.find('|', start);
            at = childNamed(
                at, path.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            // The last part has no bar after it; it was handled just above, so the walk ends here.
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        auto* leaf = new IncarnateNode;
        leaf->name = recipeDisplayName(r);
        leaf->recipe = r;
        leaf->row = new RecipeRowText{};
        leaf->row->recipe = r;
        // Starts dirty, the same state incarnateRowsSetDirty puts existing rows in.
        leaf->row->dirty = true;
        leaf->row->enhancement = nullptr;
        at->children.push_back(leaf);
    }
    eaDestroy(&list);
    // Has to wait until all leaves are in place, because a later recipe can make an earlier folder
    // deeper.
    depthOf(s.root);
    s.reportedEmpty = false;
    return true;
}

IncarnateNode* incarnateTreeRoot() {
    return iw().root;
}

// Clears the root as well, so the next build does not take the freed tree for a finished one. Node
// pointers obtained earlier are invalid after this.
void incarnateTreeFree() {
    freeNode(iw().root);
    iw().root = nullptr;
}

// Only leaves a note; the rows are marked at the window's next draw, so several calls in between
// cost a single pass.
void incarnateTreeStale() {
    iw().stale = true;
}
bool incarnateTreeIsStale() {
    return iw().stale;
}

void incarnateRowsSetDirty() {
    if (iw().root) markRows(iw().root);
}

// Splits the root's children over the two recipe tabs: those of exactly kIncarnateConversionDepth
// go to conversion, the rest to creation. Their order is kept. Without a tree the list is empty.
std::vector<IncarnateNode*> incarnateTabNodes(bool conversion) {
    std::vector<IncarnateNode*> out;
    if (!iw().root) return out;
    for (IncarnateNode* node : iw().root->children)
        if ((node->depth == kIncarnateConversionDepth) == conversion) out.push_back(node);
    return out;
}

// Selects a child by index; an index out of range changes nothing. Selecting the child that is
// selected already keeps the selections below it.
void incarnateTreeSelect(IncarnateNode* parent, int child) {
    if (!parent || child < 0 || child >= int(parent->children.size())) return;
    if (parent->selected >= 0 && parent->selected != child) {
        IncarnateNode* previous = parent->children[size_t(parent->selected)];
        // Follows the chain of selections down the branch being left and clears it. If its child 2
        // was chosen, the branch shows no chosen child when it is opened again. The next node has
        // to be fetched before the index is cleared.
        for (IncarnateNode* n = previous; n && n->selected >= 0;) {
            IncarnateNode* next = n->children[size_t(n->selected)];
            n->selected = -1;
            n = next;
        }
    }
    parent->selected = child;
}

// ---- Tiers ----

std::vector<IncarnateGroup> incarnateGroups(const IncarnateNode* child) {
    // Gathers recipes that lead to the same reward into one group, so that a tier icon stands for
    // all ways to make it. Groups appear in the order of their first recipe, whose level also
    // gives the tier. The reward text still belongs to the recipe.
    std::vector<IncarnateGroup> out;
    if (!child) return out;
    for (const IncarnateNode* leaf : child->children) {
        const DetailRecipe* r = leaf->recipe;
        if (!r) continue;
        const char* reward = r->pchIncarnateReward ? r->pchIncarnateReward : "";
        auto found = std::find_if(out.begin(), out.end(), [&](const IncarnateGroup& g) {
            return std::strcmp(g.reward, reward) == 0;
        });
        if (found == out.end()) {
            out.push_back({reward, r->level, {}});
            // push_back can move the vector's storage and invalidates the end iterator held in
            // found, so it is taken again.
            found = out.end() - 1;
        }
        found->recipes.push_back(r);
    }
    return out;
}

// Centres as fractions of the tree's width, from left to right. The number of entries is also the
// number of icons a tier can show, and a tier outside 1 to 4 has none.
std::vector<float> incarnateTierPositions(int tier) {
    switch (tier) {
        case 4:
            return {1.0f / 3, 2.0f / 3};
        case 3:
            return {0.2f, 0.38f, 0.62f, 0.8f};
        case 2:
            return {0.38f, 0.62f};
        case 1:
            return {0.5f};
        default:
            return {};
    }
}

// The result can be wider than the area, because icons only occupy 0.2 to 0.8 of it. An area of
// 600 at scale 1 gives 360000 / 420, about 857; the outer icons are then 514 apart, and with their
// boxes of 50 they take 564 of the 600.
float incarnateTierTreeWidth(float area, float s) {
    return area * area / (0.6f * area + 60 * s);
}

// 0 when none of the rewards is owned, which leaves the connectors unlit.
int incarnateHighestOwnedTier(const std::vector<IncarnateGroup>& groups, const Entity* e) {
    int best = 0;
    for (const IncarnateGroup& g : groups)
        if (ownsReward(g.reward, e)) best = std::max(best, g.tier);
    return best;
}

// Full for an owned reward, 0x99 for one whose tier has been reached through another reward, and
// 0x55 for a tier above the highest owned.
uint32_t incarnateIconTint(bool owns, int highest, int tier) {
    return owns ? 0xFFFFFFFFu : highest >= tier ? 0xFFFFFF99u : 0xFFFFFF55u;
}

// Shifts the shared counter by the connector's lower tier, so that the glows on different levels
// do not move in step. The remainder keeps the phase below kIncarnateGlowFrames, as the position
// along the line needs.
int incarnateGlowPhase(int counter, int lowerTier) {
    switch (lowerTier) {
        case 1:
            return counter % kIncarnateGlowFrames;
        case 2:
            return (counter + 85) % kIncarnateGlowFrames;
        default:
            return (counter + 80) % kIncarnateGlowFrames;
    }
}

// Pulses once every 60 phases. At scale 1 the size is largest at phase 15, 2 * 0.075 + 0.1 = 0.25,
// and smallest at phase 45, 0.1. The scale affects only the constant part.
float incarnateGlowSize(int phase, float s) {
    return (std::sin(float(phase % 60) * 3.14159265f / 30) + 1) * 0.075f + 0.1f * s;
}

// ---- The window ----

int incarnateWindow() {
    EconWindowDims d;
    if (!econWindowDims(kIncarnateWindow, &d)) return 0;
    IncarnateWindow& st = iw();
    // Without recipes nothing is drawn, not even the frame, and the build is tried again next
    // frame.
    if (!incarnateTreeBuild()) return 0;
    // Must follow the build, as there may be no rows to mark before it.
    if (st.stale) {
        incarnateRowsSetDirty();
        st.stale = false;
    }
    const float x = d.x, y = d.y, z = d.z, w = d.w, h = d.h, s = d.s;
    if (!st.tabs) {
        st.tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
        uiTabControlAdd(st.tabs, "IncarnatePowersString", reinterpret_cast<void*>(intptr_t(0)));
        uiTabControlAdd(st.tabs, "IncarnateCreationString", reinterpret_cast<void*>(intptr_t(1)));
        uiTabControlAdd(st.tabs, "IncarnateConversionString", reinterpret_cast<void*>(intptr_t(2)));
    }
    drawFrame(10, 2, x, y, z, w, h, s, d.colour, d.back, kFrameModeNormal);
    drawTabControl(st.tabs, x + 10 * s, y + 5 * s, z + 1, w - 20 * s, 20 * s, s, d.colour, d.colour,
                   0);
    // The data is the tab's number stored in the pointer itself. A null answer therefore reads as
    // 0, the powers tab.
    const int tab = int(reinterpret_cast<intptr_t>(uiTabControlGetCurrentData(st.tabs)));
    const float px = x + 10 * s, py = y + 30 * s, pw = w - 20 * s, ph = h - 40 * s;
    if (tab == 0) {
        for (int slot = 0; slot < kIncarnateSlots; ++slot)
            drawSlot(slot, px, py, z + 1, pw, ph, s, d.colour);
        drawAbilityList(px, py, z + 1, pw, ph, s);
        return 0;
    }
    IncarnateNode* child = drawTreeList(incarnateTabNodes(tab == 2), px, py, z + 1, ph, s);
    // Until a child is chosen in the tree list, the rest of the window stays empty.
    if (!child) return 0;
    if (tab == 2) {
        // Conversion has no tier tree: all recipes of the child are listed, using the full width
        // beside the tree list.
        std::vector<const DetailRecipe*> all;
        for (IncarnateNode* leaf : child->children)
            if (leaf->recipe) all.push_back(leaf->recipe);
        drawRows(all, child, px + 138 * s, py, z + 1, pw - 147 * s, ph, s);
        return 0;
    }
    // The tier tree gets half of what the tree list leaves, but at least 300 units, and the
    // recipes get the remainder. With pw = 1135 at scale 1 both are 500 wide.
    const float treeX = px + 135 * s, treeW = std::max(300 * s, (pw - 135 * s) / 2);
    drawTiers(child, treeX, py, z + 1, treeW, ph, s, d.colour);
    // Computed from the same child as in drawTiers, so the order is the same and the indices it
    // stored fit.
    const std::vector<IncarnateGroup> groups = incarnateGroups(child);
    // The icon under the mouse takes precedence, previewing its recipes; the selected one returns
    // when the mouse moves off. The range check covers an index kept from a child with more
    // groups.
    const int shown = st.hoveredGroup >= 0 ? st.hoveredGroup : st.selectedGroup;
    if (shown >= 0 && shown < int(groups.size()))
        drawRows(groups[size_t(shown)].recipes, child, treeX + treeW, py, z + 1,
                 pw - 135 * s - treeW, ph, s);
    return 0;
}

int incarnateSelectedSlot() {
    return iw().slot;
}
void incarnateSelectSlot(int slot) {
    iw().slot = slot >= 0 && slot <= kIncarnateSlots ? slot : kIncarnateNoSlot;
}
// The number of times the empty recipe list was reported, which stays the same while the window
// keeps retrying.
int incarnateReportCount() {
    return iw().reports;
}

void incarnateWindowResetForTests() {
    incarnateTreeFree();
    IncarnateWindow& s = iw();
    if (s.tabs) uiTabControlDestroy(s.tabs);
    // The menu is carried over the reset, so openMenu finds it and does not build a second one.
    ContextMenu* menu = s.menu;
    s = IncarnateWindow{};
    s.menu = menu;
}
