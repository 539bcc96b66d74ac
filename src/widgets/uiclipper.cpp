// The clip stack.
#include "widgets/uiclipper.h"

#include "app/window.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "ui/screenscale.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a stack of clip rectangles, each held both in reference units and in window pixels. A push
// adds a pooled entry and then fills it through clipperModifyCurrent, the one place where pixels
// are worked out, so an entry keeps the screen scale of the moment it was last set. Quad tests and
// cuts read the pixel rectangle, while box tests read the reference one. The scissor calls use the
// same stack, so their on and off must nest with other pushes and pops.
MemoryPool* s_clipPool = nullptr;
ClipEntry** s_stack = nullptr;
int s_scissorOn = 0;
// Outlives setScissor(0): the next setScissor(1) starts from the last box set.
UIBox s_scissorBox = {};

ClipEntry* newEntry() {
    if (!s_clipPool) {
        s_clipPool = createMemoryPool("clipperPush", __FILE__, __LINE__);
        initMemoryPool(s_clipPool, sizeof(ClipEntry), 16);
    }
    return static_cast<ClipEntry*>(mpAlloc(s_clipPool));
}

void pushEntry(const UIBox& box) {
    ClipEntry* entry = newEntry();
    // The entry must be on the stack before it is filled, because clipperModifyCurrent writes to
    // the top one.
    eaPush(&s_stack, entry);
    UIBox copy = box;
    clipperModifyCurrent(&copy);
}

// The height of the 2-D picture the pixel rectangle is measured from.
float pictureHeight(float ys) {
    // Under uniform scale the picture is the scaled reference height in whole pixels, which can
    // differ from the height of the target.
    if (menuUsesUniformScale()) return std::trunc(kRefScreenHeight * ys);
    int width = 0, height = 0;
    screenTargetSize(&width, &height);
    return float(height);
}

}  // namespace

void clipperPush(const UIBox* box) {
    const UIBox whole = {0, 0, kClipWholeScreen, kClipWholeScreen};
    pushEntry(box ? *box : whole);
}

void clipperPushRestrict(UIBox* box) {
    ClipEntry* top = clipperGetCurrent();
    if (!box || !top) {
        clipperPush(box);
        return;
    }
    uiBoxNormalize(box);
    // Whole units, truncating toward zero.
    const float bx0 = std::trunc(box->x), by0 = std::trunc(box->y);
    // The far edge is taken from the origin already truncated. For x 10.6 and width 5.6 the edges
    // are 10 and 15, not 16.
    const float bx1 = std::trunc(bx0 + box->width), by1 = std::trunc(by0 + box->height);
    const UIBox& p = top->box;
    const float px0 = std::trunc(p.x), py0 = std::trunc(p.y);
    const float px1 = std::trunc(px0 + p.width), py1 = std::trunc(py0 + p.height);
    // Boxes that do not meet still push an entry, an empty one, so the caller's matching pop
    // removes its own entry and not the parent's. Boxes that merely touch pass this test and get a
    // zero width or height below.
    if (bx0 > px1 || by0 > py1 || px0 > bx1 || py0 > by1) {
        const UIBox empty = {0, 0, 0, 0};
        pushEntry(empty);
        return;
    }
    const float x0 = std::max(bx0, px0), y0 = std::max(by0, py0);
    const UIBox inside = {x0, y0, std::min(bx1, px1) - x0, std::min(by1, py1) - y0};
    pushEntry(inside);
}

void clipperPushCorners(const CBox* corners) {
    UIBox box;
    uiBoxFromCorners(&box, corners);
    // Null corners leave box unfilled, so null is passed on and means the whole screen.
    clipperPush(corners ? &box : nullptr);
}

void clipperPop() {
    if (eaSize(&s_stack) == 0) return;
    mpFree(s_clipPool, eaPop(&s_stack));
}

void clipperModifyCurrent(UIBox* box) {
    ClipEntry* entry = clipperGetCurrent();
    if (!box || !entry) return;
    // Normalises the caller's box as well, which is why callers holding a const or stored box pass
    // a copy.
    uiBoxNormalize(box);
    entry->box = *box;
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    // Height is needed twice, because y is flipped to measure from the bottom. With scale 1, no
    // offset and a picture 600 high, a box at y 100 of height 50 gets pixel y 600 - 150 = 450.
    const float height = box->height * ys;
    entry->pixelBox.width = box->width * xs;
    entry->pixelBox.height = height;
    entry->pixelBox.x = box->x * xs + xoff;
    // The bottom edge measured from the bottom of the picture.
    entry->pixelBox.y = pictureHeight(ys) - (box->y * ys - yoff + height);
}

ClipEntry* clipperGetCurrent() {
    // The pointer returned is good only until that entry is popped, since the pop gives its memory
    // back to the pool.
    const int n = eaSize(&s_stack);
    return n ? s_stack[n - 1] : nullptr;
}

int clipperGetCount() { return eaSize(&s_stack); }

UIBox* clipperPixelBox(ClipEntry* entry) { return entry ? &entry->pixelBox : nullptr; }

bool clipperIntersects(UIBox* box) {
    ClipEntry* top = clipperGetCurrent();
    // This comes before the null check, so with an empty stack even a null box counts as visible.
    if (!top) return true;
    if (!box) return false;
    return uiBoxIntersects(box, &top->box);
}

void clipperSetScrollData(void* data, int value) {
    ClipEntry* top = clipperGetCurrent();
    if (!top) return;
    top->scrollData = data;
    top->scrollValue = value;
}

bool clipperOverlapsQuad(const ClipEntry* entry, float left, float top, float right, float bottom, float xoff,
                         float yoff) {
    if (!entry) return true;
    const UIBox& p = entry->pixelBox;
    // The sprite's coordinates lack the letterbox offset that the pixel rectangle includes, so it
    // is added before comparing.
    left += xoff;
    right += xoff;
    top += yoff;
    bottom += yoff;
    // Touching is not overlapping.
    return right > p.x && bottom < p.y + p.height && left < p.x + p.width && top > p.y;
}

bool clipperTestValues(ClipEntry* entry, const float* leftTop, const float* rightBottom) {
    if (!entry) return true;
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    return clipperOverlapsQuad(entry, leftTop[0], leftTop[1], rightBottom[0], rightBottom[1], xoff, yoff);
}

bool clipperClipQuad(ClipEntry* entry, float* left, float* top, float* right, float* bottom, float* uLeft,
                     float* vTop, float* uRight, float* vBottom) {
    if (!entry) return true;
    const UIBox& p = entry->pixelBox;
    const float px0 = p.x, px1 = p.x + p.width, py0 = p.y, py1 = p.y + p.height;
    // y grows upward: top is the larger value.
    if (*right <= px0 || *left >= px1 || *top <= py0 || *bottom >= py1) return false;
    // Size and texture span are taken before any cut, so each cut uses the original proportions. A
    // quad from 0 to 100 with u from 0 to 1, clipped to 25 to 75, ends with u from 0.25 to 0.75.
    // The divisions cannot meet zero: an edge is cut only when it lies outside and the opposite
    // edge is known to be beyond that limit.
    const float width = *right - *left, height = *top - *bottom;
    const float du = *uRight - *uLeft, dv = *vBottom - *vTop;
    if (*left < px0) {
        *uLeft += du * (px0 - *left) / width;
        *left = px0;
    }
    if (*right > px1) {
        *uRight -= du * (*right - px1) / width;
        *right = px1;
    }
    if (*top > py1) {
        *vTop += dv * (*top - py1) / height;
        *top = py1;
    }
    if (*bottom < py0) {
        *vBottom -= dv * (py0 - *bottom) / height;
        *bottom = py0;
    }
    return true;
}

void setScissor(int on, const char* file, int line) {
    s_scissorOn = on;
    if (on) {
        // Each call with on set pushes again, so each needs its own call with 0.
        clipperPush(&s_scissorBox);
        // Only the pointer to the file name is kept, so the string must outlive the entry.
        clipperSetScrollData(const_cast<char*>(file), line);
    } else {
        clipperPop();
    }
}

void setScissorBox(int x, int y, int width, int height) {
    s_scissorBox = {float(x), float(y), float(width), float(height)};
    UIBox copy = s_scissorBox;
    // Changes the top entry at once, so the box can be moved while the scissor is on. With an
    // empty stack it is only stored for the next setScissor(1).
    clipperModifyCurrent(&copy);
}

int scissorIsOn() { return s_scissorOn; }
const UIBox* scissorBox() { return &s_scissorBox; }

void clipperResetForTests() {
    while (clipperGetCount()) clipperPop();
    s_scissorOn = 0;
    s_scissorBox = {};
}
