/*
 * Collects a frame's rectangles in a fixed array and turns them into white-textured sprites inside
 * one 2-D pass. drawColorBox goes through drawFilledBox, which puts the corners in order;
 * frameBoxesFlush later submits the boxes in the order they were added and empties the list. The
 * array and its count are plain globals without a lock, so adding and flushing must not overlap.
 */
#include "graphics/colorbox.h"

#include "graphics/gfxview.h"

#include "renderer/rdrsprite.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

#include <algorithm>
#include <cstring>

namespace {

struct Box {
    int x0, y0, x1, y1;
    uint32_t rgba[4];
};

Box g_boxes[kFrameBoxMax];
int g_count = 0;

}  // namespace

void drawFilledBox(int x0, int y0, int x1, int y1, const uint32_t rgba[4]) {
    if (g_count >= kFrameBoxMax) return;
    Box& b = g_boxes[g_count++];
    // Only the corners are sorted. The colours keep their slots, so swapped corners do not swap
    // the colours with them.
    b.x0 = std::min(x0, x1);
    b.x1 = std::max(x0, x1);
    b.y0 = std::min(y0, y1);
    b.y1 = std::max(y0, y1);
    std::memcpy(b.rgba, rgba, sizeof b.rgba);
}

void drawColorBox(const ColorBox* box, float dx, float dy) {
    if (!box) return;
    const float a = box->x + dx, b = box->x + dx + box->width;
    drawFilledBox(int(std::min(a, b)), int(box->y + dy), int(std::max(a, b)), int(box->y + dy + box->height), box->rgba);
}

int frameBoxCount() { return g_count; }

bool frameBoxAt(int index, int out[4], uint32_t rgba[4]) {
    if (index < 0 || index >= g_count) return false;
    const Box& b = g_boxes[index];
    out[0] = b.x0, out[1] = b.y0, out[2] = b.x1, out[3] = b.y1;
    std::memcpy(rgba, b.rgba, sizeof b.rgba);
    return true;
}

void frameBoxesFlush() {
    if (g_count == 0) return;
    // The 2-D pass counts y up from the bottom and takes a sprite's top edge first: given the
    // other way round, the box is upside down and its back face is culled.
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    for (int i = 0; i < g_count; ++i) {
        const Box& b = g_boxes[i];
        RdrSprite s{};
        s.texture = texWhite();
        // On a screen 600 high, a box from y 10 to 30 becomes y0 = 590 and y1 = 570.
        s.x0 = float(b.x0), s.y0 = float(height - b.y0), s.x1 = float(b.x1), s.y1 = float(height - b.y1);
        std::memcpy(s.rgba, b.rgba, sizeof s.rgba);
        s.uMin = 0, s.vMin = 0, s.uMax = 1, s.vMax = 1;
        spriteSubmitOne(s);
    }
    rdrQueueCmd(RDRCMD_END_2D);
    g_count = 0;
}

void frameBoxesReset() { g_count = 0; }
