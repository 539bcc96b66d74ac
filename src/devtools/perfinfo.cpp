// The performance trees: the server tree's reader, the remembered open and hidden state, the
// number formats, and the view of either tree.
#include "devtools/perfinfo.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "core/stashtable.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugtext.h"
#include "devtools/statsview.h"
#include "net/packet.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "renderer/debugprim.h"
#include "system/profiler.h"
#include "system/rand.h"

namespace {

// Reads the server's timer tree from packets and draws it, and the profiler's own tree, as
// clickable rows with history graphs. Received packets fill g_server, while the display call
// builds a short-lived adapter over one tree after the other and runs the same row, graph and
// panel code on both. Open and hidden state lives in node flags and is mirrored in a string-keyed
// table, so that it outlasts a rebuilt tree. The mouse, the hovered row and the scale pass through
// g_frame, which is refilled at the start of a display call, so the drawing helpers must run
// inside one.
ServerPerf g_server;
PerfView g_view{false, false, false, false, false, 0, 15, false};
StashTable g_remembered;

// ---- Reading

// 3 bits k, then k + 1 bytes: past four, the low 32 bits come first.
uint64_t getU64v(Packet* p) {
    // The length prefix covers 1 to 8 bytes. A prefix of 5 means 6 bytes: 32 low bits, then 16
    // high bits.
    const int bytes = int(pktGetBits(p, 3)) + 1;
    if (bytes > 4) {
        const uint64_t low = pktGetBits(p, 32);
        const uint64_t high = pktGetBits(p, (bytes - 4) * 8);
        return low | (high << 32);
    }
    return bytes == 4 ? uint64_t(pktGetBits(p, 32)) : uint64_t(pktGetBits(p, bytes * 8));
}

// The readers take a group of fields first and test this once, before any of the values is used.
bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

// The links are -1 because 0 is a real index, that of the root. Clearing the flags also drops the
// remembered mark, so the next drawing looks the saved state up again.
void zeroNode(PerfNode& n, int index) {
    n = PerfNode{};
    n.index = index;
    n.parent = n.nextSibling = n.firstChild = n.lastChild = -1;
}

// Grows and never shrinks. realloc may move the array, so no PerfNode reference may be held across
// this call, and PerfNode must stay a type that can be copied byte by byte. On failure the old
// array and count stay, which readTree detects by comparing the count.
void growTo(int count) {
    if (count <= g_server.nodeCount) return;
    auto* nodes = static_cast<PerfNode*>(std::realloc(g_server.nodes, sizeof(PerfNode) * size_t(count)));
    if (!nodes) return;
    g_server.nodes = nodes;
    for (int i = g_server.nodeCount; i < count; ++i) zeroNode(nodes[i], i);
    g_server.nodeCount = count;
}

// Children keep the order in which they arrive, and lastChild saves a walk along the siblings. The
// child must not be linked already, since its parent and sibling links are overwritten.
void appendChild(int parent, int child) {
    PerfNode* n = g_server.nodes;
    n[child].parent = parent;
    n[child].nextSibling = -1;
    if (n[parent].lastChild >= 0)
        n[n[parent].lastChild].nextSibling = child;
    else
        n[parent].firstChild = child;
    n[parent].lastChild = child;
}

// The children of parent until a present bit of 0. A node index outside the announced count or
// met twice in one tree, or nesting past the cap, ends the tree there.
bool readChildren(Packet* p, int parent, int depth) {
    while (!failed(p)) {
        if (!pktGetBits(p, 1)) return true;
        const uint32_t index = pktGetBitsPack(p, 7);
        const char* name = pktGetString(p);
        const uint32_t id = pktGetBits(p, 32);
        // The kind takes one or two bits: 0 gives no kind, 1 then 0 gives kind 1 (shown as "b:"),
        // and 1 then 1 gives kind 2 (shown as "c:").
        uint32_t kind = 0;
        if (pktGetBits(p, 1)) kind = pktGetBits(p, 1) + 1;
        // Must come before the node is touched, as the index is straight from the packet. Index 0
        // is refused because it is the root, which has no parent.
        if (failed(p) || index == 0 || index >= uint32_t(g_server.nodeCount) || depth >= kPerfDepthMax) return false;
        PerfNode& n = g_server.nodes[index];
        // Linking a node a second time could close a loop in the sibling or child links, and the
        // row walks would then not end.
        if (n.present) return false;
        n.present = true;
        std::snprintf(n.name, sizeof n.name, "%s", name ? name : "");
        n.id = id;
        // Replaces just the kind bits, so the open, hidden and break marks survive a tree that is
        // sent again.
        n.flags = (n.flags & ~kPerfKindMask) | kind;
        appendChild(int(parent), int(index));
        // The bits after a bad child can't be placed, so failure goes up through all levels. Nodes
        // linked before it stay linked.
        if (!readChildren(p, int(index), depth + 1)) return false;
    }
    return false;
}

bool readTree(Packet* p) {
    const bool reset = pktGetBits(p, 1) != 0;
    const uint32_t count = pktGetBitsPack(p, 1);
    // The count includes the root, so 0 is refused. The upper limit also bounds the allocation in
    // growTo.
    if (failed(p) || count == 0 || count > uint32_t(kPerfNodeMax)) return false;
    growTo(int(count));
    if (g_server.nodeCount < int(count)) return false;
    for (int i = 0; i < g_server.nodeCount; ++i) {
        PerfNode& n = g_server.nodes[i];
        // With reset a node loses its history, totals and flags. Without it just the links and the
        // present mark are cleared, and readChildren links the same nodes anew around their kept
        // samples.
        if (reset) {
            zeroNode(n, i);
        } else {
            n.parent = n.nextSibling = n.firstChild = n.lastChild = -1;
            n.present = false;
        }
    }
    g_server.nodes[0].present = true;
    return readChildren(p, 0, 0);
}

// Layout: the sample count, four 64-bit values, two bits telling which totals follow, then the
// nodes' data in index order. The header is checked before anything is stored, but a packet that
// breaks off later leaves the nodes already read updated.
void readSamples(Packet* p) {
    const uint32_t samples = pktGetBitsPack(p, 4);
    const uint64_t frame = getU64v(p), cpu = getU64v(p), process = getU64v(p), total = getU64v(p);
    const bool runTotals = pktGetBits(p, 1) != 0;
    const bool cycleTotals = pktGetBits(p, 1) != 0;
    if (failed(p) || samples > uint32_t(kPerfSamplesMax)) return;
    g_server.frameCycles = frame;
    g_server.cpuHz = cpu;
    g_server.processTime = process;
    g_server.totalTime = total;
    for (int i = 0; i < g_server.nodeCount && !failed(p); ++i) {
        PerfNode& n = g_server.nodes[i];
        for (uint32_t s = 0; s < samples && !failed(p); ++s) {
            // A 0 bit stands for an idle sample. It is still stored as an empty entry, so that the
            // rings advance together and one column means the same moment in different rows.
            PerfSample v{};
            if (pktGetBits(p, 1)) {
                v.runs = pktGetBitsPack(p, 4);
                v.cycles = getU64v(p);
            }
            n.historyIndex = (n.historyIndex + 1) % kPerfHistory;
            n.history[n.historyIndex] = v;
        }
        if (runTotals) {
            const uint64_t runs = getU64v(p);
            // A changed run total drops the break mark, so an armed row loses its yellow fill once
            // its timer has run again.
            if (runs != n.totalRuns) n.flags &= ~kPerfBreak;
            n.totalRuns = runs;
        }
        if (cycleTotals) {
            n.totalCycles = getU64v(p);
            n.maxCycles = getU64v(p);
        }
    }
}

// ---- Remembered state

StashTable remembered() {
    // Created on first use. The table copies its keys, which lets remember() pass the text of a
    // temporary string.
    if (!g_remembered)
        g_remembered = stashTableCreateWithStringKeys(64, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__,
                                                      __LINE__);
    return g_remembered;
}

void remember(const std::string& key, uint32_t flags) {
    // Stored as bit 1 for open and bit 2 for hidden, so a row that is both is saved as 3.
    // applyRemembered decodes the same two bits. The break mark is not saved.
    const int bits = ((flags & kPerfOpen) ? 1 : 0) | ((flags & kPerfHidden) ? 2 : 0);
    stashAddInt(remembered(), key.c_str(), bits, true);
}

// ---- The two trees behind one view

// A timer of either tree, as the rows see it.
struct Tree {
    virtual ~Tree() = default;
    virtual int first() const = 0;  // the first root, or -1
    virtual int next(int node) const = 0;
    virtual int child(int node) const = 0;
    virtual int parentOf(int node) const = 0;  // -1 at a root
    virtual const char* name(int node) const = 0;
    virtual uint32_t id(int node) const = 0;
    virtual uint32_t& flags(int node) = 0;
    virtual PerfSample sample(int node, int k) const = 0;  // k 1..200, 200 the newest
    virtual PerfSample at(int node, int ring) const = 0;   // by ring position
    virtual void totals(int node, uint64_t* runs, uint64_t* cycles, uint64_t* max) const = 0;
    virtual void toggleBreak(int node) = 0;
    // First letter of the remembered keys: s for the server, c for the live client, r for
    // playback. The same timer can thus be open in one view and closed in another.
    char prefix = 's';
    // The cycles that count as 100 percent. 0 means unknown: share() then gives 0 and the rows
    // show names without numbers.
    uint64_t frameTotal = 0;
    // A divisor in hundredths(), so it must not be 0; the display call puts the default in when no
    // speed is known.
    uint64_t cyclesPerSecond = kPerfDefaultCpuHz;
};

// Node 0 is a root that is not shown. Its children are what the view treats as roots.
struct ServerTree final : Tree {
    PerfNode& n(int i) const { return g_server.nodes[i]; }
    // The count test matters within a frame too: the Off button clears the server data while this
    // adapter is still in use, and later walks then get -1 instead of reading a freed array.
    int first() const override { return g_server.nodeCount ? n(0).firstChild : -1; }
    int next(int i) const override { return n(i).nextSibling; }
    int child(int i) const override { return n(i).firstChild; }
    // A parent of 0 is reported as none, which keeps the unshown root out of the remembered keys.
    int parentOf(int i) const override { return n(i).parent > 0 ? n(i).parent : -1; }
    const char* name(int i) const override { return n(i).name; }
    uint32_t id(int i) const override { return n(i).id; }
    uint32_t& flags(int i) override { return n(i).flags; }
    PerfSample sample(int i, int k) const override { return n(i).history[(n(i).historyIndex + k) % kPerfHistory]; }
    PerfSample at(int i, int ring) const override { return n(i).history[ring]; }
    void totals(int i, uint64_t* runs, uint64_t* cycles, uint64_t* max) const override {
        *runs = n(i).totalRuns;
        *cycles = n(i).totalCycles;
        *max = n(i).maxCycles;
    }
    // Flips the mark here at once and tells the server the new state, with the set id saying which
    // tree the node index belongs to.
    void toggleBreak(int i) override {
        n(i).flags ^= kPerfBreak;
        char line[96];
        std::snprintf(line, sizeof line, "perfinfosetbreak_server %u %d %d", g_server.setId, i,
                      (n(i).flags & kPerfBreak) ? 1 : 0);
        entDebugRunCommands(line);
    }
};

// The profiler's nodes in tree order; the overlay's flags are kept beside them, by node.
struct ClientTree final : Tree {
    std::vector<PerformanceInfo*> nodes;
    std::unordered_map<const PerformanceInfo*, int> index;
    // Keyed by node address and kept between frames, because the adapter itself lasts for one
    // display call.
    static std::unordered_map<const PerformanceInfo*, uint32_t>& keptFlags() {
        static std::unordered_map<const PerformanceInfo*, uint32_t> f;
        return f;
    }
    std::vector<uint32_t> viewFlags;
    // Null gives -1, and so does a node that collect() left out at a cap, so the row walks stop
    // there instead of going out of range.
    int indexOf(const PerformanceInfo* p) const {
        const auto it = p ? index.find(p) : index.end();
        return it == index.end() ? -1 : it->second;
    }
    // Depth first: a node gets its index before its children, and the siblings follow in the loop.
    // Only children use recursion, so depth counts nesting and not list length.
    void collect(PerformanceInfo* p, int depth) {
        for (; p && depth < kPerfDepthMax && nodes.size() < size_t(kPerfNodeMax); p = p->sibling) {
            index[p] = int(nodes.size());
            nodes.push_back(p);
            collect(p->child, depth + 1);
        }
    }
    ClientTree() {
        prefix = profilerIsPlaying() ? 'r' : 'c';
        collect(profilerRoots(), 0);
        // A node seen for the first time starts clear; nodes gone take their flags with them.
        auto& kept = keptFlags();
        viewFlags.resize(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto it = kept.find(nodes[i]);
            viewFlags[i] = it == kept.end() ? 0 : it->second;
        }
    }
    // Clicks change viewFlags, so they are written back here. The map is rebuilt from this frame's
    // nodes, so addresses that are no longer in the tree don't stay behind.
    ~ClientTree() override {
        auto& kept = keptFlags();
        kept.clear();
        for (size_t i = 0; i < nodes.size(); ++i) kept[nodes[i]] = viewFlags[i];
    }
    // A copy would write its own flags back when destroyed and could undo clicks made on the other
    // one.
    ClientTree(const ClientTree&) = delete;
    ClientTree& operator=(const ClientTree&) = delete;
    int first() const override { return nodes.empty() ? -1 : 0; }
    int next(int i) const override { return indexOf(nodes[size_t(i)]->sibling); }
    int child(int i) const override { return indexOf(nodes[size_t(i)]->child); }
    int parentOf(int i) const override { return indexOf(nodes[size_t(i)]->parent); }
    const char* name(int i) const override { return nodes[size_t(i)]->name ? nodes[size_t(i)]->name : ""; }
    uint32_t id(int) const override { return 0; }
    uint32_t& flags(int i) override { return viewFlags[size_t(i)]; }
    PerfSample at(int i, int ring) const override {
        const PerformanceSample& s = nodes[size_t(i)]->history[ring];
        return {s.cycles, s.count};
    }
    PerfSample sample(int i, int k) const override {
        return at(i, (nodes[size_t(i)]->historyIndex + k) % kPerfHistory);
    }
    // Summed from the ring, so these cover at most the last 200 samples, and max is the largest
    // single sample among them. The server tree instead reports the totals it was sent.
    void totals(int i, uint64_t* runs, uint64_t* cycles, uint64_t* max) const override {
        *runs = *cycles = *max = 0;
        for (const PerformanceSample& s : nodes[size_t(i)]->history) {
            *runs += s.count;
            *cycles += s.cycles;
            *max = std::max(*max, s.cycles);
        }
    }
    void toggleBreak(int i) override { flags(i) ^= kPerfBreak; }
    // Paused: every ring steps back a sample and clears it, so the next tick refills the same
    // place and the history stands still.
    void holdStill() {
        for (PerformanceInfo* p : nodes) {
            // Adding the ring size before subtracting keeps the value from going negative: 0
            // becomes 199.
            p->historyIndex = (p->historyIndex + kPerfHistory - 1) % kPerfHistory;
            p->history[p->historyIndex] = PerformanceSample{};
        }
    }
};

// Builds the path from the node up to its root, leaf first: a live client timer "draw" under
// "frame" gives "c:draw:frame". A non-zero id takes the place of the name. Siblings with the same
// name and no id share one key, and so one remembered state.
std::string keyOf(Tree& t, int node) {
    std::string key(1, t.prefix);
    char part[160];
    for (int n = node, guard = 0; n >= 0 && guard < kPerfDepthMax; n = t.parentOf(n), ++guard) {
        if (t.id(n))
            std::snprintf(part, sizeof part, ":%u", t.id(n));
        else
            std::snprintf(part, sizeof part, ":%s", t.name(n));
        key += part;
    }
    return key;
}

// Loads the saved state once per node. From then on the flags lead and the table follows through
// remember(), so this must run before a row's open or hidden flag is read or changed.
void applyRemembered(Tree& t, int node) {
    uint32_t& f = t.flags(node);
    if (f & kPerfRemembered) return;
    f |= kPerfRemembered;
    const int bits = perfInfoRemembered(keyOf(t, node).c_str());
    f = (f & ~(kPerfOpen | kPerfHidden)) | ((bits & 1) ? kPerfOpen : 0) | ((bits & 2) ? kPerfHidden : 0);
}

// ---- Drawing

struct Frame {
    int width = 0, height = 0;
    int mouseX = 0, mouseY = 0;  // y up
    bool captured = false;
    // Two to the power of the scale exponent minus 2: exponent 0 gives 0.25, exponent 2 gives 1.
    float scale = 0.25f;
    // The hovered timer of this frame.
    Tree* hoverTree = nullptr;
    // A node of -1 means no row is hovered, and a sample of 0 means the mouse is on a row but not
    // on its graph, since sample numbers start at 1.
    int hoverNode = -1, hoverSample = 0, hoverAlpha = 0;
    // The extents start inverted, so the first row drawn sets both. Offsets count down from the
    // window's top edge, unlike the mouse position.
    int extentTop = 1 << 30, extentBottom = -1, hoverOffset = -1;
};
Frame g_frame;

// Clamps the channels so that callers may pass sums and differences that leave 0 to 255.
uint32_t argb(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

void boxUp(float x0, float y0, float x1, float y1, uint32_t bottom, uint32_t top) {
    drawFilledBox(x0, y0, x1, y1, top, top, bottom, bottom);
}

// Hundredths of a pixel for cycles at the graph scale (cycles-per-second, scale and 200 as
// the row graph counts them), widened so that a large count cannot overflow.
int64_t hundredths(uint64_t cycles, double factor, const Tree& t) {
    // At 2 GHz, scale 0.25 and factor 100, 80,000,000 cycles (40 ms) give 200, which is 2 pixels.
    // The large graph passes 10000 and so is 100 times taller.
    const double h = double(cycles) * factor / double(t.cyclesPerSecond) * double(g_frame.scale) * 200.0;
    // The cap comes before the conversion, since turning a double too large for int64_t into one
    // is undefined.
    return int64_t(std::min(h, 1e9));
}

// Draws the whole pixels solid and the remainder as one fainter pixel on top. A height of 250
// gives two solid pixels and one with alpha 64 + 50 * 191 / 100 = 159, so small differences stay
// visible.
void column(float x, float bottom, int64_t h, uint32_t rgb) {
    const int64_t full = h / 100, rest = h % 100;
    if (full > 0) drawLine2D(x, bottom, x, bottom + float(full), 0xff000000u | rgb, 0xff000000u | rgb);
    if (rest > 0) {
        const uint32_t c = uint32_t(64 + rest * 191 / 100) << 24 | rgb;
        drawLine2D(x, bottom + float(full), x, bottom + float(full) + 1, c, c);
    }
}

double share(Tree& t, int node) {
    uint64_t runs, cycles, max;
    t.totals(node, &runs, &cycles, &max);
    return t.frameTotal ? double(cycles) * 100.0 / double(t.frameTotal) : 0.0;
}


// Means over the ring from its first entry up to the first empty one.
void means(Tree& t, int node, double* runs, double* cycles) {
    double r = 0, c = 0;
    int n = 0;
    for (; n < kPerfHistory; ++n) {
        const PerfSample s = t.at(node, n);
        // n counts just the entries summed, so a ring that is still filling is not averaged over
        // its empty part. With nothing at position 0 both means are 0.
        if (!s.runs && !s.cycles) break;
        r += s.runs;
        c += double(s.cycles);
    }
    *runs = n ? r / n : 0;
    *cycles = n ? c / n : 0;
}

// sign is 1 for an open row, -1 for a closed one with children and 0 for a leaf. Without a frame
// total just the marker and name are printed.
void drawText(Tree& t, int node, int depth, int bottom, int sign, bool hiddenChild, bool hovered) {
    const int kind = int(t.flags(node) & kPerfKindMask);
    const char* kindText = kind == 1 ? "b:" : kind == 2 ? "c:" : "";
    const char* note = hovered && hiddenChild ? " ^2[*** HIDDEN CHILD ***]" : "";
    // Ten pixels per level. The extra 12 clear the show-children box, which drawRow puts at x 14
    // to 25 on a hovered row with a hidden child.
    const int x = 15 + 10 * depth + (hovered && hiddenChild ? 12 : 0);
    const int y = bottom + 3;
    char line[512];
    if (!t.frameTotal) {
        const char* signText = sign > 0 ? " ^d[^1--^d]" : sign < 0 ? " ^d[^2+^d]" : "";
        std::snprintf(line, sizeof line, "^%d%s%s%s\n", depth % 10, kindText, t.name(node), *note ? note : signText);
        entDebugPrintColoredText(line, x, y, 1, 11, -1, 0, 255, nullptr);
        return;
    }
    // These texts end in a caret on purpose: the depth digit printed right after completes the
    // colour code for the name.
    const char* signText = sign > 0 ? "[^1--^d]^" : sign < 0 ? "[^2+^d]^" : "     ^d^";
    std::snprintf(line, sizeof line, "%s^t30t\t^0%s%d%s%s%s", perfInfoFormatPercent(float(share(t, node))), signText,
                  depth % 10, kindText, t.name(node), note);
    entDebugPrintColoredText(line, x, y, 1, 11, -1, 0, 255, nullptr);
    uint64_t runs, cycles, max;
    t.totals(node, &runs, &cycles, &max);
    double tickRuns, tickCycles;
    means(t, node, &tickRuns, &tickCycles);
    char maxText[96] = "";
    if (g_view.showMax) std::snprintf(maxText, sizeof maxText, "^t100t\t^0(^s^4%s^0^n)", perfInfoFormatCount(max));
    std::snprintf(line, sizeof line, "^4%s^t100t\t%s^t100t\t%s^t100t\t%s%s", perfInfoFormatCount(runs),
                  perfInfoFormatCount(runs ? cycles / runs : 0), perfInfoFormatFloat(float(tickRuns)),
                  perfInfoFormatCount(uint64_t(tickCycles)), maxText);
    entDebugPrintColoredText(line, 460, y, 1, 15, -1, 0, 255, nullptr);
}

void drawHistory(Tree& t, int node, int bottom, bool hovered) {
    // The colour reaches its end at a 10 percent share, where l is 255: red falls to 64, green is
    // full and blue is 0. At 0 percent it is full red and blue with no green. Larger shares look
    // the same, as the channels are clamped.
    const double l = std::min(100.0, share(t, node)) * 25.5;
    const uint32_t rgb = argb(0, std::clamp(int(319 - l), 64, 255), int(l), int(255 - l)) & 0xffffffu;
    for (int k = 2; k <= kPerfHistory; ++k) {
        const PerfSample s = t.sample(node, k);
        if (!s.cycles) continue;
        const bool picked = hovered && g_frame.hoverSample == k;
        // The newest sample (k 200) is at x 252 and older ones run to the right, up to k 2 at x
        // 450. drawRow turns the mouse position back with the same 452, so the two must change
        // together.
        column(float(452 - k), float(bottom), hundredths(s.cycles, 100.0, t), picked ? 0xffff00u : rgb);
    }
}

// The mouse's x picks the action: the box at the left hides the row or, in break mode, toggles its
// break; x 14 to 25 brings back hidden children; elsewhere a row with children opens or closes. A
// click on a leaf's text or graph does nothing.
void click(Tree& t, int node, bool hasChildren, bool hiddenChild) {
    uint32_t& f = t.flags(node);
    const int mx = g_frame.mouseX;
    if (mx < 12) {
        if (g_view.breakMode) {
            t.toggleBreak(node);
        } else {
            f |= kPerfHidden;
            remember(keyOf(t, node), f);
        }
        return;
    }
    if (hiddenChild && mx >= 14 && mx <= 25) {
        for (int c = t.child(node); c >= 0; c = t.next(c)) {
            t.flags(c) &= ~kPerfHidden;
            remember(keyOf(t, c), t.flags(c));
        }
    } else if (hasChildren) {
        f ^= kPerfOpen;
        remember(keyOf(t, node), f);
    }
}

// One timer and, when open, its children below it. False when it took no row.
bool drawRow(Tree& t, int node, int depth, int& offset) {
    applyRemembered(t, node);
    if (t.flags(node) & kPerfHidden) return false;
    if (depth >= kPerfDepthMax) return false;
    const int mine = offset;
    // offset is shared by the whole walk. It moves on for this row and then for the open children,
    // so the next sibling lands below them; mine keeps this row's own place.
    offset += kPerfRowHeight;
    bool hiddenChild = false;
    const bool hasChildren = t.child(node) >= 0;
    for (int c = t.child(node); c >= 0; c = t.next(c)) {
        // Needed even when the row is closed: a child's saved hidden state must be loaded before
        // the parent's box can show that it hides something.
        applyRemembered(t, c);
        if (t.flags(c) & kPerfHidden) hiddenChild = true;
    }
    const bool open = (t.flags(node) & kPerfOpen) != 0;
    if (open)
        for (int c = t.child(node); c >= 0; c = t.next(c)) drawRow(t, c, depth + 1, offset);

    const int H = g_frame.height;
    // Rows outside the window are not drawn but have already taken their place in offset, so
    // scrolling doesn't shift the rest. True tells the caller that a row was used.
    if (mine < 15 || mine + kPerfRowHeight > H) return true;
    g_frame.extentTop = std::min(g_frame.extentTop, mine);
    g_frame.extentBottom = std::max(g_frame.extentBottom, mine + kPerfRowHeight);
    const int bottom = H - mine - kPerfRowHeight, top = H - mine;

    int alpha = 0;
    // The background fades as the mouse moves right: alpha is 255 up to x 100, 100 at x 255 and 0
    // from x 355. A hovered row has at least 192.
    if (!g_frame.captured && g_frame.mouseX < 356) alpha = std::min(255, 355 - g_frame.mouseX);
    const bool hovered = !g_frame.captured && g_frame.mouseX <= 849 && g_frame.mouseY >= bottom && g_frame.mouseY < top;
    if (hovered) {
        alpha = std::max(alpha, 192);
        // Taken before the flag goes up: the interface refuses clicks while it is raised.
        const bool clicked = svcWidgets().takeLeftClick();
        entDebugMouseOverControl = true;
        g_frame.hoverTree = &t;
        g_frame.hoverNode = node;
        g_frame.hoverAlpha = alpha;
        g_frame.hoverOffset = mine;
        g_frame.hoverSample = g_frame.mouseX >= 252 && g_frame.mouseX <= 451 ? 452 - g_frame.mouseX : 0;
        // The children were walked above with the old state, so opening or closing shows on the
        // next frame. The break mark is read below and so shows in this one.
        if (clicked) click(t, node, hasChildren, hiddenChild);
    }

    const bool armed = (t.flags(node) & kPerfBreak) != 0;
    // Top rows get grey 80, 16 less per level, and black from level 5 on. The pulse for a hovered
    // row adds 0 to 32.
    const int grey = std::max(0, 16 * (5 - depth));
    const int pulse = hovered ? std::abs(64 - (entDebugFrameCounter() * 8) % 128) / 2 : 0;
    const uint32_t fill = armed ? argb(alpha, 255, 255, 0) : argb(alpha, grey + pulse, grey + pulse, grey + pulse);
    boxUp(0, float(bottom), 850, float(top), fill, fill);
    const bool overBox = hovered && g_frame.mouseX >= 1 && g_frame.mouseX <= 12;
    boxUp(1, float(bottom + 1), 12, float(top - 1), argb(255, 0, 64, 0), argb(255, 0, 96, 0));
    uint32_t inner = hiddenChild ? argb(255, 200, 40, 40) : argb(255, 40, 200, 40);
    if (overBox) inner = argb(255, qrand() & 255, qrand() & 255, qrand() & 255);
    boxUp(2, float(bottom + 2), 11, float(top - 2), inner, inner);
    if (hovered && hiddenChild) boxUp(14, float(bottom + 1), 25, float(top - 1), argb(255, 96, 0, 0), argb(255, 160, 0, 0));

    if (!g_view.hideText || hovered)
        drawText(t, node, depth, bottom, hasChildren ? (open ? 1 : -1) : 0, hiddenChild, hovered);
    drawHistory(t, node, bottom, hovered);
    return true;
}

void drawTree(Tree& t, int firstOffset) {
    int offset = firstOffset;
    for (int r = t.first(); r >= 0; r = t.next(r)) drawRow(t, r, 0, offset);
}

bool anyRootHidden(Tree& t) {
    for (int r = t.first(); r >= 0; r = t.next(r))
        if (t.flags(r) & kPerfHidden) return true;
    return false;
}

void unhideRoots(Tree& t) {
    for (int r = t.first(); r >= 0; r = t.next(r)) {
        // The saved state must be in the flags first. Otherwise remember() would store a row as
        // closed over its saved open bit.
        applyRemembered(t, r);
        t.flags(r) &= ~kPerfHidden;
        remember(keyOf(t, r), t.flags(r));
    }
}

void largeGraph(Tree& t) {
    const int node = g_frame.hoverNode;
    // Both trees call this after their rows, but the graph belongs to the tree that holds the
    // hovered row, because a node index means nothing in the other one.
    if (g_frame.hoverTree != &t || node < 0 || g_frame.hoverAlpha <= 0) return;
    const int W = g_frame.width;
    boxUp(0, 0, 300, 140, 0x80000000u, 0xa0000000u);
    char line[256];
    if (g_frame.hoverSample) {
        const PerfSample s = t.sample(node, g_frame.hoverSample);
        std::snprintf(line, sizeof line, "Line: ^4%d\nCycles: ^4%s\nCount: ^4%s^dx", g_frame.hoverSample,
                      perfInfoFormatCount(s.cycles), perfInfoFormatCount(s.runs));
        entDebugPrintColoredText(line, 10, 100, 1.5f, 15, -1, 0, 255, nullptr);
    }
    const int kind = int(t.flags(node) & kPerfKindMask);
    std::snprintf(line, sizeof line, "%s%s", kind == 1 ? "b:" : kind == 2 ? "c:" : "", t.name(node));
    entDebugPrintColoredText(line, 10, 10, 2.5f, 11, -1, 0, 255, nullptr);
    drawFilledBox(float(W - 830), 0, float(W), 100, 0x00000000u, 0xa0000000u, 0xa0000000u, 0x00000000u);
    for (int k = 2; k <= kPerfHistory; ++k) {
        // Four pixels per sample with the newest at the right edge, the reverse of the small graph
        // in the row.
        const float x = float(W - 4 * (kPerfHistory + 1 - k));
        if (k == g_frame.hoverSample) drawFilledBoxColor(x, 0, x + 4, 100, 0xc0ff0000u);
        const int64_t h = hundredths(t.sample(node, k).cycles, 10000.0, t) / 100;
        if (h > 0) drawFilledBoxColor(x, 0, x + 3, float(std::min<int64_t>(h, 100)), 0xff00ff00u);
    }
    // A line every 10 pixels with the cycles it stands for.
    for (int i = 1; i <= 10; ++i) {
        const float y = float(10 * i);
        const bool tenth = i == 10;
        drawLine2DColor(float(W - (tenth ? 830 : 800)), y, float(W), y, tenth ? 0xffff0000u : 0x80ffffffu);
        // The inverse of hundredths() with the large graph's factor. At 2 GHz and scale 0.25 the
        // line at 100 stands for 40,000,000 cycles, or 20 ms. A change to the scaling there must
        // be made here too.
        const double cycles = double(y) * double(t.cyclesPerSecond) / (100.0 * double(g_frame.scale) * 200.0);
        entDebugPrintColoredText(perfInfoFormatCount(uint64_t(cycles)), W - 830, int(y) - 4, 0.7f, 8, -1, 0, 255,
                                 nullptr);
    }
}

void panel(Tree& t, bool server) {
    const int H = g_frame.height;
    const double dx = g_frame.mouseX - 950, dy = g_frame.mouseY - H;
    const int d = int(std::sqrt(dx * dx + dy * dy));
    // The panel hangs from the top edge while the mouse is within 200 pixels of x 950 there.
    // Farther off it slides up by the excess, and from 355 pixels on it is wholly above the
    // window. The buttons are placed from c and move with it.
    const int c = H + std::max(0, d - 200);
    boxUp(855, float(c - 155), 1015, float(c), 0x80000080u, 0x80000080u);
    // Turning the server view off also drops the local tree at once, so the old rows don't stay
    // until a message arrives. Code after this must not use node indexes from before the click.
    if (entDebugButton(150, 25, c - 30, 860, true, "^1Off", 1.8f,
                       server ? "runperfinfo_server 0\nsendautotimers 0" : "runperfinfo_game 0", nullptr) &&
        server)
        perfInfoServerClear();
    entDebugButton(75, 25, c - 60, 860, true, "Reset", 1, server ? "resetperfinfo_server 15" : "resetperfinfo_game 15",
                   nullptr);
    if (entDebugButton(70, 25, c - 60, 940, true, g_view.paused ? "^rPLAY" : "^1PAUSE", 1, nullptr, nullptr))
        g_view.paused = !g_view.paused;
    if (entDebugButton(50, 25, c - 90, 860, true, g_view.hideTree ? "^rShow" : "^1Hide", 1, nullptr, nullptr))
        g_view.hideTree = !g_view.hideTree;
    if (entDebugButton(50, 25, c - 90, 915, true, g_view.hideText ? "^1Text" : "^2Text", 1, nullptr, nullptr))
        g_view.hideText = !g_view.hideText;
    if (entDebugButton(40, 25, c - 90, 970, true, g_view.showMax ? "^2Max" : "^1Max", 1, nullptr, nullptr))
        g_view.showMax = !g_view.showMax;
    // One step halves or doubles the graph height. A click on the scale label goes back to
    // exponent 0.
    if (entDebugButton(25, 25, c - 120, 860, true, "-", 2, nullptr, nullptr)) --g_view.scaleExponent;
    if (entDebugButton(25, 25, c - 120, 890, true, "+", 2, nullptr, nullptr)) ++g_view.scaleExponent;
    char label[48];
    std::snprintf(label, sizeof label, "Scale: ^4%d", g_view.scaleExponent);
    if (entDebugButton(90, 25, c - 120, 920, true, label, 1, nullptr, nullptr)) g_view.scaleExponent = 0;
    const bool tops = anyRootHidden(t);
    // Only a request: the display call acts on it in the next frame, before the rows are drawn,
    // and for both trees. While this button is shown the mode button gives up 45 pixels to make
    // room.
    if (tops && entDebugButton(40, 25, c - 150, 860, true, "^rTops", 1, nullptr, nullptr)) g_view.topsRequested = true;
    if (entDebugButton(tops ? 105 : 150, 25, c - 150, tops ? 905 : 860, true,
                       g_view.breakMode ? "Mode: ^rBREAK!!!" : "Mode: ^2Hide", 1, nullptr, nullptr))
        g_view.breakMode = !g_view.breakMode;
}

void playbackControls() {
    const int H = g_frame.height;
    // Kept between frames and held at 1 or more. A new value reaches the profiler only when play
    // or single step is pressed.
    static int steps = 1;
    char label[48];
    std::snprintf(label, sizeof label, "Steps: ^4%d", steps);
    if (entDebugButton(100, 25, H - 200, 660, true, label, 1, nullptr, nullptr)) steps = 1;
    if (entDebugButton(25, 25, H - 200, 765, true, "+", 1, nullptr, nullptr)) steps += 1;
    if (entDebugButton(35, 25, H - 200, 795, true, "+ 10", 1, nullptr, nullptr)) steps += 10;
    if (entDebugButton(25, 25, H - 230, 765, true, "-", 1, nullptr, nullptr)) steps = std::max(1, steps - 1);
    if (entDebugButton(35, 25, H - 230, 795, true, "- 10", 1, nullptr, nullptr)) steps = std::max(1, steps - 10);
    static bool playbackPaused = false;
    if (entDebugButton(100, 25, H - 230, 660, true, playbackPaused ? "^2play" : "^7PAUSE", 1, nullptr, nullptr)) {
        playbackPaused = !playbackPaused;
        // A rate of 0 pauses playback; otherwise it resumes with the chosen step count.
        profilerSetPlaybackRate(playbackPaused ? 0 : steps, false);
    }
    if (entDebugButton(100, 25, H - 260, 660, true, "^7Single Step", 1, nullptr, nullptr))
        profilerSetPlaybackRate(steps, true);
    entDebugButton(100, 25, H - 290, 660, true, "^1STOP", 1, "profiler_stop", nullptr);
}

const char* loadColour(double percent) {
    return percent >= 20 ? "^1" : percent >= 10 ? "^4" : percent >= 5 ? "^7" : percent >= 1 ? "^2" : "^5";
}

// top is the height of the coloured bar. The load also feeds a gauge of 25 parts: 60 percent gives
// 60 / 4 = 15 of 25. With text hidden the bar alone remains.
void header(const char* who, int count, double load, uint64_t hz, int top) {
    const int H = g_frame.height;
    boxUp(0, float(H - top), 850, float(H), 0x80008000u, 0xff008000u);
    if (g_view.hideText) return;
    char line[512];
    std::snprintf(line, sizeof line,
                  "Proc %% : Name(^4%d^dx)^t180t\t%s %s^b%d/25b ^dCPU(^4%1.1f^dGhz)%s^t450t\tRuns^t550t\tCycles/Run"
                  "^t650t\tRuns/Tick^t750t\tCycles/Tick",
                  count, who, loadColour(load), int(load) / 4, double(hz) / 1e9, g_view.paused ? " ^rPAUSED!^d" : "");
    entDebugPrintColoredText(line, 15, H - 12, 1, 11, -1, 0, 255, nullptr);
    entDebugPrintColoredText("^t447t\t(Total)^t547t\t(Total)^t647t\t(~Last Minute)^t747t\t(~Last Minute)", 15, H - 27, 1,
                             11, -1, 0, 255, nullptr);
}

// Counts hidden and closed timers too, so the number in the header doesn't change as rows are
// folded.
int countNodes(Tree& t, int node, int depth) {
    int n = 0;
    for (int c = node; c >= 0 && depth < kPerfDepthMax; c = t.next(c)) n += 1 + countNodes(t, t.child(c), depth + 1);
    return n;
}

// Moves the list by one row per call while the mouse rests near an end: down when the hovered row
// is among the last at the bottom and the drawn rows reach that far, up when it is within three
// rows of the top. It needs the offsets left by drawRow.
void scrollStep() {
    const int H = g_frame.height;
    if (g_frame.hoverOffset < 0) return;
    if (g_frame.hoverOffset + 2 * kPerfRowHeight > H && g_frame.extentBottom + kPerfRowHeight > H)
        g_view.scroll += kPerfRowHeight;
    else if (g_frame.hoverOffset < 3 * kPerfRowHeight && g_view.scroll > kPerfRowHeight)
        g_view.scroll -= kPerfRowHeight;
}

}  // namespace

void perfInfoReceive(Packet* packet) {
    if (!packet) return;
    const uint32_t setId = pktGetBits(packet, 32);
    if (failed(packet)) return;
    // Set id 0 means the server has stopped sending, so the tree goes away.
    if (setId == 0) {
        perfInfoServerClear();
        return;
    }
    // Set ids grow, so a smaller one belongs to a tree that has been replaced and its node indexes
    // would name other timers.
    if (setId < g_server.setId) return;
    if (pktGetBits(packet, 1)) {
        g_server.setId = setId;
        // The samples follow the tree in the packet, so after a bad tree their place is unknown
        // and they are skipped.
        if (!readTree(packet)) return;
    }
    // Samples for a set whose tree has not arrived are dropped. Pausing stops the samples but not
    // new trees, so the node indexes stay in step with the server.
    if (setId != g_server.setId || g_view.paused || failed(packet)) return;
    readSamples(packet);
}

// The array comes from realloc, so it is released with free. The set id goes back to its start
// value as well, which lets a restarted server begin with low ids again.
void perfInfoServerClear() {
    std::free(g_server.nodes);
    g_server = ServerPerf{};
}

const ServerPerf& perfInfoServer() { return g_server; }
PerfView& perfInfoView() { return g_view; }

// A null or unknown key gives 0, which means closed and shown.
int perfInfoRemembered(const char* key) {
    int bits = 0;
    return key && stashFindInt(remembered(), key, &bits) ? bits : 0;
}

void displayPerformanceInfo() {
    if (debugMenuState().root) return;
    int w = 0, h = 0;
    windowGetSize(&w, &h);
    g_frame = Frame{};
    g_frame.width = w;
    g_frame.height = h;
    inpMousePos(&g_frame.mouseX, &g_frame.mouseY);
    // The mouse arrives with y counted down from the top; the rows and boxes here use y counted
    // up.
    g_frame.mouseY = h - g_frame.mouseY;
    g_frame.captured = VTR_CALL_HOOK(svcWidgets(), mouseCaptured);
    g_frame.scale = std::ldexp(1.0f, g_view.scaleExponent - 2);
    // Keeps the scroll a whole number of rows and at least one row, so rows line up with the
    // window after any change to it.
    g_view.scroll = std::max(kPerfRowHeight, g_view.scroll - g_view.scroll % kPerfRowHeight);
    // Copied before it is cleared, because both trees below need it and the panel may set it again
    // during this frame.
    const bool tops = g_view.topsRequested;
    g_view.topsRequested = false;
    const int firstOffset = 45 - g_view.scroll;

    const bool live = profilerIsEnabled() && !profilerIsPlaying();
    if (VTR_CALL_HOOK(svcEntities(), controlled) && (profilerIsEnabled() || profilerIsPlaying()) &&
        profilerRoots()) {
        // Built anew for this frame. Its destructor at the end of the block saves the flags, so
        // clicks must be handled before then.
        ClientTree t;
        if (tops) unhideRoots(t);
        uint64_t frame = 0, timed = 0;
        profilerFrameTotals(&frame, &timed);
        const uint64_t hz = profilerIsPlaying() ? profilerPlaybackCpuHz() : profilerCpuSpeedHz();
        t.cyclesPerSecond = hz ? hz : kPerfDefaultCpuHz;
        t.frameTotal = frame * kPerfHistory;  // the client totals sum the whole ring
        if (!g_view.hideTree) drawTree(t, firstOffset);
        header(profilerIsPlaying() ? "^rPlayback!^d" : "^2Client^d", countNodes(t, t.first(), 0),
               frame ? double(timed) * 100.0 / double(frame) : 0.0, t.cyclesPerSecond, 15);
        largeGraph(t);
        panel(t, false);
        if (profilerIsPlaying()) playbackControls();
        // Comes after the drawing because it clears a sample that the rows and graph show.
        // Playback is left out: its rings are not rewound here.
        if (live && g_view.paused) t.holdStill();
        scrollStep();
    }
    // The count is tested first because there is no array when it is 0. A root without children
    // has nothing to show.
    if (g_server.nodeCount > 1 && g_server.nodes[0].firstChild >= 0) {
        ServerTree t;
        if (tops) unhideRoots(t);
        // The server's clock: a speed of 0 or below stands for 2 GHz.
        t.cyclesPerSecond = int64_t(g_server.cpuHz) > 0 ? g_server.cpuHz : kPerfDefaultCpuHz;
        // Not multiplied by the ring size as for the client, because the node totals are the
        // server's own and not a sum over the ring.
        t.frameTotal = g_server.frameCycles;
        if (!g_view.hideTree) drawTree(t, firstOffset);
        const double load =
            g_server.totalTime ? std::round(double(g_server.processTime) * 100.0 / double(g_server.totalTime)) : 0.0;
        header("^2Server^d", g_server.nodeCount, load, t.cyclesPerSecond, 30);
        largeGraph(t);
        panel(t, true);
        scrollStep();
    }
}

// The result is one of ten static buffers used in turn, so several calls can share one print, but
// a pointer is overwritten by the tenth call after it. Copy the text to keep it.
const char* perfInfoFormatCount(uint64_t value) {
    static char buffers[10][50];
    static int next = 0;
    char* out = buffers[next];
    next = (next + 1) % 10;
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    int o = 0;
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left are a multiple of three: 1234567
        // becomes 1,234,567. The largest 64-bit value takes 26 characters.
        if (i && (n - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = 0;
    return out;
}

const char* perfInfoFormatFloat(float value) {
    static char buffers[10][50];
    static int next = 0;
    char* out = buffers[next];
    next = (next + 1) % 10;
    const bool negative = value < 0;
    const double v = std::fabs(double(value));
    const double whole = std::floor(v);
    int cents = int(std::lround((v - whole) * 100));
    uint64_t w = whole < 1e18 ? uint64_t(whole) : uint64_t(1e18);
    // Rounding can fill up the fraction: 2.999 gives whole 2 and cents 100, which must carry to
    // print 3.00.
    if (cents >= 100) {
        cents -= 100;
        ++w;
    }
    std::snprintf(out, 50, "%s%s.%02d", negative ? "-" : "", perfInfoFormatCount(w), cents);
    return out;
}

// Fewer decimals for larger values keep the column narrow: 5.678 gives 5.67 and 12.34 gives 12.3,
// cut off and not rounded; from 100 on it is 100. Values below 1 are wrapped in the small-text
// codes.
const char* perfInfoFormatPercent(float percent) {
    static char buffers[10][50];
    static int next = 0;
    char* out = buffers[next];
    next = (next + 1) % 10;
    const double x = percent;
    char number[24];
    if (x >= 100)
        std::snprintf(number, sizeof number, "100");
    else if (x >= 10)
        std::snprintf(number, sizeof number, "%d.%d", int(x), int((x - int(x)) * 10));
    else
        std::snprintf(number, sizeof number, "%d.%02d", int(x), std::max(0, int((x - int(x)) * 100)));
    std::snprintf(out, 50, "%s%s%s%s", x < 1 ? "^s" : "", loadColour(x), number, x < 1 ? "^n" : "");
    return out;
}

void perfInfoResetForTests() {
    perfInfoServerClear();
    // Repeats the start values from the definition of g_view; the two must be changed together.
    g_view = PerfView{false, false, false, false, false, 0, 15, false};
    // The handle is cleared next, so that the following lookup creates a new table.
    if (g_remembered) stashTableDestroy(g_remembered);
    g_remembered = nullptr;
    g_frame = Frame{};
    ClientTree::keptFlags().clear();
}

// Connects this code to its callers: the overlay steps get their drawing functions, and the map
// link gets the reader and the clearing function. Until this has run, those tables don't lead
// here.
void perfStatsInstall() {
    EntDebugSteps& steps = entDebugSteps();
    steps.performanceInfo = &displayPerformanceInfo;
    steps.netGraph = &displayNetGraph;
    steps.bitGraph = &displayBitGraph;
    steps.encounterStats = &displayEncounterStats;
    steps.encounterBeacons = &displayEncounterBeacons;

    MapLinkServices link{};
    link.serverPerfReceive = &perfInfoReceive;
    link.serverPerfClear = &perfInfoServerClear;
    commSetMapServices(link);

    PlayerCmdServices player{};
    player.simpleStatsToggle = &simpleStatsToggle;
    commSetPlayerCmdServices(player);
}
