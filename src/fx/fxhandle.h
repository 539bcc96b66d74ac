// The process-wide handle table of effects and their geometry nodes: 32-bit handles (slot in
// the high 16 bits, serial in the low 16) that resolve to nothing once their object is gone.
#pragma once

#include <cstdint>

inline constexpr int kFxHandleSlots = 65535;  // slots 0..65534; a slot field of 65535 is outside

// Allocates the table with every slot free (serial -1). Later calls keep the table and cursor.
void fxInitHandles();
// A handle for the object, or 0 (with a level-1 warning) when every slot is in use.
uint32_t handleAlloc(void* object);
// The object while the handle's serial is its slot's; null otherwise (0, stale, foreign).
void* handleResolve(uint32_t handle);
// The handle when it still names that (non-null) object, else 0.
uint32_t handleValidate(uint32_t handle, const void* object);
int fxHandleIsLive(uint32_t handle);
// Releases the slot only while the handle still names that object, so a stale handle can never
// free the slot of an object that reuses it. True when it released it.
bool handleFree(uint32_t handle, const void* object);
// The target handle's slot takes the source's object and the target's serial.
void handleRebind(uint32_t source, uint32_t target);

// Tests: the slot in use count, the cursor, and a fresh table with the cursor back at 0.
int fxHandleUsedCount();
int fxHandleCursor();
void fxHandleResetForTests();
