// The inspiration tray (window 12): one cell per grid slot (column x 4 + row, row 0 at the
// bottom) with its animation state, the requests to use, move and delete inspirations, the
// lookup by name, the tray's expansion modes and the border flash.
#pragma once

#include <cstdint>

struct BasePower;
struct Character;
struct Entity;

inline constexpr int kInspTrayWindow = 12;
inline constexpr int kInspTrayRows = 4;
inline constexpr int kInspTrayCells = 20;

enum InspCellState : int {
    kInspIdle = 0,
    kInspPending = 1,
    kInspMoved = 2,
    kInspUsed = 3,
    kInspRefill = 5,
    kInspFalling = 7,  // and above: falls toward state x 36 - 212 units
};

struct InspCell {
    const BasePower* power = nullptr;  // what the cell shows
    int state = kInspIdle;
    float scale = 1;
    float offset = 0;  // the drop, in units
};

enum InspTrayMode : int { kInspTrayShiftExpands = 0, kInspTrayExpanded = 1, kInspTrayCollapsed = 2 };

InspCell* inspTrayCell(int column, int row);  // null outside the grid's 20 cells
void inspTrayResetForTests();

// The server's update of one slot: a pending use has happened (the cell shrinks and those
// above it fall); a local move is settled.
void inspTrayChanged(int column, int row);
// One frame: shrinking, falling, and idle cells refilled from the character's grid unless a
// cell above them is still falling.
void inspTrayStep(const Character* c, float elapsed);
// Idle cells (none under a falling one) take what the character's grid holds; the trade window
// runs it too, so the cells stay in step while the tray is closed.
void inspTrayGridUpdate(const Character* c);

// Uses by slot: nothing outside the character's grid; else the request, and the cell shrinks.
bool inspUseSlot(const Character* c, int column, int row);
// A left click's use: pending states cleared, this cell pending, the request sent.
void inspUseClick(const Character* c, int column, int row);
void inspClearPending();
// A tray inspiration dropped on another cell: swapped locally, falls arranged, the move sent.
// Dropped on its own cell: nothing. False when nothing was sent.
bool inspDrop(const Character* c, int fromColumn, int fromRow, int toColumn, int toRow);
void inspDelete(int column, int row);

// The first slot, row by row from the bottom, whose translated display name (then translated
// name) equals text without case; false when none.
bool inspFindByName(const Character* c, const char* text, int* column, int* row);

// The tier ("Small", "Medium", "Large") whose merge list names the inspiration; -1 when none.
int inspMergeTier(const char* name);
// How many slots hold this definition.
int inspCountOf(const Character* c, const BasePower* power);

// The mode the frame uses: a collapsed tray expands while Shift is held and the keyboard is
// not captured.
int inspTrayEffectiveMode(int mode, bool shiftHeld, bool keyboardCaptured);
float inspTrayTargetHeight(int effectiveMode, int rows);
float inspTrayWidth(int columns);

// The border colour while flashing at angle: b = trunc(sin(angle) x 128), kept to 0..127 so
// that 2b stays inside the red byte.
uint32_t inspFlashColour(uint32_t colour, float angle);

// A full grid from the server: every cell takes the update as one slot does.
void inspTrayRefresh();

int inspTrayMode();
// The server's tray mode (full update or its own command); a mode other than 0 also gives the
// window its expanded height.
void inspWindowSetRows(int mode);
// After the saved layout loads: the window's right and bottom edges stay where they are while
// its width and height become the tray's.
void inspWindowKeepAnchor();

// The name of entry i (0..7) of a merge tier (0..2).
const char* inspMergeName(int tier, int i);
// The tier inspiration whose translated display name the text is (without case), else the text.
const char* inspMergeNameOf(const char* text);
// "insp_combine": both texts as merge names, merged by the map server ("mergeInsp %s %s" through
// the console).
void inspCombine(const char* first, const char* second);
// The mode changed here (the arrow); the server hears of it from the caller.
void inspTraySetModeLocal(int mode);

// The drawing: window 12's draw function and one cell (left and bottom edges of its box).
int inspirationWindow();
void inspDrawCell(Entity* player, Character* c, int column, int row, float left, float bottom, float z, float scale,
                  bool open);
// The expansion arrow: modes 1 and 2 swap and the server is told.
void inspTrayToggleMode();
// Usable now: no task force that disables inspirations, modes that allow it, and (for a
// player of access level 0) its activation requirement met.
bool inspUsableNow(const Entity* player, const Character* c, const BasePower* power);
// Listed at the auction house from (column, row), position column x 65536 + row.
void inspMoveToAuction(int column, int row);
// The border flash's angle: 0 idle; the base storage starts it at 0.0001.
float* inspTrayFlash();
void inspTrayDrawResetForTests();
