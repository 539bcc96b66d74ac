// The concept inventory window (54): the character's concepts as a grid of attribute icons in
// tabs by attribute, the details of the concept under the mouse, and concept drags (kind 9)
// into the invention window's slots.
#pragma once

#include <string>
#include <vector>

struct Character;
struct ConceptItem;
struct GenericInvItem;
struct InventoryTabList;
struct UIBox;

inline constexpr int kTrayObjConcept = 9;
inline constexpr float kConceptCell = 48;
inline constexpr float kConceptDragCell = 32;

// Columns of a grid of cells c wide in a list that wide: (width - 6 s) / c, at least one.
int conceptGridColumns(float listWidth, float cell, float s);
// The cells' counter k of each entry of those slot usages in a grid of n columns: an entry that
// does not fit in what remains of its row starts the next one.
std::vector<int> conceptGridPlaces(const std::vector<int>& slotUsage, int columns);
// The rows the entries use (the scroll bar's content).
int conceptGridRows(const std::vector<int>& slotUsage, int columns);

// Fits the invention in progress: every variable of the concept is one of the invented
// enhancement's (true with no invention active).
bool conceptFitsInvention(const Character* c, const GenericInvItem* item);
// The details panel's lines.
std::vector<std::string> conceptDetailLines(const ConceptItem* item);
// Icons in u cells of c units from (x, y): the cells used, the box covered.
int conceptAttribIconsDraw(const ConceptItem* item, float x, float y, float z, float cell, float s,
                           uint32_t colour, bool values, float hover, UIBox* box);
// The concept's slot in the character's concept inventory, searched from the last; -1 none.
int conceptInventoryIndex(const Character* c, const ConceptItem* item);
// The concept being dragged (kind 9), its inventory index; false when none is. The index is
// checked against the inventory when it is taken.
bool conceptDragged(int* index);
void conceptDragClear();
void conceptDragStart(int index, float scale);

int conceptInventoryWindow();
InventoryTabList& conceptInventoryList();
void conceptInventoryResetForTests();
