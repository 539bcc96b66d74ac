// Struct differences over packets: changed fields by row index, per-row receive ids, and the
// exchange of table descriptions between peers whose tables differ.
#include "textparser/structnet.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "net/packet.h"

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

}  // namespace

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
    if (newRec) {
        for (int i = 0, n = ParserTableRowCount(table); i < n; ++i) {
            uint32_t type = table[i].type;
            if (neverSent(type)) continue;
            if (includeMask && !(type & includeMask)) continue;
            if (excludeMask && (type & excludeMask)) continue;
            const TokenOps& walker = tokenWalker(type);
            if (!sendAll && walker.compare(table, i, oldRec, newRec, 0) == 0) continue;
            pktSendBits(packet, 1, 1);
            pktSendBitsPack(packet, 1, uint32_t(i));
            walker.senddiff(packet, table, i, oldRec, newRec, 0, absolute, sendAll, allowDelta,
                            includeMask, excludeMask);
        }
    }
    pktSendBits(packet, 1, 0);
}

// ---- Receiving ----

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
    uint32_t n = uint32_t(ParserTableRowCount(table));
    if (pktIsTyped(packet)) pktGetBits(packet, 1);
    if (receiveIds && !*receiveIds)
        *receiveIds = static_cast<ParseRecvSlot*>(std::calloc(n ? n : 1, sizeof(ParseRecvSlot)));
    // A failed read answers all ones, which is not 1 bit 1: the loop ends with the stream's error.
    while (pktGetBits(packet, 1) == 1) {
        uint32_t i = pktGetBitsPack(packet, 1);
        if (i >= n) {
            pktMarkDamaged(packet);
            return;
        }
        const ParseTableRow& row = table[i];
        void* target = dest;
        // Redundant rows never travel and their slots are never freed, so they get none.
        ParseRecvSlot* slot =
            receiveIds && !(row.type & REDUNDANTNAME) ? &(*receiveIds)[i] : nullptr;
        if (row.name == kParserIncompatibleDataType) {
            // Read in the sender's form and dropped; nothing stored, so no age to keep.
            target = nullptr;
            slot = nullptr;
        } else if (row.name == kParserOutOfSyncName) {
            g_inSync = false;
        }
        tokenWalker(row.type).recvdiff(packet, table, int(i), target, 0, !deltas, slot);
    }
}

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
