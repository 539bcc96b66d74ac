// The world editor's selection toggle: layer groups selected alone, frozen trackers refused,
// highlight colours shared by siblings, and the order the selection is sent in.
#pragma once

#include <cstdint>

struct DefTracker;
struct GroupDef;

inline constexpr int kEditSelColours = 15;
inline constexpr uint32_t kEditSelColourTable[kEditSelColours] = {
    0x80FF00, 0x8000FF, 0x0080FF, 0xFF8000, 0xFF0080, 0x00FF80, 0xFFFF80, 0xFF80FF,
    0x80FFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
};
inline constexpr uint32_t kEditSelTopColour = 0xFFFF00;
inline constexpr uint32_t kEditSelPivotColour = 0xFF0000;

enum EditSelMode {
    kEditSelAdd = 0,       // add unless already selected
    kEditSelToggle = 1,
    kEditSelToggleKeepOpen = 2,   // toggle without the opened-group step
};

// A def whose property table has a "Layer" property with a value.
bool editIsLayerDef(const GroupDef* def);
// The tracker or one of its ancestors is frozen.
bool editIsFrozen(const DefTracker* tracker);
void editSetFrozen(DefTracker* tracker, bool frozen);

void editSelectTracker(DefTracker* tracker, int rootId, int mode, int makeActive);
// Selects a tracker again after a refresh or a world update (nothing when it is selected).
void editLayerList(DefTracker* tracker, int rootId, int, int);
// As editSelectTracker with mode 0, the new entry being the pivot (set pivot).
void editSelectTrackerAsPivot(DefTracker* tracker, int rootId);
// Colour 0xRRGGBB, or 0 to remove the tint.
void editSetHighlight(DefTracker* tracker, uint32_t colour);
int editSelectionIndex(const DefTracker* tracker);
// Paths refreshed, then sorted; 1 after sorting, 0 when two entries of one root lie one inside
// the other (the order is kept).
int editSortSelection();
void editFlagSelectionParents();
