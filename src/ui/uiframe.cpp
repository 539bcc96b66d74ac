// Frame texture sets and frames.
#include "ui/uiframe.h"

#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "core/earray.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Draws frames, connector lines and plain rectangles as groups of sprites: corner art, edge art
// stretched between the corners, and a stretched white texture for fills. The frame functions
// first fetch a texture set from the cache held here, which is keyed by mode, thickness and radius
// and filled on first use, and then work out where the pieces go. Two coordinate conventions
// coexist: some paths multiply up to screen pixels and draw with kPosModePixels, others pass their
// coordinates on unconverted with kPosModeScaled. The local sprite helper reads the current
// clipper on each call, so a clipper must be set before drawing.
FrameTextureSet** s_sets = nullptr;

// A stretch factor; art of no size gives 0, which the sprite layer drops.
float per(float length, int size) { return size > 0 ? length / float(size) : 0.0f; }

// The scale across an edge piece: the edge is px pixels thick at scale s whatever its art's
// thickness, so that art of another size (the atlas's stand-in for a missing name) still lies
// inside the frame's outline instead of reaching past it.
float across(int thickness, int px, float s) { return thickness > 0 ? s * float(px) / float(thickness) : s; }

// Corner colours run clockwise from the upper left: ul, ur, lr, ll. The frame texture names go the
// other way round (UL, LL, LR, UR), so the two orders must not be mixed.
SpriteRecord* sprite(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t ul, uint32_t ur,
                     uint32_t lr, uint32_t ll, int positionMode, float u0 = 0, float v0 = 0, float u1 = 1,
                     float v1 = 1, float angle = 0) {
    return display_sprite_ex(tex, nullptr, x, y, z, xs, ys, ul, ur, lr, ll, u0, v0, u1, v1, angle, 0,
                             clipperGetCurrent(), positionMode, 0, 0);
}

// Carries the depth and the coordinate convention, so that one piece layout can serve callers in
// either convention.
struct Painter {
    // True when positions and lengths are already screen pixels, as after toScreen; false when
    // they are passed on unconverted.
    bool unscaled;
    float z;
    void piece(AtlasTex* tex, float x, float y, float xs, float ys, uint32_t rgba) const {
        sprite(tex, x, y, z, xs, ys, rgba, rgba, rgba, rgba, unscaled ? kPosModePixels : kPosModeScaled);
    }
    void fill(float x, float y, float w, float h, uint32_t rgba) const { drawWhiteRect(x, y, z, w, h, rgba, unscaled); }
};

// The standard frame's pieces over (X, Y, W, H); with a gap the top run is left open between
// gapStart and gapEnd.
void standardPieces(const FrameTextureSet* set, const Painter& p, float X, float Y, float W, float H, float s,
                    uint32_t border, uint32_t fillColour, bool gap = false, float gapStart = 0, float gapEnd = 0) {
    // The corner art is taken as square: its width C gives both the corner's width and its height.
    const int px = set->px;
    const float C = float(set->ul ? set->ul->width : 0);
    // Each axis shrinks on its own when two corners would not fit. With C = 16, s = 1 and W = 20,
    // sx is 20 / 32 = 0.625, so each corner is 10 wide and the run between them is 0; a tall
    // enough frame keeps sy at 1.
    float sx = s, sy = s;
    if (C > 0 && W < 2 * C * s) sx = W / (2 * C);
    if (C > 0 && H < 2 * C * s) sy = H / (2 * C);
    const float cw = C * sx, ch = C * sy;
    const int ew = set->horiz ? set->horiz->width : 0, eh = set->vert ? set->vert->height : 0;
    // The edges use the shrunken scales, so their thickness keeps matching the line drawn in the
    // corner art next to them.
    const float hy = across(set->horiz ? set->horiz->height : 0, px, sy);
    const float vx = across(set->vert ? set->vert->width : 0, px, sx);

    // This fills only the middle. The band between the middle and the border is filled strip by
    // strip below, and the rounded corners get their fill from the background art, so no fill
    // shows outside the curve.
    p.fill(X + cw, Y + ch, W - 2 * cw, H - 2 * ch, fillColour);
    p.piece(set->bgUL, X, Y, sx, sy, fillColour);
    p.piece(set->ul, X, Y, sx, sy, border);
    // Draws a stretch of the top side: the fill strip starts below the border, px * sy down, and
    // ends level with the corner's lower edge, where the middle fill begins.
    auto topRun = [&](float from, float length) {
        p.fill(from, Y + float(px) * sy, length, (C - float(px)) * sy, fillColour);
        p.piece(set->horiz, from, Y, per(length, ew), hy, border);
    };
    if (!gap) {
        topRun(X + cw, W - 2 * cw);
    } else {
        // Gap positions are absolute x values, not offsets from X. With X = 0, W = 200, cw = 16
        // and a gap from 40 to 100, the runs are 16 to 40 and 100 to 184. A gap that starts inside
        // the left corner drops the left run.
        if (gapStart > X + cw) topRun(X + cw, gapStart - (X + cw));
        // A gap ending inside the left corner must not pull the right run over that corner, hence
        // the lower limit.
        const float from = std::max(gapEnd, X + cw);
        if (X + W - cw - from > 0) topRun(from, X + W - cw - from);
    }
    p.piece(set->bgUR, X + W - cw, Y, sx, sy, fillColour);
    p.piece(set->ur, X + W - cw, Y, sx, sy, border);
    p.fill(X + W - cw, Y + ch, (C - float(px)) * sx, H - 2 * ch, fillColour);
    p.piece(set->vert, X + W - float(px) * sx, Y + ch, vx, per(H - 2 * ch, eh), border);
    p.piece(set->bgLR, X + W - cw, Y + H - ch, sx, sy, fillColour);
    p.piece(set->lr, X + W - cw, Y + H - ch, sx, sy, border);
    p.fill(X + cw, Y + H - ch, W - 2 * cw, (C - float(px)) * sy, fillColour);
    p.piece(set->horiz, X + cw, Y + H - float(px) * sy, per(W - 2 * cw, ew), hy, border);
    p.piece(set->bgLL, X, Y + H - ch, sx, sy, fillColour);
    p.piece(set->ll, X, Y + H - ch, sx, sy, border);
    p.fill(X + float(px) * sx, Y + ch, (C - float(px)) * sx, H - 2 * ch, fillColour);
    p.piece(set->vert, X, Y + ch, vx, per(H - 2 * ch, eh), border);
}

// A plain multiplication with no offset, which is why the same helper converts both positions and
// sizes.
void toScreen(float* x, float* y) {
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    *x *= xs;
    *y *= ys;
}

}  // namespace

// Order of the names: 0 to 3 are the border corners UL, LL, LR, UR, 4 to 7 their backgrounds, 8
// vert and 9 horiz. For flat mode, px 3 and radius 10 they include "Frame_Flat_3px_10r_UL.tga",
// "Frame_3px_10r_Background_UL.tga" and "Frame_Flat_3px_vert.tga".
void frameTextureNames(int mode, int px, int radius, char names[10][64]) {
    char base[40], bgBase[40], edge[40];
    char r[16] = "";
    // A radius of 0 or less leaves the radius part out of the names altogether.
    if (radius > 0) std::snprintf(r, sizeof r, "%dr_", radius);
    const char* flat = mode == kFrameModeFlat ? "Flat_" : "";
    std::snprintf(base, sizeof base, "Frame_%s%dpx_%s", flat, px, r);
    // Backgrounds have no "Flat_" part, so the flat and normal modes share the same background
    // art.
    std::snprintf(bgBase, sizeof bgBase, "Frame_%dpx_%s", px, r);
    // Edges are straight, so their names carry no radius and sets of different radius share them.
    std::snprintf(edge, sizeof edge, "Frame_%s%dpx_", flat, px);
    static const char* const kCorners[4] = {"UL", "LL", "LR", "UR"};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(names[i], 64, "%s%s.tga", base, kCorners[i]);
        std::snprintf(names[4 + i], 64, "%sBackground_%s.tga", bgBase, kCorners[i]);
    }
    std::snprintf(names[8], 64, "%svert.tga", edge);
    std::snprintf(names[9], 64, "%shoriz.tga", edge);
}

// Finds the set by a linear search and builds it on a miss. The returned pointer belongs to the
// cache and callers must not free it. The whole mode value is part of the key, so a mode with
// gradient bits added gets an entry of its own.
FrameTextureSet* frameTextureSetGet(int mode, int px, int radius) {
    for (int i = 0; i < eaSize(&s_sets); ++i) {
        FrameTextureSet* set = s_sets[i];
        if (set->mode == mode && set->px == px && set->radius == radius) return set;
    }
    // calloc leaves the texture pointers null until the loop below fills them in.
    auto* set = static_cast<FrameTextureSet*>(std::calloc(1, sizeof(FrameTextureSet)));
    eaPush(&s_sets, set);
    set->mode = mode;
    set->px = px;
    set->radius = radius;
    char names[10][64];
    frameTextureNames(mode, px, radius, names);
    // This table must follow the index order of frameTextureNames; a change there without one here
    // would put art in the wrong slots.
    AtlasTex** slots[10] = {&set->ul,   &set->ll,   &set->lr,   &set->ur,   &set->bgUL,
                            &set->bgLL, &set->bgLR, &set->bgUR, &set->vert, &set->horiz};
    for (int i = 0; i < 10; ++i) *slots[i] = uiArt(names[i]);
    return set;
}

// Frees the set structures but not the textures they point to. A set pointer obtained earlier is
// invalid afterwards.
void frameTextureCacheResetForTests() {
    for (int i = 0; i < eaSize(&s_sets); ++i) std::free(s_sets[i]);
    eaDestroy(&s_sets);
}

// The position and size are converted to screen pixels but cornerScale is not, so the border keeps
// its pixel thickness. At a screen scale of 2, a 100-wide frame covers 200 pixels while a 3-pixel
// border stays 3 pixels.
void drawFrame(int radius, int px, float x, float y, float z, float w, float h, float cornerScale,
               uint32_t borderColour, uint32_t fillColour, int mode) {
    const FrameTextureSet* set = frameTextureSetGet(mode, px, radius);
    float X = x, Y = y, W = w, H = h;
    toScreen(&X, &Y);
    toScreen(&W, &H);
    standardPieces(set, Painter{true, z}, X, Y, W, H, cornerScale, borderColour, fillColour);
}

// The wrappers take the fill colour before the border colour, while drawFrame takes the border
// first. Both are uint32_t, so the compiler will not notice a swap.
void drawFramePlain(uint32_t fillColour, uint32_t borderColour, int px, int radius, float x, float y, float z,
                    float w, float h, float cornerScale) {
    drawFrame(radius, px, x, y, z, w, h, cornerScale, borderColour, fillColour, kFrameModeNormal);
}

void drawFlatFrame(uint32_t fillColour, uint32_t borderColour, int px, int radius, float x, float y, float z,
                   float w, float h, float cornerScale) {
    drawFrame(radius, px, x, y, z, w, h, cornerScale, borderColour, fillColour, kFrameModeFlat);
}

void drawFrameBox(const CBox* box, uint32_t fillColour, int px, int radius, float z, uint32_t borderColour) {
    if (!box) return;
    drawFrame(radius, px, box->lx, box->ly, z, CBoxWidth(box), CBoxHeight(box), 1, borderColour, fillColour,
              kFrameModeFlat);
}

void drawFrameBoxStd(const CBox* box, uint32_t fillColour, int px, float z, uint32_t borderColour) {
    if (!box) return;
    drawFrame(10, px, box->lx, box->ly, z, CBoxWidth(box), CBoxHeight(box), 1, borderColour, fillColour,
              kFrameModeNormal);
}

// Draws a frame with a 3-pixel border and, when out is given, stores the box left inside it, in
// the caller's units.
void drawFrameWithContentBox(uint32_t fillColour, uint32_t borderColour, UIBox* out, float x, float y, float z,
                             float w, float h) {
    drawFrame(10, 3, x, y, z, w, h, 1, borderColour, fillColour, kFrameModeNormal);
    if (!out) return;
    // The box is shifted up by 1 and made 1 narrower before the inset. For x = 10, y = 20, w =
    // 100, h = 50 it is (10, 19, 99, 50), and the result is (13, 22) with size 93 by 44.
    uiBoxSet(out, x, y - 1, w - 1, h);
    uiBoxNormalize(out);
    const float bx = out->x, by = out->y, bw = out->width, bh = out->height;
    // The min and max limits keep a tiny frame from giving a negative size: with a box width of 4
    // the left edge moves in by 3 and the width becomes 0.
    const float left = std::min(bx + 3, bx + bw), top = std::min(by + 3, by + bh);
    out->x = left;
    out->y = top;
    out->width = std::max(left, bx + bw - 3) - left;
    out->height = std::max(top, by + bh - 3) - top;
}

// Draws a chosen subset of the nine pieces, each with its own colour. The cells are in reading
// order: upper left, top, upper right, left, centre, right, lower left, bottom, lower right.
// Unlike drawFrame, it does not convert its coordinates to screen pixels.
void drawFrameEx(int radius, int px, float x, float y, float z, float w, float h, float cornerScale, int mode,
                 int mask, const uint32_t cells[9], uint32_t borderColour) {
    const FrameTextureSet* set = frameTextureSetGet(mode, px, radius);
    const float C = float(set->ul ? set->ul->width : 0), s = cornerScale, P = float(px);
    // A column or row counts as present when any of its three pieces is in the mask, even if its
    // corners are not.
    const bool leftCol = mask & (kFramePieceUL | kFramePieceLeft | kFramePieceLL);
    const bool rightCol = mask & (kFramePieceUR | kFramePieceRight | kFramePieceLR);
    const bool topRow = mask & (kFramePieceUL | kFramePieceTop | kFramePieceUR);
    const bool bottomRow = mask & (kFramePieceLL | kFramePieceBottom | kFramePieceLR);
    const int G = int(leftCol) + int(rightCol), K = int(topRow) + int(bottomRow);
    float sx = s, sy = s;
    // The horizontal test counts the columns present, the vertical one always both rows.
    if (C > 0 && G > 0 && w < float(G) * C * s) sx = w / (2 * C);
    // An open-top frame therefore also shrinks early: with C = 16, s = 1 and h = 20, sy is 20 / 32
    // = 0.625 and the one corner row is 10 high.
    if (C > 0 && K > 0 && h < 2 * C * s) sy = h / (2 * C);
    // The interior rectangle. Where a column or row is absent, it reaches the frame's own outer
    // edge on that side.
    const float left = x + (leftCol ? C * sx : 0), right = x + w - (rightCol ? C * sx : 0);
    const float top = y + (topRow ? C * sy : 0), bottom = y + h - (bottomRow ? C * sy : 0);
    const float mw = w - float(G) * C * sx, mh = h - float(K) * C * sy;
    const uint32_t k1 = cells[0], k2 = cells[1], k3 = cells[2], k4 = cells[3], k5 = cells[4], k6 = cells[5],
                   k7 = cells[6], k8 = cells[7], k9 = cells[8];
    // A border colour of 0 means "use the cell's colour", so a zero border cannot be requested
    // separately from the cells.
    auto edge = [borderColour](uint32_t cell) { return borderColour ? borderColour : cell; };
    const bool gx = mode & kFrameGradientX, gy = mode & kFrameGradientY;
    AtlasTex* white = uiArtWhite();
    const int ww = white ? white->width : 0, wh = white ? white->height : 0;
    auto quad = [&](float qx, float qy, float qw, float qh, uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll) {
        displaySpriteGradientClipped(white, qx, qy, z, per(qw, ww), per(qh, wh), ul, ur, lr, ll);
    };
    auto solid = [&](float qx, float qy, float qw, float qh, uint32_t c) { quad(qx, qy, qw, qh, c, c, c, c); };
    auto piece = [&](AtlasTex* tex, float px0, float py0, float xs, float ys, uint32_t c) {
        displaySpriteClipped(tex, px0, py0, z, xs, ys, c);
    };
    // Length from the end of a corner to the frame's midline, where the two halves of a one-axis
    // gradient meet.
    const float halfW = w / 2 - C * sx, halfH = h / 2 - C * sy;
    const int ew = set->horiz ? set->horiz->width : 0, eh = set->vert ? set->vert->height : 0;
    const float hy = across(set->horiz ? set->horiz->height : 0, px, sy);
    const float vx = across(set->vert ? set->vert->width : 0, px, sx);

    // With both gradient bits, one quad blends the four corner cells and the other five are not
    // used here. With one bit, two quads meet at the midline, so the centre cell's colour is
    // reached exactly there. With neither, the centre cell fills it evenly.
    if (mask & kFramePieceCentre) {
        if (gx && gy) {
            quad(left, top, mw, mh, k1, k3, k9, k7);
        } else if (gx) {
            quad(left, top, halfW, mh, k4, k5, k5, k4);
            quad(x + w / 2, top, halfW, mh, k5, k6, k6, k5);
        } else if (gy) {
            quad(left, top, mw, halfH, k2, k2, k5, k5);
            quad(left, y + h / 2, mw, halfH, k5, k5, k8, k8);
        } else {
            solid(left, top, mw, mh, k5);
        }
    }
    if (mask & kFramePieceUL) {
        piece(set->bgUL, x, y, sx, sy, k1);
        piece(set->ul, x, y, sx, sy, edge(k1));
    }
    // Fills the part of a top or bottom row that the border does not cover, C - P deep. Without
    // the horizontal gradient only the middle colour b is used.
    auto rowStrip = [&](float sy0, uint32_t a, uint32_t b, uint32_t c) {
        const float th = (C - P) * sy;
        if (gx) {
            quad(left, sy0, halfW, th, a, b, b, a);
            quad(x + w / 2, sy0, halfW, th, b, c, c, b);
        } else {
            solid(left, sy0, mw, th, b);
        }
    };
    // The counterpart of rowStrip for the side columns: it blends from top to bottom and depends
    // on the vertical gradient bit instead.
    auto columnStrip = [&](float sx0, uint32_t a, uint32_t b, uint32_t c) {
        const float tw = (C - P) * sx;
        if (gy) {
            quad(sx0, top, tw, halfH, a, a, b, b);
            quad(sx0, y + h / 2, tw, halfH, b, b, c, c);
        } else {
            solid(sx0, top, tw, mh, b);
        }
    };
    if (mask & kFramePieceTop) {
        rowStrip(y + P * sy, k1, k2, k3);
        piece(set->horiz, left, y, per(mw, ew), hy, edge(k2));
    }
    if (mask & kFramePieceUR) {
        piece(set->bgUR, right, y, sx, sy, k3);
        piece(set->ur, right, y, sx, sy, edge(k3));
    }
    if (mask & kFramePieceRight) {
        columnStrip(right, k3, k6, k9);
        // The right edge lies at the outer side of its column: right + (C - P) * sx equals x + w -
        // P * sx.
        piece(set->vert, right + (C - P) * sx, top, vx, per(mh, eh), edge(k6));
    }
    if (mask & kFramePieceLR) {
        piece(set->bgLR, right, bottom, sx, sy, k9);
        piece(set->lr, right, bottom, sx, sy, edge(k9));
    }
    if (mask & kFramePieceBottom) {
        rowStrip(bottom, k7, k8, k9);
        piece(set->horiz, left, bottom + (C - P) * sy, per(mw, ew), hy, edge(k8));
    }
    if (mask & kFramePieceLL) {
        piece(set->bgLL, x, bottom, sx, sy, k7);
        piece(set->ll, x, bottom, sx, sy, edge(k7));
    }
    if (mask & kFramePieceLeft) {
        columnStrip(x + P * sx, k1, k4, k7);
        piece(set->vert, x, top, vx, per(mh, eh), edge(k4));
    }
}

// Repeats the three colours in each row. The border colour of 0 makes the outline of each column
// take that column's colour.
void drawFlatFrameColumns(int radius, float x, float y, float z, float w, float h, float cornerScale,
                          uint32_t left, uint32_t middle, uint32_t right) {
    const uint32_t cells[9] = {left, middle, right, left, middle, right, left, middle, right};
    drawFrameEx(radius, 3, x, y, z, w, h, cornerScale, kFrameModeFlat, kFramePiecesAll, cells, 0);
}

void drawOpenTopFrameFaint(float x, float y, float z, float w, float h, float cornerScale) {
    uint32_t cells[9];
    std::fill(cells, cells + 9, 0x00ffff11u);
    drawFrameEx(10, 3, x, y, z, w, h, cornerScale, kFrameModeFlat, kFramePiecesOpenTop, cells, 0);
}

void drawOpenTopFrame(uint32_t colour, float x, float y, float z, float w, float h, float cornerScale,
                      uint32_t borderColour) {
    uint32_t cells[9];
    std::fill(cells, cells + 9, colour);
    drawFrameEx(16, 2, x, y, z, w, h, cornerScale, kFrameModeNormal, kFramePiecesOpenTop, cells, borderColour);
}

// Joins two points with a line that has at most one rounded bend, centred on the points. Returns
// the bend's height in screen pixels, or 0 when no bend is drawn.
float drawFrameConnector(int radius, int px, float x1, float y1, float x2, float y2, float z, bool horizontalFirst,
                         float cornerScale, uint32_t colour) {
    const FrameTextureSet* set = frameTextureSetGet(kFrameModeNormal, px, radius);
    toScreen(&x1, &y1);
    toScreen(&x2, &y2);
    // After the swap the first point is the upper one, so the code below only handles downward
    // lines. horizontalFirst thus refers to leaving the upper point, whichever order the caller
    // gave.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const Painter p{true, z};
    const float s = cornerScale, t = float(px) * s, half = t / 2;
    const float C = float(set->ul ? set->ul->width : 0);
    const int ew = set->horiz ? set->horiz->width : 0, eh = set->vert ? set->vert->height : 0;
    const float dx = std::fabs(x2 - x1), dy = y2 - y1;
    auto vertical = [&](float lx, float from, float to, float xs) {
        if (to > from) p.piece(set->vert, lx, from, xs, per(to - from, eh), colour);
    };
    auto horizontal = [&](float from, float to, float ty, float ys) {
        if (to > from) p.piece(set->horiz, from, ty, per(to - from, ew), ys, colour);
    };
    // Level or upright points need no bend. Coinciding points draw nothing, because both helpers
    // skip empty runs; without corner art a slanted pair draws nothing either.
    if (dx == 0 || dy == 0 || C <= 0) {
        if (dx == 0) vertical(x1 - half, y1, y2, s);
        if (dy == 0) horizontal(std::min(x1, x2), std::max(x1, x2), y1 - half, s);
        return 0;
    }
    float sx = s, sy = s;
    // As in the frames, the corner takes at most half of the distance on each axis, which leaves
    // room for the straight runs.
    if (dx < 2 * C * s) sx = dx / (2 * C);
    if (dy < 2 * C * s) sy = dy / (2 * C);
    const float cw = C * sx, ch = C * sy;
    const bool toRight = x2 > x1;
    if (!horizontalFirst) {
        // Puts the corner's lower edge half a line below y2. At screen scale 1 with px = 2, C = 8,
        // from (10, 10) to (50, 40): cornerY = 33, the upright runs from 10 to 33 at x = 9, and
        // the level part from 17 to 50 at y = 39. The result is 8.
        const float cornerY = y2 + half - ch;
        if (toRight) {
            vertical(x1 - half, y1, cornerY, sx);
            p.piece(set->ll, x1 - half, cornerY, sx, sy, colour);
            horizontal(x1 - half + cw, x2, y2 + half - float(px) * sy, sy);
        } else {
            vertical(x1 + half - float(px) * sx, y1, cornerY, sx);
            p.piece(set->lr, x1 + half - cw, cornerY, sx, sy, colour);
            horizontal(x2, x1 + half - cw, y2 + half - float(px) * sy, sy);
        }
    } else {
        // Here the bend sits at the upper point's height, so its top is half a line above y1 and
        // the upright starts below the corner.
        const float cornerY = y1 - half;
        if (toRight) {
            horizontal(x1, x2 + half - cw, cornerY, sy);
            p.piece(set->ur, x2 + half - cw, cornerY, sx, sy, colour);
            vertical(x2 + half - float(px) * sx, cornerY + ch, y2, sx);
        } else {
            horizontal(x2 - half + cw, x1, cornerY, sy);
            p.piece(set->ul, x2 - half, cornerY, sx, sy, colour);
            vertical(x2 - half, cornerY + ch, y2, sx);
        }
    }
    return C * sy;
}

// Draws only the outline, since the fill colour is 0. gapStart and gapEnd are in the same
// coordinates as x.
void drawFrameTitleGap(float x, float y, float z, float w, float h, float gapStart, float gapEnd) {
    const FrameTextureSet* set = frameTextureSetGet(kFrameModeNormal, 2, 4);
    standardPieces(set, Painter{false, z}, x, y, w, h, 1, 0x808080ffu, 0, true, gapStart, gapEnd);
}

// The bottom row is left out, so the side edges run down to the full height of 10. Zero cells with
// a nonzero border colour give the lines without a fill. With 8-wide corner art, sy would be 10 /
// 16 = 0.625 and each corner 5 high.
void drawTabTop(float x, float y, float z, float w) {
    static const uint32_t kNoFill[9] = {};
    drawFrameEx(4, 2, x, y, z, w, 10, 1, kFrameModeNormal,
                kFramePieceUL | kFramePieceTop | kFramePieceUR | kFramePieceLeft | kFramePieceRight, kNoFill,
                0x808080ffu);
}

// Draws a line whose ends step down and outward, using border art only. The upper corners overlap
// the lower ones by the 2-unit line thickness: lr covers x to x + C and ul starts at x + C - 2, so
// their upright strokes coincide.
void drawFrameBracket(float x, float y, float z, float w) {
    const FrameTextureSet* set = frameTextureSetGet(kFrameModeNormal, 2, 4);
    const float C = float(set->ul ? set->ul->width : 0);
    const uint32_t c = 0x808080ffu;
    const int ew = set->horiz ? set->horiz->width : 0;
    displaySpriteClipped(set->ul, x + C - 2, y, z, 1, 1, c);
    displaySpriteClipped(set->horiz, x + 2 * (C - 1), y, z, per(w - 3 * (C + 1), ew), 1, c);
    displaySpriteClipped(set->ur, x + w - 2 * C + 2, y, z, 1, 1, c);
    displaySpriteClipped(set->lr, x, y + C, z, 1, 1, c);
    displaySpriteClipped(set->ll, x + w - C, y + C, z, 1, 1, c);
}

// Draws two boxes joined at a waist as one outline. y is the waist's centre line, with upperHeight
// measured up from it and lowerHeight down.
void drawPinchedFrame(float x, float y, float z, float w, float upperHeight, float lowerHeight) {
    const FrameTextureSet* set = frameTextureSetGet(kFrameModeNormal, 3, 10);
    const float C = float(set->ul ? set->ul->width : 0), P = 3;
    const uint32_t fill = 0x000000ffu, border = 0xe6febaffu;
    // The borders go 10 above the fills in depth because the waist fills overlap the corner art
    // and would otherwise compete with its lines.
    const float zb = z + 10;
    const int ew = set->horiz ? set->horiz->width : 0, eh = set->vert ? set->vert->height : 0;
    const Painter fills{false, z}, lines{false, zb};
    // The minimum is two corners plus half of the 14-high waist, which makes upperSide exactly 0
    // at the limit. lowerHeight is used as given and needs the same minimum for lowerSide not to
    // go negative.
    const float t = std::max(upperHeight, 2 * C + 7);
    const float top = y - t, bottom = y + lowerHeight;
    // Outer corners, top and bottom runs.
    fills.piece(set->bgUL, x, top, 1, 1, fill);
    lines.piece(set->ul, x, top, 1, 1, border);
    fills.piece(set->bgUR, x + w - C, top, 1, 1, fill);
    lines.piece(set->ur, x + w - C, top, 1, 1, border);
    fills.fill(x + C, top + P, w - 2 * C, C - P, fill);
    lines.piece(set->horiz, x + C, top, per(w - 2 * C, ew), 1, border);
    fills.piece(set->bgLL, x, bottom - C, 1, 1, fill);
    lines.piece(set->ll, x, bottom - C, 1, 1, border);
    fills.piece(set->bgLR, x + w - C, bottom - C, 1, 1, fill);
    lines.piece(set->lr, x + w - C, bottom - C, 1, 1, border);
    fills.fill(x + C, bottom - C, w - 2 * C, C - P, fill);
    lines.piece(set->horiz, x + C, bottom - P, per(w - 2 * C, ew), 1, border);
    // The boxes' insides and side edges down to the waist.
    const float upperSide = (y - C - 7) - (top + C), lowerSide = (bottom - C) - (y + 7 + C);
    fills.fill(x + C, top + C, w - 2 * C, upperSide, fill);
    fills.fill(x + C, y + 7 + C, w - 2 * C, lowerSide, fill);
    for (float side : {x, x + w - P}) {
        lines.piece(set->vert, side, top + C, 1, per(upperSide, eh), border);
        lines.piece(set->vert, side, y + 7 + C, 1, per(lowerSide, eh), border);
    }
    // The waist: concave corners stepping outward, the fills beside and inside them.
    lines.piece(set->lr, x - C + 3, y - C - 7, 1, 1, border);
    lines.piece(set->ur, x - C + 3, y + 7, 1, 1, border);
    lines.piece(set->ll, x + w - 3, y - C - 7, 1, 1, border);
    lines.piece(set->ul, x + w - 3, y + 7, 1, 1, border);
    // The height of 22 covers the 14-high opening and the two 3-thick lines next to it, with 1 to
    // spare above and below.
    fills.fill(x - C + 3, y - 11, C - 3, 22, fill);
    fills.fill(x + w, y - 11, C - 3, 22, fill);
    fills.fill(x, y - C - 7, C, 2 * C + 14, fill);
    fills.fill(x + w - C, y - C - 7, C, 2 * C + 14, fill);
    fills.fill(x + C, y - 7, w - 2 * C, 14, fill);
}

// z is an int and stands between w and h in the argument list.
void drawFilledRect(uint32_t colour, float x, float y, float w, int z, float h) {
    drawWhiteRect(x, y, float(z), w, h, colour, false);
}

// Takes h before z and w last, the reverse of drawFilledRect. Both are floats, so calling the
// wrong one compiles and draws the rectangle with its sides exchanged.
void drawFilledRectHW(uint32_t colour, float x, float y, float h, int z, float w) {
    drawFilledRect(colour, x, y, w, z, h);
}

// Treats hx and hy as the last covered unit, hence the + 1. For a box from 10 to 19 and t = 2, the
// top covers 10 to 12, the bottom 18 to 20 and the sides the 6 between, so no corner is painted
// twice, which would show with a translucent colour.
void drawBoxBorder(const CBox* box, uint32_t colour, int z, uint32_t innerColour, float t) {
    if (!box) return;
    const float lx = box->lx, ly = box->ly, hx = box->hx, hy = box->hy, zf = float(z);
    drawWhiteRect(lx, ly, zf, hx - lx + 1, t, colour, false);
    drawWhiteRect(lx, hy - t + 1, zf, hx - lx + 1, t, colour, false);
    drawWhiteRect(lx, ly + t, zf, t, hy - ly - 2 * t + 1, colour, false);
    drawWhiteRect(hx - t + 1, ly + t, zf, t, hy - ly - 2 * t + 1, colour, false);
    // The inner fill lies one depth step below the border and may run under it; a colour of 0
    // leaves it out.
    if (innerColour) drawWhiteRect(lx, ly, zf - 1, hx - lx, hy - ly, innerColour, false);
}

// Draws the chosen sides one unit thick. The side lines start at ly and so share their first unit
// with the top line, but they stop at hy, where the bottom line begins.
void drawBoxSides(const CBox* box, uint32_t colour, int z, bool top, bool right, bool bottom, bool left) {
    if (!box) return;
    const float lx = box->lx, ly = box->ly, hx = box->hx, hy = box->hy, zf = float(z);
    if (top) drawWhiteRect(lx, ly, zf, hx - lx + 1, 1, colour, false);
    if (bottom) drawWhiteRect(lx, hy, zf, hx - lx + 1, 1, colour, false);
    if (left) drawWhiteRect(lx, ly, zf, 1, hy - ly, colour, false);
    if (right) drawWhiteRect(hx, ly, zf, 1, hy - ly, colour, false);
}

SpriteRecord* displaySpriteUnscaledClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                           uint32_t rgba) {
    return sprite(tex, x, y, z, xs, ys, rgba, rgba, rgba, rgba, kPosModePixels);
}

SpriteRecord* displaySpriteRotatedClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                          uint32_t rgba, float angle) {
    return sprite(tex, x, y, z, xs, ys, rgba, rgba, rgba, rgba, kPosModeScaled, 0, 0, 1, 1, angle);
}

SpriteRecord* displaySpriteGradientClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                           uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll) {
    return sprite(tex, x, y, z, xs, ys, ul, ur, lr, ll, kPosModeScaled);
}

SpriteRecord* displaySpriteUVClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t rgba,
                                     float u0, float v0, float u1, float v1) {
    return sprite(tex, x, y, z, xs, ys, rgba, rgba, rgba, rgba, kPosModeScaled, u0, v0, u1, v1);
}

// Mirrors the image by swapping texture coordinates, so the position and size on screen do not
// change: with kFlipX, u runs from 1 to 0.
SpriteRecord* displaySpriteFlippedClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                          uint32_t rgba, int flip) {
    const bool fx = flip & kFlipX, fy = flip & kFlipY;
    return displaySpriteUVClipped(tex, x, y, z, xs, ys, rgba, fx ? 1.0f : 0.0f, fy ? 1.0f : 0.0f, fx ? 0.0f : 1.0f,
                                  fy ? 0.0f : 1.0f);
}

// Stretches the white texture to the wanted size: if it is 8 wide, w = 20 gives a scale of 2.5.
// Draws nothing when that texture is missing.
void drawWhiteRect(float x, float y, float z, float w, float h, uint32_t rgba, bool unscaled) {
    AtlasTex* white = uiArtWhite();
    if (!white) return;
    sprite(white, x, y, z, per(w, white->width), per(h, white->height), rgba, rgba, rgba, rgba,
           unscaled ? kPosModePixels : kPosModeScaled);
}
