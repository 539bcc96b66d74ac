// The personal storage window (83): the stored salvage of the limited invention category as
// the salvage window's grid, with its sort, its count against the capacity and a drop area;
// salvage moves in and out by client commands. Opened at a storage object, it closes once the
// player walks away; opened by the console it never closes by distance.
#pragma once

#include <cstdint>
#include <string>

#include "economy/salvagewin.h"
#include "system/mathutil.h"

inline constexpr float kStorageLeaveDistanceSquared = 400;  // 20 units

struct StoredSalvageWindow {
    SalvageGridState grid;
    ComboBox sortCombo;
    int sortType = kSalvageSortNameAsc;
    bool initialised = false;
    bool openedAt = false;  // opened at a world object
    Vec3 openPosition{};
    bool listDirty = true;
    bool shownLastFrame = false;
    float flash = 0;
    const Character* character = nullptr;  // whose stored list the visible list points into
};
StoredSalvageWindow& storedSalvageWindow();

// Opens window 83; at an object, the window remembers where.
void personalStorageOpen(bool atObject, const Vec3 position);
// The world-interaction's hook: the storage object the window was opened at.
void personalStorageRemember(const Vec3 position);
int personalStorageWindow();
// Moves salvage in and out, or refuses (in chat, with a flash) when the other side is full.
void personalStorageStore(int amount, const char* name);
void personalStorageRetrieve(int amount, const char* name);
void personalStorageStartDrag(const GenericInvItem* item, AtlasTex* icon, float scale);
// The amount prompt's owner when salvage moves between the two windows: the salvage's name.
struct SalvageAmountOwner {
    std::string name;
};
// The amount prompt's icon: the salvage the owner names drawn in the box.
void personalStorageSliderIcon(void* owner, float x, float y, float z, float scale, uint32_t colour);
void personalStorageSetDirty();
void personalStorageResetForTests();
