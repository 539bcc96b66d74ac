// Reward recipes in the recipe window: the category tree split from translated tab names, the
// level slider with its 50-frame settling, the ticket panel and its claim, and the reward and
// incarnate rows with their Buy and Create requests.
#include "economy/rewardrecipes.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/incarnatewin.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/recipewin.h"
#include "economy/uienhancement.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/missionserver.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uislider.h"

namespace {

// Builds a tree of reward recipes for one workshop and draws it beside the rows of the picked
// category, with a level slider and, at the ticket workshop, a claim panel. rewardRecipesFrame
// drives it: on opening it sets the level, then rewardTreeRebuild files the recipes under
// categories. Later level changes go through rewardDebounce, which drops the rows and asks for a
// rebuild once the slider rests. The state behind rs() is shared by all of this; its tree owns the
// rows, and the selection merely points into it. Buy and Create recheck a recipe through the
// economy hooks before sending a request.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xA0A0A0FFu, kCount = 0xDDFFDDFFu,
                   kCountBlocked = 0x88AA88FFu;
constexpr int kFixedLevelCap = 47;
constexpr float kTextMinHeight = 85;

struct RewardState {
    RewardCategory* root = nullptr;
    // Points into the tree under root and owns nothing, so it must be cleared before its category
    // is deleted.
    RewardCategory* selected = nullptr;
    int level = 1;
    int range = 1;
    // Slider position from -1 to 1, where 1 is the highest level on offer. The level is derived
    // from it on each drawn frame.
    float position = 1;
    // The level rewardDebounce saw last; a different one restarts the countdown.
    int lastLevel = -1;
    int countdown = 0;
    bool opening = true;
    bool refresh = true;
    bool claimPending = false;
    int claimSeenWaiting = -1;  // the waiting count when the claim went
    ComboBox filter;
    bool filterBuilt = false;
    ScrollBar treeScroll{}, rowScroll{};
    // Starts at 0, which differs from a real drawing scale, so the first incarnate row drawn marks
    // the incarnate rows dirty.
    float lastIncarnateTextScale = 0;
};
RewardState& rs() {
    static RewardState s;
    return s;
}

// Strips spaces and tabs at both ends. Text that is all blanks gives an empty string, since the
// second loop stops at b.
std::string trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

// Deletes a whole subtree, children before their parent. It neither unlinks the category from its
// parent nor clears the selection; callers must do both.
void freeCategory(RewardCategory* cat) {
    if (!cat) return;
    for (RewardCategory* child : cat->children)
        freeCategory(child);
    for (RecipeRowText* row : cat->rows)
        recipeRowFree(row);
    delete cat;
}

// Empties the rows but keeps the categories, so their expanded flags and the selection survive a
// rebuild.
void freeRowsOf(RewardCategory* cat) {
    for (RecipeRowText* row : cat->rows)
        recipeRowFree(row);
    cat->rows.clear();
    for (RewardCategory* child : cat->children)
        freeRowsOf(child);
}

void clearSelectionIfUnder(RewardCategory* cat) {
    if (rs().selected == cat) rs().selected = nullptr;
    for (RewardCategory* child : cat->children)
        clearSelectionIfUnder(child);
}

void pruneCategory(RewardCategory* cat) {
    // Runs backwards because erasing entry i shifts the ones after it, which have been visited
    // already.
    for (int i = int(cat->children.size()) - 1; i >= 0; --i) {
        RewardCategory* child = cat->children[size_t(i)];
        // Pruning the child first lets an empty chain go in one pass: with no rows under A|B, B is
        // removed from A, then A is found empty and removed too. The category passed in at the
        // top, the root, stays.
        pruneCategory(child);
        if (child->rows.empty() && child->children.empty()) {
            // Must come before the free, or the selection would point at a deleted category.
            clearSelectionIfUnder(child);
            cat->children.erase(cat->children.begin() + i);
            freeCategory(child);
        }
    }
}

void sortCategory(RewardCategory* cat) {
    // The sort is not stable, but rewardCategoryForPath keeps sibling names distinct regardless of
    // case, so there are no ties to reorder.
    std::sort(cat->children.begin(), cat->children.end(),
              [](const RewardCategory* a, const RewardCategory* b) {
                  return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
              });
    for (RewardCategory* child : cat->children)
        sortCategory(child);
}

void markRowsDirty(RewardCategory* cat) {
    for (RecipeRowText* row : cat->rows)
        row->dirty = true;
    for (RewardCategory* child : cat->children)
        markRowsDirty(child);
}

int countRows(const RewardCategory* cat) {
    int n = int(cat->rows.size());
    for (const RewardCategory* child : cat->children)
        n += countRows(child);
    return n;
}

ArchitectInventory* tickets() {
    return gameCall<&GameCmdServices::playerArchitectInventory>();
}

// The server's update of the ticket data ends a pending claim.
void settleClaim() {
    RewardState& s = rs();
    const ArchitectInventory* inv = tickets();
    // The claim counts as answered when the waiting number differs from the one stored as it was
    // sent. With 12 waiting and 5 claimed, an update to 7 clears the flag; while the inventory is
    // unavailable the claim stays pending.
    if (s.claimPending && inv && s.claimSeenWaiting >= 0 &&
        inv->ticketsToClaim != s.claimSeenWaiting)
        s.claimPending = false;
}

// Draws a category and, if expanded, its children below it, each level 10 units further in and 10
// narrower. Returns the height used, which places the next sibling and sizes the scroll bar: an
// open root with two closed children takes 60 at scale 1.
float categoryDraw(RewardCategory* cat, float x, float y, float z, float width, float s) {
    const float h = 10 * s + 10 * s;
    CBox box;
    BuildCBox(&box, x, y, width, h);
    const bool over = mouseCollision(&box) || rs().selected == cat;
    drawFrame(10, 2, x, y, z, width, h, 1, over ? 0x7BFCA43Fu : 0xFFFFFF3Fu,
              over ? 0x7BFCA41Eu : 0xFFFFFF1Eu, kFrameModeNormal);
    econPrintRaw(cat->name.c_str(), x + 19 * s, y + 5 * s, z + 1, s, kWhite);
    if (!cat->children.empty())
        econSpriteCentred(cat->expanded ? "Jelly_arrow_down.tga" : "teamup_arrow_expand.tga",
                          x + 10 * s, y + h / 2, z + 1, 0.5f * s, kWhite);
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        // Toggled before the children are drawn, so an opened category shows them in this same
        // frame. One click both toggles and selects.
        cat->expanded = !cat->expanded;
        rs().selected = cat;
    }
    float used = h;
    if (cat->expanded)
        for (RewardCategory* child : cat->children)
            used += categoryDraw(child, x + 10 * s, y + used, z, width - 10 * s, s);
    return used;
}

// Draws the category's rows and then those of its descendants, whether or not these are expanded
// in the tree. Returns the total height, including rows outside the view.
float rowsDraw(RewardCategory* cat, float x, float y, float z, float width, float visibleTop,
               float visibleBottom, float s) {
    float used = 0;
    for (RecipeRowText* row : cat->rows) {
        const float top = y + used;
        // Height 0 means not measured yet, so such a row is drawn even outside the view to learn
        // its height. Other rows out of view are skipped and take up their stored height.
        if (row->height == 0 || (top + row->height >= visibleTop && top <= visibleBottom))
            row->height = rewardRowDraw(row, x, top, z, width, s);
        used += row->height;
    }
    for (RewardCategory* child : cat->children)
        used += rowsDraw(child, x, y + used, z, width, visibleTop, visibleBottom, s);
    return used;
}

// Shared by the reward and incarnate rows: the title laid out, the button, the frame and icon.
struct RowLook {
    const char* button;
    bool incarnate;
};

float rowDraw(RecipeRowText* row, float x, float y, float z, float width, float s,
              const RowLook& look) {
    if (!row || !row->recipe) return 0;
    const DetailRecipe* r = row->recipe;
    Character* c = econCharacter();
    if (row->dirty) recipeBuildRowText(row, c, true, s);
    bool enabled = row->craftable;
    // Architect rewards cannot be bought while a ticket claim waits for its answer.
    if (!look.incarnate && rewardIsArchitect(r) && rs().claimPending) enabled = false;
    if (!row->block) row->block = smfblock_Create();
    float iconWidth = kRecipeIconSize * s;
    if (look.incarnate && row->enhancement)
        if (AtlasTex* pic = uiEnhancementGetIcon(row->enhancement)) iconWidth = artWidth(pic) * s;
    const float left = iconWidth + 5 * s;
    // Incarnate rows keep 90 units free on the right: a gap of 5, the button of 80 and a margin of
    // 5. Reward rows put the button under the icon instead and need just a margin.
    const float textWidth = width - left - (look.incarnate ? 90 * s : 10 * s);
    const char* text = row->title.text ? row->title.text : "";
    float textHeight = float(smf_ParseAndFormat(text, row->block, x + left, y, z, textWidth, 10000,
                                                false, false, false, nullptr, nullptr));
    // Short text still gets a tall row, to make room for the reward button. At scale 1 the minimum
    // of 85 gives a row 95 high, with the button from 70 to 90.
    textHeight = std::max(textHeight, kTextMinHeight * s);
    const float height = textHeight + 10 * s;
    smf_Display(row->block, x + left, y + 5 * s, z + 1, textWidth, 10000, false, false, nullptr,
                nullptr);
    const float bx = look.incarnate ? x + left + textWidth + 5 * s : x + 42 * s;
    const float by = look.incarnate ? y + 5 * s : y + textHeight - 15 * s;
    CBox button;
    BuildCBox(&button, bx, by, 80 * s, 20 * s);
    const bool overButton = mouseCollision(&button);
    if (drawGenericButton(0, look.button, nullptr, nullptr, bx, by, z + 2, 80 * s, s,
                          enabled ? 0 : kGenericDisabled)) {
        if (look.incarnate)
            incarnateCreate(r, c);
        else
            rewardBuy(r, c);
    }
    CBox rowBox;
    BuildCBox(&rowBox, x, y, width, height);
    // The row is not highlighted while the pointer is on its button.
    const bool over = mouseCollision(&rowBox) && !overButton;
    uint32_t first = enabled ? 0xFFFFFF3Fu : 0xFFFFFF0Au, second = 0xFFFFFF1Eu;
    if (look.incarnate) {
        second = over ? 0xFFFFFF7Fu : 0xFFFFFF66u;
        if (over) first = 0x7BFCA43Fu;
    } else if (over) {
        first = 0x7BFCA43Fu;
        second = 0x7BFCA41Eu;
    }
    drawFrame(10, 2, x, y, z, width, height, 1, first, second, kFrameModeNormal);
    drawRecipeIcon(true, r, rs().level, x, y, z + 2, s, kRecipeWindow, false);
    if (row->enhancement) row->hoverIcon = uiEnhancementGetIcon(row->enhancement);
    return height;
}

void buildRewardFilter() {
    RewardState& s = rs();
    // Cleared first because the filter is built again after each rewardResetOpening, and the
    // element would otherwise be added to the old ones.
    comboboxClear(&s.filter);
    comboboxInitTitle(&s.filter, "HideTitle", 0, 0, 0, 200, 400, 200, kRecipeWindow, 0, 0);
    bool salvage = false, recipe = false;
    recipeFilterOptions(&salvage, &recipe);
    // The id 1 given here is what rewardRecipesFrame asks for when it saves the choice.
    comboboxAddElementSimple(&s.filter, salvage, nullptr, "HideMissingSalvage", 1);
    s.filterBuilt = true;
}

}  // namespace

// ---- The tree ----

RewardCategory* rewardTreeRoot() {
    RewardState& s = rs();
    if (!s.root) {
        s.root = new RewardCategory;
        s.root->name = "AllString";
        s.root->expanded = true;
    }
    return s.root;
}

void rewardTreeFree() {
    RewardState& s = rs();
    freeCategory(s.root);
    s.root = nullptr;
    // The selection pointed into the tree just deleted.
    s.selected = nullptr;
}

// Finds or creates the category for a path split at '|', with blanks around each step dropped and
// case ignored. "Arms | Damage" gives Arms under the root and Damage under Arms; a later "arms"
// reuses the first and keeps its spelling. A null or empty path leads to a category with an empty
// name, not to the root itself.
RewardCategory* rewardCategoryForPath(const char* path) {
    RewardCategory* at = rewardTreeRoot();
    const std::string whole = path ? path : "";
    size_t start = 0;
    while (true) {
        const size_t bar = whole.find('|', start);
        const std::string step = trimmed(
            whole.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        RewardCategory* found = nullptr;
        for (RewardCategory* child : at->children)
            if (strcasecmp(child->name.c_str(), step.c_str()) == 0) found = child;
        if (!found) {
            found = new RewardCategory;
            found->name = step;
            found->parent = at;
            at->children.push_back(found);
        }
        at = found;
        // Tested after the step is handled, so the part behind the last bar, or a path without
        // bars, still gets its category.
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return at;
}

void rewardFreeRows() {
    if (rs().root) freeRowsOf(rs().root);
}

void rewardPruneEmpty() {
    if (rs().root) pruneCategory(rs().root);
}

void rewardSortTree() {
    if (rs().root) sortCategory(rs().root);
}

// Refills the tree in a fixed order: old rows out, new rows in, then empty categories pruned.
// Pruning any earlier would delete categories about to be filled again and lose their expanded
// state and the selection.
void rewardTreeRebuild(const Character* c, const DetailRecipe* const* recipes, int count) {
    rewardFreeRows();
    rewardTreeRoot();
    for (int i = 0; i < count; ++i) {
        const DetailRecipe* r = recipes[i];
        if (!r || !recipeFilterPasses(r, c)) continue;
        const char* tab = r->pchDisplayTabName ? localizedPrintf(r->pchDisplayTabName) : "";
        RewardCategory* cat = rewardCategoryForPath(tab ? tab : "");
        auto* row = new RecipeRowText{};
        row->recipe = r;
        row->dirty = true;
        // Built for the current level, so the level must be set before a rebuild, and rows made
        // for another level are stale.
        row->enhancement = uiEnhancementCreateFromRecipe(r, rs().level, false);
        cat->rows.push_back(row);
    }
    rewardPruneEmpty();
    rewardSortTree();
    markRowsDirty(rs().root);
}

int rewardRowTotal() {
    return rs().root ? countRows(rs().root) : 0;
}
RewardCategory* rewardSelected() {
    return rs().selected;
}
void rewardSelect(RewardCategory* category) {
    rs().selected = category;
}

// ---- Levels ----

bool rewardLevelPasses(const DetailRecipe* r, int level) {
    if (!r) return false;
    // A level, minimum or maximum of 0 sets no limit. A recipe of level 20 passes at 20 alone
    // unless it is flagged as fixed level; the flag skips this test but not the two range tests
    // below, whose bounds are inclusive.
    if (r->level > 0 && r->level != level && !(r->flags & kRecipeFlag_FixedLevel)) return false;
    if (r->levelMin > 0 && level < r->levelMin) return false;
    if (r->levelMax > 0 && level > r->levelMax) return false;
    return true;
}

int rewardLevel() {
    return rs().level;
}
void rewardSetLevel(int level) {
    // Changes neither slider position nor range, so the next drawn frame derives the level from
    // the position again.
    rs().level = std::clamp(level, 1, kRewardLevelMax);
}

int rewardSliderRange(int levelIndex) {
    // The slider's top level is range + 3. A level index of 7 gives range 8 and a top of 11, which
    // is the index + 4 compared with the maximum here; beyond it the fixed cap is used.
    return levelIndex + 4 > kRewardLevelMax ? kFixedLevelCap : levelIndex + 1;
}

int rewardSliderLevel(float position, int range) {
    // Maps -1..1 onto 1..range + 3. With range 8, position 0 gives 1 * 10 * 0.5 + 1 = 6 and
    // position 1 gives 11; the clamp then keeps the result within the allowed levels.
    const int level = int(std::lround((position + 1) * float(range + 2) * 0.5f + 1));
    return std::clamp(level, 1, kRewardLevelMax);
}

float rewardSliderSnap(int level, int range) {
    // The inverse of rewardSliderLevel: level 6 with range 8 gives 5 / 10 * 2 - 1 = 0, which maps
    // back to 6.
    return float(level - 1) / float(range + 2) * 2 - 1;
}

// Called once per drawn frame. Returns true on the single frame where an unchanged level has run
// the countdown out: from 3 it goes to 2, then 1, and the third unchanged frame asks for the
// refresh. Any change of level starts it over, so dragging the slider does not rebuild the tree at
// every step.
bool rewardDebounce(int level) {
    RewardState& s = rs();
    if (level == s.lastLevel) {
        if (s.countdown > 1) {
            --s.countdown;
        } else if (s.countdown == 1) {
            s.countdown = 0;
            s.refresh = true;
            return true;
        }
        return false;
    }
    // The rows were built for the previous level, so they go at once, and the list stays empty
    // until the rebuild.
    rewardFreeRows();
    s.countdown = kRewardDebounceFrames;
    s.lastLevel = level;
    return false;
}

int rewardDebounceCountdown() {
    return rs().countdown;
}

// ---- Tickets ----

int rewardTicketsOnHand(const Character* c) {
    int held = 0;
    // Without a character the loop does not run and the count is 0. Several stacks add up, and a
    // negative amount counts as none.
    for (int i = 0; c && i < eaSize(&c->salvageInv); ++i) {
        const GenericInvItem* it = c->salvageInv[i];
        const auto* salvage = it ? static_cast<const Salvage*>(it->item) : nullptr;
        if (salvage && salvage->pchName && strcasecmp(salvage->pchName, kTicketSalvage) == 0)
            held += std::max(0, it->amount);
    }
    return held;
}

int rewardTicketsToClaim() {
    const ArchitectInventory* inv = tickets();
    return inv ? inv->ticketsToClaim : 0;
}

bool rewardTicketsBlocked() {
    return rs().claimPending || !tickets();
}
bool rewardClaimPending() {
    return rs().claimPending;
}

void rewardSetClaimPending(bool pending) {
    rs().claimPending = pending;
    // Remembers how many tickets were waiting, for settleClaim to compare with; -1 means there is
    // nothing to compare.
    rs().claimSeenWaiting = pending ? rewardTicketsToClaim() : -1;
}

bool rewardClaimText(const char* text) {
    if (!text || rs().claimPending) return false;
    // strtol sets errno on overflow but does not reset it, so an old error would look like a new
    // one.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    // Only what is waiting can be claimed: nothing, negatives or more than waiting ask the
    // server for tickets that are not there.
    if (n < 1 || n > rewardTicketsToClaim()) return false;
    // Set before the command goes, so the stored count predates the server's answer. With 12
    // waiting, "5" gets here, while "0", "-3" and "13" were refused above.
    rewardSetClaimPending(true);
    cmdParsef("architect_claim_tickets %d", int(n));
    return true;
}

void claimTicketsConfirm(void*) {
    // The text is checked against the count at the time of confirming, which may differ from the
    // one the dialog was opened with.
    rewardClaimText(dialogGetEntryText());
}

void rewardClaimPressed() {
    char waiting[16];
    std::snprintf(waiting, sizeof waiting, "%d", rewardTicketsToClaim());
    // The entry starts with the full waiting count, so confirming it unchanged claims everything.
    dialogSetEditText(waiting);
    dialogStd(DIALOG_TEXT_ENTRY, kDialogDefaultWidth, 0, localizedPrintf("ClaimTicketsDialogMsg"),
              "ClaimString", &claimTicketsConfirm, "CancelString", nullptr, 0, nullptr, nullptr, 0,
              0, 8, nullptr);
}

// ---- Requests ----

bool rewardIsArchitect(const DetailRecipe* r) {
    // One reward with the prefix is enough. The 10 characters compared include the dot, and case
    // is ignored.
    for (int i = 0; r && i < eaSize(&r->ppchReward); ++i)
        if (r->ppchReward[i] && strncasecmp(r->ppchReward[i], "architect.", 10) == 0) return true;
    return false;
}

bool rewardBuy(const DetailRecipe* recipe, const Character* c) {
    if (!recipe || !recipe->pchName) return false;
    if (rewardIsArchitect(recipe)) rewardSetClaimPending(true);
    const EconomyHooks& h = economyHooks();
    const DetailRecipe* r = VTR_CALL_HOOK(h, recipeFind, recipe->pchName);
    if (!r) return false;
    // One slot per required salvage plus one, so the buffer passed to canCraft is not empty even
    // for a recipe that requires none.
    std::vector<const GenericInvItem*> held(size_t(eaSize(&r->ppSalvagesRequired)) + 1, nullptr);
    // The recipe found by name, not the one passed in, is checked with the same level and coupon
    // setting that the request carries.
    if (!VTR_HOOK_INSTALLED(h, canCraft) || !h.canCraft(c, r, held.data(), true, recipeUseCoupon(), rs().level))
        return false;
    uiNet_sendWorkshopCreate(r->pchName, rs().level, recipeUseCoupon());
    return true;
}

bool incarnateCreate(const DetailRecipe* recipe, const Character* c) {
    const EconomyHooks& h = economyHooks();
    const DetailRecipe* r =
        recipe && recipe->pchName && VTR_HOOK_INSTALLED(h, recipeFind) ? h.recipeFind(recipe->pchName) : nullptr;
    if (!r) return false;
    std::vector<const GenericInvItem*> held(size_t(eaSize(&r->ppSalvagesRequired)) + 1, nullptr);
    // Incarnate recipes are checked without a coupon and at level 0, and their request carries
    // just the name.
    if (!VTR_HOOK_INSTALLED(h, canCraft) || !h.canCraft(c, r, held.data(), true, false, 0)) return false;
    uiNet_sendIncarnateCreate(r->pchName);
    return true;
}

// ---- Rows ----

float rewardRowDraw(RecipeRowText* row, float x, float y, float z, float width, float scale) {
    return rowDraw(row, x, y, z, width, scale, RowLook{"BuyString", false});
}

float incarnateRowDraw(RecipeRowText* row, float x, float y, float z, float width, float scale) {
    RewardState& s = rs();
    if (s.lastIncarnateTextScale != scale) {
        // Row text is built for a scale, so a new scale marks the incarnate rows for rebuilding.
        // Storing it first keeps the following rows from doing so again.
        s.lastIncarnateTextScale = scale;
        incarnateRowsSetDirty();
    }
    // Incarnate components are never discounted.
    const bool coupon = recipeUseCoupon();
    // The coupon setting is shared with the reward rows, so it is switched off just for this draw
    // and put back afterwards.
    recipeSetCoupon(false);
    const float h = rowDraw(row, x, y, z, width, scale, RowLook{"CreateString", true});
    recipeSetCoupon(coupon);
    return h;
}

// ---- The frame ----

void rewardResetOpening() {
    // Only sets flags; the next drawn frame does the work. The filter stays hidden until it has
    // been rebuilt there.
    rs().opening = true;
    rs().refresh = true;
    rs().filterBuilt = false;
}

void rewardRecipesFrame(int mode) {
    RewardState& s = rs();
    EconWindowDims d;
    if (!econWindowDims(kRecipeWindow, &d)) return;
    // A closing window draws nothing. If the player is still at the station, the emote is ended.
    if (mode == kWdwShrinking) {
        if (!recipeAwayFromStation()) cmdParse("emote none", 0, 0);
        return;
    }
    // Runs before the drawing, so the buttons of this frame already reflect an answered claim.
    settleClaim();
    Character* c = econCharacter();
    const float x = d.x, y = d.y, z = d.z, w = d.w, h = d.h, sc = d.s;
    if (s.opening) {
        buildRewardFilter();
        s.range = rewardSliderRange(c ? c->level : 0);
        // Opens at the highest level on offer. Copying it to lastLevel keeps rewardDebounce from
        // taking the opening level for a change and freeing the new rows.
        s.position = 1;
        s.level = rewardSliderLevel(s.position, s.range);
        s.lastLevel = s.level;
        bool salvage = false, unused = false;
        recipeFilterOptions(&salvage, &unused);
        recipeFilterSave(salvage, false);
    }
    // The opening build does not wait for the window to finish opening, but a later refresh does.
    // Both come after the level setup above, which the new rows depend on.
    if (s.opening || (s.refresh && mode == kWdwOpen)) {
        const char* workshop = recipeWorkshopName();
        const EconomyHooks& hooks = economyHooks();
        const DetailRecipe** list =
            VTR_HOOK_INSTALLED(hooks, workshopRecipes) ? hooks.workshopRecipes(workshop) : nullptr;
        rewardTreeRebuild(c, list, eaSize(&list));
        // Frees just the array; the rows keep pointers to the recipes in it, which must outlive
        // them.
        eaDestroy(&list);
        s.opening = false;
        s.refresh = false;
        recipeClearFirstFrame();
    }
    drawFrame(10, 2, x, y, z, w, h, sc, d.colour, d.back, kFrameModeNormal);
    float top = y + 10 * sc;
    if (strcasecmp(recipeWorkshopName(), kTicketWorkshop) == 0) {
        const bool blocked = rewardTicketsBlocked();
        AtlasTex* pic = economyArt("salvage_ArchitectTicket.tga");
        const float picH = pic ? artHeight(pic) * sc : 0;
        if (pic) displaySpriteClipped(pic, x + 10 * sc, top, z + 1, sc, sc, kWhite);
        // At least 57 units high, so the two text lines and the button fit even without the
        // picture.
        const float panel = std::max(picH + 3 * sc, 57 * sc);
        char n[16];
        econPrintKey("TicketsOnHandString", x + 80 * sc, top + 8 * sc, z + 1, sc, kWhite);
        econPrintKey("TicketsToClaimString", x + 80 * sc, top + 28 * sc, z + 1, sc,
                     blocked ? kGrey : kWhite);
        std::snprintf(n, sizeof n, "%d", rewardTicketsOnHand(c));
        econPrintRaw(n, x + 240 * sc, top + 8 * sc, z + 1, sc, kCount);
        std::snprintf(n, sizeof n, "%d", rewardTicketsToClaim());
        econPrintRaw(n, x + 240 * sc, top + 28 * sc, z + 1, sc, blocked ? kCountBlocked : kCount);
        if (drawGenericButton(0, "ClaimString", nullptr, nullptr, x + w - 110 * sc, top + 15 * sc,
                              z + 2, 100 * sc, sc, blocked ? kGenericDisabled : 0))
            rewardClaimPressed();
        top += panel;
        drawFlatFrame(d.colour, d.colour, 1, 1, x + 5 * sc, top, z + 1, w - 10 * sc, 3 * sc, 1);
        top += 3 * sc;
    }
    // The slider offers 1 .. r + 3, its position snapped to whole levels.
    const float sliderY = top + 24 * sc;
    // The address of the position serves as the slider's id.
    s.position = doSliderSimple(0, d.colour, x + w / 6 + 15 * sc + w / 6, sliderY, z + 2, w / 3, sc,
                                sc, s.position, intptr_t(&s.position));
    // The raw position becomes a whole level, and the level sets the position again, so the knob
    // rests on whole levels.
    s.level = rewardSliderLevel(s.position, s.range);
    s.position = rewardSliderSnap(s.level, s.range);
    char label[64];
    std::snprintf(label, sizeof label, "%s %d", localizedPrintf("LevelString"), s.level);
    econPrintRaw(label, x + w / 6 + 15 * sc + w / 3 + 10 * sc, sliderY - 5 * sc, z + 2, sc, kWhite);
    const float listTop = sliderY + 20 * sc;
    const float listHeight = y + h - listTop - 10 * sc;
    drawFlatFrame(d.colour, d.colour, 1, 1, x + w / 2, listTop, z + 1, 1, listHeight, 1);
    UIBox left{x, listTop, w / 2, listHeight};
    clipperPush(&left);
    const float treeHeight =
        s.root ? categoryDraw(s.root, x + 9 * sc, listTop - float(s.treeScroll.offset), z + 1,
                              w / 2 - 30 * sc, sc)
               : 0;
    clipperPop();
    doScrollBar(&s.treeScroll, int(listHeight), int(treeHeight), x + w / 2 - 10 * sc, listTop,
                z + 2, nullptr, &left, sc, sc);
    UIBox right{x + w / 2, listTop, w / 2, listHeight};
    clipperPush(&right);
    float rowsHeight = 0;
    // The list stays empty until a category is picked; picking the root lists the rows of the
    // whole tree.
    if (s.selected)
        rowsHeight = rowsDraw(s.selected, x + w / 2 + 5 * sc, listTop - float(s.rowScroll.offset),
                              z + 1, w / 2 - 30 * sc, listTop, listTop + listHeight, sc);
    clipperPop();
    doScrollBar(&s.rowScroll, int(listHeight), int(rowsHeight), x + w - 10 * sc, listTop, z + 2,
                nullptr, &right, sc, sc);
    // Comes after the rows are drawn, since it may free them. A refresh it asks for is picked up
    // by the next frame.
    rewardDebounce(s.level);
    if (s.filterBuilt) {
        comboboxSetPosition(&s.filter, x + w - 200 * sc, y + 24 * sc, z + 5);
        // The mask is compared around the display call, so the option is saved just when the
        // player changes it.
        const uint32_t before = comboboxGetSelectedMask(&s.filter);
        comboboxDisplay(&s.filter);
        if (comboboxGetSelectedMask(&s.filter) != before)
            recipeFilterSave(comboboxIsSelected(&s.filter, 1), false);
    }
}

void rewardRecipesResetForTests() {
    // The tree is freed first, because assigning a fresh state would drop the root pointer and
    // leak it.
    rewardTreeFree();
    RewardState& s = rs();
    comboboxClear(&s.filter);
    s = RewardState{};
}
