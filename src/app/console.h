// The console window: a developer text window over the game view with 400 lines of output, an
// input line with history, cursor editing, clipboard copy and paste, and name completion.
// Lines typed into it run through cmdParse; conPrintf writes into it while it is open and
// into the chat window otherwise.
#pragma once

struct RecentList;

inline constexpr int kConLines = 400;
inline constexpr int kConLineSize = 256;  // 255 characters and the terminator
inline constexpr int kConHistoryEntries = 32;
inline constexpr int kConPrintfChatType = 16;
inline constexpr int kConScrollMax = 400;
inline constexpr int kConWheelLines = 3;
inline constexpr int kConResizeGrip = 5;
inline constexpr int kConCursorMax = 254;  // typing stops once the cursor gets here
inline constexpr const char* kConHistoryName = "Console";
inline constexpr const char* kConResizeCursor = "cursor_win_vertresize.tga";

struct ConsoleState {
    char lines[kConLines][kConLineSize];
    int head;  // the oldest line
    int tail;  // the next line to write
    RecentList* history;
    int historyPosition;  // 0 .. count; count is a new line
    char lastExecuted[kConLineSize];
    char input[kConLineSize];
    int cursor;
    char suggestion[kConLineSize];  // the whole name proposed for the current word
    int columns, rows;
    int scrollBack;
    int blink;
    float heightFraction;  // strictly between 0 and 1 it scales the console
    bool dragging;
};

// Once at start-up: the record, the history ("Console", 32 entries kept in the settings) and
// conPrintf's way into the console or the chat window.
void conInit();
// Copies at most 255 characters to the ring; with 399 lines held the oldest goes first.
void conAddLine(const char* text);
// Once a frame: the access check, the toggle key, resizing, typed text and drawing.
void conProcess();
// Opens (taking the keyboard focus exclusively) or closes the console; 0 when the focus was
// refused.
int conEnterMode(bool open);
bool conIsOpen();
// Newest entry last.
RecentList* conGetHistory();
const ConsoleState* conState();
// Start of the word the cursor completes: after the last blank, tab, "+", "$$" or "--".
int conWordStart(const char* line);

// Frees the record and the history, and forgets the open flag (tests).
void conResetForTests();
