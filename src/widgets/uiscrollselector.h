// Scroll selectors: a bar showing the current choice between two arrows, and, when the bar is
// clicked, a list of every choice that unrolls around the bar with the current one lined up on
// it. At most one list exists at a time; owners find theirs by (owner, kind) every frame.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kSelectorRemove = 0;
inline constexpr int kSelectorOpen = 1;
inline constexpr int kSelectorClosing = 2;

// Bar results.
inline constexpr int kBarPrevious = 0;
inline constexpr int kBarNothing = 1;
inline constexpr int kBarNext = 2;
inline constexpr int kBarExtra = 3;
inline constexpr int kBarOpenList = 4;

inline constexpr int kSelectorOriginalValue = -1;  // "OriginalString"
inline constexpr int kSelectorCustomValue = -2;    // "CustomString"

inline constexpr float kSelectorRowHeight = 30;

// Screen units per reference unit for selectors: the screen scale in sprite scale modes 0 and 3,
// else 1.
float scrollSelectorScreenScale();

struct ScrollSelectorItem {
    int value = 0;               // index into the owner's choices, or one of the two values above
    const char* text = nullptr;  // not owned; a message key unless literal
    int kindValues[5] = {};
    int hiddenLevel = 0;         // shown only while the show-everything switch is at least this
    int kindValues2[2] = {};
    int textStyle = 0;           // editor lists: 0 normal, 1 highlighted, 2+ pale
    int literal = 0;
    uint32_t swatch = 0;         // RGBA colour square, 0 none
    int kindValue3 = 0;
};

struct ScrollSelector {
    int state = kSelectorOpen;
    int kind = 0;
    int selected = 0;
    int count = 0;
    int hovered = 0;
    int plainFrame = 0;
    float x = 0, y = 0;  // centre of the bar
    float top = 0;
    float z = 0;
    float width = 0;
    float listHeight = 0;
    float scroll = 0;
    float openAmount = 0;
    float upSpeed = 0, downSpeed = 0;
    float scale = 1;
    void* owner = nullptr;
    int seenThisFrame = 0;
    std::vector<ScrollSelectorItem> items;
    // What the rows of this frame asked to scroll by (added after the rows).
    float pendingScroll = 0;
    int lastHoveredRow = -1;
};

// Fills a new list's rows and its current row by its kind (the costume, theme and editor
// selectors own this).
using ScrollSelectorFillFn = void (*)(ScrollSelector* selector, void* context);
void scrollSelectorSetFiller(ScrollSelectorFillFn fill);

ScrollSelector* scrollSelectorFind(const void* owner, int kind);
// Null, making nothing, while any list exists.
ScrollSelector* scrollSelectorCreate(int kind, void* owner, float x, float y, float z, float width, float scale,
                                     void* context);
// swatchText: three numbers "r g b", or null.
ScrollSelectorItem* scrollSelectorAddItem(ScrollSelector* selector, int value, const char* text, int v0, int v1,
                                          int v2, int v3, int v4, const char* swatchText);
uint32_t scrollSelectorSwatch(const char* text);  // 0 for no or bad text
void scrollSelectorsCloseAll();
int scrollSelectorCount();

// The creation-screen bar. list: the bar's open list, or null.
int scrollSelectorBar(const char* text, float x, float y, float z, float scale, float width, bool disabled,
                      bool withExtra, ScrollSelector* list);
// The story-arc editor bar.
int scrollSelectorBarArchitect(ScrollSelector* list, float x, float y, float z, float scale, float width,
                               const char* text, bool invalid);
// The rows of an open list; the chosen row's index or -1.
int scrollSelectorList(ScrollSelector* selector);
int scrollSelectorListArchitect(ScrollSelector* selector);
// Backing of every list inside the band; removes finished ones. True while any list is open.
bool scrollSelectorDrawAll(float areaTop, float areaBottom);

// Called when a costume-part list closes (kinds below 7): the editor refreshes its parts.
using ScrollSelectorRefreshFn = void (*)();
void scrollSelectorSetPartRefresh(ScrollSelectorRefreshFn refresh);
// Hovering a row of a body-part list previews it (kinds 2 to 5).
using ScrollSelectorPreviewFn = void (*)(ScrollSelector* selector, int row);
void scrollSelectorSetPreview(ScrollSelectorPreviewFn preview);
// The developer's show-everything switch (rows with a higher hidden level stay hidden).
void scrollSelectorSetShowEverything(int level);
int scrollSelectorShowEverything();

void scrollSelectorsResetForTests();
