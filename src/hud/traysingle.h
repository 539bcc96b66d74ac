// The detached single trays: windows "tray1".."tray8" (89..96), each showing one tray of the
// player's current build in a shape the player picks, the mouse-keypad tray (118) showing the
// extra row while the tray layout switch is on, and window 88, which closes itself. Which tray a
// window shows lives in the player's Tray record, so it reaches the server with the trays.
// Main thread only.
#pragma once

struct Entity;

inline constexpr int kWdwTraySingleB = 88;
inline constexpr int kWdwRazerTray = 118;
inline constexpr int kTraySingleWindows = 8;
inline constexpr float kTraySingleCell = 40;    // cell pitch
inline constexpr float kTraySingleInset = 25;   // first cell's centre from the edges
inline constexpr float kTraySingleTurn = 20;    // a run turns this close to an edge
inline constexpr float kTraySingleRow = 50;     // one row's (or column's) thickness
inline constexpr int kTraySingleSizeCount = 6;
inline constexpr int kOptionPopHelpDisable = 94;

// -1 plain; 0..3 folded, matching the elbow frame's shapes: 0 bottom row then up the right
// column, 1 top row then down the right column, 2 up the left column then along the top row,
// 3 down the left column then along the bottom row.
struct TraySingleLayout {
    int arrangement = -1;
    int folded = 0;                   // cells moved out of the window's line, 0..10
    float x = 0, y = 0, w = 0, h = 0;  // the box the cells and the frame fill
};

// The tray window id shows: the extra row's curTray for 118, else its 4 bits of the singles.
int traySingleTrayNumber(int windowId);
// Steps the window's tray (forward past 8 wraps to 0, backward past 0 to 8) and sends the trays.
void traySingleCycle(int trayNum, int windowId, Entity* e, bool forward);
// "showNewTray": grows the first of 89..96 that is neither open nor opening.
void trayShowNew();
// A window box (screen units, scale s) against the screen: where its cells go.
TraySingleLayout traySingleLayout(float x, float y, float w, float h, float s, int screenW, int screenH);
// The centres of count cells laid into the layout's box.
void traySingleCells(const TraySingleLayout& layout, float s, int count, float* cx, float* cy);
// The context menu's sizes, unscaled width and height, in menu order after "CMCloseTray".
void traySingleSize(int index, float* w, float* h);
// What the context menu's elements do (window id, size index; -1 closes the window).
void traySingleMenuAction(int windowId, int sizeIndex);

int traySingleWindow();   // 89..96
int traySingleWindowC();  // 118
int traySingleWindowB();  // 88
void traySingleInstall();
