// The amount prompt.
#include "widgets/uiamountprompt.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uislider.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs a single amount prompt whose state sits in s_prompt. amountPromptOpen records the caller's
// callbacks and range and opens the window; amountPromptWindow then draws it frame by frame. The
// field's text is the master value: a held slider writes into the field, the text is read back and
// clamped, and the slider position is computed from it again. OK or Enter closes the window first
// and then hands the amount to the callback, while a press outside closes it without a result. The
// edit field outlives a prompt and is reused by the next.
struct Prompt {
    void* owner = nullptr;
    AmountResultFn result = nullptr;
    AmountIconFn icon = nullptr;
    const char* label = "GenericAmountSliderText";
    float min = 1, max = 1;
    bool justOpened = false;
    bool large = false;
    // Slider position, from -1 at min to 1 at max.
    float value = -1;
    UIEdit* field = nullptr;
    bool holdInside = false;
};
Prompt s_prompt;

int limitFor(bool large) { return large ? 9999 : 99; }

void sendState() {
    if (screenInGamePixels()) windowSendState(kAmountPromptWindow);
}

// Leaves owner, callbacks and field in s_prompt. The mode change is what ends the prompt, since
// amountPromptWindow returns early unless the mode is open.
void close() {
    if (s_prompt.field && uiHasFocus(s_prompt.field)) uiReleaseFocus();
    windowSetMode(kAmountPromptWindow, kWdwShrinking);
    sendState();
}

void setFieldText(int amount) {
    char text[16];
    amountPromptFormat(amount, text, sizeof text);
    uiEditSetUTF8Text(s_prompt.field, text);
}

// Maps -1 .. 1 onto min .. max, cutting fractions off: with 1 .. 25, position 0 gives trunc(0.5 *
// 1 * 24) + 1 = 13.
int sliderAmount() {
    return int(std::trunc(0.5f * (s_prompt.value + 1) * (s_prompt.max - s_prompt.min))) + int(s_prompt.min);
}

bool enterPressed() {
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r))
        if (r->type == kInpTextKey && r->code == INP_RETURN) return true;
    return false;
}

// The digits of the field, commas and anything else skipped, as a number no larger than the
// field can show.
int fieldDigits() {
    const char* text = uiEditGetUTF8TextTemp(s_prompt.field);
    long long n = 0;
    // Capping after each digit keeps n, and the int returned, from overflowing however long the
    // text is.
    for (const char* p = text; p && *p; ++p)
        if (*p >= '0' && *p <= '9') n = std::min(n * 10 + (*p - '0'), 1000000000LL);
    return int(n);
}

}  // namespace

int amountPromptParse(const char* text, int min, int max) {
    std::string digits;
    for (const char* p = text; p && *p; ++p)
        if (*p != ',') digits.push_back(*p);
    const char* start = digits.c_str();
    char* end = nullptr;
    // strtoll leaves errno alone on success, so a stale ERANGE would be taken for an overflow
    // here.
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    if (end == start || *end != '\0') return max;  // not a number: the most there is
    if (errno == ERANGE) return v < 0 ? min : max;
    return int(std::max<long long>(min, std::min<long long>(v, max)));
}

void amountPromptFormat(int amount, char* out, int size) {
    // 1250 becomes "1,250", but 10000 stays "10000"; amountPromptParse reads both back.
    if (amount >= 1000 && amount <= 9999) std::snprintf(out, size_t(size), "%d,%03d", amount / 1000, amount % 1000);
    else std::snprintf(out, size_t(size), "%d", amount);
}

int amountPromptOpen(void* owner, AmountResultFn result, int max, AmountIconFn icon, int allowLarge) {
    // With nothing to choose, the callback runs before this returns and s_prompt is left
    // untouched, even if a prompt is open.
    if (max == 1) {
        if (result) result(1, owner);
        return 1;
    }
    s_prompt.owner = owner;
    s_prompt.result = result;
    s_prompt.icon = icon;
    // Keeps min <= max: a max of 25 gives 1 .. 25, a max of 0 gives 0 .. 1.
    s_prompt.min = max < 1 ? float(max) : 1.0f;
    s_prompt.max = max < 1 ? 1.0f : float(max);
    s_prompt.large = allowLarge && max > 99;
    s_prompt.justOpened = true;
    if (WindowState* w = windowState(kAmountPromptWindow); w && w->base.mode != kWdwOpen) {
        const bool wasClosed = w->base.mode == kWdwClosed;
        const float timer = w->animTime;
        windowSetMode(kAmountPromptWindow, kWdwOpen);
        // Turning round in mid-animation mirrors the timer: a window caught at 1.5 goes on from
        // 3.5.
        w->animTime = wasClosed ? 0 : kWdwAnimTime - timer;
        windowBringToFront(kAmountPromptWindow);
        sendState();
    }
    return 1;
}

int amountPromptWindow() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    const bool visible =
        windowGetDims(kAmountPromptWindow, &x, &y, &z, &wd, &ht, &sc, &colour, &back) != 0;
    if (!visible || windowGetMode(kAmountPromptWindow) != kWdwOpen) {
        if (s_prompt.field && uiHasFocus(s_prompt.field)) uiReleaseFocus();
        return 0;
    }
    Prompt& p = s_prompt;
    drawFrame(10, 3, x, y, z, wd, ht, sc, colour | 0xFFu, back | 0xFFu, kFrameModeNormal);
    uiTextPrint(kUiFontDefault, x + 15 * sc, y + 18 * sc, z, sc, sc, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf(p.label));

    // Slider.
    p.value = doSliderSimple(0, colour, x + 74 * sc, y + 95 * sc, z, 120, sc, sc, p.value,
                             reinterpret_cast<intptr_t>(&s_prompt));
    // sliderAmount cuts fractions off, so a position that rounding left a hair low would lose one.
    // With 1 .. 25 and 13 chosen, 0 becomes 0.01, and 12.12 still cuts to 12, plus 1.
    p.value += p.large ? 0.0001f : 0.01f;
    const bool held = mouseIsDown(kMouseButtonLeft) && !g_canLook;
    if (held && p.field) {
        const int amount = sliderAmount();
        if (amount >= 0 && amount < limitFor(p.large)) setFieldText(amount);
    }

    if (!p.field) {
        char text[16];
        amountPromptFormat(sliderAmount(), text, sizeof text);
        p.field = uiEditCreateWithFont(&defaultFont, text, p.large ? 6 : 3, 0xFFFFFFFFu, &uiEditNumberInput);
    }
    // Repeated per frame because the field may have been created for a prompt of the other size.
    uiEditSetLimit(p.field, kEditLimitBytes, p.large ? 6 : 3);

    if (p.justOpened) {
        uiEditTakeFocus(p.field);
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        // The offsets are those of the OK button below, which puts its top left corner at the
        // mouse.
        windowSetPos(kAmountPromptWindow, float(mx) - 110 * sc, float(my) - 71 * sc);
        p.justOpened = false;
    }

    // Field.
    const float fx = x + (p.large ? 74 : 90) * sc, fw = (p.large ? 56 : 40) * sc;
    CBox fieldBox{};
    BuildCBox(&fieldBox, fx, y + 31 * sc, fw, 25 * sc);
    drawFrameBoxStd(&fieldBox, back | 0xFFu, 2, z, colour | 0xFFu);
    uiEditSetBox(p.field, fx, y + 31 * sc, z + 1, fw, 25 * sc, 0);
    uiEditSetScale(p.field, sc);
    uiEditProcess(p.field);

    // Reading the field back: the slider follows it.
    const char* text = uiEditGetUTF8TextTemp(p.field);
    const int lo = int(p.min), hi = int(p.max);
    const int amount = amountPromptParse(text, lo, hi);
    char want[16];
    amountPromptFormat(amount, want, sizeof want);
    // Rewrites the text just when it differs from the clamped amount: with 1 .. 25, "40" turns
    // into "25", and so does an emptied field.
    if (std::string(text ? text : "") != want) {
        setFieldText(amount);
        uiEditNumberFormat(p.field);
    }
    // The equal case avoids dividing by zero; min and max are both 1 until a prompt has been
    // opened.
    p.value = hi != lo ? float(amount - lo) / float(hi - lo) * 2 - 1 : -1;

    if (p.icon) p.icon(p.owner, x + 10 * sc, y + 23 * sc, z, sc, 0xFFFFFFFFu);

    // A press outside the window that began outside closes without a result.
    CBox window{};
    BuildCBox(&window, x, y, wd, ht);
    if (held) {
        if (mouseCollision(&fieldBox)) {
            uiEditTakeFocus(p.field);
        } else if (mouseCollision(&window) || windowDragMode() != 0 || p.holdInside) {
            // Latched until the button comes up, so dragging the slider past the window's edge
            // doesn't close the prompt.
            p.holdInside = true;
        } else {
            close();
            return 0;
        }
    } else {
        p.holdInside = false;
    }

    const int clicked = drawStdButton(x + 110 * sc, y + 71 * sc, z, 40 * sc, 25 * sc, colour, "OkString", sc, 0);
    if (clicked == kStdButtonClicked || (uiHasFocus(p.field) && enterPressed())) {
        const int chosen = fieldDigits();
        // Copied, and called after close(), because the callback may open the next prompt: that
        // overwrites s_prompt, and a later close() would shrink the new window.
        AmountResultFn result = p.result;
        void* owner = p.owner;
        close();
        if (result) result(chosen, owner);
    }
    return 0;
}

UIEdit* amountPromptField() { return s_prompt.field; }

void amountPromptResetForTests() {
    if (s_prompt.field) {
        // Focus goes first, so that it isn't left on a destroyed field.
        if (uiHasFocus(s_prompt.field)) uiReleaseFocus();
        uiEditDestroy(s_prompt.field);
    }
    s_prompt = Prompt{};
}
