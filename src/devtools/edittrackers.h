// The tracker list (one line per placed group of the map, in the list window the library browser
// opens), the property definitions of "defs/properties.def" with their reload on change, and the
// editor's per-frame step of its menu trees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DefTracker;
struct EditListSlots;
struct EditTextList;
struct ParseTableRow;

inline constexpr const char* kEditPropertiesFile = "defs/properties.def";
inline constexpr const char* kEditTrackersHeader = "-Trackers";
inline constexpr uint32_t kEditTrackerHeaderColour = 0xFFFF00FFu;
inline constexpr uint32_t kEditTrackerWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kEditTrackerHidden = 0x7F7F7FFFu;
inline constexpr uint32_t kEditTrackerFrozen = 0x1F1FF3FFu;
inline constexpr uint32_t kEditTrackerActiveLayer = 0xFF7F00FFu;
inline constexpr uint32_t kEditTrackerLayer = 0xAC3FBFFFu;
inline constexpr uint32_t kEditTrackerHover = 0xFF0000FFu;
inline constexpr uint32_t kEditTrackerHoverWhite = 0x00FF00FFu;
inline constexpr int kEditTrackerSetSlots = 1000;
inline constexpr int kEditMenuTreesMax = 16;
inline constexpr int kEditOpenGroupsWindow = 1000;
inline constexpr int kEditOpenGroupsAbove = 500;

enum EditPropertyType {
    kPropCategory = 1, kPropTextBox = 2, kPropComboBox = 3, kPropRadioButtons = 4, kPropSlider = 5,
    kPropIntegerSlider = 6, kPropCheckBox = 7, kPropCheckBoxList = 8, kPropButton = 9, kPropComboTextBox = 11,
};

struct EditPropertyDef {
    char* name;
    int type;
    char** strings;            // EArray
    char* callback;
    int forceAutoSave;
    int min, max;
    EditPropertyDef** properties;   // EArray
};
struct EditPropertyDefList {
    EditPropertyDef** defs;    // EArray
};
extern const ParseTableRow ParseEditPropertyDef[];
extern const ParseTableRow ParseEditPropertyDefList[];

// The sorted definitions (" " and "Other..." among them); loaded on the first panel step.
const std::vector<EditPropertyDef*>& editPropertyDefs();
// Loads the file again (the change watch sets the flag; tests call this).
void editPropertyDefsLoad();
void editPropertyDefsRequestReload();
// Parses properties.def text into a fresh list (the fuzz target's entry); the caller frees it.
bool editPropertyDefsParse(const char* text, EditPropertyDefList* out);
void editPropertyDefsFree(EditPropertyDefList* list);

// The tracker list's provider and its selected rows.
void editTrackerListFill(EditTextList* list, int first, int last, EditListSlots* slots, int* total, void* user);
int editTrackerListSelected(EditTextList* list, int* rows, int max, void* user);
// The text and colour a tracker's line gets (depth spaces, name, marks, suffixes), before hover
// and selection.
std::string editTrackerLineText(const DefTracker* tracker, int depth, uint32_t* colour);
// The last clicked piece of the list.
DefTracker* editTrackerListLastClicked();

// Once a frame from the editor's preamble: true when the mouse is over a menu tree.
bool editListPanelsUpdate(bool mouseFree);
// Scrolls the open-groups list so the selected tracker is in view (after "setview").
void editOpenGroupsScrollToSelection();
int editOpenGroupsScrollLine();

void editTrackersResetForTests();
