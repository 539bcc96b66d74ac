// Keyboard focus.
#include "widgets/uifocus.h"

namespace {

UiFocusRecord s_focus = {};

}  // namespace

int uiTakeFocus(void* widget, uint8_t flag, UiFocusLossFn lossCallback, const char* file, const char* function,
                int line) {
    // Taking the focus again only updates the flag. The callback is not run, or the holder would
    // be told it had lost the focus to itself.
    if (widget && widget == s_focus.holder) {
        s_focus.flag = flag;
        return 1;
    }
    // The callback runs while the old record is still in place, so a refusal leaves the focus
    // unchanged.
    if (s_focus.lossCallback && !s_focus.lossCallback(s_focus.holder, widget)) return 0;
    s_focus = {widget, flag, lossCallback, file, function, line};
    return 1;
}

// Goes through the holder's callback and may be refused.
int uiClearFocus(const char* file, const char* function, int line) {
    return uiTakeFocus(nullptr, 0, nullptr, file, function, line);
}

void uiReleaseFocus() {
    if (s_focus.lossCallback) s_focus.lossCallback(s_focus.holder, nullptr);
    s_focus = {};
}

void uiDropFocus() {
    if (s_focus.holder) uiReleaseFocus();
}

int uiGiveUpFocus(const char* file, const char* function, int line) {
    // With no holder it succeeds without recording the caller.
    if (!s_focus.holder) return 1;
    if (s_focus.lossCallback && !s_focus.lossCallback(s_focus.holder, nullptr)) return 0;
    s_focus = {nullptr, 0, nullptr, file, function, line};
    return 1;
}

bool uiHasFocus(const void* widget) { return widget && s_focus.holder == widget; }
bool uiFocusIsFree() { return s_focus.holder == nullptr; }
uint8_t uiFocusFlag() { return s_focus.holder ? s_focus.flag : 0; }
int uiFocusRefuse(void*, void*) { return 0; }
const UiFocusRecord& uiFocusRecord() { return s_focus; }
