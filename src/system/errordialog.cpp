// The error dialog for developers and the alert box for players: modal boxes shown on the
// desktop through the presenter the application installs, and printed where there is none.
#include "system/errordialog.h"

#include "system/dialogsize.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The dialog template is laid out in dialog units of its font ("MS Shell Dlg", 8 point); at
// 96 dots an inch one unit is a quarter of the 6-pixel base width and an eighth of the
// 13-pixel base height.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

struct UnitRect {
    int x, y, width, height;
};
constexpr UnitRect kDialogUnits = {0, 0, 228, 150};
constexpr UnitRect kOkUnits = {156, 126, 61, 14};
constexpr UnitRect kCopyUnits = {10, 125, 73, 15};
constexpr UnitRect kMessageUnits = {10, 28, 207, 84};
constexpr UnitRect kResponsibleUnits = {10, 8, 207, 16};

// What a message needs: 12.5 pixels a line, 7 pixels a character of its longest word, and a
// margin of 6 pixels beyond the text.
constexpr double kLineHeight = 12.5;
constexpr int kCharWidth = 7;
constexpr int kTextMargin = 6;

constexpr int kDialogVerbosityQuiet = 2;   // verbose level at which the dialog stays shut

std::atomic<const DialogPresenter*> g_presenter{nullptr};
std::atomic<bool (*)()> g_shiftHeld{nullptr};

// Dialog units to pixels, rounded to the nearest as the system maps dialog rectangles.
int unitsToPixels(int units, int base, int divisor) {
    return (units * base + divisor / 2) / divisor;
}

DialogRect toPixels(const UnitRect& r) {
    return {unitsToPixels(r.x, kBaseUnitX, 4), unitsToPixels(r.y, kBaseUnitY, 8),
            unitsToPixels(r.width, kBaseUnitX, 4), unitsToPixels(r.height, kBaseUnitY, 8)};
}

int growth(double needed, int present, int most) {
    double extra = needed + kTextMargin - present;
    if (extra <= 0) return 0;
    return std::min(int(extra), most);
}

std::string cutText(const char* text, int max) {
    return std::string(text ? text : "", std::size_t(dialogTextFitLength(text, max)));
}

bool shiftHeld() {
    bool (*query)() = g_shiftHeld.load(std::memory_order_acquire);
    return query && query();
}

void flushBoth() {
    std::fflush(stdout);
    std::fflush(stderr);
}

[[noreturn]] void abortAfterFlush() {
    flushBoth();
    std::abort();
}

// Runs the dialog until OK (or the close box) ends it; the copy button keeps it open. False
// when no box could be shown.
bool runDialog(const char* caption, const char* message, const char* responsible, bool highlight) {
    std::string title = cutText(caption, kErrorDialogCaptionMax);
    std::string text = cutText(message, kErrorDialogMessageMax);
    ErrorDialogLayout layout = errorDialogLayout(text.c_str(), responsible != nullptr);
    const DialogButton buttons[] = {
        {kErrorDialogIdCopy, kErrorDialogCopyText, false, false},
        {kDialogIdOk, "OK", true, true},
    };
    DialogBoxRequest request = {title.c_str(), text.c_str(), responsible, highlight && responsible,
                                DialogIcon::Error, buttons, 2, &layout};
    const DialogPresenter* presenter = g_presenter.load(std::memory_order_acquire);
    for (;;) {
        int pressed = -1;
        if (!dialogShowBox(&request, &pressed)) return false;
        if (pressed != kErrorDialogIdCopy) return true;
        // The whole message goes to the clipboard, not the part the box had room for.
        if (presenter && presenter->copyToClipboard) presenter->copyToClipboard(message);
    }
}

bool plainBox(const char* caption, const char* message) {
    const DialogButton ok = {kDialogIdOk, "OK", true, true};
    DialogBoxRequest request = {caption, message, nullptr, false, DialogIcon::None, &ok, 1, nullptr};
    int pressed = -1;
    return dialogShowBox(&request, &pressed);
}

}  // namespace

ErrorDialogLayout errorDialogLayout(const char* message, bool hasResponsible) {
    ErrorDialogLayout layout = {};
    layout.dialog = toPixels(kDialogUnits);
    layout.okButton = toPixels(kOkUnits);
    layout.copyButton = toPixels(kCopyUnits);
    layout.message = toPixels(kMessageUnits);
    layout.responsible = toPixels(kResponsibleUnits);
    layout.responsibleShown = hasResponsible;
    if (!hasResponsible) {
        // The message grows upward into the place of the hidden line.
        int top = layout.responsible.y;
        layout.message.height += layout.message.y - top;
        layout.message.y = top;
    }

    int dh = growth(countLines(message) * kLineHeight, layout.message.height, kErrorDialogGrowHeightMax);
    int dw = growth(double(longestWordLen(message)) * kCharWidth, layout.message.width,
                    kErrorDialogGrowWidthMax);
    layout.extraWidth = dw;
    layout.extraHeight = dh;
    layout.message.width += dw;
    layout.message.height += dh;
    layout.responsible.width += dw;
    layout.dialog.width += dw;
    layout.dialog.height += dh;
    layout.dialog.x -= dw / 2;
    for (DialogRect* button : {&layout.okButton, &layout.copyButton}) {
        button->x += dw / 2;
        button->y += dh;
    }
    return layout;
}

void dialogSetPresenter(const DialogPresenter* presenter) {
    g_presenter.store(presenter, std::memory_order_release);
}

bool dialogShowBox(const DialogBoxRequest* request, int* pressed) {
    const DialogPresenter* presenter = g_presenter.load(std::memory_order_acquire);
    if (!presenter || !presenter->showBox || !request) return false;
    int id = -1;
    if (!presenter->showBox(request, &id)) return false;
    if (pressed) *pressed = id;
    return true;
}

void dialogSetShiftHeldHook(bool (*query)()) { g_shiftHeld.store(query, std::memory_order_release); }
bool dialogShiftHeld() { return shiftHeld(); }

void errorDialog(const char* caption, const char* message, const char* responsible, bool highlight) {
    if (isNoGuiMode()) {
        printfStderr("errorDialog: %s %s %s\n", caption, message, responsible);
        abortAfterFlush();
    }
    if (shiftHeld()) return;
    if (verboseGetLevel() == kDialogVerbosityQuiet) return;
    const char* title = caption ? caption : kErrorDialogDefaultCaption;
    const char* text = message ? message : "";
    bool shown = isTransgaming() ? plainBox(title, text) : runDialog(title, text, responsible, highlight);
    if (!shown) {
        printfStderr("errorDialog: %s %s %s\n", caption, message, responsible);
        flushBoth();
    }
}

void msgAlert(const char* message) {
    if (isNoGuiMode()) {
        printfStderr("msgAlert: %s\n", message);
        abortAfterFlush();
    }
    if (shiftHeld()) {
        consolePrintf("msgAlert: %s\n", message);
        return;
    }
    const char* text = message ? message : "";
    bool shown = isTransgaming() ? plainBox(kAlertPlainCaption, text)
                                 : runDialog(kErrorDialogDefaultCaption, text, nullptr, false);
    if (!shown) {
        printfStderr("msgAlert: %s\n", message);
        flushBoth();
    }
}
