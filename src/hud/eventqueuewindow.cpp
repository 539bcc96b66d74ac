// The event queue window and the queue dialog.
#include "hud/eventqueuewindow.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/smfutil.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "hud/eventqueue.h"
#include "hud/scriptwidgets.h"
#include "protocol/groups.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"
#include "world/worldreceive.h"

namespace {

// Colours are packed as red, green, blue, alpha from the high byte down, so a low byte of ff is
// opaque.
constexpr uint32_t kGreen = 0x00c000ffu, kRedButton = 0xff0000ffu, kGreenButton = 0x00c000ffu;
constexpr uint32_t kWhite = 0xffffffffu, kGrey = 0xa0a0a0ffu, kRed = 0xff0000ffu;
constexpr float kRowHeight = 22;
constexpr int kInterfaceSoundOwner = 100001;
// Tab order: trials, incarnate trials, task forces, holiday trials.
const struct {
    const char* caption;
    // The event's own category number, not the tab's position: the third tab holds category 3 and
    // the fourth category 2.
    int category;
} kTabs[] = {{"TrialString", 0}, {"IncarnateTrialString", 1}, {"TaskforceContactString", 3}, {"HolidayTrialString", 2}};

// What the two windows keep between draws. The row pointers are not owned: they refer to events
// held in the event queue's state, so they have to be rebuilt whenever a new list arrives.
struct QueueWindows {
    UITabControl* tabs = nullptr;
    int currentCategory = 0;
    // The listSerial that rows was built from. The starting value matches no real count, so the
    // first draw builds the rows.
    uint64_t rowsSerial = UINT64_MAX;
    std::vector<TurnstileEvent*> rows;
    // The row to toggle later in the same draw, set by a click or by a forced event. It must not
    // outlive the rows it points into.
    TurnstileEvent* pendingClick = nullptr;
    int lastLfgMode = kWdwClosed;
    int hiddenByDialog = 0;
    bool dialogSeen = false;
    // Set by the rejoin button, and keeps the abandon button dimmed until a draw that has no
    // status line clears it.
    bool abandonClicked = false;
    SMFBlock* status = nullptr;
    // One formatted block per dialog text: title, first, second and countdown, in that order.
    SMFBlock* blocks[4] = {};
    ScrollBar scroll{};
    ToolTip nameTip{};
    std::string nameTipText;
};
QueueWindows g_w;

uint32_t now() { return timerSecondsSince2000(); }

// Leaves out the shrinking mode, so callers that start a shrink do not start it again on each draw
// while it runs.
bool opening(int id) {
    const int m = windowGetMode(id);
    return m == kWdwOpen || m == kWdwGrowing;
}

// Brings the queue window back only if the dialog closed it (2). If it was closed beforehand (4)
// it stays closed. Clearing dialogSeen makes the next dialog record the window's state afresh.
void reopenQueueWindow() {
    if (g_w.hiddenByDialog == 2) windowSetMode(kWdwEventQueue, kWdwGrowing);
    g_w.hiddenByDialog = 0;
    g_w.dialogSeen = false;
}

void closeDialog() {
    turnstileCloseDialog();
    reopenQueueWindow();
}

// Creates the block on first use and keeps it in the caller's slot for later draws. The returned
// height is that of the formatted text, not the height passed in, which lets the dialog stack its
// texts.
float drawBlock(SMFBlock** block, const std::string& text, float x, float y, float z, float width, float height) {
    if (!*block) *block = smfblock_Create();
    const int h = smf_ParseAndFormat(text.c_str(), *block, x, y, z, width, height, false, false, false, nullptr, nullptr);
    smf_Display(*block, x, y, z, width, height, false, false, nullptr, nullptr);
    return float(h);
}

// The tooltip over an event's name: its help, after the weekly line for the weekly task force.
void nameTooltip(const TurnstileEvent* row, float x, float y, float width, float height) {
    CBox over;
    BuildCBox(&over, x, y, width, height);
    if (!mouseCollision(&over)) return;
    std::string text = serverKeyMarkup(("LFG_Mission_Help_" + row->name).c_str());
    if (row->weekly) text = std::string(localizedPrintf("LFG_WeeklyTF_Text")) + "<br>" + text;
    // Kept in g_w because the tooltip is given a pointer to the characters, and the local string
    // is gone once this function returns.
    g_w.nameTipText = text;
    const float area[4] = {x, y, x + width, y + height};
    setToolTipEx(&g_w.nameTip, area, g_w.nameTipText.c_str(), nullptr, kToolTipGameMenu, kWdwEventQueue, 0,
                 kToolTipVerbatim);
    addToolTip(&g_w.nameTip);
}

void playSound(const char* name) { uiHookCall<&UiSoundHooks::playSpatial>(uiSoundHooks(), name, kInterfaceSoundOwner); }

bool button(const char* text, float cx, float cy, float z, float width, float s, uint32_t colour, bool disabled) {
    return drawStdButton(cx, cy, z, width, 30 * s, colour, text, s, disabled ? kStdButtonDimmed : 0) ==
           kStdButtonClicked;
}

// Draws one queue option and flips its bit in queueOptions. Only the box takes clicks, not the
// label beside it.
void drawCheckbox(const char* label, uint32_t bit, float x, float y, float z, float s, float width, uint32_t colour) {
    EventQueueState& q = eventQueue();
    AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
    AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
    // Forces the alpha byte to opaque whatever the window colour's own alpha is.
    const uint32_t c = colour | 0xffu;
    if (empty) display_sprite_ex(empty, nullptr, x, y, z, s, s, c, c, c, c, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    if ((q.queueOptions & bit) && filled)
        display_sprite_ex(filled, nullptr, x, y, z + 1, s, s, c, c, c, c, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    // Without the texture a 16-pixel box is assumed, so the label and the click area keep a usable
    // size.
    const float box = empty ? float(empty->width) * s : 16 * s;
    fontColor(kWhite, kWhite);
    printTextFit(x + box + 4 * s, y + box * 0.8f, z, s, s, width - box - 4 * s, 0, label);
    CBox hit;
    BuildCBox(&hit, x, y, box, box);
    if (mouseClickHit(&hit, kMouseButtonLeft)) q.queueOptions ^= bit;
}

void drawRow(TurnstileEvent* row, int index, float x, float y, float z, float width, float s, uint32_t colour) {
    const bool unavailable = !row->available;
    // Fractions are dropped before the wait is classed: 59.9 becomes 59 and counts as under a
    // minute, 60 to 3599 is normal, and 3600 is already over an hour.
    const int wait = int(row->waitTime);
    uint32_t waitColour = kWhite;
    const char* waitKey = "LFGNormal";
    if (wait < 60) waitColour = kGreen, waitKey = "LFGUnderOneMinute";
    else if (wait >= 3600) waitColour = kRed, waitKey = "LFGOverOneHour";
    const uint32_t textColour = unavailable ? kGrey : kWhite;
    // Comes after the classing so that grey replaces the green or red, while the wording still
    // follows the wait.
    if (unavailable) waitColour = kGrey;
    // Odd rows and the weekly task force carry a faint border so the rows alternate.
    if (row->weekly || (index & 1)) {
        AtlasTex* white = uiArt("white");
        // The low byte 20 is the alpha, about an eighth of full strength, so the strip only tints
        // what lies behind it.
        const uint32_t c = row->weekly ? 0xff64ff20u : 0xffffff20u;
        // The sprite is stretched to the row by dividing the wanted size by the texture's size: a
        // 400-wide row over an 8-wide texture is scaled by 50. The lower bound of 1 avoids
        // dividing by zero.
        if (white)
            display_sprite_ex(white, nullptr, x, y, z, width / float(std::max(1, white->width)),
                              kRowHeight * s / float(std::max(1, white->height)), c, c, c, c, 0, 0, 1, 1, 0, 0,
                              nullptr, 1, 0, 0);
    }
    AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
    AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
    const uint32_t boxColour = unavailable ? kGrey : (colour | 0xffu);
    if (empty)
        display_sprite_ex(empty, nullptr, x + 4 * s, y + 3.2f * s, z + 1, s, s, boxColour, boxColour, boxColour,
                          boxColour, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
    if (row->selected && filled)
        display_sprite_ex(filled, nullptr, x + 4 * s, y + 3.2f * s, z + 2, s, s, kWhite, kWhite, kWhite, kWhite, 0, 0,
                          1, 1, 0, 0, nullptr, 1, 0, 0);
    fontColor(textColour, textColour);
    const std::string key = "LFG_Mission_" + row->name;
    printTextFit(x + 30 * s, y + 18 * s, z + 1, s, s, 260 * s, 0, key.c_str());
    nameTooltip(row, x + 30 * s, y, 260 * s, kRowHeight * s);
    fontColor(waitColour, waitColour);
    printText(x + 290 * s, y + 18 * s, z + 1, s, s, waitKey, turnstileWaitText(wait).c_str());
}

}  // namespace

bool turnstileMayQueue() {
    Entity* me = entPlayerPtr();
    if (!me) return false;
    // The league is asked before the team, so someone who leads his team but not the league it
    // belongs to may not queue. Both the pointer and the id must be set for a membership to count.
    if (me->league && me->leagueId) return me->league->leaderId == me->dbId;
    if (me->teamup && me->teamId) return me->teamup->leaderId == me->dbId;
    return true;
}

// Tests league, then team, in the same order as turnstileMayQueue, but a missing player gets the
// solo text here instead of a refusal.
const char* turnstileLeaveQueueText() {
    Entity* me = entPlayerPtr();
    if (me && me->league && me->leagueId)
        return me->league->leaderId == me->dbId ? "LeaveQueueLeagueLeaderStr" : "LeaveQueueLeagueStr";
    if (me && me->teamup && me->teamId)
        return me->teamup->leaderId == me->dbId ? "LeaveQueueTeamLeaderStr" : "LeaveQueueTeamStr";
    return "LeaveQueueSoloStr";
}

const char* turnstileStatusKey(bool anyRows) {
    const EventQueueState& q = eventQueue();
    // Map type 2 yields a status on both paths, so the event list and its controls are not drawn
    // there.
    if (worldMapState().mapType == 2) return q.waitingToStart ? "TurnstileWaitingStart" : "TurnstileOnEndgameRaidMap";
    if (q.waitingToStart) return "TurnstileWaitingStart";
    if (!anyRows) return "TurnstileNoValidEvents";
    // Reached only when there are rows and no start is awaited, so an event to rejoin hides the
    // list behind the rejoin and abandon buttons.
    if (q.lastEventInstance) return "TurnstileEventInProgress";
    return "";
}

bool turnstileDialogTick(uint32_t t) {
    EventDialog& d = eventQueue().dialog;
    if (!d.deadline) return true;
    // Signed 64-bit arithmetic keeps a passed deadline from wrapping: deadline 100 at second 105
    // gives -5, held at 0, where unsigned subtraction would give a huge time left.
    const int64_t left = std::max<int64_t>(0, int64_t(d.deadline) - int64_t(t));
    // The sound and text are worked out once per second, however many draws fall within it.
    if (t != d.shownSecond) {
        // The time left at the previous step, so the sound plays on crossing 10 even if seconds
        // were skipped, as from 12 to 9. On the first step it is taken as left + 1: a dialog
        // starting at 10 sounds (11 to 10), one starting at 8 does not (9 to 8).
        const int64_t before = d.shownSecond ? int64_t(d.deadline) - int64_t(d.shownSecond) : left + 1;
        if (before > 10 && left <= 10) playSound("IT_Warning_01");
        d.shownSecond = t;
        d.countdownText = localizedPrintf("LFGSecondsRemaining", int(left));
    }
    if (left > 0) return true;
    // The action and its argument are copied out first, because d refers to shared state that the
    // action itself may change.
    const EventDialogAction decline = d.decline;
    const std::string arg = d.declineArg;
    // Cleared before the action runs, so the countdown cannot expire a second time.
    d.deadline = 0;
    if (decline) decline(arg.c_str());
    closeDialog();
    return false;
}

int turnstileHiddenByDialog() { return g_w.hiddenByDialog; }

int turnstileWindow() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    const int mode = windowGetMode(kWdwEventQueue);
    const int lastMode = g_w.lastLfgMode;
    // Stored before the early return below, so a mode change is noted even on a call that draws
    // nothing.
    g_w.lastLfgMode = mode;
    if (!windowGetDims(kWdwEventQueue, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    EventQueueState& q = eventQueue();
    const uint32_t t = now();
    // Holds back list clicks and dims the buttons, both for the seconds after a request and for as
    // long as the dialog window is not fully closed.
    const bool blocked = t < q.actionBlockedUntil || windowGetMode(kWdwEventDialog) != kWdwClosed;
    // A list is asked for when one is due, when the window has just begun to grow, or when the
    // player is not queued and more than 30 seconds have passed since nextListRequest: with 100
    // there, from second 131 on.
    if (q.listState == EventListState::Due || (mode == kWdwGrowing && lastMode != kWdwGrowing) ||
        (!q.queued && q.nextListRequest + 30 < t))
        turnstileRequestEventList();

    // Each tab's data is its category plus 1, so category 0 is not stored as a null pointer.
    // Reading it back subtracts 1, and a null result becomes -1, which the check below leaves out.
    if (!g_w.tabs) {
        g_w.tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
        for (const auto& tab : kTabs)
            uiTabControlAdd(g_w.tabs, tab.caption, reinterpret_cast<void*>(intptr_t(tab.category + 1)));
    }
    drawFrame(10, 3, x, y, z, wd, ht, s, colour, back, kFrameModeNormal);
    drawTabControl(g_w.tabs, x + 10 * s, y, z + 1, wd - 20 * s, 18, s, colour, colour, 0);
    const int category = int(reinterpret_cast<intptr_t>(uiTabControlGetCurrentData(g_w.tabs))) - 1;
    // Rebuilt on a tab change or a new list. The pending click is dropped with the old rows, since
    // it may point at one of them.
    if (category >= 0 && (category != g_w.currentCategory || g_w.rowsSerial != q.listSerial)) {
        g_w.currentCategory = category;
        g_w.rowsSerial = q.listSerial;
        g_w.pendingClick = nullptr;
        g_w.rows = turnstileRowsFor(category);
    }

    // A forced event is toggled once the list is in, switching to its tab first.
    if (!q.forcedEventName.empty() && q.listState == EventListState::Received) {
        const TurnstileEvent* found = nullptr;
        // The name is compared without regard to case, and the last match wins.
        for (const TurnstileEvent& e : q.events)
            if (strcasecmp(e.name.c_str(), q.forcedEventName.c_str()) == 0) found = &e;
        if (!found) {
            q.forcedEventName.clear();
        } else if (found->category == g_w.currentCategory) {
            // The pending click toggles, so an event already selected is left alone; otherwise
            // forcing it would deselect it.
            if (!found->selected) g_w.pendingClick = const_cast<TurnstileEvent*>(found);
            q.forcedEventName.clear();
        } else {
            // The forced name is kept here. The next draw reads the new tab, finds the categories
            // equal and then selects the event.
            for (const auto& tab : kTabs)
                if (tab.category == found->category)
                    uiTabControlSelectByData(g_w.tabs, reinterpret_cast<void*>(intptr_t(tab.category + 1)));
        }
    }

    const float bottom = y + ht;
    // Any status text takes the place of the list: the branch below returns before rows or queue
    // controls are drawn.
    const char* status = turnstileStatusKey(!g_w.rows.empty());
    if (status[0]) {
        drawBlock(&g_w.status, std::string("<span align=center>") + localizedPrintf(status) + "</span>", x + 10 * s,
                  y + 20 * s, z + 1, wd - 20 * s, 40 * s);
        if (std::string(status) == "TurnstileEventInProgress") {
            const bool off = blocked || q.listState == EventListState::Requested;
            if (button("ReJoinLastStr", x + wd / 4, bottom - 25 * s, z + 2, 150 * s, s, kGreenButton, off)) {
                turnstileRequestRejoin(true);
                g_w.abandonClicked = true;
            }
            if (button("AbandonLastStr", x + wd * 3 / 4, bottom - 25 * s, z + 2, 150 * s, s, kRedButton,
                       off || g_w.abandonClicked)) {
                turnstileRequestRejoin(false);
                // Cleared locally without waiting for the server's answer, so the next draw no
                // longer reports an event in progress on this account.
                q.lastEventInstance = q.lastEventMission = 0;
            }
        }
        return 0;
    }
    g_w.abandonClicked = false;

    // The rows, clipped to the list area.
    float controlsLift = 0;
    if (q.listState == EventListState::Due) {
        fontColor(kWhite, kWhite);
        printText(x + 10 * s, bottom - 30 * s, z + 1, s, s, "TurnstileOldEventList");
        // Lifts the buttons and checkboxes to make room for the old-list notice at the bottom
        // edge.
        controlsLift = 20 * s;
    }
    // The 66 units taken off the height leave room for the tabs above and the controls below. At
    // scale 1 a window 300 high leaves 234: ten rows need 220 and fit, eleven need 242 and bring
    // the scroll bar.
    UIBox area{x + 3 * s, y + 23 * s, wd - 6 * s, ht - 66 * s};
    const float content = float(g_w.rows.size()) * kRowHeight * s;
    if (content > area.height) {
        doScrollBar(&g_w.scroll, int(area.height), int(content), area.x + area.width, area.y, z + 2, nullptr, &area,
                    s, s);
    } else {
        // Without this, going from a long scrolled list to a short one would leave its rows
        // shifted out of view.
        g_w.scroll.offset = 0;
    }
    // Must be matched by the pop after the loop; rows partly scrolled out are cut at the area's
    // edge.
    clipperPush(&area);
    const bool selectable = !blocked && !q.queued;
    for (size_t i = 0; i < g_w.rows.size(); ++i) {
        const float ry = area.y + float(i) * kRowHeight * s - float(g_w.scroll.offset);
        if (ry + kRowHeight * s <= area.y || ry >= area.y + area.height) continue;  // scrolled out
        drawRow(g_w.rows[i], int(i), area.x, ry, z + 1, area.width, s, colour);
        CBox hit;
        BuildCBox(&hit, area.x, ry, area.width, kRowHeight * s);
        // The click is only noted here. It is applied after the loop, and only if the player may
        // queue.
        if (selectable && mouseClickHit(&hit, kMouseButtonLeft)) g_w.pendingClick = g_w.rows[i];
    }
    clipperPop();

    const float controls = bottom - controlsLift;
    // Three cases: a player who may queue gets the options and the join button, one who may not
    // gets a dimmed button, and one who is queued or blocked gets the leave button, dimmed while
    // blocked.
    if (!blocked && !q.queued && turnstileMayQueue()) {
        if (g_w.pendingClick) turnstileToggleRow(g_w.pendingClick);
        drawCheckbox("TSSubString", 1, x + 10 * s, controls - 20 * s, z + 2, s, wd / 2 - 20 * s, colour);
        drawCheckbox("TSOwnString", 2, x + wd / 2, controls - 20 * s, z + 2, s, wd / 2 - 20 * s, colour);
        std::vector<int> positions;
        // Walks backwards, so positions are sent last first. listIndex is one-based and 0 marks a
        // first-available row, which is skipped: selected events with indexes 1 and 3 give 2, then
        // 0. Testing before the decrement makes an empty list end at once.
        for (size_t i = q.events.size(); i-- > 0;)
            if (q.events[i].selected && q.events[i].listIndex > 0) positions.push_back(q.events[i].listIndex - 1);
        if (button("JoinQueueStr", x + wd / 2, controls - 50 * s, z + 2, 150 * s, s, kGreenButton,
                   positions.empty() || q.listState == EventListState::Requested))
            turnstileSendQueue(positions.data(), int(positions.size()));
    } else if (!blocked && !q.queued) {
        // Shown only to explain why queueing is not possible; its result is ignored.
        button("CantJoinQueueStr", x + wd / 2, controls - 20 * s, z + 2, 150 * s, s, kGreenButton, true);
    } else if (button("LeaveQueueStr", x + wd / 2, controls - 20 * s, z + 2, 150 * s, s, kRedButton,
                      blocked || q.listState == EventListState::Requested)) {
        // Leaving waits for the confirmation: the request is sent by the accept action, while
        // declining has no action and just closes the dialog. The 0 means no countdown, and the
        // final false leaves a dialog that is already open in place.
        turnstileShowDialog(nullptr, localizedPrintf(turnstileLeaveQueueText()), localizedPrintf("ConfirmLeaveQueueStr"),
                            0, "LeaveQueueStr", "CancelLeaveStr", [](const char*) { turnstileLeaveQueue(); }, nullptr,
                            nullptr, nullptr, false);
    }
    // Dropped whether or not it was used, so a click made while queueing was not allowed does not
    // take effect in a later draw.
    g_w.pendingClick = nullptr;
    return 0;
}

int turnstileReadyWindow() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    EventQueueState& q = eventQueue();
    EventDialog& d = q.dialog;
    if (!windowGetDims(kWdwEventDialog, &x, &y, &z, &wd, &ht, &s, &colour, &back)) {
        if (opening(kWdwEventDialog)) windowSetMode(kWdwEventDialog, kWdwShrinking);
        return 0;
    }
    // The dialog is tied to being queued: once that ends, the window starts to shrink even if no
    // button was pressed.
    if (!q.queued && opening(kWdwEventDialog)) {
        windowSetMode(kWdwEventDialog, kWdwShrinking);
        d.open = false;
    }
    // Done once per dialog. Repeating it would find the queue window shrinking through the call
    // below and change the 2 into a 4, and the window would then not be reopened.
    if (!g_w.dialogSeen) {
        g_w.dialogSeen = true;
        const int lfg = windowGetMode(kWdwEventQueue);
        if (lfg == kWdwShrinking || lfg == kWdwClosed) {
            g_w.hiddenByDialog = 4;
        } else {
            g_w.hiddenByDialog = 2;
            windowSetMode(kWdwEventQueue, kWdwShrinking);
        }
    }
    drawFrame(10, 3, x, y, z, wd, ht, s, colour, back, kFrameModeNormal);
    float cursor = y + 10 * s;
    const float left = x + 10 * s, width = wd - 20 * s;
    // Draws a text if present and moves the cursor below it, so absent texts leave no gap. The
    // size is a percentage: 120 becomes a scale of 1.2.
    auto block = [&](int i, bool present, const std::string& text, float size) {
        if (!present) return;
        const std::string sized = "<scale " + std::to_string(size / 100) + ">" + text + "</scale>";
        cursor += drawBlock(&g_w.blocks[i], sized, left, cursor, z + 1, width, 200 * s) + 8 * s;
    };
    block(0, d.hasTitle, d.title, 120);
    block(1, d.hasFirst, d.first, 100);
    block(2, d.hasSecond, d.second, 120);
    if (d.deadline) {
        // Runs before the countdown text is drawn because it refreshes that text. When it returns
        // false the dialog has already been declined and closed, so the buttons must not be drawn.
        if (!turnstileDialogTick(now())) return 0;
        block(3, true, d.countdownText, 100);
    }
    cursor += 20 * s;
    bool pressed = false;
    if (!d.acceptLabel.empty() && button(d.acceptLabel.c_str(), x + wd / 4, cursor + 15 * s, z + 2, wd / 3, s,
                                         kGreenButton, false)) {
        if (d.accept) d.accept(d.acceptArg.c_str());
        pressed = true;
    }
    // Skipped once accept was pressed, so one draw runs at most one of the two actions.
    if (!pressed && !d.declineLabel.empty() &&
        button(d.declineLabel.c_str(), x + wd * 3 / 4, cursor + 15 * s, z + 2, wd / 3, s, kRedButton, false)) {
        if (d.decline) d.decline(d.declineArg.c_str());
        pressed = true;
    }
    if (pressed) closeDialog();
    // Fits the window to its texts, leaving 50 units for the buttons: with no texts at scale 1 the
    // cursor stands 30 below the top, giving a height of 80. A window that is shrinking is left
    // alone.
    if (opening(kWdwEventDialog)) windowSetDims(kWdwEventDialog, x, y, wd, cursor - y + 50 * s);
    return 0;
}

void eventQueueWindowsInstall() {
    windowSetDrawFunction(kWdwEventQueue, &turnstileWindow);
    windowSetDrawFunction(kWdwEventDialog, &turnstileReadyWindow);
}

// The widgets are held by plain pointers, so they are destroyed before the state is overwritten;
// assigning a fresh QueueWindows first would lose them. The tooltip is likewise taken off display
// before it is freed.
void eventQueueWindowsResetForTests() {
    if (g_w.tabs) uiTabControlDestroy(g_w.tabs);
    if (g_w.status) smfblock_Destroy(g_w.status);
    for (SMFBlock* b : g_w.blocks)
        if (b) smfblock_Destroy(b);
    removeToolTip(&g_w.nameTip);
    toolTipFree(&g_w.nameTip);
    g_w = QueueWindows{};
}
