// The effect handle table: next-fit allocation over 65,535 slots, serials that skip 0.
#include "fx/fxhandle.h"

#include <memory>

#include "graphics/warnlog.h"

namespace {

// Both fields change together: handleAlloc stores an object with a positive serial, and handleFree
// clears the object and negates the serial. A stale handle then fails because its serial no longer
// matches the slot's.
struct FxHandleSlot {
    void* object;
    int16_t serial;  // > 0 in use, < 0 free (its last serial negated), never 0
};

std::unique_ptr<FxHandleSlot[]> g_slots;
int g_cursor = 0;  // where the next search starts; not reset by fxInitHandles
int g_used = 0;

constexpr uint32_t slotOf(uint32_t handle) { return handle >> 16; }
constexpr uint16_t serialOf(uint32_t handle) { return uint16_t(handle & 0xFFFF); }

FxHandleSlot* slotFor(uint32_t handle) {
    const uint32_t index = slotOf(handle);
    if (!g_slots || index >= uint32_t(kFxHandleSlots)) return nullptr;
    FxHandleSlot* slot = &g_slots[index];
    // The comparison is on raw 16-bit patterns, so a free slot holding -5 matches a handle ending
    // in 0xFFFB. Its object is null, so resolving still gives null, and handleFree tests the sign
    // itself.
    return uint16_t(slot->serial) == serialOf(handle) ? slot : nullptr;
}

}  // namespace

void fxInitHandles() {
    if (g_slots) return;
    g_slots = std::make_unique<FxHandleSlot[]>(kFxHandleSlots);
    for (int i = 0; i < kFxHandleSlots; ++i) g_slots[i] = {nullptr, -1};
    g_used = 0;
}

uint32_t handleAlloc(void* object) {
    fxInitHandles();
    int index = g_cursor;
    // The search begins at the slot handed out last, so if that one has been freed it is reused at
    // once. Coming back to the cursor means that each slot was seen in use.
    while (g_slots[index].serial > 0) {
        index = index + 1 == kFxHandleSlots ? 0 : index + 1;
        if (index == g_cursor) {
            gfxWarningf(1, "\nToo many things to keep track of!\n");
            return 0;
        }
    }
    g_cursor = index;
    FxHandleSlot& slot = g_slots[index];
    // A fresh slot (-1) issues 2, and one freed at 5 (stored as -5) issues 6. One freed at 32767
    // reaches 32768, wraps negative and restarts at 1.
    int16_t serial = int16_t(uint16_t(1 - int(slot.serial)));  // 16-bit wrap, as stored
    if (serial <= 0) serial = 1;
    slot.serial = serial;
    slot.object = object;
    ++g_used;
    return uint32_t(index) << 16 | uint16_t(serial);
}

void* handleResolve(uint32_t handle) {
    const FxHandleSlot* slot = slotFor(handle);
    return slot ? slot->object : nullptr;
}

uint32_t handleValidate(uint32_t handle, const void* object) {
    return object && handleResolve(handle) == object ? handle : 0;
}

int fxHandleIsLive(uint32_t handle) { return handle && handleResolve(handle) ? 1 : 0; }

bool handleFree(uint32_t handle, const void* object) {
    FxHandleSlot* slot = slotFor(handle);
    if (!slot || slot->serial <= 0 || slot->object != object) return false;
    slot->serial = int16_t(-slot->serial);
    slot->object = nullptr;
    --g_used;
    return true;
}

void handleRebind(uint32_t source, uint32_t target) {
    const uint32_t from = slotOf(source), to = slotOf(target);
    if (!g_slots || from >= uint32_t(kFxHandleSlots) || to >= uint32_t(kFxHandleSlots)) return;
    const int16_t serial = int16_t(serialOf(target));
    if (serial <= 0) return;  // a serial the table never issues would break the free/used rule
    // Taking over a slot already in use leaves the count alone.
    if (g_slots[to].serial <= 0) ++g_used;
    g_slots[to].object = g_slots[from].object;
    g_slots[to].serial = serial;
}

int fxHandleUsedCount() { return g_used; }
int fxHandleCursor() { return g_cursor; }

void fxHandleResetForTests() {
    g_slots.reset();
    g_cursor = 0;
    g_used = 0;
    fxInitHandles();
}
