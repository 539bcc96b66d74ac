// Automatic grouping of placed geometry: a map that places many small pieces under one root is
// re-arranged on load into a spatial hierarchy of generated "grpa" groups, so culling and
// collision can reject whole regions at once.
#pragma once

struct DefTracker;
struct GroupDef;

// Split limits: fewer pieces than this, or all within the small half-size, or fewer than the
// medium count within the medium half-size, stay together.
inline constexpr int kAutoGroupFewPieces = 5;
inline constexpr float kAutoGroupSmallHalf = 8;
inline constexpr int kAutoGroupMediumPieces = 20;
inline constexpr float kAutoGroupMediumHalf = 64;
// Octant splits deeper than this stop (a box of NaNs would otherwise never shrink).
inline constexpr int kAutoGroupMaxDepth = 32;

bool groupCanFlatten(const GroupDef* def);
// A new "grpa" def of the trackers' defs at their matrices, re-centred on its mid point, placed
// by a new root reference that puts the pieces back where they were; the trackers are closed.
DefTracker* groupMakeAutoGroup(DefTracker** trackers, int count);
void groupAutoGroup(DefTracker* tracker);
// Replaces an auto group's root by its pieces again, each a root reference of its own.
void groupAutoGroupExpand(DefTracker* tracker);
