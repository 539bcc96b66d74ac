// Edit boxes: UTF-16 text kept as display lines with hard-break bits, a limit in characters,
// UTF-8 bytes or escaped bytes kept exact by counters, the keyboard and mouse input of the box
// that holds focus, the paragraph-local line breaker and the drawing of text, caret and the
// input method's underline.
#pragma once

#include "font/ttformat.h"
#include "font/ttglyph.h"

#include <cstdint>
#include <string>
#include <vector>

// UIEdit flags.
inline constexpr uint32_t kEditFocus = 0x01;
inline constexpr uint32_t kEditTakesInput = 0x02;
inline constexpr uint32_t kEditChanged = 0x04;
inline constexpr uint32_t kEditRebreakAll = 0x08;
inline constexpr uint32_t kEditCursorMoved = 0x10;
inline constexpr uint32_t kEditSingleLine = 0x40;

// EditLine flags.
inline constexpr uint32_t kEditLineHardBreak = 0x1;
inline constexpr uint32_t kEditLineChanged = 0x2;

enum EditLimitMode { kEditLimitNone = 0, kEditLimitChars = 1, kEditLimitBytes = 2, kEditLimitEscaped = 3 };

inline constexpr float kEditBlinkPeriod = 0.55f;
inline constexpr float kEditNoWrap = 9000.0f;
inline constexpr float kEditPullBackSpare = 15.0f;  // room a pulled-up word must leave
inline constexpr int kEditSoundOwner = 100002;
inline constexpr const char* kEditTypingSound = "type2";
inline constexpr const char* kEditRefusalSound = "mouseover";
inline constexpr const char* kEditCursorArt = "map_zoom_uparrow.tga";

struct EditLine {
    std::u16string text;  // without the line-break character
    uint32_t flags = 0;
    uint8_t highlightOn = 0;
    int highlightStart = 0;
    int highlightLength = 0;  // negative: to the end of the line
    bool created = false;     // text was ever put into it
};

struct UIEdit;
using UIEditInputFn = void (*)(UIEdit* box);

struct UIEdit {
    int cursorLine = 0;
    int cursorColumn = 0;
    int cursorOffset = 0;
    int cursorX = 0;
    std::vector<EditLine*> lines;
    uint32_t flags = 0;
    float outer[4] = {};    // x, y, width, height
    float textBox[4] = {};  // outer moved right by the margin
    float margin = 0;
    float z = 0;
    float minWrapWidth = 0;
    TTDrawContext font{};
    bool hasFont = false;
    uint32_t textColour = 0xFFFFFFFF;
    float scale = 1.0f;
    int lineHeight = 0;
    TTWrappedText* wrapper = nullptr;
    UIEditInputFn inputHandler = nullptr;
    float blinkPeriod = kEditBlinkPeriod;
    float blinkTimer = 0;
    int cursorVisible = 0;
    float scroll = 0;
    int bytesUsed = 0;
    int charsUsed = 0;
    int limitMode = kEditLimitNone;
    int limit = 0;
    const char* typingSound = nullptr;
    const char* refusalSound = nullptr;
    char16_t pendingHigh = 0;  // a typed high surrogate waiting for its low half
};

// Creation.
UIEdit* uiEditCreate(TTWrappedText* wrapper);
UIEdit* uiEditCreateSimple();
UIEdit* uiEditCreateWithFont(const TTDrawContext* font, const char* utf8, int byteLimit, uint32_t colour,
                             UIEditInputFn handler);
void uiEditDestroy(UIEdit* box);

// Configuration.
void uiEditSetOuterBox(UIEdit* box, float x, float y, float width, float height);
void uiEditSetMargin(UIEdit* box, float margin);
void uiEditUpdateInnerBounds(UIEdit* box);
void uiEditSetFont(UIEdit* box, const TTDrawContext* font);
void uiEditSetScale(UIEdit* box, float scale);
void uiEditSetNoWrap(UIEdit* box);
void uiEditSetSingleLine(UIEdit* box, bool on);
void uiEditSetDefaultSounds(UIEdit* box);
// A new mode or limit; the counters are measured again from the text.
void uiEditSetLimit(UIEdit* box, int mode, int limit);
void uiEditSetBox(UIEdit* box, float x, float y, float z, float width, float height, int chatChannelType);

// Text.
void uiEditClear(UIEdit* box);
void uiEditSetUTF8Text(UIEdit* box, const char* utf8);
void uiEditInsertText(UIEdit* box, const char16_t* text, int length = -1);
std::u16string* uiEditGetWideText(UIEdit* box);  // new string (caller deletes); null: no text
const char* uiEditGetUTF8Text(UIEdit* box, std::string* out);
const char* uiEditGetUTF8TextTemp(UIEdit* box);
EditLine* uiEditInsertLine(UIEdit* box, int index);
void uiEditSetCursor(UIEdit* box, int column);
void uiEditNormalizeCursor(UIEdit* box);

// The model's pieces the input and the input method use.
int uiEditCharsThatFit(UIEdit* box, const char16_t* text, int n);
int uiEditInsertIntoLine(UIEdit* box, const char16_t* text, EditLine* line, int column, int n);
void uiEditSetLineBreak(UIEdit* box, EditLine* line, bool on);
// The limit measure of units (bytes in the limit mode's unit) and the box's whole text.
int uiEditMeasureBytes(const UIEdit* box, const char16_t* text, int n);
void uiEditMeasureText(const UIEdit* box, int* chars, int* bytes);
// Characters from the text's start to the cursor (a hard break counts as one) and back.
int uiEditCursorTextOffset(const UIEdit* box);
void uiEditCursorFromTextOffset(UIEdit* box, int offset);

bool uiEditHasInput(UIEdit* box);
bool uiEditIsOneLineTall(UIEdit* box);

// Input.
struct InpTextRecord;
void uiEditHandleKey(UIEdit* box, const InpTextRecord* record);
void uiEditInsertChar(UIEdit* box, char16_t character);
void uiEditTypeChar(UIEdit* box, int character);
int uiEditInsertChars(UIEdit* box, const char16_t* characters, int count);  // units inserted
void uiEditBackspace(UIEdit* box, int count);
void uiEditDeleteAtCursor(UIEdit* box);
// Removes count units that end at a text offset, across soft wraps and hard breaks alike.
void uiEditDeleteTextRange(UIEdit* box, int start, int count);
int uiEditSplitLine(UIEdit* box);
int uiEditMoveCursor(UIEdit* box, int direction);
int uiEditWordBoundary(UIEdit* box, int direction, int column);
void uiEditCursorFromPoint(UIEdit* box, float x, float y);
void uiEditMouseSetCursor(UIEdit* box);
void uiEditDefaultInput(UIEdit* box);
void uiEditInputNoEnter(UIEdit* box);
void uiEditNumberInput(UIEdit* box);
void uiEditNumberFormat(UIEdit* box);
int uiEditTakeFocus(UIEdit* box);
void uiEditReturnFocus(UIEdit* box);
int uiEditFocusLost(void* box, void* successor);
void uiEditSetHighlight(int column, UIEdit* box, bool on, int length);
void uiEditRestartBlink(UIEdit* box);

// The typing or refusal sound of a typed character, and the sound of a key of the key table.
void uiEditPlayTyped(UIEdit* box, bool accepted);
void uiEditPlayKeySound(UIEdit* box);

// Where pasting reads the clipboard (the desktop's by default): UTF-16 text, false when empty.
using UIEditClipboardFn = bool (*)(std::u16string* out);
void uiEditSetClipboardReader(UIEditClipboardFn reader);

// Layout and drawing.
void uiEditProcess(UIEdit* box);
void uiEditRelayout(UIEdit* box);
void uiEditScrollToCursor(UIEdit* box);
void uiEditDraw(UIEdit* box);
std::vector<float> uiEditCharAdvances(UIEdit* box, const EditLine* line);

// Whether a surrogate pair's halves lie on each side of index i of text.
inline bool uiEditSplitsPair(const std::u16string& text, int i) {
    return i > 0 && i < int(text.size()) && (text[size_t(i) - 1] & 0xFC00) == 0xD800 &&
           (text[size_t(i)] & 0xFC00) == 0xDC00;
}
