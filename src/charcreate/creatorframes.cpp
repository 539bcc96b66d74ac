// The new creator's frames and bars. The knob and the nodes keep one process-wide drag so that a
// drag holds the mouse until the button is let go, wherever the pointer wanders meanwhile.
#include "charcreate/creatorframes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/mainloop.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/spritehelpers.h"
#include "core/language/msgformat.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Compared with the change in a position that runs from -1 to 1, so 0.005 is one four-hundredth of
// the full travel. A change of exactly this size or less between two calls counts as standing
// still.
constexpr float kSoundMove = 0.005f;
// The knob and the nodes have a channel each, so silencing one loop leaves the other alone.
constexpr int kKnobChannel = 100001;
constexpr int kNodeChannel = 100071;

// A node of -1 means no node is held, because 0 and up are valid node ids. The reset at the end of
// the file must put back these same values.
CreatorDragState g_drag{false, 0, -1, 0, 0, 0};

AtlasTex* art(const char* name) { return uiArt(name); }
// Colours here are RRGGBBAA, so alpha is the low byte. The clamp to 0..255 keeps a stray value
// from running into the blue byte, and the fraction is cut off: 0x424242E6 with alpha 127.5 gives
// 0x4242427F. The alpha already in the colour is discarded.
uint32_t withAlpha(uint32_t rgb, float alpha) {
    return (rgb & 0xFFFFFF00u) | uint32_t(std::clamp(alpha, 0.0f, 255.0f));
}
float mouseX() {
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    return float(x);
}
float mouseY() {
    int x = 0, y = 0;
    mouseGetPos(&x, &y);
    return float(y);
}
bool leftHeld() { return mouseIsDown(kMouseButtonLeft); }

// Three layers of a frame piece in the idle palette.
void layers(const char* stem, float x, float y, float z, float xs, float ys, float alpha, int hAnchor, int vAnchor) {
    // Art is looked up as stem_0, stem_1 and stem_2, so a stem passed here must have all three.
    // Each layer takes the palette colour of the same index, but the caller's alpha replaces the
    // palette's own. All share one z and are drawn in rising order.
    for (int layer = 0; layer < 3; ++layer) {
        char name[96];
        std::snprintf(name, sizeof name, "%s_%d", stem, layer);
        displaySpriteAnchored(withAlpha(creatorIdlePalette[layer], alpha), art(name), x, y, z, xs, ys, hAnchor, vAnchor);
    }
}

void piece(const char* name, uint32_t colour, float x, float y, float z, float xs, float ys) {
    displaySpriteClippedUnscaled(colour, art(name), x, y, z, xs, ys);
}

// The loop sound of a drag: on while the dragged part moves, the channel silenced once it stops
// or is let go.
void dragSound(float* last, bool* playing, float now, int channel, bool dragging) {
    // The comparison is with the previous call, not with the start of the drag, because the last
    // value is stored on each call. Going from 0.100 to 0.110 in one call sounds, while creeping
    // from 0.100 to 0.104 doesn't, however far the drag has gone in total.
    const bool moving = dragging && std::fabs(now - *last) > kSoundMove;
    if (moving) {
        creatorPlayOn("N_Slider_loop", channel);
        *playing = true;
    } else if (*playing) {
        // The playing flag limits this to the one call where movement ends; an idle bar, which
        // also comes through here each frame, doesn't keep silencing its channel.
        creatorSilenceChannel(channel);
        *playing = false;
    }
    *last = now;
}

// Whether each loop was started and not yet silenced. They are separate because the knob and the
// nodes pass through dragSound with different channels.
bool g_knobPlaying = false, g_nodePlaying = false;

}  // namespace

CreatorDragState& creatorDrag() { return g_drag; }

// The position is in layout units and is converted by scaleToScreen, unlike the other frames
// below, which take a screen position and scale only their sizes. The outline goes at z + 2 and
// the base at z, which leaves a level between them.
void drawGlobalFrame(float x, float y, float z, float width, float height) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    float px = x, py = y;
    scaleToScreen(&px, &py, true);
    const float w = width * sx, h = height * sy;
    AtlasTex* c1 = art("globalframe_corner1_0");
    AtlasTex* c2 = art("globalframe_corner2_0");
    AtlasTex* c3 = art("globalframe_corner3_0");
    const float c1w = artWidth(c1) * sx, c1h = artHeight(c1) * sy, c2w = artWidth(c2) * sx, c3h = artHeight(c3) * sy;
    // The stretch between the two top corners, in screen pixels. With width 400, a horizontal
    // scale of 1.5 and corners 30 and 50 wide, it is 600 - 45 - 75 = 480. Dividing by the raw
    // texture width then gives the sprite scale, so the screen scale must not be applied a second
    // time. A frame narrower than its corners gets 0 rather than a negative stretch.
    const float edge = std::max(0.0f, w - c1w - c2w);
    AtlasTex* top = art("globalframe_corner1_horizontal_0");
    layers("globalframe_corner1", px, py, z + 2, sx, sy, 255, kAnchorStart, kAnchorStart);
    layers("globalframe_corner1_horizontal", px + c1w, py, z + 2, edge / std::max(1.0f, artWidth(top)), sy, 255,
           kAnchorStart, kAnchorStart);
    layers("globalframe_corner2", px + w, py, z + 2, sx, sy, 255, kAnchorEnd, kAnchorStart);
    // Both sides use this one height, measured from the left corners, so the right-hand side
    // pieces start and end level with the left-hand ones.
    const float sideH = std::max(0.0f, h - c1h - c3h);
    AtlasTex* side = art("globalframe_corner1_vertical_0");
    const float sideScale = sideH / std::max(1.0f, artHeight(side));
    piece("globalframe_corner1_vertical_0", creatorIdlePalette[0], px, py + c1h, z + 2, sx, sideScale);
    piece("globalframe_corner2_vertical_0", creatorIdlePalette[0], px + w - c2w, py + c1h, z + 2, sx, sideScale);
    piece("globalframe_corner3_0", creatorIdlePalette[0], px, py + h - c3h, z + 2, sx, sy);
    piece("globalframe_corner3_horizontal_0", creatorIdlePalette[0], px + c1w, py + h - c3h, z + 2,
          edge / std::max(1.0f, artWidth(art("globalframe_corner3_horizontal_0"))), sy);
    displaySpriteAnchored(creatorIdlePalette[0], art("globalframe_corner4_0"), px + w, py + h, z + 2, sx, sy,
                          kAnchorEnd, kAnchorEnd);
    // The base: grey at the top darkening to black at the foot.
    const uint32_t grey = 0x424242E6u, black = 0x000000E6u;
    piece("globalframe_corner1_base_0", grey, px, py, z, sx, sy);
    piece("globalframe_corner1_horizontal_base_0", grey, px + c1w, py, z,
          edge / std::max(1.0f, artWidth(art("globalframe_corner1_horizontal_base_0"))), sy);
    displaySpriteAnchored(grey, art("globalframe_corner2_base_0"), px + w, py, z, sx, sy, kAnchorEnd, kAnchorStart);
    piece("globalframe_corner1_vertical_base_0", grey, px, py + c1h, z, sx, sideScale);
    piece("globalframe_corner2_vertical_base_0", grey, px + w - c2w, py + c1h, z, sx, sideScale);
    AtlasTex* white = art("white");
    // The four colours go round from the upper left: upper left, upper right, lower right, lower
    // left. Two greys followed by two blacks therefore shade downwards. The other gradients in
    // these frames rely on the same order.
    displaySpriteCorners(white, px + c1w, py + c1h, z, edge / std::max(1.0f, artWidth(white)),
                         sideH / std::max(1.0f, artHeight(white)), grey, grey, black, black, kAnchorStart, kAnchorStart);
    piece("globalframe_corner3_base_0", black, px, py + h - c3h, z, sx, sy);
    piece("globalframe_corner3_horizontal_base_0", black, px + c1w, py + h - c3h, z,
          edge / std::max(1.0f, artWidth(art("globalframe_corner3_horizontal_base_0"))), sy);
    displaySpriteAnchored(black, art("globalframe_corner4_base_0"), px + w, py + h, z, sx, sy, kAnchorEnd, kAnchorEnd);
}

// The position is in screen pixels and the width and height are in layout units. The anchor shifts
// x only; y is the top edge whatever the anchor. The parts are worked out once from the flags,
// with absent parts given size 0, so the same sums serve every shape of box.
void drawDescriptionFrame(float x, float y, float z, float width, float height, int flags, float fadeShare,
                          float alpha, float baseAlphaFactor, int anchor) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // With x 500, width 200 and a horizontal scale of 1.5, centring moves the left edge to 500 -
    // 150 = 350. This has to come before the hover box is built, since that uses the shifted x.
    if (anchor == kAnchorCentre) x -= width * sx / 2;
    else if (anchor == kAnchorEnd) x -= width * sx;
    const float w = width * sx, h = height * sy;
    const float frameAlpha = 255 * alpha;
    // The factor is turned into a whole alpha level before the fade is applied: a factor of 0.5
    // gives 127, not 127.5, and alpha then scales that.
    float baseAlpha = alpha * std::trunc(255 * baseAlphaFactor);
    CBox box;
    cornerBoxFromScreen(&box, x, y, w, h);
    // Hovering replaces the base alpha outright, so the base factor no longer counts, but the
    // result still follows the overall alpha so that a box fading out fades when hovered too. The
    // outline keeps its own alpha.
    if ((flags & kDescHoverBright) && mouseCollision(&box)) baseAlpha = 204 * alpha;
    const uint32_t base = withAlpha(kCreatorPanelBase, baseAlpha);

    // A box without left corners gets the bottom row even when the closed flag is not set. With
    // none of the three flags the sides simply stop at the full height, with neither a bottom row
    // nor a fade.
    const bool closed = flags & kDescClosed, open = flags & kDescOpenBottom, noLeft = flags & kDescNoLeftCorners;
    const bool bottomRow = closed || noLeft;
    AtlasTex* c1 = art("desframe_corner1_0");
    AtlasTex* c3 = art("desframe_corner3_0");
    // Corners shrink to fit a box smaller than they are.
    const float needH = artHeight(c1) + (bottomRow ? artHeight(c3) : 0);
    const float needW = artWidth(c1) * ((closed || open) ? 2 : 1);
    // The comparison is in layout units, before the screen scale. A box 40 high whose two corners
    // need 60 draws them at two thirds of normal height; a roomy box is capped at 1, so corners
    // don't grow with it. Width and height shrink independently.
    const float cy = std::min(1.0f, needH > 0 ? height / needH : 1) * sy;
    const float cx = std::min(1.0f, needW > 0 ? width / needW : 1) * sx;
    const float cw = noLeft ? 0 : artWidth(c1) * cx, ch = artHeight(c1) * cy, bh = bottomRow ? artHeight(c3) * cy : 0;
    const float rightW = artWidth(art("desframe_corner2_0")) * cx;
    const float edge = std::max(0.0f, w - cw - rightW);
    AtlasTex* white = art("white");
    const float ww = std::max(1.0f, artWidth(white)), wh = std::max(1.0f, artHeight(white));

    // Without left corners the edges fade in from the left over the fade share of the width.
    const float fadeIn = noLeft ? std::min(edge, std::clamp(fadeShare, 0.0f, 1.0f) * w) : 0;
    // Draws one horizontal edge as a faded stretch followed by a solid one. With a box 320 wide, a
    // right corner of 20 and a fade share of 0.25, the edge is 300: 80 fade in and the remaining
    // 220 are solid. The faded end keeps its colour and drops only its alpha, so it doesn't darken
    // on the way out.
    auto edgePiece = [&](const char* name, uint32_t colour, float ey, bool top) {
        AtlasTex* tex = art(name);
        const float tw = std::max(1.0f, artWidth(tex));
        if (fadeIn > 0)
            displaySpriteCorners(tex, x + cw, ey, z + 1, fadeIn / tw, cy, colour & 0xFFFFFF00u, colour, colour,
                                 colour & 0xFFFFFF00u, kAnchorStart, kAnchorStart);
        if (top)
            displaySpriteAnchored(colour, tex, x + cw + fadeIn, ey, z + 1, (edge - fadeIn) / tw, cy, kAnchorStart,
                                  kAnchorStart);
        else
            displaySpriteClippedUnscaled(colour, tex, x + cw + fadeIn, ey, z + 1, (edge - fadeIn) / tw, cy);
    };
    if (!noLeft) layers("desframe_corner1", x, y, z + 1, cx, cy, frameAlpha, kAnchorStart, kAnchorStart);
    for (int layer = 0; layer < 3; ++layer) {
        char name[64];
        std::snprintf(name, sizeof name, "desframe_corner1_horizontal_%d", layer);
        edgePiece(name, withAlpha(creatorIdlePalette[layer], frameAlpha), y, true);
    }
    layers("desframe_corner2", x + w, y, z + 1, cx, cy, frameAlpha, kAnchorEnd, kAnchorStart);
    displaySpriteClippedUnscaled(base, art("desbase_corner1_0"), x, y, z, cx, cy);
    // The right base corner is the left one mirrored. This call takes the vertical anchor before
    // the horizontal one, the reverse of displaySpriteAnchored, so Start, End here means hung from
    // the top and ending at x + w.
    displaySpriteMirrorFlags(kMirrorX, base, kAnchorStart, kAnchorEnd, art("desbase_corner1_0"), x + w, y, z, cx, cy);
    displaySpriteClippedUnscaled(base, art("desbase_horizontal_0"), x + cw, y, z,
                                 edge / std::max(1.0f, artWidth(art("desbase_horizontal_0"))), cy);

    const float bodyH = std::max(0.0f, h - ch - bh);
    const uint32_t sideColour = withAlpha(creatorIdlePalette[0], frameAlpha);
    // Draws one horizontal slice of the body: fill, left side unless it is left out, and right
    // side, each shading from the first colour at the top to the second at the bottom. Slices of
    // no height are skipped, which lets the caller pass an empty one.
    auto sides = [&](float top, float height2, uint32_t a, uint32_t b, uint32_t frameA, uint32_t frameB) {
        if (height2 <= 0) return;
        displaySpriteCorners(white, x + cw, top, z, edge / ww, height2 / wh, a, a, b, b, kAnchorStart, kAnchorStart);
        if (!noLeft)
            displaySpriteCorners(art("desframe_corner1_vertical_0"), x, top, z + 1, cx,
                                 height2 / std::max(1.0f, artHeight(art("desframe_corner1_vertical_0"))), frameA, frameA,
                                 frameB, frameB, kAnchorStart, kAnchorStart);
        displaySpriteCorners(art("desframe_corner2_vertical_0"), x + w - rightW, top, z + 1, cx,
                             height2 / std::max(1.0f, artHeight(art("desframe_corner2_vertical_0"))), frameA, frameA,
                             frameB, frameB, kAnchorStart, kAnchorStart);
    };
    if (open) {
        // A body of 200 with a fade share of 0.25 is solid for 150 and fades over the last 50. The
        // share must lie in 0 to 1 for the two slices to add up to the body; at 0 the second slice
        // is empty and is skipped.
        const float solid = bodyH * (1 - fadeShare);
        sides(y + ch, solid, base, base, sideColour, sideColour);
        sides(y + ch + solid, bodyH - solid, base, base & 0xFFFFFF00u, sideColour, sideColour & 0xFFFFFF00u);
    } else {
        sides(y + ch, bodyH, base, base, sideColour, sideColour);
    }
    if (bottomRow) {
        // All pieces of the bottom row hang from this line, where the body slices end, so the
        // right corner is anchored by its top and not by its foot.
        const float by = y + h - bh;
        if (!noLeft) piece("desframe_corner3_0", sideColour, x, by, z + 1, cx, cy);
        displaySpriteAnchored(sideColour, art("desframe_corner4_0"), x + w, by, z + 1, cx, cy, kAnchorEnd,
                              kAnchorStart);
        edgePiece("desframe_corner4_horizontal_0", sideColour, by, false);
        piece("desbase_corner3_0", base, x, by, z, cx, cy);
        piece("desbase_corner4_horizontal_0", base, x + cw, by, z, edge / std::max(1.0f, artWidth(art("desbase_corner4_horizontal_0"))), cy);
    }
}

// A frame of fixed size, 950 by 500 layout units at z 4, with its top left at a screen position.
// It has no bottom row: the last quarter of the body fades out instead.
void drawPowerTabFrame(float x, float y) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    const float w = 950 * sx, h = 500 * sy, z = 4;
    const uint32_t base = 0x55353D7Fu, frame = creatorIdlePalette[0];
    AtlasTex* corner = art("powertab_base_0");
    const float cw = artWidth(corner) * sx, ch = artHeight(corner) * sy, edge = std::max(0.0f, w - 2 * cw);
    piece("powertab_base_0", base, x, y, z, sx, sy);
    piece("powertab_base_horizontal_0", base, x + cw, y, z, edge / std::max(1.0f, artWidth(art("powertab_base_horizontal_0"))), sy);
    displaySpriteMirrorFlags(kMirrorX, base, kAnchorStart, kAnchorEnd, corner, x + w, y, z, sx, sy);
    // With a body of 460 the solid part is 345 and the fading part 115.
    const float body = std::max(0.0f, h - ch), solid = body * 0.75f;
    AtlasTex* white = art("white");
    AtlasTex* side = art("powertab_base_vertical_0");
    // The first pass draws the solid part and the second the fading one. Only the lower colours
    // differ, and they lose just their alpha, so both passes have the same colour where they meet.
    for (int part = 0; part < 2; ++part) {
        const float top = y + ch + (part ? solid : 0), height = part ? body - solid : solid;
        const uint32_t a = base, b = part ? base & 0xFFFFFF00u : base;
        const uint32_t fa = frame, fb = part ? frame & 0xFFFFFF00u : frame;
        displaySpriteCorners(side, x, top, z, sx, height / std::max(1.0f, artHeight(side)), a, a, b, b, kAnchorStart, kAnchorStart);
        displaySpriteCorners(side, x + w - cw, top, z, sx, height / std::max(1.0f, artHeight(side)), a, a, b, b, kAnchorStart,
                             kAnchorStart);
        displaySpriteCorners(white, x + cw, top, z, edge / std::max(1.0f, artWidth(white)), height / std::max(1.0f, artHeight(white)),
                             a, a, b, b, kAnchorStart, kAnchorStart);
        AtlasTex* l = art("powertab_frame_corner1_vertical_0");
        AtlasTex* r = art("powertab_frame_corner2_vertical_0");
        displaySpriteCorners(l, x, top, z + 1, sx, height / std::max(1.0f, artHeight(l)), fa, fa, fb, fb, kAnchorStart, kAnchorStart);
        displaySpriteCorners(r, x + w - artWidth(r) * sx, top, z + 1, sx, height / std::max(1.0f, artHeight(r)), fa, fa, fb, fb,
                             kAnchorStart, kAnchorStart);
    }
    piece("powertab_frame_corner1_0", frame, x, y, z + 1, sx, sy);
    piece("powertab_frame_corner1_horizontal_0", frame, x + cw, y, z + 1,
          edge / std::max(1.0f, artWidth(art("powertab_frame_corner1_horizontal_0"))), sy);
    displaySpriteAnchored(frame, art("powertab_frame_corner2_0"), x + w, y, z + 1, sx, sy, kAnchorEnd, kAnchorStart);
}

// The position is the centre of the band in both directions, in screen pixels, while the sizes are
// in layout units.
void drawFadedBand(float x, float y, float z, float width, float height, float solidWidth, uint32_t colour) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    AtlasTex* white = art("white");
    const float ww = std::max(1.0f, artWidth(white)), wh = std::max(1.0f, artHeight(white));
    // A width of 600 with 400 solid leaves a fade of 100 on each side. When the solid width is the
    // larger, the sides become 0 and the band is as wide as its solid part.
    const float side = std::max(0.0f, (width - solidWidth) / 2) * sx, solid = solidWidth * sx, h = height * sy;
    const float top = y - h / 2, left = x - solid / 2;
    const uint32_t clear = colour & 0xFFFFFF00u;
    displaySpriteCorners(white, left - side, top, z, side / ww, h / wh, clear, colour, colour, clear, kAnchorStart,
                         kAnchorStart);
    displaySpriteCorners(white, left, top, z, solid / ww, h / wh, colour, colour, colour, colour, kAnchorStart,
                         kAnchorStart);
    displaySpriteCorners(white, left + solid, top, z, side / ww, h / wh, colour, clear, clear, colour, kAnchorStart,
                         kAnchorStart);
}

// Lays the text out once to measure it, then displays it, shrinking it if it is too tall. The
// block belongs to the caller and is changed here: its scale is 1 afterwards, whatever it was
// before. A null key gives empty text and a null block draws nothing.
void drawCreatorTextBox(SMFBlock* block, float x, float y, float textScale, float width, float height, const char* key,
                        int layoutOption, int textAlpha) {
    if (!block) return;
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    UIBox clip{x, y, width * sx, height * sy};
    // Must be matched by the pop at the end, so any new early return has to come before this line
    // or pop first.
    clipperPush(&clip);
    SmfTextDefaults defaults = smfDefaultAttribs;
    (void)textAlpha;
    block->scale = textScale * sy;
    const char* text = key ? localizedPrintf(key) : "";
    const int tall = smf_ParseAndFormat(text, block, x, y, 5, width * sx, height * sy, false, false, layoutOption != 0,
                                        &defaults, nullptr);
    // The measured height is in screen pixels, so it is held against the scaled box: for a height
    // of 200 at a vertical scale of 1.5, a text of 320 exceeds 300 and is shown at 0.85 of its
    // size. There is one such step only; what still doesn't fit is left to the clip box.
    if (float(tall) > height * sy) block->scale = 0.85f * textScale * sy;
    smf_Display(block, x, y, 5, width * sx, height * sy, false, true, &defaults, nullptr);
    block->scale = 1;
    clipperPop();
}

// Here y is the middle of the track, and the position runs from 1 at the top to -1 at the bottom.
// The result is the position after any drag, which the caller must keep and pass in again next
// frame. With y 300 and half the length 100, position 0.5 puts the knob at 250, and 250 turns back
// into 0.5.
float drawScrollKnobBar(float x, float y, float z, float length, float position) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    const float half = length * sy / 2;
    const uint32_t track = 0x444444FFu;
    AtlasTex* tip = art("scrollbar_tip_0");
    AtlasTex* mid = art("scrollbar_mid_0");
    displaySpriteAnchored(track, tip, x, y - half, z, sx, sy, kAnchorCentre, kAnchorEnd);
    displaySpriteAnchored(track, mid, x, y, z, sx, length * sy / std::max(1.0f, artHeight(mid)), kAnchorCentre,
                          kAnchorCentre);
    displaySpriteMirrorFlags(kMirrorY, track, kAnchorStart, kAnchorCentre, tip, x, y + half, z, sx, sy);

    AtlasTex* knob = art("sliderbar_node_round_0");
    float knobY = y - std::clamp(position, -1.0f, 1.0f) * half;
    CBox box;
    cornerBoxFromScreen(&box, x - artWidth(knob) * sx / 2, knobY - artHeight(knob) * sy / 2, artWidth(knob) * sx, artHeight(knob) * sy);
    const bool hovered = mouseCollision(&box);
    // A new grab needs both the knob and the nodes to be free, so a held part can't lose the mouse
    // to another it passes over.
    if (!g_drag.knob && g_drag.node < 0 && hovered && mouseDownHit(&box, kMouseButtonLeft)) {
        g_drag.knob = true;
        // Remembering where on the knob the press landed keeps it from jumping: pressed at 255
        // with its centre at 250, the offset 5 is taken off every later mouse position.
        g_drag.knobGrab = mouseY() - knobY;
        g_drag.lastKnob = position;
    }
    // Release is checked before the knob follows the mouse, so in the frame of release it stays at
    // the position passed in.
    if (g_drag.knob && !leftHeld()) g_drag.knob = false;
    if (g_drag.knob) {
        knobY = std::clamp(mouseY() - g_drag.knobGrab, y - half, y + half);
        // Set again in each frame of the drag, so the mouse stays claimed while the pointer is off
        // the knob.
        uiMouseBlock = uiMouseBlockPrev = 1;
    }
    // Screen y grows downwards and the position upwards, hence the minus sign. A track of no
    // length reports 0 instead of dividing by it.
    const float out = std::clamp(half > 0 ? -(knobY - y) / half : 0.0f, -1.0f, 1.0f);
    dragSound(&g_drag.lastKnob, &g_knobPlaying, out, kKnobChannel, g_drag.knob);
    const bool lit = hovered || g_drag.knob;
    displaySpriteAnchored(lit ? kWhite : 0xFFFFFFCCu, knob, x, knobY, z + 1, (lit ? 0.85f : 0.8f) * sx,
                          (lit ? 0.85f : 0.8f) * sy, kAnchorCentre, kAnchorCentre);
    return out;
}

// Turns a scroll offset of 0..range into a knob position and back. With range 200, an offset of 50
// becomes 1 - 100/200 = 0.5, and 0.5 becomes 50 again. Here x and y are the top left of the bar.
// With nothing to scroll the function returns at once, drawing no bar and leaving the offset as it
// was.
void drawSliderBarNodes(const CBox* area, float x, float y, float z, float length, float range, float* offset) {
    if (range <= 0 || !offset) return;
    // The wheel counts only over the given area; a null area means the bar moves by dragging
    // alone. The offset is clamped straight after, before it is used as a position.
    if (area && mouseCollision(area)) *offset += mouseScrollAmount();
    *offset = std::clamp(*offset, 0.0f, range);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    AtlasTex* knob = art("sliderbar_node_round_0");
    const float position = drawScrollKnobBar(x + artWidth(knob) * sx / 2, y + length * sy / 2, z, length,
                                             1 - 2 * *offset / range);
    *offset = std::clamp(range * (1 - position) / 2, 0.0f, range);
}

// Draws a node on a track and returns its centre in screen pixels. An id of 0 or more can be
// dragged; a negative one only shows the value. The value runs from -1 at the left to 1 at the
// right and is written back if a pointer was given.
float drawSliderNode(float leftX, float y, float z, float scale, float trackLength, float* value, int node) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    AtlasTex* tex = art(node < 0 ? "sliderbar_node_0" : "sliderbar_node_round_0");
    const float nodeW = artWidth(tex);
    // The track is shortened by one node width so that the node stays within it at both ends. With
    // a left edge of 100, a track of 220 and a node 20 wide, all at scale 1, centres run from 110
    // to 310 and a value of 0.5 lands on 260.
    const float start = leftX + nodeW / 2 * scale * sx;
    const float span = std::max(0.0f, trackLength - nodeW) * scale * sx;
    float v = value ? std::clamp(*value, -1.0f, 1.0f) : 0;
    float centre = start + (v + 1) / 2 * span;
    bool hovered = false;
    if (node >= 0) {
        CBox box;
        // The hit box uses the lit size, 0.85, even while the node is drawn at 0.8, so it doesn't
        // change as the node lights up.
        cornerBoxFromScreen(&box, centre - nodeW * 0.85f * scale * sx / 2, y - artHeight(tex) * 0.85f * scale * sy / 2,
                            nodeW * 0.85f * scale * sx, artHeight(tex) * 0.85f * scale * sy);
        hovered = mouseCollision(&box);
        if (!g_drag.knob && g_drag.node < 0 && hovered && mouseDownHit(&box, kMouseButtonLeft)) {
            g_drag.node = node;
            g_drag.nodeGrab = mouseX() - centre;
            g_drag.lastNode = v;
        }
        // Only the call with the held id moves or releases the node, so draggable nodes on screen
        // together need different ids.
        if (g_drag.node == node) {
            if (!leftHeld()) {
                g_drag.node = -1;
                // The loop has to be stopped here: the id has just been cleared, so the sound call
                // further down is not reached in this frame.
                dragSound(&g_drag.lastNode, &g_nodePlaying, v, kNodeChannel, false);
            } else {
                centre = std::clamp(mouseX() - g_drag.nodeGrab, start, start + span);
            }
        }
    }
    // When the node fills the whole track there is no travel to divide by, and the clamped input
    // value is kept.
    v = span > 0 ? std::clamp((centre - start) / span * 2 - 1, -1.0f, 1.0f) : v;
    // The check on the id matters because a display-only node has -1, which is also the value for
    // nothing held; without it such a node would count as dragged. The lit test below guards
    // against the same match.
    if (g_drag.node == node && node >= 0) dragSound(&g_drag.lastNode, &g_nodePlaying, v, kNodeChannel, true);
    if (value) *value = v;
    const bool lit = hovered || (node >= 0 && g_drag.node == node);
    const uint32_t tint = node < 0 ? 0x046ECA00u : 0xFFFFFF00u;
    const float s = (lit ? 0.85f : 0.8f) * scale;
    displaySpriteAnchored(tint | (lit ? 0xFFu : 0xCCu), tex, centre, y, z + 2, s * sx, s * sy, kAnchorCentre,
                          kAnchorCentre);
    return centre;
}

// A shape of -1 gives the sharp joint and anything else the round one, so callers pass their node
// id straight through. Here x is the left edge and y the middle of the bar.
void drawInfoSliderBar(int shape, float x, float y, float z, float scale, float width, float valueWidth,
                       const char* key) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    const float s = scale;
    const char* mid2 = shape == -1 ? "infosliderbar_mid2_sharp" : "infosliderbar_mid2_round";
    char mid2Name[64];
    std::snprintf(mid2Name, sizeof mid2Name, "%s_0", mid2);
    const float tipW = artWidth(art("infosliderbar_tip_0")) * s * sx, mid2W = artWidth(art(mid2Name)) * s * sx;
    const float endW = artWidth(art("infosliderbar_end_0")) * s * sx;
    // The label part takes what the value part and the three fixed pieces leave over. With width
    // 550, value width 250 and fixed pieces totalling 60, it is 240. The scale enlarges the fixed
    // pieces only, so a larger scale shortens this part while the total width holds.
    const float firstW = std::max(0.0f, (width - valueWidth) * sx - (tipW + mid2W + endW));
    const float thirdW = valueWidth * sx;
    float at = x;
    layers("infosliderbar_tip", at, y, z, s * sx, s * sy, 255, kAnchorStart, kAnchorCentre);
    at += tipW;
    layers("infosliderbar_mid1", at, y, z, firstW / std::max(1.0f, artWidth(art("infosliderbar_mid1_0"))), s * sy, 255,
           kAnchorStart, kAnchorCentre);
    at += firstW;
    layers(mid2, at, y, z, s * sx, s * sy, 255, kAnchorStart, kAnchorCentre);
    at += mid2W;
    layers("infosliderbar_mid3", at, y, z, thirdW / std::max(1.0f, artWidth(art("infosliderbar_mid3_0"))), s * sy, 255,
           kAnchorStart, kAnchorCentre);
    at += thirdW;
    // The end piece is drawn from layers 0 and 2 alone, which is why it doesn't go through the
    // layers helper.
    for (int layer : {0, 2}) {
        char name[48];
        std::snprintf(name, sizeof name, "infosliderbar_end_%d", layer);
        displaySpriteAnchored(creatorIdlePalette[layer], art(name), at, y, z, s * sx, s * sy, kAnchorStart,
                              kAnchorCentre);
    }
    const char* label = key ? localizedPrintf(key) : "";
    const float lx = x + 10 * sx, ly = y + 5 * s * sy;
    // The shadow is the same label in translucent black, moved right and down. It shares its z
    // with the white text, so it is drawn first.
    uiTextPrint(kUiFontTitle12, lx + 1.5f * s, ly + 1.5f * s, z, s, s, 0, 0x00000099u, 0x00000099u, label);
    uiTextPrint(kUiFontTitle12, lx, ly, z, s, s, 0, kWhite, kWhite, label);
}

void drawInfoBar(float x, float y, const char* key) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    const uint32_t base = 0x55353D7Fu;
    // The base pieces meet because they share this width: the tip ends at 300 - e, the middle
    // covers 250 up to 550 - e, and the end piece fills the rest up to 550. The 550 and 250 passed
    // to drawInfoSliderBar below must agree with these.
    const float e = artWidth(art("infosliderbar_base_end_0"));
    displaySpriteAnchored(base, art("infosliderbar_base_tip_sharp_0"), x + (300 - e) * sx, y, 5000, sx, sy, kAnchorEnd,
                          kAnchorCentre);
    displaySpriteAnchored(base, art("infosliderbar_base_mid_0"), x + (300 - e) * sx, y, 5000,
                          250 * sx / std::max(1.0f, artWidth(art("infosliderbar_base_mid_0"))), sy, kAnchorStart,
                          kAnchorCentre);
    displaySpriteAnchored(base, art("infosliderbar_base_end_0"), x + 550 * sx, y, 5000, sx, sy, kAnchorEnd,
                          kAnchorCentre);
    drawInfoSliderBar(-1, x, y, 5000, 1, 550, 250, key);
}

// Returns a fixed string, the caller's buffer or null for no text, so the result must not outlive
// the buffer. The unknown value is tested before the negative ones, so it gets its "?" even if it
// is itself negative.
const char* ratingSliderText(int shown, char* buffer, int size) {
    if (shown == kRatingUnknown) return "?";
    if (shown < 0 || size <= 0) return nullptr;
    std::snprintf(buffer, size_t(size), "%i", shown);
    return buffer;
}

// Works on a copy of the value and returns the result, so a caller with a draggable node must
// store what comes back. The number shown is passed separately and isn't derived from the value.
float drawRatingSlider(float x, float y, float z, float scale, float width, float valueWidth, float value,
                       const char* key, int node, int shown) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    const float end = x + width * sx;
    AtlasTex* endTex = art("infosliderbar_base_end_0");
    // Measured back from the right edge: with x 0, width 280, an end piece of 10 and a value width
    // of 150, the track starts at 120.
    const float valueStart = end - artWidth(endTex) * scale * sx - valueWidth * sx;
    AtlasTex* mid = art("infosliderbar_base_mid_0");
    const float midScale = valueWidth * sx / std::max(1.0f, artWidth(mid));
    displaySpriteAnchored(0xFC0E01FFu, art(node == -1 ? "infosliderbar_base_tip_sharp_0" : "infosliderbar_base_tip_round_0"),
                          valueStart, y, z, scale * sx, scale * sy, kAnchorEnd, kAnchorCentre);
    // The gradient spans the whole track whatever the value; the plain piece drawn later, half a
    // level higher, covers the part right of the node. The colour at a given point thus stays put
    // while the node moves.
    displaySpriteCorners(mid, valueStart, y, z, midScale, scale * sy, 0xFC0E01FFu, 0x64C801FFu, 0x64C801FFu,
                         0xFC0E01FFu, kAnchorStart, kAnchorCentre);
    displaySpriteAnchored(0x657CD4FFu, endTex, end, y, z, scale * sx, scale * sy, kAnchorEnd, kAnchorCentre);
    float v = value;
    // Comes before the plain cover and the ramp because both are placed from the centre it
    // returns, which already includes this frame's drag.
    const float centre = drawSliderNode(valueStart, y, z + 1, scale, valueWidth, &v, node);
    // Right of the node the track is plain; a short ramp blends the gradient into it.
    const float right = std::max(0.0f, valueStart + valueWidth * sx - centre);
    displaySpriteAnchored(0x657CD4FFu, mid, centre, y, z + 0.5f, right / std::max(1.0f, artWidth(mid)), scale * sy,
                          kAnchorStart, kAnchorCentre);
    // The ramp is a fifth of the track but no longer than the distance to the track's start: on a
    // track of 150 it is 30, or 10 when the node is only 10 from the start.
    const float ramp = std::min(0.2f * valueWidth * sx, centre - valueStart);
    if (ramp > 0)
        displaySpriteCorners(mid, centre - ramp, y, z + 0.5f, ramp / std::max(1.0f, artWidth(mid)), scale * sy, 0x657CD400u,
                             0x657CD4FFu, 0x657CD4FFu, 0x657CD400u, kAnchorStart, kAnchorCentre);
    drawInfoSliderBar(node, x, y, z, scale, width, valueWidth, key);
    char buffer[16];
    if (const char* text = ratingSliderText(shown, buffer, sizeof buffer))
        uiTextPrint(kUiFontDemi12, centre, y, z + 3, scale, scale, kUiPrintCentre, kWhite, kWhite, text);
    return v;
}

// Three short sliders in one bar of fixed width 280. The values are changed in place through the
// nodes, and come back clamped to -1..1 even when nothing is dragged.
void drawTripleSlider(float x, float y, float scale, float values[3], const char* key, int firstNode) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // The pitch is a segment plus the separator of 1 between segments. Three pitches come to
    // 150.99, close to the value width of 150 passed to the label bar, so these numbers have to
    // change together.
    constexpr float kSegment = 49.33f, kPitch = 50.33f;
    const float z = 5000;
    AtlasTex* endTex = art("infosliderbar_base_end_0");
    const float start = x + 280 * sx - artWidth(endTex) * scale * sx - 3 * kPitch * sx;
    displaySpriteAnchored(0xA01501FFu,
                          art(firstNode == -1 ? "infosliderbar_base_tip_sharp_0" : "infosliderbar_base_tip_round_0"),
                          start, y, z, scale * sx, scale * sy, kAnchorEnd, kAnchorCentre);
    AtlasTex* mid = art("infosliderbar_base_mid_0");
    AtlasTex* white = art("white");
    const uint32_t colours[3] = {0xA01501FFu, 0x567FA8FFu, 0x84A12AFFu};
    for (int i = 0; i < 3; ++i) {
        const float at = start + kPitch * sx * float(i);
        displaySpriteAnchored(colours[i], mid, at, y, z, kSegment * sx / std::max(1.0f, artWidth(mid)), scale * sy,
                              kAnchorStart, kAnchorCentre);
        if (i < 2)
            displaySpriteAnchored(kWhite, white, at + kSegment * sx, y, z, sx / std::max(1.0f, artWidth(white)),
                                  artHeight(mid) * scale * sy / std::max(1.0f, artHeight(white)), kAnchorStart, kAnchorCentre);
    }
    displaySpriteAnchored(0x84A12AFFu, endTex, x + 280 * sx, y, z, scale * sx, scale * sy, kAnchorEnd, kAnchorCentre);
    drawInfoSliderBar(firstNode, x, y, z, scale, 280, 150, key);
    // A first id of 4 makes the nodes 4, 5 and 6, so the caller must keep three ids in a row free.
    // A negative first id makes all three display-only.
    for (int i = 0; i < 3; ++i)
        drawSliderNode(start + kPitch * sx * float(i), y, z + 1, scale, kSegment, &values[i],
                       firstNode < 0 ? -1 : firstNode + i);
}

// Restores the starting state: nothing held and neither loop marked as playing. It changes only
// these variables and sends nothing to the sound channels.
void creatorFramesResetForTests() {
    g_drag = CreatorDragState{false, 0, -1, 0, 0, 0};
    g_knobPlaying = g_nodePlaying = false;
}
