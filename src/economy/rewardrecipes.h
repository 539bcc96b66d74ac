// The recipe window's reward mode: reward recipes bought with tokens at merit, ticket and
// incarnate stations, in categories split from their tab names at "|", at a level chosen by a
// slider that settles for 50 frames, with the architect ticket panel; and the incarnate
// window's recipe rows, which create through command 192.
#pragma once

#include <string>
#include <vector>

struct Character;
struct DetailRecipe;
struct RecipeRowText;

inline constexpr int kRewardLevelMax = 50;
inline constexpr int kRewardDebounceFrames = 50;
inline constexpr char kTicketWorkshop[] = "Worktable_Ticket";
inline constexpr char kTicketSalvage[] = "s_ArchitectTicket";

struct RewardCategory {
    std::string name;                       // the translated step, blanks trimmed
    std::vector<RecipeRowText*> rows;       // owned
    std::vector<RewardCategory*> children;  // owned
    RewardCategory* parent = nullptr;
    bool expanded = false;
};

// The reward tree's root ("AllString"), made when missing.
RewardCategory* rewardTreeRoot();
void rewardTreeFree();
// The category of a translated tab path ("A | B": A, then B under it), made when missing;
// names compared ignoring case.
RewardCategory* rewardCategoryForPath(const char* path);
// Frees every category's rows (the categories stay).
void rewardFreeRows();
// Removes categories with neither rows nor children, depth first from the last child.
void rewardPruneEmpty();
// Sorts every node's children by name ignoring case.
void rewardSortTree();
// The rebuild over a workshop list: rows for the recipes the filter passes, then prune and sort.
void rewardTreeRebuild(const Character* c, const DetailRecipe* const* recipes, int count);
int rewardRowTotal();
RewardCategory* rewardSelected();
void rewardSelect(RewardCategory* category);

// The level test: a recipe with a level above 0 only at that level unless "FixedLevel"; never
// below its LevelMin or above its LevelMax (when above 0).
bool rewardLevelPasses(const DetailRecipe* recipe, int level);
int rewardLevel();
void rewardSetLevel(int level);

// The slider: range r from the level index (index + 1, 47 when index + 4 passes 50), the level
// of a position p (-1..1) and the position snapped to a level.
int rewardSliderRange(int levelIndex);
int rewardSliderLevel(float position, int range);
float rewardSliderSnap(int level, int range);
// One frame of the level debounce; true when the refresh is due.
bool rewardDebounce(int level);
int rewardDebounceCountdown();

// Tickets: held, waiting (0 without ticket data) and whether a claim is blocked.
int rewardTicketsOnHand(const Character* c);
int rewardTicketsToClaim();
bool rewardTicketsBlocked();
bool rewardClaimPending();
void rewardSetClaimPending(bool pending);
// The claim dialog's answer: a number 1..waiting is claimed ("architect_claim_tickets %d");
// anything else claims nothing. True when the command ran.
bool rewardClaimText(const char* text);
void claimTicketsConfirm(void* data);
// The Claim button: the dialog with the number waiting as its text.
void rewardClaimPressed();

// A recipe rewards an architect purchase ("architect." at the start of a reward table name).
bool rewardIsArchitect(const DetailRecipe* recipe);
// The Buy button: the architect claim flag, then the craft check and command 127.
bool rewardBuy(const DetailRecipe* recipe, const Character* c);
// The incarnate Create button: the craft check without coupon or level, then command 192.
bool incarnateCreate(const DetailRecipe* recipe, const Character* c);

// The frame of window 81 in reward mode (the window shown).
void rewardRecipesFrame(int mode);
// The first build after opening (filter box, slider range) is still to come.
void rewardResetOpening();
// Draw one reward row or incarnate row; their heights.
float rewardRowDraw(RecipeRowText* row, float x, float y, float z, float width, float scale);
float incarnateRowDraw(RecipeRowText* row, float x, float y, float z, float width, float scale);
void rewardRecipesResetForTests();
