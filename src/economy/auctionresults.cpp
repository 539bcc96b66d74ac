// The middle of the auction window: the browsing tree of categories and the result list, which
// carries out the search, filters and sorts the rows, keeps their counts fresh and lets the
// player open a row to see its history and bid on it or buy it.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/input.h"
#include "character/character.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "core/tokenize.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "protocol/clientcmds.h"
#include "protocol/economycmds.h"
#include "system/timing.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "widgets/uiclipper.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"

namespace {

// Row heights, tree steps and indents are at scale 1 and are multiplied by the panel's scale at
// each use, so hit boxes, drawing and scroll lengths must all apply the same factor.
constexpr float kRowHeight = 40;
constexpr float kSelectedHeight = 100;
constexpr float kTreeStep = 14;
constexpr float kTreeIndent = 12;
// Both the length of the array in auctionFindMatchingRecipes and the cap on the count read from
// it.
constexpr int kRecipesKept = 256;
constexpr uint32_t kRowBack = 0x333333CCu, kRowHover = 0x555555CCu, kSelectedFrame = 0x666655CCu;
constexpr uint32_t kPlainName = 0xCCCCCCFFu, kSelectedPlainName = 0xFFFFAAFFu, kWhite = 0xFFFFFFFFu;

struct Widgets {
    UIEdit* price = nullptr;
    UIEdit* quantity = nullptr;
    ScrollBar rows{};
    ScrollBar tree{};
    // A one-shot request from auctionFocusOfferPrice, held until a selected row with an offer line
    // is drawn, because the field may not exist before then.
    bool focusPrice = false;
};
Widgets& w() {
    static Widgets s;
    return s;
}

// Without a hook the item passes. The player is handed on as it is and may be null, as the null
// tests elsewhere in this code allow for.
bool available(const AuctionCatalogItem* item) {
    const auto test = VTR_HOOK_MEMBER(auctionHooks(), available);
    return !test || test(item, auctionPlayer());
}

// Asked in the name search of auctionRunSearch, which walks the whole catalogue; the category,
// index and word searches go by available alone.
bool auctionable(const AuctionCatalogItem* item) {
    const auto test = VTR_HOOK_MEMBER(auctionHooks(), auctionable);
    return !test || test(item);
}

bool kindWanted(const AuctionCatalogItem* item, int kind) { return !kind || item->kind == kind; }

// The seen vector has one flag per catalogue index, so an item reached through two terms or two
// categories is listed once, at the place where it was first found. Null items and indices outside
// the catalogue are dropped.
void addResult(std::vector<char>& seen, const AuctionCatalogItem* item) {
    if (!item || item->index < 0 || size_t(item->index) >= seen.size() || seen[size_t(item->index)]) return;
    seen[size_t(item->index)] = 1;
    auctionResults().list.push_back(const_cast<AuctionCatalogItem*>(item));
}

// Goes depth first: a category's own items come before those of its children. This is the order
// the list keeps when no sort column is set.
void addBeneath(std::vector<char>& seen, const AuctionCategory* category, int kind) {
    if (!category) return;
    for (const AuctionCatalogItem* item : category->items)
        if (kindWanted(item, kind) && available(item)) addResult(seen, item);
    for (const auto& child : category->children) addBeneath(seen, child.second.get(), kind);
}

// A byte-by-byte comparison, so upper and lower case sort apart.
int compareNames(const AuctionCatalogItem* a, const AuctionCatalogItem* b) {
    return std::strcmp(a->displayName.c_str(), b->displayName.c_str());
}

// Orders by the column's key (higher first where the column says so), then the name, then the
// catalogue index, higher first.
bool sortsBefore(const AuctionCatalogItem* a, const AuctionCatalogItem* b, int column) {
    // Gives -1 when the first value is larger, which puts it first: level 50 against level 10
    // gives -1, so the level 50 row leads.
    auto higher = [](long long x, long long y) { return x > y ? -1 : x < y ? 1 : 0; };
    int c = 0;
    switch (column) {
    case 1:
        c = compareNames(a, b);
        // Rows with the same name are ordered by level here, before the index decides, so the
        // levels of one recipe run from high to low.
        if (!c) c = higher(a->level, b->level);
        break;
    case 2: c = higher(a->level, b->level); break;
    case 3: c = higher(auctionItemRarity(*a), auctionItemRarity(*b)); break;
    case 4: c = higher(a->forSale, b->forSale); break;
    case 5: c = higher(a->bidding, b->bidding); break;
    // An unknown column makes all rows equivalent, and the stable sort then leaves their order
    // alone.
    default: return false;
    }
    if (!c && column != 1) c = compareNames(a, b);
    // The last tie-break gives rows with equal keys a fixed order, so they don't change places
    // from one sort to the next.
    if (!c) c = higher(a->index, b->index);
    return c < 0;
}

// Draws the children of a node, not the node itself, so the root has no line of its own. The y
// pointer is shared through the recursion and moves down one step per visible line; widest
// collects the largest width for the panel. Hidden nodes are skipped with all that lies beneath
// them.
void drawTreeNode(AuctionBrowseNode* node, float x, float* y, float z, float top, float bottom, float scale,
                  float* widest, int depth) {
    for (auto& child : node->children) {
        AuctionBrowseNode* n = child.get();
        if (n->hidden) continue;
        const std::string text = auctionTr(n->text.c_str());
        char line[300];
        if (!n->children.empty()) std::snprintf(line, sizeof line, n->expanded ? "[-] %s" : "[+] %s", text.c_str());
        else std::snprintf(line, sizeof line, "%s", text.c_str());
        const float lx = x + float(depth) * kTreeIndent * scale;
        const float width = uiTextWidth(kUiFontDefault, scale, line);
        *widest = std::max(*widest, lx - x + width + 10 * scale);
        // Lines outside the window are neither drawn nor clickable but still move y, which the
        // scroll length depends on. With top at 100 and scale 1, a line at 85 ends at 99 and is
        // skipped.
        if (*y + kTreeStep * scale >= top && *y <= bottom) {
            CBox box;
            BuildCBox(&box, lx, *y, width, kTreeStep * scale);
            const bool over = mouseCollision(&box);
            const uint32_t colour = over ? kWhite : n->expanded ? 0xFFFFAAFFu : 0xCCCCCCFFu;
            fontSet(&defaultFont);
            fontColor(colour, colour);
            printTextWithFlags(kPrintRaw, lx, *y + 11 * scale, z, scale, scale, "%s", line);
            // The click may flip the node's expanded flag. It is read again just below, so a
            // branch opens or closes in the same frame.
            if (mouseClickHit(&box, kMouseButtonLeft)) auctionBrowseClick(n);
        }
        *y += kTreeStep * scale;
        if (n->expanded) drawTreeNode(n, x, y, z, top, bottom, scale, widest, depth + 1);
    }
}

// Closes everything beneath the node but leaves the node's own flag as it was, so collapsing from
// the root keeps the root expanded.
void collapse(AuctionBrowseNode* node) {
    for (auto& c : node->children) {
        c->expanded = false;
        collapse(c.get());
    }
}

// The definition pointer is cast according to kind, so the kind must be tested first. Null means
// another kind or an item without a definition.
const DetailRecipe* recipeOf(const AuctionCatalogItem& item) {
    return item.kind == kAuctionKindRecipe ? static_cast<const DetailRecipe*>(item.definition) : nullptr;
}

const Salvage* salvageOf(const AuctionCatalogItem& item) {
    return item.kind == kAuctionKindSalvage ? static_cast<const Salvage*>(item.definition) : nullptr;
}

// An empty quantity field stands for 1.
int offerQuantity(const AuctionResults& r) {
    return r.quantityText.empty() ? 1 : std::min(auctionDigitsValue(r.quantityText), kAuctionOfferQuantityMax);
}

void joinName(std::string* text, const std::string& name) {
    if (!text->empty()) *text += ", ";
    *text += name;
}

// Draws the open row and also handles its input. The order matters: the fields are made, then
// edited, then read back into the texts, and only then is the offer judged and sent, so it is
// judged on what was typed this frame.
void drawSelectedRow(const AuctionCatalogItem* item, float x, float y, float z, float width, float scale) {
    Widgets& g = w();
    AuctionResults& r = auctionResults();
    const Character* c = auctionPlayer();
    drawFramePlain(kSelectedFrame, kSelectedFrame, 1, 5, x, y, z, width, kSelectedHeight * scale, scale);
    // Called on every drawn frame; auctionHistoryPoll itself holds back repeated requests for the
    // same item.
    auctionHistoryPoll(item);
    auctionItemIcon(item->kind, item->definition, item->level, x, y, z + 1, scale);
    const int rarity = auctionItemRarity(*item);
    const uint32_t nameColour = rarity >= 0 ? auctionRarityColour(rarity) : kSelectedPlainName;
    fontSet(&defaultFont);
    fontColor(nameColour, nameColour);
    printTextWithFlags(kPrintRaw, x + 55 * scale, y + 16 * scale, z + 1, scale, scale, "%s", item->displayName.c_str());
    fontColor(kWhite, kWhite);
    const bool barred = auctionBanned();
    // Fixed-price items get a Buy button and leave here, before the history and the offer fields,
    // so a pending focusPrice stays pending.
    if (item->fixedPrice) {
        printTextEx(x + 55 * scale, y + 34 * scale, z + 1, scale, scale, 0, "ValueInf", item->fixedPrice);
        if (drawGenericButton(0, "Buy", nullptr, nullptr, x + width - 60 * scale, y + 30 * scale, z + 1, 80 * scale,
                              scale, barred ? kGenericDisabled : 0))
            auctionBuyFixed(item);
        return;
    }
    printTextWithFlags(kPrintRaw, x + 55 * scale, y + 34 * scale, z + 1, scale, scale, "%d %s", item->forSale,
                       auctionTr("ForSale").c_str());
    printTextWithFlags(kPrintRaw, x + 160 * scale, y + 34 * scale, z + 1, scale, scale, "%d %s", item->bidding,
                       auctionTr("BiddingString").c_str());
    float hy = y + 48 * scale;
    for (const std::string& line : auctionHistoryLines(item->id.c_str())) {
        printTextWithFlags(kPrintRaw, x + 55 * scale, hy, z + 1, scale * 0.8f, scale * 0.8f, "%s", line.c_str());
        hy += 13 * scale;
        // Leaves room for three lines. At scale 1 they are drawn at 48, 61 and 74 below the top;
        // the next would be at 87, past 75, and would run into the offer line at 76.
        if (hy > y + 75 * scale) break;
    }
    // The offer line.
    const float oy = y + 76 * scale;
    // Called for its side effect: the first call creates both fields, which the lines below use
    // without a null test.
    auctionOfferField(0);
    if (g.focusPrice) {
        uiEditTakeFocus(g.price);
        g.focusPrice = false;
    }
    printTextEx(x + 10 * scale, oy + 16 * scale, z + 1, scale, scale, 0, "Bid");
    const AuctionKey pk = auctionEditField(g.price, x + 40 * scale, oy, z + 1, 90 * scale, 22 * scale, scale);
    printTextEx(x + 136 * scale, oy + 16 * scale, z + 1, scale, scale, 0, "X");
    const AuctionKey qk = auctionEditField(g.quantity, x + 150 * scale, oy, z + 1, 30 * scale, 22 * scale, scale);
    uiEditGetUTF8Text(g.price, &r.priceText);
    uiEditGetUTF8Text(g.quantity, &r.quantityText);
    // While the quantity is empty and lacks focus, a grey 1 is drawn over the field to show the
    // value offerQuantity will use. It is not put into the text.
    if (r.quantityText.empty() && !uiHasFocus(g.quantity)) fontColor(0x888888FFu, 0x888888FFu);
    if (r.quantityText.empty() && !uiHasFocus(g.quantity))
        printTextWithFlags(kPrintRaw, x + 154 * scale, oy + 16 * scale, z + 2, scale, scale, "1");
    // Worked out once and used for both ways of sending. The disabled flag governs the button
    // alone, so the Enter key has to test it separately.
    const bool allowed = auctionOfferAllowed(c);
    if (drawGenericButton(0, "MakeOffer", nullptr, nullptr, x + width - 60 * scale, oy + 11 * scale, z + 1, 90 * scale,
                          scale, allowed ? 0 : kGenericDisabled) ||
        ((pk.code == INP_RETURN || pk.code == INP_NUMPADENTER) && allowed))
        auctionMakeOffer(item);
    // Tab goes from the price to the quantity and on to the search text; Shift+Tab goes back from
    // the quantity to the price and on to the maximum level.
    if (pk.code == INP_TAB) {
        if (pk.modifiers & kInpModShift) auctionFocusLevelMax();
        else uiEditTakeFocus(g.quantity);
    }
    if (qk.code == INP_TAB) {
        if (qk.modifiers & kInpModShift) uiEditTakeFocus(g.price);
        else auctionFocusSearchText();
    }
    // Find matching.
    const char* find = nullptr;
    const Salvage* salvage = salvageOf(*item);
    // Recipes lead to their salvage and invention salvage leads to recipes; other items get no
    // link.
    if (recipeOf(*item)) find = "FindMatchingSalvage";
    else if (salvage && salvage->type == kSalvageType_Invention) find = "FindMatchingRecipes";
    if (find) {
        const float fx = x + 270 * scale, fy = y + 34 * scale;
        CBox box;
        // The box starts 12 above the text position and is 14 high, because text is placed by its
        // baseline and not by its top.
        BuildCBox(&box, fx, fy - 12 * scale, uiTextWidth(kUiFontDefault, scale, auctionTr(find).c_str()), 14 * scale);
        const uint32_t colour = mouseCollision(&box) ? kWhite : 0xAAAAFFFFu;
        fontColor(colour, colour);
        printTextEx(fx, fy, z + 1, scale, scale, 0, find);
        if (mouseClickHit(&box, kMouseButtonLeft)) {
            // If the item is not a recipe, the link was set by the salvage branch, so salvage is
            // not null here.
            if (const DetailRecipe* recipe = recipeOf(*item)) auctionFindMatchingSalvage(recipe);
            else auctionFindMatchingRecipes(salvage->pchName);
        }
    }
}

void drawRow(const AuctionCatalogItem* item, float x, float y, float z, float width, float scale) {
    CBox box;
    BuildCBox(&box, x, y, width, kRowHeight * scale);
    const bool over = mouseCollision(&box);
    drawFramePlain(over ? kRowHover : kRowBack, over ? kRowHover : kRowBack, 1, 5, x, y, z, width,
                   kRowHeight * scale - 2 * scale, scale);
    auctionItemIcon(item->kind, item->definition, item->level, x, y, z + 1, scale);
    const int rarity = auctionItemRarity(*item);
    uint32_t colour = rarity >= 0 ? auctionRarityColour(rarity) : kPlainName;
    // Dims the names of items with no sellers, bidders or fixed price by replacing the alpha byte:
    // 0xCCCCCCFF becomes 0xCCCCCC88.
    if (!item->forSale && !item->bidding && !item->fixedPrice) colour = (colour & 0xFFFFFF00u) | 0x88u;
    fontSet(&defaultFont);
    fontColor(colour, colour);
    printTextWithFlags(kPrintRaw, x + 55 * scale, y + 24 * scale, z + 1, scale, scale, "%s", item->displayName.c_str());
    if (mouseClickHit(&box, kMouseButtonLeft)) auctionSelectRow(item);
}

}  // namespace

AuctionResults& auctionResults() {
    static AuctionResults s;
    return s;
}

// Gives -1 when there is no rarity to report. Callers must test for that before asking for a
// colour.
int auctionItemRarity(const AuctionCatalogItem& item) {
    switch (item.kind) {
    case kAuctionKindSalvage: return item.definition ? static_cast<const Salvage*>(item.definition)->rarity : -1;
    case kAuctionKindRecipe: return item.definition ? static_cast<const DetailRecipe*>(item.definition)->rarity : -1;
    case kAuctionKindEnhancement: {
        const auto* power = static_cast<const BasePower*>(item.definition);
        const auto find = VTR_HOOK_MEMBER(auctionHooks(), enhancementRecipe);
        // Enhancement levels are held one below the level the recipe lookup takes: a stored 49
        // looks up the recipe for 50. auctionFilterRows adds the same 1.
        const DetailRecipe* recipe = power && power->pchFullName && find ? find(power->pchFullName, item.level + 1) : nullptr;
        return recipe ? recipe->rarity : -1;
    }
    default: return -1;
    }
}

// Rebuilds the list from the pending search using the first source that is set: a category, a list
// of indices, completed words, or plain name matching. It does not sort or apply the panel's
// filters; auctionSortResults and auctionFilterRows do so afterwards.
void auctionRunSearch() {
    AuctionResults& r = auctionResults();
    AuctionSearch& s = auctionSearch();
    // These starting values leave lowest above highest when nothing is found, which is how
    // auctionStatusRefresh knows there is no range to sweep.
    r.lowest = INT_MAX;
    r.highest = 0;
    r.selected = nullptr;
    r.list.clear();
    // The index and name searches put pointers to elements of this vector into the list, so the
    // results hold only as long as the catalogue is not moved or rebuilt.
    const std::vector<AuctionCatalogItem>& catalog = auctionCatalog();
    std::vector<char> seen(catalog.size(), 0);
    if (s.category) {
        addBeneath(seen, s.category, s.kind);
    } else if (s.haveIndices) {
        // The kind is not tested in this branch; auctionFilterRows drops rows of another kind
        // later.
        for (int i : s.indices)
            if (i >= 0 && size_t(i) < catalog.size() && available(&catalog[size_t(i)])) addResult(seen, &catalog[size_t(i)]);
        // The index list serves for one search. A second run would fall through to the completed
        // words or the name matching.
        s.indices.clear();
        s.haveIndices = false;
    } else if (s.completion) {
        // Each term is looked up as a word, and the results of all terms are joined: an item needs
        // to match one of them, not all.
        for (const std::string& term : s.terms) {
            const AuctionWordEntry* entry = auctionWord(term.c_str());
            if (!entry) continue;
            for (const AuctionCatalogItem* item : entry->items)
                if (kindWanted(item, s.kind) && available(item)) addResult(seen, item);
            for (const AuctionCategory* category : entry->categories) addBeneath(seen, category, s.kind);
        }
    } else {
        // Here too one matching term is enough. Each term is folded because it is compared with
        // names that are held folded.
        for (const std::string& term : s.terms) {
            const std::string folded = auctionFoldCase(term);
            for (const AuctionCatalogItem& item : catalog)
                if (item.foldedName.find(folded) != std::string::npos && auctionable(&item) && available(&item))
                    addResult(seen, &item);
        }
    }
    // A single hit is opened at once, without a click.
    if (r.list.size() == 1) r.selected = r.list[0];
    for (const AuctionCatalogItem* item : r.list) {
        r.lowest = std::min(r.lowest, item->index);
        r.highest = std::max(r.highest, item->index);
    }
    r.sortPending = true;
}

// Sorts by the column number alone; the sign of sortKey gives the direction and is applied when
// auctionFilterRows walks the list. Column 0 keeps the order in which the items were found.
void auctionSortResults() {
    AuctionResults& r = auctionResults();
    const int column = r.sortKey < 0 ? -r.sortKey : r.sortKey;
    if (column) std::stable_sort(r.list.begin(), r.list.end(), [column](const AuctionCatalogItem* a, const AuctionCatalogItem* b) {
        return sortsBefore(a, b, column);
    });
    r.sortPending = false;
}

void auctionHeaderClick(int column) {
    AuctionResults& r = auctionResults();
    const int current = r.sortKey < 0 ? -r.sortKey : r.sortKey;
    if (current == column) {
        // Flipping the sign needs no new sort, since the rows are simply read from the other end:
        // a second click on column 4 turns 4 into -4.
        r.sortKey = -r.sortKey;
    } else {
        r.sortKey = column;
        r.sortPending = true;
    }
}

// Picks the rows to show, in display order, leaving the list itself untouched. The optional noted
// list receives the indices of rows whose counts are worth refreshing. Each refused row is counted
// under the first test it fails, for auctionResultMessages, except those dropped for side or kind.
std::vector<const AuctionCatalogItem*> auctionFilterRows(std::vector<int>* noted) {
    AuctionResults& r = auctionResults();
    const AuctionSearch& s = auctionSearch();
    std::fill(std::begin(r.refused), std::end(r.refused), 0);
    const Character* c = auctionPlayer();
    const int side = c ? c->playerTypeByLocation : 0;
    const int minLevel = auctionLevelValue(kAuctionLevelMin), maxLevel = auctionLevelValue(kAuctionLevelMax);
    const bool allOrigins = auctionOriginAll(), allRarities = auctionRarityAll();
    std::vector<const AuctionCatalogItem*> out;
    const size_t n = r.list.size();
    for (size_t k = 0; k < n; ++k) {
        // A negative key reads the list backwards: with three rows, k = 0 takes element 2.
        const AuctionCatalogItem* item = r.list[r.sortKey < 0 ? n - 1 - k : k];
        // Side 1 items need a player type of 0 and side 2 items a type of 1; other values suit
        // both. Without a character the type counts as 0.
        if ((item->side == 1 && side != 0) || (item->side == 2 && side != 1)) continue;
        if (!kindWanted(item, s.kind)) continue;
        const bool enhancement = item->kind == kAuctionKindEnhancement;
        const int level = enhancement ? item->level + 1 : item->level;
        // The level range applies to enhancements and recipes; other kinds pass whatever their
        // level.
        if ((enhancement || item->kind == kAuctionKindRecipe) && (level < minLevel || level > maxLevel)) {
            ++r.refused[kAuctionRefusedLevel];
            continue;
        }
        if (enhancement && !allOrigins) {
            const auto* power = static_cast<const BasePower*>(item->definition);
            bool found = false;
            // An enhancement matches an origin if its power's full name contains the origin's
            // translated name, upper and lower case being distinct. One match among the chosen
            // origins is enough.
            for (int o : s.origins) {
                if (o < 0 || o >= auctionOriginCount() || !power || !power->pchFullName) continue;
                const std::string name = auctionTr(g_CharacterOrigins.ppOrigins[o]->pchDisplayName);
                found = found || (!name.empty() && strstri(power->pchFullName, name.c_str()));
            }
            if (!found) {
                ++r.refused[kAuctionRefusedOrigin];
                continue;
            }
        }
        if (!allRarities && (item->kind == kAuctionKindSalvage || item->kind == kAuctionKindRecipe || enhancement)) {
            // An enhancement without a recipe has no rarity and is not tested.
            const int rarity = auctionItemRarity(*item);
            const bool tested = !enhancement || rarity >= 0;
            // Salvage and recipes are tested even with a rarity of -1, so they are refused unless
            // that value is among the chosen ones.
            if (tested && std::find(s.rarities.begin(), s.rarities.end(), rarity) == s.rarities.end()) {
                ++r.refused[kAuctionRefusedRarity];
                continue;
            }
        }
        // Noted before the bidder and seller filters, because these depend on the very counts
        // being refreshed. Noting the shown rows alone would leave hidden items with stale counts,
        // and they could not come back into view.
        if (noted) noted->push_back(item->index);
        if (s.biddingOnly && !item->bidding) {
            ++r.refused[kAuctionRefusedBids];
            continue;
        }
        // A fixed price counts as being for sale even when the seller count is 0.
        if (s.forSaleOnly && !item->forSale && !item->fixedPrice) {
            ++r.refused[kAuctionRefusedOffers];
            continue;
        }
        out.push_back(item);
    }
    return out;
}

std::vector<std::string> auctionResultMessages() {
    const AuctionResults& r = auctionResults();
    if (r.list.empty()) return {"TooManyResults", "PleaseRefineSearch"};
    // Relies on the rows stored by auctionResultPanel in this frame, so it must be called after
    // they are set.
    if (!r.shown.empty()) return {};
    // Indexed by refusal reason, so the order here has to follow the kAuctionRefused constants.
    static const char* const kKeys[] = {"NoResultsWithBidders", "NoResultsForSale", "NothingInLevelRange",
                                        "NoOriginMatches", "NoRarityMatches"};
    int best = -1;
    // Finds the filter that refused the most rows; on a tie the earlier one stays. Counts of 0, 4,
    // 4, 0, 0 give reason 1.
    for (int i = 0; i < kAuctionRefusedCount; ++i)
        if (r.refused[i] && (best < 0 || r.refused[i] > r.refused[best])) best = i;
    if (best < 0) return {"NoResultsFound"};
    return {"NoResultsFound", kKeys[best]};
}

// Keeps the counts fresh in one of two ways: a short list of rows is asked for by its exact
// indices, a longer one by sweeping the whole index range from lowest to highest in batches,
// including items in between that are not in the list. At most one request goes out per call.
void auctionStatusRefresh(const std::vector<int>& noted, bool searched) {
    AuctionResults& r = auctionResults();
    const double now = auctionNow();
    // The first call merely starts the clock, so the first request goes out after a full
    // kAuctionStatusWait.
    if (!r.timerStarted) {
        r.timerStarted = true;
        r.lastRequest = now;
    }
    const double elapsed = now - r.lastRequest;
    // A new search starts over even in the middle of a sweep, since the cursor belongs to the old
    // range.
    if (searched) r.state = kAuctionStatusListPending;
    // The limit is exclusive: a list of exactly kAuctionListRequestMax rows is swept instead.
    if (r.state == kAuctionStatusListPending && noted.size() < size_t(kAuctionListRequestMax) &&
        elapsed >= kAuctionStatusWait) {
        uiNet_sendAuctionListReqItemstatus(noted.data(), int(noted.size()));
        r.lastRequest = now;
        r.state = kAuctionStatusIdle;
        return;
    }
    if (r.lowest > r.highest) return;
    bool sent = false;
    // Counts run to the highest index inclusive.
    if (r.state == kAuctionStatusListPending && elapsed >= kAuctionStatusWait) {
        r.cursor = std::max(r.lowest, 0);
        // The + 1 counts both ends: with the cursor at 10 and the highest index at 12, three items
        // are asked for.
        const int count = std::min(r.highest - r.cursor + 1, kAuctionSweepBatch);
        uiNet_sendAuctionBatchReqItemstatus(r.cursor, count);
        r.cursor += count;
        r.state = kAuctionStatusSweeping;
        sent = true;
    } else if (r.state == kAuctionStatusSweeping && elapsed >= kAuctionSweepWait) {
        uiNet_sendAuctionBatchReqItemstatus(r.cursor, std::min(r.highest - r.cursor + 1, kAuctionSweepBatch));
        // Moves on a full batch even when fewer were asked for. That takes the cursor past the
        // highest index after the last batch, which ends the sweep below.
        r.cursor += kAuctionSweepBatch;
        sent = true;
    }
    if (!sent) return;
    if (r.cursor > r.highest) {
        r.state = kAuctionStatusIdle;
        r.cursor = 0;
    }
    r.lastRequest = now;
}

void auctionSelectRow(const AuctionCatalogItem* item) {
    AuctionResults& r = auctionResults();
    r.selected = item;
    auctionOfferFieldsClear();
    // Forgetting the last item asked about makes the poll below send a request at once, even if
    // the same row is selected again.
    r.historyItem.clear();
    if (item) auctionHistoryPoll(item);
}

void auctionHistoryPoll(const AuctionCatalogItem* item) {
    AuctionResults& r = auctionResults();
    const double now = auctionNow();
    // Asks again for the same item only after kAuctionHistoryWait; a different item is asked for
    // immediately.
    if (!item || (item->id == r.historyItem && now - r.historyAsked < kAuctionHistoryWait)) return;
    uiNet_sendAuctionReqHistoryinfo(item->id.c_str());
    r.historyItem = item->id;
    r.historyAsked = now;
}

std::vector<std::string> auctionHistoryLines(const char* id) {
    const AuctionHistory* h = auctionHistoryFind(id);
    // No record means the answer is still awaited, while a record without entries means there were
    // no sales to list; the player sees a different text for each.
    if (!h) return {auctionTr("WaitingForHistory")};
    if (h->entries.empty()) return {auctionTr("NoHistory")};
    std::vector<std::string> out;
    for (const AuctionHistoryEntry& e : h->entries) {
        char date[64];
        timeSecondsToDateString(e.date, date, sizeof date);
        // Cuts the text at its last blank, dropping the final part: "A B C" becomes "A B".
        if (char* blank = std::strrchr(date, ' ')) *blank = 0;
        out.push_back(localizedPrintf("HistoryItemStringSmall", e.price, date));
    }
    return out;
}

int64_t auctionOfferTotal() {
    const AuctionResults& r = auctionResults();
    const int price = auctionDigitsValue(r.priceText);
    // Widened before multiplying: a price of 2000000000 times 10 does not fit in 32 bits.
    return int64_t(price) * offerQuantity(r);
}

bool auctionOfferAllowed(const Character* c) {
    const int64_t total = auctionOfferTotal();
    // A total of zero is refused, so an empty price can't be offered, while spending exactly all
    // the influence is allowed.
    return total > 0 && c && total <= c->influence && !auctionBanned();
}

// Tests nothing but the item; the caller must have asked auctionOfferAllowed first. The entry is
// added to the player's own list right after sending, without waiting for a reply.
void auctionMakeOffer(const AuctionCatalogItem* item) {
    AuctionResults& r = auctionResults();
    if (!item) return;
    const int price = auctionDigitsValue(r.priceText);
    const int quantity = offerQuantity(r);
    uiNet_sendAuctionAdditem(item->id.c_str(), 0, quantity, price, kAuctionStatusBidding, item->index);
    auctionOwnAddEntry(item->id.c_str(), 0, kAuctionStatusBidding, 0, 0, 0, quantity, price, 0, false);
}

void auctionBuyFixed(const AuctionCatalogItem* item) {
    // Goes out as a bid for one piece at the item's own price, whatever the offer fields hold.
    if (item && item->fixedPrice && !auctionBanned())
        uiNet_sendAuctionAdditem(item->id.c_str(), 0, 1, item->fixedPrice, kAuctionStatusBidding, item->index);
}

void auctionFindMatchingSalvage(const DetailRecipe* recipe) {
    if (!recipe) return;
    std::string text;
    std::vector<int> indices;
    // Walks the requirements from last to first, so the names in the search text come out in
    // reverse order.
    for (int i = eaSize(&recipe->ppSalvagesRequired) - 1; i >= 0; --i) {
        const Salvage* salvage = recipe->ppSalvagesRequired[i] ? recipe->ppSalvagesRequired[i]->salvage : nullptr;
        if (!salvage || !salvage->pchName) continue;
        joinName(&text, auctionTr(salvage->pchDisplayName));
        const std::string id = auctionItemIdOf(kAuctionKindSalvage, salvage->pchName, 0);
        // Salvage that has no catalogue entry still appears in the text but adds no index.
        // Repeated indices do no harm, as addResult lists an item once.
        if (const AuctionCatalogItem* item = auctionItemById(id.c_str())) indices.push_back(item->index);
    }
    auctionSetSearch(text.c_str(), kAuctionKindSalvage);
    // Set after auctionSetSearch. While haveIndices is set and no category is, these indices
    // decide the results and the text merely shows what was searched for.
    auctionSearch().indices = indices;
    auctionSearch().haveIndices = true;
    // The link is clicked while the result panel is drawing, after it has looked at the request
    // flag for this frame. This makes auctionSearchFrameEnd leave the flag alone once, so the
    // search can run on the next frame.
    auctionSearch().keepOneFrame = true;
}

void auctionFindMatchingRecipes(const char* salvageName) {
    const auto using_ = VTR_HOOK_MEMBER(infoHooks(), recipesForSalvage);
    const DetailRecipe* recipes[kRecipesKept];
    // The count is capped again because the hook's answer is not assumed to stay within the array.
    // A missing hook or name gives no recipes.
    const int n = using_ && salvageName ? std::min(using_(salvageName, recipes, kRecipesKept), kRecipesKept) : 0;
    std::string text;
    std::vector<std::string> names;
    std::vector<int> indices;
    for (int i = 0; i < n; ++i) {
        const DetailRecipe* recipe = recipes[i];
        if (!recipe || !recipe->pchName) continue;
        // The level is part of the id, so one recipe name at three levels gives three indices,
        // though the loop below writes the name once.
        const std::string id = auctionItemIdOf(kAuctionKindRecipe, recipe->pchName, recipe->level);
        if (const AuctionCatalogItem* item = auctionItemById(id.c_str())) indices.push_back(item->index);
    }
    for (int i = n - 1; i >= 0; --i) {
        if (!recipes[i]) continue;
        const std::string name = auctionTr(recipes[i]->pchDisplayName);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(name);
        joinName(&text, name);
    }
    auctionSetSearch(text.c_str(), kAuctionKindRecipe);
    auctionSearch().indices = indices;
    auctionSearch().haveIndices = true;
    auctionSearch().keepOneFrame = true;
}

// Built on first use and then kept until treeBuilt is reset. The word list is sorted at the same
// moment.
AuctionBrowseNode& auctionBrowseTree() {
    AuctionResults& r = auctionResults();
    if (!r.treeBuilt) {
        r.tree = AuctionBrowseNode{};
        r.tree.text = "AllString";
        r.tree.expanded = true;
        auctionBuildBrowseTree(&r.tree, &auctionCategoryRoot(), 0);
        auctionSortBrowseTree(&r.tree);
        auctionSortWords();
        r.treeBuilt = true;
    }
    return r.tree;
}

void auctionTreeCollapse() { collapse(&auctionBrowseTree()); }

// Opens or closes a branch and searches its category in the same click. The category is set after
// auctionSetSearch and takes precedence in auctionRunSearch, so the results cover everything
// beneath the node, not names matching its text.
void auctionBrowseClick(AuctionBrowseNode* node) {
    if (!node) return;
    if (!node->children.empty()) node->expanded = !node->expanded;
    auctionSetSearch(auctionTr(node->text.c_str()).c_str(), node->kind);
    auctionSearch().category = node->category;
}

float auctionTreePanel(float x, float y, float z, float width, float height, float scale) {
    Widgets& g = w();
    AuctionBrowseNode& root = auctionBrowseTree();
    UIBox clip{x, y, width, height};
    clipperPush(&clip);
    float ly = y + 4 * scale - float(g.tree.offset), widest = 0;
    drawTreeNode(&root, x + 6 * scale, &ly, z + 1, y, y + height, scale, &widest, 0);
    clipperPop();
    // Adding the offset back gives the full height whatever the scroll position. With y at 100, an
    // offset of 50 and ten lines at scale 1, ly runs from 54 to 194, and the content is 194 + 50 -
    // 100 = 144.
    const float content = ly + float(g.tree.offset) - y;
    CBox wheel;
    BuildCBox(&wheel, x, y, width, height);
    doScrollBar(&g.tree, int(height), int(content), x + std::min(width, widest), y, z + 2, &wheel, nullptr, scale, scale);
    // Returns the width really used, including 14 for the scroll bar, but no more than was given.
    return std::min(width, widest + 14 * scale);
}

// Runs one frame of the list in a fixed order: search, header clicks, sort, filter, draw, then the
// count requests and messages. Later steps use what earlier ones leave in the shared results.
void auctionResultPanel(float x, float y, float z, float width, float height, float scale, uint32_t colour) {
    Widgets& g = w();
    AuctionResults& r = auctionResults();
    AuctionSearch& s = auctionSearch();
    // Copied at the start because a click on a row's link can raise a new request during drawing,
    // and auctionStatusRefresh must hear only of a search that has run.
    const bool searched = s.requested;
    if (searched) auctionRunSearch();
    // The column headers, from the right.
    static const struct {
        int column;
        const char* key;
        float width;
    } kHeaders[] = {{5, "BiddingString", 70}, {4, "ForSale", 60}, {3, "SortByNameRarity", 60}, {2, "PowerLevel", 50},
                    {1, "SortByNameString", 80}};
    float hx = x + width;
    fontSet(&defaultFont);
    // Each header is placed to the left of the one before. With the right edge at 800 and scale 1
    // they start at 730, 670, 610, 560 and 480.
    for (const auto& h : kHeaders) {
        hx -= h.width * scale;
        CBox box;
        BuildCBox(&box, hx, y, h.width * scale, 18 * scale);
        drawFramePlain(kRowBack, colour, 1, 4, hx, y, z, h.width * scale - 2 * scale, 18 * scale, scale);
        fontColor(kWhite, kWhite);
        const char* arrow = r.sortKey == h.column ? " ^" : r.sortKey == -h.column ? " v" : "";
        printTextWithFlags(kPrintRaw | kPrintFit, hx + 3 * scale, y + 13 * scale, z + 1, scale * 0.8f, scale * 0.8f,
                           "%s%s", auctionTr(h.key).c_str(), arrow);
        if (mouseClickHit(&box, kMouseButtonLeft)) auctionHeaderClick(h.column);
    }
    printTextEx(hx - 50 * scale, y + 13 * scale, z + 1, scale, scale, 0, "MMSortBy");
    // Comes after the headers, so a click on a new column takes effect in the same frame.
    if (r.sortPending) auctionSortResults();

    std::vector<int> noted;
    std::vector<const AuctionCatalogItem*> rows = auctionFilterRows(&noted);
    // Filters can also narrow the list to one row, which is then opened just like a single search
    // hit.
    if (rows.size() == 1) r.selected = rows[0];
    r.shown = rows;
    const float top = y + 20 * scale, bottom = y + height;
    UIBox clip{x, top, width, bottom - top};
    clipperPush(&clip);
    float ry = top - float(g.rows.offset);
    for (const AuctionCatalogItem* item : rows) {
        const bool selected = item == r.selected;
        const float h = (selected ? kSelectedHeight : kRowHeight) * scale;
        // Rows outside the window still add their height but are not drawn. For the selected row
        // this also means that its fields are not read and its history is not polled.
        if (ry + h >= top && ry <= bottom) {
            if (selected) drawSelectedRow(item, x, ry, z + 1, width - 16 * scale, scale);
            else drawRow(item, x, ry, z + 1, width - 16 * scale, scale);
        }
        ry += h;
    }
    clipperPop();
    auctionStatusRefresh(noted, searched);
    float my = top + 30 * scale;
    fontColor(kWhite, kWhite);
    for (const std::string& key : auctionResultMessages()) {
        printTextEx(x + width / 2, my, z + 1, scale, scale, kPrintCenterX, key.c_str());
        my += 18 * scale;
    }
    CBox wheel;
    BuildCBox(&wheel, x, top, width, bottom - top);
    doScrollBar(&g.rows, int(bottom - top), int(ry + float(g.rows.offset) - top), x + width - 8 * scale, top, z + 2,
                &wheel, nullptr, scale, scale);
}

void auctionSearchFrameEnd() {
    AuctionSearch& s = auctionSearch();
    // The mark is used up here, so a held request lasts one frame longer and is cleared at the end
    // of the next.
    if (s.keepOneFrame) s.keepOneFrame = false;
    else s.requested = false;
}

void auctionFocusOfferPrice() { w().focusPrice = true; }

// Creates both fields together on the first call, so testing the price field covers the quantity
// too. A which of 0 gives the price, anything else the quantity. The shared widgets keep the
// pointers until the reset destroys them.
UIEdit* auctionOfferField(int which) {
    Widgets& g = w();
    if (!g.price) {
        g.price = uiEditCreateSimple();
        uiEditSetLimit(g.price, kEditLimitChars, 10);
        g.price->inputHandler = &uiEditNumberInput;
        g.quantity = uiEditCreateSimple();
        // Two characters hold the typed quantity to 99 at most; offerQuantity applies its own
        // limit as well.
        uiEditSetLimit(g.quantity, kEditLimitChars, 2);
        g.quantity->inputHandler = &uiEditNumberInput;
        uiEditSetSingleLine(g.price, true);
        uiEditSetSingleLine(g.quantity, true);
    }
    return which == 0 ? g.price : g.quantity;
}

// The fields are read back into the texts every frame the row is drawn: both are emptied.
void auctionOfferFieldsClear() {
    AuctionResults& r = auctionResults();
    r.priceText.clear();
    r.quantityText.clear();
    // The fields may not exist yet if no offer line has been drawn.
    if (w().price) uiEditClear(w().price);
    if (w().quantity) uiEditClear(w().quantity);
}

void auctionResultsResetForTests() {
    Widgets& g = w();
    if (g.price) uiEditDestroy(g.price);
    if (g.quantity) uiEditDestroy(g.quantity);
    // Clearing the pointers after destroying the fields lets auctionOfferField create new ones;
    // clearing the results also makes the browse tree build again.
    g = Widgets{};
    auctionResults() = AuctionResults{};
}
