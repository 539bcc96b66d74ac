// The widgets' members of the developer tools' toolkit table: the mouse rules, scroll bars,
// sliders, edit and combo boxes, the standard button and the clip stack.
#include "widgets/install.h"

#include "ui/uitoolkit.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uiedit.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uislider.h"
#include "widgets/uistdbutton.h"

namespace {

// Creates the bar on the first call through the caller's handle, so that handle must start out
// null and be passed again on later frames. The result is the offset read after doScrollBar has
// run, so the caller can place its content with this frame's value.
int scrollBar(ScrollBar** bar, int view, int content, float x, float y, float z, float scale, bool horizontal,
              int windowId, bool* dragging) {
    if (!bar) return 0;
    if (!*bar) *bar = new ScrollBar{};
    (*bar)->horizontal = horizontal ? 1 : 0;
    (*bar)->windowId = windowId;
    doScrollBar(*bar, view, content, x, y, z, nullptr, nullptr, scale, scale);
    if (dragging) *dragging = (*bar)->dragging != 0;
    return (*bar)->offset;
}

// A positive tick count takes the doSliderEx path. With zero or fewer ticks the simple slider
// runs, and tickColour and at are ignored.
float slider(bool disabled, float x, float y, float z, float width, float scale, float value, intptr_t id,
             uint32_t tickColour, int ticks, const float* at) {
    const int flags = disabled ? kSliderDisabled : 0;
    if (ticks > 0) return doSliderEx(flags, x, y, z, width, scale, scale, value, id, tickColour, ticks, at);
    return doSliderSimple(flags, 0xFFFFFFFFu, x, y, z, width, scale, scale, value, id);
}

// Scale, box and colour are set before uiEditProcess so that they apply to this frame. The text is
// read afterwards, so the caller sees an edit in the frame that made it. A null text skips the
// copy.
void editRun(UIEdit* box, float x, float y, float z, float width, float height, float textScale, uint32_t colour,
             std::string* text) {
    if (!box) return;
    uiEditSetScale(box, textScale);
    uiEditSetBox(box, x, y, z, width, height, 0);
    box->textColour = colour;
    uiEditProcess(box);
    if (text) uiEditGetUTF8Text(box, text);
}

// The zero position and the width given here are only starting values, as comboRun overwrites them
// before each display.
ComboBox* comboCreate(const std::vector<const char*>* items) {
    auto* cb = new ComboBox;
    comboboxInit(cb, 0, 0, 0, 250, 14, 500, items, 0);
    return cb;
}

// The caller's variables lead: they are copied into the box, the box is displayed, and the result
// is copied back. With *current at 2, a display that leaves cb->current at 4 returns 4 through the
// pointer. A null pointer leaves that state to the box itself.
void comboRun(ComboBox* cb, float x, float y, float z, float width, float scale, int* current, bool* open) {
    if (!cb) return;
    cb->x = x;
    cb->y = y;
    cb->z = z;
    cb->scale = scale;
    cb->width = cb->listWidth = width;
    if (current) cb->current = *current;
    if (open) cb->open = *open ? 1 : 0;
    comboboxDisplay(cb);
    if (current) *current = cb->current;
    if (open) *open = cb->open != 0;
}

}  // namespace

// Starts from the services already installed, so members not assigned here keep their values.
// Nothing takes effect until the whole table is handed back at the end.
void widgetsInstallToolkit() {
    UiToolkitServices t = uiToolkitServices();
    t.clickHit = [](const CBox* box) { return mouseClickHit(box, kMouseButtonLeft); };
    t.pressHit = [](const CBox* box) { return mouseDownHit(box, kMouseButtonLeft); };
    t.hover = &mouseCollision;
    t.consumeEvents = &mouseConsumeEvents;
    t.mousePos = &mouseGetPos;
    t.held = [](int button) { return mouseIsDown(button); };
    t.pressed = [](int button) { return mouseDown(button); };
    t.leftClick = &mouseLeftClick;
    t.scrollBar = &scrollBar;
    // The caller's handle is not cleared here. It must be nulled before scrollBar or scrollBarSet
    // sees it again, since both reuse a pointer that is not null.
    t.scrollBarFree = [](ScrollBar* bar) { delete bar; };
    // Creates the bar just as scrollBar does, so an offset can be set before the bar is first
    // drawn.
    t.scrollBarSet = [](ScrollBar** bar, int offset) {
        if (!bar) return;
        if (!*bar) *bar = new ScrollBar{};
        (*bar)->offset = offset;
    };
    t.slider = &slider;
    t.editCreate = [](const TTDrawContext* font, const char* text, int limit, uint32_t colour) {
        UIEdit* box = uiEditCreateWithFont(font, text, limit, colour, nullptr);
        if (box) uiEditSetDefaultSounds(box);
        return box;
    };
    t.editDestroy = &uiEditDestroy;
    t.editSetText = &uiEditSetUTF8Text;
    t.editFocus = [](UIEdit* box, bool on) {
        if (on) uiEditTakeFocus(box);
        else uiEditReturnFocus(box);
    };
    // A null box counts as unfocused here and as having no lines below, so callers may ask before
    // the box exists.
    t.editFocused = [](const UIEdit* box) { return box && (box->flags & kEditFocus) != 0; };
    t.editLines = [](const UIEdit* box) { return box ? int(box->lines.size()) : 0; };
    t.editRun = &editRun;
    t.comboCreate = &comboCreate;
    t.comboFree = [](ComboBox* cb) { delete cb; };
    t.comboRun = &comboRun;
    // Only kStdButtonClicked becomes true; every other result of the button is reported as false.
    t.button = [](float x, float y, float z, float w, float h, uint32_t colour, const char* text, float scale,
                  bool disabled) {
        return drawStdButton(x, y, z, w, h, colour, text, scale, disabled ? kStdButtonDisabled : 0) ==
               kStdButtonClicked;
    };
    t.clipPush = [](float x, float y, float w, float h) {
        UIBox box{x, y, w, h};
        clipperPush(&box);
    };
    t.clipPop = &clipperPop;
    t.contextMenuCreate = [] { return contextMenu_Create(nullptr); };
    // The same row pointer goes with all three callbacks, so one object can answer for the row's
    // state, action and text.
    t.contextMenuAddRow = [](ContextMenu* menu, int (*state)(void*), void (*run)(void*), const char* (*text)(void*),
                             void* row, ContextMenu* submenu) {
        contextMenu_addCodeVariableText(menu, state, row, run, row, text, row, submenu);
        contextMenu_setLiteralTexts(menu);
    };
    t.contextMenuAddDivider = [](ContextMenu* menu, int (*state)(void*), void* row) {
        contextMenu_addElement(menu, CME_DIVIDER, state, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    };
    t.contextMenuOpen = [](ContextMenu* menu, float x, float y) { contextMenu_setAlign(nullptr, menu, x, y, 0, 0); };
    uiSetToolkitServices(t);
}
