/*
 * Draws rounded frames out of atlas pieces: corners, stretched edges and a plain white sprite for
 * the flat areas. The stacked frames look their art up by name, then work from the top down with
 * sectionTop, sides, divider and sectionBottom, while a Pen carries the depth and the colours. The
 * elbow frame is laid out once, for shape 0, and Elbow::put mirrors every piece for the other
 * shapes. Positions are worked out so that neighbouring pieces meet exactly, so a change to one
 * offset usually needs a matching change in the pieces beside it.
 */
#include "ui/uijoinedframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"

namespace {

// The joined frames' art, looked up by name on every call.
struct JoinedArt {
    AtlasTex *ul, *ll, *lr, *ur, *joinL, *joinR, *vert, *horiz;
    AtlasTex *bgUL, *bgLL, *bgLR, *bgUR, *bgJoinL, *bgJoinR;
};

// A base holds at most 47 characters and the longest piece with its extension 21, so the 96 bytes
// are enough.
AtlasTex* named(const char* format, const char* base, const char* piece) {
    char name[96];
    std::snprintf(name, sizeof name, format, base, piece);
    return uiArt(name);
}

// With px 3, radius 10 and flat 0 the names are Frame_3px_10r_UL.tga for a corner,
// Frame_3px_vert.tga for an edge and Frame_3px_10r_Background_UL.tga for a fill. Bit 0 of flat
// changes the corners, joins and edges only; the fills keep the same names.
JoinedArt joinedArt(int px, int radius, int flat) {
    char border[48], edge[48], fill[48];
    std::snprintf(border, sizeof border, "Frame_%s%dpx_%dr_", (flat & 1) ? "Flat_" : "", px, radius);
    std::snprintf(edge, sizeof edge, "Frame_%s%dpx_", (flat & 1) ? "Flat_" : "", px);
    std::snprintf(fill, sizeof fill, "Frame_%dpx_%dr_", px, radius);
    JoinedArt a{};
    a.ul = named("%s%s.tga", border, "UL");
    a.ll = named("%s%s.tga", border, "LL");
    a.lr = named("%s%s.tga", border, "LR");
    a.ur = named("%s%s.tga", border, "UR");
    a.joinL = named("%s%s.tga", border, "join_L");
    a.joinR = named("%s%s.tga", border, "join_R");
    a.vert = named("%s%s.tga", edge, "vert");
    a.horiz = named("%s%s.tga", edge, "horiz");
    a.bgUL = named("%s%s.tga", fill, "Background_UL");
    a.bgLL = named("%s%s.tga", fill, "Background_LL");
    a.bgLR = named("%s%s.tga", fill, "Background_LR");
    a.bgUR = named("%s%s.tga", fill, "Background_UR");
    a.bgJoinL = named("%s%s.tga", fill, "join_Background_L");
    a.bgJoinR = named("%s%s.tga", fill, "join_Background_R");
    return a;
}

// The sprite scale that stretches a texture to a length: 64 over a 16 pixel texture gives 4.
// Missing or empty art gives 0 instead of a division by zero.
float per(float length, const AtlasTex* tex, bool horizontal) {
    const int size = tex ? (horizontal ? tex->width : tex->height) : 0;
    return size > 0 ? length / float(size) : 0.0f;
}

// Border pieces are drawn at z and all fills at z - 3, so the two never compete for the same
// depth.
struct Pen {
    float z;
    uint32_t border, fill;
    void piece(AtlasTex* tex, float x, float y, float xs, float ys) const {
        displaySpriteClipped(tex, x, y, z, xs, ys, border);
    }
    void back(AtlasTex* tex, float x, float y, float xs, float ys) const {
        displaySpriteClipped(tex, x, y, z - 3, xs, ys, fill);
    }
    void strip(float x, float y, float w, float h) const {
        AtlasTex* white = uiArtWhite();
        displaySpriteClipped(white, x, y, z - 3, per(w, white, true), per(h, white, false), fill);
    }
    void hEdge(const JoinedArt& a, float x, float y, float length, float ys) const {
        piece(a.horiz, x, y, per(length, a.horiz, true), ys);
    }
    void vEdge(const JoinedArt& a, float x, float y, float length, float xs) const {
        piece(a.vert, x, y, xs, per(length, a.vert, false));
    }
};

// A section's top: the upper corners and the top edge with the strip below it.
void sectionTop(const JoinedArt& a, const Pen& p, float x, float y, float w, float s, float sx, float sy, float C,
                float P) {
    // cw is the corner's drawn width, C the corner's size in texture pixels and P the border's
    // thickness. With C 16, P 3 and scale 1 the strip starts 3 below the top and is 13 high,
    // ending level with the corners.
    const float cw = C * sx;
    p.piece(a.ul, x, y, sx, sy);
    p.back(a.bgUL, x, y, sx, sy);
    p.hEdge(a, x + cw, y, w - 2 * cw, sy);
    p.strip(x + cw, y + P * s, w - 2 * cw, (C - P) * s);
    p.piece(a.ur, x + w - cw, y, sx, sy);
    p.back(a.bgUR, x + w - cw, y, sx, sy);
}

// Both sides from top for length, with their strips.
void sides(const JoinedArt& a, const Pen& p, float x, float top, float w, float length, float s, float sx, float C,
           float P) {
    // Each strip fills the gap between the border and the middle area. With C 16, P 3 and scale 1
    // the left one covers x + 3 to x + 16, where the caller's centre strip begins.
    const float cw = C * sx;
    p.vEdge(a, x + w - P * s, top, length, sx);
    p.strip(x + w - cw, top, (C - P) * s, length);
    p.vEdge(a, x, top, length, sx);
    p.strip(x + P * s, top, (C - P) * s, length);
}

// A run whose bottom lies at barY: the two end pieces with their fills and the horizontal edge
// between them with the strip above it. The dividing bars end in join pieces, the last section
// in its lower corners.
void bottomRun(const JoinedArt& a, const Pen& p, AtlasTex* left, AtlasTex* leftFill, AtlasTex* right,
               AtlasTex* rightFill, float x, float barY, float w, float s, float sx, float sy, float C, float P) {
    // For barY 100, C 16, P 3 and scale 1 the end pieces start at 84, the strip covers 84 to 97
    // and the line covers 97 to 100.
    const float cw = C * sx, ch = C * sy;
    p.piece(right, x + w - cw, barY - ch, sx, sy);
    p.back(rightFill, x + w - cw, barY - ch, sx, sy);
    p.hEdge(a, x + cw, barY - P * s, w - 2 * cw, sy);
    p.strip(x + cw, barY - ch, w - 2 * cw, (C - P) * s);
    p.piece(left, x, barY - ch, sx, sy);
    p.back(leftFill, x, barY - ch, sx, sy);
}

void divider(const JoinedArt& a, const Pen& p, float x, float barY, float w, float s, float sx, float sy, float C,
             float P) {
    bottomRun(a, p, a.joinL, a.bgJoinL, a.joinR, a.bgJoinR, x, barY, w, s, sx, sy, C, P);
}

void sectionBottom(const JoinedArt& a, const Pen& p, float x, float bottom, float w, float s, float sx, float sy,
                   float C, float P) {
    bottomRun(a, p, a.ll, a.bgLL, a.lr, a.bgLR, x, bottom, w, s, sx, sy, C, P);
}

// Normalised, then inset by p on every side with the size kept at 0 or more.
void contentBox(UIBox* box, float x, float y, float w, float h, float p) {
    if (!box) return;
    uiBoxSet(box, x, y, w, h);
    uiBoxNormalize(box);
    const float bx = box->x, by = box->y, right = bx + box->width, bottom = by + box->height;
    // The clamps stop the inset from turning a small box inside out. With x 10, width 4 and p 3,
    // left becomes 13, the right side would be 11, and the width ends at 0.
    const float left = std::min(bx + p, right), top = std::min(by + p, bottom);
    box->x = left;
    box->y = top;
    box->width = std::max(left, right - p) - left;
    box->height = std::max(top, bottom - p) - top;
}

// Corners are measured by the upper left piece's width alone. Without that art the size is 0,
// which is why the callers test C before dividing by it.
float cornerSize(const JoinedArt& a) { return a.ul ? float(a.ul->width) : 0.0f; }

}  // namespace

void drawJoinedFrameEx(int px, int radius, float x, float y, float z, float scale, float w, float h1, float h2,
                       uint32_t borderColour, uint32_t fillColour, UIBox* upperBox, UIBox* lowerBox, int flat) {
    const JoinedArt a = joinedArt(px, radius, flat);
    const Pen p{z, borderColour, fillColour};
    const float s = scale, C = cornerSize(a), P = float(px);
    float sx = s, sy = s;
    // These replace the scale; they do not multiply it.
    if (C > 0 && w < 2 * C * s) sx = w / (2 * C * s);
    if (C > 0 && h1 < 2 * C * s) sy = h1 / (2 * C * s);
    const float cw = C * sx, ch = C * sy;

    sectionTop(a, p, x, y, w, s, sx, sy, C, P);
    sides(a, p, x, y + ch, w, h1 - 2 * ch, s, sx, C, P);
    // The join pieces take the upper section's vertical scale, since they reach up into it.
    divider(a, p, x, y + h1, w, s, sx, sy, C, P);
    p.strip(x + cw, y + ch, w - 2 * cw, h1 - 2 * ch);

    // The lower section has its own vertical scale, so a short lower part does not squash the
    // upper corners.
    float sy2 = s;
    if (C > 0 && h2 < 2 * C * s) sy2 = h2 / (2 * C * s);
    const float ch2 = C * sy2;
    // The sides restart one corner height below the top of the dividing bar, leaving room for the
    // join pieces. With y 0, h1 100, h2 60, C 16, P 3 and scale 1 they run from 113 for 31, ending
    // at 144 where the lower corners start.
    sides(a, p, x, y + h1 + ch2 - P * s, w, h2 - 2 * ch2 + P * s, s, sx, C, P);
    sectionBottom(a, p, x, y + h1 + h2, w, s, sx, sy2, C, P);
    // Runs from the bar's bottom to the top of the lower corners, where the strip drawn by
    // bottomRun takes over.
    p.strip(x + cw, y + h1, w - 2 * cw, h2 - ch2);

    // The inset is cut to whole pixels: a 3 pixel border at scale 1.5 gives 4, not 4.5.
    const float inset = std::trunc(s * P);
    contentBox(upperBox, x, y - s, w - s, h1, inset);
    // Starting 3 * s above h1 puts the box at the top of a 3 pixel bar. At scale 1 the inset of 3
    // then brings the content to y + h1, directly under it.
    contentBox(lowerBox, x, y + h1 - 3 * s, w - s, h2 + 2 * s, inset);
}

// The boxes and the fill colour come in a different order here than in drawJoinedFrameEx, so check
// the order when switching between the two.
void drawJoinedFrame(float x, float y, float z, float scale, float w, float upperHeight, float lowerHeight,
                     uint32_t borderColour, UIBox* lowerBox, uint32_t fillColour, UIBox* upperBox) {
    drawJoinedFrameEx(3, 10, x, y, z, scale, w, upperHeight, lowerHeight, borderColour, fillColour, upperBox,
                      lowerBox, 0);
}

void drawJoinedFrame3Ex(int px, int radius, float x, float y, float z, float scale, float w, float h1, float h2,
                        float h3, uint32_t borderColour, uint32_t fillColour, int flat) {
    const JoinedArt a = joinedArt(px, radius, flat);
    const Pen p{z, borderColour, fillColour};
    const float s = scale, C = cornerSize(a), P = float(px), c = C * s;
    // Here the frame grows instead of its corners shrinking. With C 16 and scale 1 an h1 of 20
    // becomes 32, and the sections below move down with it.
    w = std::max(w, 2 * c);
    h1 = std::max(h1, 2 * c);

    sectionTop(a, p, x, y, w, s, s, s, C, P);
    sides(a, p, x, y + c, w, h1 - 2 * c, s, s, C, P);
    divider(a, p, x, y + h1, w, s, s, s, C, P);
    p.strip(x + c, y + c, w - 2 * c, h1 - 2 * c);

    // Both later sections overlap the bar above them by its thickness, as in the two-section
    // frame. With heights 100, 60 and 40, C 16 and scale 1 the third section's sides run from 173
    // to 184.
    sides(a, p, x, y + h1 + c - P * s, w, h2 - 2 * c + P * s, s, s, C, P);
    divider(a, p, x, y + h1 + h2, w, s, s, s, C, P);
    p.strip(x + c, y + h1, w - 2 * c, h2 - c);

    sides(a, p, x, y + h1 + h2 + c - P * s, w, h3 - 2 * c + P * s, s, s, C, P);
    sectionBottom(a, p, x, y + h1 + h2 + h3, w, s, s, s, C, P);
    p.strip(x + c, y + h1 + h2, w - 2 * c, h3 - c);
}

void drawJoinedFrame3(float x, float y, float z, float scale, float w, float h1, float h2, float h3,
                      uint32_t borderColour, uint32_t fillColour) {
    drawJoinedFrame3Ex(3, 10, x, y, z, scale, w, h1, h2, h3, borderColour, fillColour, 0);
}

// ---- The elbow frame

namespace {

enum Corner { kUL, kLL, kLR, kUR };

// Shape 0 is drawn as it stands; the others are its mirror images, each piece moved across the
// frame and replaced by the corner piece that faces the other way.
struct Elbow {
    const FrameTextureSet* set;
    AtlasTex* elbowFill[4];
    float x, y, w, h, z;
    bool mirrorX, mirrorY;
    uint32_t border, fill;

    // Tells which art to use once a piece has been mirrored. For shape 2 both flags are set, so a
    // request for the lower right corner gives the lower left and then the upper left.
    Corner flip(Corner c) const {
        if (mirrorX) c = c == kUL ? kUR : c == kUR ? kUL : c == kLL ? kLR : kLL;
        if (mirrorY) c = c == kUL ? kLL : c == kLL ? kUL : c == kUR ? kLR : kUR;
        return c;
    }
    AtlasTex* corner(Corner c) const {
        const Corner f = flip(c);
        return f == kUL ? set->ul : f == kLL ? set->ll : f == kLR ? set->lr : set->ur;
    }
    AtlasTex* background(Corner c) const {
        const Corner f = flip(c);
        return f == kUL ? set->bgUL : f == kLL ? set->bgLL : f == kLR ? set->bgLR : set->bgUR;
    }
    // Mirrors a piece's position about the frame's centre, taking off the piece's own size because
    // positions are top left corners. With x 100 and w 200, a 16 wide piece at 284 lands at 100.
    // The sprite itself is not flipped, so flip must supply the matching art.
    void put(AtlasTex* tex, float px, float py, float xs, float ys, float pz, uint32_t colour) const {
        const float pw = tex ? float(tex->width) * xs : 0, ph = tex ? float(tex->height) * ys : 0;
        if (mirrorX) px = 2 * x + w - px - pw;
        if (mirrorY) py = 2 * y + h - py - ph;
        displaySpriteClipped(tex, px, py, pz, xs, ys, colour);
    }
    void rect(float px, float py, float pw, float ph) const {
        AtlasTex* white = uiArtWhite();
        if (!white || white->width <= 0 || white->height <= 0 || pw <= 0 || ph <= 0) return;
        put(white, px, py, pw / float(white->width), ph / float(white->height), z, fill);
    }
    void hEdge(float px, float py, float length, float s) const {
        if (length > 0) put(set->horiz, px, py, per(length, set->horiz, true), s, z, border);
    }
    void vEdge(float px, float py, float length, float s) const {
        if (length > 0) put(set->vert, px, py, s, per(length, set->vert, false), z, border);
    }
    // Unlike Pen, this puts the fill and the border at the same z, with the fill submitted first.
    void cornerPiece(Corner c, float px, float py, float s) const {
        put(background(c), px, py, s, s, z, fill);
        put(corner(c), px, py, s, s, z, border);
    }
};

}  // namespace

void drawElbowFrame(uint32_t borderColour, float x, float y, float z, float w, float h, float scale,
                    uint32_t fillColour, int shape) {
    const float s = scale;
    // Too small for two bars and an elbow, so a plain frame of at least 50 by 50 scaled units is
    // drawn instead.
    if (w <= 50.1f * s || h <= 50.1f * s) {
        drawFrame(22, 3, x, y, z, std::max(w, 50 * s), std::max(h, 50 * s), s, borderColour, fillColour,
                  kFrameModeNormal);
        return;
    }
    // Grows a narrow frame to the least width an elbow needs. With the bar on the right, x also
    // moves left by 10: at scale 1, x 200 and w 60 become x 190 and w 100.
    if (w < 100 * s) {
        w = 100 * s;
        if (shape == 0 || shape == 1) x -= 10 * s;
    }
    if (h < 100 * s) {
        h = 100 * s;
        if (shape == 0 || shape == 3) y -= 10 * s;
    }
    Elbow e{};
    e.set = frameTextureSetGet(kFrameModeNormal, 3, 22);
    // The order must match the Corner values, since flip's result indexes this table.
    static const char* const kElbowFill[4] = {"frame_blue_background_elbow_UL.tga", "frame_blue_background_elbow_LL.tga",
                                              "frame_blue_background_elbow_LR.tga", "frame_blue_background_elbow_UR.tga"};
    for (int i = 0; i < 4; ++i) e.elbowFill[i] = uiArt(kElbowFill[i]);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.z = z;
    e.mirrorX = shape == 2 || shape == 3;
    e.mirrorY = shape == 1 || shape == 2;
    e.border = borderColour;
    e.fill = fillColour;
    const float C = e.set->ul ? float(e.set->ul->width) : 0.0f;
    // c is a corner's drawn size, b a bar's full thickness of two corners, P the border and d the
    // fill between the border and the corner's inner end. With C 16 and scale 1 they are 16, 32, 3
    // and 13.
    const float c = C * s, b = 2 * c, P = 3 * s, d = (C - 3) * s;

    // The side bar: its free end's two corners, both edges, the strips inside them.
    e.cornerPiece(kUL, x + w - b, y, s);
    e.cornerPiece(kUR, x + w - c, y, s);
    e.vEdge(x + w - P, y + c, h - 2 * c, s);
    e.rect(x + w - c, y + c, d, h - 2 * c);
    // The inner edges stop at the elbow; the strips inside them run on to the far corner, so
    // that the bars' insides meet without a gap whatever the elbow fill covers.
    e.vEdge(x + w - b, y + c, h - b - d - c, s);
    e.rect(x + w - b + P, y + c, d, h - 2 * c);
    // The bottom bar: its free end, both edges and strips, and the L's outer corner.
    e.cornerPiece(kUL, x, y + h - b, s);
    e.cornerPiece(kLL, x, y + h - c, s);
    e.hEdge(x + c, y + h - b, w - b - d - c, s);
    e.rect(x + c, y + h - b + P, w - 2 * c, d);
    e.hEdge(x + c, y + h - P, w - 2 * c, s);
    e.rect(x + c, y + h - c, w - 2 * c, d);
    e.cornerPiece(kLR, x + w - c, y + h - c, s);
    // The concave elbow: the corner piece facing inward, over its rounded fill.
    e.put(e.corner(kLR), x + w - b - d, y + h - b - d, s, s, z + 1, borderColour);
    AtlasTex* fill = e.elbowFill[e.flip(kLR)];
    const float ew = fill ? float(fill->width) : 0, eh = fill ? float(fill->height) : 0;
    // The fill is enlarged by 1.2, and its own scaled size is subtracted so that its lower right
    // corner stays where the concave piece ends.
    e.put(fill, x + w - b + 3 * s - 1.2f * s * ew, y + h - b + 3 * s - 1.2f * s * eh, 1.2f * s, 1.2f * s, z,
          fillColour);
}
