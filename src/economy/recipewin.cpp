// The recipe window's crafting mode: the tree of usable recipes by category, the filters kept in
// four user options, the coupon, the create, buy and delete requests, the recipe context menu,
// and the close request repeated every 20 frames while the server still names a workshop.
#include "economy/recipewin.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "costume/reciperequest.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/rewardrecipes.h"
#include "economy/uienhancement.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smf.h"
#include "protocol/clientcmds.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitree.h"

namespace {

// Colours are packed red, green, blue, alpha from the high byte down, so kHeldBlue is 00 DE FF at
// full alpha.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu, kHeldBlue = 0x00DEFFFFu,
                   kNoneRed = 0xCC0000FFu;
// Both fills are white and differ only in alpha: 0x3F (63 of 255) for a craftable row, 0x0A (10 of
// 255) for one that is not.
constexpr uint32_t kRowFill = 0xFFFFFF3Fu, kRowFillOff = 0xFFFFFF0Au, kRowBorder = 0xFFFFFF1Eu;
constexpr uint32_t kRowHoverFill = 0x7BFCA43Fu, kRowHoverBorder = 0x7BFCA41Eu;
constexpr float kTabHeight = 18, kTreeInset = 9, kIconSize = kRecipeIconSize;
// recipeWorkshopIsReward looks for these anywhere in the workshop's name, without case. Adding a
// word hands every workshop whose name contains it to the reward frame in recipesWindow.
constexpr const char* kRewardWords[] = {"merit", "ticket", "incarnate", "HAM", "VAM"};

// A tree node's data: a category's message key, or a recipe row.
struct NodeData {
    // Borrowed, not owned: freeNodeData leaves it alone, so the text must outlive the node.
    const char* key = nullptr;
    // Owned by the node once set, and released through recipeRowFree in freeNodeData. It also
    // tells the two kinds of node apart: null means a category.
    RecipeRowText* row = nullptr;
    // Mark of the current rebuild: forgetPlacement clears it, placeRecipe sets it, and pruneNode
    // frees the rows still without it.
    bool placed = false;
};

struct RecipeWindow {
    // Recomputed by recipesWindow on each visible frame. It picks which pair of filter options is
    // read and saved, and hides the row buttons.
    bool away = true;
    bool coupon = false;
    // A request only. recipesWindow acts on it in a later frame, once the window is fully open.
    bool refresh = true;
    // Set while the window is hidden. It forces a rebuild on the next visible frame even before
    // the window has finished opening.
    bool firstFrame = true;
    int closeCountdown = 0;
    int filterBits = 0;
    // Zero until a frame has been drawn, which keeps the first frame from counting as a scale
    // change.
    float lastScale = 0;
    uiTreeNode* root = nullptr;
    std::vector<const char*> tabs;  // "AllString" then the root's children
    UITabControl* tabControl = nullptr;
    ComboBox filter;
    bool filterBuilt = false;
    ScrollBar scroll{};
    ContextMenu* menu = nullptr;
    // The recipe the shared context menu acts on; recipeMenuOpen sets it before each display.
    const DetailRecipe* menuRecipe = nullptr;
    const DetailRecipe* pendingDelete = nullptr;
};
RecipeWindow& rw() {
    static RecipeWindow s;
    return s;
}

// Gives an empty string for a null key or a missing translation, so callers can pass the result
// straight to string functions.
const char* tr(const char* key) {
    const char* text = key ? localizedPrintf(key) : nullptr;
    return text ? text : "";
}

bool containsNoCase(const char* text, const char* word) {
    if (!text) return false;
    const size_t n = std::strlen(word);
    for (const char* p = text; *p; ++p)
        if (strncasecmp(p, word, n) == 0) return true;
    return false;
}

NodeData* dataOf(const uiTreeNode* node) {
    return node ? static_cast<NodeData*>(node->data) : nullptr;
}

// The row goes through recipeRowFree, not plain delete. Clearing data makes a later dataOf on this
// node answer null.
void freeNodeData(uiTreeNode* node) {
    NodeData* d = dataOf(node);
    if (d && d->row) recipeRowFree(d->row);
    delete d;
    node->data = nullptr;
}

float rowNodeDraw(uiTreeNode* node, float x, float y, float z, float width, float scale, int draw);
float categoryNodeDraw(uiTreeNode* node, float x, float y, float z, float width, float scale,
                       int draw);

// The draw callback is chosen here from data->row, so a recipe's row must be assigned before the
// call, as placeRecipe does. The child is appended at the end; sortNode puts it in order later.
uiTreeNode* makeNode(uiTreeNode* parent, NodeData* data, bool expanded) {
    uiTreeNode* node = uiTreeNode_Create();
    node->data = data;
    node->onFree = &freeNodeData;
    node->onDraw = data->row ? &rowNodeDraw : &categoryNodeDraw;
    node->flags = expanded ? kTreeExpanded : 0;
    node->parent = parent;
    if (parent) eaPush(&parent->children, node);
    return node;
}

// Looks one level deep and compares message keys, not translated text. Recipe rows are skipped,
// and a null parent or key finds nothing.
uiTreeNode* childWithKey(uiTreeNode* parent, const char* key) {
    for (int i = 0; parent && i < eaSize(&parent->children); ++i) {
        NodeData* d = dataOf(parent->children[i]);
        if (d && !d->row && d->key && key && std::strcmp(d->key, key) == 0)
            return parent->children[i];
    }
    return nullptr;
}

// The expanded argument counts only when the category is made. One that exists keeps the state the
// player left it in.
uiTreeNode* categoryOf(uiTreeNode* parent, const char* key, bool expanded) {
    if (uiTreeNode* found = childWithKey(parent, key)) return found;
    auto* d = new NodeData;
    d->key = key;
    return makeNode(parent, d, expanded);
}

// Matches by name, so a recipe listed again after a refresh gets its old node back and with it the
// expanded state.
uiTreeNode* rowNamed(uiTreeNode* category, const char* name) {
    for (int i = 0; i < eaSize(&category->children); ++i) {
        NodeData* d = dataOf(category->children[i]);
        if (d && d->row && d->row->recipe && d->row->recipe->pchName &&
            std::strcmp(d->row->recipe->pchName, name) == 0)
            return category->children[i];
    }
    return nullptr;
}

// Rows not placed again go; categories left without children go with them (the root stays).
void pruneNode(uiTreeNode* node) {
    // Goes backward so that a child leaving the array shifts only the entries already visited.
    for (int i = eaSize(&node->children) - 1; i >= 0; --i) {
        uiTreeNode* child = node->children[i];
        NodeData* d = dataOf(child);
        if (d && d->row) {
            if (!d->placed) uiTreeNode_Free(child);
            continue;
        }
        // Children go first, so one pass clears a whole empty branch: when the last row under a
        // Memorized tab goes, the tab goes, then Memorized itself.
        pruneNode(child);
        if (eaSize(&child->children) == 0) uiTreeNode_Free(child);
    }
}

void markDirty(uiTreeNode* node) {
    NodeData* d = dataOf(node);
    if (d && d->row) d->row->dirty = true;
    // A negative height means not measured. recipesWindow tests for it and measures the shown node
    // again before drawing.
    node->height = node->ownHeight = -1;
    for (int i = 0; i < eaSize(&node->children); ++i)
        markDirty(node->children[i]);
}

// Sorts each node's children among themselves, then goes down a level. Nodes that compare equal
// keep their earlier order.
void sortNode(uiTreeNode* node) {
    const int n = eaSize(&node->children);
    if (n > 1)
        std::stable_sort(
            node->children, node->children + n,
            [](const uiTreeNode* a, const uiTreeNode* b) { return recipeTreeCompare(a, b) < 0; });
    for (int i = 0; i < n; ++i)
        sortNode(node->children[i]);
}

void forgetPlacement(uiTreeNode* node) {
    if (NodeData* d = dataOf(node)) d->placed = false;
    for (int i = 0; i < eaSize(&node->children); ++i)
        forgetPlacement(node->children[i]);
}

// Memorized recipes sit one level deeper (root, Memorized, tab, row) than the others (root, tab,
// row). The root must already exist. An existing row is reused, so its node and open state survive
// the rebuild.
void placeRecipe(const DetailRecipe* r) {
    RecipeWindow& s = rw();
    uiTreeNode* category = nullptr;
    if (r->type == kRecipeType_Memorized)
        category =
            categoryOf(categoryOf(s.root, kRecipeMemorizedKey, true), r->pchDisplayTabName, false);
    else
        category = categoryOf(s.root, r->pchDisplayTabName, false);
    uiTreeNode* node = rowNamed(category, r->pchName);
    if (!node) {
        auto* d = new NodeData;
        d->row = new RecipeRowText{};
        d->row->recipe = r;
        node = makeNode(category, d, false);
        // Made once together with the row; a later placement of the same name keeps the first one.
        d->row->enhancement = uiEnhancementCreateFromRecipe(r, r->level, true);
    }
    NodeData* d = dataOf(node);
    // The match was by name, so the record may be a different one now. Two listed recipes with the
    // same name in one category share a row, and the later one wins.
    d->row->recipe = r;
    d->row->dirty = true;
    d->placed = true;
}

int sendOptionsAndSave(int id, bool on) {
    VTR_CALL_HOOK(economyHooks(), optionSet, id, on ? 1 : 0);
    return on ? 1 : 0;
}

// ---- Drawing ----

void recipeMenuOpen(const DetailRecipe* r);

float categoryNodeDraw(uiTreeNode* node, float x, float y, float z, float width, float scale,
                       int draw) {
    // The default row draws a message key's translation with the expand toggle.
    uiTreeNode view = *node;
    // node->data points at a NodeData, not at text, so the default drawer gets a shallow copy of
    // the node with the key in that place.
    view.data = const_cast<char*>(recipeTreeKey(node));
    const float h = uiTreeDrawDefault(&view, x, y, z, width, scale, draw);
    // The drawer changed the copy. Without writing these back, a click on the toggle would be lost
    // and the category would keep its old height.
    node->flags = view.flags;
    node->height = view.height;
    node->ownHeight = view.ownHeight;
    return h;
}

// With draw at 0 this only measures: it builds the title and block, stores the height and returns
// before any drawing or mouse handling. Both passes compute the height the same way, so layout and
// drawing agree.
float rowNodeDraw(uiTreeNode* node, float x, float y, float z, float width, float scale, int draw) {
    NodeData* d = dataOf(node);
    RecipeRowText* row = d ? d->row : nullptr;
    if (!row || !row->recipe) return 0;
    const DetailRecipe* r = row->recipe;
    const float s = scale;
    const bool expanded = node->flags & kTreeExpanded;
    Character* c = econCharacter();
    // Must come before the text is formatted, since the height below depends on the title, which
    // differs between open and closed rows.
    if (row->dirty) recipeBuildRowText(row, c, expanded, s);
    if (!row->block) row->block = smfblock_Create();
    // An open row leaves room for the 60 unit icon. At scale 1 and width 400 the text starts at 90
    // and is 300 wide; closed, it starts at 25 and is 365 wide. Both leave 10 free on the right.
    const float left = expanded ? (30 + kIconSize) * s : 25 * s;
    const float textWidth = width - (expanded ? (40 + kIconSize) * s : 35 * s);
    const char* text = row->title.text ? row->title.text : "";
    const float textHeight = float(smf_ParseAndFormat(
        text, row->block, x + left, y, z, textWidth, 10000, false, false, false, nullptr, nullptr));
    // The 10 units of padding are split evenly, because the text is displayed 5 units below the
    // row's top.
    const float height = textHeight + 10 * s;
    row->height = height;
    if (!draw) return height;
    smf_Display(row->block, x + left, y + 5 * s, z + 1, textWidth, 10000, false, false, nullptr,
                nullptr);
    // A held count shows on open and closed rows alike. The red zero appears only on an open row
    // whose recipe a vendor sells.
    if (row->held >= 1) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", row->held);
        econPrintRaw(count, x + 10 * s, y + 16 * s - 10 * s, z + 2, s, kHeldBlue);
    } else if (expanded && r->buyFromVendor > 0) {
        econPrintRaw("0", x + 10 * s, y + 16 * s - 10 * s, z + 2, s, kNoneRed);
    }
    // Collects whether the mouse is on Create or Buy, so that a press there neither highlights nor
    // toggles the row underneath.
    bool overButton = false;
    CBox rowBox;
    BuildCBox(&rowBox, x, y, width, height);
    if (expanded && !recipeAwayFromStation()) {
        float bx = x + left;
        // The buttons' 20 unit hit boxes end 2 units above the row's bottom: at scale 1 in a row
        // 100 high they span 78 to 98.
        const float by = y + height - 22 * s;
        if (recipeCreateShown(row)) {
            CBox b;
            BuildCBox(&b, bx, by, 80 * s, 20 * s);
            overButton = overButton || mouseCollision(&b);
            if (drawGenericButton(0, "CreateString", nullptr, nullptr, bx, by, z + 2, 80 * s, s,
                                  row->craftable ? 0 : kGenericDisabled))
                recipeCreate(r, c);
            // One 80 unit button and a 10 unit gap. When Create is not shown, Buy takes its place
            // at the left.
            bx += 90 * s;
        }
        if (r->buyFromVendor > 0) {
            CBox b;
            BuildCBox(&b, bx, by, 80 * s, 20 * s);
            overButton = overButton || mouseCollision(&b);
            // A price equal to the character's influence can still be paid: 500 against 500 leaves
            // the button enabled. Without a character it is disabled.
            const bool poor = !c || c->influence < r->buyFromVendor;
            if (drawGenericButton(0, "BuyString", nullptr, nullptr, bx, by, z + 2, 80 * s, s,
                                  poor ? kGenericDisabled : 0))
                recipeBuyRow(row, c);
        }
    }
    const bool over = mouseCollision(&rowBox) && !overButton;
    drawFrame(10, 2, x, y, z, width, height, 1,
              over             ? kRowHoverFill
              : row->craftable ? kRowFill
                               : kRowFillOff,
              over ? kRowHoverBorder : kRowBorder, kFrameModeNormal);
    if (expanded) {
        recipeHoverFree();
        drawRecipeIcon(true, r, r->level, x, y, z + 2, s, kRecipeWindow, false);
    }
    // The title depends on the open state, so it is rebuilt for the flipped flag and the node
    // remeasured at once. Otherwise the tree would go on laying out the rows with the old height.
    if (!overButton && mouseClickHit(&rowBox, kMouseButtonLeft)) {
        node->flags ^= kTreeExpanded;
        row->dirty = true;
        recipeBuildRowText(row, c, node->flags & kTreeExpanded, s);
        uiTreeNodeRemeasure(node, width, s);
    }
    // Only Drop recipes can be dragged or open the context menu, and the menu is where a recipe is
    // removed.
    if (r->type == kRecipeType_Drop) {
        CBox drag;
        BuildCBox(&drag, x, y, width - 10 * s, height);
        if (econDragStarts(&drag)) {
            AtlasTex* icon = row->hoverIcon ? row->hoverIcon : economyArt(r->pchIcon);
            // The icon scale is taken relative to the cursor's own: row scale 1 with cursor scale
            // 0.5 gives 2. A cursor scale of zero is not divided by; the row scale is used as it
            // is.
            const float cursor = econCursorScale();
            if (icon) recipeStartDrag(icon, r, row->hoverIcon, cursor != 0 ? s / cursor : s);
        }
        if (mouseClickHit(&rowBox, kMouseButtonRight)) recipeMenuOpen(r);
    }
    return height;
}

// ---- The context menu ----

const char* menuTitle(void*) {
    const DetailRecipe* r = rw().menuRecipe;
    return r ? tr(r->pchDisplayName) : tr("Unknown");
}

void menuInfo(void*) {
    if (rw().menuRecipe) info_Recipe(rw().menuRecipe);
}

void menuRemove(void*) {
    recipeDelete(rw().menuRecipe);
}

void recipeMenuOpen(const DetailRecipe* r) {
    RecipeWindow& s = rw();
    // The menu is built once and shared by all rows. Its callbacks read menuRecipe when they run,
    // so that field must be set before the menu is displayed.
    if (!s.menu) {
        s.menu = contextMenu_Create(nullptr);
        contextMenu_addVariableTitle(s.menu, &menuTitle);
        contextMenu_addCode(s.menu, &contextMenu_alwaysAvailable, nullptr, &menuInfo, nullptr,
                            "CMInfoString", nullptr);
        contextMenu_addCode(s.menu, &contextMenu_alwaysAvailable, nullptr, &menuRemove, nullptr,
                            "CMRemoveRecipe", nullptr);
        VTR_CALL_HOOK(economyHooks(), menuAddGive, s.menu);
    }
    s.menuRecipe = r;
    contextMenu_displayAtMouse(s.menu);
}

void deleteConfirmed(void*) {
    const DetailRecipe* r = rw().pendingDelete;
    // Cleared before sending, so a repeated callback finds nothing pending and sends no second
    // request.
    rw().pendingDelete = nullptr;
    if (r && r->pchName) uiNet_sendDeleteRecipe(r->pchName);
}

// The ids 1 and 16 given to the entries are the ones recipesWindow reads back after a change, so
// both places must agree. The ticks start from the options of the current place, which needs an up
// to date away flag.
void buildFilter(const char* title, bool withRecipe) {
    RecipeWindow& s = rw();
    comboboxClear(&s.filter);
    comboboxInitTitle(&s.filter, title, 0, 0, 0, 200, 400, 24 * 16, kRecipeWindow, 0, 0);
    bool salvage = false, recipe = false;
    recipeFilterOptions(&salvage, &recipe);
    comboboxAddElementSimple(&s.filter, salvage, nullptr, "HideMissingSalvage", 1);
    if (withRecipe) comboboxAddElementSimple(&s.filter, recipe, nullptr, "HideMissingRecipe", 16);
    s.filterBuilt = true;
}

void tabSelected(void*) {
    // The new tab has its own content height, so an offset from the old tab would mean nothing
    // there.
    rw().scroll = ScrollBar{};
}

}  // namespace

// ---- The mode, the place and the coupon ----

bool recipeWorkshopIsReward(const char* workshop) {
    for (const char* word : kRewardWords)
        if (containsNoCase(workshop, word)) return true;
    return false;
}

const char* recipeWorkshopName() {
    Entity* e = econPlayer();
    return e && e->pl ? e->pl->workshop : "";
}

bool recipeComputeAway() {
    // A workshop name from the player's record settles it; only without one is the hook asked.
    const char* name = recipeWorkshopName();
    if (name && *name) return false;
    return !(VTR_CALL_HOOK(economyHooks(), atWorkshopDetail));
}

bool recipeAwayFromStation() {
    return rw().away;
}
bool recipeUseCoupon() {
    return rw().coupon;
}
void recipeSetCoupon(bool on) {
    rw().coupon = on;
}

bool recipeHasCoupon(const Character* c) {
    // A stack counts only with an amount above zero, so a used up slot is no coupon. No character
    // means no coupon.
    for (int i = 0; c && i < eaSize(&c->salvageInv); ++i) {
        const GenericInvItem* it = c->salvageInv[i];
        const auto* salvage = it ? static_cast<const Salvage*>(it->item) : nullptr;
        if (salvage && salvage->pchName &&
            strcasecmp(salvage->pchName, kRecipeCouponSalvage) == 0 && it->amount > 0)
            return true;
    }
    return false;
}

void recipeWindowRefresh() {
    rw().refresh = true;
}
bool recipeWindowRefreshPending() {
    return rw().refresh;
}

// ---- Filters ----

int recipeFilterBitsFrom(bool hideMissingSalvage, bool hideMissingRecipe) {
    return (hideMissingSalvage ? kRecipeFilterMissingSalvage : 0) |
           (hideMissingRecipe ? kRecipeFilterUnownedDrop : 0);
}
int recipeFilterBits() {
    return rw().filterBits;
}
void recipeSetFilterBits(int bits) {
    rw().filterBits = bits;
}

// Two filters times two places make the four options. Reading and saving choose by the same away
// flag, so a change made at a station leaves the settings used elsewhere alone.
void recipeFilterOptions(bool* hideMissingSalvage, bool* hideMissingRecipe) {
    const bool away = rw().away;
    *hideMissingSalvage =
        econOption(away ? kOptionRecipeHideMissingParts : kOptionRecipeHideMissingPartsBench) != 0;
    *hideMissingRecipe =
        econOption(away ? kOptionRecipeHideUnowned : kOptionRecipeHideUnownedBench) != 0;
}

void recipeFilterSave(bool hideMissingSalvage, bool hideMissingRecipe) {
    RecipeWindow& s = rw();
    sendOptionsAndSave(s.away ? kOptionRecipeHideMissingParts : kOptionRecipeHideMissingPartsBench,
                       hideMissingSalvage);
    sendOptionsAndSave(s.away ? kOptionRecipeHideUnowned : kOptionRecipeHideUnownedBench,
                       hideMissingRecipe);
    // The cached bits are what recipeFilterPasses tests, so they change together with the options,
    // and the refresh lets the tree be filtered again.
    s.filterBits = recipeFilterBitsFrom(hideMissingSalvage, hideMissingRecipe);
    s.refresh = true;
}

bool recipeFilterPasses(const DetailRecipe* r, const Character* c) {
    if (!r) return false;
    if (recipeWorkshopIsReward(recipeWorkshopName()) && !rewardLevelPasses(r, rewardLevel()))
        return false;
    const int bits = rw().filterBits;
    if (bits & kRecipeFilterMissingSalvage) {
        // One slot per salvage component plus one, so data() points at real storage even for a
        // recipe without components: 3 components give 4 slots, none gives 1.
        std::vector<const GenericInvItem*> held(size_t(eaSize(&r->ppSalvagesRequired)) + 1,
                                                nullptr);
        const EconomyHooks& h = economyHooks();
        // The coupon is part of the question, which is why toggling it must refresh the tree. With
        // this filter on and no hook installed, no recipe passes.
        if (!VTR_HOOK_INSTALLED(h, canCraft) || !h.canCraft(c, r, held.data(), false, rw().coupon, 0)) return false;
    }
    // Workshop and Memorized recipes are not touched by this filter; only a Drop recipe must be
    // owned at least once.
    if ((bits & kRecipeFilterUnownedDrop) && r->type == kRecipeType_Drop &&
        character_RecipeCount(c, r) < 1)
        return false;
    return true;
}

// ---- The tree ----

uiTreeNode* recipeTreeRoot() {
    return rw().root;
}

RecipeRowText* recipeTreeRow(const uiTreeNode* node) {
    NodeData* d = dataOf(node);
    return d ? d->row : nullptr;
}

const char* recipeTreeKey(const uiTreeNode* node) {
    NodeData* d = dataOf(node);
    return d && d->key ? d->key : "";
}

// Rows come before categories. Rows go by display name without case, then by id, so equal names
// with ids 7 and 9 put 7 first. Categories go by translated name, with Memorized last.
int recipeTreeCompare(const uiTreeNode* a, const uiTreeNode* b) {
    const RecipeRowText* ra = recipeTreeRow(a);
    const RecipeRowText* rb = recipeTreeRow(b);
    if (ra && !rb) return -1;
    if (!ra && rb) return 1;
    if (ra && rb) {
        const int byName = strcasecmp(recipeDisplayName(ra->recipe), recipeDisplayName(rb->recipe));
        if (byName != 0) return byName;
        return ra->recipe->id < rb->recipe->id ? -1 : ra->recipe->id > rb->recipe->id ? 1 : 0;
    }
    const char* ka = recipeTreeKey(a);
    const char* kb = recipeTreeKey(b);
    const bool ma = std::strcmp(ka, kRecipeMemorizedKey) == 0,
               mb = std::strcmp(kb, kRecipeMemorizedKey) == 0;
    if (ma != mb) return ma ? 1 : -1;
    // The first translation is copied before the second call, so the comparison holds even if both
    // calls hand back the same buffer.
    const std::string ta = tr(ka);
    return strcasecmp(ta.c_str(), tr(kb));
}

// The order matters: marks are cleared before placing, pruning needs the finished marks, and the
// tabs are listed after sorting so they follow the tree's order. Nodes that stay keep their open
// state, because the root is reused.
void recipeTreeRebuild(const Character* c, const DetailRecipe* const* recipes, int count) {
    RecipeWindow& s = rw();
    if (!s.root) {
        auto* d = new NodeData;
        d->key = kRecipeAllKey;
        s.root = makeNode(nullptr, d, true);
    }
    forgetPlacement(s.root);
    // Made up front whatever the list holds; pruneNode takes it out again when no memorized recipe
    // passes the filter.
    categoryOf(s.root, kRecipeMemorizedKey, true);
    for (int i = 0; i < count; ++i)
        if (recipes[i] && recipeFilterPasses(recipes[i], c)) placeRecipe(recipes[i]);
    pruneNode(s.root);
    markDirty(s.root);
    sortNode(s.root);
    s.tabs.assign(1, kRecipeAllKey);
    for (int i = 0; i < eaSize(&s.root->children); ++i)
        s.tabs.push_back(recipeTreeKey(s.root->children[i]));
}

void recipeTreeFree() {
    RecipeWindow& s = rw();
    // Runs on every hidden frame, so from the second one on the root is already null. Node and row
    // pointers taken earlier are dead after this; the next rebuild makes a new root.
    uiTreeNode_Free(s.root);
    s.root = nullptr;
    s.tabs.clear();
}

int recipeTabCount() {
    return int(rw().tabs.size());
}
const char* recipeTabKey(int index) {
    return index >= 0 && index < recipeTabCount() ? rw().tabs[size_t(index)] : nullptr;
}

// ---- Row actions ----

bool recipeCreateShown(const RecipeRowText* row) {
    if (!row || !row->recipe) return false;
    // For a Drop recipe this relies on row->held, which is current only after recipeBuildRowText
    // has run for the row.
    const int type = row->recipe->type;
    return type == kRecipeType_Workshop || type == kRecipeType_Memorized ||
           (type == kRecipeType_Drop && row->held >= 1);
}

bool recipeCreate(const DetailRecipe* r, const Character* c) {
    return r && r->pchName &&
           workshopCraftRecipe(r->pchName, c, kRecipeCraftLevel, rw().coupon ? 1 : 0);
}

bool recipeBuyRow(RecipeRowText* row, const Character* c) {
    if (!row || !row->recipe || !row->recipe->pchName || !recipeBuy(c, row->recipe->pchName))
        return false;
    // Makes the next draw rebuild the title and the held count; a failed purchase leaves the row
    // as it was.
    row->dirty = true;
    return true;
}

void recipeDelete(const DetailRecipe* recipe) {
    // Looked up again by name where the hook exists, so the pending record is the lookup's own. A
    // name it no longer finds gives null, and then only the sound plays.
    const DetailRecipe* r = recipe && recipe->pchName && VTR_HOOK_INSTALLED(economyHooks(), recipeFind)
                                ? economyHooks().recipeFind(recipe->pchName)
                                : recipe;
    econPlayInterfaceSound("Reject5");
    if (!r || !r->pchName) return;
    if (econOption(kOptionHidePromptDeleteRecipe)) {
        uiNet_sendDeleteRecipe(r->pchName);
        return;
    }
    rw().pendingDelete = r;
    // Both are static so that the addresses handed to the dialog stay valid after this function
    // returns.
    static uint8_t hidden = 0;
    static DialogCheckBox hide{"HideDeleteRecipePrompt", &hidden, "HidePromptDeleteRecipe"};
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallyDeleteRecipe"), nullptr,
              &deleteConfirmed, nullptr, nullptr, 0, nullptr, &hide, 1, 0, 0, nullptr);
}

bool recipeDeleteQueued() {
    return dialogInQueue(localizedPrintf("ReallyDeleteRecipe"), &deleteConfirmed);
}

uint32_t recipeCountColour(int total, int capacity) {
    // A full inventory already counts as red: 9 of 10 is white, 10 of 10 is red.
    return total < capacity ? kWhite : kRed;
}

// ---- Frames ----

void recipeWindowHiddenFrame(int mode, const char* workshop) {
    RecipeWindow& s = rw();
    // Both trees are dropped while hidden, and the flags below make the next visible frame build
    // everything afresh.
    recipeTreeFree();
    rewardTreeFree();
    rewardSelect(nullptr);
    rewardResetOpening();
    s.firstFrame = true;
    s.refresh = true;
    s.filterBuilt = false;
    const bool closing = mode == kWdwShrinking || mode == kWdwClosed || mode == kWdwModeNone;
    // After a request the countdown runs for kRecipeCloseResendFrames frames, and the frame after
    // that sends again if a workshop is still named. A window hidden in some other mode sends
    // nothing.
    if (closing && workshop && *workshop && s.closeCountdown < 1) {
        uiNet_sendWorkshopClose();
        s.closeCountdown = kRecipeCloseResendFrames;
    } else if (s.closeCountdown > 0) {
        --s.closeCountdown;
    }
}

int recipeCloseCountdown() {
    return rw().closeCountdown;
}
bool recipeFirstFrame() {
    return rw().firstFrame;
}
void recipeClearFirstFrame() {
    rw().firstFrame = false;
    rw().refresh = false;
}

int recipesWindow() {
    RecipeWindow& s = rw();
    EconWindowDims d;
    if (!econWindowDims(kRecipeWindow, &d)) {
        recipeWindowHiddenFrame(windowGetMode(kRecipeWindow), recipeWorkshopName());
        return 0;
    }
    // Comes before everything that reads the filter options or draws rows, since both depend on
    // the place.
    s.away = recipeComputeAway();
    // Lets the next closing send its request at once instead of waiting out an old countdown.
    s.closeCountdown = 0;
    const int mode = windowGetMode(kRecipeWindow);
    // A reward workshop takes over the whole frame, so none of the crafting tree, coupon or filter
    // code below runs.
    if (recipeWorkshopIsReward(recipeWorkshopName())) {
        rewardRecipesFrame(mode);
        return 0;
    }
    if (mode == kWdwShrinking) {
        if (!s.away) cmdParse("emote none", 0, 0);
        return 0;
    }
    Character* c = econCharacter();
    const float x = d.x, y = d.y, z = d.z, w = d.w, h = d.h, sc = d.s;
    if (s.firstFrame || (s.refresh && mode == kWdwOpen)) {
        const GenericInvServices& inv = genericinv_Services();
        // The array belongs to this block and is destroyed after the rebuild, while the tree goes
        // on pointing at the recipes in it.
        const DetailRecipe** list =
            VTR_HOOK_INSTALLED(inv, recipesForWorkshop) ? inv.recipesForWorkshop(econPlayer()) : nullptr;
        const int n = eaSize(&list);
        if (n > 1)
            std::stable_sort(list, list + n, [](const DetailRecipe* a, const DetailRecipe* b) {
                return recipeCompareForWorkshop(a, b) < 0;
            });
        recipeTreeRebuild(c, list, n);
        eaDestroy(&list);
        if (!s.tabControl)
            s.tabControl =
                uiTabControlCreate(nullptr, 0, &tabSelected, nullptr, nullptr, nullptr, 0);
        // Copied out before the tabs are cleared, then matched by text, so the selection survives
        // even if the same key now comes from another pointer.
        const std::string selected =
            uiTabControlGetCurrentData(s.tabControl)
                ? static_cast<const char*>(uiTabControlGetCurrentData(s.tabControl))
                : kRecipeAllKey;
        uiTabControlClear(s.tabControl);
        for (const char* key : s.tabs)
            uiTabControlAdd(s.tabControl, key, const_cast<char*>(key));
        for (const char* key : s.tabs)
            if (selected == key) uiTabControlSelectByData(s.tabControl, const_cast<char*>(key));
        if (s.firstFrame) {
            buildFilter("HideTitle", true);
            bool salvage = false, recipe = false;
            recipeFilterOptions(&salvage, &recipe);
            recipeFilterSave(salvage, recipe);
            int mx = 0, my = 0;
            mouseGetPos(&mx, &my);
            if (!s.away) cmdParse("emote invent", mx, my);
        }
        s.firstFrame = false;
        s.refresh = false;
    } else if (s.lastScale != 0 && s.lastScale != sc) {
        // Row text and heights were made for the old scale, so the tree is rebuilt in a following
        // frame.
        s.refresh = true;
    }
    s.lastScale = sc;

    drawFrame(10, 2, x, y, z, w, h, sc, d.colour, d.back, kFrameModeNormal);
    const float top = y + kTabHeight * sc;
    // The width leaves room for the filter box on the right: at scale 1 in a window 600 wide the
    // tabs span 10 to 390 and the filter starts at 400.
    if (s.tabControl)
        drawTabControl(s.tabControl, x + 10 * sc, y, z + 1, w - 220 * sc, kTabHeight * sc, sc,
                       d.colour, d.colour, 0);
    if (mode == kWdwOpen && s.root) {
        const char* key = static_cast<const char*>(uiTabControlGetCurrentData(s.tabControl));
        uiTreeNode* shown = s.root;
        // A tab shows its category as if it were the root. If that category was pruned, the whole
        // tree is shown instead.
        if (key && std::strcmp(key, kRecipeAllKey) != 0)
            shown = childWithKey(s.root, key) ? childWithKey(s.root, key) : s.root;
        // Leaves the tab strip above and 20 units below for the recipe count and the coupon box:
        // at scale 1 a height of 400 gives 362.
        UIBox clip{x, top, w, h - kTabHeight * sc - 20 * sc};
        clipperPush(&clip);
        const float width = w - 2 * kTreeInset * sc - 20 * sc;
        // Must come before the drawing and the scroll bar, since both need a real height and a
        // rebuild leaves it at -1.
        if (shown->height < 0) uiTreeNodeMeasure(shown, width, sc);
        float rowY = top - float(s.scroll.offset);
        float budget = clip.height;
        uiTreeDisplayNode(shown, 0, x + kTreeInset * sc, &rowY, top, z + 1, width, &budget, sc, 1);
        clipperPop();
        doScrollBar(&s.scroll, int(clip.height), int(shown->height), x + w, top, z + 2, nullptr,
                    &clip, sc, sc);
    }
    const int total = character_InventorySize(c, kInventoryType_Recipe);
    const int capacity = character_InventoryCapacity(c, kInventoryType_Recipe);
    char count[32];
    std::snprintf(count, sizeof count, "%d/%d", total, capacity);
    econPrintRaw(count, x + 10 * sc, y + h - 20 * sc, z + 1, sc,
                 recipeCountColour(total, capacity));
    if (!s.away && recipeHasCoupon(c)) {
        int state = s.coupon ? 1 : 0;
        CheckboxParams box{x + 90 * sc,       y + h - 14 * sc, z + 1,   sc,
                           "UseCouponString", &state,          nullptr, 1,
                           nullptr,           nullptr,         0,       0};
        if (drawCheckbox(kRecipeWindow, &box)) {
            s.coupon = state != 0;
            s.refresh = true;
        }
    } else {
        // Away from a station or without the salvage the tick is dropped, so a later recipeCreate
        // does not ask to use a coupon.
        s.coupon = false;
    }
    if (s.filterBuilt) {
        comboboxSetPosition(&s.filter, x + w - 200 * sc, y + 24 * sc, z + 5);
        // The mask is compared around the display call, so the options are saved only in a frame
        // where the player changed a tick.
        const uint32_t before = comboboxGetSelectedMask(&s.filter);
        comboboxDisplay(&s.filter);
        if (comboboxGetSelectedMask(&s.filter) != before)
            recipeFilterSave(comboboxIsSelected(&s.filter, 1), comboboxIsSelected(&s.filter, 16));
    }
    return 0;
}

void recipeWindowResetForTests() {
    // The tree, tab control and filter entries are released first, because the assignment below
    // overwrites the only pointers to them.
    recipeTreeFree();
    RecipeWindow& s = rw();
    if (s.tabControl) uiTabControlDestroy(s.tabControl);
    comboboxClear(&s.filter);
    s = RecipeWindow{};
    rewardRecipesResetForTests();
}
