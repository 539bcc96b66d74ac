// The chat tab options window.
#include "social/chattaboptswnd.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "protocol/chatclient.h"
#include "social/chatcmds.h"
#include "social/chatmodel.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uidialog.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

namespace {

// Phase of the pulsing hint. It starts at a quarter turn, the peak of the sine, so the hint first
// appears at its brightest.
float g_hintPhase = std::numbers::pi_v<float> / 2;

// No client state counts as not connected.
bool linked() {
    const ChatClientState* s = chatClientState();
    return s && s->connected;
}

std::string entryName(const ChatTabOptionEntry* e) {
    if (e->kind == kChatTabOptionSystem) return e->row ? localizedPrintf(e->row->key) : "";
    return e->channel ? e->channel->name : "";
}

void setName(const std::string& name) {
    if (UIEdit* box = chatTabOptionsNameBox()) uiEditSetUTF8Text(box, name.c_str());
}

std::string currentName() {
    UIEdit* box = chatTabOptionsNameBox();
    std::string out;
    if (box) uiEditGetUTF8Text(box, &out);
    return out;
}

void clearHighlights() {
    for (ChatTabOptionEntry* e : chatTabOptionsEntries()) e->windowFlag = false;
}

// Marks the first entry of one list and leaves other marks alone, so callers deal with the old
// highlights first.
void highlightFirst(bool shown) {
    for (ChatTabOptionEntry* e : chatTabOptionsEntries())
        if (e->shown == shown) {
            e->windowFlag = true;
            return;
        }
}

// The data pointer carries the choice made when the dialog was queued: non-null creates, null
// joins.
void channelDialogOk(void* data) {
    const char* text = dialogGetEntryText();
    chatOptionsChannelNamed(text, data != nullptr);
}

}  // namespace

// "A_  b", with two blanks, becomes "A b": the underscore goes and the second blank is dropped.
// One leading or trailing blank stays, which matters because the field is cleaned every frame and
// a blank typed between two words is at first a trailing one.
std::string chatOptionsCleanName(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The test for c < 128 comes before isalnum, so bytes of multi-byte characters are dropped
        // whatever the locale says.
        const bool keep = c == ' ' || c == '\'' || c == '-' || c == '.' || c == '?' || (c < 128 && std::isalnum(c));
        if (!keep || (c == ' ' && !out.empty() && out.back() == ' ')) continue;
        out += char(c);
    }
    if (out.find_first_not_of(' ') == std::string::npos) out.clear();
    return out;
}

void chatOptionsMoveHighlighted(bool fromShown) {
    bool becameShown = false;
    for (ChatTabOptionEntry* e : chatTabOptionsEntries()) {
        if (!e->windowFlag || e->shown != fromShown) continue;
        e->shown = !fromShown;
        becameShown = becameShown || e->shown;
        // Hiding the default leaves the tab without one until all moves are done.
        if (!e->shown && (e->isDefault || chatTabOptionsDefault() == e)) {
            chatTabOptionsSetDefault(nullptr);
            for (ChatTabOptionEntry* d : chatTabOptionsEntries()) d->isDefault = false;
        }
    }
    clearHighlights();
    // Chosen only after the loop, so an entry that is itself about to be hidden cannot become the
    // default.
    if (!chatTabOptionsDefault()) chatTabOptionsAutoDefault();
    // A name is suggested only into an empty field; what the user typed is not replaced.
    if (becameShown && currentName().empty()) chatOptionsNameFromFirst();
}

// Ends with the first entry still available highlighted, so pressing the button again adds the
// next one.
void chatOptionsAddHighlighted() {
    for (ChatTabOptionEntry* e : chatTabOptionsEntries())
        if (e->windowFlag && !e->shown) {
            e->shown = true;
            e->windowFlag = false;
        }
    if (!chatTabOptionsDefault()) chatTabOptionsAutoDefault();
    if (currentName().empty()) chatOptionsNameFromFirst();
    highlightFirst(false);
}

// Highlighting the first remaining shown entry keeps the shared button on "RemoveChannelFromTab"
// until that list is empty.
void chatOptionsRemoveHighlighted() {
    chatOptionsMoveHighlighted(true);
    highlightFirst(true);
}

void chatOptionsNameFromFirst() {
    for (const ChatTabOptionEntry* e : chatTabOptionsEntries())
        if (e->shown) {
            // Translated labels are cleaned too, so characters outside the allowed set are lost
            // from the suggestion.
            setName(chatOptionsCleanName(entryName(e).c_str()));
            return;
        }
}

bool chatOptionsRestoreChannel(const char* name) {
    for (ChatChannel* c : chatTabOptionsLeaveList()) {
        if (!nocase::equal(c->name.c_str(), name ? name : "")) continue;
        // This erases from the list being walked, so the loop must not continue; the return below
        // ends it.
        chatTabOptionsSetLeave(c, false);
        chatTabOptionsAddChannelEntry(c);
        // A new entry takes its shown flag from the tab, which may not have the channel attached,
        // so the flag is set here.
        for (ChatTabOptionEntry* e : chatTabOptionsEntries())
            if (e->channel == c) e->shown = true;
        return true;
    }
    return false;
}

// Restoring is tried first because a channel on the leave list is still joined and needs no new
// request. Other names are asked for with "reserve", and the join proper follows when the edit is
// applied.
void chatOptionsChannelNamed(const char* name, bool create) {
    if (!name || !*name || chatOptionsRestoreChannel(name)) return;
    chatChannelJoinChecked(chatTabOptionsEditedTab(), name, create ? "create" : "join", "reserve");
}

// Handles the first highlighted user channel only. A reserved one is left at once; a joined one
// waits on the leave list, so cancelling keeps it.
void chatOptionsLeaveHighlighted() {
    for (ChatTabOptionEntry* e : chatTabOptionsEntries()) {
        if (!e->windowFlag || e->kind != kChatTabOptionUser || !e->channel) continue;
        ChatChannel* c = e->channel;
        if (c->reserved) {
            chatChannelLeave(c->name.c_str());
        } else {
            chatTabOptionsForgetChannel(c);  // also takes it off the leave list, so first
            chatTabOptionsSetLeave(c, true);
        }
        // Forgetting a channel removes its entry from the list being walked, so the loop ends
        // here.
        return;
    }
}

void chatOptionsOpenForWindow(int index) {
    ChatWindow* w = chatWindowByIndex(index);
    if (!w) return;
    UITabControl* pane = w->selectedPane ? w->bottom : w->top;
    // A target window marks a new tab for the model; this one already has its place.
    if (auto* tab = static_cast<ChatFilter*>(uiTabControlGetCurrentData(pane))) chatTabOptionsOpen(nullptr, tab);
}

// An empty name or one that another tab holds makes closing a cancel.
void chatOptionsCloseClicked() { chatTabOptionsClose(chatTabOptionsNameState() == 0); }

// ---- Drawing

namespace {

// The 1 cast to a pointer is only a non-null mark for channelDialogOk and is not dereferenced.
void queueChannelDialog(bool create) {
    dialogQueue(create ? "CreateChannelDialog" : "JoinChannelDialog", DIALOG_TEXT_ENTRY, 0, 0, "OkString",
                &channelDialogOk, "CancelString", nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 21,
                create ? reinterpret_cast<void*>(1) : nullptr);
}

// User channels turn grey while the chat link is down. A system row whose type has no colour row
// is drawn white.
uint32_t entryColour(const ChatTabOptionEntry* e) {
    if (e->kind == kChatTabOptionUser) return linked() && e->channel ? e->channel->colour : 0xa0a0a0ffu;
    const ChatTypeColors* row = e->row ? chatTypeColorRow(e->row->type) : nullptr;
    return row ? row->colour : 0xffffffffu;
}

// Draws one of the two lists and handles its clicks in the same pass. ry is the bottom edge of the
// current row.
void drawList(bool shown, float x, float y, float z, float width, float height, float scale) {
    drawFramePlain(0, 0xffffffffu, 1, 6, x, y, z, width, height, scale);
    const float row = 18 * scale;
    float ry = y + row;
    fontSet(&defaultFont);
    for (ChatTabOptionEntry* e : chatTabOptionsEntries()) {
        if (e->shown != shown) continue;
        // Rows that would cross the lower edge are neither drawn nor clickable. At scale 1 and
        // height 100, bottoms at 18 to 90 fit and 108 does not, so five rows show.
        if (ry > y + height) break;
        CBox box;
        BuildCBox(&box, x, ry - row, width, row);
        // Needs the highlight of an earlier click. The move changes which entries belong to this
        // list, so drawing stops and resumes with the next frame.
        if (mouseDoubleClickHit(&box) && e->windowFlag) {
            chatOptionsMoveHighlighted(shown);
            return;
        }
        if (mouseClickHit(&box, 0)) {
            clearHighlights();
            e->windowFlag = true;
        }
        if (e->windowFlag || mouseCollision(&box)) drawFramePlain(0, 0xffffff80u, 1, 4, x, ry - row, z + 1, width, row, scale);
        std::string text = entryName(e);
        if (shown && e->isDefault) text += localizedPrintf("DefaultParen");
        fontColor(entryColour(e), entryColour(e));
        printTextRaw(x + 4 * scale, ry - 4 * scale, z + 2, scale, scale, 0, text.c_str());
        ry += row;
    }
}

bool anyHighlighted(bool shown) {
    for (const ChatTabOptionEntry* e : chatTabOptionsEntries())
        if (e->windowFlag && e->shown == shown) return true;
    return false;
}

bool userHighlighted() {
    for (const ChatTabOptionEntry* e : chatTabOptionsEntries())
        if (e->windowFlag && e->kind == kChatTabOptionUser) return true;
    return false;
}

// A greyed button is still drawn, but a click on it does not count.
int button(const char* key, float x, float y, float z, float scale, bool enabled) {
    return drawGenericButton(0, key, nullptr, nullptr, x, y, z, 110 * scale, scale, enabled ? 0 : kGenericGrey) &&
           enabled;
}

}  // namespace

// Draws the window and acts on its input once per frame. The entries are rebuilt before the lists
// and buttons that read them, and the buttons that end the edit come last because closing frees
// the entries and the name box.
int chatOptionsWindow() {
    const int mode = windowGetMode(kChatOptionsWindowId);
    if (!chatTabOptionsEditedTab()) return 0;
    // A window closed by other means than its own buttons cancels the edit.
    if (mode != kWdwOpen && mode != kWdwGrowing) {
        chatTabOptionsClose(false);
        return 0;
    }
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kChatOptionsWindowId, &x, &y, &z, &width, &height, &scale, &colour, &back)) return 0;
    // Written this way round, the test also replaces a scale that is not a number.
    if (!(scale > 0)) scale = 1;
    drawFramePlain(back, colour, 1, 10, x, y, z, width, height, scale);

    // The name field, cleaned every frame; its hint pulses while it is empty.
    const std::string raw = currentName();
    const std::string clean = chatOptionsCleanName(raw.c_str());
    // Written back only when cleaning changed something.
    if (clean != raw) setName(clean);
    CBox nameBox;
    BuildCBox(&nameBox, x + 10 * scale, y + 10 * scale, width / 2, 20 * scale);
    if (mouseClickHit(&nameBox, 0)) {
        g_hintPhase = std::numbers::pi_v<float> / 2;
        if (UIEdit* box = chatTabOptionsNameBox()) UI_TAKE_FOCUS(box, 0, nullptr);
    }
    g_hintPhase += 0.08f * TIMESTEP;
    fontSet(&defaultFont);
    if (clean.empty()) {
        // The sine plus one runs from 0 to 2, so alpha runs from 0 to 240 and stays inside the low
        // byte.
        const uint32_t alpha = uint32_t((std::sin(g_hintPhase) + 1) * 120);
        fontColor(0xffffff00u | alpha, 0xffffff00u | alpha);
        printTextEx(nameBox.lx + 4 * scale, nameBox.hy - 4 * scale, z + 2, scale, scale, 0, "EnterTabNameHere");
    } else {
        fontColor(0xffffffffu, 0xffffffffu);
        printTextRaw(nameBox.lx + 4 * scale, nameBox.hy - 4 * scale, z + 2, scale, scale, 0, clean.c_str());
    }
    // Only the clash is spelled out; an empty name already shows the hint. Both grey the OK
    // button.
    if (chatTabOptionsNameState() == 2) {
        fontColor(0xff0000ffu, 0xff0000ffu);
        printTextEx(nameBox.hx + 8 * scale, nameBox.hy - 4 * scale, z + 2, scale, scale, 0, "ChatTabNameAlreadyInUse");
    }

    // Picks up channels joined or reserved since the last frame.
    chatTabOptionsBuildEntries();
    // At scale 1 and height 400 the lists run from 50 to 320, leaving room for the button rows at
    // 340 and 375.
    const float listY = y + 50 * scale, listH = height - 130 * scale, listW = width / 2 - 15 * scale;
    fontColor(0xffffffffu, 0xffffffffu);
    printTextEx(x + 10 * scale, listY - 4 * scale, z + 2, scale, scale, 0, "SelectedChannels");
    printTextEx(x + width / 2 + 5 * scale, listY - 4 * scale, z + 2, scale, scale, 0, "AvailableChannels");
    drawList(true, x + 10 * scale, listY, z + 1, listW, listH, scale);
    drawList(false, x + width / 2 + 5 * scale, listY, z + 1, listW, listH, scale);

    const float by = y + height - 60 * scale;
    const float mid = x + width / 2;
    // Add and remove share one place: a highlight among the shown entries makes it the remove
    // button.
    if (anyHighlighted(true)) {
        if (button("RemoveChannelFromTab", mid, by, z + 2, scale, true)) chatOptionsRemoveHighlighted();
    } else if (button("AddChannelToTab", mid, by, z + 2, scale, anyHighlighted(false))) {
        chatOptionsAddHighlighted();
    }
    if (button("SetDefaultChannel", x + 70 * scale, by, z + 2, scale, chatTabOptionsFirstDefaultCandidate() != nullptr))
        chatTabOptionsSetDefault(chatTabOptionsFirstDefaultCandidate());
    const float by2 = y + height - 25 * scale;
    if (linked()) {
        // Creating and joining both need a free channel place; leaving does not.
        const bool room = chatTabOptionsCanAddChannel();
        if (button("CreateChatChannelButton", x + 70 * scale, by2, z + 2, scale, room)) queueChannelDialog(true);
        if (button("JoinChatChannelButton", x + 190 * scale, by2, z + 2, scale, room)) queueChannelDialog(false);
        if (button("LeaveChatChannelButton", x + 310 * scale, by2, z + 2, scale, userHighlighted()))
            chatOptionsLeaveHighlighted();
    }
    if (button("OKString", x + width - 180 * scale, by2, z + 2, scale, chatTabOptionsNameState() == 0)) {
        chatTabOptionsClose(true);
        // The edit is gone after closing, so nothing below may draw from it.
        return 0;
    }
    if (button("CancelString", x + width - 65 * scale, by2, z + 2, scale, true)) chatTabOptionsClose(false);
    return 0;
}
