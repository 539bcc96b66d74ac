// The incarnate window (108): the ten ability slots with their unlock progress and equipped
// ability, the owned abilities of the selected slot, and the incarnate recipes by tier for
// creation and conversion, made through command 192.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BasePower;
struct DetailRecipe;
struct Entity;
struct RecipeRowText;

inline constexpr int kIncarnateWindow = 108;
inline constexpr int kIncarnateNoSlot = 10;
inline constexpr char kIncarnateWorkshop[] = "Worktable_Incarnate";
inline constexpr int kIncarnateConversionDepth = 4;
inline constexpr int kIncarnateGlowFrames = 90;

// The slot's display-name key ("IncarnateAlphaSlotName" ...); null outside 0..9.
const char* incarnateSlotNameKey(int slot);

// A slot box's place in the page: row 0..5 and column (0 left, 1 right, 2 centred).
struct IncarnateSlotPlace {
    int row, column;
};
IncarnateSlotPlace incarnateSlotPlace(int slot);
// The box's top-left corner and size in a page of width w and height h at scale s.
void incarnateSlotBox(int slot, float pageWidth, float pageHeight, float s, float* x, float* y,
                      float* w, float* h);

// The box and bar colours of a slot, as the table of states gives them ("c" the window colour).
struct IncarnateSlotLook {
    uint32_t fill, border;
    bool bar;          // a bar is drawn
    bool filledFirst;  // the filled part under the whole bar
    uint32_t barFill, barBorder;
    bool barRaised;   // one level higher
    uint32_t filled;  // the filled part (no border)
};
IncarnateSlotLook incarnateSlotLook(bool unlocked, bool selected, float progress, uint32_t colour);
// The text over the bar: "%i%%" of the whole part of the progress.
std::string incarnateProgressText(float progress);
// The filled part of the bar: width x min(progress / 100, 1).
float incarnateBarFill(float barWidth, float progress);

// Equip and unequip: the console lines, nothing when the ability is already in that state.
bool incarnateEquip(int slot, const BasePower* power);
bool incarnateUnequip(int slot, const BasePower* power);
bool incarnateEquippedIn(int slot, const BasePower* power);
// The owned powers of the slot's set in the set's order.
std::vector<const BasePower*> incarnateOwnedAbilities(int slot, const Entity* e);
// The ability list's double click: equip, or unequip when it is equipped in the slot.
bool incarnateListDoubleClick(int slot, const BasePower* power);

// ---- The recipe tree ----

struct IncarnateNode {
    std::string name;
    std::vector<IncarnateNode*> children;  // owned
    const DetailRecipe* recipe = nullptr;  // a leaf
    RecipeRowText* row = nullptr;          // the leaf's row, owned
    int selected = -1;
    int depth = 0;  // the depth of the subtree below it
};
// Built once from the workshop's recipes; false (with "No Incarnates found" reported the first
// time) when it has none.
bool incarnateTreeBuild();
IncarnateNode* incarnateTreeRoot();
void incarnateTreeFree();
// The tree's text is laid out again (inventories or rewards changed).
void incarnateTreeStale();
bool incarnateTreeIsStale();
void incarnateRowsSetDirty();
// The top-level nodes of the creation tab (depth not 4) and of the conversion tab (depth 4).
std::vector<IncarnateNode*> incarnateTabNodes(bool conversion);
// Selecting a row at a level first clears the selections below the previous one.
void incarnateTreeSelect(IncarnateNode* parent, int child);

// ---- Tiers ----

// The recipes of a child grouped by their reward, in order; each group's tier is its recipes'
// level.
struct IncarnateGroup {
    const char* reward;
    int tier;
    std::vector<const DetailRecipe*> recipes;
};
std::vector<IncarnateGroup> incarnateGroups(const IncarnateNode* child);
// The fractions of the tree's width of a tier's positions (tier 1..4).
std::vector<float> incarnateTierPositions(int tier);
// The tree's width in an area W' wide: W'^2 / (0.6 W' + 60 s).
float incarnateTierTreeWidth(float area, float s);
// The highest tier whose reward the character owns (0: none).
int incarnateHighestOwnedTier(const std::vector<IncarnateGroup>& groups, const Entity* e);
uint32_t incarnateIconTint(bool ownsReward, int highestOwned, int tier);
// The connector phases of a frame counter 1..90: tier 2-1, 3-2 and 4-3.
int incarnateGlowPhase(int counter, int lowerTier);
float incarnateGlowSize(int phase, float s);

// The draw function of window 108; the selected slot and tab (tests).
int incarnateWindow();
int incarnateSelectedSlot();
void incarnateSelectSlot(int slot);
int incarnateReportCount();
void incarnateWindowResetForTests();
