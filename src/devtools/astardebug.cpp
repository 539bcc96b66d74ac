// Path-search recordings (reader, linking, the 3-D frame and its panel) and the beacon debug
// lines with their buttons.
#include "devtools/astardebug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/serverdebug.h"
#include "app/services.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "devtools/editstate.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugtext.h"
#include "entity/entity.h"
#include "graphics/frustum.h"
#include "net/packet.h"
#include "renderer/debugprim.h"
#include "renderthread/rtqueue.h"
#include "system/rand.h"
#include "ui/uimenu.h"

namespace {

constexpr int kRecordsPerChunk = 256;
constexpr int kSeeLines = 2, kSeeLinesShown = 4;  // bits 1 and 2 of "see_everything"
constexpr uint32_t kWhite = 0xffffffffu;

// The recording on show, plus the view state: the current frame index and the list and block
// toggles. It owns its frames and blocks, while the parent, children and linked pointers inside
// frames only refer to other entries of the same frames array.
AStarRecording g_rec;
BeaconLineSwitches g_switches;
// Set by the panel's buttons and acted on at the end of displayAStarRecording, because the panel
// goes on using the current frame after the click.
bool g_clearRequested = false;
uint32_t (*g_random)() = nullptr;

struct Pools {
    MemoryPool* sets = nullptr;
    MemoryPool* blocks = nullptr;
    MemoryPool* points = nullptr;
    MemoryPool* connections = nullptr;
};
Pools g_pools;

// Creates the pool on the first record of its kind, which is why the pool pointer comes in by
// reference. The zero mode matters: the readers push straight into a new record's arrays and leave
// fields unset when the packet omits them, so null arrays and zero values must be there from the
// start.
template <class T>
T* poolNew(MemoryPool*& pool, const char* name) {
    if (!pool) {
        pool = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(pool, sizeof(T), kRecordsPerChunk);
        mpSetMode(pool, kMemoryPoolModeZero);
    }
    return static_cast<T*>(mpAlloc(pool));
}

void freePoints(AStarPoint*** points) {
    for (int i = 0; i < eaSize(points); ++i) mpFree(g_pools.points, (*points)[i]);
    eaDestroy(points);
}

// Frees what each frame owns. Children are frames of this same list, so only the array that holds
// them is destroyed here; freeing its entries as well would release those frames twice.
void freeFrames(AStarRecordingSet*** frames) {
    for (int i = 0; i < eaSize(frames); ++i) {
        AStarRecordingSet* f = (*frames)[i];
        freePoints(&f->points);
        for (int c = 0; c < eaSize(&f->connections); ++c) mpFree(g_pools.connections, f->connections[c]);
        eaDestroy(&f->connections);
        eaDestroy(&f->children);
        mpFree(g_pools.sets, f);
    }
    eaDestroy(frames);
}

void freeBlocks(AStarBeaconBlock*** blocks) {
    for (int i = 0; i < eaSize(blocks); ++i) {
        freePoints(&(*blocks)[i]->points);
        mpFree(g_pools.blocks, (*blocks)[i]);
    }
    eaDestroy(blocks);
}

bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

// A list continues while a 1 bit reads 1; past its cap or the packet's end the reading fails.
bool more(Packet* p, int count, int max, bool* bad) {
    // False means either a normal end of the list or a refusal, so callers must look at bad, and
    // at the stream's error flags, once their loop ends.
    if (!pktGetBits(p, 1)) return false;
    if (failed(p) || count >= max) *bad = true;
    return !*bad;
}

AStarPoint* newPoint(AStarRecordingSet* owner) {
    auto* pt = poolNew<AStarPoint>(g_pools.points, "AStarPoint");
    pt->owner = owner;
    return pt;
}

bool readBlocks(Packet* p, AStarBeaconBlock*** out) {
    bool bad = false;
    while (more(p, eaSize(out), kAStarBlocksMax, &bad)) {
        auto* b = poolNew<AStarBeaconBlock>(g_pools.blocks, "AStarBeaconBlock");
        // The record joins the list before its fields are read, so that after a failure partway
        // the caller finds it there and can free it. The other readers do the same.
        eaPush(out, b);
        b->x = pktGetF32(p);
        b->y = pktGetF32(p);
        b->z = pktGetF32(p);
        b->top = pktGetF32(p);
        const uint32_t n = pktGetBitsPack(p, 8);
        // Here the number of points comes up front instead of as continuation bits, so it is
        // checked against the cap before the loop allocates anything.
        if (failed(p) || n > uint32_t(kAStarPointsMax)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            AStarPoint* pt = newPoint(nullptr);
            eaPush(&b->points, pt);
            pt->x = pktGetF32(p);
            pt->y = pktGetF32(p);
            pt->z = pktGetF32(p);
            if (failed(p)) return false;
        }
    }
    return !bad && !failed(p);
}

// Reads one frame in wire order: three packed counts, the connections, then the points. It frees
// nothing on failure; whatever was read hangs on f, which is already in the caller's list.
bool readFrame(Packet* p, AStarRecordingSet* f) {
    f->connectionCount = int(pktGetBitsPack(p, 10));
    f->costSoFar = int(pktGetBitsPack(p, 10));
    f->totalCost = int(pktGetBitsPack(p, 10));
    bool bad = false;
    while (more(p, eaSize(&f->connections), kAStarConnectionsMax, &bad)) {
        auto* c = poolNew<AStarConnectionInfo>(g_pools.connections, "AStarConnectionInfo");
        eaPush(&f->connections, c);
        // A leading bit says whether the ids were sent; without it all three stay zero. They
        // arrive in the order 0, 2, 1, and swapping these reads would mix up the last two.
        if (pktGetBits(p, 1)) {
            c->ids[0] = int(pktGetBitsPack(p, 8));
            c->ids[2] = int(pktGetBitsPack(p, 24));
            c->ids[1] = int(pktGetBitsPack(p, 24));
        }
        c->x = pktGetF32(p);
        c->y = pktGetF32(p);
        c->z = pktGetF32(p);
        if (failed(p)) return false;
    }
    if (bad) return false;
    while (more(p, eaSize(&f->points), kAStarPointsMax, &bad)) {
        AStarPoint* pt = newPoint(f);
        eaPush(&f->points, pt);
        pt->x = pktGetF32(p);
        pt->y = pktGetF32(p);
        pt->z = pktGetF32(p);
        pt->w = pktGetF32(p);
        // One bit says whether there are extras at all, then each slot has its own bit before its
        // value. A slot not sent stays 0, which drawPoints takes to mean there is no wall to draw
        // when it is the first slot.
        if (pktGetBits(p, 1))
            for (float& e : pt->extra)
                if (pktGetBits(p, 1)) e = pktGetF32(p);
        if (failed(p)) return false;
    }
    return !bad && !failed(p);
}

bool readFrames(Packet* p, AStarRecordingSet*** out) {
    bool bad = false;
    while (more(p, eaSize(out), kAStarFramesMax, &bad)) {
        auto* f = poolNew<AStarRecordingSet>(g_pools.sets, "AStarRecordingSet");
        // Taken before the push, so index equals the frame's position in the array. Linking and
        // the panel's jumps rely on that; the labels show index + 1.
        f->index = eaSize(out);
        eaPush(out, f);
        if (!readFrame(p, f)) return false;
    }
    return !bad && !failed(p);
}

uint32_t randomOpaque() { return 0xff000000u | (g_random ? g_random() : qrandU32()); }

// Compares squared distances, so no root is needed, and the limit is a squared one too. Only x, y
// and z count; w is ignored.
bool pointsMatch(const AStarPoint* a, const float x, const float y, const float z) {
    const float dx = a->x - x, dy = a->y - y, dz = a->z - z;
    return dx * dx + dy * dy + dz * dz < kAStarMatchDistance2;
}
bool pointsMatch(const AStarPoint* a, const AStarPoint* b) { return pointsMatch(a, b->x, b->y, b->z); }

// Gives the point at height w instead of y, lifted by 0.1. Markers and links between frames are
// drawn at this height.
void raised(const AStarPoint* p, float out[3]) {
    out[0] = p->x;
    out[1] = p->w + 0.1f;
    out[2] = p->z;
}

void line(const float a[3], const float b[3], uint32_t ca, uint32_t cb) { drawLine3D(a, b, ca, cb); }

void drawBlocks() {
    const AStarBeaconBlock* prev = nullptr;
    for (int i = 0; i < eaSize(&g_rec.blocks); ++i) {
        const AStarBeaconBlock* b = g_rec.blocks[i];
        const float at[3] = {b->x, b->y, b->z}, top[3] = {b->x, b->top, b->z};
        // Joins each block to the one before, once at its base and once at its top. The white end
        // lies at the earlier block, so the colour change shows the direction of travel.
        if (prev) {
            const float pat[3] = {prev->x, prev->y, prev->z}, ptop[3] = {prev->x, prev->top, prev->z};
            line(pat, at, kWhite, 0xffff0000u);
            line(ptop, top, kWhite, 0xff00ff66u);
        }
        line(at, top, 0x80ffff00u, 0x80ffff00u);
        for (int k = 0; k < eaSize(&b->points); ++k) {
            const float pt[3] = {b->points[k]->x, b->points[k]->y, b->points[k]->z};
            line(at, pt, 0xc0ffffffu, 0xc000ff00u);
        }
        prev = b;
    }
}

void drawPoints(const AStarRecordingSet* f) {
    const AStarPoint* prev = nullptr;
    for (int i = 0; i < eaSize(&f->points); ++i) {
        const AStarPoint* p = f->points[i];
        const float at[3] = {p->x, p->y, p->z}, stalk[3] = {p->x, p->y + 5, p->z};
        float up[3];
        raised(p, up);
        line(at, stalk, 0xffff0000u, 0xffff0000u);
        if (prev) {
            const float pat[3] = {prev->x, prev->y, prev->z};
            line(pat, at, 0xff00ff00u, 0xff00ff00u);
            // The extras of the earlier point describe the stretch to this one: a nonzero first
            // value asks for a wall, and the second is its height. With a height of 6 the upper
            // corners lie 6 above both points. The two triangles share the diagonal from pat to b
            // and together fill the quad.
            if (prev->extra[0] != 0) {
                const float h = prev->extra[1];
                const float a[3] = {prev->x, prev->y + h, prev->z}, b[3] = {p->x, p->y + h, p->z};
                drawQuad3D(pat, at, b, a, 0xff0000ffu, 1);
                drawTriangle3DColor(pat, at, b, 0x40ffffffu);
                drawTriangle3DColor(b, a, pat, 0x40ff0000u);
            }
        }
        line(at, up, 0xffff00ffu, 0xffff00ffu);
        // Only the first point is joined to the search target. The colour is drawn anew on each
        // display, so this line flickers and stands out.
        if (i == 0) {
            const uint32_t c = randomOpaque();
            line(g_rec.target, up, c, c);
        }
        const float x0[3] = {up[0] - 2, up[1], up[2]}, x1[3] = {up[0] + 2, up[1], up[2]};
        const float z0[3] = {up[0], up[1], up[2] - 2}, z1[3] = {up[0], up[1], up[2] + 2};
        line(x0, x1, 0xffffff00u, 0xffffff00u);
        line(z0, z1, 0xffffff00u, 0xffffff00u);
        prev = p;
    }
}

// A random offset from -0.05 to 0.05: a draw of 0 gives -0.05, 500 gives 0 and 1000 gives 0.05.
float jitter() { return (float(g_random ? g_random() % 1001 : uint32_t(qrand()) % 1001) / 1000.0f - 0.5f) * 0.1f; }

// Draws the frame's links from its first point, so a frame without points has none. The frame must
// have been through aStarRecordingLink first, since children and linked are filled there.
void drawLinks(const AStarRecordingSet* f) {
    if (!eaSize(&f->points)) return;
    float mine[3];
    raised(f->points[0], mine);
    for (int i = 0; i < eaSize(&f->children); ++i) {
        float theirs[3];
        // Reading points[0] needs no check here: linking accepts as a child only a frame with one
        // point more than its parent, hence at least two.
        raised(f->children[i]->points[0], theirs);
        line(theirs, mine, 0x80ffffffu, 0x80ff8000u);
    }
    for (int i = 0; i < eaSize(&f->connections); ++i) {
        const AStarConnectionInfo* c = f->connections[i];
        // A connection that leads to a frame and has a nonzero third id is drawn from that frame's
        // first point to this one. Any other is drawn from this frame's point out to the
        // connection's own position.
        const bool toFrame = c->linked && c->ids[2] != 0 && eaSize(&c->linked->points);
        float from[3], to[3];
        uint32_t ca, cb;
        if (toFrame) {
            raised(c->linked->points[0], from);
            std::copy(mine, mine + 3, to);
            ca = 0x80ffffffu;
            cb = 0x8000ff00u;
        } else {
            std::copy(mine, mine + 3, from);
            to[0] = c->x, to[1] = c->y, to[2] = c->z;
            ca = cb = 0x80ff0000u;
        }
        // The flag was set by the panel during the previous display, as the panel runs after this
        // drawing. The line under the mouse then shakes and changes colour each time it is drawn.
        if (c->flags & kAStarConnHovered) {
            ca = cb = randomOpaque() & 0xffffff00u;
            for (float& v : from) v += jitter();
            for (float& v : to) v += jitter();
        }
        line(from, to, ca, cb);
    }
}

// ---- The panel

int frameCount() { return eaSize(&g_rec.frames); }

// Clamps the stored index before use, so a value outside the range cannot reach the array. With no
// frames it returns null before the clamp, whose upper bound would otherwise be -1.
AStarRecordingSet* currentFrame() {
    if (!frameCount()) return nullptr;
    g_rec.current = std::clamp(g_rec.current, 0, frameCount() - 1);
    return g_rec.frames[g_rec.current];
}

struct StepButton {
    const char* label;
    int offset, width;  // from the centre
    float scale;
};

bool stepButton(const StepButton& b, int y, int cx) {
    return entDebugButton(b.width, 25, y, cx + b.offset, true, b.label, b.scale, nullptr, nullptr);
}

void frameList(AStarRecordingSet* f, int cx, int y) {
    char label[64];
    if (g_rec.showList)
        std::snprintf(label, sizeof label, "^1Hide ^d(^4%d^d)", eaSize(&f->children));
    else
        std::snprintf(label, sizeof label, "^2Show");
    if (entDebugButton(70, 30, y, cx - 320, true, label, 1.2f, nullptr, nullptr)) g_rec.showList = !g_rec.showList;
    if (!g_rec.showList) return;
    // Clicks are collected in jump and applied at the end, so f stays the frame being listed
    // throughout. A jump also overrides a step button pressed in the same pass.
    int jump = -1;
    if (f->parent) {
        std::snprintf(label, sizeof label, "parent: %d", f->parent->index + 1);
        if (entDebugButton(200, 25, 100, cx - 300, true, label, 1.2f, nullptr, nullptr)) jump = f->parent->index;
    }
    for (int i = 0; i < eaSize(&f->children); ++i) {
        std::snprintf(label, sizeof label, "%d", f->children[i]->index + 1);
        // Five children to a row: the eighth, i = 7, falls in row 1, column 2, at height 160 and
        // 80 left of the centre.
        if (entDebugButton(100, 25, 130 + 30 * (i / 5), cx - 300 + 110 * (i % 5), true, label, 1.2f, nullptr, nullptr))
            jump = f->children[i]->index;
    }
    // Sorts a copy of the pointers by third id, so the frame keeps the order received, and equal
    // ids keep that order among themselves. The flags set below still reach the real records.
    std::vector<AStarConnectionInfo*> sorted(f->connections, f->connections + eaSize(&f->connections));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AStarConnectionInfo* a, const AStarConnectionInfo* b) { return a->ids[2] < b->ids[2]; });
    for (size_t i = 0; i < sorted.size(); ++i) {
        AStarConnectionInfo* c = sorted[i];
        // Colour 2 marks a connection with a linked frame and shows its number from 1; colour 1
        // with number 0 marks one without.
        std::snprintf(label, sizeof label, "^%d%d/%d: %d, %d", c->linked ? 2 : 1, c->linked ? c->linked->index + 1 : 0,
                      c->ids[0], c->ids[1], c->ids[2]);
        const bool clicked = entDebugButton(165, 25, 5 + 25 * int(i), 150, true, label, 1.2f, nullptr, nullptr);
        // Must come right after the button call, as it asks about the last button drawn. It also
        // clears the flag once the mouse has left.
        c->flags = entDebugLastButtonHovered() ? c->flags | kAStarConnHovered : c->flags & ~kAStarConnHovered;
        if (clicked && c->linked) jump = c->linked->index;
    }
    if (jump >= 0) g_rec.current = jump;
}

void panel(AStarRecordingSet* f) {
    int W = 0, H = 0;
    windowGetSize(&W, &H);
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    const int cx = W / 2;
    // The panel's centre at rest: the buttons' row with the text above it.
    const double dx = mx - cx, dy = (H - my) - 33;
    const int d = int(std::sqrt(dx * dx + dy * dy));
    // The panel slides down as the mouse moves away: up to 400 pixels from its centre y stays 10,
    // while at 450 it is -40.
    const int y = int(10 - std::max(0, d - 400));

    char text[256];
    const int n = eaSize(&f->points);
    std::snprintf(text, sizeof text,
                  "Frame: ^4%d^d/^4%d ^d: ^4%d ^dpoints, ^4%d ^dconns, costs: ^4%d ^dso far, ^4%d ^dto target, ^4%d "
                  "^dtotal",
                  f->index + 1, frameCount(), n, f->connectionCount, f->costSoFar, f->totalCost - f->costSoFar,
                  f->totalCost);
    int size[2] = {0, 0};
    // This call supplies the text's size, which the backdrop and the centred print below need. The
    // backdrop is at least 600 wide; a text 700 wide gives a half width of 355.
    entDebugPrintColoredText(text, 0, 0, 1.2f, 12, -1, 0, 255, size);
    const int half = std::max(600, size[0] + 10) / 2;
    drawFilledBoxColor(float(cx - half), float(y + 28), float(cx + half), float(y + 28 + 20), 0x80000000u);
    entDebugPrintColoredText(text, cx - size[0] / 2, y + 32, 1.2f, 12, -1, 0, 255, nullptr);

    const int last = frameCount() - 1;
    // A reference, so the buttons change the stored index directly. The frame passed in stays on
    // show for this pass and the new one appears at the next display. The tests on at keep single
    // steps within 0 and last.
    int& at = g_rec.current;
    if (at > 0) {
        if (stepButton({"^5|<", -330, 40, 2}, y, cx)) at = 0;
        if (stepButton({"^3100 <<", -285, 70, 1.2f}, y, cx)) at = std::max(0, at - kAStarStepLarge);
        if (stepButton({"^2<<", -210, 40, 2}, y, cx)) at -= 1;
    }
    if (stepButton({"^7Clear", -165, 70, 1.2f}, y, cx)) g_clearRequested = true;
    if (entDebugButton(70, 25, y, cx - 90, true, "^1Off", 1.2f, "beaconpathdebug 0\nsetdebugentity 0", nullptr))
        g_clearRequested = true;
    if (stepButton({g_rec.showBlocks ? "^2Block ON" : "^1Block OFF", -15, 90, 1.2f}, y, cx))
        g_rec.showBlocks = !g_rec.showBlocks;
    if (at < last) {
        if (stepButton({"^2>>", 80, 40, 2}, y, cx)) at += 1;
        if (stepButton({"^3>> 100", 125, 70, 1.2f}, y, cx)) at = std::min(last, at + kAStarStepLarge);
        if (stepButton({"^5>|", 200, 40, 2}, y, cx)) at = last;
    }
    frameList(f, cx, y + 55);
}

// While editing, any held mouse button counts as use; otherwise it is the look mode that counts.
bool mouseInUse() {
    if (editState().isEditing) return inpLevel(INP_LBUTTON) || inpLevel(INP_MBUTTON) || inpLevel(INP_RBUTTON);
    return g_canLook != 0;
}

}  // namespace

// Reads blocks, target and frames into locals and replaces the shown recording only when all of it
// was read. The list and block toggles carry over to the new recording.
void aStarRecordingReceive(Packet* packet) {
    AStarRecordingSet** frames = nullptr;
    AStarBeaconBlock** blocks = nullptr;
    float target[3] = {0, 0, 0};
    bool ok = readBlocks(packet, &blocks);
    if (ok) {
        for (float& v : target) v = pktGetF32(packet);
        ok = !failed(packet) && readFrames(packet, &frames);
    }
    if (!ok) {
        // A recording cut short or past a cap is refused whole: the shown one stays.
        freeFrames(&frames);
        freeBlocks(&blocks);
        return;
    }
    aStarRecordingFree();
    // Ownership of both arrays passes to g_rec, so the locals must not be freed after this point.
    g_rec.frames = frames;
    g_rec.blocks = blocks;
    std::copy(target, target + 3, g_rec.target);
    // Starts at the last frame. An empty recording gives -1, which is harmless because
    // currentFrame returns null when there are no frames.
    g_rec.current = eaSize(&frames) - 1;
}

const AStarRecording& aStarRecording() { return g_rec; }
AStarRecording& aStarRecordingView() { return g_rec; }

void aStarRecordingFree() {
    freeFrames(&g_rec.frames);
    freeBlocks(&g_rec.blocks);
    g_rec.current = 0;
}

// Works out a frame's relations from point positions alone, once per frame, when it is first shown
// with the list open. The linked mark is what keeps a second call from adding the same children
// again.
void aStarRecordingLink(AStarRecordingSet* f) {
    if (f->linked) return;
    f->linked = true;
    const int l = eaSize(&f->points);
    const int count = frameCount();
    if (l >= 2) {
        // A parent is an earlier frame whose path is one point shorter and starts where this path
        // has its second point. For a frame with 4 points that means a frame with 3 points whose
        // first matches points[1]. Searching backwards picks the nearest one.
        for (int i = f->index - 1; i >= 0; --i) {
            AStarRecordingSet* o = g_rec.frames[i];
            if (eaSize(&o->points) == l - 1 && pointsMatch(o->points[0], f->points[1])) {
                f->parent = o;
                break;
            }
        }
    }
    if (l >= 1) {
        // The same rule seen from the other side, over later frames; every match is kept, as one
        // point may be extended several times.
        for (int i = f->index + 1; i < count; ++i) {
            AStarRecordingSet* o = g_rec.frames[i];
            if (eaSize(&o->points) == l + 1 && pointsMatch(o->points[1], f->points[0])) eaPush(&f->children, o);
        }
    }
    for (int c = 0; c < eaSize(&f->connections); ++c) {
        AStarConnectionInfo* conn = f->connections[c];
        // Searches from the end, so when several frames start at the connection's position the
        // latest one is linked.
        for (int i = count - 1; i >= 0; --i) {
            AStarRecordingSet* o = g_rec.frames[i];
            if (eaSize(&o->points) && pointsMatch(o->points[0], conn->x, conn->y, conn->z)) {
                conn->linked = o;
                break;
            }
        }
    }
}

void displayAStarRecording() {
    AStarRecordingSet* f = currentFrame();
    if (!f) return;
    if (g_rec.showBlocks) drawBlocks();
    drawPoints(f);
    if (g_rec.showList) {
        // Linking has to come before drawLinks and the panel's list, both of which read its
        // results.
        aStarRecordingLink(f);
        drawLinks(f);
    }
    rdrQueueCmd(kRdrCmdBegin2D);
    panel(f);
    rdrQueueCmd(kRdrCmdEnd2D);
    // Done last, when neither the drawing nor the panel needs the frame any more.
    if (g_clearRequested) {
        g_clearRequested = false;
        aStarRecordingFree();
    }
}

void displayBeaconDebugLines() {
    BeaconDebugLine** lines = beaconDebugLines();
    if (!eaSize(&lines) || !(g_gameVars.seeEverything & (kSeeLines | kSeeLinesShown)) || !menuIsCurrent(MENU_GAME))
        return;
    if (!g_switches.showOnMouse && mouseInUse()) return;
    const Entity* player = svcEntities().controlled();
    if (!player) return;
    const float r2 = g_gameVars.beaconRadius * g_gameVars.beaconRadius;
    for (int i = 0; i < eaSize(&lines); ++i) {
        const BeaconDebugLine* l = lines[i];
        const float dx = l->start[0] - player->mat[3][0], dy = l->start[1] - player->mat[3][1],
                    dz = l->start[2] - player->mat[3][2];
        // Distance and culling both look only at the line's start; where it ends plays no part.
        // The radius is squared once above, so a radius of 50 is compared as 2500.
        if (dx * dx + dy * dy + dz * dz > r2) continue;
        if (g_switches.culling && !gfxPointInView(l->start)) continue;
        drawLine3DWidth(l->start, l->end, l->startColor, l->endColor, 1);
    }
}

void displayBeaconDebugButtons() {
    if (!beaconDebugLineCount()) return;
    int W = 0, H = 0;
    windowGetSize(&W, &H);
    const int cx = W / 2;
    if (entDebugButton(100, 25, 5, cx - 50, true, "Clear Lines", 1.2f, nullptr, nullptr)) beaconDebugLinesClear();
    if (entDebugButton(150, 25, 35, cx - 75, true, g_switches.showOnMouse ? "^1Hide ^dOn Mouse" : "^2Show ^dOn Mouse",
                       1.2f, nullptr, nullptr))
        g_switches.showOnMouse = !g_switches.showOnMouse;
    if (entDebugButton(150, 25, 65, cx - 75, true, g_switches.culling ? "^1Disable ^dCulling" : "^2Enable ^dCulling",
                       1.2f, nullptr, nullptr))
        g_switches.culling = !g_switches.culling;
    const bool shown = g_gameVars.seeEverything & kSeeLinesShown;
    if (entDebugButton(150, 25, 95, cx - 75, true, shown ? "^1Hide ^dLines" : "^2Show ^dLines", 1.2f, nullptr, nullptr))
        g_gameVars.seeEverything ^= kSeeLinesShown;
}

BeaconLineSwitches& beaconLineSwitches() { return g_switches; }

// Replaces the source of the random colours and shakes, for repeatable output; null goes back to
// the built-in generators.
void aStarSetRandom(uint32_t (*random)()) { g_random = random; }

void aStarResetForTests() {
    aStarRecordingFree();
    g_rec = AStarRecording{};
    g_switches = BeaconLineSwitches{};
    g_clearRequested = false;
    g_random = nullptr;
}

void aStarDebugInstall() {
    EntDebugSteps& steps = entDebugSteps();
    steps.beaconLines = &displayBeaconDebugLines;
    steps.aStarRecording = &displayAStarRecording;
    steps.beaconDebugButtons = &displayBeaconDebugButtons;
    // Takes the current service table, changes one entry and stores it again, so that entries set
    // by others are kept.
    DevToolsServices dev = svcDevTools();
    dev.aStarRecordingReceive = &aStarRecordingReceive;
    svcSetDevTools(dev);
}
