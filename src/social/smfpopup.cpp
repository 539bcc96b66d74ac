// The rich-text pop-up's queue and its two presentations.
#include "social/smfpopup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "font/smf.h"
#include "font/smfselect.h"
#include "social/socialplace.h"
#include "system/log.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// Queues texts and shows the front one until it is dismissed, as a tabbed window or as a dialog. A
// text stays at the front while on screen; smfPopupDone removes it and shows the next, whether the
// dialog's callback or the window's OK led there. Queue and sections live in one state and the
// drawing objects in another, joined by a generation number: when the two numbers differ,
// smfPopupWindow rebuilds its tabs and text view.
constexpr const char* kOpen = "<tab name=";
constexpr const char* kClose = "</tab>";

struct PopupState {
    std::vector<std::string> queue;
    std::vector<SmfPopupSection> sections;
    int selected = 0;
    int generation = 0;  // counts replacements of the sections
};
PopupState g;

// What the window draws with: the tab control (one tab a section) and the text view.
struct PopupView {
    UITabControl* tabs = nullptr;
    SMFBlock* text = nullptr;
    int generation = -1;
    int shownTab = -1;
    float width = 0;
};
PopupView g_view;

// The tab's data is its index plus one, so the first tab carries 1 and not a null pointer. A null
// would come out as -1, which smfPopupSelectTab ignores.
void pickTab(void* data) { smfPopupSelectTab(int(reinterpret_cast<intptr_t>(data)) - 1); }

void dialogDone(void*) { smfPopupDone(); }

}  // namespace

bool smfPopupIsTabbed(const char* text) {
    return text && std::strstr(text, kOpen) && std::strchr(text, '>') && std::strstr(text, kClose);
}

// Text outside the tags is dropped, and an unfinished section ends the search but keeps those
// before it. In "<tab name=News>Hi</tab>" the name starts at 10 and '>' is at 14; the closing tag
// at 17 gives 17 - 14 - 1 = 2 characters, "Hi", and the search goes on from 23.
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
    // The text on screen is still in the queue, so a repeat of it is refused too. Testing this
    // before the limit keeps repeats from being logged as dropped.
    if (std::find(g.queue.begin(), g.queue.end(), t) != g.queue.end()) return false;
    if (int(g.queue.size()) >= kSmfPopupQueueMax) {
        logPrintf(0, 0, 0, "Pop-up queue full (%d texts): one dropped\n", kSmfPopupQueueMax);
        return false;
    }
    g.queue.push_back(t);
    // Only the first text is shown at once; later ones wait for smfPopupDone.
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
            // Tells smfPopupWindow that its tabs and text view belong to an earlier text.
            ++g.generation;
        }
        return;
    }
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, &dialogDone, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0,
              0, nullptr);
}

void smfPopupDone() {
    // A late answer may arrive after smfPopupClear has emptied the queue.
    if (g.queue.empty()) return;
    g.queue.erase(g.queue.begin());
    if (!g.queue.empty()) smfPopupShowNext();
}

void smfPopupOk() {
    // Closing comes first because smfPopupDone may open the same window for the next tabbed text,
    // which closing afterwards would hide.
    windowSetMode(kSmfPopupWindow, kWdwClosed);
    smfPopupDone();
}

void smfPopupClear() {
    windowSetMode(kSmfPopupWindow, kWdwClosed);
    // The number must keep rising through a clear. If a view built at 1 met a count restarted from
    // 0, the next text would be 1 again and the old tabs would stay; this way it becomes 3.
    const int generation = g.generation + 1;
    g = PopupState{};
    g.generation = generation;
}

int smfPopupWindow() {
    if (g.queue.empty()) return 0;
    // A plain text waits in its dialog; only a tabbed one lives in this window.
    if (!windowIsOpen(kSmfPopupWindow) && smfPopupIsTabbed(g.queue.front().c_str())) smfPopupShowNext();
    SocialPlacement p;
    if (!socialWindowPlaced(kSmfPopupWindow, &p)) return 0;
    const float x = p.x, y = p.y, z = p.z, width = p.width, height = p.height, scale = p.scale;
    const uint32_t colour = p.colour, back = p.back;
    drawFramePlain(back, colour, 1, 10, x, y, z, width, height, scale);
    // The tab control is made once and refilled, while the text view is replaced. Setting shownTab
    // to -1 makes the code below load the text even if the same tab number is selected.
    if (g_view.generation != g.generation) {
        if (!g_view.tabs) g_view.tabs = uiTabControlCreate(nullptr, 0, &pickTab, nullptr, nullptr, nullptr, 0);
        uiTabControlClear(g_view.tabs);
        for (size_t i = 0; i < g.sections.size(); ++i)
            uiTabControlAdd(g_view.tabs, g.sections[i].name.c_str(), reinterpret_cast<void*>(intptr_t(i) + 1));
        // A new text view for the new text; the servers' links in it stay inert.
        if (g_view.text) smfblock_Destroy(g_view.text);
        g_view.text = smfblock_Create();
        smf_SetTrustedCommands(g_view.text, false);
        g_view.generation = g.generation;
        g_view.shownTab = -1;
    }
    // g.selected is what decides the tab; the control is brought into line with it before each
    // draw.
    if (g_view.tabs && g.selected < uiTabControlCount(g_view.tabs)) g_view.tabs->current = g.selected;
    constexpr float kTabHeight = 20;
    if (g_view.tabs)
        drawTabControl(g_view.tabs, x + 6 * scale, y + 4 * scale, z + 2, width - 12 * scale, kTabHeight * scale, scale,
                       back, colour, 0);
    if (g_view.text && g.selected >= 0 && size_t(g.selected) < g.sections.size()) {
        // Text is handed over only when the tab changes, so textChanged is not raised on each
        // frame.
        if (g_view.shownTab != g.selected) {
            g_view.text->text = g.sections[size_t(g.selected)].content;
            g_view.text->textChanged = true;
            g_view.shownTab = g.selected;
        }
        const float top = y + (kTabHeight + 8) * scale;
        // Leaves 45 units at the bottom for the OK button. At scale 1 a window 300 high gives 300
        // - 45 - 28 = 227.
        const float viewHeight = height - 45 * scale - (top - y);
        const bool relayout = g_view.width != width;
        g_view.width = width;
        if (viewHeight > 0)
            smf_Display(g_view.text, x + 8 * scale, top, z + 2, width - 16 * scale, viewHeight, false, relayout,
                        &smfDefaultAttribs, nullptr);
    }
    if (drawGenericButton(0, "OkString", nullptr, nullptr, x + width / 2, y + height - 20 * scale, z + 3, 80 * scale,
                          scale, 0))
        smfPopupOk();
    return 0;
}

const char* smfPopupShownText() { return g_view.text ? g_view.text->text.c_str() : ""; }
const UITabControl* smfPopupTabs() { return g_view.tabs; }

void smfPopupDrawResetForTests() {
    uiTabControlDestroy(g_view.tabs);
    if (g_view.text) smfblock_Destroy(g_view.text);
    // The fresh view's generation of -1 matches no state, so the next draw builds everything
    // again.
    g_view = PopupView{};
}

const std::vector<std::string>& smfPopupQueued() { return g.queue; }
const std::vector<SmfPopupSection>& smfPopupShownSections() { return g.sections; }
int smfPopupSelectedTab() { return g.selected; }
void smfPopupSelectTab(int tab) {
    // A tab out of range leaves the current choice as it was.
    if (tab >= 0 && tab < int(g.sections.size())) g.selected = tab;
}
