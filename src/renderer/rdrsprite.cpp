// Sprite submission and the processor-side rotated image drawing.
#include "renderer/rdrsprite.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtquads.h"
#include "renderthread/rtqueue.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The sprite list is reached only through these hooks; without next and get nothing is submitted.
RdrSpriteSource g_source;
int g_windowMode = 0;
float g_windowLimit = 0;
int g_sortDebug = 0;
// Only its lowest bit is used, to choose the direction of the tie-breaks.
uint32_t g_sortFrame = 0;
// Guards against re-entry: a hook that calls spriteSubmitAll again returns at once. Each way out
// after it is set must clear it.
bool g_building = false;

// Shifts rather than copies, so the result does not depend on byte order: 0x11223344 becomes 11,
// 22, 33, 44.
void toBytes(uint32_t rgba, uint8_t out[4]) {
    out[0] = uint8_t(rgba >> 24);
    out[1] = uint8_t(rgba >> 16);
    out[2] = uint8_t(rgba >> 8);
    out[3] = uint8_t(rgba);
}

// Modes 1 and 2 with the same limit split the sprites in two without overlap; a key equal to the
// limit belongs to mode 1. Other modes let everything through.
bool inWindow(const RdrSprite& s) {
    if (g_windowMode == 1) return s.sortKey >= g_windowLimit;
    if (g_windowMode == 2) return s.sortKey < g_windowLimit;
    return true;
}

// quadCount is left out because it grows as quads are merged, and the scissor rectangle counts
// only when the scissor flag is set.
bool sameRecord(const QuadRecord& a, const QuadRecord& b) {
    if (a.texture != b.texture || a.target != b.target || a.flags != b.flags) return false;
    return !(a.flags & kQuadScissor) || std::memcmp(a.scissor, b.scissor, sizeof a.scissor) == 0;
}

// Orders by sort key, then by atlas entry, library texture, scissor and additive flags; those
// comparisons turn round every other frame so that equal keys alternate.
bool sortBefore(const RdrSprite* a, const RdrSprite* b) {
    if (a->sortKey != b->sortKey) return a->sortKey < b->sortKey;
    const bool flip = (g_sortFrame & 1u) != 0;
    // Uses std::less because it gives a total order for pointers into different objects, which
    // plain < does not promise. The direction is fixed during one sort, as the sort requires.
    auto before = [flip](auto x, auto y) {
        using T = decltype(x);
        return flip ? std::less<T>{}(y, x) : std::less<T>{}(x, y);
    };
    if (a->atlas != b->atlas) return before(a->atlas, b->atlas);
    if (a->texture != b->texture) return before(a->texture, b->texture);
    const uint32_t sa = a->flags & kRdrSpriteScissor, sb = b->flags & kRdrSpriteScissor;
    if (sa != sb) return before(sa, sb);
    return before(a->flags & kRdrSpriteAdditive, b->flags & kRdrSpriteAdditive);
}

}  // namespace

void rdrSetSpriteSource(const RdrSpriteSource& source) {
    g_source = source;
}

const RdrSpriteSource& rdrSpriteSource() {
    return g_source;
}

void spriteSetDepthWindow(int mode, float limit) {
    g_windowMode = mode;
    g_windowLimit = limit;
}

void spriteSetSortDebug(int on, uint32_t frame) {
    g_sortDebug = on;
    g_sortFrame = frame;
}

// Corners run (x0,y0), (x1,y0), (x1,y1), (x0,y1), and positions, texture coordinates and colours
// all follow that order.
void spriteQuad(const RdrSprite& s, QuadVertex out[4]) {
    float u[4], v[4];
    const float fu[4] = {s.uMin, s.uMax, s.uMax, s.uMin}, fv[4] = {s.vMin, s.vMin, s.vMax, s.vMax};
    const BasicTexture* t = s.atlas ? nullptr : s.texture;
    for (int i = 0; i < 4; ++i) {
        // Scales to the used part of a padded texture: with width 100 in a real width of 128, u =
        // 1 becomes 0.78125. Atlas coordinates, and textures without a real size, pass through
        // unchanged.
        if (t && t->real_width > 0 && t->real_height > 0) {
            u[i] = float(t->width) * fu[i] / float(t->real_width);
            v[i] = float(t->height) * fv[i] / float(t->real_height);
        } else {
            u[i] = fu[i];
            v[i] = fv[i];
        }
    }
    float x[4] = {s.x0, s.x1, s.x1, s.x0}, y[4] = {s.y0, s.y0, s.y1, s.y1};
    // Turns the corners about the rectangle's centre. At a quarter turn, a corner offset of (1, 0)
    // moves to (0, 1).
    if (s.angle != 0.0f) {
        const float cx = (s.x0 + s.x1) * 0.5f, cy = (s.y0 + s.y1) * 0.5f;
        const float c = std::cos(s.angle), n = std::sin(s.angle);
        for (int i = 0; i < 4; ++i) {
            const float dx = x[i] - cx, dy = y[i] - cy;
            x[i] = cx + c * dx - n * dy;
            y[i] = cy + n * dx + c * dy;
        }
    }
    for (int i = 0; i < 4; ++i) {
        out[i].position[0] = x[i];
        out[i].position[1] = y[i];
        out[i].position[2] = s.depth;
        toBytes(s.rgba[i], out[i].rgba);
        out[i].uv[0] = u[i];
        out[i].uv[1] = v[i];
    }
}

void spriteRecord(const RdrSprite& s, QuadRecord* out) {
    *out = QuadRecord{};
    // An atlas entry wins over a library texture when both are set, matching the choice in
    // spriteQuad.
    if (s.atlas || !s.texture) {
        out->texture = int32_t(s.atlasTexture);
        out->target = int32_t(GL_TEXTURE_2D);
    } else {
        out->texture = texDemandLoad(s.texture);
        const uint32_t target = s.texture->target ? s.texture->target : GL_TEXTURE_2D;
        // A quad needs a single 2D image, so a cube map is represented by its positive X face.
        out->target = int32_t(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target);
    }
    std::memcpy(out->scissor, s.scissor, sizeof out->scissor);
    out->flags = int32_t(((s.flags & kRdrSpriteAdditive) ? kQuadAdditive : 0) | ((s.flags & kRdrSpriteScissor) ? kQuadScissor : 0));
    out->quadCount = 1;
}

// Collects the sprites in the window, sorts them only in debug mode, merges neighbours with equal
// state into records and sends everything as one command.
void spriteSubmitAll() {
    if (g_building || !VTR_HOOK_INSTALLED(g_source, next) || !VTR_HOOK_INSTALLED(g_source, get)) return;
    g_building = true;
    std::vector<RdrSprite> sprites;
    // i counts the calls, while get takes the index that next returned; a negative index ends the
    // list.
    for (int i = 0, index; (index = g_source.next(i)) >= 0; ++i) {
        RdrSprite s{};
        if (g_source.get(index, &s) && inWindow(s)) sprites.push_back(s);
    }
    if (sprites.empty()) {
        g_building = false;
        return;
    }
    std::vector<const RdrSprite*> order(sprites.size());
    // Pointers are taken only now that the vector is complete, since growing it would have moved
    // the sprites.
    for (std::size_t i = 0; i < sprites.size(); ++i) order[i] = &sprites[i];
    // Without either switch the source's own order is the drawing order.
    if (g_sortDebug || g_gameVars.spriteSortDebug) {
        // The frame given to spriteSetSortDebug is used while its switch is on; for the console
        // option it comes from the shell, or is 0 without that hook.
        if (!g_sortDebug) g_sortFrame = VTR_HOOK_INSTALLED(svcShell(), frameNumber) ? uint32_t(svcShell().frameNumber()) : 0;
        std::stable_sort(order.begin(), order.end(), sortBefore);
    }
    std::vector<QuadRecord> records;
    std::vector<QuadVertex> vertices(order.size() * 4);
    for (std::size_t i = 0; i < order.size(); ++i) {
        QuadRecord r;
        spriteRecord(*order[i], &r);
        // Only neighbours merge, so the drawing order is kept: textures A, A, B, A make three
        // records with counts 2, 1, 1. The vertices stay in the same order, so each record's quads
        // follow those of the record before.
        if (!records.empty() && sameRecord(records.back(), r)) ++records.back().quadCount;
        else records.push_back(r);
        spriteQuad(*order[i], &vertices[i * 4]);
    }
    const bool figure = VTR_CALL_HOOK(g_source, figureBehind);
    const QuadListHead head{figure ? kQuadListDepthWrites | kQuadListDepthTest : 0, int32_t(vertices.size()),
                            int32_t(records.size())};
    // The payload is the head, then the records, then the vertices, with no gaps; the counts in
    // the head tell where each part ends. If no space is granted, this batch is dropped.
    const std::size_t size = sizeof head + records.size() * sizeof(QuadRecord) + vertices.size() * sizeof(QuadVertex);
    if (auto* payload = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_DRAW_TEXTURED_QUAD_LISTS, size))) {
        std::memcpy(payload, &head, sizeof head);
        std::memcpy(payload + sizeof head, records.data(), records.size() * sizeof(QuadRecord));
        std::memcpy(payload + sizeof head + records.size() * sizeof(QuadRecord), vertices.data(),
                    vertices.size() * sizeof(QuadVertex));
        rdrQueueSend();
    }
    g_building = false;
}

void spriteSubmitOne(const RdrSprite& sprite) {
    struct {
        QuadRecord record;
        QuadVertex quad[4];
    } payload;
    // Proves there is no padding between record and vertices, so the struct can be sent as raw
    // bytes.
    static_assert(sizeof payload == sizeof(QuadRecord) + 4 * sizeof(QuadVertex));
    spriteRecord(sprite, &payload.record);
    spriteQuad(sprite, payload.quad);
    rdrQueue(RDRCMD_DRAW_TEXTURED_QUADS, &payload, sizeof payload);
}

// The source is reset after the submission, even when there was nothing to draw.
void rdrFlushSprites() {
    spriteSubmitAll();
    VTR_CALL_HOOK(g_source, reset);
}

// ---- Rotated and scaled drawing ----

namespace {

// One whole unit in 16.16 fixed point.
constexpr int64_t kS = 65536;

// One end of a destination row: x is the column and u, v the source position, all in 16.16. set
// stays false on a row no edge reached.
struct RowEnd {
    bool set = false;
    int64_t x = 0, u = 0, v = 0;
};

struct Corner {
    int x, y;
    int64_t u, v;  // source coordinates, 16.16
};

void walkEdge(const Corner& a, const Corner& b, int top, std::vector<RowEnd>& left, std::vector<RowEnd>& right) {
    // Walked from the upper end; a start corner on top fills right ends, an end corner left ends.
    const bool fromStart = a.y <= b.y;
    const Corner& up = fromStart ? a : b;
    const Corner& down = fromStart ? b : a;
    std::vector<RowEnd>& rows = fromStart ? right : left;
    // The lower end's own row is excluded and left to the next edge. From (10, 0) to (20, 4), n is
    // 4 and the rows get x = 10, 12.5, 15 and 17.5. A level edge still counts as one row.
    const int64_t n = std::max<int64_t>(1, int64_t(down.y) - up.y);
    for (int64_t r = 0; r < n; ++r) {
        const int64_t row = int64_t(up.y) + r - top;
        // Rows outside the kept range are skipped but still counted in r, so clipping does not
        // alter the slope.
        if (row < 0 || row >= int64_t(rows.size())) continue;
        RowEnd& e = rows[std::size_t(row)];
        e.set = true;
        e.x = int64_t(up.x) * kS + (int64_t(down.x) - up.x) * kS * r / n;
        // Source coordinates reach the lower end's value on the edge's last row.
        const int64_t d = n > 1 ? n - 1 : 1;
        e.u = up.u + (down.u - up.u) * r / d;
        e.v = up.v + (down.v - up.v) * r / d;
    }
}

void combine(uint8_t* d, const uint8_t* s, int mode, const uint8_t (*colors)[4], int64_t u, int64_t v, int64_t w,
             int64_t h, bool merge) {
    uint8_t out[4];
    // Works on a copy so that merging can compare the finished colour with the destination.
    std::memcpy(out, s, 4);
    if (mode == kRotoTint && colors) {
        // Colour 0 tints the whole image, with the division rounding down: 200 x 128 / 255 gives
        // 100.
        for (int c = 0; c < 4; ++c) out[c] = uint8_t(int(s[c]) * int(colors[0][c]) / 255);
    } else if (mode == kRotoCorners && colors) {
        // Colours 0 to 3 belong to the top left, top right, bottom right and bottom left of the
        // source. A source one pixel wide or high uses weight 0 on that axis, so it takes the left
        // or top colours.
        const double fx = w > 1 ? double(u) / double(w * kS) : 0.0, fy = h > 1 ? double(v) / double(h * kS) : 0.0;
        for (int c = 0; c < 4; ++c) {
            const double top = colors[0][c] * (1 - fx) + colors[1][c] * fx;
            const double bottom = colors[3][c] * (1 - fx) + colors[2][c] * fx;
            const double k = top * (1 - fy) + bottom * fy;
            out[c] = uint8_t(std::lround(double(s[c]) * k / 255.0));
        }
    }
    if (!merge) {
        std::memcpy(d, out, 4);
        return;
    }
    // A fully transparent result leaves the destination alone, and a fully transparent destination
    // is simply replaced.
    if (out[3] == 0) return;
    if (d[3] == 0) {
        std::memcpy(d, out, 4);
        return;
    }
    // Overlaps keep the larger value per channel, alpha included, so the merge cannot darken what
    // is there: 80 over 120 stays 120.
    for (int c = 0; c < 4; ++c) d[c] = std::max(d[c], out[c]);
}

}  // namespace

// Places the scaled, turned source around (cx, cy) by finding both ends of each destination row
// and stepping through the source between them. False means nothing was drawn; true means some
// rows met the clip, though their columns may all lie outside it.
bool drawRotoZoom(const RdrRect& clip, RdrImage* dst, const RdrImage& src, const RdrRect& source, int cx, int cy,
                  float angle, float scaleX, float scaleY, int mode, const uint8_t (*colors)[4], bool merge) {
    if (!dst || !dst->pixels || !src.pixels || dst->width <= 0 || dst->height <= 0 || src.width <= 0 || src.height <= 0)
        return false;
    if (!std::isfinite(angle) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return false;
    // The source rectangle within the source picture; the clip bounds what is drawn, not what
    // is read (a large glyph scaled down into a small canvas keeps all its columns).
    RdrRect s{std::max(source.x0, 0), std::max(source.y0, 0), std::min(source.x1, src.width),
              std::min(source.y1, src.height)};
    if (s.x1 <= s.x0 || s.y1 <= s.y0) return false;
    const RdrRect rows{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, dst->width),
                       std::min(clip.y1, dst->height)};
    if (rows.x1 <= rows.x0 || rows.y1 <= rows.y0) return false;
    const int64_t w = s.x1 - s.x0, h = s.y1 - s.y0;
    // Extents beyond any destination are pointless and would overflow the fixed-point walk.
    constexpr double kLimit = 1 << 20;
    const double fw = double(w) * double(scaleX), fh = double(h) * double(scaleY);
    if (!(std::fabs(fw) < kLimit) || !(std::fabs(fh) < kLimit)) return false;
    const int64_t wi = int64_t(fw), hi = int64_t(fh);
    // The odd pixel goes to the right and bottom: 10 pixels at scale 1.5 give 15, so hx is 7, ox
    // is 1 and the span runs from -7 to 8.
    const int64_t hx = wi / 2, hy = hi / 2, ox = wi & 1, oy = hi & 1;
    const double c = std::cos(-double(angle)), n = std::sin(-double(angle));
    const int64_t dx[4] = {-hx, hx + ox, hx + ox, -hx}, dy[4] = {-hy, -hy, hy + oy, hy + oy};
    // The far corners stop one step short of the edge so that they still name the last texel: for
    // w = 4, 262143 >> 16 is 3, while 262144 would give 4.
    const int64_t su[4] = {0, w * kS - 1, w * kS - 1, 0}, sv[4] = {0, 0, h * kS - 1, h * kS - 1};
    Corner k[4];
    for (int i = 0; i < 4; ++i) {
        // A rotation by the negated angle: (cos a dx + sin a dy, -sin a dx + cos a dy), the
        // sense the text layers rotate in.
        const double rx = c * double(dx[i]) - n * double(dy[i]);
        const double ry = n * double(dx[i]) + c * double(dy[i]);
        k[i] = Corner{int(int64_t(rx) + cx), int(int64_t(ry) + cy), su[i], sv[i]};
    }
    int top = k[0].y, bottom = k[0].y;  // rows top .. bottom - 1
    for (const Corner& q : k) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    const int first = std::max(top, rows.y0), last = std::min(bottom, rows.y1);
    if (last <= first) return false;
    // Tint and corner modes without colours have nothing to apply, so they count as plain copies.
    const bool plainCopy = !merge && ((mode != kRotoTint && mode != kRotoCorners) || !colors);
    // Only the rows inside the clip are kept.
    std::vector<RowEnd> left(std::size_t(last - first)), right(std::size_t(last - first));
    // The edge order matters. On an unturned image the level top edge first writes the left corner
    // as the top row's right end, and the next edge, down the right side, overwrites it with the
    // correct one.
    for (int e = 0; e < 4; ++e) walkEdge(k[e], k[(e + 1) % 4], first, left, right);
    for (int y = first; y < last; ++y) {
        const RowEnd& l = left[std::size_t(y - first)];
        const RowEnd& r = right[std::size_t(y - first)];
        if (!l.set || !r.set) continue;
        const int64_t x0 = l.x >> 16, x1 = r.x >> 16;
        // A row narrower than one pixel still draws one, so thin turned shapes keep no empty rows.
        const int64_t length = std::max<int64_t>(1, x1 - x0);
        // Divides by one less than the length so that the last pixel lands on the right end's
        // source position, give or take the truncation of the step.
        const int64_t steps = length > 1 ? length - 1 : 1;
        const int64_t du = (r.u - l.u) / steps, dv = (r.v - l.v) / steps;
        int64_t start = x0, u = l.u, v = l.v;
        // Columns cut off on the left still advance the source: with x0 = -3 and a clip at 0, u
        // and v move three steps first.
        if (start < rows.x0) {
            u += du * (rows.x0 - start);
            v += dv * (rows.x0 - start);
            start = rows.x0;
        }
        const int64_t end = std::min<int64_t>(x0 + length, rows.x1);
        // Rows are packed at 4 bytes a pixel with no extra stride, as in the source.
        uint8_t* line = dst->pixels + std::size_t(y) * std::size_t(dst->width) * 4;
        if (plainCopy && dv == 0) {
            // An unturned row reads one source row.
            const int64_t ty = s.y0 + std::clamp<int64_t>(v >> 16, 0, h - 1);
            const uint8_t* from = src.pixels + std::size_t(ty) * std::size_t(src.width) * 4;
            for (int64_t x = start; x < end; ++x, u += du) {
                const int64_t tx = s.x0 + std::clamp<int64_t>(u >> 16, 0, w - 1);
                std::memcpy(line + std::size_t(x) * 4, from + std::size_t(tx) * 4, 4);
            }
            continue;
        }
        if (plainCopy) {
            // What combine does for a plain copy, without its per-pixel choices.
            for (int64_t x = start; x < end; ++x, u += du, v += dv) {
                const int64_t tx = s.x0 + std::clamp<int64_t>(u >> 16, 0, w - 1);
                const int64_t ty = s.y0 + std::clamp<int64_t>(v >> 16, 0, h - 1);
                std::memcpy(line + std::size_t(x) * 4,
                            src.pixels + (std::size_t(ty) * std::size_t(src.width) + std::size_t(tx)) * 4, 4);
            }
            continue;
        }
        for (int64_t x = start; x < end; ++x, u += du, v += dv) {
            const int64_t tx = s.x0 + std::clamp<int64_t>(u >> 16, 0, w - 1);
            const int64_t ty = s.y0 + std::clamp<int64_t>(v >> 16, 0, h - 1);
            const uint8_t* texel = src.pixels + (std::size_t(ty) * std::size_t(src.width) + std::size_t(tx)) * 4;
            // The clamp keeps the corner weights within 0..1 even if stepping runs slightly past
            // the source.
            combine(line + std::size_t(x) * 4, texel, mode, colors, std::clamp<int64_t>(u, 0, w * kS), std::clamp<int64_t>(v, 0, h * kS), w, h, merge);
        }
    }
    return true;
}
