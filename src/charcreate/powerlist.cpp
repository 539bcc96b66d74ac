// The classic set and power lists, their description row and the two-column frame. Rows are
// check bars 61 units apart; positions are reference units times the screen's x and y scales.
#include "charcreate/powerlist.h"

#include <algorithm>

#include "character/chareval.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/spritehelpers.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "font/smf.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uifx.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the character creator's set list on the left, the power list on the right and the
// description row below, handling hover and clicks in the same pass that draws each row. The
// caller owns the choices: setChoice and powerChoice hold one index per category, -1 meaning none,
// and the two menu functions write clicks straight into them. A hovered row goes through
// powerChoiceShowInfo, which draws its text and remembers its index in g_list, so the text can be
// redrawn while the pointer rests between rows. Both lists judge availability at the level passed
// in, not one read from the character. Positions stay in reference units until they are multiplied
// by sx and sy at the drawing call.
PowerListState g_list;
SMFBlock* g_help = nullptr;
// One tooltip serves every refused set row, and its area and text are rewritten on each frame such
// a row is hovered. It lives at file scope because addToolTip is handed its address.
ToolTip g_refusalTip{};
const char* g_describedName = nullptr;

// Left, top, width and height in reference units, scaled in mouseInArea. Both menus test both
// areas, so the pointer counts as gone only when it is outside the two of them.
constexpr float kSetListArea[4] = {85, 110, 350, 460};
constexpr float kPowerListArea[4] = {590, 110, 350, 460};
constexpr int kMaxRows = 256;

const char* const kSetTitles[4] = {"ChoosePrimarySet", "ChooseSecondarySet", "ChoosePoolPowerSet", "ChooseEpicSet"};
const char* const kPowerTitles[4] = {"ChoosePrimaryPower", "ChooseSecondaryPower", "ChoosePoolPower",
                                     "ChooseEpicPower"};

// Folds every value other than 1 and 2 to 0, so callers have just three cases to handle.
int skin() {
    const int s = menuMessagesGetUiSkin();
    return s == 1 || s == 2 ? s : 0;
}

uint32_t bySkin(uint32_t zero, uint32_t one, uint32_t two) {
    const int k = skin();
    return k == 2 ? two : k == 1 ? one : zero;
}

const char* text(const char* key) { return key && *key ? localizedPrintf(key) : ""; }

// The 0 to 3 limit matches the four-entry choice and title arrays. A missing character or class
// gives null, which callers treat as an empty list.
const PowerCategory* categoryOf(const Character* c, int category) {
    if (!c || !c->characterClass || category < 0 || category > 3) return nullptr;
    return c->characterClass->pcat[category];
}

// The category must already be within 0 to 3, since setChoice is indexed before cat is tested;
// both callers bound it first. A choice of -1 or one past the end of the category gives null.
const BasePowerSet* chosenSet(const Character* c, int category, const int setChoice[4]) {
    const PowerCategory* cat = categoryOf(c, category);
    const int i = setChoice[category];
    return cat && i >= 0 && i < eaSize(&cat->ppPowerSets) ? cat->ppPowerSets[i] : nullptr;
}

bool mouseInArea(const float area[4], float sx, float sy) {
    CBox box;
    BuildCBox(&box, area[0] * sx, area[1] * sy, area[2] * sx, area[3] * sy);
    return mouseCollision(&box);
}

void listTitle(const char* key, float x, float sx, float sy) {
    const float s = std::min(sx, sy);
    const bool third = skin() == 2;
    uiTextPrint(third ? kUiFontTitle18 : kUiFontTitle, x * sx, 75 * sy, 29, 1.3f * s, 1.3f * s, kUiPrintCentre,
                third ? 0x190909FFu : 0xFFFF00FFu, third ? 0x190909FFu : 0xFFA500FFu, text(key));
}

void listFrame(float x, float top, float height, float sx, float sy) {
    drawFrame(6, 2, x * sx, top * sy, 40, 260 * sx, height * sy, 1, 0xFFFFFFAAu,
              bySkin(0x0000FF44u, 0xFF000044u, 0x00000066u), kFrameModeNormal);
}

// One flash at a row's left end, clipped to the list and following its scroll offset.
void rowFlash(float x, float y, const UIBox& clip, float sx, float sy, int* scroll) {
    clipperPush(&clip);
    electricFlash_AddMany(1, scroll, x * sx, y * sy, 60, std::min(sx, sy), 0, 45);
    clipperPop();
}

// uiArt can hand back the white texture instead of null, so both count as not found and get the
// placeholder icon.
AtlasTex* iconOrMissing(const char* name) {
    AtlasTex* icon = name ? uiArt(name) : nullptr;
    if (!icon || icon == uiArtWhite()) icon = uiArt("Power_Missing.tga");
    return icon;
}

}  // namespace

PowerListState& powerList() { return g_list; }

int powerSetRows(int category, const Character* c, int level, PowerSetRowInfo* out, int max) {
    const PowerCategory* cat = categoryOf(c, category);
    if (!cat) return 0;
    // The scope object has to live through the whole loop, because the availability checks below
    // are meant to run at this level.
    CharEvalLevelScope judged(c, level);
    int rows = 0;
    for (int i = 0; i < eaSize(&cat->ppPowerSets) && rows < max; ++i) {
        const BasePowerSet* set = cat->ppPowerSets[i];
        if (!set) continue;
        // Owned pool and epic sets drop out of the list, while an owned primary or secondary set
        // stays listed.
        if ((category == kListPool || category == kListEpic) && character_FindPowerSet(c, set)) continue;
        const char* refusal = nullptr;
        const bool available = character_IsPowerSetAvailable(level, &refusal, set, c);
        // A refused set normally stays as a greyed row carrying its reason. Epic sets and sets
        // with a nonzero iSpecializeAt are left out altogether until they become available.
        if (!available && (set->iSpecializeAt != 0 || category == kListEpic)) continue;
        // The stored index is the position in the category, not the row number, because skipped
        // sets shift the rows. If set 1 of sets 0, 1 and 2 is hidden, the second row carries index
        // 2, and that is what setChoice receives.
        out[rows++] = PowerSetRowInfo{i, set, available, available ? nullptr : refusal};
    }
    return rows;
}

bool powerListPowerAvailable(const BasePowerSet* set, int index, const Character* c, int level) {
    if (!set || !c || index < 0 || index >= eaSize(&set->ppPowers)) return false;
    const BasePower* power = set->ppPowers[index];
    // A power without an entry in piAvailable counts as open from level 0. The level test is
    // inclusive: an entry of 5 refuses level 4 and accepts level 5.
    const int available = index < eaSize(&set->piAvailable) ? set->piAvailable[index] : 0;
    if (!power || available > level) return false;
    if (eaSize(&power->ppchBuyRequires) == 0) return true;
    CharEvalLevelScope judged(c, level);
    return chareval_Eval(power->pchSourceFile, power->ppchBuyRequires, c) != 0;
}

// Returns the height used in reference units, one step more than the rows need: three rows at 61
// give 244. powerSelectMenu adds no such step and returns 183 for three.
int powerSetSelectMenu(float y, int category, const Character* c, int level, int setChoice[4], int powerChoice[4],
                       float sx, float sy, int* scroll, int tooltipMenu) {
    const float s = std::min(sx, sy);
    listTitle(kSetTitles[std::clamp(category, 0, 3)], 270, sx, sy);
    UIBox clip{85 * sx, 80 * sy + 4, 355 * sx, 500 * sy - 7};
    clipperPush(&clip);
    PowerSetRowInfo rows[kMaxRows];
    const int count = powerSetRows(category, c, level, rows, kMaxRows);
    bool hovered = false;
    float rowY = y;
    // The row position advances in the loop header so that each continue below still moves on to
    // the next row.
    for (int r = 0; r < count; ++r, rowY += kPowerListStep) {
        const PowerSetRowInfo& row = rows[r];
        const int bar = drawCheckBar(135 * sx, rowY * sy, 50, s, 270 * sx, text(row.set->pchDisplayName),
                                     row.index == setChoice[category], row.available, !row.available, false, false,
                                     nullptr);
        if (bar == kUtilNothing) continue;
        hovered = true;
        // A refused row shows its reason and then skips both the description and the click
        // handling, so it can never be chosen. It still counts as hovered, which keeps the
        // remembered description from being redrawn under it.
        if (!row.available) {
            const float area[4] = {115 * sx, (rowY - 16) * sy, 405 * sx, (rowY + 16) * sy};
            addToolTip(&g_refusalTip);
            setToolTipEx(&g_refusalTip, area, row.refusal ? row.refusal : "", nullptr, tooltipMenu, 0, 0, 0);
            continue;
        }
        powerChoiceShowInfo(row.index, c, true, category, setChoice);
        // Clicking the set already chosen does nothing, which preserves the power picked from it.
        if (bar == kUtilClicked && row.index != setChoice[category]) {
            const UIBox flashClip{85 * sx, 84 * sy, 355 * sx, 493 * sy};
            rowFlash(135, rowY, flashClip, sx, sy, scroll);
            creatorPlaySound("powerselect2");
            // The power index only has meaning within the old set. Left at 3, it would select
            // whatever the new set holds at position 3.
            powerChoice[category] = -1;
            setChoice[category] = row.index;
            g_list.infoPower = nullptr;
        }
    }
    if (!hovered) {
        // Once the pointer has left both lists, released stops the old set description from
        // returning when it comes back to a gap between rows. Describing an actual row clears the
        // flag again.
        if (mouseInArea(kSetListArea, sx, sy) && !g_list.released) powerChoiceShowInfo(-1, c, true, category, setChoice);
        else if (!mouseInArea(kPowerListArea, sx, sy)) g_list.released = true;
    }
    listFrame(135, y - 48, kPowerListStep * float(count) + 35, sx, sy);
    clipperPop();
    return int(kPowerListStep) * count + int(kPowerListStep);
}

int powerSelectMenu(int category, float y, const Character* c, int level, int setChoice[4], int powerChoice[4],
                    float sx, float sy, int* scroll) {
    const float s = std::min(sx, sy);
    category = std::clamp(category, 0, 3);
    listTitle(kPowerTitles[category], 771, sx, sy);
    UIBox clip{0, 80 * sy + 4, 1024 * sx, 500 * sy - 7};
    clipperPush(&clip);
    const BasePowerSet* set = setChoice[category] >= 0 ? chosenSet(c, category, setChoice) : nullptr;
    const int count = set ? eaSize(&set->ppPowers) : 0;
    if (set) listFrame(636, y - 30, kPowerListStep * float(count) - 1, sx, sy);
    bool hovered = false;
    // These count the rows that can be picked, for the automatic choice after the loop. If only
    // power 0 of a set is open, clickable ends at 1 and lastClickable at 0, so powerChoice becomes
    // 0 without a click, flash or sound.
    int clickable = 0, lastClickable = -1;
    float rowY = y;
    for (int i = 0; i < count; ++i, rowY += kPowerListStep) {
        const BasePower* power = set->ppPowers[i];
        if (!power) continue;
        const bool chosen = i == powerChoice[category];
        // The chosen power stays available even if its level or requirements no longer pass, so it
        // is drawn as open and is included in the clickable count.
        const bool available = chosen || powerListPowerAvailable(set, i, c, level);
        if (available) {
            ++clickable;
            lastClickable = i;
        }
        const int bar = drawCheckBar(636 * sx, rowY * sy, 50, s, 270 * sx, text(power->pchDisplayName), chosen,
                                     available, !available, true, false,
                                     chosen ? iconOrMissing(power->pchIconName) : nullptr);
        if (bar == kUtilNothing) continue;
        hovered = true;
        // Unlike the set list, this list describes refused powers too; only the click below
        // requires availability.
        powerChoiceShowInfo(i, c, false, category, setChoice);
        g_list.infoPower = power;
        if (bar == kUtilClicked && available) {
            const UIBox flashClip{0, 84 * sy, 1024 * sx, 493 * sy};
            rowFlash(636, rowY, flashClip, sx, sy, scroll);
            creatorPlaySound("powerselect2");
            powerChoice[category] = i;
        }
    }
    // A set with one power open chooses it by itself.
    if (clickable == 1) powerChoice[category] = lastClickable;
    if (!hovered) {
        // This redraw does not consult released, so the last power's text returns as soon as the
        // pointer is back anywhere in the power area.
        if (mouseInArea(kPowerListArea, sx, sy)) powerChoiceShowInfo(-1, c, false, category, setChoice);
        else if (!mouseInArea(kSetListArea, sx, sy)) g_list.released = true;
    }
    clipperPop();
    return int(kPowerListStep) * count;
}

// A row of 0 or more is described and remembered; a negative row redraws the remembered one. The
// text is drawn anew on each call, so it vanishes on a frame when neither list calls this.
void powerChoiceShowInfo(int row, const Character* c, bool setRow, int category, const int setChoice[4]) {
    if (category < 0 || category > 3) return;
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    UIBox clip{0, 600 * sy + 3, 1024 * sx, 90 * sy - 6};
    clipperPush(&clip);
    // A reference, so the writes further down update the set memory or the power memory, whichever
    // this call is about.
    int& remembered = setRow ? g_list.infoSetIndex : g_list.infoPowerIndex;
    const int index = row < 0 ? remembered : row;
    if (setRow) {
        const PowerCategory* cat = categoryOf(c, category);
        if (cat && index >= 0 && index < eaSize(&cat->ppPowerSets) && cat->ppPowerSets[index]) {
            const BasePowerSet* set = cat->ppPowerSets[index];
            powerChoiceDescribe(set->pchIconName, set->pchDisplayName, set->pchDisplayHelp);
        } else if (row < 0) {
            // Only a redraw forgets an index that no longer fits. An explicit row is stored below
            // regardless and gets checked again at the next redraw.
            remembered = -1;
        }
    } else {
        // The remembered power belongs to the set chosen when it was described; past the end of
        // the set chosen now it is dropped, never read.
        const BasePowerSet* set = chosenSet(c, category, setChoice);
        if (set && index >= 0 && index < eaSize(&set->ppPowers) && set->ppPowers[index]) {
            const BasePower* p = set->ppPowers[index];
            powerChoiceDescribe(p->pchIconName, p->pchDisplayName, p->pchDisplayHelp);
        } else if (row < 0) {
            remembered = -1;
        }
    }
    if (row >= 0) {
        remembered = row;
        g_list.released = false;
    }
    clipperPop();
}

void powerChoiceDescribe(const char* icon, const char* name, const char* help) {
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    const float s = std::min(sx, sy);
    // Keeps the caller's pointer rather than a copy, so the string must outlive any later
    // powerListDescribedName call. The name is stored untranslated.
    g_describedName = name;
    AtlasTex* tex = icon ? uiArt(icon) : nullptr;
    if (tex && tex != uiArtWhite()) {
        // The icon shrinks with the screen but is never enlarged past its own size: at s 1.5 the
        // scale stays 1. Subtracting half the scaled size centres it on 85, 645, the same point as
        // the ring.
        const float scale = std::min(s, 1.0f);
        displaySpriteClippedUnscaled(0xFFFFFFFFu, tex, 85 * sx - artWidth(tex) * scale / 2,
                                     645 * sy - artHeight(tex) * scale / 2, 16, scale, scale);
    }
    drawDescriptionTitle(125 * sx, 620 * sy, s, name ? name : "");
    // Created on first use and reused for every later description; powerListResetForTests destroys
    // it.
    if (!g_help) g_help = smfblock_Create();
    SmfTextDefaults defaults = smfDefaultAttribs;
    defaults.value[kSmfStackColor] = intptr_t(bySkin(0x00FF00FFu, 0xFF8800FFu, 0xE8CC4CFFu));
    // The scale is passed as a whole number, so the fraction is cut off: at s 0.5, 52.5 becomes
    // 52.
    defaults.value[kSmfStackScale] = intptr_t(105 * s);
    const char* body = text(help);
    const int tall = smf_ParseAndFormat(body, g_help, 125 * sx, 620 * sy, 20, 815 * sx, 64 * sy, false, false, false,
                                        &defaults, nullptr);
    // Text too tall for the row is laid out again in smaller type. At sy 1, a height of 65 keeps
    // scale 105, while 66 or more drops to 85. The display call below gets the same defaults, so
    // it must follow this choice.
    if (float(tall) >= 66 * sy) {
        defaults.value[kSmfStackScale] = intptr_t(85 * s);
        smf_ParseAndFormat(body, g_help, 125 * sx, 620 * sy, 20, 815 * sx, 64 * sy, false, false, true, &defaults,
                           nullptr);
    }
    smf_Display(g_help, 125 * sx, 620 * sy, 20, 815 * sx, 64 * sy, false, false, &defaults, nullptr);
}

void drawPowerIconRing(float sx, float sy) {
    drawBlueFrame(kBlueFrame12, 85, 600, 10, 865, 90, 0xFFFFFFFFu, 0x00000088u);
    if (AtlasTex* ring = uiArt("powers_description_iconring.tga")) {
        const float s = std::min(sx, sy);
        // Drawn at depth 15, just under the icon's 16, so the icon sits on top of the ring. The
        // ring's scale is not capped at 1 as the icon's is.
        displaySpriteClippedUnscaled(0xFFFFFFFFu, ring, 85 * sx - artWidth(ring) * s / 2,
                                     645 * sy - artHeight(ring) * s / 2, 15, s, s);
    }
}

// Only the right panel follows width: 350 puts its right edge at 940. The left panel is fixed at
// 85 to 440, matching the set list's clip box.
void drawPowerChoiceFrame(float width, float lineZ, float fillZ, float sx, float sy) {
    const float s = std::min(sx, sy);
    const float cornerScale = std::min(s, 1.0f);
    AtlasTex* corner = uiArt("frame_blue_4px_12r_UL.tga");
    const float cw = (corner ? artWidth(corner) : 12) * cornerScale;
    const float right = 590 + width;
    // Takes the wanted size in pixels and turns it into a stretch factor, so a 64-wide texture
    // asked to cover 128 is drawn at 2. Missing or zero-sized art is skipped, which also avoids
    // dividing by zero.
    auto piece = [&](const char* name, float x, float y, float z, float w, float h, uint32_t rgba) {
        AtlasTex* tex = uiArt(name);
        if (!tex || artWidth(tex) <= 0 || artHeight(tex) <= 0) return;
        displaySpriteClippedUnscaled(rgba, tex, x, y, z, w / artWidth(tex), h / artHeight(tex));
    };
    // One panel: four rounded corners, straight lines between them, and the tinted fill.
    auto panel = [&](float x0, float x1, float y0, float y1) {
        const float l = x0 * sx, r = x1 * sx, t = y0 * sy, b = y1 * sy;
        piece("frame_blue_4px_12r_UL.tga", l, t, lineZ, cw, cw, 0xFFFFFFFFu);
        piece("frame_blue_4px_12r_UR.tga", r - cw, t, lineZ, cw, cw, 0xFFFFFFFFu);
        piece("frame_blue_4px_12r_LL.tga", l, b - cw, lineZ, cw, cw, 0xFFFFFFFFu);
        piece("frame_blue_4px_12r_LR.tga", r - cw, b - cw, lineZ, cw, cw, 0xFFFFFFFFu);
        // The straight lines run between the corners, hence the two corner widths taken off. With
        // cw 12 at scale 1, the left panel's horizontal line is 355 - 24 = 331 long.
        piece("frame_blue_4px_horiz.tga", l + cw, t, lineZ, r - l - 2 * cw, 4 * cornerScale, 0xFFFFFFFFu);
        piece("frame_blue_4px_horiz.tga", l + cw, b - 4 * cornerScale, lineZ, r - l - 2 * cw, 4 * cornerScale,
              0xFFFFFFFFu);
        piece("frame_blue_4px_vert.tga", l, t + cw, lineZ, 4 * cornerScale, b - t - 2 * cw, 0xFFFFFFFFu);
        piece("frame_blue_4px_vert.tga", r - 4 * cornerScale, t + cw, lineZ, 4 * cornerScale, b - t - 2 * cw,
              0xFFFFFFFFu);
        // Four textures each cover a quarter of the panel and meet at its midpoint, so the fill
        // keeps its rounded corners at any panel size.
        piece("frame_blue_background_UL.tga", l, t, fillZ, (r - l) / 2, (b - t) / 2, 0x00000044u);
        piece("frame_blue_background_UR.tga", (l + r) / 2, t, fillZ, (r - l) / 2, (b - t) / 2, 0x00000044u);
        piece("frame_blue_background_LL.tga", l, (t + b) / 2, fillZ, (r - l) / 2, (b - t) / 2, 0x00000044u);
        piece("frame_blue_background_LR.tga", (l + r) / 2, (t + b) / 2, fillZ, (r - l) / 2, (b - t) / 2,
              0x00000044u);
    };
    panel(85, 440, 80, 580);
    panel(590, right, 80, 580);
    // The bridge between them, unless it is lower than two corner widths.
    const float bridgeTop = 290 * sy, bridgeBottom = 370 * sy;
    // At scale 1 the bridge is 80 high, so 12-wide corners leave room for it, while corners wider
    // than 40 would overlap and the bridge is left out.
    if (bridgeBottom - bridgeTop < 2 * cw) return;
    const float l = 440 * sx, r = 590 * sx;
    piece("frame_blue_4px_horiz.tga", l, bridgeTop, lineZ, r - l, 4 * cornerScale, 0xFFFFFFFFu);
    piece("frame_blue_4px_horiz.tga", l, bridgeBottom - 4 * cornerScale, lineZ, r - l, 4 * cornerScale, 0xFFFFFFFFu);
    piece("frame_blue_background_elbow_UL.tga", l, bridgeTop, fillZ, cw, cw, 0x00000044u);
    piece("frame_blue_background_elbow_UR.tga", r - cw, bridgeTop, fillZ, cw, cw, 0x00000044u);
    piece("frame_blue_background_elbow_LL.tga", l, bridgeBottom - cw, fillZ, cw, cw, 0x00000044u);
    piece("frame_blue_background_elbow_LR.tga", r - cw, bridgeBottom - cw, fillZ, cw, cw, 0x00000044u);
    piece("frame_blue_background_UL.tga", l + cw, bridgeTop, fillZ, r - l - 2 * cw, bridgeBottom - bridgeTop,
          0x00000044u);
}

const char* powerListDescribedName() { return g_describedName; }

void powerListResetForTests() {
    g_list = PowerListState{};
    if (g_help) smfblock_Destroy(g_help);
    g_help = nullptr;
    // The tooltip is freed before it is overwritten, since the fresh value would otherwise replace
    // whatever it still holds.
    freeToolTip(&g_refusalTip);
    g_refusalTip = ToolTip{};
    g_describedName = nullptr;
}
