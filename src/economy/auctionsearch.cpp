// The auction search panel: the search text with word completion, the level range with its held
// arrows, the rarity and origin lists, the offer and bid filters, and the reset.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/input.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/econhooks.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "widgets/uicombobox.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"

namespace {

// Draws the search panel and turns its controls into the one AuctionSearch state that
// auctionSearch() hands out. Code that changes a filter raises requested there instead of
// searching by itself. The edit fields and lists hold a second copy of the same values, so setters
// write both, and the panel compares each field's text with the stored text on every draw to
// notice typing. auctionSearchPanel makes the widgets on its first call; until then setters skip
// the missing fields, and the panel later fills them from the state. A suggested word waits in
// completionShown, apart from the typed text, until a key accepts it.
constexpr float kHoldStep = 5;  // thirtieths of a second held per step
constexpr float kPanelHeight = 96;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kCompletionColour = 0xFFFF88FFu;

// The edit pointers stay null until the panel is first drawn, so code outside the panel tests them
// before use. built guards the lists in the same way.
struct Widgets {
    UIEdit* fields[3] = {};  // search text, minimum, maximum
    ComboBox rarity;
    ComboBox origin;
    bool built = false;
    std::string shownText;  // the search field's text as last seen
};
Widgets& w() {
    static Widgets s;
    return s;
}

// Empty text gives -1 so that callers can tell "no limit" from a typed 0.
int parseLevel(const std::string& text) { return text.empty() ? -1 : std::atoi(text.c_str()); }

// Writes the state and the edit field together. If they differed, the panel's next comparison
// would take the field's old text as typing and overwrite the new level. The value is clamped
// first, so -3 is stored as "0". The level fields sit one slot after the search text, hence 1 +
// field.
void setLevel(int field, int value) {
    AuctionSearch& s = auctionSearch();
    s.levelText[field] = std::to_string(std::clamp(value, 0, kAuctionLevelTop));
    if (UIEdit* e = w().fields[1 + field]) uiEditSetUTF8Text(e, s.levelText[field].c_str());
    s.requested = true;
}

// Titled multi-selection lists whose first entry, "AllString", carries the list's own value.
void buildLists(float scale) {
    Widgets& g = w();
    comboboxInitTitle(&g.rarity, "RarityCombo", 0, 0, 0, 110 * scale, 140 * scale, 200 * scale, kAuctionWindow, 0, 0);
    comboboxAddElement(&g.rarity, 1, nullptr, "AllString", nullptr, kAuctionRarityAll, kWhite, kWhite);
    static const char* const kRarities[] = {"Common", "Uncommon", "Rare", "VeryRare", "Unique"};
    for (int r = 1; r <= 5; ++r)
        comboboxAddElement(&g.rarity, 0, nullptr, kRarities[r - 1], nullptr, r, auctionRarityColour(r), kWhite);
    g.rarity.hasAllEntry = 1;
    comboboxInitTitle(&g.origin, "OriginCombo", 0, 0, 0, 110 * scale, 160 * scale, 200 * scale, kAuctionWindow, 0, 0);
    const int origins = auctionOriginCount();
    // The whole-list entry uses the origin count as its id, which no real entry can have: with 5
    // origins the entries are 0 to 4 and "all" is 5. auctionOriginAll looks for the same number.
    comboboxAddElement(&g.origin, 1, nullptr, "AllString", nullptr, origins, kWhite, kWhite);
    // Entries are added from the last origin to the first, but each keeps its table index as id,
    // so a selection does not depend on the order shown.
    for (int i = origins - 1; i >= 0; --i) {
        const CharacterOrigin* o = g_CharacterOrigins.ppOrigins[i];
        comboboxAddElement(&g.origin, 0, economyArt(o->pchIcon), o->pchDisplayName, nullptr, i, kWhite, kWhite);
    }
    g.origin.hasAllEntry = 1;
    auctionSearch().origins = {origins};
}

// Changes only the marks in the list. The caller sets the matching ids in the search state itself,
// as auctionSearchReset does.
void selectAllOnly(ComboBox* cb, int allValue) {
    for (auto& e : cb->elements) e->selected = e->id == allValue;
}

// An arrow of a level field: drawn larger under the mouse, faint when disabled.
void levelArrow(int field, int direction, float x, float y, float z, float scale) {
    const bool enabled = auctionLevelArrowEnabled(field, direction);
    CBox box;
    BuildCBox(&box, x, y, 12 * scale, 9 * scale);
    // A disabled arrow never counts as under the mouse, so it neither grows nor lights up.
    const bool over = enabled && mouseCollision(&box);
    const float grow = over ? (direction > 0 ? 1.2f : 1.1f) : 1;
    drawArrowButton(x, y, z, scale * grow, direction > 0 ? 0 : 1, over);
    if (!enabled) return;
    if (mouseClickHit(&box, kMouseButtonLeft)) auctionLevelStep(field, direction);
    // Called on each draw of an enabled arrow, pressed or not; time is added only while the button
    // is down with the pointer still on the arrow. The click above steps separately from this
    // repeat.
    auctionLevelHold(field, direction, over && mouseIsDown(kMouseButtonLeft), auctionFrameTicks());
}

}  // namespace

int auctionOriginCount() { return eaSize(&g_CharacterOrigins.ppOrigins); }

// One state for the whole economy code, made on first use. References to it stay valid, since the
// test reset assigns a fresh value into the same object.
AuctionSearch& auctionSearch() {
    static AuctionSearch s;
    return s;
}

// Ranks of 1 and below are white, and everything from 4 up shares the last colour, so VeryRare and
// Unique look alike in the list.
uint32_t auctionRarityColour(int rarity) {
    if (rarity <= 1) return 0xFFFFFFFFu;
    if (rarity == 2) return 0xFFFF00FFu;
    if (rarity == 3) return 0xFF5500FFu;
    return 0xA082DCFFu;
}

// Splits at commas, drops leading blanks and keeps trailing ones. Empty terms are kept: "a,,b"
// gives "a", "" and "b", and a null or empty text gives one empty term, not an empty list.
std::vector<std::string> auctionSplitTerms(const char* plainText) {
    std::vector<std::string> out;
    const std::string text = plainText ? plainText : "";
    size_t start = 0;
    // The test is <= so that the empty piece after a final comma is still added: for "a," start
    // becomes 2, equal to the size, and a second, empty term follows. The next start is 3 and ends
    // the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        size_t b = start;
        while (b < end && (text[b] == ' ' || text[b] == '\t')) ++b;
        std::string term;
        for (size_t i = b; i < end; ++i) {
            // A run of percent signs shrinks to one, so "50%%" becomes "50%".
            if (text[i] == '%' && !term.empty() && term.back() == '%') continue;
            term += text[i];
        }
        out.push_back(term);
        start = end + 1;
    }
    return out;
}

// Starts a search by text or by kind. A null text leaves the search field and the stored text as
// they are but still replaces the terms with a single empty one. The chosen category is dropped in
// both cases.
void auctionSetSearch(const char* text, int kind) {
    AuctionSearch& s = auctionSearch();
    if (text) {
        s.text = text;
        if (UIEdit* e = w().fields[0]) uiEditSetUTF8Text(e, text);
        // Keeps the panel from taking the text just written for typing and looking up a completion
        // for it.
        w().shownText = s.text;
        s.completionShown.clear();
    }
    s.terms = auctionSplitTerms(text ? text : "");
    s.kind = kind;
    s.category = nullptr;
    s.requested = true;
}

// An empty field means an open end: 0 for the minimum, the top level for the maximum.
int auctionLevelValue(int field) {
    const int v = parseLevel(auctionSearch().levelText[field]);
    if (v < 0) return field == kAuctionLevelMin ? 0 : kAuctionLevelTop;
    return v;
}

// The down arrow stops at 1, although 0 can be typed. With an empty minimum the value is 0, so
// only the up arrow works and its first step gives 1.
bool auctionLevelArrowEnabled(int field, int direction) {
    const int v = auctionLevelValue(field);
    return direction > 0 ? v < kAuctionLevelTop : v > 1;
}

void auctionLevelStep(int field, int direction) {
    if (!auctionLevelArrowEnabled(field, direction)) return;
    const int v = auctionLevelValue(field) + (direction > 0 ? 1 : -1);
    setLevel(field, v);
    // The other end is pushed along so the range never inverts: with 10 to 10, raising the minimum
    // to 11 moves the maximum to 11 too. An empty maximum reads as the top level and is never
    // pushed.
    if (field == kAuctionLevelMin && v > auctionLevelValue(kAuctionLevelMax)) setLevel(kAuctionLevelMax, v);
    if (field == kAuctionLevelMax && v < auctionLevelValue(kAuctionLevelMin)) setLevel(kAuctionLevelMin, v);
}

// Repeats a step while an arrow is held, with a separate running total for each field and
// direction. At 2 ticks a frame the total goes 2, 4, 6 and the step comes on the third frame. One
// call makes at most one step, however long the frame was, because the total restarts at zero.
void auctionLevelHold(int field, int direction, bool heldOver, float ticks) {
    AuctionSearch& s = auctionSearch();
    float& total = direction > 0 ? s.holdUp[field] : s.holdDown[field];
    if (!heldOver) return;
    total += std::min(ticks, 30.0f);
    if (total > kHoldStep) {
        auctionLevelStep(field, direction);
        total = 0;
    }
}

// Keeps the digits and drops everything else; null counts as empty, which removes the limit. It
// stores the result in the state only, and the panel writes it back to the field when the two
// differ.
void auctionLevelTyped(int field, const char* text) {
    std::string digits;
    for (const char* p = text ? text : ""; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
    if (!digits.empty() && std::atoi(digits.substr(0, 3).c_str()) > kAuctionLevelTop) digits = "54";
    auctionSearch().levelText[field] = digits;
    auctionSearch().requested = true;
}

// Lowers the minimum to a smaller maximum. After one correction the two are equal, so later calls
// change nothing and raise no further request. An empty maximum is an open end and needs no check.
void auctionLevelSettle() {
    const AuctionSearch& s = auctionSearch();
    if (s.levelText[kAuctionLevelMax].empty()) return;
    const int max = auctionLevelValue(kAuctionLevelMax);
    if (max < auctionLevelValue(kAuctionLevelMin)) setLevel(kAuctionLevelMin, max);
}

bool auctionRarityAll() {
    const auto& r = auctionSearch().rarities;
    return std::find(r.begin(), r.end(), kAuctionRarityAll) != r.end();
}

// An empty selection counts as all origins, unlike the rarity test above, where the "all" id must
// be present.
bool auctionOriginAll() {
    const auto& o = auctionSearch().origins;
    const int all = auctionOriginCount();
    return o.empty() || std::find(o.begin(), o.end(), all) != o.end();
}

// Returns every filter to its open state in both the stored values and the widgets, then asks for
// a search. The completion setting is left as the player chose it. It also works before the panel
// exists, as missing fields and unbuilt lists are skipped.
void auctionSearchReset() {
    AuctionSearch& s = auctionSearch();
    s.terms.clear();
    s.indices.clear();
    s.haveIndices = false;
    s.kind = 0;
    s.category = nullptr;
    s.levelText[0].clear();
    s.levelText[1].clear();
    s.text.clear();
    s.completionShown.clear();
    for (UIEdit* e : w().fields)
        if (e) uiEditClear(e);
    // Matches the emptied field, so the next draw does not see the reset as an edit.
    w().shownText.clear();
    s.rarities = {kAuctionRarityAll};
    const int all = auctionOriginCount();
    s.origins = {all};
    if (w().built) {
        selectAllOnly(&w().rarity, kAuctionRarityAll);
        selectAllOnly(&w().origin, all);
    }
    s.forSaleOnly = s.biddingOnly = false;
    auctionTreeCollapse();
    s.requested = true;
}

// Looks up a word for the last comma-separated term; direction 0 completes what was typed, and
// other values step through neighbouring words. Returns null when that term is blank, so "sword, "
// offers nothing.
const char* auctionCompletionFor(const char* typedUpToCursor, int direction) {
    std::string t = typedUpToCursor ? typedUpToCursor : "";
    const size_t comma = t.rfind(',');
    if (comma != std::string::npos) t = t.substr(comma + 1);
    size_t b = 0;
    while (b < t.size() && (t[b] == ' ' || t[b] == '\t')) ++b;
    t = t.substr(b);
    if (t.empty()) return nullptr;
    if (direction != 0 && !auctionSearch().completionShown.empty()) {
        // The arrows step from the word shown.
        return auctionCompleteWord(auctionSearch().completionShown.c_str(), direction);
    }
    return auctionCompleteWord(t.c_str(), direction);
}

namespace {

// The last comma-separated term without its leading blanks.
std::string lastTerm(const std::string& typed) {
    const size_t comma = typed.rfind(',');
    std::string tail = comma == std::string::npos ? typed : typed.substr(comma + 1);
    size_t b = 0;
    while (b < tail.size() && (tail[b] == ' ' || tail[b] == '\t')) ++b;
    return tail.substr(b);
}

}  // namespace

// Gives the part of the suggestion still to be drawn after the typed text: for "fire, sw" and the
// word "Sword" it is "ord". Case is ignored in the match. A suggestion that does not begin with
// the term is returned whole.
std::string auctionCompletionTail(const std::string& typedUpToCursor) {
    const std::string& shown = auctionSearch().completionShown;
    const std::string term = lastTerm(typedUpToCursor);
    if (shown.size() >= term.size() && strncasecmp(shown.c_str(), term.c_str(), term.size()) == 0)
        return shown.substr(term.size());
    return shown;
}

// Replaces the last term with the suggestion and keeps earlier terms and the blanks after the
// comma: "fire, sw" with "Sword" becomes "fire, Sword". The suggestion's own capitals win over the
// typed ones.
std::string auctionAcceptCompletion(const std::string& typed) {
    const std::string& shown = auctionSearch().completionShown;
    if (shown.empty()) return typed;
    const size_t comma = typed.rfind(',');
    std::string head = comma == std::string::npos ? std::string() : typed.substr(0, comma + 1);
    std::string tail = comma == std::string::npos ? typed : typed.substr(comma + 1);
    size_t b = 0;
    while (b < tail.size() && (tail[b] == ' ' || tail[b] == '\t')) ++b;
    return head + tail.substr(0, b) + shown;
}

float auctionSearchPanel(float x, float y, float z, float width, float scale, uint32_t colour) {
    Widgets& g = w();
    AuctionSearch& s = auctionSearch();
    if (!g.built) {
        g.fields[0] = uiEditCreateSimple();
        uiEditSetLimit(g.fields[0], kEditLimitChars, kAuctionSearchTextMax);
        for (int i = 1; i <= 2; ++i) {
            g.fields[i] = uiEditCreateSimple();
            uiEditSetLimit(g.fields[i], kEditLimitChars, 2);
            g.fields[i]->inputHandler = &uiEditNumberInput;
            // Levels set before the first draw exist only in the state; copying them here keeps
            // the comparison below from reading the new, empty field as a cleared limit.
            uiEditSetUTF8Text(g.fields[i], s.levelText[i - 1].c_str());
        }
        for (UIEdit* e : g.fields) uiEditSetSingleLine(e, true);
        uiEditSetUTF8Text(g.fields[0], s.text.c_str());
        buildLists(scale);
        g.built = true;
    }
    const float row = y + 8 * scale;
    // The search text and its completion.
    const float fieldW = std::max(60 * scale, width * 0.4f);
    const AuctionKey key = auctionEditField(g.fields[0], x + 10 * scale, row, z + 1, fieldW, 22 * scale, scale);
    // Read after auctionEditField, which has already given the field this frame's keys, so Enter
    // searches for text that includes the latest typing.
    std::string typed;
    uiEditGetUTF8Text(g.fields[0], &typed);
    if (typed != g.shownText) {
        g.shownText = typed;
        s.text = typed;
        s.completionShown.clear();
        if (s.completion) {
            // Only the text before the cursor is completed. The lower bound matters because a
            // negative offset turned into size_t would become a huge length.
            const std::string upTo = typed.substr(0, size_t(std::max(0, uiEditCursorTextOffset(g.fields[0]))));
            if (const char* c = auctionCompletionFor(upTo.c_str(), 0)) s.completionShown = c;
        }
    }
    if (key.code) {
        if (key.code == INP_RETURN || key.code == INP_NUMPADENTER) {
            auctionSetSearch(typed.c_str(), 0);
        } else if (key.code == INP_ESCAPE) {
            uiEditSetHighlight(0, g.fields[0], false, 0);
        } else if (s.completion && (key.code == INP_UP || key.code == INP_DOWN)) {
            if (const char* c = auctionCompletionFor(typed.c_str(), key.code == INP_UP ? -1 : 1)) s.completionShown = c;
        } else if (s.completion && (key.code == INP_TAB || key.code == INP_RIGHT) && !s.completionShown.empty()) {
            const std::string accepted = auctionAcceptCompletion(typed);
            uiEditSetUTF8Text(g.fields[0], accepted.c_str());
            uiEditSetCursor(g.fields[0], int(accepted.size()));
            // Both copies take the accepted text, so the next draw finds no difference and does
            // not suggest another word at once.
            g.shownText = s.text = accepted;
            s.completionShown.clear();
        } else if (!s.completion && key.code == INP_TAB) {
            uiEditTakeFocus(g.fields[1]);
        }
    }
    if (!s.completionShown.empty() && uiHasFocus(g.fields[0])) {
        // The suggestion's remainder right after the typed part of the last term.
        const std::string upTo = typed.substr(0, size_t(std::clamp(uiEditCursorTextOffset(g.fields[0]), 0, int(typed.size()))));
        fontSet(&defaultFont);
        fontColor(kCompletionColour, kCompletionColour);
        // The 14 units are the field's offset of 10 plus the 4 by which auctionEditField insets
        // its text box, so the suggestion starts where the typed text ends.
        const float tx = x + 14 * scale + uiTextWidth(kUiFontDefault, scale, upTo.c_str());
        printTextWithFlags(kPrintRaw, tx, row + 16 * scale, z + 2, scale, scale, "%s",
                           auctionCompletionTail(upTo).c_str());
    }

    // The level range.
    float lx = x + 20 * scale + fieldW;
    fontSet(&defaultFont);
    fontColor(kWhite, kWhite);
    printTextEx(lx, row + 16 * scale, z + 1, scale, scale, 0, "PowerLevel");
    lx += 60 * scale;
    for (int f = 0; f < 2; ++f) {
        const AuctionKey k = auctionEditField(g.fields[1 + f], lx, row, z + 1, 26 * scale, 22 * scale, scale);
        std::string level;
        uiEditGetUTF8Text(g.fields[1 + f], &level);
        if (level != s.levelText[f]) {
            auctionLevelTyped(f, level.c_str());
            // Writes the filtered text back only when it differs from the typing. Without this the
            // field and the state would disagree on every frame, and each frame would request a
            // new search.
            if (level != s.levelText[f]) uiEditSetUTF8Text(g.fields[1 + f], s.levelText[f].c_str());  // above 54
        }
        if (k.code == INP_TAB) {
            const bool back = k.modifiers & kInpModShift;
            if (f == 0) uiEditTakeFocus(back ? g.fields[0] : g.fields[2]);
            else if (back) uiEditTakeFocus(g.fields[1]);
            else if (auctionResults().selected) auctionFocusOfferPrice();
        }
        levelArrow(f, +1, lx + 28 * scale, row, z + 1, scale);
        levelArrow(f, -1, lx + 28 * scale, row + 11 * scale, z + 1, scale);
        lx += 50 * scale;
    }
    // Waits until neither level field has the keyboard. With a minimum of 15, typing the "2" of
    // "20" as the maximum would otherwise pull the minimum down to 2 before the "0" arrives.
    if (!uiHasFocus(g.fields[1]) && !uiHasFocus(g.fields[2])) auctionLevelSettle();

    // The lists, the check boxes and the buttons on the second row.
    const float row2 = row + 28 * scale;
    comboboxSetPosition(&g.rarity, x + 10 * scale, row2, z + 3);
    comboboxDisplay(&g.rarity);
    if (g.rarity.changed) {
        s.rarities = comboboxGetSelectedIds(&g.rarity);
        s.requested = true;
    }
    comboboxSetPosition(&g.origin, x + 130 * scale, row2, z + 3);
    comboboxDisplay(&g.origin);
    if (g.origin.changed) {
        s.origins = comboboxGetSelectedIds(&g.origin);
        s.requested = true;
    }
    // The check boxes work on int pointers, so the flags pass through local copies that are stored
    // back after all three are drawn.
    int forSale = s.forSaleOnly, bidding = s.biddingOnly, completion = s.completion;
    CheckboxParams box{x + 250 * scale, row2 + 4 * scale, z + 1, scale, "ForSale", &forSale, nullptr, 1, nullptr,
                       nullptr, 1, 0};
    if (drawCheckbox(kAuctionWindow, &box)) s.requested = true;
    box.x += 90 * scale;
    box.label = "BiddingString";
    box.state = &bidding;
    if (drawCheckbox(kAuctionWindow, &box)) s.requested = true;
    box.x += 90 * scale;
    box.label = "AutocompleteText";
    box.state = &completion;
    // Switching completion raises no request, unlike the two filters above.
    drawCheckbox(kAuctionWindow, &box);
    s.forSaleOnly = forSale;
    s.biddingOnly = bidding;
    s.completion = completion;
    const float bx = x + width - 180 * scale;
    if (drawGenericButton(0, "SearchString", nullptr, nullptr, bx, row + 11 * scale, z + 1, 80 * scale, scale, 0)) {
        std::string plain;
        uiEditGetUTF8Text(g.fields[0], &plain);
        auctionSetSearch(plain.c_str(), 0);
    }
    // Comes after the check box copies are stored back; any earlier, their old values would
    // overwrite the flags that the reset has just cleared.
    if (drawGenericButton(0, "ResetString", nullptr, nullptr, bx + 90 * scale, row + 11 * scale, z + 1, 80 * scale,
                          scale, 0))
        auctionSearchReset();
    (void)colour;
    return kPanelHeight * scale;
}

// Null until the panel is first drawn and again after a test reset, so callers check it. which
// must be 0 to 2, as it indexes the array directly.
UIEdit* auctionSearchField(int which) { return w().fields[which]; }

void auctionSearchResetForTests() {
    Widgets& g = w();
    // Iterates by reference so that the null lands in the array. With built cleared as well, the
    // next draw makes a new set of widgets.
    for (UIEdit*& e : g.fields) {
        if (e) uiEditDestroy(e);
        e = nullptr;
    }
    comboboxClear(&g.rarity);
    comboboxClear(&g.origin);
    g.built = false;
    g.shownText.clear();
    auctionSearch() = AuctionSearch{};
}
