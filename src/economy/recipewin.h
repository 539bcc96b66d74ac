// The recipe window (81): crafting mode's tree of the character's usable recipes with its
// filters, coupon, create, buy and delete requests, the close request sent while the server
// still names a workshop, and the switch to the reward mode by the workshop's name.
#pragma once

#include <cstdint>

struct Character;
struct DetailRecipe;
struct RecipeRowText;
struct uiTreeNode;

inline constexpr int kRecipeWindow = 81;
inline constexpr int kOptionHidePromptDeleteRecipe = 40;
inline constexpr int kOptionRecipeHideMissingParts = 51;  // away from a station
inline constexpr int kOptionRecipeHideUnowned = 52;
inline constexpr int kOptionRecipeHideMissingPartsBench = 53;  // at a station
inline constexpr int kOptionRecipeHideUnownedBench = 54;
inline constexpr int kOptionCursorScale = 113;
inline constexpr int kRecipeFilterMissingSalvage = 1 << 0;  // element id 1
inline constexpr int kRecipeFilterUnownedDrop = 1 << 4;     // element id 16
inline constexpr int kRecipeCraftLevel = 255;
inline constexpr int kRecipeCloseResendFrames = 20;
inline constexpr char kRecipeMemorizedKey[] = "MemorizedString";
inline constexpr char kRecipeAllKey[] = "AllString";
inline constexpr char kRecipeCouponSalvage[] = "S_InventionDiscountCoupon";

// The workshop sells reward recipes: "merit", "ticket", "incarnate", "HAM" or "VAM" anywhere in
// its name, case ignored.
bool recipeWorkshopIsReward(const char* workshop);
// The player's workshop name ("" when at none).
const char* recipeWorkshopName();
// Away from a crafting station: no workshop name and the detail in use is no workshop.
bool recipeComputeAway();
bool recipeAwayFromStation();  // as computed this frame

// The discount coupon chosen for the next craft; cleared whenever no coupon can be used.
bool recipeUseCoupon();
void recipeSetCoupon(bool on);
// The character holds at least one discount coupon.
bool recipeHasCoupon(const Character* c);

// The rebuild the inventory code asks for when a recipe or salvage slot changes.
void recipeWindowRefresh();
bool recipeWindowRefreshPending();

// Filter bits from the two boxes, and the options of the place (away: 51, 52; station: 53, 54).
int recipeFilterBitsFrom(bool hideMissingSalvage, bool hideMissingRecipe);
int recipeFilterBits();
void recipeSetFilterBits(int bits);
// Stores both states in the place's options (saved and sent), recomputes the bits, refreshes.
void recipeFilterSave(bool hideMissingSalvage, bool hideMissingRecipe);
// Reads the place's two options.
void recipeFilterOptions(bool* hideMissingSalvage, bool* hideMissingRecipe);
// Listed: the reward mode's level test first, then the craft check with bit 0, then a held
// "Drop" recipe with bit 4.
bool recipeFilterPasses(const DetailRecipe* recipe, const Character* c);

// ---- The crafting tree ----

// The root ("AllString"), its categories (message keys) and rows; one category is always
// "MemorizedString", sorted after the others.
uiTreeNode* recipeTreeRoot();
// Steps 2-8 of the rebuild over a sorted workshop list: rows found again by their recipe's
// name, the rest removed with categories left empty, every row dirty, the tree sorted.
void recipeTreeRebuild(const Character* c, const DetailRecipe* const* recipes, int count);
void recipeTreeFree();
// The row of a recipe node (null for a category).
RecipeRowText* recipeTreeRow(const uiTreeNode* node);
// The node's text key: a category's message key, "AllString" for the root.
const char* recipeTreeKey(const uiTreeNode* node);
// Rows before categories; rows by translated name then id; categories by translated text,
// "MemorizedString" last.
int recipeTreeCompare(const uiTreeNode* a, const uiTreeNode* b);
// The tab strip's data after a rebuild: "AllString", then each child of the root in order.
int recipeTabCount();
const char* recipeTabKey(int index);

// ---- Row actions ----

// The Create button is shown: "Workshop" and "Memorized" recipes, a "Drop" one while held.
bool recipeCreateShown(const RecipeRowText* row);
// Craft through the station's request at level 255 with the coupon flag.
bool recipeCreate(const DetailRecipe* recipe, const Character* c);
// The buy request; the row is dirty when it went.
bool recipeBuyRow(RecipeRowText* row, const Character* c);
// Delete: at once with option 40, else the question with its box; "Reject5" either way.
void recipeDelete(const DetailRecipe* recipe);
bool recipeDeleteQueued();
// The count "%d/%d" is white below capacity, red at or over it.
uint32_t recipeCountColour(int total, int capacity);

// ---- Frames ----

// One frame while window 81 is not shown: both trees freed, the first-frame and refresh flags
// set, the reward selection cleared; a close request when the window is closing or closed and
// the server still names a workshop, again only after 20 frames.
void recipeWindowHiddenFrame(int mode, const char* workshop);
int recipeCloseCountdown();
// The draw function of window 81.
int recipesWindow();
// The first frame after opening is pending (set while closed).
bool recipeFirstFrame();
void recipeClearFirstFrame();
void recipeWindowResetForTests();
