// The combine panel drawn: the darkened screen, the chosen power's row growing into place, the
// instruction bar, the three rings with their flying enhancements, the chance, the Combine and
// Reset buttons, the guide arrows and the booster and catalyst cells.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/mainloop.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/enhcombine.h"
#include "economy/enhmanage.h"
#include "economy/infowin.h"
#include "economy/salvagewin.h"
#include "economy/uienhancement.h"
#include "system/rand.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

namespace {

constexpr uint32_t kGreen = 0x22FF22u;

// Positions and boxes stretch with each axis, but art and text use the smaller scale, so they keep
// their proportions on a wide or tall screen.
float smaller(float xs, float ys) { return std::min(xs, ys); }

AtlasTex* sprite(const char* name, float x, float y, float z, float scale, uint32_t rgba, float xs, float ys) {
    return econSpriteCentred(name, x * xs, y * ys, z, scale, rgba);
}

// Art stretched over a box given in reference units.
void stretchArt(const char* name, float x, float y, float z, float w, float h, uint32_t rgba, float xs, float ys) {
    AtlasTex* tex = economyArt(name);
    if (!tex) return;
    displaySpriteClipped(tex, x * xs, y * ys, z, artStretchX(w * xs, tex), artStretchY(h * ys, tex), rgba);
}

void printCentred(const char* text, float x, float y, float z, float scale, uint32_t top, uint32_t bottom, float xs,
                  float ys) {
    uiTextPrint(kUiFontDefault, x * xs, y * ys, z, scale, scale, kUiPrintCentre, top, bottom, text);
}

// Puts the alpha in the low byte below the 24-bit colour: 0x75FF63 with 62 gives 0x75FF633E. The
// clamp matters because a negative float has no defined conversion to unsigned, and a value above
// 255 would spill into the blue byte.
uint32_t withAlpha(uint32_t rgb, float alpha) {
    return (rgb << 8) | uint32_t(std::clamp(alpha, 0.0f, 255.0f));
}

// The first two rings show copies held in the combine state. The result has no copy there and is
// looked up in the chosen power on each call, so it can be null even in the result states.
Boost* ringBoost(const Character* c, int ring) {
    const CombineState& g = combineState();
    if (ring == kRingFirst) return g.first;
    if (ring == kRingSecond) return g.second;
    return combineResult(c);
}

const char* kIconArt(int icon) {
    switch (icon) {
        case kInstructionWait: return "EnhncComb_instruction_ring_wait.tga";
        case kInstructionExclamation: return "EnhncComb_instruction_ring_exclamation.tga";
        case kInstructionOne: return "EnhncComb_instruction_ring_1.tga";
        case kInstructionTwo: return "EnhncComb_instruction_ring_2.tga";
        default: return "EnhncComb_instruction_ring_x.tga";
    }
}

// The booster and catalyst cells offered in state 3; a click chooses one.
const Salvage* g_clicked = nullptr;

// The cell callback gets only the item, so the click is passed on through g_clicked, which
// drawSalvageCells reads right after it draws each cell.
void cellClicked(const GenericInvItem* item) {
    g_clicked = item ? static_cast<const Salvage*>(item->item) : nullptr;
}

// Offers at most two cells, the booster before the catalyst, and only those that the first chosen
// enhancement can take and the character holds. With neither, no frame is drawn and the hover zoom
// is not stepped.
void drawSalvageCells(const Character* c, float xs, float ys) {
    CombineState& g = combineState();
    const float s = smaller(xs, ys);
    const GenericInvItem* offered[2] = {nullptr, nullptr};
    int count = 0;
    if (combineBoostable(g.first) && combineSalvageHeld(c, kBoosterSalvage) > 0)
        offered[count++] = character_FindInventoryItemByName(c, kInventoryType_Salvage, kBoosterSalvage);
    if (combineCatalysable(g.first) && combineSalvageHeld(c, kCatalystSalvage) > 0)
        offered[count++] = character_FindInventoryItemByName(c, kInventoryType_Salvage, kCatalystSalvage);
    if (!count) return;
    float x = 207;
    float lastHeight = 0;
    // Cleared before the cells are drawn, so a click from an earlier frame cannot choose the
    // salvage again.
    g_clicked = nullptr;
    const GenericInvItem* hovered = nullptr;
    for (int i = 0; i < count; ++i) {
        const Salvage* def = static_cast<const Salvage*>(offered[i]->item);
        AtlasTex* icon = def && def->pchIcon ? economyArt(def->pchIcon) : nullptr;
        const float iw = icon ? artWidth(icon) : 48, ih = icon ? artHeight(icon) : 48;
        const float cx = x * xs, cy = (140 - 28 * s) * ys, scale = 0.91f * s;
        const std::string tip = salvageDrawCell(offered[i], 0, cx, cy, 1000, scale,
                                                salvageHoverZoom(&g.cellZoom, offered[i]), nullptr, &cellClicked);
        // A non-empty tip is the sign that the mouse is over this cell. The tip's area is the
        // scaled cell square in screen pixels.
        if (!tip.empty()) {
            hovered = offered[i];
            const float area[4] = {cx, cy, cx + kSalvageCellSize * scale, cy + kSalvageCellSize * scale};
            manageShowToolTip(area, tip.c_str(), kManageMenu);
        }
        // The flight starts from a point in reference units, unlike cx and cy, which are already
        // in pixels. A first cell with the fallback 48 by 48 icon starts its flight at 231, 124.
        if (g_clicked == def) combineChooseBooster(def, x + iw / 2, 100 + ih / 2);
        lastHeight = ih * (def && def->pchName && nocase::compare(def->pchName, kBoosterSalvage) == 0 ? 1.05f : 0.98f) * s;
        // The step depends on the icon's width: at scale 1 a 48 wide icon moves x by (62.4 + 40) *
        // 0.7 = 71.68. The frame below takes its width from the final x, so one such cell gives
        // 85.68.
        x += (iw * 1.3f + 40) * 0.7f * s;
    }
    // Stepped once after the loop, with null when no cell is hovered, so that both cells share a
    // single zoom state.
    salvageHoverStep(&g.cellZoom, hovered);
    drawBlueFrame(kBlueFrame12, 207, 140 - 42 * s, 101, x - 207 + 14 * s, lastHeight + 52.5f * s, 0xFFFFFFFFu,
                  0x000000FFu);
}

}  // namespace

void combineSpecInstruction(uint32_t colour, int icon, const char* key, float xs, float ys) {
    const float s = smaller(xs, ys);
    // The caller's alpha is reused for the white text and the icon, so the whole bar fades
    // together whatever its colour.
    const uint32_t alpha = colour & 0xFFu;
    AtlasTex* ring = economyArt("EnhncComb_instruction_ring.tga");
    const float ringW = ring ? artWidth(ring) * s : 0;
    if (ring) displaySpriteClipped(ring, 60 * xs, 50 * ys - artHeight(ring) * s / 2, 150, s, s, colour);
    AtlasTex* right = economyArt("EnhncComb_instruction_streak_R.tga");
    AtlasTex* left = economyArt("EnhncComb_instruction_streak_L.tga");
    const float rw = right ? artWidth(right) * s : 0, lw = left ? artWidth(left) * s : 0;
    if (right) displaySpriteClipped(right, 130 * xs, 50 * ys - artHeight(right) * s / 2, 150, s, s, colour);
    if (left) displaySpriteClipped(left, 894 * xs - lw, 50 * ys - artHeight(left) * s / 2, 150, s, s, colour);
    if (AtlasTex* mid = economyArt("EnhncComb_instruction_streak_MID.tga")) {
        // The middle streak fills what the two ends leave between 130 and 894. Where the ends
        // already meet or overlap, the width would be zero or negative, so it is left out.
        const float from = 130 * xs + rw, to = 894 * xs - lw;
        if (to > from)
            displaySpriteClipped(mid, from, 50 * ys - artHeight(mid) * s / 2, 150, artStretchX(to - from, mid), s,
                                 colour);
    }
    const char* text = localizedPrintf(key);
    float scale = 1.5f * s;
    const float width = uiTextWidth(kUiFontDefault, scale, text);
    // Text wider than three quarters of the screen is shrunk to fit: at xs 1, a text 960 wide at
    // scale 1.5 is drawn at 1.5 * 768 / 960 = 1.2.
    if (width > 768 * xs && width > 0) scale *= 768 * xs / width;
    uiTextPrint(kUiFontDefault, 512 * xs, 50 * ys, 151, scale, scale, kUiPrintCentre, 0xFFFFFF00u | alpha,
                0xFFFFFF00u | alpha, text);
    if (ring) econSpriteCentred(kIconArt(icon), 60 * xs + ringW / 2, 50 * ys, 160, s, 0xFFFFFF00u | alpha);
}

// Draws a loop round the source of the choice, an arrow to the target and a glow on the ring to be
// filled. Two arrows can be drawn in one frame, so only one call passes animate; otherwise the
// shared phase would run at double speed.
void combineSpecGuideArrow(bool fromPowerRow, float tx, float ty, bool animate, float xs, float ys) {
    CombineState& g = combineState();
    // While the failure flash runs, this return also holds back the booster and catalyst cells,
    // which are drawn at the end of this function.
    if (g.failFlash > 0) return;
    const float s = smaller(xs, ys);
    if (animate) g.phase += 0.075f * float(TIMESTEP);
    const float wave = std::sin(g.phase);
    // The wave adds 0 to 62 to the pulse. Once the pulse has settled at 64, the alpha swings
    // between 64 and 126.
    const uint32_t colour = withAlpha(0x75FF63u, 31 * (wave + 1) + g.pulse);
    const float loopY = fromPowerRow ? 140 : kStripCombine;
    // The strip's loop is centred on 512, since 271.5 is half of its width of 543. The power row's
    // loop has a fixed width of 360 in reference units.
    const float loopX = fromPowerRow ? 350 - 11.2f * s : 512 - 271.5f * s;
    const float loopW = fromPowerRow ? 360 : 543 * s;
    AtlasTex* l = economyArt("EnhncComb_loop_L.tga");
    AtlasTex* r = economyArt("EnhncComb_loop_R.tga");
    const float ls = 0.7f * s;
    const float lw = l ? artWidth(l) * ls : 0, rw = r ? artWidth(r) * ls : 0;
    if (l) displaySpriteClipped(l, loopX * xs, loopY * ys - artHeight(l) * ls / 2, 110, ls, ls, colour);
    if (r) displaySpriteClipped(r, (loopX + loopW) * xs - rw, loopY * ys - artHeight(r) * ls / 2, 110, ls, ls, colour);
    if (AtlasTex* mid = economyArt("EnhncComb_loop_MID.tga")) {
        const float from = loopX * xs + lw, to = (loopX + loopW) * xs - rw;
        if (to > from)
            displaySpriteClipped(mid, from, loopY * ys - artHeight(mid) * ls / 2, 110, artStretchX(to - from, mid), ls,
                                 colour);
    }
    // The arrow from the loop to the target, breathing along its length.
    const float length = std::fabs(ty - loopY) * (1 + 0.1f * wave);
    // The end at the loop stays put and the end at the target moves. From the power row at 140 to
    // 270, the length is 130 plus or minus 13, so the tip moves between 257 and 283. For a target
    // above the loop, the top edge is the end that moves.
    const float top = ty < loopY ? loopY - length : loopY;
    if (AtlasTex* arrow = economyArt("EnhncComb_guide_arrow.tga")) {
        const float w = artWidth(arrow) * 0.56f * s;
        displaySpriteClipped(arrow, tx * xs - w / 2, top * ys, 110, 0.56f * s, artStretchY(length * ys, arrow), colour);
        if (AtlasTex* over = economyArt("EnhncComb_arrow_overlay.tga"))
            displaySpriteClipped(over, tx * xs - w / 2, top * ys, 111, 0.56f * s, artStretchY(length * ys, over),
                                 withAlpha(0xFFFFFFu, 128 * (wave + 1)));
    }
    // The glow shrinks as the arrow brightens: its scale runs from 0.75 at the dimmest point of
    // the wave to 0.55 at the brightest.
    const float glow = (0.65f - 0.1f * wave) * s;
    if (g.state == kCombineChooseFirst)
        sprite("EnhncComb_circular_highlight.tga", kRingX[kRingFirst], kRingY, 110, glow, colour, xs, ys);
    else if (g.state == kCombineChooseSecond)
        sprite("EnhncComb_circular_highlight.tga", kRingX[kRingSecond], kRingY, 110, glow, colour, xs, ys);
    // Tied to the power row's arrow because state 3 draws both arrows; otherwise the cells would
    // be drawn, and their clicks read, twice a frame.
    if (fromPowerRow && g.state == kCombineChooseSecond) drawSalvageCells(econCharacter(), xs, ys);
}

// Draws one ring with its enhancement wherever its flight has got to, and returns 1 when the left
// button goes down on the ring. It changes no choice itself: the caller decides by state what a
// press means, and ignores one on the result ring.
int combineSpecCombineRing(int ring, float x, float xs, float ys) {
    CombineState& g = combineState();
    const Character* c = econCharacter();
    const float s = smaller(xs, ys);
    const CombineMove& m = g.moves[ring];
    Boost* b = ringBoost(c, ring);
    const uint32_t white = withAlpha(0xFFFFFFu, g.fade);
    const bool moving = b && m.progress < 1;
    // The empty ring shows while nothing rests in it, and also stays under the enhancement during
    // the wait and a failure.
    if (!b || moving || g.state == kCombineWaiting || g.state == kCombineFailure) {
        const bool inGame = menuIsCurrent(MENU_GAME);
        if (inGame) {
            sprite("tray_ring_power.tga", x, kRingY, 202, 2 * s, white, xs, ys);
        } else {
            sprite("EnhncTray_Ring.tga", x, kRingY, 202, s, white, xs, ys);
            sprite("EnhncTray_Ring_highlight.tga", x, kRingY, 201, s, white, xs, ys);
        }
        sprite("EnhncTray_RingHole.tga", x, kRingY, 200, s, white, xs, ys);
    }
    if (b) {
        // Progress 0 is the start point and 1 the ring. For ring x 372, a start at 300 with scale
        // 0.5 and progress 0.25, the enhancement is drawn at 372 - 0.75 * 72 = 318 with scale
        // 0.625.
        const float p = m.progress;
        const float px = x + (1 - p) * (m.x - x), py = kRingY + (1 - p) * (m.y - kRingY);
        const float scale = (1 - p) * (m.scale - 1) + 1;
        auto* record = static_cast<uiEnhancement*>(b->pDisplay ? b->pDisplay : uiEnhancementCreateFromBoost(b));
        if (record) {
            uiEnhancementSetColor(record, 0xFFFFFFFFu);
            uiEnhancementDraw(record, px * xs, py * ys, 200, 1.1f * scale * s, 1.1f * scale * s,
                              kToolTipGameMenu, 0, false, false, 0);
        }
    }
    CBox box;
    AtlasTex* ringArt = economyArt("EnhncTray_Ring.tga");
    // The hit box is a square as wide as the ring art, or 36 when the art is absent. It stays on
    // the ring even while the enhancement is in flight.
    const float half = (ringArt ? artWidth(ringArt) : 36) * s / 2;
    BuildCBox(&box, x * xs - half, kRingY * ys - half, 2 * half, 2 * half);
    if (b && mouseCollision(&box)) info_Boost(b->ppowBase, b->iNumCombines, false, b->iLevel);
    return mouseDownHit(&box, kMouseButtonLeft) ? 1 : 0;
}

// Advances the timers before it draws, so the rings, the chance and any guide arrows drawn after
// it use this frame's values. The buttons are handled after the drawing, and the ring presses
// last.
void combineSpecCombineControls(float xs, float ys) {
    CombineState& g = combineState();
    const float s = smaller(xs, ys);
    const float dt = float(TIMESTEP);
    g.countdown -= dt;
    g.failFlash -= dt;
    // For a flash that starts at 90, the pulse climbs by 10 a tick to at most 200 in the first
    // half and falls back towards 0 in the second. After the flash it rises by 5 a tick to its
    // resting value of 64.
    if (g.failFlash > 45) g.pulse = std::min(200.0f, g.pulse + 10 * dt);
    else if (g.failFlash > 0 && g.failFlash < 45) g.pulse = std::max(0.0f, g.pulse - 10 * dt);
    else if (g.failFlash <= 0) {
        g.failFlash = 0;
        g.pulse = std::min(64.0f, g.pulse + 5 * dt);
    }
    const uint32_t white = withAlpha(0xFFFFFFu, g.fade);
    sprite("EnhncComb_plus.tga", 442, kRingY, 150, s, white, xs, ys);
    // The 10 is in screen pixels: dividing by xs cancels the multiplication inside sprite, so the
    // sign lies 10 pixels left of 596 at any width.
    sprite("EnhncComb_equals.tga", 596 - 10 / xs, kRingY, 150, s, white, xs, ys);
    const int pressedFirst = combineSpecCombineRing(kRingFirst, kRingX[kRingFirst], xs, ys);
    const int pressedSecond = combineSpecCombineRing(kRingSecond, kRingX[kRingSecond], xs, ys);
    combineSpecCombineRing(kRingResult, kRingX[kRingResult], xs, ys);
    AtlasTex* result = sprite("EnhncComb_result_ring.tga", kRingX[kRingResult], kRingY, 140, s, 0x22FF2288u, xs, ys);
    // The art's height in pixels is divided by ys to bring it back to reference units, the same
    // units as kRingY in the band below. The band runs from -50 to 1074, past both screen edges.
    const float rh = (result ? artHeight(result) : 60) * s / ys;
    static const uint32_t kRow[3][2] = {{0x4488FF44u, 0x4488FF22u}, {0xFFFFFF44u, 0xFF000022u},
                                        {0x33228844u, 0x11115522u}};
    const int k = std::clamp(econSkin(), 0, 2);
    drawBlueFrame(10, -50, kRingY - rh / 2 - 4, 101, 1124, rh + 8, kRow[k][0], kRow[k][1]);

    // Becomes true only when both parts are chosen, no flash is running, the countdown has ended
    // and no request has been sent. The player thus sees the real chance before Combine can be
    // pressed.
    bool combineOn = false;
    if (g.failFlash > 0) {
        sprite("EnhncComb_circular_highlight.tga", kRingX[kRingResult], kRingY, 110, s,
               withAlpha(0xFF0000u, g.pulse), xs, ys);
    } else {
        printCentred(localizedPrintf("ChanceOfSuccess"), kRingX[kRingResult], 250, 160, s, 0xFFFFFFFFu, 0xFFFFFFFFu,
                     xs, ys);
        char text[16];
        if (g.first && (g.second || g.booster)) {
            if (g.countdown > 0) {
                g.shownRandom = 10 + randInt(90);
                std::snprintf(text, sizeof text, "%2.0f%%", double(g.shownRandom));
                // The number grows as the countdown runs: at 30 the factor is 1, at 15 it is 1.5
                // and at 0 it is 2, which is the size of the final chance, so there is no jump at
                // the end.
                printCentred(text, kRingX[kRingResult], 384, 160, s * ((30 - g.countdown) / 30 + 1), 0xFFFFFFFFu,
                             0xFFFFFFFFu, xs, ys);
            } else {
                // The chance is a fraction and is rounded to a whole percent, so 0.873 shows as
                // 87%.
                std::snprintf(text, sizeof text, "%2.0f%%", double(combineChance() * 100));
                printCentred(text, kRingX[kRingResult], 384, 160, 2 * s, 0xFFFFFFFFu, 0xFFFFFFFFu, xs, ys);
                combineOn = g.state < kCombineWaiting;
            }
        }
    }
    const int flags = combineOn && combineCanSubmit() ? 0 : kStdButtonDisabled;
    if (drawStdButton(850, kRingY, 150, 100, 40, 0x00FF00FFu, "CombineString", 1.5f * s, flags) == kStdButtonClicked)
        combineSubmit(econCharacter());
    const bool resetOn = g.first || (g.second && !g.booster);
    if (drawStdButton(219, kRingY, 150, 100, 40, 0xFFFF00FFu, "ResetString", s, resetOn ? 0 : kStdButtonDisabled) ==
        kStdButtonClicked) {
        for (int ring : {kRingFirst, kRingSecond, kMoveBooster}) combineSendBack(ring);
        econPlayInterfaceSound("Minus");
    }
    // The first enhancement can leave only while nothing has been paired with it. In state 3, the
    // second or the booster must be sent back before it.
    if (pressedFirst && (g.state == kCombineChooseFirst || (g.state == kCombineChooseSecond && !g.second && !g.booster)))
        combineSendBack(kRingFirst);
    // The second ring takes either an enhancement or a booster, so a press on it sends both back.
    if (pressedSecond && g.state == kCombineChooseSecond) {
        combineSendBack(kRingSecond);
        combineSendBack(kMoveBooster);
    }
    // The booster flies in at half the enhancements' speed, towards the second ring.
    if (g.booster) {
        const CombineMove& m = g.moves[kMoveBooster];
        const float p = m.progress;
        const float px = kRingX[kRingSecond] + (1 - p) * (m.x - kRingX[kRingSecond]);
        const float py = kRingY + (1 - p) * (m.y - kRingY);
        // Drawn at depth 1500, above the salvage cells at 1000, so the icon is not hidden as it
        // leaves its cell.
        sprite(g.booster->pchIcon, px, py, 1500, ((1 - p) * (m.scale - 1) + 1) * s, 0xFFFFFFFFu, xs, ys);
    }
}

// Runs one frame: fade, flights, the chosen power's row, the state check, then the drawing for
// that state. The flights come before the check because a finished return can alter what is
// chosen.
void combineSpecCombinePanel(float xs, float ys) {
    CombineState& g = combineState();
    combineStepFade(float(TIMESTEP));
    stretchArt("white", 0, 0, 100, 1024, 768, withAlpha(0x000000u, g.fade), xs, ys);
    Character* c = econCharacter();
    Power* power = combineChosenPower(c);
    // The fade and the dark screen come before this test, so they go on when there is no chosen
    // power to draw.
    if (!g.power || !power) return;
    combineStepMoves(float(TIMESTEP));
    if (g.fade != 0) {
        // A fade of 240 is the full way from the row's old place to 300, 140 at scale 1.5. At a
        // fade of 120, a row that began at x 100 is drawn at 200 with scale 1.25.
        const float k = g.fade / 240;
        combineSpecPowerRow(c, power, (1 - k) * (g.rowX - 300) + 300, (1 - k) * (g.rowY - 140) + 140, 120,
                            1 + 0.5f * k, true, 1, xs, ys);
    }
    const uint32_t alpha = uint32_t(std::clamp(g.fade, 0.0f, 255.0f));
    // Must come before the branches below, so that the instruction and the controls match the
    // state as it stands after this frame's flights.
    combineEvaluate(c);
    // States 4 to 9 all show the progress text and draw no guide arrows, since there is nothing
    // left to choose.
    if (g.state >= kCombineWaiting) {
        combineSpecInstruction((kGreen << 8) | alpha, kInstructionWait, "CombiningInProgress", xs, ys);
        combineSpecCombineControls(xs, ys);
    } else if (g.state == kCombineNothing) {
        combineSpecInstruction((0xFF0000u << 8) | alpha, kInstructionCross, "CantDoAnything", xs, ys);
    } else if (g.state == kCombineChooseSecond) {
        combineSpecCombineControls(xs, ys);
        combineSpecGuideArrow(false, 512, 355, true, xs, ys);
        combineSpecGuideArrow(true, 512, 270, false, xs, ys);
        combineSpecInstruction((kGreen << 8) | alpha, kInstructionTwo, "ChooseSecond", xs, ys);
    } else {
        combineSpecCombineControls(xs, ys);
        // A first enhancement held while the state is still 2 brings up the warning text in place
        // of the plain request to choose one.
        if (g.first) combineSpecInstruction((0xFFFF00u << 8) | alpha, kInstructionExclamation, "ChooseBetter", xs, ys);
        else combineSpecInstruction((kGreen << 8) | alpha, kInstructionOne, "ChooseFirst", xs, ys);
        combineSpecGuideArrow(true, kRingX[kRingFirst], 270, true, xs, ys);
    }
}
