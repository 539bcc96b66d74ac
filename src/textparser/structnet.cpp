// Struct differences over packets: changed fields by row index, per-row receive ids, and the
// exchange of table descriptions between peers whose tables differ.
#include "textparser/structnet.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "net/netstats.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "textparser/tphandlers.h"
#include "textparser/tpnumeric.h"

const char kParserIncompatibleDataType[] = "IncompatibleDataType";
const char kParserOutOfSyncName[] = "outOfSyncName";

namespace {

// Set by ParserRecvStruct, cleared by a field that came through an "outOfSyncName" row.
bool g_inSync = true;
// Records being received inside one another.
int g_recvDepth = 0;
// Received tables (by address) and the local tables their rows land in; null until the first.
StashTable g_localOfReceived = nullptr;

struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
};

bool neverSent(uint32_t type) {
    int token = tokenTypeOf(type);
    return token == TOK_IGNORE || token == TOK_START || token == TOK_END || (type & REDUNDANTNAME);
}

bool isStruct(uint32_t type) {
    return tokenTypeOf(type) == TOK_EMBEDDEDSTRUCT;
}

bool streamFailed(const Packet* packet) {
    return bsGetErrorFlags(&packet->stream) != kBsErrorNone;
}

bool isIntegerFamily(int token) {
    return token == TOK_U8 || token == TOK_INT16 || token == TOK_INT || token == TOK_BOOL;
}

bool isSentinel(const char* name) {
    return name == kParserIncompatibleDataType || name == kParserOutOfSyncName;
}

// A row no table could hold: a token type this side does not know, or a storage its type does
// not allow (a raw block repeated in an array, say). Its values cannot be read in step, and some
// would take no bits at all, so a damaged element count would never run out.
bool describable(uint32_t type) {
    const TokenTypeInfo* info = tokenTypeInfo(tokenTypeOf(type));
    if (!info || ((type & EARRAY) && (type & FIXED_ARRAY))) return false;
    uint32_t allowed = info->storage ? info->storage : uint32_t(STORE_SINGLE);
    return (allowed & uint32_t(tokenStoreGetStorageKind(type))) != 0;
}

// Each row takes at least its name's terminator, the 32-bit type word and the param's 2-bit
// width selector with 2 value bits: a count larger than the packet can hold is a lie, and no
// memory is reserved for it.
constexpr uint64_t kMinDescRowBits = 8 + 32 + 4;

void sendTableDesc(const ParseTableRow* table, Packet* packet,
                   std::vector<const ParseTableRow*>* path) {
    bool cycle = false;
    for (const ParseTableRow* outer : *path)
        cycle = cycle || outer == table;
    int n = cycle ? 0 : ParserTableRowCount(table);
    pktSendBitsPack(packet, 1, uint32_t(n));
    if (!n) return;
    path->push_back(table);
    for (int i = 0; i < n; ++i) {
        const ParseTableRow& row = table[i];
        pktSendString(packet, row.name);
        pktSendBits(packet, 32, row.type);
        pktSendBitsAuto(packet, uint32_t(row.param));
        if (isStruct(row.type))
            sendTableDesc(static_cast<const ParseTableRow*>(row.subtable), packet, path);
    }
    path->pop_back();
}

const ParseTableRow* findLocalRow(const ParseTableRow* local, const ParseTableRow& received,
                                  bool byTypeOnly, bool* byNameOnly) {
    *byNameOnly = false;
    if (!local) return nullptr;
    for (int j = 0; !parseRowIsEnd(local[j]); ++j)
        if (ParserRowsCompatible(&received, &local[j])) return &local[j];
    if (byTypeOnly) return nullptr;
    for (int j = 0; !parseRowIsEnd(local[j]); ++j) {
        if (local[j].name && nocase::equal(local[j].name, received.name)) {
            *byNameOnly = true;
            return &local[j];
        }
    }
    return nullptr;
}

ParseTableRow* recvTableDesc(const ParseTableRow* local, Packet* packet, bool byTypeOnly,
                             int depth) {
    uint32_t n = pktGetBitsPack(packet, 1);
    if (streamFailed(packet)) return nullptr;
    if (n > pktBitsLeft(packet) / kMinDescRowBits || (n && depth > kParserMaxNesting)) {
        pktMarkDamaged(packet);
        return nullptr;
    }
    auto* rows = static_cast<ParseTableRow*>(std::calloc(size_t(n) + 1, sizeof(ParseTableRow)));
    // A table freed earlier may have had this address; its count must not be taken for ours.
    ParserTableForgetRowCount(rows);
    if (local) {
        if (!g_localOfReceived) g_localOfReceived = stashTableCreateAddress(16, __FILE__, __LINE__);
        stashAddPointer(g_localOfReceived, rows, const_cast<ParseTableRow*>(local), true);
    }
    for (uint32_t i = 0; i < n; ++i) {
        ParseTableRow& row = rows[i];
        const char* name = pktGetString(packet);
        row.name = strdup(name ? name : "");
        row.type = pktGetBits(packet, 32);
        // The sender's param went as its low 32 bits; defaults may be negative.
        row.param = intptr_t(int32_t(pktGetBitsAuto(packet)));
        if (streamFailed(packet) || !describable(row.type)) {
            // The half-read row may look like the terminator: free it here, end the table at it.
            std::free(const_cast<char*>(row.name));
            row = ParseTableRow{};
            ParserFreeRecvTable(rows);
            pktMarkDamaged(packet);
            return nullptr;
        }
        bool byNameOnly = false;
        const ParseTableRow* match = findLocalRow(local, row, byTypeOnly, &byNameOnly);
        // A name-only match between a nested record and a plain field cannot be read either
        // way: the sender's bits are not the local field's, and only a sender's nested record
        // comes with a description.
        if (match && isStruct(match->type) != isStruct(row.type)) match = nullptr;
        if (isStruct(row.type)) {
            const auto* localSub = match ? static_cast<const ParseTableRow*>(match->subtable) : nullptr;
            row.subtable = recvTableDesc(localSub, packet, byTypeOnly, depth + 1);
            if (!row.subtable) {
                ParserFreeRecvTable(rows);
                return nullptr;
            }
        }
        if (match) {
            if (byNameOnly) {
                std::free(const_cast<char*>(row.name));
                row.name = kParserOutOfSyncName;
            }
            row.type = match->type;
            row.param = match->param;
            row.offset = match->offset;
            row.format = match->format;
            if (!isStruct(match->type)) row.subtable = match->subtable;  // define lists, names
        } else {
            std::free(const_cast<char*>(row.name));
            row.name = kParserIncompatibleDataType;
        }
    }
    return rows;
}


// ---- The per-table plan of the plain fields ----
//
// Most rows that travel are single numbers whose token type uses the numeric handlers. For each
// table a plan made once says, per row, which of those it is, with its width or rounding, so
// that the sender and receiver read and write such fields straight on the bit stream instead of
// going through the walker, the handler and the storage layer for each. The bits are the
// handlers' own. A plan holds for one generation of the tables: whoever changes the rows of a
// table in use says so (parserNetTablesEdited), and every plan is made again at its next use, so
// that the senders and receivers never check rows against their plan one by one.

enum class PlainKind : uint8_t { None, Int32, Int16, U8, F32, F32Rounded };

struct PlanRow {
    uint32_t type = 0;
    uint32_t offset = 0;
    PlainKind kind = PlainKind::None;
    uint8_t bits = 1;      // packed start width of an absolute value
    uint8_t rounding = 0;  // float accuracy row of a rounded float
    float fromFloat = 1.0f, toFloat = 1.0f;  // that row's factors
};

// The rows of a record go through the delta send's compare in runs of this many.
constexpr uint32_t kSendRunRows = 64;

// Eight bytes of both records to compare at once: the bytes of the plain rows in them, and those
// rows (bits of their run).
struct WordCheck {
    uint32_t offset = 0;
    uint64_t bytes = 0;
    uint64_t rows = 0;
};

// The compare of one run, made with the plan: each word check covers its rows' bytes, and
// `uncovered` are the plain rows no check covers (records whose plain rows span less than a word).
struct RunCompare {
    std::vector<WordCheck> words;
    uint64_t uncovered = 0;
    uint64_t plain = 0;    // the run's plain rows
    uint64_t handled = 0;  // and those only their handlers serve, of those that travel
};

struct NetPlan {
    const ParseTableRow* table = nullptr;
    uint64_t generation = 0;  // of the tables' rows it was made from
    uint32_t rows = 0;
    std::vector<PlanRow> row;
    std::vector<RunCompare> runs;
};

bool handledBy(const TokenOps& ops, TokenSendDiffFn send, TokenRecvDiffFn recv,
               TokenCompareFn compare) {
    return ops.senddiff == send && ops.recvdiff == recv && ops.compare == compare;
}

PlanRow planRow(const ParseTableRow& r) {
    PlanRow p;
    p.type = r.type;
    p.offset = r.offset;
    if (neverSent(r.type) || isSentinel(r.name) ||
        tokenStoreGetStorageKind(r.type) != STORE_SINGLE ||
        tokenHandlerFamily(r.type) != kTokenFamilySingle)
        return p;
    const TokenOps& ops = tokenTypeOfRow(r).ops;
    const int precision = tokenPrecisionOf(r.type);
    p.bits = uint8_t(precision ? precision : 1);
    if (handledBy(ops, tp::intSendDiff, tp::intRecvDiff, tp::intCompare)) {
        p.kind = PlainKind::Int32;
    } else if (handledBy(ops, tp::int16SendDiff, tp::int16RecvDiff, tp::int16Compare)) {
        p.kind = PlainKind::Int16;
    } else if (handledBy(ops, tp::u8SendDiff, tp::u8RecvDiff, tp::u8Compare)) {
        p.kind = PlainKind::U8;
    } else if (handledBy(ops, tp::f32SendDiff, tp::f32RecvDiff, tp::f32Compare)) {
        p.rounding = uint8_t(tpFloatRounding(r.type));
        p.kind = p.rounding ? PlainKind::F32Rounded : PlainKind::F32;
        if (p.rounding) {
            const FloatAccuracyRow& accuracy = kFloatAccuracyRows[p.rounding];
            p.bits = uint8_t(accuracy.bits);
            p.fromFloat = accuracy.fromFloat;
            p.toFloat = accuracy.toFloat;
        }
    }
    return p;
}

uint32_t plainBytes(PlainKind kind) {
    switch (kind) {
        case PlainKind::None: return 0;
        case PlainKind::Int16: return 2;
        case PlainKind::U8: return 1;
        default: return 4;
    }
}

// Groups the plain rows' bytes into words. Equal bits are equal values for every plain kind
// (floats included: the same bits, NaN too, neither compare below nor above), so a word whose
// bytes are the same in both records clears all of its rows at once. A word never reaches past
// the plain rows' first and last bytes, which lie inside every record of the table.
void compileCompare(NetPlan& plan) {
    uint32_t lo = UINT32_MAX, hi = 0;
    for (const PlanRow& p : plan.row) {
        if (!plainBytes(p.kind)) continue;
        lo = std::min(lo, p.offset);
        hi = std::max(hi, p.offset + plainBytes(p.kind));
    }
    for (uint32_t first = 0; first < plan.rows; first += kSendRunRows) {
        RunCompare run;
        for (uint32_t i = first; i < plan.rows && i < first + kSendRunRows; ++i) {
            const PlanRow& p = plan.row[i];
            const uint32_t size = plainBytes(p.kind);
            const uint64_t bit = uint64_t(1) << (i - first);
            if (!size) {
                // Rows that never travel (the record's brackets, redundant names) need no call.
                if (!neverSent(p.type)) run.handled |= bit;
                continue;
            }
            run.plain |= bit;
            if (hi - lo < 8) {
                run.uncovered |= bit;
                continue;
            }
            // The aligned word that holds the row, else a word from its first byte; either moved
            // back to end at the last byte.
            uint32_t at = (p.offset & ~7u) + 8 >= p.offset + size ? p.offset & ~7u : p.offset;
            at = std::max(lo, std::min(at, hi - 8));
            auto word = std::find_if(run.words.begin(), run.words.end(), [&](const WordCheck& w) { return w.offset == at; });
            if (word == run.words.end()) word = run.words.insert(run.words.end(), WordCheck{at, 0, 0});
            for (uint32_t b = p.offset - at; b < p.offset - at + size; ++b) word->bytes |= uint64_t(0xFF) << (b * 8);
            word->rows |= bit;
        }
        plan.runs.push_back(std::move(run));
    }
}

// Plans by table address, kept as long as the table's row count is (ParserTableForgetRowCount
// drops both) and the tables' generation is the one they were made in; one table at a time, as
// the row counts.
std::unordered_map<const ParseTableRow*, std::unique_ptr<NetPlan>>* g_plans = nullptr;
const NetPlan* g_lastPlan = nullptr;
uint64_t g_tablesGeneration = 1;

const NetPlan& netPlanOf(const ParseTableRow* table) {
    if (g_lastPlan && g_lastPlan->table == table && g_lastPlan->generation == g_tablesGeneration) [[likely]]
        return *g_lastPlan;
    if (!g_plans) g_plans = new std::unordered_map<const ParseTableRow*, std::unique_ptr<NetPlan>>();
    std::unique_ptr<NetPlan>& slot = (*g_plans)[table];
    if (!slot || slot->generation != g_tablesGeneration) {
        slot = std::make_unique<NetPlan>();
        slot->table = table;
        slot->generation = g_tablesGeneration;
        slot->rows = uint32_t(ParserTableRowCount(table));
        slot->row.reserve(slot->rows);
        for (uint32_t i = 0; i < slot->rows; ++i) slot->row.push_back(planRow(table[i]));
        compileCompare(*slot);
    }
    g_lastPlan = slot.get();
    return *slot;
}

// The row is sent and received by the plain paths.
bool isPlain(const PlanRow& p) { return p.kind != PlainKind::None; }

bool g_plainPaths = true;

// The plain paths write and read the stream itself: not for tagged packets, nor while fields
// are traced or counted per call site.
bool plainSendable(const Packet* packet) {
    return g_plainPaths && !pktIsTyped(packet) && !(pktTraceSend && !(packet->flags & kPacketFlagSensitive)) &&
           !pktStatsRecording();
}

bool plainReadable(const Packet* packet) {
    return g_plainPaths && !pktIsTyped(packet) && !(pktTraceGet && !(packet->flags & kPacketFlagSensitive));
}

// floatAccuracyFromFloat and floatAccuracyToFloat with the row's factors at hand.
int quantised(const PlanRow& p, float x) {
    const int n = pktTruncToInt(double(x * p.fromFloat + 0.5f));
    return x > 0 && n == 0 ? 1 : n;
}

float unquantised(const PlanRow& p, int n) { return float(n) * p.toFloat; }

template <class T>
T loadField(const void* rec, uint32_t offset) {
    T v;
    std::memcpy(&v, static_cast<const char*>(rec) + offset, sizeof v);
    return v;
}

template <class T>
void storeField(void* rec, uint32_t offset, T v) {
    std::memcpy(static_cast<char*>(rec) + offset, &v, sizeof v);
}

int32_t plainInt(const PlanRow& p, const void* rec) {
    switch (p.kind) {
        case PlainKind::Int16: return loadField<int16_t>(rec, p.offset);
        case PlainKind::U8: return loadField<uint8_t>(rec, p.offset);
        default: return loadField<int32_t>(rec, p.offset);
    }
}

// The handlers' compare answers 0 exactly when these do.
[[gnu::always_inline]] inline bool plainEqual(const PlanRow& p, const void* a, const void* b) {
    if (p.kind == PlainKind::F32 || p.kind == PlainKind::F32Rounded) {
        const float x = loadField<float>(a, p.offset), y = loadField<float>(b, p.offset);
        // The same bits round alike (NaN included); the rounding only decides the others.
        if (p.kind == PlainKind::F32Rounded)
            return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y) ||
                   quantised(p, x) == quantised(p, y);
        return !(x < y) && !(x > y);
    }
    return plainInt(p, a) == plainInt(p, b);
}

// The senders' run of fields on a packet's stream (see BitWriteRun); load and store bracket a
// write through the stream itself.
class FieldWriter {
public:
    explicit FieldWriter(BitStream* bs) : bs_(bs) { load(); }
    ~FieldWriter() { store(); }

    // n is 1..32 and value below 2^n.
    [[gnu::always_inline]] void bits(uint32_t n, uint32_t value) { bsWriteRunBits(&run_, int(n), value); }
    // start is 1..32.
    [[gnu::always_inline]] void packed(uint32_t start, uint32_t value) { bsWriteRunBitsPack(&run_, int(start), value); }

    void load() { bsWriteRunBegin(&run_, bs_); }
    void store() { bsWriteRunEnd(&run_); }

private:
    BitStream* bs_;
    BitWriteRun run_;
};

[[gnu::always_inline]] inline void writeSignedDelta(FieldWriter& out, int32_t value) {
    out.bits(1, value != 0);
    if (!value) return;
    out.bits(1, value > 0);
    out.packed(1, value > 0 ? uint32_t(value) : 0u - uint32_t(value));
}

// The value of row p as its senddiff writes it.
[[gnu::always_inline]] inline void sendPlain(FieldWriter& out, const PlanRow& p, const void* oldRec,
                                             const void* newRec, bool absolute) {
    if (p.kind == PlainKind::F32) {
        out.bits(32, std::bit_cast<uint32_t>(loadField<float>(newRec, p.offset)));
        return;
    }
    int32_t value, old = 0;
    if (p.kind == PlainKind::F32Rounded) {
        value = quantised(p, loadField<float>(newRec, p.offset));
        if (!absolute && oldRec) old = quantised(p, loadField<float>(oldRec, p.offset));
    } else {
        value = plainInt(p, newRec);
        if (!absolute && oldRec) old = plainInt(p, oldRec);
    }
    if (absolute) out.packed(p.bits, uint32_t(value));
    else writeSignedDelta(out, int32_t(uint32_t(value) - uint32_t(old)));
}

// The receivers' run of fields on a packet's stream (see BitReadRun); store and load bracket a
// read through the stream itself.
class FieldReader {
public:
    explicit FieldReader(BitStream* bs) : bs_(bs) { load(); }

    void load() { bsReadRunBegin(&run_, bs_); }
    void store() { bsReadRunEnd(&run_); }
    bool failed() const { return bsReadRunFailed(&run_); }

    // n is 1..32.
    [[gnu::always_inline]] uint32_t bits(uint32_t n) { return bsReadRunBits(&run_, int(n)); }
    // start is 1..32.
    [[gnu::always_inline]] uint32_t packed(uint32_t start) { return bsReadRunBitsPack(&run_, int(start)); }

private:
    BitStream* bs_;
    BitReadRun run_;
};

int32_t readSignedDelta(FieldReader& in) {
    if (!in.bits(1)) return 0;
    const bool positive = in.bits(1) != 0;
    const uint32_t magnitude = in.packed(1);
    return int32_t(positive ? magnitude : 0u - magnitude);
}

// The value of row p as its recvdiff reads and stores it.
[[gnu::always_inline]] inline void recvPlain(const Packet* packet, FieldReader& in, const PlanRow& p,
                                             void* rec, bool absolute, ParseRecvSlot* slot) {
    uint32_t v;
    if (p.kind == PlainKind::F32) v = in.bits(32);
    else if (absolute) v = in.packed(p.bits);
    else v = uint32_t(readSignedDelta(in));
    // parserRecvDropped, on the reader's stream.
    if (!rec || (slot && packet->id < *slot) || in.failed()) return;
    switch (p.kind) {
        case PlainKind::F32:
            storeField(rec, p.offset, std::bit_cast<float>(v));
            break;
        case PlainKind::F32Rounded: {
            int32_t q = int32_t(v);
            if (!absolute)
                q = int32_t(uint32_t(quantised(p, loadField<float>(rec, p.offset))) + v);
            storeField(rec, p.offset, unquantised(p, q));
            break;
        }
        default: {
            const int32_t value = absolute ? int32_t(v) : int32_t(uint32_t(plainInt(p, rec)) + v);
            if (p.kind == PlainKind::Int16) storeField(rec, p.offset, int16_t(value));
            else if (p.kind == PlainKind::U8) storeField(rec, p.offset, uint8_t(value));
            else storeField(rec, p.offset, value);
            break;
        }
    }
    if (absolute && slot) *slot = packet->id;
}

}  // namespace

void parserSetPlainNetPaths(bool on) { g_plainPaths = on; }

void parserForgetNetPlan(const ParseTableRow* table) {
    if (g_lastPlan && g_lastPlan->table == table) g_lastPlan = nullptr;
    if (g_plans) g_plans->erase(table);
}

void parserNetTablesEdited() { ++g_tablesGeneration; }

void pktSendSignedDelta(Packet* packet, int32_t value) {
    pktSendBits(packet, 1, value != 0);
    if (!value) return;
    pktSendBits(packet, 1, value > 0);
    // The magnitude of INT32_MIN is 2^31, which still fits the unsigned field.
    uint32_t magnitude = value > 0 ? uint32_t(value) : 0u - uint32_t(value);
    pktSendBitsPack(packet, 1, magnitude);
}

int32_t pktGetSignedDelta(Packet* packet) {
    if (!pktGetBits(packet, 1)) return 0;
    bool positive = pktGetBits(packet, 1) != 0;
    uint32_t magnitude = pktGetBitsPack(packet, 1);
    return int32_t(positive ? magnitude : 0u - magnitude);
}

bool pktIsTyped(const Packet* packet) {
    return packet && (packet->flags & kPacketFlagTyped);
}

uint64_t pktBitsLeft(const Packet* packet) {
    uint32_t end = bsGetBitLength(&packet->stream);
    uint32_t at = bsGetCursorBitPosition(&packet->stream);
    return at < end ? end - at : 0;
}

void pktMarkDamaged(Packet* packet) {
    // The read error: what every failed read leaves, and what readers already test for.
    if (!streamFailed(packet)) packet->stream.errorFlags = kBsErrorReadOverflow;
}

bool parserRecvDropped(const Packet* packet, const ParseRecvSlot* slot) {
    return (slot && packet->id < *slot) || streamFailed(packet);
}

void parserRecvTakeId(const Packet* packet, ParseRecvSlot* slot) {
    if (slot) *slot = packet->id;
}

// ---- Sending ----

namespace {
void sendFieldGeneric(Packet* packet, const ParseTableRow* table, uint32_t i, const void* oldRec,
                      const void* newRec, bool sendAll, bool allowDelta, uint32_t includeMask,
                      uint32_t excludeMask);
void sendFieldsPlain(Packet* packet, const ParseTableRow* table, const NetPlan& plan,
                     const void* oldRec, const void* newRec, bool sendAll, bool allowDelta,
                     uint32_t includeMask, uint32_t excludeMask);
}  // namespace

void ParserSendStruct(Packet* packet, const ParseTableRow* table, const void* oldRec,
                      const void* newRec, bool sendAll, bool allowDelta, bool modeImplied) {
    bool absolute = sendAll || !allowDelta || !oldRec;
    if (pktIsTyped(packet)) pktSendBits(packet, 1, modeImplied);
    if (!modeImplied) pktSendBits(packet, 1, !absolute);
    ParserSendStructDiff(packet, table, oldRec, newRec, sendAll, !absolute, 0, 0);
}

void ParserSendStructDiff(Packet* packet, const ParseTableRow* table, const void* oldRec,
                          const void* newRec, bool sendAll, bool allowDelta, uint32_t includeMask,
                          uint32_t excludeMask) {
    bool absolute = sendAll || !allowDelta || !oldRec;
    if (!oldRec) sendAll = true;
    if (pktIsTyped(packet)) pktSendBits(packet, 1, absolute);
    if (!newRec) {
        pktSendBits(packet, 1, 0);
        return;
    }
    const NetPlan& plan = netPlanOf(table);
    if (plainSendable(packet)) {
        sendFieldsPlain(packet, table, plan, oldRec, newRec, sendAll, allowDelta, includeMask,
                        excludeMask);
    } else {
        for (uint32_t i = 0, n = plan.rows; i < n; ++i)
            sendFieldGeneric(packet, table, i, oldRec, newRec, sendAll, allowDelta, includeMask,
                             excludeMask);
    }
    pktSendBits(packet, 1, 0);
}

namespace {

void sendFieldGeneric(Packet* packet, const ParseTableRow* table, uint32_t i, const void* oldRec,
                      const void* newRec, bool sendAll, bool allowDelta, uint32_t includeMask,
                      uint32_t excludeMask) {
    const bool absolute = sendAll || !allowDelta || !oldRec;
    if (!oldRec) sendAll = true;
    const uint32_t type = table[i].type;
    if (neverSent(type)) return;
    if (includeMask && !(type & includeMask)) return;
    if (excludeMask && (type & excludeMask)) return;
    const TokenOps& walker = tokenWalker(type);
    if (!sendAll && walker.compare(table, int(i), oldRec, newRec, 0) == 0) return;
    pktSendBits(packet, 1, 1);
    pktSendBitsPack(packet, 1, i);
    walker.senddiff(packet, table, int(i), oldRec, newRec, 0, absolute, sendAll, allowDelta,
                    includeMask, excludeMask);
}

// The fields of an untagged packet while nothing traces or counts: plain rows written by a
// field writer, the others through their handlers on the packet's own stream. The rows go in
// runs of up to 64: a run is looked through first by a loop that calls nothing, so that it keeps
// its state in registers (an update mostly changes few of them), and then only the rows that
// are sent, or that their handlers decide, are taken in row order.

// The run from row first: the plain rows to send, and in *handled those whose handlers decide. A function of its own, so that the writer's registers do not crowd it.
[[gnu::noinline]] uint64_t rowsToSend(const NetPlan& plan, uint32_t first, const void* oldRec,
                                      const void* newRec, bool all, uint32_t includeMask,
                                      uint32_t excludeMask, uint64_t* handled) {
    uint64_t plain = 0;
    const RunCompare& run = plan.runs[first / kSendRunRows];
    *handled = run.handled;
    if (!all && !includeMask && !excludeMask) {
        // The words whose bytes differ name the only rows to compare one by one.
        uint64_t differ = run.uncovered;
        const auto* a = static_cast<const char*>(oldRec);
        const auto* b = static_cast<const char*>(newRec);
        for (const WordCheck& w : run.words) {
            uint64_t x, y;
            std::memcpy(&x, a + w.offset, sizeof x);
            std::memcpy(&y, b + w.offset, sizeof y);
            differ |= ((x ^ y) & w.bytes) != 0 ? w.rows : 0;
        }
        for (uint64_t rows = differ; rows; rows &= rows - 1) {
            const uint32_t at = uint32_t(std::countr_zero(rows));
            if (!plainEqual(plan.row[first + at], oldRec, newRec)) plain |= uint64_t(1) << at;
        }
        return plain;
    }
    for (uint64_t rows = run.plain; rows; rows &= rows - 1) {
        const uint32_t at = uint32_t(std::countr_zero(rows));
        const PlanRow& p = plan.row[first + at];
        if ((includeMask && !(p.type & includeMask)) || (excludeMask && (p.type & excludeMask)))
            continue;
        if (!all && plainEqual(p, oldRec, newRec)) continue;
        plain |= uint64_t(1) << at;
    }
    return plain;
}

void sendFieldsPlain(Packet* packet, const ParseTableRow* table, const NetPlan& plan,
                     const void* oldRec, const void* newRec, bool sendAll, bool allowDelta,
                     uint32_t includeMask, uint32_t excludeMask) {
    const bool absolute = sendAll || !allowDelta || !oldRec;
    const bool all = sendAll || !oldRec;
    FieldWriter out(&packet->stream);
    if (all) {
        // Nothing to compare: every row in turn.
        for (uint32_t i = 0, n = plan.rows; i < n; ++i) {
            const PlanRow& p = plan.row[i];
            if (!isPlain(p)) {
                if (neverSent(p.type)) continue;
                out.store();
                sendFieldGeneric(packet, table, i, oldRec, newRec, sendAll, allowDelta, includeMask,
                                 excludeMask);
                out.load();
                continue;
            }
            if ((includeMask && !(p.type & includeMask)) || (excludeMask && (p.type & excludeMask)))
                continue;
            out.bits(1, 1);
            out.packed(1, i);
            sendPlain(out, p, oldRec, newRec, absolute);
        }
        return;
    }
    for (uint32_t first = 0, n = plan.rows; first < n; first += kSendRunRows) {
        uint64_t handled = 0;
        const uint64_t plain =
            rowsToSend(plan, first, oldRec, newRec, all, includeMask, excludeMask, &handled);
        for (uint64_t rows = plain | handled; rows; rows &= rows - 1) {
            const uint32_t at = uint32_t(std::countr_zero(rows)), i = first + at;
            if (handled >> at & 1) {
                out.store();
                sendFieldGeneric(packet, table, i, oldRec, newRec, sendAll, allowDelta, includeMask,
                                 excludeMask);
                out.load();
                continue;
            }
            out.bits(1, 1);
            out.packed(1, i);
            sendPlain(out, plan.row[i], oldRec, newRec, absolute);
        }
    }
}

}  // namespace

// ---- Receiving ----

namespace {
void recvFieldGeneric(const ParseTableRow* table, uint32_t i, Packet* packet, void* dest,
                      ParseRecvSlot** receiveIds, bool deltas);
void recvFieldsPlain(const ParseTableRow* table, const NetPlan& plan, Packet* packet, void* dest,
                     ParseRecvSlot** receiveIds, bool deltas);
}  // namespace

bool ParserRecvStruct(const ParseTableRow* table, Packet* packet, void* dest,
                      ParseRecvSlot** receiveIds) {
    if (pktIsTyped(packet)) pktGetBits(packet, 1);
    g_inSync = true;
    ParserRecvStructFields(table, packet, dest, receiveIds, false);
    return g_inSync;
}

void ParserRecvStructFields(const ParseTableRow* table, Packet* packet, void* dest,
                            ParseRecvSlot** receiveIds, bool deltas) {
    DepthScope scope(g_recvDepth);
    if (g_recvDepth > kParserMaxNesting) {
        pktMarkDamaged(packet);
        return;
    }
    const NetPlan& plan = netPlanOf(table);
    const uint32_t n = plan.rows;
    if (pktIsTyped(packet)) pktGetBits(packet, 1);
    if (receiveIds && !*receiveIds)
        *receiveIds = static_cast<ParseRecvSlot*>(std::calloc(n ? n : 1, sizeof(ParseRecvSlot)));
    if (plainReadable(packet)) {
        recvFieldsPlain(table, plan, packet, dest, receiveIds, deltas);
        return;
    }
    // A failed read answers all ones, which is not 1 bit 1: the loop ends with the stream's error.
    while (pktGetBits(packet, 1) == 1) {
        uint32_t i = pktGetBitsPack(packet, 1);
        if (i >= n) {
            pktMarkDamaged(packet);
            return;
        }
        recvFieldGeneric(table, i, packet, dest, receiveIds, deltas);
    }
}

namespace {

void recvFieldGeneric(const ParseTableRow* table, uint32_t i, Packet* packet, void* dest,
                      ParseRecvSlot** receiveIds, bool deltas) {
    const ParseTableRow& row = table[i];
    void* target = dest;
    // Redundant rows never travel and their slots are never freed, so they get none.
    ParseRecvSlot* slot = receiveIds && !(row.type & REDUNDANTNAME) ? &(*receiveIds)[i] : nullptr;
    if (row.name == kParserIncompatibleDataType) {
        // Read in the sender's form and dropped; nothing stored, so no age to keep.
        target = nullptr;
        slot = nullptr;
    } else if (row.name == kParserOutOfSyncName) {
        g_inSync = false;
    }
    tokenWalker(row.type).recvdiff(packet, table, int(i), target, 0, !deltas, slot);
}

// The fields of an untagged, untraced packet: plain rows straight from a copy of the stream,
// the others through their handlers on the packet's own stream.
void recvFieldsPlain(const ParseTableRow* table, const NetPlan& plan, Packet* packet, void* dest,
                     ParseRecvSlot** receiveIds, bool deltas) {
    const uint32_t n = plan.rows;
    FieldReader in(&packet->stream);
    while (in.bits(1) == 1) {
        const uint32_t i = in.packed(1);
        if (i >= n) {
            in.store();
            pktMarkDamaged(packet);
            return;
        }
        const ParseTableRow& row = table[i];
        const PlanRow& p = plan.row[i];
        if (isPlain(p)) {
            ParseRecvSlot* slot = receiveIds && !(row.type & REDUNDANTNAME) ? &(*receiveIds)[i] : nullptr;
            recvPlain(packet, in, p, dest, !deltas, slot);
            continue;
        }
        in.store();
        recvFieldGeneric(table, i, packet, dest, receiveIds, deltas);
        in.load();
    }
    in.store();
}

}  // namespace

void ParserFreeRecvIds(const ParseTableRow* table, ParseRecvSlot** receiveIds) {
    if (!receiveIds || !*receiveIds) return;
    ParseRecvSlot* slots = *receiveIds;
    for (int i = 0, n = ParserTableRowCount(table); i < n; ++i)
        if (!(table[i].type & REDUNDANTNAME))
            tokenWalker(table[i].type).freerecvids(table, i, &slots[i]);
    std::free(slots);
    *receiveIds = nullptr;
}

// ---- Table descriptions ----

void ParserSendTableDesc(const ParseTableRow* table, Packet* packet) {
    std::vector<const ParseTableRow*> path;
    sendTableDesc(table, packet, &path);
}

ParseTableRow* ParserRecvTableDesc(const ParseTableRow* localTable, Packet* packet,
                                   bool byTypeOnly) {
    return recvTableDesc(localTable, packet, byTypeOnly, 0);
}

void ParserFreeRecvTable(ParseTableRow* table) {
    if (!table) return;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        ParseTableRow& row = table[i];
        if (!isSentinel(row.name)) std::free(const_cast<char*>(row.name));
        if (isStruct(row.type))
            ParserFreeRecvTable(static_cast<ParseTableRow*>(const_cast<void*>(row.subtable)));
    }
    ParserTableForgetRowCount(table);
    if (g_localOfReceived) stashRemove(g_localOfReceived, table);
    std::free(table);
}

const ParseTableRow* ParserRecvTableLocal(const ParseTableRow* table) {
    ParseTableRow* local = nullptr;
    if (g_localOfReceived && table && stashFindPointer(g_localOfReceived, table, &local))
        return local;
    return table;
}

bool ParserRowsCompatible(const ParseTableRow* a, const ParseTableRow* b) {
    if (!a || !b || !a->name || !b->name || !nocase::equal(a->name, b->name)) return false;
    if (tokenPrecisionOf(a->type) != tokenPrecisionOf(b->type)) return false;
    if ((a->type & FIXED_ARRAY) != (b->type & FIXED_ARRAY)) return false;
    if ((a->type & EARRAY) != (b->type & EARRAY)) return false;
    if ((a->type & FIXED_ARRAY) && a->param != b->param) return false;
    int ta = tokenTypeOf(a->type), tb = tokenTypeOf(b->type);
    return ta == tb || (isIntegerFamily(ta) && isIntegerFamily(tb));
}
