// The auction house window (113) and its four panels: the search panel across the top, the
// browsing tree and the result list in the middle, the player's own holdings at the bottom. The
// panels keep their state here for the whole run; the catalogue they search is auctioncat's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "economy/auctioncat.h"

struct Character;
struct CBox;
struct DetailRecipe;
struct TrayObj;
struct UIEdit;

inline constexpr int kAuctionWindow = 113;
inline constexpr int kAuctionLevelTop = 54;
inline constexpr int kAuctionSearchTextMax = 128;
inline constexpr int kAuctionRarityAll = 6;      // the rarity list's "AllString" value
inline constexpr int kAuctionListRequestMax = 500;  // noted rows asked for by index below this
inline constexpr int kAuctionSweepBatch = 1000;
inline constexpr double kAuctionStatusWait = 5;
inline constexpr double kAuctionSweepWait = 0.3333;
inline constexpr double kAuctionHistoryWait = 5;   // the selected row's history asked again
inline constexpr double kAuctionInventoryWait = 30;
inline constexpr int64_t kAuctionPostTotalMax = 2000000000;
inline constexpr int64_t kAuctionFeeConfirmAbove = 100000;
inline constexpr int64_t kAuctionInfluenceLimit = 2147483647;
inline constexpr int kAuctionOfferQuantityMax = 10;
inline constexpr int kAuctionDropAmountMax = 10;
inline constexpr int kOptionHideFeeWarning = 95;
inline constexpr int kOptionHideUsefulSalvagePrompt = 96;

// Rarity colours of item names (0 and 1 white, 2 yellow, 3 orange, 4 and above purple).
uint32_t auctionRarityColour(int rarity);
// A row's rarity: salvage and recipes their own, an enhancement its recipe's at level + 1;
// -1 for none.
int auctionItemRarity(const AuctionCatalogItem& item);

// ---- Search panel

enum AuctionLevelField : int { kAuctionLevelMin = 0, kAuctionLevelMax = 1 };

struct AuctionSearch {
    std::vector<std::string> terms;
    int kind = 0;
    const AuctionCategory* category = nullptr;
    std::vector<int> indices;
    bool haveIndices = false;
    bool completion = true;
    bool forSaleOnly = false;
    bool biddingOnly = false;
    // The selected values of the two drop-down lists; "AllString" alone at the start.
    std::vector<int> rarities{kAuctionRarityAll};
    std::vector<int> origins;  // empty: not yet filled; the "AllString" value is the origin count
    bool requested = false;
    bool keepOneFrame = false;  // a find-matching button keeps the request for one more frame
    std::string text;            // the search field's text
    std::string levelText[2]{"1", "54"};
    float holdUp[2]{}, holdDown[2]{};
    std::string completionShown;  // the index word shown after the typed text
};
AuctionSearch& auctionSearch();

void auctionSetSearch(const char* text, int kind);
std::vector<std::string> auctionSplitTerms(const char* plainText);
int auctionLevelValue(int field);  // minimum: 0 when empty; maximum: 54 when empty
// A click of the up (+1) or down (-1) arrow of a field, with the ranges kept in order.
void auctionLevelStep(int field, int direction);
bool auctionLevelArrowEnabled(int field, int direction);
// One frame of an arrow held under the mouse: ticks in thirtieths of a second (at most 30).
void auctionLevelHold(int field, int direction, bool heldOver, float ticks);
// A typed level: digits only, at most 54; the minimum follows a smaller maximum once neither
// field has the keyboard.
void auctionLevelTyped(int field, const char* text);
void auctionLevelSettle();
void auctionSearchReset();
bool auctionRarityAll();
bool auctionOriginAll();
// Completion of the last term of the text up to the cursor (direction 0, -1, +1).
const char* auctionCompletionFor(const char* typedUpToCursor, int direction);
// The field's text with the shown completion accepted.
std::string auctionAcceptCompletion(const std::string& typed);
// What is drawn after the typed text: the rest of the shown word past the typed last term, or
// the whole word when it does not continue the term (a word the arrows stepped to).
std::string auctionCompletionTail(const std::string& typedUpToCursor);
float auctionSearchPanel(float x, float y, float z, float width, float scale, uint32_t colour);

// ---- Browsing and results

enum AuctionFilterCounter : int {
    kAuctionRefusedBids,
    kAuctionRefusedOffers,
    kAuctionRefusedLevel,
    kAuctionRefusedOrigin,
    kAuctionRefusedRarity,
    kAuctionRefusedCount
};
enum AuctionStatusState : int { kAuctionStatusIdle, kAuctionStatusListPending, kAuctionStatusSweeping };

struct AuctionResults {
    std::vector<AuctionCatalogItem*> list;
    int lowest = 2147483647;
    int highest = 0;
    const AuctionCatalogItem* selected = nullptr;
    int sortKey = 0;
    bool sortPending = false;
    int refused[kAuctionRefusedCount]{};
    std::vector<const AuctionCatalogItem*> shown;  // the rows drawn last frame, in order
    // Status refresh.
    bool timerStarted = false;
    double lastRequest = 0;
    int state = kAuctionStatusIdle;
    int cursor = 0;
    // History of the selected row: asked on selection, then every 5 seconds.
    std::string historyItem;
    double historyAsked = 0;
    std::string priceText, quantityText;
    bool treeBuilt = false;
    AuctionBrowseNode tree;
};
AuctionResults& auctionResults();

// Runs a requested search over the catalogue (steps 1-7).
void auctionRunSearch();
void auctionSortResults();
// The rows that pass the filters, counting the refused; noted gets the indices to refresh.
std::vector<const AuctionCatalogItem*> auctionFilterRows(std::vector<int>* noted);
// The two message keys for the last frame's rows (empty when rows were shown).
std::vector<std::string> auctionResultMessages();
void auctionStatusRefresh(const std::vector<int>& noted, bool searched);
void auctionHeaderClick(int column);
void auctionSelectRow(const AuctionCatalogItem* item);
void auctionHistoryPoll(const AuctionCatalogItem* item);
// The history lines of the selected row ("WaitingForHistory", "NoHistory" or one per entry).
std::vector<std::string> auctionHistoryLines(const char* id);
int64_t auctionOfferTotal();
bool auctionOfferAllowed(const Character* c);
void auctionMakeOffer(const AuctionCatalogItem* item);
void auctionBuyFixed(const AuctionCatalogItem* item);
void auctionFindMatchingSalvage(const DetailRecipe* recipe);
void auctionFindMatchingRecipes(const char* salvageName);
void auctionTreeCollapse();
AuctionBrowseNode& auctionBrowseTree();
void auctionBrowseClick(AuctionBrowseNode* node);
float auctionTreePanel(float x, float y, float z, float width, float height, float scale);
void auctionResultPanel(float x, float y, float z, float width, float height, float scale, uint32_t colour);
void auctionSearchFrameEnd();

// ---- Icons and descriptions

void auctionItemIcon(int kind, const void* definition, int level, float x, float y, float z, float scale);
// The long description of an entry; rebuilt only when the entry differs from the last one.
const std::string& auctionItemDescriptionText(int kind, const void* definition, int level);
void auctionItemDescription(int kind, const void* definition, int level, float x, float y, float z, float width,
                            float height, float scale);
int auctionDescriptionBuilds();  // how many times the text was built
struct uiEnhancement;
uiEnhancement* auctionHoverRecord();
// The enhancement icon's record after a draw: kept as the hover record when its tooltip shows.
void auctionKeepHover(uiEnhancement* record);

// ---- Own items and posting

struct AuctionOwnEntry {
    std::string item;  // the catalogue id
    std::string nameKey;
    int kind = 0;
    const void* definition = nullptr;
    int level = 0;
    int index = -1;  // the catalogue index
    int id = 0;
    int status = 0;
    int cancelledCount = 0, storedCount = 0, storedInf = 0, otherCount = 0, price = 0, mergedBid = 0;
};

struct AuctionOwn {
    std::vector<AuctionOwnEntry> entries;
    int tab = 0;
    // The editing entry, by holding: its id and status (the list is rebuilt every frame).
    bool editing = false;
    int editingId = 0;
    int editingStatus = 0;
    std::string priceText;
    bool inventoryAsked = false;
    double inventoryLast = 0;
    bool priceFocus = false;
};
AuctionOwn& auctionOwn();

int64_t auctionFeeForAmount(int64_t amount);
void auctionOwnRefresh(const Character* c);
void auctionOwnAddEntry(const char* item, int id, int status, int cancelled, int stored, int storedInf, int other,
                        int price, int mergedBid, bool makeEditing);
AuctionOwnEntry* auctionOwnEditing();
// The entries a tab shows, each with whether it is drawn as its second (sold or bought) row.
struct AuctionOwnRow {
    int entry;
    int asStatus;
};
std::vector<AuctionOwnRow> auctionOwnRows(int tab);
int auctionOwnTabCount(int status);
int64_t auctionPostTotal(const AuctionOwnEntry& e);
bool auctionPostAllowed(const AuctionOwnEntry& e, const Character* c);
void auctionPost(const Character* c);
void auctionEditNext(int direction);
// Claims (GetInf, CancelBid): false with "CannotClaimInf" when the limit would be passed.
bool auctionClaimInf(int entry, const Character* c);
void auctionClaimAllInf(const Character* c);
void auctionTakeItems(int entry);
void auctionOwnFind(int entry);
void auctionDropOnWindow(const CBox* window);
// A drag released over the window: the object's checks, the dialogs and the slider.
void auctionDropObject(const TrayObj* obj, const Character* c);
// The amount slider of a drop: the most it offers, and its confirmation.
int auctionDropSliderMax();
void auctionDropAmountChosen(int amount);
void auctionOwnPanel(float x, float y, float z, float width, float height, float scale, uint32_t colour);

// ---- The window

struct AuctionWindow {
    float split = 0.5f;
    float fade = 0;
    int separator = 0;  // 0 hidden, 1 growing, 2 shown, 3 fading
    bool dragging = false;
    bool bannedTimerStarted = false;
    double bannedLast = 0;
};
AuctionWindow& auctionWindowState();
// The fraction clamped to 0.2 .. 0.8 with both parts at least 26 units high.
float auctionClampSplit(float fraction, float below, float scale);
void auctionBannedPoll();
void auctionClearFields();
int auctionWindow();
bool auctionRemoteUnavailable();

// Seconds for the panels' timers; tests set their own clock.
double auctionNow();
void auctionSetClockForTests(double (*seconds)());
void auctionHouseResetForTests();
