// Modal alerts, questions, error boxes and dialogs of the client, with their console fallbacks.
#include "app/winmsg.h"

#include "app/input.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/estring.h"
#include "core/stringutil.h"
#include "platform/media/desktopdialog.h"
#include "platform/media/dialogbox.h"
#include "platform/media/msgbox.h"
#include "system/dialogsize.h"
#include "system/error.h"
#include "system/errordialog.h"
#include "system/osutil.h"
#include "system/sysinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

PlatBoxIcon boxIcon(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::Information: return PlatBoxIcon::Information;
    case DialogIcon::Warning:
    case DialogIcon::Question: return PlatBoxIcon::Warning;
    case DialogIcon::Error: return PlatBoxIcon::Error;
    case DialogIcon::None: break;
    }
    return PlatBoxIcon::None;
}

constexpr int kDesktopBoxColumns = 80;

// A desktop box has one text: the responsible line stands above the message.
bool showDesktopBox(const DialogBoxRequest* request, int* pressed) {
    std::string text;
    if (request->headline && *request->headline) {
        text = request->headline;
        text += "\n\n";
    }
    if (request->text) text += request->text;
    // The desktop's box grows with its longest line and never wraps: a long message would be
    // wider than the screen, both its ends cut.
    text = dialogWrapLines(text.c_str(), kDesktopBoxColumns);
    std::vector<PlatBoxButton> buttons;
    for (int i = 0; i < request->buttonCount; ++i) {
        const DialogButton& b = request->buttons[i];
        buttons.push_back({b.id, b.text, b.returnKey, b.escapeKey});
    }
    return platDialogBox(request->caption, text.c_str(), boxIcon(request->icon), buttons.data(),
                         int(buttons.size()), pressed);
}

const DialogPresenter kDesktopPresenter = {&showDesktopBox, &platClipboardSetText};

}  // namespace

// Pasting needs a text the desktop hands over, which the media layer does not read: paste
// answers null.
const ClipboardHooks kDesktopClipboard = {platClipboardSetText, platClipboardGetText, platClipboardFreeText};

void winMsgInstallDialogs() {
    dialogSetPresenter(&kDesktopPresenter);
    setClipboardHooks(&kDesktopClipboard);
}

namespace {

constexpr int kIdYes = 6;   // the ids a desktop box answers with, numbered as the system's own
constexpr int kIdNo = 7;
constexpr const char* kTextEntryTitle = "Enter Text";

bool onRenderThread() { return svcRenderQueue().onRenderThread(); }

char* copyText(const char* text) { return text ? strdup(text) : nullptr; }

// The render thread never waits on a box: the main thread shows the record and frees it.
void postToMainThread(int type, const char* owner, const char* text, const char* title, const char* source) {
    auto* record = static_cast<RenderMessage*>(std::calloc(1, sizeof(RenderMessage)));
    if (!record) return;
    record->owner = copyText(owner);
    record->text = copyText(text);
    record->title = copyText(title);
    record->source = copyText(source);
    svcRenderQueue().postToMainThread(type, record);
}

// Keys let go while a box had the focus would otherwise stay down.
void clearInput() { inpClear(); }

void consoleLine(const char* name, const char* text) {
    std::printf("%s: %s\n", name, text ? text : "");
    std::fflush(stdout);
}

bool popupsOff() { return g_noPopup || isNoGuiMode(); }

// A box through the installed presenter; false when none could be shown.
bool showBox(const char* caption, const char* text, DialogIcon icon, const DialogButton* buttons, int count,
             int* pressed) {
    DialogBoxRequest request{};
    request.caption = caption;
    request.text = text ? text : "";
    request.icon = icon;
    request.buttons = buttons;
    request.buttonCount = count;
    *pressed = -1;
    return dialogShowBox(&request, pressed);
}

constexpr DialogButton kOkCancel[] = {{kDialogIdOk, "OK", true, false}, {kDialogIdCancel, "Cancel", false, true}};
constexpr DialogButton kYesNo[] = {{kIdYes, "Yes", true, false}, {kIdNo, "No", false, true}};
constexpr DialogButton kOk[] = {{kDialogIdOk, "OK", true, true}};

// A question answers 1 only for its first button; without a box it prints and answers 0.
int ask(const char* name, const char* text, DialogIcon icon, const DialogButton (&buttons)[2]) {
    int pressed = -1;
    bool shown = !isNoGuiMode() && showBox(kPromptCaption, text, icon, buttons, 2, &pressed);
    if (!shown) consoleLine(name, text);
    clearInput();
    return shown && pressed == buttons[0].id ? 1 : 0;
}

// The text as the dialog's 256-unit UTF-16 halves hold it: at most 255 units, never ending
// in half a surrogate pair.
std::string cutToUnits(const char* text, int maxUnits) {
    if (!text) return {};
    int units = utf8ToWide(0, text, nullptr);
    if (units <= maxUnits) return text;
    std::vector<char16_t> wide(std::size_t(units) + 1);
    utf8ToWide(units + 1, text, wide.data());
    int cut = maxUnits;
    if (wide[std::size_t(cut) - 1] >= 0xD800 && wide[std::size_t(cut) - 1] <= 0xDBFF) --cut;
    wide[std::size_t(cut)] = 0;
    std::string out(std::size_t(cut) * 3 + 1, '\0');
    int bytes = wideToUtf8(int(out.size()), wide.data(), out.data());
    out.resize(std::size_t(bytes));
    return out;
}

// Copies at most size - 1 bytes, never half a character.
void copyWholeChars(char* out, std::size_t size, const std::string& text) {
    if (!size) return;
    std::size_t n = 0;
    while (n < text.size()) {
        std::size_t next = n + std::size_t(utf8CharLength(text.c_str() + n));
        if (next > text.size() || next > size - 1) break;
        n = next;
    }
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

void winMsgAlert(const char* text) {
    if (!text) text = "";
    if (onRenderThread()) {
        postToMainThread(kRenderMsgAlert, nullptr, text, kAlertCaption, nullptr);
        return;
    }
    if (popupsOff()) {
        consoleLine("winMsgAlert", text);
        return;
    }
    // The console line comes first: a box may never be seen on a headless machine, which
    // then has this line alone.
    std::fputs(text, stderr);
    std::fflush(stderr);
    if (platDisplayAvailable()) {
        msgAlert(text);
        clearInput();
    }
}

void winErrorPrint(const char* owner, const char* text, const char* title, const char* source) {
    if (!text) text = "";
    if (onRenderThread()) {
        postToMainThread(kRenderMsgError, owner, text, title, source);
        return;
    }
    if (popupsOff() || svcShell().imageServerRunning() || dialogShiftHeld()) {
        std::printf("ERROR: %s\n", text);
        std::fflush(stdout);
        return;
    }
    errorDialog(title, text, source, false);
    clearInput();
}

int winMsgOkCancel(const char* text) { return ask("winMsgOkCancel", text, DialogIcon::None, kOkCancel); }

int winMsgYesNo(const char* text) { return ask("winMsgYesNo", text, DialogIcon::Question, kYesNo); }

void winMsgError(const char* text) {
    int pressed = -1;
    if (isNoGuiMode() || !showBox(kPromptCaption, text, DialogIcon::Error, kOk, 1, &pressed)) {
        consoleLine("winMsgError", text);
        return;
    }
    clearInput();
}

bool winMsgCrashPrompt(const char* caption, const char* text, bool yesNo) {
    int pressed = -1;
    bool shown = !isNoGuiMode() && (yesNo ? showBox(caption, text, DialogIcon::Warning, kYesNo, 2, &pressed)
                                          : showBox(caption, text, DialogIcon::Warning, kOk, 1, &pressed));
    if (!shown) consoleLine(caption, text);
    clearInput();
    return shown && yesNo && pressed == kIdYes;
}

void winMsgShowPosted(int type, RenderMessage* record) {
    if (!record) return;
    if (type == kRenderMsgAlert) winMsgAlert(record->text);
    else if (type == kRenderMsgError) winErrorPrint(record->owner, record->text, record->title, record->source);
    std::free(record->owner);
    std::free(record->text);
    std::free(record->title);
    std::free(record->source);
    std::free(record);
}

bool winEnterTextDialog(const char* prompt, char* value, std::size_t size) {
    std::string answer;
    PlatDialogResult result =
        platTextEntryDialog(kTextEntryTitle, cutToUnits(prompt, kTextEntryUnits - 1).c_str(),
                            cutToUnits(value, kTextEntryUnits - 1).c_str(), &answer);
    clearInput();
    if (result != PlatDialogResult::Ok) return false;
    std::string kept = cutToUnits(answer.c_str(), kTextEntryUnits - 1);
    if (kept.size() >= std::size_t(kTextEntryResultBytes)) kept.resize(kTextEntryResultBytes - 1);
    if (value) copyWholeChars(value, size, kept);
    return true;
}

bool winEditValueDialog(char** value) {
    std::string answer;
    PlatDialogResult result = platTextEntryDialog(kTextEntryTitle, kEditValuePrompt,
                                                  value && *value ? *value : "", &answer);
    clearInput();
    if (result != PlatDialogResult::Ok) return false;
    if (value) estrCopyCString(value, answer.c_str());
    return true;
}

char* winFileDialog(char* path, const char* filter, bool save) {
    // "name\0patterns\0" pairs up to an empty name.
    std::vector<PlatFileFilter> filters;
    for (const char* p = filter; p && *p;) {
        const char* patterns = p + std::strlen(p) + 1;
        filters.push_back({p, patterns});
        if (!*patterns) break;
        p = patterns + std::strlen(patterns) + 1;
    }
    std::string answer;
    PlatDialogResult result = platFileDialog(path, filters.data(), int(filters.size()), save, &answer);
    clearInput();
    if (result != PlatDialogResult::Ok || !path) return nullptr;
    copyWholeChars(path, kFileDialogPathMax + 1, answer);
    return path;
}

const char* winChooseFolderDialog() {
    static char s_folder[kFolderPathMax];
    std::string answer;
    if (platFolderDialog(kChooseFolderTitle, &answer) != PlatDialogResult::Ok) return nullptr;
    copyWholeChars(s_folder, sizeof s_folder, answer);
    return s_folder;
}
