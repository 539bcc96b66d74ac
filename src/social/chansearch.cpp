// The channel search window.
#include "social/chansearch.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/input.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "font/smfutil.h"
#include "protocol/chatclient.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "social/chatcmds.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/petition.h"
#include "social/socialhooks.h"
#include "system/timing.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitooltip.h"

namespace {

constexpr int kPoolChunk = 32;
constexpr uint32_t kWhite = 0xffffffffu;
// Highest number tried for the numbered default channel messages; channelSearchDefaultList stops
// earlier at the first missing one.
constexpr int kDefaultKeys = 9;

// Created when the first line is needed and kept from then on, even across
// channelSearchResetForTests.
MemoryPool* g_pool = nullptr;

// State of the one search window. results owns the lines, while the list view holds the same
// pointers, so both have to be emptied together. replace marks that a request went out and the
// rows on show are to be dropped when the next row arrives. reselect carries the selected
// channel's name over that exchange, since the line itself is freed.
struct SearchState {
    std::vector<ChannelLine*> results;
    UIListView* view = nullptr;
    UIEdit* field = nullptr;
    std::string lastMode, lastText;
    bool haveLast = false;
    uint32_t lastRequest = 0;
    bool haveRequest = false;
    bool replace = false;
    std::string reselect;
    std::string dialogChannel;  // the channel a queued dialog acts on
    bool opened = false;
    ChannelLine* shownSelection = nullptr;  // to notice a changed selection
    int scroll = 0;
};
SearchState g;
// Kept outside SearchState, so resetting g does not touch it; null means the real timer.
uint32_t (*g_clock)() = nullptr;

uint32_t now() { return g_clock ? g_clock() : timerSecondsSince2000(); }

MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("ChannelLine", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(ChannelLine), kPoolChunk);
    }
    return g_pool;
}

// Counterpart of the placement new in channelLineCreate. The destructor has to run by hand to
// release the strings before the memory returns to the pool.
void freeLine(ChannelLine* line) {
    line->~ChannelLine();
    mpFree(pool(), line);
}

// The view is emptied first so that it does not keep pointers to freed lines. shownSelection is
// cleared too, because a new line could get the old address and look like an unchanged selection.
void clearResults() {
    if (g.view) listViewClear(g.view);
    for (ChannelLine* l : g.results) freeLine(l);
    g.results.clear();
    g.shownSelection = nullptr;
}

bool connected() {
    const ChatClientState* s = chatClientState();
    return s && s->connected;
}

bool operates(const ChatChannel* c) { return channelOperated(c); }

const ChannelLine* L(const void* p) { return static_cast<const ChannelLine*>(p); }
int byName(const void* a, const void* b) { return nocase::compare(L(a)->name.c_str(), L(b)->name.c_str()); }
// Larger channels sort first: 5 members against 9 gives 9 - 5 = 4, which places the 9 ahead. Equal
// counts fall back to the name, which keeps the order predictable.
int byMembers(const void* a, const void* b) {
    const int r = L(b)->members - L(a)->members;
    return r ? r : byName(a, b);
}
int byOnline(const void* a, const void* b) {
    const int r = L(b)->online - L(a)->online;
    return r ? r : byName(a, b);
}
int byDescription(const void* a, const void* b) {
    return nocase::compare(L(a)->description.c_str(), L(b)->description.c_str());
}

// Row callback of the list view. Besides drawing it changes state: it may mask the stored
// description and may restore the selection after a new search.
UIBox drawLineRow(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    auto* line = static_cast<ChannelLine*>(item);
    const float s = list->scale;
    // The description is masked in place once the words list says so.
    if (!chatOption("AllowProfanity") && !line->description.empty()) {
        // The mask is written into the line itself, so it stays until the line is replaced, even
        // if the option is switched on later. Sorting by description and the description dialog
        // see the masked text as well.
        profanityCensor(line->description.data());
    }
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    fontSet(&defaultFont);
    while (listViewHeaderIterNext(&it, s)) {
        const std::string& col = it.column->name;
        std::string text;
        uint32_t colour = kWhite;
        // These names must match the ones given to listViewAddColumn in view(). Any other column
        // shows the description.
        if (col == "Name") {
            text = line->name;
            if (chatJoinedChannelFind(line->name.c_str())) colour = kChannelJoinedColour;
        } else if (col == "Members") {
            text = std::to_string(line->members);
        } else if (col == "Online") {
            text = std::to_string(line->online);
        } else {
            text = line->description;
        }
        fontColor(colour, colour);
        printTextRaw(x + it.x * s, y + 18 * s, z + 1, s, s, 0, text.c_str());
    }
    // channelSearchWindow hands the header a width that is already scaled, so only the row height
    // is multiplied here.
    const UIBox row{x, y, float(list->header->width), float(list->rowHeight) * s};
    CBox box;
    uiBoxToCorners(&row, &box);
    if (mouseCollision(&box)) {
        // The whole description over the row, as its text (never markup or a key of its own).
        static ToolTip* tip = [] {
            // Made at the first hover and registered once; the same tip is then moved to whichever
            // row is under the mouse.
            ToolTip* t = toolTipCreate();
            addToolTip(t);
            return t;
        }();
        const float area[4] = {box.lx, box.ly, box.hx, box.hy};
        setToolTipEx(tip, area, strEscapeMarkup(line->description).c_str(), nullptr, 0, kChannelSearchWindow, 0,
                     kToolTipVerbatim);
    }
    // Finds the earlier selection again by name, ignoring case, while the rows are drawn. It acts
    // only when nothing is selected, so it does not override a choice made meanwhile.
    if (!list->selected && !g.reselect.empty() && nocase::equal(line->name.c_str(), g.reselect.c_str()))
        list->selected = item;
    return row;
}

// Builds the list at first use and returns the same one afterwards. The sort functions are
// attached by column name, so those strings must equal the ones added above them.
UIListView* view() {
    if (g.view) return g.view;
    g.view = listViewCreate();
    ListViewHeader* h = g.view->header.get();
    listViewAddColumn(h, "Name", "NameString", 200, 200, 0);
    listViewAddColumn(h, "Members", "MembersString", 100, 100, 0);
    listViewAddColumn(h, "Online", "OnlineString", 100, 100, 0);
    listViewAddColumn(h, "Desc", "DescriptionString", 100, 10000, 0);
    listViewSetColumnSort("Name", g.view, &byName);
    listViewSetColumnSort("Members", g.view, &byMembers);
    listViewSetColumnSort("Online", g.view, &byOnline);
    listViewSetColumnSort("Desc", g.view, &byDescription);
    g.view->rowCallback = &drawLineRow;
    listViewSetSelectable(g.view, 1);
    listViewSetHoverable(g.view, 1);
    return g.view;
}

// The mode comes first here and in the command, the reverse of chatChannelFind's text and mode.
void send(const char* mode, const char* text) { shardcommSend("ChanFind%s%s", mode, text); }

// An empty or not yet created field searches for the empty substring, the same request the
// TopChannels button makes.
void searchField() {
    std::string text;
    if (g.field) uiEditGetUTF8Text(g.field, &text);
    chatChannelFind(text.c_str(), "substring");
}

// The dialog callbacks run later, when new results may have freed the selected line, so they use
// the name copied into dialogChannel.
void leaveOk(void*) { chatChannelLeave(g.dialogChannel.c_str()); }
void descriptionOk(void*) {
    const char* text = dialogGetEntryText();
    shardcommSend("chandesc%s%s", g.dialogChannel.c_str(), text ? text : "");
}
void motdOk(void*) {
    const char* text = dialogGetEntryText();
    shardcommSend("chanmotd%s%s", g.dialogChannel.c_str(), text ? text : "");
}

// The starting text is set separately, before the dialog is queued, as dialogStd is not given it.
void queueEntry(const char* title, DialogCallback ok, int limit, const char* initial) {
    dialogSetEditText(initial);
    dialogStd(DIALOG_TEXT_ENTRY, 0, 0, title, "OkString", ok, "CancelString", nullptr, DLGFLAG_LITERAL_TEXT, nullptr,
              nullptr, 0, 0, limit, nullptr);
}

}  // namespace

// ---- Searches and results

void chatChannelFind(const char* text, const char* mode) {
    // Requests within the quiet time after the last accepted one are dropped silently and change
    // nothing, not even the remembered search.
    const uint32_t t = now();
    // With the last request at second 100, the next one passes when more than
    // kChannelSearchQuietSeconds have gone by. The subtraction is unsigned, so a clock that went
    // back gives a huge difference and lets the request through.
    if (g.haveRequest && t - g.lastRequest <= uint32_t(kChannelSearchQuietSeconds)) return;
    g.haveRequest = true;
    g.lastRequest = t;
    // The old rows stay on show until the first new one arrives, rather than leaving the list
    // empty while waiting.
    g.replace = true;
    if (ChannelLine* l = channelSearchSelected()) g.reselect = l->name;
    // Both arguments null means repeat the last search, as channelSearchRefresh does. If just one
    // is null it counts as an empty string.
    if (!text && !mode) {
        if (g.haveLast) send(g.lastMode.c_str(), g.lastText.c_str());
        return;
    }
    g.lastMode = chatCutText(mode ? mode : "", kChannelSearchModeMax);
    g.lastText = chatCutText(text ? text : "", kChannelSearchTextMax);
    g.haveLast = true;
    send(g.lastMode.c_str(), g.lastText.c_str());
}

void channelLineCreate(const char* name, const char* description, int members, int online) {
    // Only the first row after a request clears the old results; later rows add to it. This comes
    // before the name check, so a rejected first row still clears them.
    if (g.replace) {
        clearResults();
        g.replace = false;
    }
    // Channels without a name or with a bad word in it are not listed.
    if (!name || !*name || profanityFirstBadWord(name)) return;
    auto* line = new (mpAlloc(pool())) ChannelLine{};
    line->name = chatCutText(name, kChannelLineNameMax);
    line->description = chatCutText(description, kChannelLineDescMax);
    line->members = members;
    line->online = online;
    g.results.push_back(line);
    UIListView* v = view();
    listViewAddItem(v, line);
    // Sorted again after each row, so the list stays in order while results trickle in.
    listViewResort(v);
}

// Builds a comma-separated list from message texts. If DefaultChannel1 and DefaultChannel2 read
// Help and Trade and there is no DefaultChannel3, the first part is Help,Trade. The shard channels
// get the server's name in front, and the player's class may add one more.
std::string channelSearchDefaultList() {
    std::string list;
    auto add = [&](const char* prefix, const char* key) {
        MessageStore* store = localizedGetMainStore();
        // A missing message returns false, which ends the numbered loops. Without a message store
        // the whole list comes out empty.
        if (!store || !msHasMessage(store, key)) return false;
        list += std::string(prefix) + localizedPrintf(key) + ",";
        return true;
    };
    char key[64];
    for (int i = 1; i <= kDefaultKeys; ++i) {
        std::snprintf(key, sizeof key, "DefaultChannel%d", i);
        if (!add("", key)) break;
    }
    const char* server = playerCall<&PlayerCmdServices::serverNameShown>();
    for (int i = 1; i <= kDefaultKeys; ++i) {
        std::snprintf(key, sizeof key, "DefaultShardChannel%d", i);
        if (!add(server ? server : "", key)) break;
    }
    const CharacterClass* cls = VTR_CALL_HOOK(socialCharacterHooks(), playerClass);
    const char* className = cls && VTR_HOOK_INSTALLED(socialCharacterHooks(), className) ? socialCharacterHooks().className(cls) : nullptr;
    if (className) {
        // The class name is cut to 50 characters, so with the prefix and the terminator at most 58
        // of the 64 bytes are used.
        std::snprintf(key, sizeof key, "Channel%.50s", className);
        add("", key);
    }
    // Drops the comma after the last entry; pop_back on an empty string would be undefined.
    if (!list.empty()) list.pop_back();
    return list;
}

void channelSearchDefaults() {
    if (!entPlayerPtr()) return;
    const std::string list = channelSearchDefaultList();
    chatChannelFind(list.c_str(), "list");
}

void channelSearchRefresh() {
    const int mode = windowGetMode(kChannelSearchWindow);
    // Repeats the last search unless the window is closed or has no mode; the quiet time in
    // chatChannelFind still applies.
    if (mode != kWdwClosed && mode != kWdwModeNone) chatChannelFind(nullptr, nullptr);
}

// The pointers are good only until the next search's first row arrives, which frees them.
const std::vector<ChannelLine*>& channelSearchResults() { return g.results; }

ChannelLine* channelSearchSelected() { return g.view ? static_cast<ChannelLine*>(g.view->selected) : nullptr; }

void channelSearchSelect(ChannelLine* line) {
    // A line that the list does not hold is ignored. The call to view() also makes sure g.view
    // exists before it is written to.
    if (listViewFindItem(view(), line) >= 0) g.view->selected = line;
}

void channelSearchSetFieldText(const char* text) {
    // The field is made at first use. channelSearchWindow calls this on opening, so the field
    // exists before that window draws it.
    if (!g.field) {
        g.field = uiEditCreateSimple();
        uiEditSetLimit(g.field, kEditLimitChars, kChannelSearchFieldMax);
        uiEditSetSingleLine(g.field, true);
    }
    uiEditSetUTF8Text(g.field, text ? text : "");
}

void channelSearchFieldKey(int key) {
    if (!g.field) return;
    // Escape empties the field and gives up the focus; either Enter key searches and keeps the
    // text.
    if (key == INP_ESCAPE) {
        uiEditClear(g.field);
        uiEditReturnFocus(g.field);
    } else if (key == INP_RETURN || key == INP_NUMPADENTER) {
        searchField();
        uiEditReturnFocus(g.field);
    }
}

// These strings serve as button captions and as the commands channelSearchPress compares. The
// first four do not depend on the selection and fill the upper row; the rest, at most four, depend
// on it, so new entries shift the layout.
std::vector<std::string> channelSearchButtons() {
    std::vector<std::string> out = {"ChanMine", "ChanDefaults", "TopChannels", "SearchString"};
    ChannelLine* l = channelSearchSelected();
    if (!l) return out;
    if (ChatChannel* c = chatJoinedChannelFind(l->name.c_str())) {
        out.push_back("LeaveChannelButton");
        if (operates(c)) {
            out.push_back("ChanSetDescription");
            out.push_back("ChanSetMOTD");
            // Offers the opposite of the present state: a channel that may be joined gets the
            // button to make it private.
            out.push_back((c->mode & kChatModeMayJoin) ? "MakeChannelPrivate" : "MakeChannelPublic");
        }
    } else {
        out.push_back("JoinChannel");
    }
    return out;
}

// Checks the selection, membership and operator rights again instead of relying on which buttons
// were shown, so a key that does not fit the state does nothing.
void channelSearchPress(const char* key) {
    const std::string k = key ? key : "";
    if (k == "ChanMine") return chatChannelFind("", "memberof");
    if (k == "ChanDefaults") return channelSearchDefaults();
    if (k == "TopChannels") return chatChannelFind("", "substring");
    if (k == "SearchString") return searchField();
    ChannelLine* l = channelSearchSelected();
    if (!l) return;
    ChatChannel* c = chatJoinedChannelFind(l->name.c_str());
    g.dialogChannel = l->name;
    // Escaped for the dialog texts only; the commands use the plain name.
    const std::string shown = strEscapeMarkup(l->name);
    if (k == "JoinChannel" && !c) {
        chatChannelJoin(l->name.c_str());
        // The current chat tab is told the name as pending, right after the join is requested.
        if (ChatFilter* tab = chatCurrentTab()) chatFilterAddPendingName(tab, l->name.c_str(), false);
        return;
    }
    if (!c) return;
    if (k == "LeaveChannelButton") {
        dialogStd(DIALOG_YES_NO, 0, 0, localizedPrintf("ConfirmLeaveChannelDialog", shown.c_str()), "OkString",
                  &leaveOk, "CancelString", nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0, 0, nullptr);
        return;
    }
    if (!operates(c)) return;
    // Starts from the description in the list, which may have been cut or masked. The message of
    // the day below starts empty, since a line does not carry it.
    if (k == "ChanSetDescription")
        return queueEntry(localizedPrintf("ChanDescriptionEdit", shown.c_str()), &descriptionOk, kChannelDescEditMax,
                          l->description.c_str());
    if (k == "ChanSetMOTD")
        return queueEntry(localizedPrintf("ChanMOTDEdit", shown.c_str()), &motdOk, kChannelMotdEditMax, "");
    if (k == "MakeChannelPrivate") return channelSetMode("-join", l->name.c_str());
    if (k == "MakeChannelPublic") return channelSetMode("+join", l->name.c_str());
}

int channelSearchWindow() {
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    const int mode = windowGetMode(kChannelSearchWindow);
    if (mode != kWdwOpen && mode != kWdwGrowing) {
        // Forgetting the opened state here makes the next opening start with an empty field and
        // the default search again.
        g.opened = false;
        return 0;
    }
    if (!connected()) {
        windowSetMode(kChannelSearchWindow, kWdwShrinking);
        g.opened = false;
        return 0;
    }
    if (!windowGetDims(kChannelSearchWindow, &x, &y, &z, &width, &height, &scale, &colour, &back)) return 0;
    // Written as a negation so that a NaN scale is replaced too, not just zero or a negative one.
    if (!(scale > 0)) scale = 1;
    UIListView* v = view();
    // Runs once per opening. The default search may be dropped by the quiet time, in which case
    // the earlier results stay.
    if (!g.opened) {
        g.opened = true;
        channelSearchSetFieldText("");
        channelSearchDefaults();
    }
    drawFramePlain(back, colour, 1, 10, x, y, z, width, height, scale);

    // The results.
    const float lx = x + 10 * scale, ly = y + 10 * scale, lw = width - 20 * scale, lh = height - 110 * scale;
    // At scale 1 and height 400 the list runs from 10 to 300 below the window's top, the field
    // starts at 310 and the button rows at 350 and 378.
    if (g.results.empty()) {
        fontSet(&defaultFont);
        fontColor(kWhite, kWhite);
        printTextEx(x + width / 2, ly + lh / 2, z + 1, scale, scale, kPrintCenterX, "NoChannelString");
    } else {
        listViewSetScale(v, scale);
        listViewSetColour(v, colour);
        // The lower bound matters in a very small window: a width of 20 would give -16, and
        // converting a negative float to uint32_t is undefined.
        listViewSetWidth(uint32_t(std::max(0.0f, lw - 16 * scale)), v->header.get());
        listViewSetHeight(v, uint32_t(std::max(0.0f, lh)));
        listViewDisplayScrolled(v, &g.scroll, lx, ly, z, lw, lh, scale);
        v->flags &= ~kListRowClicked;
    }
    // Compared after the list is drawn, because drawLineRow may restore the selection during
    // drawing. Any change drops reselect, so an old name cannot come back later over the user's
    // choice.
    if (ChannelLine* sel = channelSearchSelected(); sel != g.shownSelection) {
        g.shownSelection = sel;
        g.reselect.clear();
        if (sel) gameCall<&GameCmdServices::friendWindowSelectTab>(static_cast<const char*>(sel->name.c_str()));
    }

    // The search field.
    const float fy = y + height - 90 * scale;
    fontSet(&defaultFont);
    fontColor(kWhite, kWhite);
    printTextEx(lx, fy + 16 * scale, z + 1, scale, scale, 0, "NameColon");
    const float fx = lx + 60 * scale, fw = 160 * scale;
    CBox fieldBox;
    BuildCBox(&fieldBox, fx, fy, fw, 24 * scale);
    const int key = uiHasFocus(g.field) ? textFieldKeyPressed() : 0;
    // Pressing the left button outside the field gives up its focus, provided the field call
    // returned 0.
    if (petitionTextField(g.field, fx, fy, z + 1, fw, 24 * scale, scale) == 0 && mouseDownAny(kMouseButtonLeft) &&
        !mouseCollision(&fieldBox))
        uiEditReturnFocus(g.field);
    // The key was read before the field ran but is handled after it, so the search takes the text
    // as the field left it this frame.
    if (key) channelSearchFieldKey(key);

    // The buttons, in their order, two rows under the list.
    const std::vector<std::string> buttons = channelSearchButtons();
    float bx = lx + 55 * scale, by = y + height - 50 * scale;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The fifth button starts the second row, 28 units lower. Buttons are 105 wide and 112
        // apart, which leaves a gap of 7.
        if (i == 4) {
            bx = lx + 55 * scale;
            by += 28 * scale;
        }
        if (drawGenericButton(0, buttons[i].c_str(), nullptr, nullptr, bx, by, z + 1, 105 * scale, scale, 0))
            channelSearchPress(buttons[i].c_str());
        bx += 112 * scale;
    }
    return 0;
}

void channelSearchResetForTests() {
    // The lines are freed while g still points at them and at the view; overwriting g first would
    // lose both.
    clearResults();
    listViewDestroy(g.view);
    if (g.field) uiEditDestroy(g.field);
    g = SearchState{};
    g_clock = nullptr;
}

void channelSearchSetClockForTests(uint32_t (*seconds)()) { g_clock = seconds; }
