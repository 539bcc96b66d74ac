// Motion recording: one array of records per entity and label in a string-keyed table made on
// first use, and the pending list of client records whose step record has no id yet.
#include "movement/motionrec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmdcontrol.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/stashtable.h"
#include "entity/entity.h"
#include "net/packet.h"

namespace {

struct PendingEntry {
    MotionRecord*** array;  // the table's cell: the array itself moves as it grows
    int index;
    ControlStateChange* step;
};

StashTable g_records = nullptr;
PendingEntry* g_pending = nullptr;
int g_pendingCount = 0, g_pendingMax = 0;

void makeKey(char* out, size_t size, const Entity* e, const char* label) {
    std::snprintf(out, size, "%d.%s", e ? e->slot : 0, label);
}

// The array of a key; made (with the table) when create is set. The table owns a pointer to a
// heap cell holding the EArray handle, so growing the array never invalidates the table.
MotionRecord*** arrayFor(const Entity* e, const char* label, bool create) {
    char key[kMotionRecLabelMax + 32];
    makeKey(key, sizeof key, e, label);
    if (!g_records) {
        if (!create) return nullptr;
        g_records = stashTableCreateWithStringKeys(10, kStashCreateCopyKeys, __FILE__, __LINE__);
    }
    MotionRecord*** cell = nullptr;
    if (stashFindPointer(g_records, key, &cell)) return cell;
    if (!create) return nullptr;
    cell = static_cast<MotionRecord***>(std::calloc(1, sizeof *cell));
    stashAddPointer(g_records, key, cell, false);
    return cell;
}

MotionRecord* newRecord() { return static_cast<MotionRecord*>(std::calloc(1, sizeof(MotionRecord))); }

void entityPos(const Entity* e, Vec3 out) { copyVec3(out, e->mat[3]); }

}  // namespace

bool motionRecordOn() { return g_controlState.settings.recordMotion != 0; }

void motionRecordBefore(Entity* e, const char* label, ControlStateChange* step) {
    if (!motionRecordOn() || !e) return;
    MotionRecord*** cell = arrayFor(e, label, true);
    MotionRecord* r = newRecord();
    r->stepId = step && (step->sent & 1) ? step->id : 0;
    entityPos(e, r->posBefore);
    if (e->motion) r->motionBefore = *e->motion;
    const int index = eaPush(cell, r);
    if (step && !(step->sent & 1)) {
        if (g_pendingCount == g_pendingMax) {
            g_pendingMax = g_pendingMax ? g_pendingMax * 2 : 16;
            g_pending = static_cast<PendingEntry*>(std::realloc(g_pending, sizeof(PendingEntry) * size_t(g_pendingMax)));
        }
        g_pending[g_pendingCount++] = PendingEntry{cell, index, step};
    }
}

void motionRecordAfter(Entity* e, const char* label) {
    if (!motionRecordOn() || !e) return;
    MotionRecord*** cell = arrayFor(e, label, false);
    if (!cell || eaSize(cell) == 0) return;
    MotionRecord* r = (*cell)[eaSize(cell) - 1];
    entityPos(e, r->posAfter);
    if (e->motion) r->motionAfter = *e->motion;
}

void motionRecordNoteSent(ControlStateChange* step) {
    // A message sends every record not yet sent, so what is still pending at its end names
    // records that were dropped unsent.
    if (!step) {
        g_pendingCount = 0;
        return;
    }
    int kept = 0;
    for (int i = 0; i < g_pendingCount; ++i) {
        const PendingEntry& p = g_pending[i];
        if (p.step != step) {
            g_pending[kept++] = p;
            continue;
        }
        MotionRecord** array = *p.array;
        if (p.index < eaSize(&array) && array[p.index]->stepId == 0) array[p.index]->stepId = step->id;
    }
    g_pendingCount = kept;
}

void motionRecordReceive(Packet* packet, Entity* e) {
    if (pktGetBitsPack(packet, 1) == 0) return;
    char label[kMotionRecLabelMax + 1];
    const char* text = pktGetString(packet);
    std::snprintf(label, sizeof label, "%s", text ? text : "");
    const uint32_t packetId = packet->id;
    MotionRecord*** cell = e ? arrayFor(e, label, true) : nullptr;
    // Each record costs more than its bits; a failed stream ends the list.
    while (pktGetBits(packet, 1) == 1 && !pktEnd(packet) && packet->stream.errorFlags == 0) {
        MotionRecord scratch{};
        scratch.packetId = packetId;
        scratch.stepId = uint16_t(pktGetBits(packet, 16));
        pktGetBitsArray(packet, kMotionRecServerBlockBits, scratch.serverBefore);
        pktGetBitsArray(packet, kMotionRecServerBlockBits, scratch.serverAfter);
        if (packet->stream.errorFlags) break;
        std::memcpy(scratch.posBefore, scratch.serverBefore, sizeof(Vec3));
        std::memcpy(scratch.posAfter, scratch.serverAfter, sizeof(Vec3));
        if (!cell) continue;
        // Before the first record of a later packet: a packet's own records keep their order.
        int at = 0;
        while (at < eaSize(cell) && (*cell)[at]->packetId <= packetId) ++at;
        MotionRecord* r = newRecord();
        *r = scratch;
        eaInsert(cell, r, at);
    }
}

MotionRecord** motionRecordArray(const Entity* e, const char* label) {
    MotionRecord*** cell = arrayFor(e, label, false);
    return cell ? *cell : nullptr;
}

int motionRecordPendingCount() { return g_pendingCount; }

int motionRecordingCount() { return int(stashGetValidElementCount(g_records)); }

int motionRecordings(MotionRecording* out, int max) {
    if (!g_records) return 0;
    StashTableIterator it;
    stashGetIterator(g_records, &it);
    StashElement element;
    int n = 0;
    while (n < max && stashGetNextElement(&it, &element)) {
        auto* cell = static_cast<MotionRecord***>(stashElementGetValue(element));
        out[n++] = {static_cast<const char*>(stashElementGetKey(element)), *cell};
    }
    return n;
}

void motionRecordClear() {
    if (g_records) {
        stashTableDestroyEx(g_records, [](void* value) {
            auto* cell = static_cast<MotionRecord***>(value);
            for (int i = 0; i < eaSize(cell); ++i) std::free((*cell)[i]);
            eaDestroy(cell);
            std::free(cell);
        });
        g_records = nullptr;
    }
    std::free(g_pending);
    g_pending = nullptr;
    g_pendingCount = g_pendingMax = 0;
}

void motionRecordInstall() {
    MovementServices m = svcMovement();
    m.motionRecordings = &motionRecordings;
    m.motionRecordingsClear = &motionRecordClear;
    m.motionRecording = &motionRecordOn;
    svcSetMovement(m);
}
