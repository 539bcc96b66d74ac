// SMF layout: the smallest size of every node, table columns, line breaking around floated
// images, horizontal and vertical alignment, and positions relative to the block's origin.
#include "font/smf.h"
#include "core/standin.h"

#include "graphics/atlas.h"
#include "font/ttsize.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The range check runs on the long, before the cast, so a huge number from markup cannot wrap when
// it becomes an int. Negative input gives 0.
int clampSize(long v) { return v < 0 ? 0 : v > kSmfMaxImageSize ? kSmfMaxImageSize : int(v); }
bool hasPrefix(const char* s, const char* prefix) { return strncasecmp(s, prefix, std::strlen(prefix)) == 0; }

// Both factors end up above zero whatever calcScreenScale delivers. The negated test also turns a
// NaN into 1, where a plain "<= 0" would let it through to the divisions in measureText.
void screenScales(float* xs, float* ys) {
    *xs = *ys = 1;
    if (isScreenScaled()) calcScreenScale(xs, ys);
    if (!(*xs > 0)) *xs = 1;
    if (!(*ys > 0)) *ys = 1;
}

// The scale stack holds percentages: 150 on top gives 1.5, and a block scale of 2 makes that 3. A
// block scale of 0 counts as not set, so text does not vanish.
float textScale(const TextAttribs* a, const SMBlock* node) {
    float s = float(smf_Top(a, kSmfStackScale)) * 0.01f;
    const float blockScale = node->block ? node->block->scale : 0;
    if (blockScale != 0 && std::isfinite(blockScale)) s *= blockScale;
    return s;
}

// The font answers in screen pixels, and dividing by the screen scale brings that back to layout
// units. Rounding up keeps the box from being narrower than its text. The height comes from the
// font alone, so words in the same font and scale are equally high. The saved font state must be
// restored before returning.
void measureText(TextAttribs* a, SMBlock* node, const char* text) {
    SmfFontSave save{};
    TTDrawContext* font = smf_SetupDrawFont(a, &save);
    const float s = textScale(a, node);
    float xs, ys;
    screenScales(&xs, &ys);
    int width = 0, advance = 0;
    ttFontGetUTF8StringDimensions(font, s, s, text, &width, &advance);
    node->minHeight = std::ceil(ttFontGetHeight(font, s, s) / ys);
    node->minWidth = std::ceil(float(width) / xs);
    smf_RestoreDrawFont(&save);
}

// An atlas name from markup: a table name only, never a path.
bool safeArtName(const char* name) { return name[0] && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, ".."); }

// The fallback is written first and stays unless the hook yields a texture with both sides above
// zero, so a caller never sees half a size.
void portraitSize(const char* src, int* w, int* h, int fallback) {
    *w = *h = fallback;
    AtlasTex* tex = VTR_CALL_HOOK(smfImageHooks(), portrait, src);
    if (tex && tex->width > 0 && tex->height > 0) *w = tex->width, *h = tex->height;
}

// The size used for a side that the markup leaves out. The prefix of the source picks the rule,
// and a source that matches none, or whose art is not found, stays 0 by 0 and takes no room apart
// from its border.
void defaultImageSize(const SmfImageData* image, float textScaleNow, int* w, int* h) {
    const char* src = image->src;
    *w = *h = 0;
    if (hasPrefix(src, "pow:")) {
        const auto kind = VTR_HOOK_MEMBER(smfImageHooks(), powerKind);
        *w = *h = kind && kind(src + 4) == 1 ? 48 : 32;
    } else if (hasPrefix(src, "rec:")) {
        *w = 96, *h = 64;
    } else if (hasPrefix(src, "npc:") || hasPrefix(src, "svr:")) {
        if (std::atoi(src + 4) < 0) return;
        int pw = 0, ph = 0;
        portraitSize(src, &pw, &ph, 0);
        const int larger = std::max(pw, ph);
        // The longer side becomes 128 and the other follows in proportion: a 256 by 64 portrait
        // gives 128 by 32. The test for a positive side also guards the division.
        if (larger > 0) *w = pw * 128 / larger, *h = ph * 128 / larger;
    } else if (hasPrefix(src, "empty:")) {
        // The source carries its own size: "empty:64_32" gives 64 by 32. strtol leaves end on the
        // first character after the width, and without an underscore there the height is 0.
        const char* p = src + 6;
        char* end = nullptr;
        *w = clampSize(std::strtol(p, &end, 10));
        *h = end && *end == '_' ? clampSize(std::strtol(end + 1, nullptr, 10)) : 0;
    } else if (hasPrefix(src, "picturebrowser:")) {
        const SmfImageHooks& hooks = smfImageHooks();
        int pw = 0, ph = 0;
        if (VTR_CALL_HOOK(hooks, pictureBrowserSize, std::atoi(src + 15), textScaleNow, &pw, &ph))
            *w = clampSize(pw), *h = clampSize(ph);
    } else if (hasPrefix(src, "mmframe:")) {
        if (std::atoi(src + 8) < 0) return;
        portraitSize(src, w, h, 256);
    } else if (hasPrefix(src, "mmmap:")) {
        *w = *h = 256;
    } else if (hasPrefix(src, "costume:")) {
        // No default: width and height attributes size it.
    } else if (safeArtName(src)) {
        if (AtlasTex* tex = uiArt(src)) *w = tex->width, *h = tex->height;
    }
    *w = clampSize(*w), *h = clampSize(*h);
}

// Width and height are filled in separately, so the proportions are not kept: a width of 50 on art
// of 128 by 64 gives 50 by 64. The border is added after the block scale and therefore does not
// grow with it.
void imageSize(TextAttribs* a, SMBlock* node) {
    const auto* image = static_cast<const SmfImageData*>(node->data);
    if (!image) return;
    int dw = 0, dh = 0;
    if (image->width <= 0 || image->height <= 0) defaultImageSize(image, textScale(a, node), &dw, &dh);
    float w = float(image->width > 0 ? image->width : dw);
    float h = float(image->height > 0 ? image->height : dh);
    const float blockScale = node->block ? node->block->scale : 0;
    if (blockScale != 0 && std::isfinite(blockScale)) {
        w = std::trunc(std::clamp(w * blockScale, 0.0f, float(kSmfMaxImageSize)));
        h = std::trunc(std::clamp(h * blockScale, 0.0f, float(kSmfMaxImageSize)));
    }
    node->minWidth = w + 2.0f * float(node->border);
    node->minHeight = h + 2.0f * float(node->border);
}

// Children are measured before their parent, because a container's minimum is built from theirs.
// The walk also carries the attributes along in document order, so a font or scale tag affects the
// siblings measured after it. A node that smf_ApplyAttribNode handles returns early with its sizes
// untouched.
void getMinimumSize(SMBlock* node, TextAttribs* a) {
    for (SMBlock* c : node->children) getMinimumSize(c, a);
    if (smf_ApplyAttribNode(a, node)) return;
    const float b2 = 2.0f * float(node->border);
    float w = 0, h = 0;
    switch (smf_Kind(node)) {
    case kSmfWord:
        // The empty word that ends every text takes no room: an empty text is one unit high.
        if (!node->data || !static_cast<const char*>(node->data)[0]) {
            node->minWidth = node->minHeight = 0;
            return;
        }
        measureText(a, node, static_cast<const char*>(node->data));
        return;
    case kSmfBlank:
    case kSmfBr:
        // A break is measured as a space for its height only, so a line holding nothing but a
        // break still has the height of the current font.
        measureText(a, node, " ");
        node->minWidth = smf_Kind(node) == kSmfBr ? 0.0f : std::max(node->minWidth, 3.0f);
        return;
    case kSmfImg:
        imageSize(a, node);
        return;
    case kSmfTable:
        // Rows stack, so a table takes the widest row and the sum of the heights. A row does the
        // reverse, with its cells side by side.
        for (const SMBlock* c : node->children) w = std::max(w, std::trunc(c->minWidth)), h += std::trunc(c->minHeight);
        node->minWidth = w + b2, node->minHeight = h + b2;
        return;
    case kSmfTr:
        for (const SMBlock* c : node->children) w += std::trunc(c->minWidth), h = std::max(h, std::trunc(c->minHeight));
        node->minWidth = w + b2, node->minHeight = h + b2;
        return;
    case kSmfTd:
    case kSmfSpan:
        // The contents may wrap down to one item per line, so the narrowest possible cell is as
        // wide as its widest single child. The height here is just a lower bound, and calcHeights
        // works out the real one once the widths are known.
        for (const SMBlock* c : node->children)
            w = std::max(w, std::trunc(c->minWidth)), h = std::max(h, std::trunc(c->minHeight));
        node->minWidth = w + b2, node->minHeight = h + b2;
        return;
    case -1:
        for (const SMBlock* c : node->children)
            w = std::max(w, std::trunc(c->minWidth)), h = std::max(h, std::trunc(c->minHeight));
        node->minWidth = w, node->minHeight = h;
        return;
    default:
        node->minWidth = node->minHeight = 0;
    }
}

// A result of 0 means no width was asked for, and calcTable then lets the column size itself.
int cellRequest(const SMBlock* n) {
    return smf_Kind(n) == kSmfTd && n->data ? static_cast<const SmfCellData*>(n->data)->width : 0;
}

// The cells of a row that make columns (the first ten).
std::vector<SMBlock*> rowCells(const SMBlock* tr) {
    std::vector<SMBlock*> cells;
    for (SMBlock* c : tr->children)
        if (smf_Kind(c) == kSmfTd) cells.push_back(c);
    return cells;
}

// Gives the cells of a column one common request, the largest found in any row: rows asking 30, 0
// and 20, 50 both end up with 30, 50. The recursion has to come first, since it sets each cell
// back to its own request and would undo the shared values.
void getRequestedWidth(SMBlock* node) {
    node->requested = cellRequest(node);
    for (SMBlock* c : node->children) getRequestedWidth(c);
    if (smf_Kind(node) != kSmfTable) return;
    int request[kSmfMaxColumns] = {};
    for (const SMBlock* tr : node->children) {
        if (smf_Kind(tr) != kSmfTr) continue;
        const auto cells = rowCells(tr);
        for (size_t j = 0; j < cells.size() && j < kSmfMaxColumns; ++j)
            request[j] = std::max(request[j], cells[j]->requested);
    }
    for (const SMBlock* tr : node->children) {
        if (smf_Kind(tr) != kSmfTr) continue;
        const auto cells = rowCells(tr);
        for (size_t j = 0; j < cells.size() && j < kSmfMaxColumns; ++j) cells[j]->requested = request[j];
    }
}

// The minimums are cleared too, because calcHeights later copies minHeight back into the height of
// words, blanks, breaks and images, and stray text between rows or cells would take up room again.
void zeroSizes(SMBlock* n) { n->width = n->height = n->minWidth = n->minHeight = 0; }

void calcWidths(SMBlock* node, float available);

// Shares the inner width among the columns. With 200 units, a first column asking 30 percent gets
// 60; a second without a request and with a minimum of 21 starts there and takes the remaining
// 119, ending at 140. The cells are then laid out at those widths, which may lead into nested
// tables.
void calcTable(SMBlock* table, float inner) {
    int border = 0;
    int request[kSmfMaxColumns] = {}, minimum[kSmfMaxColumns] = {};
    bool present[kSmfMaxColumns] = {};
    for (const SMBlock* tr : table->children) {
        if (smf_Kind(tr) != kSmfTr) continue;
        border = std::max(border, tr->border);
        const auto cells = rowCells(tr);
        for (size_t j = 0; j < cells.size() && j < kSmfMaxColumns; ++j) {
            present[j] = true;
            request[j] = std::max(request[j], cells[j]->requested);
            // Adding one before the cut to int makes the minimum at least 1 and always more than
            // the measured width. A column without a request, still at width 0, therefore falls
            // below it and is treated as automatic further down.
            minimum[j] = std::max(minimum[j], int(cells[j]->minWidth + 1));
        }
    }
    int columns = 0;
    while (columns < kSmfMaxColumns && present[columns]) ++columns;
    // The space can be zero or negative when borders eat up a narrow table. The 64-bit type keeps
    // the sums of column widths from overflowing.
    const int64_t space = int64_t(inner) - 2 * int64_t(border);
    int64_t width[kSmfMaxColumns] = {};
    bool automatic[kSmfMaxColumns] = {};
    for (int j = 0; j < columns; ++j) {
        if (request[j] <= 0) continue;
        // A percentage of no space means nothing, and the fraction below would divide by zero, so
        // the column simply takes its minimum.
        if (space <= 0) {
            width[j] = minimum[j];
            continue;
        }
        width[j] = int64_t(std::ceil(double(space) * request[j] / 100.0));
        if (width[j] < minimum[j]) {
            // The extra half unit makes the rounding land above the minimum: for a minimum of 41
            // in 200 units the result is 42. The column thus stays a percentage column in the next
            // loop instead of turning automatic.
            const double fraction = (minimum[j] + 0.5) / double(space);
            width[j] = int64_t(std::ceil(double(space) * fraction));
        }
    }
    int64_t autoSum = 0, percentSum = 0;
    int autoCount = 0;
    for (int j = 0; j < columns; ++j) {
        if (width[j] < minimum[j]) {
            automatic[j] = true;
            width[j] = minimum[j];
            autoSum += width[j];
            ++autoCount;
        } else {
            percentSum += width[j];
        }
    }
    // Percentage columns shrink to fit; they never grow.
    const int64_t share = columns > autoCount ? (space - autoSum - percentSum) / (columns - autoCount) : 0;
    int64_t percentSum2 = 0;
    for (int j = 0; j < columns; ++j) {
        if (automatic[j]) continue;
        // Each column gives up one unit more than its share, since the division drops the
        // remainder, and the last loop hands spare units back. Two columns of 60 percent in 200
        // units start at 120 each; the share is -20, both shrink by 21 to 99, and both then regain
        // one to reach 100.
        if (share - 1 <= 0) width[j] += share - 1;
        percentSum2 += width[j];
    }
    if (autoCount > 0) {
        // Never below the minimums: a table too wide for its space sticks out.
        const int64_t extra = std::max<int64_t>(0, (space - autoSum - percentSum2) / autoCount);
        for (int j = 0; j < columns; ++j)
            if (automatic[j]) width[j] += extra;
    }
    int64_t total = 0;
    for (int j = 0; j < columns; ++j) total += width[j];
    // Spreads what the integer divisions left over, one unit per column from the left: three
    // automatic columns of 33 in 100 units become 34, 33, 33.
    for (int j = 0; j < columns && total < space; ++j) ++width[j], ++total;
    table->width = float(total + 2 * border);
    for (SMBlock* tr : table->children) {
        if (smf_Kind(tr) != kSmfTr) {
            zeroSizes(tr);
            continue;
        }
        tr->width = inner;
        int j = 0;
        for (SMBlock* cell : tr->children) {
            if (smf_Kind(cell) != kSmfTd) {
                zeroSizes(cell);
                continue;
            }
            // Cells past the last column get no width.
            cell->width = j < columns ? float(std::max<int64_t>(0, width[j])) : 0.0f;
            calcWidths(cell, cell->width);
            ++j;
        }
    }
}

// Widths run from the top down: a container fills its parent's inner width, a table divides that
// width itself, and a leaf keeps its measured minimum. The minimums and requests must already be
// set.
void calcWidths(SMBlock* node, float available) {
    const float inner = available - 2.0f * float(node->border);
    for (SMBlock* c : node->children) {
        if (smf_Kind(c) == kSmfTable) {
            calcTable(c, inner);
        } else if (c->isContainer) {
            c->width = inner;
            calcWidths(c, inner);
        } else {
            c->width = c->minWidth;
        }
    }
}

// ---- Line breaking

struct Float {
    SMBlock* node;
    int top, bottom;  // rows covered: [top, bottom)
    int edge;         // the limit it sets
    bool fits;
    bool right;
};

// Answers how far a line at a given row may reach to the left and right. Edges already include the
// floats they were placed beside, so the limits take the furthest edge and do not add widths: a
// float ending at 52 with a 30 wide one next to it gives 82. An indent counts for its exact row
// only.
struct Flow {
    int border = 0, width = 0;
    std::vector<Float> floats;
    std::vector<std::pair<int, int>> indents;  // row, extra left
    int defaultLeft() const { return border; }
    int defaultRight() const { return width - border; }
    int left(int row) const {
        int l = defaultLeft();
        for (const auto& [r, extra] : indents)
            if (r == row) l += extra;
        for (const Float& f : floats)
            if (f.fits && !f.right && row >= f.top && row < f.bottom) l = std::max(l, f.edge);
        return l;
    }
    int right(int row) const {
        int r = defaultRight();
        for (const Float& f : floats)
            if (f.fits && f.right && row >= f.top && row < f.bottom) r = std::min(r, f.edge);
        return r;
    }
    bool leftFloatAt(int row) const {
        for (const Float& f : floats)
            if (f.fits && !f.right && row >= f.top && row < f.bottom) return true;
        return false;
    }
    // The last row covered by a float that fits, or -1 without one, so that adding 1 gives the
    // first free row or 0.
    int lowestChanged() const {
        int low = -1;
        for (const Float& f : floats)
            if (f.fits && f.bottom > f.top) low = std::max(low, f.bottom - 1);
        return low;
    }
};

bool isFloat(const SMBlock* n) { return smf_Kind(n) == kSmfImg && (n->align == 1 || n->align == 2); }
// Table cells are missing from this list on purpose of layout: they are containers, yet they must
// stay side by side on the line of their row.
bool breaksAlways(int kind) {
    return kind == kSmfTable || kind == kSmfTr || kind == kSmfSpan || kind == kSmfSpanEnd || kind == kSmfP ||
           kind == kSmfPEnd || kind == kSmfBr;
}

int ceilDiv(int64_t a, int64_t b) { return int(std::ceil(double(a) / double(b))); }

// Closes a line once its members are known: each takes the full line height, then the free space
// is handed out. Alignment 2 shifts by the whole gap and 3 by half of it, while 6 widens the
// nodes. Giving cells the line height is also what makes all cells on a row's line equally high.
void finishLine(const std::vector<SMBlock*>& line, int lineHeight, int align, int rightLimit, int cursor,
                bool justify) {
    for (SMBlock* n : line) n->height = float(lineHeight);
    const int gap = rightLimit - cursor;
    if (align == 2 || align == 3) {
        const int shift = align == 2 ? gap : gap / 2;
        for (SMBlock* n : line) n->x += float(shift);
    } else if (align == 6 && justify && gap > 0) {
        int count = 0;
        for (const SMBlock* n : line)
            if (n->width > 0) ++count;
        int k = 0;
        for (SMBlock* n : line) {
            if (!(n->width > 0)) continue;
            // Taking differences of rounded positions makes the shares add up to the gap exactly
            // and keeps neighbours touching. A gap of 10 over three nodes puts the marks at 0, 4,
            // 7 and 10, so the nodes move by 0, 4 and 7 and widen by 4, 3 and 3.
            const int now = ceilDiv(int64_t(k) * gap, count), next = ceilDiv(int64_t(k + 1) * gap, count);
            n->x += float(now);
            n->width += float(next - now);
            ++k;
        }
    }
}

// Uses the narrowest opening over all rows the picture will cover, as an earlier float may begin
// further down. A picture too wide for it is put at the left limit without a claim on the rows, so
// text does not avoid it.
void placeFloat(Flow* flow, SMBlock* f, int row) {
    const int h = int(f->height), w = int(f->width);
    // The limits change only where a float or an indent starts: those rows are enough.
    int left = flow->left(row), right = flow->right(row);
    auto consider = [&](int r) {
        if (r > row && r < row + h) left = std::max(left, flow->left(r)), right = std::min(right, flow->right(r));
    };
    for (const Float& other : flow->floats) consider(other.top);
    for (const auto& indent : flow->indents) consider(indent.first);
    f->x = float(left);
    f->y = float(row);
    Float rec{f, row, row + h, 0, false, f->align == 2};
    if (right - left >= w) {
        rec.fits = true;
        if (rec.right) {
            f->x = float(right - w);
            rec.edge = right - w;
        } else {
            rec.edge = left + w;
        }
    }
    flow->floats.push_back(rec);
}

// When the line at y has more room than the one before, a float that set the old limit has ended.
// If it is much shorter than the gap down to y, it is lowered by half the gap to sit beside the
// middle of the text. With 3 rows from 10 and y at 30, the gap is 19, and 18 is less, so it moves
// by 9. The recorded rows stay, so the limits do not change.
void recentre(Flow* flow, int y, int oldLeft, int oldRight) {
    auto move = [&](bool rightSide, int oldLimit) {
        int f = -1;
        for (const Float& fl : flow->floats) {
            if (!fl.fits || fl.right != rightSide || fl.bottom > y) continue;
            const int bottomRow = fl.bottom - 1;
            const int limit = rightSide ? flow->right(bottomRow) : flow->left(bottomRow);
            if (limit == oldLimit) f = std::max(f, bottomRow);
        }
        if (f < 0) return;
        const int gap = y - f + 1;
        for (Float& fl : flow->floats)
            if (fl.fits && fl.right == rightSide && fl.bottom - 1 == f && (fl.bottom - fl.top) * 6 < gap)
                fl.node->y += float(gap / 2);
    };
    if (flow->right(y) > oldRight) move(true, oldRight);
    if (flow->left(y) < oldLeft) move(false, oldLeft);
}

// Places the children of a container in lines and derives its height from them. Inner containers
// go first because their heights decide the line height. Mode 1 keeps everything on one line and
// leaves floats out; mode 3 indents the lines after a break.
void calcHeights(SMBlock* node, int mode) {
    for (SMBlock* c : node->children) {
        if (c->isContainer) {
            calcHeights(c, mode);
        } else {
            const int kind = smf_Kind(c);
            c->height = kind == kSmfWord || kind == kSmfBlank || kind == kSmfBr || kind == kSmfImg ? c->minHeight : 0;
        }
    }
    if (!node->isContainer) return;
    Flow flow;
    flow.border = node->border;
    flow.width = int(node->width);
    int y = node->border;
    int cursor = flow.left(y);
    int offset = 0, lineHeight = 0;
    int lineLeft = flow.left(y), lineRight = flow.right(y);
    std::vector<SMBlock*> line;
    const auto& kids = node->children;
    for (SMBlock* c : kids) {
        const int kind = smf_Kind(c);
        const bool floating = isFloat(c);
        if (mode == 1 && floating) continue;
        const bool breaks = mode != 1 && (float(offset) + c->width > float(flow.right(y) - flow.left(y)) ||
                                          floating || breaksAlways(kind));
        if (breaks) {
            // A break tag at the very start closes an empty line of height 0, so y does not move.
            // Passing false for a line ended by a break tag keeps that short line from being
            // stretched.
            finishLine(line, lineHeight, node->align, flow.right(y), cursor, kind != kSmfBr);
            y += lineHeight;
            if (mode == 3) flow.indents.push_back({y, 20});
            if (kind == kSmfTable) {
                while (flow.leftFloatAt(y)) ++y;
            } else if (!line.empty() && smf_Kind(line.back()) == kSmfBlank) {
                line.back()->width = line.back()->height = 0;
            } else if (kind == kSmfPEnd) {
                y += 10;
            }
            line.clear();
            // The float goes in after y has moved past the closed line and before the cursor is
            // read, so the following text starts beside it. It never joins the line, and
            // finishLine therefore neither shifts nor stretches it.
            if (floating) placeFloat(&flow, c, y);
            cursor = flow.left(y);
            offset = lineHeight = 0;
            // Needs the limits of the previous line, so it has to run before they are replaced on
            // the next line.
            recentre(&flow, y, lineLeft, lineRight);
            lineLeft = flow.left(y), lineRight = flow.right(y);
            if (floating) continue;
        }
        // A blank at the start of a line collapses, so wrapped text begins flush with the limit.
        if (kind == kSmfBlank && cursor == flow.left(y) && mode != 1) c->width = c->height = 0;
        c->x = float(cursor);
        c->y = float(y);
        const int w = int(c->width);
        cursor += w;
        offset += w;
        lineHeight = std::max(lineHeight, int(c->height));
        line.push_back(c);
    }
    // The last line is aligned right or centred like the others but never justified.
    const int align = node->align == 2 || node->align == 3 ? node->align : 0;
    finishLine(line, lineHeight, align, flow.right(y), cursor, false);
    y += lineHeight;
    // A float may reach below the last line of text; the container grows to enclose it, and the
    // border is added below that.
    y = std::max(y, flow.lowestChanged() + 1);
    y += node->border;
    const int kind = smf_Kind(node);
    if (kind == -1)
        node->height = float(y + 1);
    else if (kind == kSmfTable || kind == kSmfTr || kind == kSmfTd || kind == kSmfSpan)
        node->height = float(y);
    else
        node->height = 0;
}

// Moves the contents of a container taller than they are: with a height of 100 and contents ending
// at 40, alignment 3 moves them by 30 and 5 by 60. The spare height typically comes from
// finishLine, which stretched the cell to its row. Positions must still be relative to the parent
// here.
void calcAlignment(SMBlock* node) {
    if (node->isContainer && (node->valign == 3 || node->valign == 5)) {
        int lowest = 0;
        for (const SMBlock* c : node->children) lowest = std::max(lowest, int(c->y + c->height));
        if (float(lowest) < node->height) {
            const int diff = int(node->height) - lowest;
            const int move = node->valign == 3 ? diff / 2 : diff;
            for (SMBlock* c : node->children) c->y += float(move);
        }
    }
    for (SMBlock* c : node->children) calcAlignment(c);
}

// Turns parent-relative positions into block-relative ones. A node is final before its children
// add its position to theirs, and a second run on the same layout would add the offsets twice.
void calcLocations(SMBlock* node) {
    for (SMBlock* c : node->children) {
        c->x += node->x;
        c->y += node->y;
        calcLocations(c);
    }
}

}  // namespace

// The passes depend on each other in this order: widths need the minimums and requests, line
// breaking needs the widths, vertical alignment needs the heights, and the positions become
// absolute last. The attributes are used and changed by the measuring pass alone. A null root or
// null attributes leave everything as it was.
void smf_Format(SMBlock* root, int width, int formatMode, TextAttribs* attribs) {
    if (!root || !attribs) return;
    getMinimumSize(root, attribs);
    getRequestedWidth(root);
    root->x = root->y = 0;
    root->width = float(width);
    calcWidths(root, float(width));
    calcHeights(root, formatMode);
    calcAlignment(root);
    calcLocations(root);
}
