// Modal alerts and questions of the client, with their console fallbacks.
#include "app/winmsg.h"

#include "platform/media/dialogbox.h"
#include "platform/media/msgbox.h"
#include "system/error.h"
#include "system/errordialog.h"
#include "system/osutil.h"
#include "system/sysinfo.h"

#include <algorithm>
#include <cstdio>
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

// A desktop box has one text: the responsible line stands above the message.
bool showDesktopBox(const DialogBoxRequest* request, int* pressed) {
    std::string text;
    if (request->headline && *request->headline) {
        text = request->headline;
        text += "\n\n";
    }
    if (request->text) text += request->text;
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
const ClipboardHooks kDesktopClipboard = {platClipboardSetText, nullptr, nullptr};

void winMsgInstallDialogs() {
    dialogSetPresenter(&kDesktopPresenter);
    setClipboardHooks(&kDesktopClipboard);
}

namespace {

constexpr const char kAuthorStatus[] = "Last Author/Status:";
constexpr std::size_t kResponsibleMax = 199;
constexpr std::size_t kResponsibleNameMax = 14;

// The responsibility line of a data-file error: a short author name is named as responsible,
// a longer status stands as it is; empty without one.
std::string responsibleLine(const char* text) {
    const char* at = std::strstr(text, kAuthorStatus);
    if (!at) return {};
    at += sizeof kAuthorStatus - 1;
    std::string rest(at, std::min(std::strcspn(at, "\r\n"), kResponsibleMax));
    return rest.size() > kResponsibleNameMax ? rest : rest + " is Responsible";
}

// Every error is a console line; while its call site has not used up its pop-ups, it is also
// shown in a box on a desktop.
void clientError(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (!errorWantsPopup(text) || isNoGuiMode() || !platDisplayAvailable()) return;
    std::string responsible = responsibleLine(text);
    errorDialog("Error", text, responsible.empty() ? nullptr : responsible.c_str(), false);
}

// The fatal path ends the process with -1 once the box is closed.
void clientFatalError(const char* text) { errorDialog("Fatal Error", text, nullptr, false); }

}  // namespace

void winMsgInstallErrorHandlers() {
    errorSetCallback(&clientError);
    fatalErrorSetCallback(&clientFatalError);
}

void winMsgAlert(const char* text) {
    // The console line comes first: a box may never be seen on a headless machine, which
    // then has this line alone.
    std::fputs(text, stderr);
    std::fflush(stderr);
    if (platDisplayAvailable()) msgAlert(text);
}
