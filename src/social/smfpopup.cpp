// The rich-text pop-up's queue and its two presentations.
#include "social/smfpopup.h"

#include <algorithm>
#include <cstring>

#include "system/log.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

constexpr const char* kOpen = "<tab name=";
constexpr const char* kClose = "</tab>";

struct PopupState {
    std::vector<std::string> queue;
    std::vector<SmfPopupSection> sections;
    int selected = 0;
};
PopupState g;

void dialogDone(void*) { smfPopupDone(); }

}  // namespace

bool smfPopupIsTabbed(const char* text) {
    return text && std::strstr(text, kOpen) && std::strchr(text, '>') && std::strstr(text, kClose);
}

std::vector<SmfPopupSection> smfPopupSections(const char* text) {
    std::vector<SmfPopupSection> out;
    const std::string all = text ? text : "";
    size_t at = 0;
    while ((at = all.find(kOpen, at)) != std::string::npos) {
        const size_t nameStart = at + std::strlen(kOpen);
        const size_t nameEnd = all.find('>', nameStart);
        if (nameEnd == std::string::npos) break;
        const size_t end = all.find(kClose, nameEnd + 1);
        if (end == std::string::npos) break;
        out.push_back({all.substr(nameStart, nameEnd - nameStart), all.substr(nameEnd + 1, end - nameEnd - 1)});
        at = end + std::strlen(kClose);
    }
    return out;
}

bool smfPopupQueue(const char* text) {
    const std::string t = text ? text : "";
    if (std::find(g.queue.begin(), g.queue.end(), t) != g.queue.end()) return false;
    if (int(g.queue.size()) >= kSmfPopupQueueMax) {
        logPrintf(0, 0, 0, "Pop-up queue full (%d texts): one dropped\n", kSmfPopupQueueMax);
        return false;
    }
    g.queue.push_back(t);
    if (g.queue.size() == 1) smfPopupShowNext();
    return true;
}

void smfPopupShowNext() {
    if (g.queue.empty()) return;
    const char* text = g.queue.front().c_str();
    if (smfPopupIsTabbed(text)) {
        windowSetMode(kSmfPopupWindow, kWdwOpen);
        windowBringToFront(kSmfPopupWindow);
        std::vector<SmfPopupSection> sections = smfPopupSections(text);
        if (!sections.empty()) {
            g.sections = std::move(sections);
            g.selected = 0;
        }
        return;
    }
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, &dialogDone, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0,
              0, nullptr);
}

void smfPopupDone() {
    if (g.queue.empty()) return;
    g.queue.erase(g.queue.begin());
    if (!g.queue.empty()) smfPopupShowNext();
}

void smfPopupOk() {
    windowSetMode(kSmfPopupWindow, kWdwClosed);
    smfPopupDone();
}

void smfPopupClear() {
    windowSetMode(kSmfPopupWindow, kWdwClosed);
    g = PopupState{};
}

int smfPopupWindow() {
    if (g.queue.empty()) return 0;
    // A plain text waits in its dialog; only a tabbed one lives in this window.
    if (!windowIsOpen(kSmfPopupWindow) && smfPopupIsTabbed(g.queue.front().c_str())) smfPopupShowNext();
    return 0;
}

const std::vector<std::string>& smfPopupQueued() { return g.queue; }
const std::vector<SmfPopupSection>& smfPopupShownSections() { return g.sections; }
int smfPopupSelectedTab() { return g.selected; }
void smfPopupSelectTab(int tab) {
    if (tab >= 0 && tab < int(g.sections.size())) g.selected = tab;
}
