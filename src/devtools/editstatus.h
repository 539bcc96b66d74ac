// The world editor's text over the 3-D view: the status block in the lower right (cursor point,
// undo counts, modes, snapping, grid, axis, the texture under the cursor, LOD distances, the
// default parent) and the selection information (names, polygon totals, object details, beacon
// distances); also the auto-LOD trick text and the texture a sub-object is drawn with.
#pragma once

#include <string>

struct DefTracker;
struct GroupDef;
struct Model;

inline constexpr int kEditSelectionNamesShown = 50;

// Where the text goes; the tests record it. Positions are the debug text's (8192 + k counts from
// the far edge); rows and columns of xyprintf have cell set.
struct EditStatusText {
    float x, y;
    bool cell;
    uint8_t rgb[3];
    std::string text;
};
using EditStatusSink = void (*)(const EditStatusText& text);
void editStatusSetSink(EditStatusSink sink);  // null: the debug-text printers

void editStatusDraw();
void editSelectionInfo();
// The totals kept since the selection last changed (polycount on).
struct EditSelectionTotals {
    long long tris, objects, groups;
};
const EditSelectionTotals& editSelectionTotals();

// The beacon measure of the selection: summed 3-D and horizontal distance, and the yaw at the
// first of three beacons (degrees, 0..180); false when no pair of beacons is selected.
bool editBeaconMeasure(float* distance, float* horizontal, float* yaw);

// "Trick <model>\n", one "\tAutoLOD" block per band, "End\n"; empty without exactly one
// selected def with a model.
void editAutoLodTrickText(std::string* out);
// The texture name a sub-object of the tracker's model is drawn with after the def's
// replacements and swaps up the tree; empty when none covers the index.
std::string editSubObjectTexName(int subObject, const DefTracker* tracker);

// The undo and redo counts the block shows: the undo and redo requests this run has sent.
void editStatusSetUndoCounts(int undos, int redos);
struct EditUndoCounts {
    int undos, redos;
};
EditUndoCounts editStatusUndoCounts();

void editStatusResetForTests();
