// The profiler: auto-timer tree, frame ticks, and the ".vtrprofiler" recorder and player.
#include "system/profiler.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "file/file.h"
#include "platform/cyclecounter.h"
#include "platform/threadid.h"
#include "system/osutil.h"
#include "system/strprintf.h"

namespace {

// Stored in recordedLayout when a recording opens, so that its first frame sees a mismatch with
// layoutCount and writes a layout before any samples.
constexpr uint32_t kLayoutNone = 0xFFFFFFFFu;
constexpr int kRegisteredPerChunk = 100;
constexpr uint64_t kHzPerMHz = 1000000;
constexpr const char kFolder[] = "profiler";
// The keywords are part of the file format. The reader compares them exactly, case included, and
// each must fit in kProfilerKeywordMax characters or readKeyword rejects it.
constexpr const char kKeywordNewLayout[] = "newlayout";
constexpr const char kKeywordFrameBegin[] = "frameBegin";
constexpr const char kKeywordFrameEnd[] = "frameEnd";
constexpr const char kReadErrorPrefix[] = "Profiler Read ERROR: ";
// A recording describes timers of a program: no real tree is deeper or larger than this, and
// a damaged file must not make the player build one that is.
constexpr int kMaxLayoutDepth = 256;
// Counts the nodes playback has created since it started or since the last tree reset, not those
// of one layout, so a recording with many layouts spends a single budget.
constexpr int kMaxPlaybackNodes = 20000;

// An enable or disable waits here for the next autoTimerTickBegin, so the tree is not torn down
// while timers of a frame are open. None leaves the state as it is.
enum class Request { None, Off, On };

// Remembers each timer whose rootNode points into the tree, so that resetTree can clear those
// pointers when the nodes go.
struct RegisteredAutoTimer {
    RegisteredAutoTimer* next;
    AutoTimer* timer;
};

// ---- Files: a byte stream in scrambled blocks ----

struct BlockFile {
    FileWrapper* file = nullptr;
    uint8_t* block = nullptr;   // kProfilerBlockSize bytes
    // When writing, the bytes waiting to be flushed; when reading, the bytes the last x_fread
    // delivered.
    size_t fill = 0;            // bytes in the block
    size_t position = 0;        // next byte to read
    // Set by a short read. Bytes already in the block are still handed out; only the next refill
    // is refused.
    bool ended = false;         // nothing more to read
};

// One BlockFile serves one direction, picked by mode. On failure file stays null, which turns
// writes, flushes and closes into no-ops and makes reads give zeros.
bool blockOpen(BlockFile* f, const char* path, const char* mode) {
    f->file = x_fopen(path, mode);
    if (!f->file) return false;
    f->block = new uint8_t[kProfilerBlockSize];
    f->fill = f->position = 0;
    f->ended = false;
    return true;
}

// Scrambles the block in place, so its contents are useless afterwards and fill must return to
// zero. Only a full block or the last one at close comes through here, which keeps block
// boundaries where blockRead expects them.
void blockFlush(BlockFile* f) {
    if (!f->file || !f->fill) return;
    profilerScrambleBlock(f->block, f->fill);
    x_fwrite(f->block, 1, f->fill, f->file);
    f->fill = 0;
}

// Pass flush only for a file being written. For one being read, fill counts bytes that came from
// the file, and flushing would try to write them back.
void blockClose(BlockFile* f, bool flush) {
    if (!f->file) return;
    if (flush) blockFlush(f);
    x_fclose(f->file);
    f->file = nullptr;
    delete[] f->block;
    f->block = nullptr;
    f->fill = f->position = 0;
}

// Splits the input across blocks: with 3 bytes of room and 5 to write, 3 complete the block, it is
// flushed, and the other 2 begin the next one.
void blockWrite(BlockFile* f, const void* bytes, size_t n) {
    if (!f->file) return;
    auto p = static_cast<const uint8_t*>(bytes);
    while (n) {
        size_t room = kProfilerBlockSize - f->fill;
        size_t take = n < room ? n : room;
        std::memcpy(f->block + f->fill, p, take);
        f->fill += take;
        p += take;
        n -= take;
        // Flushing as soon as the block is full means room is at least 1 at the top of the loop,
        // so each pass makes progress.
        if (f->fill == kProfilerBlockSize) blockFlush(f);
    }
}

// Reads without a file, or past its end, give zeros and answer false.
bool blockRead(BlockFile* f, void* bytes, size_t n) {
    auto p = static_cast<uint8_t*>(bytes);
    while (n) {
        if (f->position == f->fill) {
            if (!f->file || f->ended) break;
            f->fill = x_fread(f->block, 1, kProfilerBlockSize, f->file);
            f->position = 0;
            if (f->fill < kProfilerBlockSize) f->ended = true;
            if (!f->fill) break;
            // The scramble is an XOR that depends only on the position in the block, so applying
            // it again restores the bytes. It must run once per refill, over exactly the bytes
            // read.
            profilerScrambleBlock(f->block, f->fill);
        }
        size_t have = f->fill - f->position;
        size_t take = n < have ? n : have;
        std::memcpy(p, f->block + f->position, take);
        f->position += take;
        p += take;
        n -= take;
    }
    if (n) std::memset(p, 0, n);
    return n == 0;
}

// ---- Profiler state ----

struct Profiler {
    // False until the first autoTimerTickBegin, whose thread becomes the main one. From then on
    // autoTimerEnter ignores calls from other threads.
    bool mainThreadKnown = false;
    uint32_t mainThreadId = 0;
    bool enabled = false;
    int depth = 0;
    // The innermost open timer's node, null when none is open. A new timer is looked up among this
    // node's children.
    PerformanceInfo* current = nullptr;
    PerformanceInfo* roots = nullptr;
    PerformanceInfo* lastRoot = nullptr;
    // Second list through every node, in creation order and linked by nextCreated. Resetting and
    // advancing the history walk it, so they need no recursion over the tree.
    PerformanceInfo* firstCreated = nullptr;
    PerformanceInfo* lastCreated = nullptr;
    // Not set back by resetTree, so an id kept from before a reset does not match a node created
    // after it.
    uint32_t nextId = 0;
    // Changes whenever a node is created, the tree is reset or a pending enable or disable is
    // applied. The recorder compares it with recordedLayout to decide whether a frame needs a new
    // layout.
    uint32_t layoutCount = 0;
    Request pendingEnable = Request::None;
    bool pendingReset = false;
    uint64_t frameStart = 0;
    uint64_t frameCycles = 0;
    uint64_t timedCycles = 0;
    RegisteredAutoTimer* registered = nullptr;
    MemoryPool* nodePool = nullptr;
    MemoryPool* registeredPool = nullptr;

    BlockFile record;
    bool recording = false;
    uint32_t recordedLayout = kLayoutNone;
    // Frames in the file hold samples without ids, so this order is what ties each sample to its
    // node. It holds raw node pointers and must be emptied when the nodes are freed.
    PerformanceInfo** recordOrder = nullptr;   // EArray: nodes in layout order

    BlockFile play;
    bool playing = false;
    PerformanceInfo** playOrder = nullptr;
    int playbackNodes = 0;
    bool readErrorReported = false;
    uint32_t playVersion = 0;
    uint64_t playCpuHz = 0;

    char* recordName = nullptr;   // pending requests (heap copies)
    char* playName = nullptr;
    bool stopRequested = false;
    // Recorded frames to play per autoTimerTickBegin; 0 pauses playback without closing the file.
    int framesPerTick = 1;
    bool oneShot = false;
};

Profiler g_prof;

std::atomic<uint64_t (*)()> g_cpuSpeedHook{nullptr};
// 0 means not asked yet.
std::atomic<uint64_t> g_cpuSpeedCached{0};

// Gives null for null, so requesting a recording or playback with a null name cancels the pending
// one.
char* copyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

void dropText(char** text) {
    delete[] *text;
    *text = nullptr;
}

// Both pools are made together, so testing one covers both. autoTimerEnter relies on this when it
// allocates from registeredPool right after createNode.
void ensurePools() {
    if (g_prof.nodePool) return;
    g_prof.nodePool = createMemoryPool("PerformanceInfo", __FILE__, __LINE__);
    initMemoryPool(g_prof.nodePool, sizeof(PerformanceInfo), kProfilerNodesPerChunk);
    g_prof.registeredPool = createMemoryPool("RegisteredAutoTimer", __FILE__, __LINE__);
    initMemoryPool(g_prof.registeredPool, sizeof(RegisteredAutoTimer), kRegisteredPerChunk);
}

// Appends the node to its parent's children (or to the roots) and to the creation list. The name
// pointer is stored, not copied, so the text must outlive the node. The link fields, history and
// totals are not set here, so the code depends on mpAlloc handing out zeroed records.
PerformanceInfo* createNode(const char* name, AutoTimer* timer, PerformanceInfo* parent) {
    ensurePools();
    auto* node = static_cast<PerformanceInfo*>(mpAlloc(g_prof.nodePool));
    node->name = name;
    node->staticTimer = timer;
    node->id = g_prof.nextId++;
    node->flags &= ~kProfilerCreationClear;
    node->parent = parent;
    if (parent) {
        if (parent->lastChild)
            parent->lastChild->sibling = node;
        else
            parent->child = node;
        // The tail pointer keeps siblings in order of first use without a walk. readLayout matches
        // siblings by position, so this order matters.
        parent->lastChild = node;
    } else {
        if (g_prof.lastRoot)
            g_prof.lastRoot->sibling = node;
        else
            g_prof.roots = node;
        g_prof.lastRoot = node;
    }
    if (g_prof.lastCreated)
        g_prof.lastCreated->nextCreated = node;
    else
        g_prof.firstCreated = node;
    g_prof.lastCreated = node;
    // Tells the recorder that its layout is out of date, so the next recorded frame describes the
    // tree again before its samples.
    ++g_prof.layoutCount;
    return node;
}

// Leaves the played nodes in the tree with their last samples; they go when resetTree runs.
void closePlayback() {
    blockClose(&g_prof.play, false);
    g_prof.playing = false;
    eaSetSize(&g_prof.playOrder, 0);
}

void resetTree() {
    // A recording still running must write a fresh layout, because the nodes in its order are
    // about to be freed.
    ++g_prof.layoutCount;
    // The player's layout names nodes that are about to go; a stop waiting for it is done.
    if (g_prof.playing) {
        closePlayback();
        g_prof.stopRequested = false;
    }
    for (PerformanceInfo* node = g_prof.firstCreated; node;) {
        // The link lies inside the record being freed, so it has to be read first.
        PerformanceInfo* next = node->nextCreated;
        mpFree(g_prof.nodePool, node);
        node = next;
    }
    for (RegisteredAutoTimer* r = g_prof.registered; r;) {
        RegisteredAutoTimer* next = r->next;
        // Without this the timer would keep a pointer to a freed node, and its next top-level
        // entry would use it instead of creating a new one.
        r->timer->rootNode = nullptr;
        mpFree(g_prof.registeredPool, r);
        r = next;
    }
    g_prof.registered = nullptr;
    g_prof.roots = g_prof.lastRoot = nullptr;
    g_prof.firstCreated = g_prof.lastCreated = nullptr;
    g_prof.current = nullptr;
    g_prof.depth = 0;
    g_prof.playbackNodes = 0;
    eaSetSize(&g_prof.recordOrder, 0);
    // The pool's memory is given back only once no record in it is in use.
    if (g_prof.nodePool && !mpGetAllocatedCount(g_prof.nodePool))
        mpFreeAllocatedMemory(g_prof.nodePool);
    if (g_prof.registeredPool && !mpGetAllocatedCount(g_prof.registeredPool))
        mpFreeAllocatedMemory(g_prof.registeredPool);
}

bool onMainThread() { return !g_prof.mainThreadKnown || threadCurrentId() == g_prof.mainThreadId; }

// ---- Packed integers ----

bool readByte(uint8_t* value) { return blockRead(&g_prof.play, value, 1); }

// The value shifted left by lowBits with the count of extra bytes in those bits; when every
// extra byte is taken, one more byte carries the top bits that did not fit.
template <class T, int lowBits>
struct Packing {
    // For 32-bit values with 2 low bits: at most 3 extra bytes, a 32-bit word, and 30 bits of the
    // value inside it. For 64-bit values with 3 low bits: 7, 64 and 61.
    static constexpr int kMaxExtra = (1 << lowBits) - 1;
    static constexpr int kWordBits = 8 * (kMaxExtra + 1);
    static constexpr int kValueBitsInWord = kWordBits - lowBits;

    // Writes the low byte first, so the count of extra bytes sits in the first byte. Packing 100
    // as 32-bit: it is at least 64 but below 16384, so extra is 1, the word is 100 * 4 + 1 =
    // 0x191, and the bytes are 0x91, 0x01. out must have room for kMaxExtra + 2 bytes.
    static int pack(T value, uint8_t* out) {
        int extra = 0;
        while (extra < kMaxExtra && value >= (T(1) << (8 - lowBits + 8 * extra))) ++extra;
        T word = T(value << lowBits) | T(extra);
        for (int i = 0; i <= extra; ++i) out[i] = uint8_t(word >> (8 * i));
        if (extra < kMaxExtra) return extra + 1;
        // The shift pushed the top lowBits bits out of the word, and they go here. For 0xFFFFFFFF
        // this fifth byte is 3. It is written even when those bits are zero, because the length is
        // derived from the count alone.
        out[kMaxExtra + 1] = uint8_t(value >> kValueBitsInWord);
        return kMaxExtra + 2;
    }

    // The whole length follows from the first byte, which lets read fetch the rest in one call.
    // 32-bit values take 1, 2, 3 or 5 bytes; 64-bit ones take 1 to 7, or 9.
    static int length(uint8_t first) {
        int extra = first & kMaxExtra;
        return 1 + extra + (extra == kMaxExtra ? 1 : 0);
    }

    static int unpack(const uint8_t* in, size_t available, T* value) {
        *value = 0;
        // A return of 0 means the input is too short, and the value is then 0. Otherwise the
        // result is the number of bytes used, by which a caller can advance.
        if (!available) return 0;
        int total = length(in[0]);
        if (size_t(total) > available) return 0;
        int extra = in[0] & kMaxExtra;
        T word = 0;
        for (int i = 0; i <= extra; ++i) word |= T(in[i]) << (8 * i);
        T v = word >> lowBits;
        // Puts back the bits that pack moved to the last byte; only the low lowBits bits of that
        // byte count.
        if (extra == kMaxExtra) v |= T(in[kMaxExtra + 1] & kMaxExtra) << kValueBitsInWord;
        *value = v;
        return total;
    }

    // From the playback stream: false (value 0) when it ends first.
    static bool read(T* value) {
        uint8_t bytes[kMaxExtra + 2];
        bool ok = readByte(&bytes[0]);
        int total = length(bytes[0]);
        // At the end of the stream the first byte reads as zero, length gives 1, and this call
        // asks for 0 bytes and succeeds. Combining with the earlier ok keeps the failure from
        // being lost.
        ok = blockRead(&g_prof.play, bytes + 1, size_t(total - 1)) && ok;
        unpack(bytes, size_t(total), value);
        return ok;
    }

    static void write(T value) {
        uint8_t bytes[kMaxExtra + 2];
        blockWrite(&g_prof.record, bytes, size_t(pack(value, bytes)));
    }
};

using Packed32 = Packing<uint32_t, 2>;
using Packed64 = Packing<uint64_t, 3>;
// Ties the buffer sizes promised to callers to the longest encodings, 5 and 9 bytes.
static_assert(Packed32::kMaxExtra + 2 == kProfilerPackedU32Max);
static_assert(Packed64::kMaxExtra + 2 == kProfilerPackedU64Max);

void writeU32(uint32_t value) { Packed32::write(value); }
void writeU64(uint64_t value) { Packed64::write(value); }
bool readU32(uint32_t* value) { return Packed32::read(value); }
bool readU64(uint64_t* value) { return Packed64::read(value); }

// ---- Writing ----

void writeByte(uint8_t value) { blockWrite(&g_prof.record, &value, 1); }

// The zero byte is written too, since readText finds the end by it. A null text becomes an empty
// one.
void writeText(const char* text) {
    blockWrite(&g_prof.record, text ? text : "", std::strlen(text ? text : "") + 1);
}

// Writes a list depth first: the count, then for each node its name, its kind and its children's
// list. A root A with one child B gives 1, "A", kind, 1, "B", kind, 0. recordOrder ends up as A,
// B, the same order in which readLayout fills playOrder.
void writeLayout(PerformanceInfo* first) {
    uint32_t count = 0;
    for (PerformanceInfo* n = first; n; n = n->sibling) ++count;
    writeU32(count);
    for (PerformanceInfo* n = first; n; n = n->sibling) {
        writeText(n->name);
        writeByte(uint8_t(n->flags & kProfilerKindMask));
        eaPush(&g_prof.recordOrder, n);
        writeLayout(n->child);
    }
}

// ---- Reading ----

void readError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints only the first error of a playback. Failures in readLayout are reported again at each
// level on the way out, and the innermost message is the useful one.
void readError(const char* format, ...) {
    if (g_prof.readErrorReported) return;
    g_prof.readErrorReported = true;
    char text[kProfilerNameMax * 2 + 100];
    va_list args;
    va_start(args, format);
    bufVPrintf(text, sizeof text, -1, format, args);
    va_end(args);
    consolePrintf("%s%s", kReadErrorPrefix, text);
}

// A text of at most max characters and its zero byte.
bool readText(char* out, int max) {
    // Takes up to max + 1 bytes, so out needs that much room. If no zero byte turns up among them
    // the text is emptied, but the stream has already moved on.
    for (int i = 0; i <= max; ++i) {
        uint8_t c;
        if (!readByte(&c)) break;
        out[i] = char(c);
        if (!c) return true;
    }
    out[0] = '\0';
    return false;
}

bool readKeyword(const char* keyword) {
    char text[kProfilerKeywordMax + 1];
    return readText(text, kProfilerKeywordMax) && std::strcmp(text, keyword) == 0;
}

// The frame keyword, looked for where the stream stands and then two bytes further on (older
// recordings held two more bytes before it). The second look reuses what the first consumed.
bool readFrameKeyword(const char* keyword) {
    // Room for one character more than the longest keyword, plus the zero byte; the loop below
    // stops there if no end is found.
    char first[kProfilerKeywordMax + 2];
    int length = 0;
    bool terminated = false;
    while (length <= kProfilerKeywordMax) {
        uint8_t c;
        if (!readByte(&c)) break;
        first[length] = char(c);
        if (!c) {
            terminated = true;
            break;
        }
        ++length;
    }
    first[length] = '\0';
    if (terminated && std::strcmp(first, keyword) == 0) return true;
    if (length < 2) {
        // The first text ended inside the two skipped bytes.
        uint8_t skip[2];
        // The zero byte that ended the text counts as consumed too. An empty text used 1 of the
        // two bytes, so one more is skipped; a text of one character used both.
        int consumed = terminated ? length + 1 : length;
        if (consumed < 2) blockRead(&g_prof.play, skip, size_t(2 - consumed));
        return readKeyword(keyword);
    }
    char second[kProfilerKeywordMax + 1];
    int n = 0;
    // With two extra bytes "ab" ahead of the keyword, first holds "abframeBegin", and copying from
    // index 2 leaves "frameBegin".
    for (int i = 2; i < length && n < kProfilerKeywordMax; ++i) second[n++] = first[i];
    // Runs only if the first look stopped before a zero byte; the rest of the keyword then still
    // lies in the stream.
    while (!terminated) {
        uint8_t c;
        if (n > kProfilerKeywordMax || !readByte(&c)) return false;
        if (!c) break;
        second[n++] = char(c);
    }
    second[n] = '\0';
    return std::strcmp(second, keyword) == 0;
}

// Merges the file's list of siblings into the children of parent (the roots for null).
bool readLayout(PerformanceInfo* parent, int depth) {
    uint32_t count;
    // The depth is checked before anything is read, so damaged data cannot drive the recursion
    // past the limit.
    if (depth > kMaxLayoutDepth || !readU32(&count)) return false;
    // Nodes are matched by position: the file's first entry must be the first existing child, and
    // so on. Past the last existing one, new nodes are appended. Existing nodes beyond the file's
    // count stay in the tree but get no samples.
    PerformanceInfo* existing = parent ? parent->child : g_prof.roots;
    // One buffer shared by all levels keeps the recursion's stack frames small. The call for the
    // children overwrites it, so after that call only node->name may be used.
    static char name[kProfilerNameMax + 1];
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind;
        if (!readText(name, kProfilerNameMax) || !readByte(&kind)) return false;
        PerformanceInfo* node = existing;
        if (!node) {
            if (g_prof.playbackNodes >= kMaxPlaybackNodes) return false;
            ++g_prof.playbackNodes;
            // The cached string is what the node keeps; the buffer changes with the next entry.
            node = createNode(stringCacheAdd(name), nullptr, parent);
        } else if (!nocase::equal(node->name, name)) {
            readError("Mismatched timer names: %s, %s\n", node->name, name);
            return false;
        }
        // Only the kind comes from the file; the node's other flags keep their state.
        node->flags = (node->flags & ~kProfilerKindMask) | (kind & kProfilerKindMask);
        eaPush(&g_prof.playOrder, node);
        if (!readLayout(node, depth + 1)) {
            readError("Can't read children: %s\n", node->name);
            return false;
        }
        existing = node->sibling;
    }
    return true;
}

// Adds one played frame: the ring index moves on first, so historyIndex always names the newest
// sample. Live timers instead add to a slot that autoTimerTickBegin has already opened.
void storeSample(PerformanceInfo* node, uint64_t cycles, uint32_t count) {
    node->historyIndex = (node->historyIndex + 1) % kProfilerHistoryFrames;
    node->history[node->historyIndex] = PerformanceSample{cycles, count};
    for (PerformanceTotals& t : node->totals) {
        t.cycles += cycles;
        t.count += count;
    }
}

}  // namespace

// ---- Encodings ----

int profilerPackU32(uint32_t value, uint8_t* out) { return Packed32::pack(value, out); }
int profilerPackU64(uint64_t value, uint8_t* out) { return Packed64::pack(value, out); }

int profilerUnpackU32(const uint8_t* in, size_t available, uint32_t* value) {
    return Packed32::unpack(in, available, value);
}

int profilerUnpackU64(const uint8_t* in, size_t available, uint64_t* value) {
    return Packed64::unpack(in, available, value);
}

// Its own inverse, used for writing and reading alike. The first byte of a block is XORed with
// 0x5C, so 0x41 becomes 0x1D and turns back into 0x41 the second time. The position wraps at the
// block size, so each block can be handled alone.
void profilerScrambleBlock(uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t x = uint32_t(i % kProfilerBlockSize) * 0x9E3779B1u;
        bytes[i] ^= uint8_t((x >> 24) ^ (x >> 11) ^ 0x5C);
    }
}

void profilerMakeFilePath(const char* name, char* out, size_t size) {
    if (!out || !size) return;
    if (!name) name = "";
    // A name starting with two backslashes or containing a colon is taken as a full path and used
    // unchanged, with no extension added.
    if ((name[0] == '\\' && name[1] == '\\') || std::strchr(name, ':')) {
        bufPrintf(out, int(size), "%s", name);
        return;
    }
    const char* extension = nocase::endsWith(name, kProfilerExtension) ? "" : kProfilerExtension;
    // Recordings lie beside the data folder, in the game folder.
    char gameFolder[kFileSiblingDirSize];
    bufPrintf(gameFolder, sizeof gameFolder, "%s", fileDataDir());
    char* cut = nullptr;
    // Ends at the last separator of either kind. With data in "/games/x/data", the name "run1"
    // becomes "/games/x/profiler/run1" plus the extension.
    for (char* p = gameFolder; *p; ++p)
        if (*p == '/' || *p == '\\') cut = p;
    if (cut) *cut = '\0';
    bufPrintf(out, int(size), "%s/%s/%s%s", gameFolder, kFolder, name, extension);
}

// ---- CPU clock ----

void profilerSetCpuSpeedHook(uint64_t (*cpuSpeedHz)()) {
    g_cpuSpeedHook.store(cpuSpeedHz, std::memory_order_release);
}

uint64_t profilerCpuSpeedHz() {
    // A hook is asked on each call and its answer is not cached. Setting a null hook returns to
    // the reported speed.
    if (auto hook = g_cpuSpeedHook.load(std::memory_order_acquire)) return hook();
    uint64_t hz = g_cpuSpeedCached.load(std::memory_order_relaxed);
    // Two threads may both get here and store their result; no lock is needed because the value is
    // atomic and nothing else depends on it.
    if (!hz) {
        hz = uint64_t(cpuReportedMHz()) * kHzPerMHz;
        g_cpuSpeedCached.store(hz, std::memory_order_relaxed);
    }
    return hz;
}

// ---- Timers ----

void autoTimerEnter(AutoTimer* timer) {
    // When timing is off or the thread is not the main one, the current node stays as it was.
    // Callers therefore have to check whose node is current afterwards.
    if (!timer || !g_prof.enabled || !onMainThread()) return;
    PerformanceInfo* node = nullptr;
    if (g_prof.depth == 0 || !g_prof.current) {
        node = timer->rootNode;
        if (!node) {
            node = createNode(timer->name, timer, nullptr);
            timer->rootNode = node;
            auto* r = static_cast<RegisteredAutoTimer*>(mpAlloc(g_prof.registeredPool));
            r->timer = timer;
            r->next = g_prof.registered;
            g_prof.registered = r;
        }
    } else {
        // A timer has one node per parent, so the same timer reached through two different callers
        // is counted separately under each.
        for (PerformanceInfo* c = g_prof.current->child; c && !node; c = c->sibling)
            if (c->staticTimer == timer) node = c;
        if (!node) node = createNode(timer->name, timer, g_prof.current);
    }
    node->flags &= ~kProfilerHidden;
    g_prof.current = node;
    ++g_prof.depth;
}

void autoTimerStart(AutoTimer* timer) {
    autoTimerEnter(timer);
    // The entry may have been refused, so the kind is set only when the current node belongs to
    // this timer.
    if (timer && g_prof.current && g_prof.current->staticTimer == timer)
        g_prof.current->flags = (g_prof.current->flags & ~kProfilerKindMask) | kProfilerKindStart;
}

void autoTimerStop(AutoTimer* timer) {
    autoTimerEnter(timer);
    if (timer && g_prof.current && g_prof.current->staticTimer == timer)
        g_prof.current->flags = (g_prof.current->flags & ~kProfilerKindMask) | kProfilerKindStop;
}

AutoTimerScope::AutoTimerScope(AutoTimer* timer) : node_(nullptr), start_(0) {
    autoTimerEnter(timer);
    if (!timer || !g_prof.current || g_prof.current->staticTimer != timer) return;
    node_ = g_prof.current;
    // Read last, so that finding or creating the node is not counted in its time.
    start_ = cycleCounterRead();
}

AutoTimerScope::~AutoTimerScope() {
    // A frame tick in between has reset the depth and may have freed the node: nothing to close.
    if (!node_ || g_prof.current != node_) return;
    // Adds to the current frame's slot, so repeated runs within a frame sum up. The time includes
    // that of nested timers.
    PerformanceSample& s = node_->history[node_->historyIndex];
    s.cycles += cycleCounterRead() - start_;
    ++s.count;
    g_prof.current = node_->parent;
    if (g_prof.depth > 0) --g_prof.depth;
}

void autoTimerHide(uint32_t nodeId, bool hidden) {
    if (nodeId >= g_prof.nextId) return;
    for (PerformanceInfo* n = g_prof.firstCreated; n; n = n->nextCreated) {
        if (n->id != nodeId) continue;
        if (hidden)
            n->flags |= kProfilerHidden;
        else
            n->flags &= ~kProfilerHidden;
        return;
    }
}

// ---- Frames ----

void autoTimerTickBegin() {
    if (!g_prof.mainThreadKnown) {
        g_prof.mainThreadKnown = true;
        g_prof.mainThreadId = threadCurrentId();
    }
    ensurePools();
    // Handled before the reset below, so that switching off also frees the tree in the same tick.
    // Recording is stopped first, while the nodes it refers to still exist.
    if (g_prof.pendingEnable != Request::None) {
        ++g_prof.layoutCount;
        g_prof.enabled = g_prof.pendingEnable == Request::On;
        g_prof.depth = 0;
        g_prof.pendingEnable = Request::None;
        if (!g_prof.enabled) {
            g_prof.pendingReset = true;
            profilerStopRecording();
        }
    }
    if (g_prof.pendingReset) {
        g_prof.pendingReset = false;
        resetTree();
    }
    if (g_prof.recording) {
        // A playback requested during a recording is dropped, not kept for later.
        dropText(&g_prof.playName);
    } else if (g_prof.playName) {
        char* name = g_prof.playName;
        g_prof.playName = nullptr;
        profilerStartPlayback(name);
        delete[] name;
    }
    if (g_prof.playing) profilerPlaybackTick();
    if (g_prof.enabled) {
        for (PerformanceInfo* n = g_prof.firstCreated; n; n = n->nextCreated) {
            // Opens an empty slot in every node, including those that will not run this frame, so
            // that they show zero and not an old sample.
            n->historyIndex = (n->historyIndex + 1) % kProfilerHistoryFrames;
            n->history[n->historyIndex] = PerformanceSample{};
        }
    }
    // Taken after the work above, which keeps the profiler's own housekeeping out of the frame's
    // time.
    g_prof.frameStart = cycleCounterRead();
    g_prof.depth = 0;
    g_prof.current = nullptr;
}

void autoTimerTickEnd() {
    // Read before anything else for the same reason.
    uint64_t now = cycleCounterRead();
    // During playback both totals come from the file and must not be overwritten.
    if (!g_prof.playing) {
        g_prof.frameCycles = now - g_prof.frameStart;
        g_prof.timedCycles = 0;
        // Only roots are summed, since a child's time is already part of its parent's.
        for (PerformanceInfo* r = g_prof.roots; r; r = r->sibling)
            g_prof.timedCycles += r->history[r->historyIndex].cycles;
    }
    if (!g_prof.recording && !g_prof.playing) {
        // The file is opened at the end of a tick, and the enabling it asks for takes effect at
        // the next begin. The first frame written is thus the one that ends next.
        if (g_prof.recordName) {
            char* name = g_prof.recordName;
            g_prof.recordName = nullptr;
            profilerStartRecording(name);
            delete[] name;
        }
    } else if (g_prof.recording) {
        // The frame in which a stop was requested is still written before the file is closed.
        profilerRecordFrame();
        if (g_prof.stopRequested) {
            g_prof.stopRequested = false;
            profilerStopRecording();
            g_prof.enabled = false;
        }
    }
    // Nothing ran for a stop to end.
    if (!g_prof.recording && !g_prof.playing) g_prof.stopRequested = false;
}

// ---- Requests ----

void profilerRequestRecording(const char* fileName) {
    dropText(&g_prof.recordName);
    g_prof.recordName = copyText(fileName);
}

void profilerRequestPlayback(const char* fileName) {
    dropText(&g_prof.playName);
    g_prof.playName = copyText(fileName);
}

void profilerSetPlaybackRate(int framesPerTick, bool oneShot) {
    // Negative rates count as 0, which pauses. With oneShot the given number of frames plays in
    // one tick and the rate then drops to 0.
    g_prof.framesPerTick = framesPerTick < 0 ? 0 : framesPerTick;
    g_prof.oneShot = oneShot;
}

void profilerRequestStop() {
    // The flag lets the end of this tick write its frame and close the recording; the disabling
    // and the reset wait for the next autoTimerTickBegin.
    g_prof.stopRequested = true;
    g_prof.pendingEnable = Request::Off;
    g_prof.pendingReset = true;
}

void profilerRequestEnable(bool enabled) { g_prof.pendingEnable = enabled ? Request::On : Request::Off; }

void profilerRequestReset() { g_prof.pendingReset = true; }

void profilerRecordNow(const char* fileName) {
    // Carries out requests already waiting before the new one is made.
    autoTimerTickBegin();
    autoTimerTickEnd();
    if (fileName)
        profilerRequestRecording(fileName);
    else
        profilerRequestEnable(true);
    // A recording needs a tick end to open its file and then a tick begin to enable the timers, so
    // the request must pass through whole ticks.
    for (int i = 0; i < kProfilerSettleTicks; ++i) {
        autoTimerTickBegin();
        autoTimerTickEnd();
    }
    // Leaves a frame open for the code to be measured; profilerStopNow begins by ending it.
    autoTimerTickBegin();
}

void profilerStopNow() {
    autoTimerTickEnd();
    for (int i = 0; i < kProfilerSettleTicks; ++i) {
        autoTimerTickBegin();
        autoTimerTickEnd();
    }
    autoTimerTickBegin();
    // Made while a frame is open, so the tick end that follows writes that frame and closes the
    // file.
    profilerRequestStop();
    autoTimerTickEnd();
}

// ---- Recording ----

bool profilerStartRecording(const char* fileName) {
    if (g_prof.recording || !fileName) return false;
    char path[1024];
    profilerMakeFilePath(fileName, path, sizeof path);
    makeDirectoriesForFile(path);
    if (!blockOpen(&g_prof.record, path, "wb")) return false;
    g_prof.recording = true;
    g_prof.recordedLayout = kLayoutNone;
    g_prof.pendingEnable = Request::On;
    // The header is the version, then the clock rate; profilerStartPlayback reads them in this
    // order.
    writeU32(kProfilerFileVersion);
    writeU64(profilerCpuSpeedHz());
    return true;
}

// A frame is a flag byte, the layout if the flag is 1, the begin keyword, the two totals, one
// sample per node in layout order, and the end keyword. profilerPlaybackFrame must mirror any
// change here.
void profilerRecordFrame() {
    if (!g_prof.recording) return;
    bool newLayout = g_prof.recordedLayout != g_prof.layoutCount;
    writeByte(newLayout ? 1 : 0);
    if (newLayout) {
        g_prof.recordedLayout = g_prof.layoutCount;
        writeText(kKeywordNewLayout);
        eaSetSize(&g_prof.recordOrder, 0);
        writeLayout(g_prof.roots);
    }
    writeText(kKeywordFrameBegin);
    writeU64(g_prof.frameCycles);
    writeU64(g_prof.timedCycles);
    for (int i = 0; i < eaSize(&g_prof.recordOrder); ++i) {
        const PerformanceSample& s = g_prof.recordOrder[i]->history[g_prof.recordOrder[i]->historyIndex];
        writeU64(s.cycles);
        // The count is left out for a node with no cycles. The reader makes the same test, and
        // such a node plays back with count 0.
        if (s.cycles) writeU32(s.count);
    }
    writeText(kKeywordFrameEnd);
}

void profilerStopRecording() {
    if (!g_prof.recording) return;
    // The flush writes the last, partly filled block.
    blockClose(&g_prof.record, true);
    g_prof.recording = false;
    eaSetSize(&g_prof.recordOrder, 0);
}

// ---- Playback ----

bool profilerStartPlayback(const char* fileName) {
    if (g_prof.playing || !fileName) return false;
    char path[1024];
    profilerMakeFilePath(fileName, path, sizeof path);
    if (!blockOpen(&g_prof.play, path, "rb")) return false;
    consolePrintf("playing profiler file: %s\n", path);
    g_prof.playing = true;
    g_prof.readErrorReported = false;
    // The tree is not cleared here: the recording's layout is merged into the nodes already
    // present, and a differing name at the same position ends the playback.
    g_prof.playbackNodes = 0;
    eaSetSize(&g_prof.playOrder, 0);
    readU32(&g_prof.playVersion);
    readU64(&g_prof.playCpuHz);
    return true;
}

bool profilerPlaybackFrame() {
    if (!g_prof.playing) return false;
    uint8_t flag;
    // Running out exactly between frames is the normal end, so no error is printed.
    if (!readByte(&flag)) return false;   // the end of the recording
    if (flag) {
        if (!readKeyword(kKeywordNewLayout)) {
            readError("Didn't find keyword: newlayout\n");
            return false;
        }
        // readLayout adds every node again, so the old order must go first. Frames without a new
        // layout keep using the last one.
        eaSetSize(&g_prof.playOrder, 0);
        if (!readLayout(nullptr, 0)) {
            readError("Can't read layout.\n");
            return false;
        }
    }
    if (!readFrameKeyword(kKeywordFrameBegin)) {
        readError("Didn't find keyword: frameBegin\n");
        return false;
    }
    bool ok = readU64(&g_prof.frameCycles);
    ok = readU64(&g_prof.timedCycles) && ok;
    for (int i = 0; ok && i < eaSize(&g_prof.playOrder); ++i) {
        uint64_t cycles;
        uint32_t count = 0;
        ok = readU64(&cycles);
        if (ok && cycles) ok = readU32(&count);
        // Samples are stored as they are read, so a frame that breaks off has already updated the
        // nodes before the break.
        if (ok) storeSample(g_prof.playOrder[i], cycles, count);
    }
    if (!ok || !readKeyword(kKeywordFrameEnd)) {
        readError("Didn't find keyword: frameEnd\n");
        return false;
    }
    return true;
}

void profilerPlaybackTick() {
    if (!g_prof.playing) return;
    if (g_prof.stopRequested) {
        g_prof.stopRequested = false;
        closePlayback();
        g_prof.pendingReset = true;
        return;
    }
    // Copied before the one-shot branch sets the rate to 0, or that branch would play nothing.
    int frames = g_prof.framesPerTick;
    if (g_prof.oneShot) {
        g_prof.oneShot = false;
        g_prof.framesPerTick = 0;
    }
    for (int i = 0; i < frames; ++i) {
        // Both the end of the recording and a read error close the file.
        if (!profilerPlaybackFrame()) {
            closePlayback();
            return;
        }
    }
}

// ---- State ----

bool profilerIsEnabled() { return g_prof.enabled; }
bool profilerIsRecording() { return g_prof.recording; }
bool profilerIsPlaying() { return g_prof.playing; }
int profilerTimerDepth() { return g_prof.depth; }
// The nodes stay valid until a reset, which happens inside autoTimerTickBegin, so do not keep the
// pointers across ticks.
PerformanceInfo* profilerRoots() { return g_prof.roots; }

// Either pointer may be null if that total is not wanted.
void profilerFrameTotals(uint64_t* frameCycles, uint64_t* timedCycles) {
    if (frameCycles) *frameCycles = g_prof.frameCycles;
    if (timedCycles) *timedCycles = g_prof.timedCycles;
}

// Keeps the value of the last file opened for playback, even after it has been closed.
uint32_t profilerPlaybackVersion() { return g_prof.playVersion; }
uint64_t profilerPlaybackCpuHz() { return g_prof.playCpuHz; }
