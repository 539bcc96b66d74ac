// The dialog display: once a frame it runs the timers, sizes and places the dialog window around
// the front dialog, draws its frame, text, check boxes, time line, entry field and buttons, and
// carries out the answer the player clicks.
#include "widgets/uidialog.h"
#include "core/standin.h"

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "font/smf.h"
#include "font/smfedit.h"
#include "font/smfselect.h"
#include "protocol/playercmds.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uitabbar.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uismfview.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Sizes are in units at scale 1; code that uses them multiplies by the dialog's scale.
// kTextPadding is the exception: measureText and drawText add it unscaled, and both must agree, or
// a window sized to fit its text would still show a scroll bar.
constexpr float kTextPadding = 15;
constexpr float kWidthBeyondText = 16;
constexpr float kButtonArea = 42;
constexpr float kCancelButtonArea = 22;
constexpr float kRowHeight = 16;
constexpr float kRowsExtra = 6;
constexpr float kTimeLine = 20;
constexpr float kTwoButtonGap = 30;
constexpr float kStdButtonWidth = 50;
constexpr float kStdButtonHeight = 20;
constexpr float kOkWidth = 40;
constexpr float kArchitectButtonWidth = 100;
constexpr float kArchitectOkWidth = 60;
constexpr float kArchitectAcceptWidth = 70;
constexpr float kMoralButtonArea = 22;
constexpr float kMoralGap = 60;
constexpr uint32_t kDimText = 0xffffff88u;
constexpr int kSoundOwner = 100001;

// The editor look's wrapper: the colour is the table's editor row, closed by its own tag.
constexpr const char* kArchitectWrap = "<font outline=0 color=Vurevadov>%s</font>";

// Serial of the dialog the window was last laid out for. A different serial at the front triggers
// a new layout and opening animation; -1 stands for none.
int s_lastSerial = -1;
SMFView* s_view = nullptr;
SMFView* s_columns[2] = {};
// The views hold bare pointers into these strings (text is set from c_str()), so the strings must
// outlive the views' use of them, and the pointer has to be set again after each assignment, which
// may move the buffer.
std::string s_viewText;
std::string s_columnText[2];
// Screen size the two-column dialog was last laid out for; a change in either number lays it out
// again.
int s_moralScreen[2] = {};
SmfTextDefaults s_entryAttribs;

// Falls back to the key itself when the store has no message, so plain text passed as a key still
// shows. A null key gives null, which callers must handle.
const char* translate(const char* key) {
    const char* text = key ? localizedFindMessage(key) : nullptr;
    return text ? text : key;
}

// Creates the view in the slot on first use and returns the same one afterwards, until
// dialogQueueResetState destroys it and nulls the slot.
SMFView* view(SMFView** slot) {
    if (!*slot) {
        *slot = smfView_Create(kWdwDialog);
        // The dialog's text comes from servers and players: its links run no commands.
        smf_SetTrustedCommands((*slot)->block, false);
    }
    return *slot;
}

void screenSize(float* w, float* h) {
    // In the shell menu the dialog is laid out on the fixed reference screen, which goes together
    // with dialogScale returning 1 there; changing one without the other would misplace the
    // window.
    if (shellMenuActive()) {
        *w = kRefScreenWidth;
        *h = kRefScreenHeight;
        return;
    }
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    *w = float(sw);
    *h = float(sh);
}

float dialogScale() {
    if (shellMenuActive()) return 1;
    // The window's own scale, or the interface-wide one (the status window's) it follows.
    const WindowState* w = windowState(kWdwDialog);
    const WindowState* status = windowState(kWdwStatus);
    if (!w || !status) return 1;
    // A window with neither saved settings nor a colour of its own takes the status window's
    // scale. A zero or negative scale becomes 1, since sizes are multiplied by it and would
    // otherwise collapse.
    const float scale = (!w->saved && !w->ownColour) ? status->base.scale : w->base.scale;
    return scale > 0 ? scale : 1;
}

// Each view's text defaults: the font size follows the scale; its text is laid out again only
// when that changed.
SmfTextDefaults s_attribsOf[3];

// Picks the defaults slot by comparing v with the stored views, so a view must already be in
// s_view or s_columns; anything else lands in slot 2. The scale is kept as a whole percentage,
// 0.75 becoming 75, and changes below that rounding cause no new layout.
void setViewScale(SMFView* v, float scale) {
    SmfTextDefaults* a = &s_attribsOf[v == s_view ? 0 : v == s_columns[0] ? 1 : 2];
    const intptr_t percent = intptr_t(std::lround(100 * scale));
    if (v->attributes != a || a->value[kSmfStackScale] != percent) {
        *a = smfDefaultAttribs;
        a->value[kSmfStackScale] = percent;
        smfView_SetAttributes(v, a);
        smfView_SetRelayout(v);
    }
}

// Lays the view's text out at width w with no height limit; its height.
float measure(SMFView* v, float w) {
    // A height of 0 means no limit, so the update returns the full height of the text, not a
    // clipped one.
    smfView_SetSize(v, int(w) + 10, 0);
    smfView_SetRelayout(v);
    return float(std::max(smfView_UpdateText(v), 0));
}

// Steps 8.1 to 8.3: the text's width and height for a wanted width and a widest column.
void measureText(SMFView* v, float wanted, float widest, float* textWidth, float* textHeight) {
    float w = wanted > 0 ? wanted : kDialogDefaultWidth;
    float h = measure(v, w);
    if (int(h) > int(w) * 3 / 2) {
        w = std::floor(std::sqrt(w * h));
        // The upper limit is applied last, so on a narrow screen it wins over the default width.
        w = std::min(std::max(w, kDialogDefaultWidth), std::floor(widest));
        h = measure(v, w);
    }
    *textWidth = w;
    *textHeight = kTextPadding + h;
}

// Writes the closed mode straight into the state and zeroes the timer before asking for growth, so
// a new dialog plays its opening from the start even when the window is already open for the
// previous one.
void windowCloseAtOnceAndGrow() {
    WindowState* w = windowState(kWdwDialog);
    if (!w) return;
    w->base.mode = kWdwClosed;
    w->animTime = 0;
    windowSetMode(kWdwDialog, kWdwGrowing);
}

void closeWindow() {
    WindowState* w = windowState(kWdwDialog);
    // Called on each frame without a dialog, so it must do nothing once the window is closed;
    // otherwise the closing timer would restart every frame.
    if (!w || w->base.mode == kWdwClosed) return;
    const float run = w->animTime;
    const bool open = w->base.mode == kWdwOpen;
    windowSetMode(kWdwDialog, kWdwClosed);
    // A window closed half-way through opening shrinks from where it stood: having run 3 of 10
    // units, it starts the closing at 7. A fully open one starts at 0.
    w->animTime = open ? 0 : std::max(kWdwAnimTime - run, 0.0f);
}

float labelWidth(const char* label, bool architect, float scale) {
    if (!label) return 0;
    return uiTextWidth(architect ? kUiFontTitle : kUiFontDefault, scale, translate(label));
}

// Sizes the window from its text, buttons, rows and time line, centres it, and restarts the
// opening animation. Reads s_view's text, so the caller must set that first. Recording the serial
// at the end is what keeps this from running again next frame.
void layout(Dialog* d, float scale, float screenW, float screenH) {
    SMFView* v = view(&s_view);
    setViewScale(v, scale);
    float w = 0, t = 0;
    measureText(v, d->width > 0 ? d->width * scale : 0, 0.75f * screenW, &w, &t);
    float width = kWidthBeyondText * scale + w;
    // The area under the text is summed at scale 1 and scaled once at the end. Two buttons with a
    // cancel button and two check rows give 42 + 12 + (2 * 16 + 6) = 92, or 184 at scale 2.
    float area = (d->type == DIALOG_CANCEL ? kCancelButtonArea : kButtonArea);
    if (d->type == DIALOG_TEXT_ENTRY) area += 6;
    if (d->type == DIALOG_TWO_BUTTONS_CANCEL) area += 12;
    if (d->type == DIALOG_TWO_BUTTONS || d->type == DIALOG_TWO_BUTTONS_CANCEL) {
        const bool architect = d->flags & DLGFLAG_ARCHITECT;
        const float wide = std::max(labelWidth(d->label1, architect, scale), labelWidth(d->label2, architect, scale));
        // Both buttons get the width of the wider label, so labels of 80 and 60 need at least 2 *
        // 80 + 30 = 190 at scale 1.
        width = std::max(width, 2 * wide + kTwoButtonGap * scale);
    }
    if (d->rowCount > 0) area += kRowHeight * float(d->rowCount) + kRowsExtra;
    // A wait-locked dialog shows its countdown on the button itself, so it needs no line for the
    // time.
    if (d->timeLeft != 0 && !(d->flags & DLGFLAG_WAIT_LOCK)) area += kTimeLine;
    d->buttonAreaHeight = area * scale;
    // Text that does not fit under three quarters of the screen height is not lost: drawText gives
    // it a scroll bar.
    const float height = std::min(t + d->buttonAreaHeight, 0.75f * screenH);
    d->width = width;
    d->height = height;
    d->x = screenW / 2 - width / 2;
    d->y = screenH / 2 - height / 2;
    windowSetDims(kWdwDialog, d->x, d->y, width, height);
    windowCloseAtOnceAndGrow();
    s_lastSerial = d->serial;
}

void answer(Dialog* d, DialogCallback callback) {
    // The type is copied first because d is not to be read after dialogAnswer, which may remove
    // the dialog. Callers likewise return at once after this call.
    const int type = d->type;
    mouseClearEvents();
    dialogAnswer(d, callback);
    uiMouseCaptured = 1;
    // Text and name entries drop their edit block here, so the next entry dialog starts from its
    // own initial text. The name prompt ends through its own function instead.
    if (type == DIALOG_TEXT_ENTRY || type == DIALOG_NAME_ENTRY) dialogDestroyEntry();
    if (type == DIALOG_NAME_PROMPT) dialogNamePromptDone();
}

void playSound(const char* name) {
    VTR_CALL_HOOK(uiSoundHooks(), playSpatial, name, kSoundOwner);
}

// One button centred at (x, y); true when clicked.
bool button(const Dialog* d, const char* key, bool translateKey, float x, float y, float z, float width, float scale,
            bool locked, bool forceStd = false, uint32_t colour = 0) {
    const char* label = key ? (translateKey ? translate(key) : key) : nullptr;
    // The editor look uses the generic button, which is placed by its top left corner, hence the
    // half width and half height taken off. forceStd keeps the standard button even in that look,
    // and a colour of 0 means the window's colour.
    if ((d->flags & DLGFLAG_ARCHITECT) && !forceStd) {
        return drawGenericButton(0, label ? label : "", nullptr, nullptr, x - width / 2, y - kStdButtonHeight * scale / 2,
                                 z, width, 0.75f * scale, locked ? kGenericDisabled : 0) == 1;
    }
    return drawStdButton(x, y, z, width, kStdButtonHeight * scale, colour ? colour : windowGetColor(kWdwDialog), label,
                         scale, locked ? kStdButtonDisabled : 0) == kStdButtonClicked;
}

float stdWidth(const Dialog* d, float scale) {
    return ((d->flags & DLGFLAG_ARCHITECT) ? kArchitectButtonWidth : kStdButtonWidth) * scale;
}

// The entry field of types 7, 8 and 12, its top `above` units over the button row.
void entryField(Dialog* d, float wx, float wz, float ww, float rowY, float scale) {
    SMFBlock* entry = dialogEntryBlock();
    // The edit block is made on the first frame the window is open, filled with the initial text
    // or an empty string, and set up once. Later frames find it and leave the player's typing
    // alone.
    if (!entry) {
        const std::string* initial = dialogInitialEntryText();
        const std::string start = initial ? *initial : std::string();
        dialogSetEditText(start.c_str());
        entry = dialogEntryBlock();
        entry->interactMode = 3;
        entry->formatMode = 1;
        entry->inputMode = 1;
        entry->scrollMode = 2;
        entry->plainCopyMode = 2;
        entry->menuItems = 0;
        entry->maxLength = dialogEntryLimit(d->maxLength);
        entry->maskMode = (d->flags & DLGFLAG_MASKED_ENTRY) ? 2 : 1;
        entry->textChanged = true;
        // Puts the caret behind the last character, so typing continues the initial text.
        smf_SetSelection(entry, smfEditCharCount(entry->text));
    }
    const bool nameEntry = d->type == DIALOG_NAME_ENTRY || d->type == DIALOG_NAME_PROMPT;
    if (nameEntry || (d->flags & DLGFLAG_NAME_RULES)) {
        const bool allowAt = d->flags & DLGFLAG_ALLOW_AT;
        // Names are cleaned on every frame, so characters that are not allowed vanish as soon as
        // they are typed. The text is written back only if it differs, so the block is not marked
        // changed each frame.
        const std::string clean = dialogCleanName(entry->text.c_str(), allowAt);
        if (clean != entry->text) {
            entry->text = clean;
            entry->textChanged = true;
        }
        // A leading '@' does not count towards the name's length: with a limit of 20, a text
        // starting with '@' may have 21 characters.
        entry->maxLength = dialogEntryLimit(d->maxLength) + (allowAt && !clean.empty() && clean[0] == '@' ? 1 : 0);
        if (nameEntry) entry->inputMode = allowAt ? 5 : 4;
    }
    float fx, fy, fw, fh;
    s_entryAttribs = smfDefaultAttribs;
    s_entryAttribs.value[kSmfStackScale] = intptr_t(std::lround(100 * scale));
    if (d->flags & DLGFLAG_ARCHITECT) {
        fx = wx + 10 * scale;
        fw = ww - 20 * scale;
        fh = 22 * scale;
        fy = rowY - 35 * scale;
        s_entryAttribs.value[kSmfStackColor] = intptr_t(0xA2E7EEFFu);
        drawTextField(fx, fy, wz + 1, fw, fh, scale, 0);
    } else {
        fx = wx + 13 * scale;
        fw = ww - 26 * scale;
        fh = 20 * scale;
        fy = rowY - 33 * scale;
        drawFrame(4, 2, fx, fy, wz + 1, fw, fh, scale, windowGetColor(kWdwDialog), 0xffffff44u, kFrameModeNormal);
    }
    smf_SetClipRect(entry, fx, fy, fw, fh);
    smf_Display(entry, fx + 4 * scale, fy + 3 * scale, wz + 2, fw - 8 * scale, fh, false, false, &s_entryAttribs,
                nullptr);
}

void checkRows(Dialog* d, float wx, float wy, float wz, float ww, float wh, float scale) {
    AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
    AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
    // The dock's colour with its last byte, the alpha, forced to full, so the boxes stay opaque
    // even if the window colour is see-through.
    const uint32_t tint = windowGetColor(kWdwDock) | 0xffu;
    for (int i = 0; i < d->rowCount; ++i) {
        DialogCheckBox* row = &d->checkBoxes[i];
        // Rows stack upwards from the bottom edge, row 0 being the lowest. In a window 200 high at
        // scale 1, row 0 starts at 178 and row 1 at 162.
        const float top = wy + wh - 6 * scale - kRowHeight * scale * float(i + 1);
        const float bx = wx + 13 * scale;
        // A row with a value pointer shows that value; the named option is asked only when there
        // is none.
        bool checked = row->value ? *row->value != 0 : false;
        if (!row->value && row->optionName) checked = uiHookCall<&WindowHooks::optionGet>(windowHooks(), row->optionName) != 0;
        displaySpriteUnscaledClipped(empty, bx, top, wz + 1, scale, scale, tint);
        if (checked) displaySpriteUnscaledClipped(filled, bx, top, wz + 2, scale, scale, tint);
        uiTextPrint(kUiFontDemi9, bx + (artWidth(empty) + 16) * scale, top + 8 * scale, wz + 2, scale, scale,
                    kUiPrintCentreY, kDimText, kDimText, translate(row->label));
        CBox hit;
        // The whole row takes the click, not just the box, up to 3 units from the window's sides.
        hit.lx = wx + 3 * scale;
        hit.hx = wx + ww - 3 * scale;
        hit.ly = top;
        hit.hy = top + kRowHeight * scale;
        if (mouseDownHit(&hit, kMouseButtonLeft)) {
            // The value is flipped before the callback runs, because a callback such as
            // recordCheck compares the new value with the old state to find the changed row.
            if (row->value) *row->value = *row->value ? 0 : 1;
            if (row->optionName && VTR_HOOK_INSTALLED(commPlayerCmdServices(), optionToggleByName))
                commPlayerCmdServices().optionToggleByName(row->optionName);
            if (d->checkCallback) d->checkCallback(d->data);
        }
    }
}

}  // namespace

namespace {

// Step 10: the open animation; false while the window is not open yet.
bool opening() {
    WindowState* w = windowState(kWdwDialog);
    if (!w) return false;
    if (w->animTime < kWdwAnimTime) w->animTime = std::min(w->animTime + TIMESTEP, kWdwAnimTime);
    if (w->animTime >= kWdwAnimTime && w->base.mode != kWdwOpen) {
        windowSetMode(kWdwDialog, kWdwOpen);
        windowBringToFront(kWdwDialog);
    }
    if (w->base.mode != kWdwOpen) {
        // No edit block may exist while the window is still growing; entryField makes a fresh one
        // once it is open.
        dialogDestroyEntry();
        return false;
    }
    return true;
}

// Returns whether the mouse is over the window, and marks the mouse as captured if it is, or
// wherever it is when the dialog is modal. A null d, used when the dialog no longer exists, skips
// the modal check.
bool mouseOverWindow(const Dialog* d) {
    float x = 0, y = 0, w = 0, h = 0;
    windowGetDims(kWdwDialog, &x, &y, nullptr, &w, &h, nullptr, nullptr, nullptr);
    CBox box{x, y, x + w, y + h};
    const bool over = mouseCollision(&box);
    if (over || (d && (d->flags & DLGFLAG_MODAL))) uiMouseCaptured = 1;
    return over;
}

void drawText(SMFView* v, const std::string& text, float ww, float wh, float area, float scale) {
    v->text = text.c_str();
    setViewScale(v, scale);
    // Laid out without a limit first to learn the full height, then given the smaller of that
    // height and the room above the buttons. With a window 200 high and 42 for buttons the room is
    // 158: text of 100 takes 115 and no bar, text of 150 needs 165 and gets 158 with a bar.
    smfView_SetSize(v, int(ww - 26 * scale), 0);
    const float laid = float(std::max(smfView_UpdateText(v), 0));
    const float room = std::max(wh - area, 0.0f);
    smfView_SetSize(v, int(ww - 26 * scale), int(std::min(laid + kTextPadding, room)));
    v->showScrollBar = laid + kTextPadding > room ? 1 : 0;
    v->x = int(13 * scale);
    v->y = int(6 * scale);
    smfView_Draw(v);
}

// Type 14: two text columns, each a button, side by side.
int moralChoice(Dialog* d, float scale, float screenW, float screenH) {
    s_columnText[0] = d->label1 ? translate(d->label1) : "";
    s_columnText[1] = d->label2 ? translate(d->label2) : "";
    for (int i = 0; i < 2; ++i) view(&s_columns[i])->text = s_columnText[i].c_str();
    WindowState* ws = windowState(kWdwDialog);
    const bool screenChanged = s_moralScreen[0] != int(screenW) || s_moralScreen[1] != int(screenH);
    if (d->serial != s_lastSerial || (ws && ws->base.width <= 0) || screenChanged) {
        float colW = 0, colH = 0;
        for (int i = 0; i < 2; ++i) {
            setViewScale(s_columns[i], scale);
            float w = 0, t = 0;
            measureText(s_columns[i], 0, 0.75f * (screenW / 2), &w, &t);
            // Both columns share the larger width and the larger height, so the two choices look
            // equal whatever their text length.
            colW = std::max(colW, kWidthBeyondText * scale + w);
            colH = std::max(colH, t);
        }
        d->buttonAreaHeight = kMoralButtonArea * scale;
        d->height = std::min(d->buttonAreaHeight + colH, 0.6f * screenH);
        d->width = colW;
        float gap = kMoralGap * scale;
        // The gap gives way before the columns do: two columns of 480 on a screen of 1000 leave 40
        // of the usual 60, and it never goes below 0.
        if (2 * colW + gap > screenW) gap = std::max(screenW - 2 * colW, 0.0f);
        // Centres the pair, not the window: with columns of 400, a gap of 60 and a screen of 1000,
        // the left one starts at 70 and the right one ends at 930.
        d->x = screenW / 2 - colW - gap / 2;
        d->y = screenH / 2 - d->height / 2;
        d->buttonAreaHeight = gap;  // kept for the right column's place
        windowSetDims(kWdwDialog, d->x, d->y, colW, d->height);
        windowCloseAtOnceAndGrow();
        s_lastSerial = d->serial;
        s_moralScreen[0] = int(screenW);
        s_moralScreen[1] = int(screenH);
    }
    const float gap = d->buttonAreaHeight;
    float wx = 0, wy = 0, wz = 0, ww = 0, wh = 0, ws2 = 1;
    uint32_t colour = 0, back = 0;
    windowGetDims(kWdwDialog, &wx, &wy, &wz, &ww, &wh, &ws2, &colour, &back);
    for (int i = 0; i < 2; ++i) {
        const float cx = wx + float(i) * (ww + gap);
        drawFrame(10, 3, cx, wy, wz, ww, wh, scale, colour, back, kFrameModeNormal);
        // windowDrawFrame draws at the window's own position, so the window is moved to the right
        // column for that one call and put back straight after. Without the second move the window
        // would stay on the right.
        if (i == 1) windowSetPos(kWdwDialog, d->x + ww + gap, d->y);
        windowDrawFrame(kWdwDialog);
        if (i == 1) windowSetPos(kWdwDialog, d->x, d->y);
    }
    if (!opening()) return mouseOverWindow(d);
    int over = 0;
    for (int i = 0; i < 2; ++i) {
        const float cx = wx + float(i) * (ww + gap);
        SMFView* v = s_columns[i];
        setViewScale(v, scale);
        const int room = int(wh - kMoralButtonArea * scale);
        smfView_SetSize(v, int(ww - 26 * scale), room);
        v->showScrollBar = smfView_UpdateText(v) + int(kTextPadding) > room ? 1 : 0;
        v->scrollBar.windowId = 0;
        v->originX = int(cx);
        v->originY = int(wy);
        v->originZ = int(wz);
        v->x = int(13 * scale);
        v->y = int(6 * scale);
        v->scrollBarX = int(cx + ww - 10 * scale);
        smfView_Draw(v);
        CBox box{cx, wy, cx + ww, wy + wh};
        const bool hovered = mouseCollision(&box);
        if (hovered) over = 1;
        AtlasTex* mark = uiArt(dialogMoralWatermark(i));
        const float aw = artWidth(mark), ah = artHeight(mark);
        if (aw > 0 && ah > 0) {
            // The smaller ratio fits the picture inside the column without distortion: 200 by 200
            // in a column of 400 by 300 gives 1.5, leaving 50 free on each side. The size check
            // above avoids dividing by zero.
            const float f = std::min(ww / aw, wh / ah);
            displaySpriteUnscaledClipped(mark, cx + (ww - aw * f) / 2, wy + (wh - ah * f) / 2, wz, f, f,
                                         hovered ? 0xffffff88u : 0xffffff44u);
        }
        if (mouseClickHit(&box, kMouseButtonLeft)) {
            answer(d, i == 0 ? d->onButton1 : d->onButton2);
            return 1;
        }
    }
    if (over || (d->flags & DLGFLAG_MODAL)) uiMouseCaptured = 1;
    return over;
}

}  // namespace

// Puts the display back to its first-use state: the views are created again when next needed, and
// the serial of -1 makes the next dialog lay itself out.
void dialogQueueResetState() {
    s_lastSerial = -1;
    smfView_Destroy(s_view);
    s_view = nullptr;
    for (SMFView*& c : s_columns) {
        smfView_Destroy(c);
        c = nullptr;
    }
    s_viewText.clear();
    s_moralScreen[0] = s_moralScreen[1] = 0;
}

int dialogDisplay() {
    // The pending name prompt and the timers are handled before the front dialog is fetched, so
    // the pointer used for the rest of the frame already reflects what they changed.
    if (dialogNamePromptPending()) dialogNamePrompt(false);
    dialogAdvanceTimers(TIMESTEP / 30.0f);

    Dialog* d = dialogFront();
    if (!d) {
        closeWindow();
        return 0;
    }
    windowBringToFront(kWdwDialog);
    float screenW = 0, screenH = 0;
    screenSize(&screenW, &screenH);
    const float scale = dialogScale();
    if (d->type == DIALOG_MORAL_CHOICE) return moralChoice(d, scale, screenW, screenH);

    // While this holds, buttons given it are drawn disabled, and the OK and one-button types show
    // the seconds left in place of their label.
    const bool locked = d->timeLeft > 0 && (d->flags & DLGFLAG_WAIT_LOCK);
    // Literal text is shown as it is, with no message lookup. The other two cases treat the text
    // as a message key.
    if (d->flags & DLGFLAG_LITERAL_TEXT) {
        s_viewText = d->text;
    } else if (d->flags & DLGFLAG_ARCHITECT) {
        const std::string body = translate(d->text);
        s_viewText.clear();
        const std::string wrap = kArchitectWrap;
        // The body is spliced in by hand instead of through a format call, so a percent sign in it
        // is plain text and its length has no limit.
        const size_t at = wrap.find("%s");
        s_viewText = wrap.substr(0, at) + body + wrap.substr(at + 2);
    } else {
        s_viewText = translate(d->text);
    }
    SMFView* v = view(&s_view);
    v->text = s_viewText.c_str();

    WindowState* ws = windowState(kWdwDialog);
    if (d->type == DIALOG_ARCHITECT_SAVE) {
        // This type shows no text of its own: its window is a fixed 300 wide, centred, with the
        // height the dialog was queued with, and saveMenuColumn fills it.
        s_viewText.clear();
        v->text = s_viewText.c_str();
        if (d->serial != s_lastSerial) {
            windowSetDims(kWdwDialog, screenW / 2 - 150, screenH / 2 - d->height / 2, 300, d->height);
            windowCloseAtOnceAndGrow();
            s_lastSerial = d->serial;
        }
    } else if ((shellMenuActive() || (ws && ws->base.mode == kWdwOpen)) &&
               (d->serial != s_lastSerial || (ws && ws->base.width <= 0))) {
        // The view's text was set above, which the measuring in layout depends on. It runs once
        // for each serial, and again if the window has lost its width.
        layout(d, scale, screenW, screenH);
    }

    float wx = 0, wy = 0, wz = 0, ww = 0, wh = 0, wscale = 1;
    uint32_t colour = 0, back = 0;
    windowGetDims(kWdwDialog, &wx, &wy, &wz, &ww, &wh, &wscale, &colour, &back);
    if (d->flags & DLGFLAG_ARCHITECT) {
        drawArchitectBackground(0x233a34ffu, 0x0f1817ffu, wx, wy, wz, scale, ww, wh, 0x8c9ea0ffu, false);
    } else if (!shellMenuActive()) {
        drawFrame(10, 3, wx, wy, wz, ww, wh, scale, colour, back, kFrameModeNormal);
    } else {
        uint32_t skin = 0x2a77ffffu;
        const int uiSkin = entGetUISkin(nullptr);
        if (uiSkin == kUiSkinVillain) skin = 0xff2222ffu;
        else if (uiSkin == kUiSkinTutorial) skin = 0x4e4e4effu;
        drawFrame(10, 3, wx, wy, wz, ww, wh, scale, skin, 0x000000ddu, kFrameModeNormal);
    }
    windowDrawFrame(kWdwDialog);

    // The frame is drawn during the opening too, but text, fields and buttons wait until the
    // window is fully open, so nothing can be clicked before that.
    if (!opening()) return mouseOverWindow(d);
    // The initial text is needed until entryField has copied it into the edit block. That happens
    // later in the frame, so the text is freed on the frame after.
    if (dialogEntryBlock()) dialogFreeInitialEntryText();

    if (d->type != DIALOG_ARCHITECT_SAVE) drawText(v, s_viewText, ww, wh, d->buttonAreaHeight, scale);

    // Height of the button row's centre. Check boxes take precedence over the time line, so a
    // timed dialog with boxes shows no countdown text. In a window 200 high at scale 1 the row
    // sits at 184, or at 164 above a time line.
    float rowY;
    if (d->checkBoxes) {
        checkRows(d, wx, wy, wz, ww, wh, scale);
        rowY = wy + wh - (kRowHeight * float(d->rowCount) + 19) * scale;
    } else if (d->timeLeft > 0 && !(d->flags & DLGFLAG_WAIT_LOCK)) {
        // Measured with a fixed two-digit value so that the line does not shift as it counts.
        const float widthAt = uiTextWidth(kUiFontDefault, scale, localizedPrintf("TimeRemaining", 55));
        uiTextPrint(kUiFontDefault, wx + ww / 2 - widthAt / 2, wy + wh - 13 * scale, wz + 3, scale, scale, 0,
                    kDimText, kDimText, localizedPrintf("TimeRemaining", int(d->timeLeft)));
        rowY = wy + wh - 36 * scale;
    } else {
        rowY = wy + wh - 16 * scale;
    }
    // Deleted by a check box's callback: nothing more to draw.
    if (std::find(dialogQueueList().begin(), dialogQueueList().end(), d) == dialogQueueList().end())
        return mouseOverWindow(nullptr);

    const bool architect = d->flags & DLGFLAG_ARCHITECT;
    const float bz = wz + 5;
    const float sw = stdWidth(d, scale);
    char seconds[16];
    // Rounds up to whole seconds, so 4.3 shows 5 and the last part of the wait shows 1 and not 0.
    std::snprintf(seconds, sizeof seconds, "%d", int(d->timeLeft) + 1);
    // The switch only notes the answer; it is carried out after it, when d is no longer needed. A
    // click with no callback chosen still answers the dialog.
    DialogCallback chosen = nullptr;
    bool clicked = false;
    auto at = [&](float fraction) { return wx + ww * fraction; };
    const float w = std::max(labelWidth(d->label1, architect, scale), labelWidth(d->label2, architect, scale));
    switch (d->type) {
        case DIALOG_YES_NO:
        case DIALOG_ACCEPT_CANCEL: {
            const bool yesNo = d->type == DIALOG_YES_NO;
            const char* first = yesNo ? "YesString" : (d->label1 ? d->label1 : "AcceptString");
            const char* second = yesNo ? "NoString" : (d->label2 ? d->label2 : "CancelString");
            // The buttons are tried in turn, so at most one answer is taken per frame.
            if (button(d, first, true, at(1.0f / 3), rowY, bz, sw, scale, locked)) {
                playSound("N_Select");
                chosen = d->onButton1;
                clicked = true;
            } else if (button(d, second, true, at(2.0f / 3), rowY, bz, sw, scale, locked)) {
                playSound("N_Deselect");
                chosen = d->onButton2;
                clicked = true;
            }
            break;
        }
        case DIALOG_OK: {
            const float okW = (architect ? kArchitectOkWidth : kOkWidth) * scale;
            if (locked ? button(d, seconds, false, at(0.5f), rowY, bz, okW, scale, true)
                       : button(d, "OkString", true, at(0.5f), rowY, bz, okW, scale, false)) {
                chosen = d->onButton1;
                clicked = true;
            }
            break;
        }
        case DIALOG_ONE_BUTTON: {
            const char* label = locked ? seconds : (d->label1 ? translate(d->label1) : "");
            // The width is measured from the text actually shown, so the button changes size when
            // the countdown gives way to the label.
            const float one = uiTextWidth(kUiFontDefault, scale, label) + 10 * scale;
            if (button(d, label, false, at(0.5f), rowY, bz, one, scale, locked, true, 0xff0000ffu)) {
                chosen = d->onButton1;
                clicked = true;
            }
            break;
        }
        case DIALOG_TWO_BUTTONS:
        case DIALOG_TWO_BUTTONS_CANCEL: {
            // The two choices move up by 30 units to leave the normal row to the cancel button.
            const float y = d->type == DIALOG_TWO_BUTTONS_CANCEL ? rowY - 30 * scale : rowY;
            if (button(d, d->label1, true, at(0.25f), y, bz, w, scale, locked)) {
                chosen = d->onButton1;
                clicked = true;
            } else if (button(d, d->label2, true, at(0.75f), y, bz, w, scale, locked)) {
                chosen = d->onButton2;
                clicked = true;
            } else if (d->type == DIALOG_TWO_BUTTONS_CANCEL &&
                       button(d, "CancelString", true, at(0.5f), rowY, bz, sw, scale, locked)) {
                // Cancel leaves chosen null: the dialog is answered, but neither button's callback
                // is picked.
                clicked = true;
            }
            break;
        }
        case DIALOG_THREE_BUTTONS: {
            if (button(d, d->label1, true, at(0.25f), rowY, bz, w, scale, locked)) {
                chosen = d->onButton1;
                clicked = true;
            } else if (button(d, d->label2, true, at(0.5f), rowY, bz, w, scale, locked)) {
                chosen = d->onButton2;
                clicked = true;
            } else if (button(d, d->label3, true, at(0.75f), rowY, bz, sw, scale, locked)) {
                chosen = d->onButton3;
                clicked = true;
            }
            break;
        }
        case DIALOG_TEXT_ENTRY:
        case DIALOG_NAME_ENTRY:
        case DIALOG_NAME_PROMPT: {
            entryField(d, wx, wz, ww, rowY, scale);
            // The name prompt offers only an accept button, so it has no way to back out.
            if (d->type == DIALOG_NAME_PROMPT) {
                const float accept = (architect ? kArchitectAcceptWidth : kStdButtonWidth) * scale;
                if (button(d, "AcceptString", true, at(0.5f), rowY, bz, accept, scale, locked)) {
                    chosen = d->onButton1;
                    clicked = true;
                }
            } else if (button(d, "OkString", true, at(1.0f / 3), rowY, bz, sw, scale, false)) {
                chosen = d->onButton1;
                clicked = true;
            } else if (button(d, "CancelString", true, at(2.0f / 3), rowY, bz, sw, scale, false)) {
                chosen = d->onButton2;
                clicked = true;
            }
            break;
        }
        case DIALOG_CANCEL:
            if (button(d, "CancelString", true, at(0.5f), rowY, bz, sw, scale, locked, true)) {
                chosen = d->onButton1;
                clicked = true;
            }
            break;
        case DIALOG_ARCHITECT_SAVE: {
            // For this type data is not a pointer but the number of entries, cast to pointer size;
            // it must not be dereferenced.
            const int entries = int(reinterpret_cast<intptr_t>(d->data));
            bool done = uiHookCall<&DialogHooks::saveMenuColumn>(dialogHooks(), wx, wy + 10 * scale, bz, scale, ww, entries) != 0;
            if (!done)
                done = drawGenericButton(0, translate("CancelString"), nullptr, nullptr, wx + ww / 2 - sw / 2,
                                         wy + wh - 30 * scale - kStdButtonHeight * scale / 2, bz, sw, scale, 0) == 1;
            if (done) {
                // The editor's own actions ran; its dialog goes, found by its tag.
                mouseClearEvents();
                dialogRemove(nullptr, &dialogArchitectTag, nullptr);
                uiMouseCaptured = 1;
                return 1;
            }
            break;
        }
        default: break;
    }
    if (clicked) {
        answer(d, chosen);
        // Returns without looking at d again, since the answer may have removed it.
        return 1;
    }
    return mouseOverWindow(d);
}
