// What the developer tools' panel toolkit uses of the widgets and the HUD, which lie beside the
// interface rather than below the tools: the widgets' mouse rules, scroll bars, sliders, edit and
// combo boxes, the standard button and the clip stack, and the HUD's status bar. The widgets'
// and the HUD's installs fill it; until then every call is skipped (and answers nothing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CBox;
struct ComboBox;
struct ContextMenu;
struct ScrollBar;
struct TTDrawContext;
struct UIEdit;

struct UiToolkitServices {
    // The frame's mouse by the widgets' rules (button 0 left, 1 right).
    bool (*clickHit)(const CBox* box) = nullptr;  // a left click in the box
    bool (*pressHit)(const CBox* box) = nullptr;  // a left press in the box
    bool (*hover)(const CBox* box) = nullptr;
    void (*consumeEvents)() = nullptr;  // nothing drawn later sees this frame's events
    void (*mousePos)(int* x, int* y) = nullptr;
    bool (*held)(int button) = nullptr;
    bool (*pressed)(int button) = nullptr;  // a press anywhere this frame
    bool (*leftClick)() = nullptr;          // a left click anywhere this frame
    // A scroll bar, made on first use; answers its offset and whether it is dragged.
    int (*scrollBar)(ScrollBar** bar, int view, int content, float x, float y, float z, float scale, bool horizontal,
                     int windowId, bool* dragging) = nullptr;
    void (*scrollBarFree)(ScrollBar* bar) = nullptr;
    void (*scrollBarSet)(ScrollBar** bar, int offset) = nullptr;  // made on first use
    // The value slider (-1 .. 1) centred on (x, y), with ticks at the positions given.
    float (*slider)(bool disabled, float x, float y, float z, float width, float scale, float value, intptr_t id,
                    uint32_t tickColour, int ticks, const float* at) = nullptr;
    UIEdit* (*editCreate)(const TTDrawContext* font, const char* text, int limit, uint32_t colour) = nullptr;
    void (*editDestroy)(UIEdit* box) = nullptr;
    void (*editSetText)(UIEdit* box, const char* text) = nullptr;
    void (*editFocus)(UIEdit* box, bool on) = nullptr;
    bool (*editFocused)(const UIEdit* box) = nullptr;
    int (*editLines)(const UIEdit* box) = nullptr;
    // Places the box, takes the frame's keys and draws it; its text comes back in UTF-8.
    void (*editRun)(UIEdit* box, float x, float y, float z, float width, float height, float textScale,
                    uint32_t colour, std::string* text) = nullptr;
    // A combo box over borrowed strings; run once a frame at its place (current and open in
    // and out).
    ComboBox* (*comboCreate)(const std::vector<const char*>* items) = nullptr;
    void (*comboFree)(ComboBox* box) = nullptr;
    void (*comboRun)(ComboBox* box, float x, float y, float z, float width, float scale, int* current,
                     bool* open) = nullptr;
    // The standard button centred on (x, y): true in the frame it is clicked.
    bool (*button)(float x, float y, float z, float width, float height, uint32_t colour, const char* text,
                   float scale, bool disabled) = nullptr;
    void (*clipPush)(float x, float y, float width, float height) = nullptr;
    // A pop-up context menu with literal texts; each row asks state (0 hidden, 1 shown, 3
    // active) and text of its row each time it opens, run when picked. Opened at (x, y).
    ContextMenu* (*contextMenuCreate)() = nullptr;
    void (*contextMenuAddRow)(ContextMenu* menu, int (*state)(void* row), void (*run)(void* row),
                              const char* (*text)(void* row), void* row, ContextMenu* submenu) = nullptr;
    void (*contextMenuAddDivider)(ContextMenu* menu, int (*state)(void* row), void* row) = nullptr;
    void (*contextMenuOpen)(ContextMenu* menu, float x, float y) = nullptr;
    void (*clipPop)() = nullptr;
    // The HUD's status bar of that kind at (x, y), filled to value of maximum.
    void (*statusBar)(int kind, float x, float y, float z, float width, float value, float maximum, float scale,
                      uint32_t frameColour, uint32_t barColour) = nullptr;
};
void uiSetToolkitServices(const UiToolkitServices& services);
const UiToolkitServices& uiToolkitServices();
