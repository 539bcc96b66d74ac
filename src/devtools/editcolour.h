// The world editor's colour picker and the colour pairs of the selected groups (fog and tint).
// Two pickers behind one entry point: the on-screen picker drawn over the bottom-left corner of
// the view, and the windowed picker of the panel toolkit (while "useNewColorPicker" is on). The
// caller asks once a frame and shows the colour it gets at once, so the world follows the pick.
// Colours travel as 0xAARRGGBB; without alpha the top byte is 0xFF for a negative colour (one
// that subtracts light) and 0xFE for a normal one.
#pragma once

#include <cstdint>

inline constexpr int kEditColourRowCount = 22;
inline constexpr int kEditColourLeft = 25;       // the picker's origin from the window's left
inline constexpr int kEditColourAbove = 153;     // and above its bottom edge
inline constexpr int kEditColourAlphaShift = 16; // rows 1-3 and the labels with alpha
inline constexpr int kEditColourTextSize = 100;
inline constexpr int kEditColourNumbersSize = 256;
inline constexpr uint32_t kEditColourNegative = 0xFF000000u;
inline constexpr uint32_t kEditColourNormal = 0xFE000000u;
inline constexpr const char* kEditColourNumbersPrompt = "Enter color numbers";

// What a control row of the on-screen picker binds.
enum EditColourBound : int {
    kColourBoundNone, kColourBoundPick, kColourBoundCancel, kColourBoundOk, kColourBoundNegative,
    kColourBoundRed, kColourBoundGreen, kColourBoundBlue, kColourBoundAlpha,
    kColourBoundHue, kColourBoundSaturation, kColourBoundValue,
};
enum EditColourRowKind : int { kColourRowDrag, kColourRowButton, kColourRowText, kColourRowStep };

// One row of the on-screen picker; width 0 is the label's, 8 pixels a character.
struct EditColourRow {
    int x, y, width, height;
    EditColourBound bound;
    const char* label;   // null: none, or the row's status text
    EditColourRowKind kind;
};
const EditColourRow& editColourRow(int row);

// The one picker state, shared by both pickers.
struct EditColourPicker {
    uint8_t cur[4] = {0, 0, 0, 0xFE};   // red, green, blue, alpha
    uint8_t start[4] = {0, 0, 0, 0xFE}; // the windowed picker's starting colour
    uint32_t startValue = 0;            // the on-screen picker's starting colour
    uint8_t hsv[3] = {0, 0, 0};         // on-screen: hue byte (degrees x 255 / 360), saturation, value
    float hsvF[3] = {0, 0, 0};          // windowed: degrees 0..360, percent, percent
    float rgbaF[4] = {0, 0, 0, 0};      // windowed sliders 0..255
    int cancel = 0, ok = 0, negative = 0, dummy = 0;
    int dragged = -1;                   // the dragged control row, -1 none
    bool finished = true;
    bool startTaken = false;
    uint32_t lastNoticed = 0;
    bool heldBefore = false, heldNow = false;
    bool released = false;              // the release notice of the last call
    char negativeText[kEditColourTextSize] = "";
    char rgbText[kEditColourTextSize] = "";
    char hsvText[kEditColourTextSize] = "";
    char numbers[kEditColourNumbersSize] = "";
    int window = -1;                    // the windowed picker's toolkit handle, -1 closed
    int windowState = 0;                // 0 idle, 1 open, 2 cancelled, 3 confirmed
    int negativeBox = 0;                // the windowed picker's "Negative" check box
    bool windowAlpha = false;
    bool anySelection = false;          // a user outside the world editor: no selection needed
};
EditColourPicker& editColourPicker();

// The frame as the picker sees it; tests put their own in (editColourSetEnvForTests).
struct EditColourInput {
    int mouseX = 0, mouseY = 0;         // window pixels, y down
    int screenWidth = 0, screenHeight = 0;
    bool leftHeld = false;
    bool mouseLook = false;             // "canlook"
};
struct EditColourEnv {
    void (*input)(EditColourInput* out) = nullptr;        // null: the interface's mouse
    // The frame buffer's pixel at (x, y from the bottom), the render queue drained.
    bool (*framePixel)(int x, int y, uint8_t rgb[3]) = nullptr;
    bool (*shiftHeld)() = nullptr;                        // null: the desktop's
    bool (*desktopPixel)(uint8_t rgb[3]) = nullptr;       // under the desktop pointer
    bool (*askNumbers)(char* out, int size) = nullptr;    // null: the editor's text prompt
};
void editColourSetEnvForTests(const EditColourEnv* env);  // null: the real ones

// Once a frame: 0 while picking (the value holds the current colour), 1 when finished (OK: the
// picked colour; on-screen cancel: the starting colour), -2 when abandoned (nothing selected,
// the number dialog cancelled, or the windowed picker cancelled: the starting colour).
int editColorPicker(uint32_t* value, bool alpha);
// Whether the developer has just let go of the mouse on a new colour (the last call's notice).
bool editColorPickerReleased();

// The fog (kind 0) and tint (kind 1) colour pair of the selected groups' defs, once a frame while
// its setting is on; index 1 for the second colour. The active setting is cleared when the edit
// ends. 0 after a release notice, else 1.
int editColorPairEdit(int index, int kind, int32_t* active);
// The editor frame's colour-pair step: the first of "fogcolor1", "fogcolor2", "tintcolor1",
// "tintcolor2" that is on.
void editColourPairsStep();

// The windowed picker.
bool colorPickerWindowOpen(uint32_t value, bool alpha);
int colorPickerWindowRun(uint32_t* value, bool alpha);
void colorPickerWindowClose();
// While a Shift key is down: the desktop pixel under the pointer becomes the colour.
bool colorPickerScreenPick();

// The numbers typed for a colour: the text after its last backslash, split at spaces, tabs and
// commas; up to three numbers (each cut to a byte). The count read.
int editColourParseNumbers(const char* text, uint8_t out[3]);

// The picker as the text-on-texture editor's colour dialog, the frame's colour-pair step and the
// destructible controls' step (editdestruct.h).
void editColourInstall();
void editColourResetForTests();
