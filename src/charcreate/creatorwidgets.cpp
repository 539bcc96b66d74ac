// The new creator's controls: every one draws its layers, follows the mouse with its fade and
// answers what was done to it this frame.
#include "charcreate/creatorwidgets.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/mainloop.h"
#include "charcreate/creation.h"
#include "charcreate/spritehelpers.h"
#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// One tooltip record is shared by the controls here. tipShown records that a control set it since
// the last creationToolTipExpire, which uses the flag to decide whether the tooltip stays.
struct WidgetState {
    ToolTip tip{};
    bool tipShown = false;
};
WidgetState g;

bool leftHeld() { return mouseIsDown(kMouseButtonLeft); }

// Colours hold red, green and blue in the top 24 bits and alpha in the low byte. The old alpha is
// replaced, not multiplied in. The clamp must come before the cast, since converting a negative
// float to unsigned is undefined; fractions are cut off, so 229.5 gives 229.
uint32_t alphaOf(uint32_t rgb, float alpha) { return (rgb & 0xFFFFFF00u) | uint32_t(std::clamp(alpha, 0.0f, 255.0f)); }

// A null entry or name gives an empty string, so the draw functions can print the result without a
// check of their own.
const char* label(const SelectionEntry* e) {
    if (!e || !e->name) return "";
    return (e->labelFlags & kLabelAsGiven) ? e->name : localizedPrintf(e->name);
}

// The name is a printf pattern with one %d for the layer: "arrowtab_tip_%d" with layer 2 asks for
// "arrowtab_tip_2".
AtlasTex* art(const char* name, int layer) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, name, layer);
    return uiArt(buffer);
}

// The box of a control whose centre is (x, y) in screen pixels.
CBox boxAround(float x, float y, float w, float h) {
    // Takes a width and height already multiplied by the screen scale; a centre of 400 and a width
    // of 100 put the left edge at 350.
    CBox box;
    cornerBoxFromScreen(&box, x - w / 2, y - h / 2, w, h);
    return box;
}

// A hovered control that takes input: held shrinks it by a further 5%, a click plays the select sound.
int hoverPress(const CBox& box, float* scale) {
    // The caller must already know that the mouse is over the box. The click test comes last so
    // that a click wins over a held button in the same frame. Only the drawing scale shrinks; the
    // box was built before and keeps its size under the mouse.
    int result = kCreatorHover;
    if (leftHeld()) {
        *scale *= 0.95f;
        result = kCreatorHeld;
    }
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        creatorPlaySound("N_Select");
        result = kCreatorClicked;
    }
    return result;
}

// The hover fade of the arrow tab and the circular button: snapped, or grown with a pop.
void popFadeIn(float* fade, bool snap) {
    // Snapping returns before the sound test, so a snapped control makes no pop.
    if (snap) {
        *fade = 1;
        return;
    }
    // The comparison with exactly 0 works because the fade-out clamps to 0. A mouse that leaves
    // and returns before the fade has run out does not pop again.
    if (*fade == 0) creatorPlaySound("N_PopHover");
    *fade = std::min(1.0f, *fade + 0.5f * TIMESTEP);
}

// An empty key leaves the shared tooltip alone, so it can still expire at the end of the frame.
void tooltipFor(const CBox& box, const char* key) {
    if (key && *key) setCreationToolTip(&box, key);
}

}  // namespace

// The short control sounds share the interface owner; the origin tab's zoom sound uses
// kCreationSoundLoopOwner instead.
void creatorPlaySound(const char* name) {
    VTR_CALL_HOOK(uiSoundHooks(), playSpatial, name, kSoundOwnerInterface);
}

void creatorPlayOn(const char* name, int channel) {
    VTR_CALL_HOOK(uiSoundHooks(), play, name, channel);
}

void creatorSilenceChannel(int channel) {
    VTR_CALL_HOOK(uiSoundHooks(), silence, channel);
}

// The sounds are tested before the fade moves, and the clamps make the tests against exactly 0 and
// 1 reliable. With a TIMESTEP of 1 the fade goes 0, 0.5, 1: entering sounds on the first step, and
// leaving sounds only if 1 had been reached, so a quick brush across a control has no exit sound.
void creatorFade(float* fade, bool in, bool sounds) {
    if (in) {
        if (sounds && *fade == 0) creatorPlaySound("N_MouseEnter");
        *fade = std::min(1.0f, *fade + 0.5f * TIMESTEP);
    } else {
        if (sounds && *fade == 1) creatorPlaySound("N_MouseExit");
        *fade = std::max(0.0f, *fade - 0.5f * TIMESTEP);
    }
}

void creatorScreenScale(float* sx, float* sy) {
    *sx = *sy = 1;
    // The pair is already (1, 1) here, so the early return leaves usable values. In the two pixel
    // modes applyScaleMode adjusts the pair that calcScreenScale has just written, so the two
    // calls must keep this order.
    const int mode = getSpritePositionMode();
    if (mode != kPosModePixels && mode != kPosModePixelPos) return;
    calcScreenScale(sx, sy);
    applyScaleMode(sx, sy);
}

// ---- Step tab

int drawCreationStepTab(CreationStep* row, float x, const StepTabLook& look) {
    AtlasTex* body = uiArt("toptab_0");
    AtlasTex* t1 = uiArt("toptab_1");
    AtlasTex* t2 = uiArt("toptab_2");
    AtlasTex* t3 = uiArt("toptab_3");
    // The pictures are looked up on first use and kept in the row. Changing a row's icon name
    // later has no effect unless its texture pointer is cleared too.
    if (!row->iconTex && row->icon) row->iconTex = uiArt(row->icon);
    if (!row->iconCurrentTex && row->iconCurrent) row->iconCurrentTex = uiArt(row->iconCurrent);
    if (!row->iconExtraTex && row->iconExtra) row->iconExtraTex = uiArt(row->iconExtra);
    const float h = artHeight(body);
    // Centre, icon and label are three separate points at heights 40, 35 and 40 + h / 2.
    // scaleToScreen rewrites both coordinates, so each point needs its own copy of x.
    float px = x, py = 40, iconY = 35, labelY = 40 + h / 2;
    scaleToScreen(&px, &py, true);
    float ix = x;
    scaleToScreen(&ix, &iconY, true);
    float lx = x;
    scaleToScreen(&lx, &labelY, true);
    // The box is built straight in reference units, 122 wide, and does not follow the hover
    // growth.
    const CBox box = {x - 61, 40 - h / 2, x + 61, 40 + h / 2};
    const bool hovered = mouseCollision(&box);
    const bool lit = look.current || look.redirectTarget;
    // A current or redirect target tab counts as hovered, which keeps it bright and large, and it
    // makes no hover sounds. This runs for disabled tabs as well.
    creatorFade(&row->hover, hovered || lit, !lit);
    const float zBase = look.current ? 5005.0f : 5000.0f;
    uint32_t c0, c1 = 0xFBCF31FFu, c2, c3, text;
    float scale = 1;
    // The two upper layers and their alpha are zero, so a disabled tab shows just its dark body
    // and the gold layer, at normal size.
    if (look.disabled) {
        c0 = 0x222222FFu;
        c2 = c3 = 0;
        text = 0xAAAAAA32u;
    } else {
        const float a = 127 * row->hover + 128;
        scale = 1 + 0.2f * row->hover;
        if (hovered && leftHeld()) scale *= 0.95f;
        if (look.current) {
            c0 = alphaOf(0x711016FFu, a);
            c3 = alphaOf(0x9D585CFFu, a);
            c2 = alphaOf(0xEE5C35FFu, a);
        } else if (look.flashing) {
            // The cosine term swings between 0 and 1: phase 0 gives the full alpha a, and a phase
            // of about 0.105 gives 0. The dark body keeps alpha a, so the tab stays visible while
            // its upper layers pulse.
            const float b = 0.5f * (std::cos(-30 * look.phase) + 1) * a;
            c0 = alphaOf(0x711016FFu, a);
            c3 = alphaOf(0x9D585CFFu, b);
            c2 = alphaOf(0xEE5C35FFu, b);
        } else {
            // Palette order and art order differ: entry 1 (light) tints toptab_3 and entry 2
            // (middle) tints toptab_2, while toptab_1 stays gold.
            c0 = alphaOf(creatorIdlePalette[0], a);
            c3 = alphaOf(creatorIdlePalette[1], a);
            c2 = alphaOf(creatorIdlePalette[2], a);
        }
        text = alphaOf(kWhite, 205 * row->hover + 50);
    }
    // Adding the scale lifts an enlarged tab over its neighbours: an idle tab lies at 5001, a
    // fully hovered one at 5001.2 and the current one at 5006.2.
    const float z = zBase + scale;
    displaySpriteAnchored(c0, body, px, py, z, scale, scale, kAnchorCentre, kAnchorCentre);
    displaySpriteAnchored(c1, t1, px, py, z, scale, scale, kAnchorCentre, kAnchorCentre);
    displaySpriteAnchored(c3, t3, px, py, z, scale, scale, kAnchorCentre, kAnchorCentre);
    displaySpriteAnchored(c2, t2, px, py, z, scale, scale, kAnchorCentre, kAnchorCentre);
    if (row->iconTex) displaySpriteAnchored(kWhite, row->iconTex, ix, iconY, z, scale, scale, kAnchorCentre, kAnchorCentre);
    if (look.current && row->iconCurrentTex)
        displaySpriteAnchored(kWhite, row->iconCurrentTex, ix, iconY, z, scale, scale, kAnchorCentre, kAnchorCentre);
    uiTextPrint(kUiFontSans12, lx, labelY, zBase, 1, 1, 0, text, text, row->label ? localizedPrintf(row->label) : "");
    // Returning before the click test is what keeps a disabled tab from ever answering
    // kCreatorClicked. For enabled tabs the click is reported without a select sound, unlike in
    // the other controls here.
    if (look.disabled) return hovered ? kCreatorHover : kCreatorNothing;
    if (mouseClickHit(&box, kMouseButtonLeft)) return kCreatorClicked;
    return hovered ? kCreatorHover : kCreatorNothing;
}

// ---- Arrow tab

int drawArrowTab(SelectionEntry* e, float x, float y, float z, float width, float scale, uint32_t colour, int flags) {
    float sx, sy;
    creatorScreenScale(&sx, &sy);
    const bool disabled = flags & kArrowDisabled;
    const char* leftName;
    const char* midName;
    const char* rightName;
    int mirror = 0;
    // The right arrow uses the left arrow's art with tip and end swapped and every piece mirrored.
    // If both direction flags are set, left wins.
    if (flags & kArrowLeft) {
        leftName = "arrowtab_tip_%d", midName = "arrowtab_mid_%d", rightName = "arrowtab_end_%d";
    } else if (flags & kArrowRight) {
        leftName = "arrowtab_end_%d", midName = "arrowtab_mid_%d", rightName = "arrowtab_tip_%d";
        mirror = kMirrorX;
    } else {
        leftName = "roundlongtab_tip_%d", midName = "roundlongtab_mid_%d", rightName = "roundlongtab_end_%d";
    }
    // The order of the tests matters: disabled overrides everything, and a directional tab ignores
    // `colour`. For the round tab a colour of 0 means the idle palette, and another value tints
    // the bottom layer under two translucent white ones.
    uint32_t layers[3];
    if (disabled) {
        layers[0] = 0x666666FFu, layers[1] = layers[2] = 0xFFFFFF66u;
    } else if (flags & (kArrowLeft | kArrowRight)) {
        layers[0] = 0x073D6CFFu, layers[1] = 0x93B1CBFFu, layers[2] = 0xFBCF31FFu;
    } else if (colour) {
        layers[0] = colour, layers[1] = layers[2] = 0xFFFFFF66u;
    } else {
        std::copy(creatorIdlePalette, creatorIdlePalette + 3, layers);
    }
    AtlasTex* tip0 = art(leftName, 0);
    // The box uses the scale before the hover growth, so the hit area stays the same and the
    // control does not flicker when the mouse rests on its edge.
    const CBox box = boxAround(x, y, width * scale * sx, artHeight(tip0) * scale * sy);
    const bool hovered = mouseCollision(&box);
    int result = kCreatorNothing;
    if (hovered) {
        // The fade changes no colour in this control; it decides when the pop may sound again. A
        // disabled tab still fades and shows its tooltip, but it does not grow and answers
        // kCreatorNothing.
        popFadeIn(&e->fade, flags & kArrowSnapFade);
        if (!disabled) {
            // Growth and press multiply: a held tab is drawn at 1.05 * 0.95 = 0.9975 of its size,
            // so pressing looks like a return to rest.
            scale *= 1.05f;
            result = hoverPress(box, &scale);
        }
        tooltipFor(box, e->help);
    } else {
        e->fade = (flags & kArrowSnapFade) ? 0 : std::max(0.0f, e->fade - 0.5f * TIMESTEP);
    }
    const int layerCount = (flags & kArrowTwoLayers) ? 2 : 3;
    for (int i = 0; i < layerCount; ++i) {
        AtlasTex* l = art(leftName, i);
        AtlasTex* m = art(midName, i);
        AtlasTex* r = art(rightName, i);
        // The middle fills what the end pieces leave, and drops to 0 when the tab is narrower than
        // both. Its width is kept without the screen scale for artStretchX, while `half` is in
        // screen pixels: width 200 with ends of 30 and 40 at scale 1 gives 130, and sx 1.5 makes
        // `half` 97.5.
        const float midW = std::max(0.0f, (width - artWidth(l) - artWidth(r)) * scale);
        const float half = midW * sx / 2;
        displaySpriteMirrorFlags(mirror, layers[i], kAnchorCentre, kAnchorCentre, m, x, y, z, artStretchX(midW, m),
                                 scale);
        // The left piece is anchored at its end and the right one at its start, so both meet the
        // edges of the middle without a gap.
        displaySpriteMirrorFlags(mirror, layers[i], kAnchorCentre, kAnchorEnd, l, x - half, y, z, scale, scale);
        displaySpriteMirrorFlags(mirror, layers[i], kAnchorCentre, kAnchorStart, r, x + half, y, z, scale, scale);
    }
    uiTextPrint(kUiFontSans12, x, y, z + 1, scale, scale, kUiPrintCentre, kWhite, kWhite, label(e));
    return result;
}

// ---- Selection tab

int drawSelectionTab(SelectionEntry* e, bool selected, float x, float y, float z, float width, float hs, int flags,
                     float alpha, int anchor) {
    float sx, sy;
    creatorScreenScale(&sx, &sy);
    // These shapes treat x as their centre whatever the anchor says. Otherwise anchor 1 means the
    // centre and 2 the right edge: width 200 at sx 1.5 moves x = 600 to 450 or 300.
    const bool centredTab = flags & (kSelCentre1 | kSelTipsBoth | kSelSmallRound);
    if (centredTab) x -= width * sx / 2;
    else if (anchor == 1) x -= width * sx / 2;
    else if (anchor == 2) x -= width * sx;
    const bool small = flags & kSelSmallRound;
    AtlasTex* mid0 = uiArt(small ? "selectiontabround_small_mid_0" : "selectiontabsharp_mid");
    const float left = (flags & kSelRightEnd) ? x - width * sx : x;
    CBox box;
    // The hit box is 8 art units lower than the middle piece before scaling: a piece 48 high with
    // sy 2 and hs 0.5 gives 40 pixels.
    const float boxH = (artHeight(mid0) - 8) * sy * hs;
    cornerBoxFromScreen(&box, left, y - boxH / 2, width * sx, boxH);
    const bool hovered = mouseCollision(&box);
    const bool displayOnly = flags & kSelDisplayOnly;
    int result = hovered ? kCreatorHover : kCreatorNothing;
    // The double click is tested first, so that a plain click cannot hide it. Disabled and
    // display-only tabs still report hover, but neither test runs for them.
    if (hovered && !displayOnly && !(flags & kSelDisabled)) {
        if (mouseDoubleClickHit(&box)) {
            creatorPlaySound("N_Select");
            result = kCreatorDoubleClicked;
        } else if (mouseClickHit(&box, kMouseButtonLeft)) {
            creatorPlaySound("N_Select");
            result = kCreatorClicked;
        }
    }
    // A display-only tab leaves the entry's fade untouched and is drawn as if it were 0.
    if (!displayOnly) {
        const bool in = selected || hovered;
        if (flags & kSelSnapFade) e->fade = in ? 1.0f : 0.0f;
        else creatorFade(&e->fade, in, !selected);
    }
    const float fade = displayOnly ? 0 : e->fade;
    // The tab is drawn at 90% size at rest and reaches full size when selected or hovered. The hit
    // box above uses the full width at all times.
    float t = 0.9f + 0.1f * fade;
    if (hovered && leftHeld() && !displayOnly) t *= 0.98f;
    // kSelFullFade raises the opacity only; the size still follows the real fade. With alpha 1 the
    // layers run from 100 to 204, the label from 100 to 255 and the shadow from 50 to 145.
    const float f = (flags & kSelFullFade) ? 1 : fade;
    const float layerA = (104 * f + 100) * alpha, frameA = 201 * alpha, labelA = (155 * f + 100) * alpha,
                shadowA = (95 * f + 50) * alpha;
    uint32_t layers[3];
    if (flags & kSelDisabled) layers[0] = 0x444444FFu, layers[1] = layers[2] = 0;
    else if (flags & kSelPlain) layers[0] = 0x046ECAFFu, layers[1] = layers[2] = 0;
    else std::copy(selected ? creatorSelectedPalette : creatorIdlePalette, (selected ? creatorSelectedPalette : creatorIdlePalette) + 3, layers);
    // A colour of 0 marks a layer that is not drawn. It must be skipped here, because alphaOf
    // would turn it into a translucent black that the draw loop no longer skips.
    for (uint32_t& l : layers)
        if (l) l = alphaOf(l, layerA);
    // Shape: the end pieces of each side (null: a soft edge) and the middle layers.
    const char* tips = nullptr;
    // The first matching flag decides the shape. With none of them both names stay null and the
    // middle piece covers the whole width; kSelSoftLeft leaves out just the left piece.
    const char* ends = nullptr;
    bool mirrorRight = false;
    if (flags & kSelSoftLeft) ends = "selectiontabsharp_end%s";
    else if (flags & kSelRightEnd) tips = "selectiontabsharp_tip%s", ends = "selectiontabsharp_end%s";
    else if (flags & kSelTipLeft) tips = "selectiontabsharp_tip%s", ends = "selectiontabsharp_end%s";
    else if (flags & kSelTipsBoth) tips = ends = "selectiontabsharp_tip%s", mirrorRight = true;
    else if (small) tips = "selectiontabround_small_tip_%s", ends = "selectiontabround_small_end_%s";
    // The two art families number their layers differently: the second layer is
    // "selectiontabsharp_mid_2" in one and "selectiontabround_small_mid_1" in the other.
    const char* suffixes[3] = {"", "_2", "_3"};
    const char* smallSuffixes[3] = {"0", "1", "2"};
    const float drawnW = width * t * sx;
    for (int i = 0; i < 3; ++i) {
        if (!layers[i]) continue;
        const char* suffix = small ? smallSuffixes[i] : suffixes[i];
        char name[96];
        std::snprintf(name, sizeof name, small ? "selectiontabround_small_mid_%s" : "selectiontabsharp_mid%s", suffix);
        AtlasTex* mid = uiArt(name);
        float lw = 0, rw = 0;
        AtlasTex* tl = nullptr;
        AtlasTex* tr = nullptr;
        if (tips) {
            std::snprintf(name, sizeof name, tips, suffix);
            tl = uiArt(name);
            lw = artWidth(tl) * t * hs;
        }
        if (ends) {
            std::snprintf(name, sizeof name, ends, suffix);
            tr = uiArt(name);
            rw = artWidth(tr) * t * hs;
        }
        // Positions are screen pixels, but artStretchX gets a width without the screen scale,
        // hence the division by sx. Width 300 at sx 2 with ends of 40 each and t 1 leaves 600 -
        // 160 = 440 pixels, passed on as 220.
        const float ml = left + lw * sx, mw = std::max(0.0f, drawnW - (lw + rw) * sx);
        displaySpriteAnchored(layers[i], mid, ml, y, z, artStretchX(mw / sx, mid), t * hs, kAnchorStart, kAnchorCentre);
        if (tl) displaySpriteAnchored(layers[i], tl, left, y, z, t * hs, t * hs, kAnchorStart, kAnchorCentre);
        if (tr)
            displaySpriteMirrorFlags(mirrorRight ? kMirrorX : 0, layers[i], kAnchorCentre, kAnchorStart, tr, ml + mw, y,
                                     z, t * hs, t * hs);
    }
    // The frame line in two halves, bright at the middle and clear at the ends.
    AtlasTex* frame = uiArt(small ? "selectiontabround_small_frame_mid_0"
                                  : (tips || ends) ? "selectiontabsharp_frame_mid" : "selectiontabround_frame_mid");
    // The clear colour keeps the gold and drops only the alpha, so the gradient fades out without
    // turning dark.
    const uint32_t frameColour = alphaOf(kCreatorFrameColour, frameA), clear = kCreatorFrameColour & 0xFFFFFF00u;
    const float halfW = drawnW / 2;
    displaySpriteCorners(frame, left, y, z, artStretchX(halfW / sx, frame), t * hs, clear, frameColour, frameColour,
                         clear, kAnchorStart, kAnchorCentre);
    displaySpriteCorners(frame, left + halfW, y, z, artStretchX(halfW / sx, frame), t * hs, frameColour, clear, clear,
                         frameColour, kAnchorStart, kAnchorCentre);
    // The sweep of a selected tab.
    if (selected && (flags & kSelSweep)) {
        // The sweep runs while `flash` climbs from 0 to 1, then rests until it passes 5 and starts
        // again: about 10 time units of motion and 40 of pause. The count stands still while the
        // tab is not selected.
        e->flash += 0.1f * TIMESTEP;
        if (e->flash <= 1) {
            // The highlight's centre starts 75 pixels inside the left edge and stops 75 before the
            // right one: on a tab 400 pixels wide it runs from 75 to 325.
            const float p = 75 + e->flash * (width * sx - 150);
            // Full brightness holds up to 300 pixels and then falls over the next 100, so 350
            // gives 127.5. Beyond 400 the value turns negative, and the clamp in alphaOf makes
            // that 0.
            const float peak = p < 30 ? p / 30 * 255 : p <= 300 ? 255 : (100 - (p - 300)) / 100 * 255;
            const uint32_t lit = alphaOf(kCreatorFrameColour, peak * alpha), none = kCreatorFrameColour & 0xFFFFFF00u;
            const float spread = 20 * t * hs;
            AtlasTex* white = uiArtWhite();
            const float hgt = artHeight(mid0) * t * hs;
            displaySpriteCorners(white, left + p - spread, y, z + 1, artStretchX(spread, white), artStretchY(hgt, white),
                                 none, lit, lit, none, kAnchorStart, kAnchorCentre);
            displaySpriteCorners(white, left + p, y, z + 1, artStretchX(spread, white), artStretchY(hgt, white), lit,
                                 none, none, lit, kAnchorStart, kAnchorCentre);
        }
        if (e->flash > 5) e->flash = 0;
    }
    // Icons.
    const uint32_t iconColour = alphaOf(kWhite, 255 * alpha);
    // The icon's centre lies 40 units in from the left, or from the right for kSelRightEnd. The
    // formulas below work out to 25 units inside the drawn left edge for a tab with two tips and
    // 17.5 for the small round one.
    float iconX = left + 40 * t * hs * sx, iconScale = t;
    if (flags & kSelRightEnd) iconX = x - 40 * t * hs * sx;
    else if (flags & kSelTipsBoth) iconX = left + drawnW / 2 - (width - 50) * t * sx / 2;
    else if (small) iconX = left + drawnW / 2 - (width - 35) * t * sx / 2, iconScale *= 0.7f;
    // Picture 1 is an extra layer for the selected state, drawn before picture 0 and not in its
    // place.
    if (selected && e->textures[1])
        displaySpriteAnchored(iconColour, e->textures[1], iconX, y, z, iconScale, iconScale, kAnchorCentre, kAnchorCentre);
    if (e->textures[0])
        displaySpriteAnchored(iconColour, e->textures[0], iconX, y, z, iconScale, iconScale, kAnchorCentre, kAnchorCentre);
    // Label with its shadow.
    const int font = (flags & kSelSansLabel) ? kUiFontSans18 : kUiFontTitle18;
    float ts = hs * t;
    if (flags & kSelSmallLabel) ts *= 0.85f;
    const uint32_t labelColour = alphaOf((selected && (flags & kSelGoldLabel)) ? kCreatorFrameColour : kWhite, labelA);
    const uint32_t shadow = alphaOf(0x000000FFu, shadowA);
    const char* text = label(e);
    // The test is for no flags at all, so even an unrelated flag changes the layout: a tab with
    // just kSelSweep gets a label starting 80 units from the left instead of a centred one.
    const bool centreLabel = flags == 0 || (flags & (kSelCentre1 | kSelTipsBoth | kSelSmallRound));
    float lx;
    int printFlags;
    if (centreLabel) {
        lx = left + drawnW / 2;
        printFlags = kUiPrintCentre;
    } else if (flags & kSelRightEnd) {
        // The text is measured so that its end, not its start, lies 80 units left of the right
        // edge.
        lx = x - 80 * sx - uiTextWidth(font, ts, text);
        printFlags = kUiPrintCentreY;
    } else {
        // 80 units leave room for the icon; a soft-edged tab without a picture starts its label at
        // 40.
        lx = left + (((flags & kSelSoftLeft) && !e->textures[0]) ? 40 : 80) * sx;
        printFlags = kUiPrintCentreY;
    }
    uiTextPrint(font, lx + 2, y + 2, z + 1, ts, ts, printFlags, shadow, shadow, text);
    uiTextPrint(font, lx, y, z + 2, ts, ts, printFlags, labelColour, labelColour, text);
    return result;
}

// ---- Origin selection tab

int drawOriginSelectTab(SelectionEntry* e, float x, float y, bool selected, int flags, float alpha) {
    float sx, sy;
    creatorScreenScale(&sx, &sy);
    const bool displayOnly = flags & kOriginDisplayOnly;
    AtlasTex* mid0 = uiArt("originselecttab_base_mid_0");
    // The fade used here is the one left by the previous frame, as it is updated further down.
    // Unlike in the selection tab, the hit box follows this size.
    float t = displayOnly ? 0.9f : 0.9f + 0.1f * e->fade;
    const CBox box = boxAround(x, y, 400 * t * sx, artHeight(mid0) * t * sy);
    const bool hovered = mouseCollision(&box);
    int result = kCreatorNothing;
    // At rest the opacity follows the selection fade, while hovering jumps straight to the full
    // value, 204 at alpha 1. The constant 100 is not multiplied by alpha.
    float layerA = 104 * alpha * e->fade + 100;
    if (hovered) {
        result = kCreatorHover;
        layerA = 104 * alpha + 100;
    }
    if (!displayOnly) {
        if (hovered && mouseClickHit(&box, kMouseButtonLeft)) {
            creatorPlaySound("N_Select");
            result = kCreatorClicked;
        }
        if (hovered && leftHeld()) t *= 0.98f;
        // Here the fade follows the selection alone, not the mouse. The zoom sound starts when a
        // selected tab still has a fade of exactly 0; the fade rises right after, so the sound is
        // not started again until the tab has faded out fully.
        if (selected) {
            if (e->fade == 0 && VTR_HOOK_INSTALLED(uiSoundHooks(), playSpatial))
                uiSoundHooks().playSpatial("N_GenderZoom", kCreationSoundLoopOwner);
            e->fade = std::min(1.0f, e->fade + 0.5f * TIMESTEP);
        } else {
            e->fade = std::max(0.0f, e->fade - 0.5f * TIMESTEP);
        }
    }
    uint32_t layers[3];
    uint32_t frameRgb = kCreatorFrameColour;
    if (flags & kOriginDisabled) layers[0] = 0x222222FFu, layers[1] = 0x666666FFu, layers[2] = 0x444444FFu, frameRgb = 0x444444FFu;
    else std::copy(selected ? creatorSelectedPalette : creatorIdlePalette, (selected ? creatorSelectedPalette : creatorIdlePalette) + 3, layers);
    for (uint32_t& l : layers) l = alphaOf(l, layerA);
    const float leftX = x - 200 * t * sx;
    for (int i = 0; i < 3; ++i) {
        AtlasTex* tip = art("originselecttab_base_tip_%d", i);
        AtlasTex* mid = art("originselecttab_base_mid_%d", i);
        AtlasTex* end = art("originselecttab_base_end_%d", i);
        // The tab is 400 units wide in total: with ends of 60 each and t 0.9 the middle is 280 *
        // 0.9 = 252 units.
        const float midW = std::max(0.0f, (400 - artWidth(tip) - artWidth(end)) * t);
        displaySpriteAnchored(layers[i], tip, leftX, y, 5, t, t, kAnchorStart, kAnchorCentre);
        const float mx = leftX + artWidth(tip) * t * sx;
        displaySpriteAnchored(layers[i], mid, mx, y, 5, artStretchX(midW, mid), t, kAnchorStart, kAnchorCentre);
        displaySpriteAnchored(layers[i], end, mx + midW * sx, y, 5, t, t, kAnchorStart, kAnchorCentre);
    }
    AtlasTex* frame = uiArt("originselecttab_frame_mid_0");
    const uint32_t lit = alphaOf(frameRgb, 255 * alpha), clear = frameRgb & 0xFFFFFF00u;
    const float half = 200 * t;
    displaySpriteCorners(frame, x - half * sx, y, 5, artStretchX(half, frame), t, clear, lit, lit, clear, kAnchorStart,
                         kAnchorCentre);
    displaySpriteCorners(frame, x, y, 5, artStretchX(half, frame), t, lit, clear, clear, lit, kAnchorStart,
                         kAnchorCentre);
    const uint32_t iconColour = alphaOf(kWhite, 255 * alpha);
    if (selected && e->textures[1])
        displaySpriteAnchored(iconColour, e->textures[1], x, y, 5, t, t, kAnchorCentre, kAnchorCentre);
    if (e->textures[0]) displaySpriteAnchored(iconColour, e->textures[0], x, y, 5, t, t, kAnchorCentre, kAnchorCentre);
    return result;
}

// ---- Selection row

int drawSelectionRow(SelectionEntry* e, float x, float y, float z, float yScale, bool selected, float alphaFactor) {
    float sx, sy;
    creatorScreenScale(&sx, &sy);
    // Pictures 3 to 5 are the row's background layers, 0 its icon and 1 the extra icon of a
    // selected row. Picture 3 also gives the row its size, so selectionEntryLoadTextures must have
    // filled it before the row is drawn.
    AtlasTex* base = e->textures[3];
    CBox box;
    cornerBoxFromScreen(&box, x, y, artWidth(base) * sx, artHeight(base) * yScale * sy);
    const bool hovered = mouseCollision(&box);
    creatorFade(&e->fade, hovered || selected, !selected);
    const float a = (127 * e->fade + 128) * alphaFactor;
    const uint32_t* pal = selected ? creatorSelectedPalette : creatorIdlePalette;
    for (int i = 0; i < 3; ++i)
        if (e->textures[3 + i])
            displaySpriteAnchored(alphaOf(pal[i], a), e->textures[3 + i], x, y, z, 1, yScale, kAnchorStart, kAnchorStart);
    // The icon sits at the middle of the stretched height but is not stretched by yScale itself.
    const float iconX = x + 313 * sx, iconY = y + artHeight(base) * yScale * sy / 2;
    if (selected && e->textures[1])
        displaySpriteAnchored(kWhite, e->textures[1], iconX, iconY, z + 1, 1, 1, kAnchorCentre, kAnchorCentre);
    if (e->textures[0])
        displaySpriteAnchored(alphaOf(kWhite, a), e->textures[0], iconX, iconY, z + 1, 1, 1, kAnchorCentre,
                              kAnchorCentre);
    // The answer is 1 for a click and 0 otherwise. That 1 equals kCreatorHover, so callers must
    // not compare it with kCreatorClicked.
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        creatorPlaySound("N_Select");
        return 1;
    }
    return 0;
}

// ---- Circular button

int drawCircularButton(SelectionEntry* e, float x, float y, float z, float scale, uint32_t mask, int flags,
                       const char* tooltipParameter) {
    float sx, sy;
    creatorScreenScale(&sx, &sy);
    AtlasTex* white = uiArtWhite();
    AtlasTex* icon = nullptr;
    if (e->pictures[0]) {
        icon = uiArt(e->pictures[0]);
        // uiArt answers with the white texture for a name it cannot resolve, so the name is tried
        // again with "_0" added. If that fails too, the button is drawn without an icon instead of
        // a white square.
        if (icon == white) {
            char name[128];
            std::snprintf(name, sizeof name, "%s_0", e->pictures[0]);
            icon = uiArt(name);
            if (icon == white) icon = nullptr;
        }
    }
    AtlasTex* baseArt = uiArt("circulartab_0.tga");
    // The button takes its size from the base when the base is drawn or there is no icon, else
    // from the icon. The hit box and the label position both depend on this choice.
    AtlasTex* sized = (flags & kCircleBase) || !icon ? baseArt : icon;
    const CBox box = boxAround(x, y, artWidth(sized) * scale * sx, artHeight(sized) * scale * sy);
    const bool hovered = mouseCollision(&box);
    int result = kCreatorNothing;
    float s = scale;
    // With kCircleNoHover the button fades out and answers kCreatorNothing even under the mouse,
    // but the tooltip further down still appears.
    if (!hovered || (flags & kCircleNoHover)) {
        e->fade = (flags & kCircleSnapFade) ? 0 : std::max(0.0f, e->fade - 0.5f * TIMESTEP);
    } else {
        popFadeIn(&e->fade, flags & kCircleSnapFade);
        // kCircleSoftWhite shows hover through opacity instead of size; a held button still
        // shrinks in hoverPress.
        if (!(flags & kCircleSoftWhite)) s *= (flags & kCircleShrink) ? 0.9f : 1.05f;
        result = hoverPress(box, &s);
    }
    // The AND with the mask below takes the tint from the mask. For an opaque white mask the alpha
    // is 0.9 * 255, cut to 229.
    uint32_t whitePart = alphaOf(kWhite, 0.9f * float(mask & 0xFF));
    if (flags & kCircleSoftWhite) whitePart = hovered ? 0xFFFFFFFFu : 0xFFFFFFAAu;
    const uint32_t colour = whitePart & mask;
    if (flags & kCircleBase) {
        // A button that does not react to hover gets grey layers in place of the idle palette. The
        // AND tints them, and a white mask leaves their colours unchanged.
        const uint32_t* layers = (flags & kCircleNoHover) ? nullptr : creatorIdlePalette;
        const uint32_t dim[3] = {0x444444FFu, 0x585858FFu, 0x878787FFu};
        for (int i = 0; i < 3; ++i)
            displaySpriteAnchored(colour & (layers ? layers[i] : dim[i]), art("circulartab_%d.tga", i), x, y, z, s, s,
                                  kAnchorCentre, kAnchorCentre);
    }
    if (icon)
        displaySpriteMirrorFlags((flags & kCircleMirror) ? kMirrorX : 0, colour, kAnchorCentre, kAnchorCentre, icon, x, y,
                                 z + 1, 0.9f * s, 0.9f * s);
    // Every branch must end with tipShown set, or creationToolTipExpire would take the tooltip out
    // again. With a parameter the text is already formatted, so it is passed as verbatim; in the
    // two named menus showToolTipNow is used instead of the usual setter.
    if (hovered && e->help) {
        if (tooltipParameter) {
            const float area[4] = {box.lx, box.ly, box.hx, box.hy};
            addToolTip(&g.tip);
            setToolTipEx(&g.tip, area, localizedPrintf(e->help, tooltipParameter), nullptr, menuCurrent(), 0, 0,
                         kToolTipVerbatim);
            g.tipShown = true;
        } else if (menuIsCurrent(MENU_COMBINE_SPEC) || menuIsCurrent(MENU_RESPEC)) {
            const float area[4] = {box.lx, box.ly, box.hx, box.hy};
            addToolTip(&g.tip);
            showToolTipNow(&g.tip, area, e->help, menuCurrent(), 0);
            g.tipShown = true;
        } else {
            setCreationToolTip(&box, e->help);
        }
    }
    // The label uses the caller's scale and not `s`, so it stays still while the button grows or
    // shrinks.
    const float labelY = y + (artHeight(sized) * scale / 2 + 7) * sy;
    uiTextPrint(kUiFontSans12, x, labelY, z + 1, scale, scale, kUiPrintCentreX, kWhite, kWhite, label(e));
    return result;
}

// ---- Tab indicator

void drawTabIndicator(float x, float y, float z, float scale, float brightness, float turn) {
    const uint32_t colour = alphaOf(kWhite, 155 * brightness + 100);
    // Picture 1 is drawn only while the indicator is unturned. A `turn` of 1 rotates picture 0 by
    // half a circle.
    if (turn <= 0) displaySpriteAnchored(colour, uiArt("icon_tabindicator_1"), x, y, z, scale, scale, kAnchorCentre, kAnchorCentre);
    displaySpriteRotatedCentred(colour, uiArt("icon_tabindicator_0"), x, y, z, scale, scale, turn * 3.14159f);
}

// ---- Creation tooltip

void setCreationToolTip(const CBox* box, const char* key) {
    // A null box changes nothing, so a tooltip set earlier in the frame stays. The key is not
    // checked here; tooltipFor filters empty ones for its callers.
    if (!box) return;
    const float area[4] = {box->lx, box->ly, box->hx, box->hy};
    addToolTip(&g.tip);
    setToolTipEx(&g.tip, area, key, nullptr, menuCurrent(), 0, 0, 0);
    g.tipShown = true;
}

void creationToolTipExpire() {
    // Must run after the controls have drawn. Clearing the flag means a control has to set the
    // tooltip again every frame to keep it: the first round without a setter removes it.
    if (!g.tipShown) removeToolTip(&g.tip);
    g.tipShown = false;
}

bool creationToolTipShown() { return g.tipShown; }
ToolTip* creationToolTip() { return &g.tip; }

// ---- Entry textures

void selectionEntryLoadTextures(SelectionEntry* e) {
    AtlasTex* white = uiArtWhite();
    for (int i = 0; i < kSelectionPictures; ++i) {
        // Cleared first, so loading again after a name was removed leaves no old texture. The draw
        // functions test for null and skip such a picture.
        e->textures[i] = nullptr;
        if (!e->pictures[i]) continue;
        AtlasTex* tex = uiArt(e->pictures[i]);
        e->textures[i] = tex == white ? nullptr : tex;
    }
}

void creatorWidgetsResetForTests() {
    removeToolTip(&g.tip);
    toolTipFree(&g.tip);  // not owned: its texts go and the record is zeroed
    g.tipShown = false;
}

void creationToolTipFree() {
    // The record leaves the tooltip list before its texts are freed, so the list never holds an
    // entry with freed texts.
    removeToolTip(&g.tip);
    toolTipFree(&g.tip);
    g.tipShown = false;
}
