// Input method support: the desktop's composition is inserted into the focused edit box as
// ordinary text and underlined, replaced in place as it changes and by the committed result; a
// numbered candidate list (at most 9) and a language indicator are drawn at the box.
#pragma once

#include <cstdint>
#include <string>

struct UIEdit;
struct PlatEvent;

inline constexpr int kImeListMax = 9;
inline constexpr int kImeEntryBytes = 255;
inline constexpr uint32_t kImeListFill = 0xFFFFFF1E, kImeListBorder = 0xFFFFFF3F;
inline constexpr uint32_t kImeSelectBorder = 0x7BFCA4FF, kImeSelectFill = 0x7BFCA454;

enum ImeListState { kImeListNone = 0, kImeListReading = 1, kImeListCandidates = 2 };

struct ImeState {
    bool on = false;         // an input method composes for this desktop (it has sent a composition)
    bool vertical = false;   // the list is drawn as a column
    std::u16string indicator;
    float indicatorWidth = 0, indicatorHeight = 0;  // 0 until measured
    bool composing = false;
    int compositionStart = 0;   // text offset of the composition in the box
    int compositionLength = 0;  // units of it the box took (the limit may have refused some)
    int listState = kImeListNone;
    std::string entries[kImeListMax];
    int listCount = 0;
    int listSelection = -1;
    int candidateTotal = 0;
    UIEdit* attached = nullptr;
    uint32_t keymapChanges = 0;
};

const ImeState& imeState();

// Focus: a box takes the input method, and gives it back.
void imeAttach(UIEdit* box);
void imeReset();
// The box is destroyed (detach without touching it), or its text was replaced whole.
void imeForget(UIEdit* box);
void imeTextReplaced(UIEdit* box);

// Offered every window event first: true when it was the input method's (then consumed).
bool uiImeWindowProc(const PlatEvent* event);
// A keyboard layout change: the indicator is chosen again and measured at the next draw.
void imeLanguageChanged();

// A candidate list from the input method: the entries shown are at most 9, numbered 1 to 9,
// from the page start (or, paging by selection, the page holding the selection).
void imeShowCandidates(const char16_t* const* candidates, int count, int selection, int pageStart,
                       bool pageBySelection);
void imeCloseCandidates();

// Draws the list and the indicator for the attached box and tells the desktop where the caret is.
void imeDrawOverlay(UIEdit* box);

void imeResetForTests();
