// The character select of login state 6: the account's characters on the chosen server in the
// slot cache's places over four pages, the current one's preview, and Play, create, delete and
// rename; Play hands the character to the character server and the map server. Main thread only.
#pragma once

#include <string>

struct DbSlot;

inline constexpr int kCharSelectBaseSlots = 36;
inline constexpr int kCharSelectExtraMax = 12;  // four pages of twelve
inline constexpr int kCharSelectColumn = 12;
inline constexpr float kCharSelectPageWidth = 500;
inline constexpr float kCharSelectLastPage = 1500;
inline constexpr float kCharSelectScrollRate = 25;  // per frame-time unit: 750 units a second
inline constexpr float kCharSelectRowPitch = 50.76923f;
inline constexpr double kCharSelectDeleteSeconds = 60.0;
inline constexpr int kCharSelectRenameSeconds = 20;

// A row's second line: the level, the side's origin and class display names ("OfflineString"
// when not found) and, below 40000 of them, the days since the last play.
std::string charSelectRowDetails(const DbSlot* s);

// The display slots shown: 36 + the list's extra rows, at most 12 of them.
int charSelectSlotCount();
// Where display slot j is drawn at page position pos.
void charSelectSlotPlace(int j, float pos, float* x, float* y);
// One frame of the page scroll: the new position; *crossed when it passed a page boundary
// without reaching the target.
float charSelectPageStep(float pos, float target, float frameTime, bool* crossed);
// The page boundary after pos upwards (direction > 0, at most the last page) or downwards (at
// least 0): where holding a drag at an edge of the list scrolls to.
float charSelectDragPageTarget(float pos, int direction);
float charSelectPageTarget();
void charSelectSetPageTarget(float target);
float* charSelectPagePos();  // the current position, which the interface reads

// The frame of states 5 and 6 (background and Back), and the select itself in state 6.
void charSelectFrame(bool backEnabled);
void charSelect();
// Play for the current character (what the Next arrow and a double click run).
void charSelectPlay();
// After a choice: the map server, the scene and the way into the game; alt is the visitor
// transfer's second selection command.
void charSelectEnterMap(bool alt);
// The game has started on the map server: the creation menu asked for on entering gives way
// to the game view at once, and so does the no-menu of a map transfer.
void charSelectGameEntered();
// The delete dialog's OK with the typed text.
void charSelectDeleteConfirm(const char* typed);
// Asks for the delete of the current character (the dialog; OK runs the check).
void charSelectAskDelete();
void charSelectCreate(int displaySlot);
// The rename button: the name dialog, filled with the current name; its OK sends the new one.
void charSelectAskRename();
void charSelectRenameTo(const char* typed);
bool charSelectRenamePending();
// The character-server message 16: whether it acted.
int loginDbError(const char* text);
// The character list arrived from the character server.
void charSelectListArrived();

int charSelectCreationSlot();
bool charSelectInitialised();
void charSelectSetInitialised(bool on);
bool charSelectLaunched();  // the entering-the-game flag
void charSelectClearLaunched();
// Entering the game: the next character select sets up its player entity anew.
void charSelectClearKeepPlayer();
bool charSelectKeepsPlayer();  // the player's entity stays for the next character select
DbSlot* charSelectCurrent();
void charSelectResetForTests();
