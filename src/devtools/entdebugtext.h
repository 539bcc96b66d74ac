// The developer overlays' one text printer with its caret codes (colours, gauges, rules, tabs,
// small text) and measuring, the aligned print, the debug button, and the runner of command
// texts that buttons and the debug menu share.
#pragma once

#include <cstdint>

struct TTDrawContext;

inline constexpr int kEntDebugPaletteSize = 11;
inline constexpr int kEntDebugTabWidth = 350;        // pixels at scale 1
inline constexpr int kEntDebugCopyMax = 20000;       // longer texts are cut and restored in place
inline constexpr int kEntDebugRunMax = 999;          // UTF-16 units of one run
inline constexpr int kEntDebugTabDigitsMax = 99;
inline constexpr int kEntDebugCommandsMax = 10000;   // characters of a command text
inline constexpr int kEntDebugFontPoints = 11;
inline constexpr float kEntDebugSmallScale = 0.7f;
inline constexpr float kEntDebugTextDepth = -1;

// Palette rows as 0xRRGGBB.
extern const uint32_t kEntDebugPalette[kEntDebugPaletteSize];

// Align flags of entDebugPrintAligned.
inline constexpr int kEntDebugAlignCenterY = 1;
inline constexpr int kEntDebugAlignTop = 2;
inline constexpr int kEntDebugAlignCenterX = 4;
inline constexpr int kEntDebugAlignRight = 8;

// The frame flag: the mouse is over a debug control (the overlay pass clears it each frame).
extern bool entDebugMouseOverControl;
// The last button drawn is hovered.
bool entDebugLastButtonHovered();

// The debug font: point size 11 over the bold interface face with the two Asian fallbacks,
// built once.
TTDrawContext* entDebugFont();
void entDebugFontResetForTests();  // built again on next use

// Window pixels, origin bottom-left, y up. forcedColour -1..10 (-1 none), defaultColour 0..10.
// With size (width, height) nothing is drawn and the block is only measured.
void entDebugPrintColoredText(const char* text, int x, int y, float scale, int lineHeight, int forcedColour,
                              int defaultColour, int alpha, int* size);
void entDebugPrintAligned(const char* text, int x, int y, int boxWidth, int boxHeight, float scale, int lineHeight,
                          int defaultColour, int flags);
// True in the frame in which the button is clicked (the click is consumed).
bool entDebugButton(int width, int height, int y, int x, bool centred, const char* label, float scale,
                    const char* command, int* clicked);
// Runs each line of the text as a console command at the player's own level, echoing it to the
// console first. The text is cut at 10,000 characters.
void entDebugRunCommands(const char* text);

// The printer's frame of the renderer's frame counter (for ^r and the pulses).
int entDebugFrameCounter();

// What the printer drew since the last reset, for the overlay tests' golden text: each run and
// its place, colour and scale. Off until switched on.
struct EntDebugRunRecord {
    float x, y;  // window pixels, y up, the run's base
    float scale;
    uint32_t rgba;  // 0xRRGGBBAA
    char text[96];
};
void entDebugTraceRuns(bool on);
int entDebugRunCount();
const EntDebugRunRecord* entDebugRunAt(int index);
void entDebugRunsReset();

// Decodes strict UTF-8 into at most max units; -1 when the bytes are not valid UTF-8.
int entDebugUtf8ToUtf16(const char* text, int length, char16_t* out, int max);
