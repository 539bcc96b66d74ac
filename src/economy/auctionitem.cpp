// Auction item icons with their hover texts, and the long description of a holding, built from
// the item's definition by its catalogue kind.
#include <algorithm>
#include <string>

#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/standin.h"
#include "core/stuffbuff.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/uienhancement.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uismfview.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the icon of an auction item and builds its long description. Both cast an untyped
// definition pointer according to the item's kind, so kind and definition must belong together.
// What lasts between frames sits in one static State: the hovered enhancement record, the tooltip,
// the cached description and the view that shows it. auctionItemDescription fetches the text
// through auctionItemDescriptionText, which calls build when kind, definition or level changes,
// and it has the view parse again when the text differs.
constexpr float kPowerIconScale = 1.3f;
constexpr int kInfoBuffer = 128;
constexpr int kRecipesKept = 256;
constexpr uint32_t kDescriptionColour = 0xCCCCCCFFu;

struct State {
    // Owned here: it outlives the draw that made it and is freed when another record replaces it
    // or on reset.
    uiEnhancement* hover = nullptr;
    ToolTip tip{};
    std::string tipText;
    // The description cache: which entry, and its text.
    int kind = -1;
    // The cache compares this by address, so a definition changed in place keeps its old text.
    const void* definition = nullptr;
    int level = -1;
    std::string text;
    int builds = 0;
    SMFView* view = nullptr;
    // Backs view->text, which points into this string, so the two must change together.
    std::string viewText;
    SmfTextDefaults attributes{};
};
State& st() {
    static State s;
    return s;
}

// A missing or zero-width texture counts as 32, so the hover box in auctionItemIcon still has an
// area: 32 * 1.3 = 41.6 units at scale 1.
float texWidth(AtlasTex* t) { return t && t->width ? float(t->width) : 32; }
float texHeight(AtlasTex* t) { return t && t->height ? float(t->height) : 32; }

// With lastFirst, three recipes come out in the order 2, 1, 0. Null entries are skipped.
void recipeLines(const DetailRecipe* const* recipes, int n, bool lastFirst, std::string* out) {
    for (int k = 0; k < n; ++k) {
        const DetailRecipe* r = recipes[lastFirst ? n - 1 - k : k];
        if (r) *out += "<br>&nbsp;&nbsp;&nbsp;" + auctionTr(r->pchDisplayName);
    }
}

std::string build(int kind, const void* definition, int level) {
    std::string out;
    switch (kind) {
    case kAuctionKindFixedPrice:
    case kAuctionKindInspiration: {
        const auto* p = static_cast<const BasePower*>(definition);
        if (p->pchDisplayShortHelp) out += auctionTr(p->pchDisplayShortHelp) + "<br><br>";
        out += auctionTr(p->pchDisplayHelp);
        break;
    }
    case kAuctionKindEnhancement: {
        const auto* p = static_cast<const BasePower*>(definition);
        StuffBuff buffer{};
        growBufInit(kInfoBuffer, &buffer);
        uiEnhancementInfoText(level, p, nullptr, &buffer);
        growBufAppend("<br>", &buffer);
        uiEnhancementAddDetailText(level, p, &buffer, nullptr, false);
        // The text is copied into out before the buffer is freed.
        if (buffer.text) out += buffer.text;
        growBufFree(&buffer);
        break;
    }
    case kAuctionKindSalvage: {
        const auto* s = static_cast<const Salvage*>(definition);
        if (s->pchDisplayShortHelp) out += auctionTr(s->pchDisplayShortHelp) + "<br>";
        if (s->type != kSalvageType_Invention) break;
        const DetailRecipe* recipes[kRecipesKept];
        const InfoHooks& h = infoHooks();
        // A missing hook counts as no recipes. The result is capped at the array's 256 places,
        // because the array is not initialised and recipeLines reads as many entries as it is
        // told.
        const int useful = VTR_HOOK_INSTALLED(h, workshopRecipesUsing) ? std::min(h.workshopRecipesUsing(s, recipes, kRecipesKept), kRecipesKept) : 0;
        if (useful > 0) {
            out += auctionTr("SalvageDropUseful");
            recipeLines(recipes, useful, false, &out);
        }
        out += "<br>" + auctionTr("SalvageDropUseless");
        // The same array is filled a second time, which works because the first list has already
        // been turned into text.
        const int all = VTR_HOOK_INSTALLED(h, recipesForSalvage) && s->pchName
                            ? std::min(h.recipesForSalvage(s->pchName, recipes, kRecipesKept), kRecipesKept)
                            : 0;
        recipeLines(recipes, all, true, &out);
        break;
    }
    case kAuctionKindRecipe: {
        const auto* r = static_cast<const DetailRecipe*>(definition);
        if (r->pchDisplayShortHelp) out += auctionTr(r->pchDisplayShortHelp) + "<br><br>";
        // The record exists just to supply its text and is freed once that is copied. A recipe
        // without an enhancement reward, or whose record cannot be made, shows its own help text.
        uiEnhancement* record = r->pchEnhancementReward ? uiEnhancementCreateFromRecipe(r, r->level, false) : nullptr;
        if (record) {
            if (const char* text = uiEnhancementGetText(record)) out += text;
            uiEnhancementFree(&record);
        } else {
            out += auctionTr(r->pchDisplayHelp);
        }
        break;
    }
    default: break;
    }
    return out;
}

}  // namespace

// Takes over the record. One whose tooltip shows becomes the hover record, and a different earlier
// one is freed. One without a tooltip is freed at once, unless it is the held record itself, which
// must stay valid for auctionHoverRecord.
void auctionKeepHover(uiEnhancement* record) {
    State& s = st();
    if (record && record->tooltipShown) {
        if (s.hover != record) uiEnhancementFree(&s.hover);
        s.hover = record;
    } else if (record != s.hover) {
        uiEnhancementFree(&record);
    }
}

uiEnhancement* auctionHoverRecord() { return st().hover; }

void auctionItemIcon(int kind, const void* definition, int level, float x, float y, float z, float scale) {
    State& s = st();
    if (!definition) return;
    switch (kind) {
    case kAuctionKindFixedPrice:
    case kAuctionKindInspiration: {
        const auto* p = static_cast<const BasePower*>(definition);
        AtlasTex* icon = economyArt(p->pchIconName);
        const float is = kPowerIconScale * scale;
        if (icon) displaySpriteClipped(icon, x, y, z, is, is, 0xFFFFFFFFu);
        CBox box;
        BuildCBox(&box, x, y, texWidth(icon) * is, texHeight(icon) * is);
        if (mouseCollision(&box)) {
            s.tipText = "<color InfoBlue><b>" + auctionTr(p->pchDisplayName) + "</b></color><p>" +
                        "<color vestral>" + auctionTr(p->pchDisplayShortHelp) + "</color><p>" + "<color white>" +
                        auctionTr(p->pchDisplayHelp) + "</color><p>";
            const float area[4] = {x, y, x + texWidth(icon) * is, y + texHeight(icon) * is};
            s.tip.flags |= kToolTipVerbatim;  // translated here
            addToolTip(&s.tip);
            showToolTipNow(&s.tip, area, s.tipText.c_str(), kToolTipGameMenu, kAuctionWindow);
        }
        break;
    }
    case kAuctionKindEnhancement: {
        const auto* p = static_cast<const BasePower*>(definition);
        uiEnhancement* record = p->pchFullName ? uiEnhancementCreate(p->pchFullName, level) : nullptr;
        if (!record) break;
        uiEnhancementSetColor(record, kEnhancementTintWhite);
        uiEnhancementDraw(record, x + 10 * scale, y + 3 * scale, z, scale, 1.5f * scale, kToolTipGameMenu,
                          kAuctionWindow, true, true, 0);
        auctionKeepHover(record);
        break;
    }
    case kAuctionKindSalvage: {
        const auto* sv = static_cast<const Salvage*>(definition);
        if (AtlasTex* icon = economyArt(sv->pchIcon)) displaySpriteClipped(icon, x + 10 * scale, y, z, scale, scale, 0xFFFFFFFFu);
        break;
    }
    case kAuctionKindRecipe: {
        const auto* r = static_cast<const DetailRecipe*>(definition);
        drawRecipeIcon(true, r, r->level, x, y, z, scale, kAuctionWindow, false);
        break;
    }
    default: break;
    }
}

const std::string& auctionItemDescriptionText(int kind, const void* definition, int level) {
    State& s = st();
    if (kind != s.kind || definition != s.definition || level != s.level) {
        s.kind = kind;
        s.definition = definition;
        s.level = level;
        s.text = definition ? build(kind, definition, level) : std::string();
        ++s.builds;
    }
    return s.text;
}

int auctionDescriptionBuilds() { return st().builds; }

void auctionItemDescription(int kind, const void* definition, int level, float x, float y, float z, float width,
                            float height, float scale) {
    State& s = st();
    const std::string& text = auctionItemDescriptionText(kind, definition, level);
    drawFramePlain(0x00000080u, kDescriptionColour, 1, 6, x, y, z, width, height, scale);
    if (!s.view) {
        s.view = smfView_Create(kAuctionWindow);
        s.attributes = smfDefaultAttribs;
        s.attributes.value[kSmfStackColor] = intptr_t(kDescriptionColour);
        s.attributes.value[kSmfStackColor2] = intptr_t(kDescriptionColour);
        smfView_SetAttributes(s.view, &s.attributes);
    }
    // Whole percent, rounded: a scale of 0.756 gives 76. Layout is redone just when this number
    // changes.
    const intptr_t percent = intptr_t(100 * scale + 0.5f);
    if (s.attributes.value[kSmfStackScale] != percent) {
        s.attributes.value[kSmfStackScale] = percent;
        smfView_SetRelayout(s.view);
    }
    // The copy comes before c_str() is taken, since assigning can move the string's storage. An
    // unchanged text skips this block and so keeps its scroll position.
    if (s.viewText != text || !s.view->text) {
        s.viewText = text;
        s.view->text = s.viewText.c_str();
        s.view->scrollBar.offset = 0;
        smfView_SetReparse(s.view);
    }
    float wx = 0, wy = 0, wz, ww, wh, ws;
    uint32_t wc, wb;
    windowGetDims(kAuctionWindow, &wx, &wy, &wz, &ww, &wh, &ws, &wc, &wb);
    // The view's position is relative to the window: x = 400 in a window at 100 gives 310 at scale
    // 1, with the margin of 10.
    s.view->x = int(x - wx + 10 * scale);
    s.view->y = int(y - wy + 5 * scale);
    s.view->z = 2;
    smfView_SetSize(s.view, int(std::max(0.0f, width - 20 * scale)), int(std::max(0.0f, height - 5 * scale)));
    smfView_Draw(s.view);
}

void auctionItemResetForTests() {
    State& s = st();
    // What State owns is released first, because the assignment at the end overwrites the
    // pointers.
    uiEnhancementFree(&s.hover);
    removeToolTip(&s.tip);
    toolTipFree(&s.tip);
    if (s.view) smfView_Destroy(s.view);
    s = State{};
}
