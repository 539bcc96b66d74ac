// Dynamic world objects: the list, its state bytes and their update from the map server.
#include "world/groupdyn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/demo.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "textparser/structnet.h"
#include "world/group.h"
#include "world/maploader.h"
#include "world/tracker.h"

namespace {

constexpr uint32_t kFullBlock = 0xffffffffu;   // the packed all-ones count
constexpr int kEntryBits = 8;                  // an entry reads at least this many bits

std::vector<DefTracker*> g_list;
std::vector<uint8_t> g_states;

void collect(DefTracker* t) {
    GroupDef* def = t->def;
    if (!def) return;
    if (def->contentFlags & (kGroupContentDynamic | kGroupContentDynamicBelow)) groupDefEnsureLoaded(def);
    def = t->def;
    if (!def) return;
    t->dynIndex = 0;
    if (def->contentFlags & kGroupContentDynamic) {
        g_list.push_back(t);
        t->dynIndex = int(g_list.size());
    }
    if (!(def->contentFlags & kGroupContentDynamicBelow)) return;
    trackerOpen(t);
    for (int i = 0; i < t->count; ++i) collect(&t->entries[i]);
}

void resetStates() { g_states.assign(g_list.size(), kDynFreshState); }

}  // namespace

void groupDynBuildList() {
    // The old list may name trackers a world reset freed: only the walk below touches trackers.
    g_list.clear();
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* ref = g->refs[i]) collect(ref);
    resetStates();
}

void groupDynReceive(Packet* packet) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    if (bsGetErrorFlags(&packet->stream) || count == 0) return;
    if (count == kFullBlock) {
        groupDynBuildList();
        int size = 0;
        void* bytes = pktGetZipped(&size, packet);
        if (!bytes) return;   // the stream's error is set; the fresh states stay
        // One byte per listed object: a longer block names objects this world does not have,
        // a shorter one leaves the rest fresh.
        const size_t n = std::min(g_states.size(), size_t(size));
        std::memcpy(g_states.data(), bytes, n);
        std::free(bytes);
    } else {
        if (count > pktBitsLeft(packet) / kEntryBits) {
            pktMarkDamaged(packet);
            return;
        }
        if (g_states.empty()) groupDynBuildList();
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t i = pktGetBitsPack(packet, 16);
            const uint32_t health = pktGetBits(packet, 7);
            const uint32_t flag = pktGetBits(packet, 1);
            if (bsGetErrorFlags(&packet->stream)) return;
            // The server knows more objects than this client's world: that entry is not ours.
            if (i >= g_states.size()) continue;
            g_states[i] = uint8_t(health | (flag << 7));
        }
    }
    demoRecordDynArray();
}

int groupDynCount() { return int(g_list.size()); }
int groupDynStateCount() { return int(g_states.size()); }
const uint8_t* groupDynStates() { return g_states.data(); }

DefTracker* groupDynTracker(int index) {
    if (index < 1 || index > int(g_list.size())) return nullptr;
    return g_list[size_t(index - 1)];
}

bool groupDynMat(int index, Mat4 out) {
    DefTracker* t = groupDynTracker(index);
    if (!t) return false;
    std::memcpy(out, t->mat, sizeof(Mat4));
    return true;
}

uint8_t groupDynState(int index) {
    if (index < 1 || index > int(g_states.size())) return 0;
    return g_states[size_t(index - 1)];
}

void groupDynSetState(int position, int health, int flag) {
    if (position < 0 || position >= int(g_states.size())) return;
    g_states[size_t(position)] = uint8_t((health & kDynHealthMask) | ((flag & 1) << 7));
}
