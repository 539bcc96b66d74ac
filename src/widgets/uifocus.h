// Keyboard focus: at most one widget reads the frame's keys. The holder may refuse to give it
// up through its loss callback; the last successful taker is kept for diagnostics.
#pragma once

#include <cstdint>

using UiFocusLossFn = int (*)(void* holder, void* successor);  // 0 refuses

struct UiFocusRecord {
    void* holder;
    uint8_t flag;
    UiFocusLossFn lossCallback;
    const char* file;
    const char* function;
    int line;
};

int uiTakeFocus(void* widget, uint8_t flag, UiFocusLossFn lossCallback, const char* file, const char* function,
                int line);
int uiClearFocus(const char* file, const char* function, int line);
void uiReleaseFocus();  // the callback is told and ignored; the record is cleared
void uiDropFocus();     // the same, only when a holder exists
bool uiHasFocus(const void* widget);
bool uiFocusIsFree();
uint8_t uiFocusFlag();
int uiFocusRefuse(void* holder, void* successor);
const UiFocusRecord& uiFocusRecord();
// As uiDropFocus, but the holder may refuse; on success the taker recorded is the caller.
int uiGiveUpFocus(const char* file, const char* function, int line);

#define UI_TAKE_FOCUS(widget, flag, callback) uiTakeFocus((widget), (flag), (callback), __FILE__, __func__, __LINE__)
