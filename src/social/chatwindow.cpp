// The chat windows: panes, divider, lazily laid-out lines, and the primary window's input line.
#include "social/chatwindow.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/ttglyph.h"
#include "graphics/atlas.h"
#include "social/chatinput.h"
#include "social/chatmenus.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/sprite.h"
#include "ui/uiframe.h"
#include "ui/uijoinedframe.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"
#include "widgets/uicursor.h"

namespace {

// The window with this id carries the input line, the channel label and buttons, the quick-chat
// and hide buttons, and its text can be hidden. The other chat windows are panes alone.
constexpr int kPrimaryId = 4;
constexpr uint32_t kCurrentStrip = 0x00ff0000u;  // green; the window's alpha is added
constexpr uint32_t kFocusFrame = 0x00ff003fu;
constexpr const char* kResizeCursor = "cursor_win_vertresize.tga";

// One drag is shared by all chat windows, so while a window's divider is held no other window can
// start dragging or light up its handle.
struct Divider {
    int window = -1;  // the window id being dragged, -1 none
    // Distance in pixels from the divider line to the mouse at the press. Keeping it through the
    // drag stops the line from jumping to the cursor.
    float grab = 0;
};

struct DividerFade {
    int windowId = 0;
    float fade = 0;
    ChatDividerLook look = ChatDividerLook::Hidden;
};

struct WindowsState {
    // Height taken off the primary window, in units before the window scale, or 0 while its text
    // shows. It is both the amount to give back and the hidden flag.
    int hiddenPrimary = 0;
    // Raised by chatFlagWindowsLayout and lowered by the first open chat window to reach its check
    // in chatWindow.
    bool layoutFlag = false;
    bool welcomed = false;
    Divider drag;
    DividerFade fades[kChatWindowCount];
    // Starts at 0, which no usable scale equals, so the first chatFontSizeFollow call counts as a
    // change.
    float lastUiScale = 0;
    int lastFontOption = -1;
};
WindowsState g_state;
ChatWindowHooks g_hooks;

// A growing window counts as open, so its panes are drawn while it is still reaching its size.
bool isOpenOrOpening(int id) {
    const int mode = windowGetMode(id);
    return mode == kWdwOpen || mode == kWdwGrowing;
}

void sendSettings() { chatSettingsSendToServer(); }

// The slot is found by the window's index, not by a stored id, so it needs no set-up. An id that
// is not a chat window's gives null, which callers must handle.
DividerFade* fadeOf(int windowId) {
    for (int i = 0; i < kChatWindowCount; ++i)
        if (chatWindowIdFromIndex(i) == windowId) {
            g_state.fades[i].windowId = windowId;
            return &g_state.fades[i];
        }
    return nullptr;
}

ChatFilter* paneTab(UITabControl* pane) {
    return pane ? static_cast<ChatFilter*>(uiTabControlGetCurrentData(pane)) : nullptr;
}

}  // namespace

void chatSetWindowHooks(const ChatWindowHooks& hooks) { g_hooks = hooks; }
const ChatWindowHooks& chatWindowHooks() { return g_hooks; }

// ---- Lazy layout

void chatPaneLayout(ChatFilter* tab, float view, float spacing, bool toEnd, ChatMeasureFn measure, void* context) {
    if (!tab) return;
    const float oldTotal = tab->totalHeight;
    // Judged against the height before this pass, because new lines have not been added to it yet.
    // The half pixel absorbs rounding, so a view resting at the end still counts as there.
    const bool atEnd = tab->scrollOffset + view >= oldTotal - 0.5f;
    // Lines within a view's height of the visible part are near enough to lay out now, so a pane
    // following its newest lines measures them in the frame they arrive.
    const float nearTop = tab->scrollOffset - view;
    // With a view of 100 and an offset of 300, lines touching 200 to 500 are measured. A line
    // outside that range that was never laid out keeps the height it came with, so a long history
    // costs little per frame.
    const float nearBottom = tab->scrollOffset + 2 * view;
    float y = 0;
    for (ChatLine& line : tab->lines) {
        const bool stale = !line.laidOut || tab->layoutAgain;
        if (stale && y <= nearBottom && y + line.height >= nearTop && measure) {
            line.height = measure(&line, context);
            line.laidOut = true;
        }
        // Runs for skipped lines too. The position uses heights already corrected in this pass, so
        // the range test for later lines follows any change above them.
        y += line.height;
    }
    const float total = y + spacing;
    tab->totalHeight = total;
    const float end = std::max(0.0f, total - view);
    // With a view of 100, a total growing from 300 to 320 and an offset of 200, the view was at
    // the end and moves to 220. At an offset of 150 the reader had scrolled back, and the view
    // stays put.
    if (toEnd || (atEnd && total > oldTotal)) tab->scrollOffset = std::max(tab->scrollOffset, end);
    if (toEnd) tab->scrollOffset = end;
    // Brings the offset back in range when the text has shrunk. The end is never below 0, so the
    // bounds cannot cross even when the text is shorter than the view.
    tab->scrollOffset = std::clamp(tab->scrollOffset, 0.0f, end);
    tab->layoutAgain = false;
    tab->newText = false;
}

// ---- Panes and divider

void chatDividerRelease(ChatWindow* w, float divider, float areaUnits) {
    if (!w) return;
    // The divider is the bottom pane's share of the area. Let go at either edge, one pane has no
    // room left, so the panes become one and the share returns to 0, which means no bottom pane.
    if (divider <= 0 || divider >= 1) {
        chatWindowMergePanes(w->windowId);
        w->divider = 0;
    } else {
        // The minimum pane height as a share of the area, capped at one half so that the lower
        // bound cannot pass the upper one. An area of one and a half minimum panes would ask for
        // two thirds, and gets an even split instead.
        const float least = areaUnits > 0 ? std::min(0.5f, kChatMinPane / areaUnits) : 0.5f;
        w->divider = std::clamp(divider, least, 1 - least);
    }
    sendSettings();
}

// Called on each drawn frame to keep the divider in step with the tabs. Settings go to the server
// only when something changed, which is also when it returns true.
bool chatWindowPaneUpkeep(ChatWindow* w) {
    if (!w) return false;
    // An empty top pane above a filled bottom one is folded away, so the remaining tabs take the
    // whole window.
    if (uiTabControlCount(w->top) == 0 && uiTabControlCount(w->bottom) > 0) {
        chatWindowMergePanes(w->windowId);
        w->divider = 0;
        sendSettings();
        return true;
    }
    // Once the last bottom tab has gone, a non-zero divider would keep reserving space for an
    // empty pane.
    if (uiTabControlCount(w->bottom) == 0 && w->divider != 0) {
        w->divider = 0;
        sendSettings();
        return true;
    }
    return false;
}

void chatWindowDropTabBelow(ChatWindow* w, ChatFilter* tab) {
    if (!w || !tab || w->divider != 0) return;
    // A tab already in this bottom pane stays where it is. Otherwise it leaves its present window
    // before it is added, so it is not listed twice.
    if (chatWindowOfFilter(tab) == w && uiTabControlHasData(w->bottom, tab)) return;
    if (ChatWindow* from = chatWindowOfFilter(tab)) chatWindowRemoveFilter(tab, from);
    chatWindowAddFilter(w, tab, true);
    w->divider = 0.5f;
    sendSettings();
}

// The owner is compared with both tab controls of every chat window before the data is cast,
// because the cast holds only for tabs that live in a chat pane.
ChatFilter* chatDraggedTab() {
    const UITab* dragged = uiTabDragged();
    if (!dragged || !dragged->owner) return nullptr;
    for (int i = 0; i < kChatWindowCount; ++i) {
        const ChatWindow* w = chatWindowById(chatWindowIdFromIndex(i));
        if (w && (dragged->owner == w->top || dragged->owner == w->bottom)) return static_cast<ChatFilter*>(dragged->data);
    }
    return nullptr;
}

// Refused while a bottom pane exists, while the text is hidden, and for the tab the top pane is
// currently showing.
bool chatWindowOffersSplit(const ChatWindow* w, const ChatFilter* tab) {
    if (!w || !tab || w->divider != 0 || w->panesHidden) return false;
    return paneTab(w->top) != tab;
}

// The fade runs from 0 to 1 in one second and back at the same rate: a quarter second over a
// hidden handle gives 0.25 and the look Appearing. Negative time counts as none.
float chatDividerFadeStep(int windowId, bool over, float seconds) {
    DividerFade* d = fadeOf(windowId);
    if (!d) return 0;
    const float step = std::max(0.0f, seconds);
    d->fade = std::clamp(d->fade + (over ? step : -step), 0.0f, 1.0f);
    if (over) d->look = d->fade >= 1 ? ChatDividerLook::Shown : ChatDividerLook::Appearing;
    else d->look = d->fade <= 0 ? ChatDividerLook::Hidden : ChatDividerLook::Fading;
    return d->fade;
}

// Reports the look left by the last chatDividerFadeStep and does not advance it.
ChatDividerLook chatDividerLook(int windowId) {
    const DividerFade* d = fadeOf(windowId);
    return d ? d->look : ChatDividerLook::Hidden;
}

// Each open or closed chat window calls this every frame. The new values are stored before the
// work is done, so one change triggers a single reread and relayout, and later calls return false.
bool chatFontSizeFollow(float uiScale, int fontOption) {
    if (uiScale == g_state.lastUiScale && fontOption == g_state.lastFontOption) return false;
    g_state.lastUiScale = uiScale;
    g_state.lastFontOption = fontOption;
    chatFontSizeReread();
    chatFlagWindowsLayout();
    return true;
}

// ---- Hiding the primary window's text

int chatHiddenPrimary() { return g_state.hiddenPrimary; }
// Sets the stored amount without resizing the window, and negative amounts become 0. Resizing is
// left to chatHidePrimaryText.
void chatSetHiddenPrimary(int amount) { g_state.hiddenPrimary = std::max(0, amount); }

// A toggle: it hides the text when nothing is hidden and restores it otherwise. It acts only on a
// fully open window, since the size of one still growing is not the size to shrink or restore.
void chatHidePrimaryText() {
    WindowState* ws = windowState(kPrimaryId);
    if (!ws || windowGetMode(kPrimaryId) != kWdwOpen) return;
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    windowGetDims(kPrimaryId, &x, &y, &z, &width, &height, &scale, nullptr, nullptr);
    if (!(scale > 0)) scale = 1;
    const bool opensUp = ws->tabsFlipped != 0;
    if (g_state.hiddenPrimary) {
        // The amount is stored unscaled and multiplied by the present scale, so the right height
        // comes back even if the scale changed while the text was hidden.
        const float grow = float(g_state.hiddenPrimary) * scale;
        height += grow;
        // Moving the top edge by the same amount keeps the bottom edge, and so the input line, in
        // place. With the tabs flipped, the top edge stays fixed and the bottom one moves.
        if (!opensUp) y -= grow;
        g_state.hiddenPrimary = 0;
    } else {
        // At a height of 300 and a scale of 1.5 the window is 200 units high, and all but
        // kChatHiddenKeep of them are hidden. A window no taller than that is left alone.
        const int amount = int(height / scale - kChatHiddenKeep);
        if (amount <= 0) return;
        g_state.hiddenPrimary = amount;
        const float shrink = float(amount) * scale;
        height -= shrink;
        if (!opensUp) y += shrink;
    }
    windowSetDims(kPrimaryId, x, y, width, height);
    windowSendState(kPrimaryId);
    // Set here as well as in chatWindow, so code that runs before the window's next frame already
    // sees the panes as hidden.
    if (ChatWindow* w = chatWindowById(kPrimaryId)) w->panesHidden = g_state.hiddenPrimary != 0;
    sendSettings();
}

void chatWindowUpdateDims() {
    // The guard turns the toggle into a one-way restore. Without it, a call while the text is
    // showing would hide it.
    if (g_state.hiddenPrimary) chatHidePrimaryText();
}

// ---- Buttons and once-per-entry lines

void chatQuickChatButtonRect(float out[4]) {
    // With the primary window closed there is no button, so callers get an empty rectangle at the
    // middle of the screen's width and a third of the way down.
    if (!isOpenOrOpening(kPrimaryId)) {
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        out[0] = float(sw) / 2;
        out[1] = float(sh) / 3;
        out[2] = out[3] = 0;
        return;
    }
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    windowGetDims(kPrimaryId, &x, &y, &z, &width, &height, &scale, nullptr, nullptr);
    const AtlasTex* icon = uiArt("quick_chat.tga");
    // An icon 20 wide at scale 2 gives a side of 46. A missing icon still leaves a 3-unit strip,
    // so the rectangle keeps its position.
    const float side = ((icon ? float(icon->width) : 0) + 3) * scale;
    out[0] = x + width - 6 * scale - side;
    out[1] = y + height - 25 * scale;
    out[2] = side;
    out[3] = 22 * scale;
}

bool chatQuickChatBlocked() { return !entOwnPlayer(); }

bool chatAddTabButtonShown() { return chatFilters().size() < size_t(kChatMaxTabs); }

void chatAddTabClicked(ChatWindow* w) {
    // Nothing is created while another tab's options are open, because the new tab goes straight
    // into that same editor.
    if (!chatAddTabButtonShown() || chatTabOptionsEditedTab()) return;
    if (ChatFilter* tab = chatFilterCreate("")) chatTabOptionsOpen(w, tab);
}

void chatWelcomeOnce() {
    const Entity* e = entOwnPlayer();
    // This runs every frame, so it waits for the player entity, whose name the greeting needs, and
    // then latches until chatWelcomeReset.
    if (g_state.welcomed || !e) return;
    g_state.welcomed = true;
    for (const char* c : {"respec_status", "tailor_status", "auc_loginupdate", "architect_loginupdate"})
        cmdParseDefault(c);
    const char* name = e->name;
    addSystemChatMsgf(kChatSystem, "WelcomeToGame", name);
    for (const ChatTabSettings& t : chatSettings().tabs)
        if (nocase::equal(t.name, "Help") && chatTypeMaskHas(t.typeMask, kChatHelp))
            addSystemChatMsgf(kChatSystem, "WelcomeHelpChannel", name);
    addSystemChatMsg(localizedPrintf("WelcomeGMOTD"), kChatSystem, 0);
}

void chatWelcomeReset() { g_state.welcomed = false; }

void chatFlagWindowsLayout() {
    // Besides this flag every tab is marked, because wrapped line heights depend on the font size
    // and have to be measured again.
    g_state.layoutFlag = true;
    for (ChatFilter* t : chatFilters()) t->layoutAgain = true;
}
bool chatWindowsLayoutFlagged() { return g_state.layoutFlag; }

bool chatWindowTakeDrop() {
    if (!VTR_HOOK_INSTALLED(g_hooks, takeDroppedLink)) return false;
    char link[1024] = {};
    // The hook may report success and still leave the buffer empty. That counts as no drop, so
    // true means that text really reached the input line.
    if (!g_hooks.takeDroppedLink(link, int(sizeof link)) || !link[0]) return false;
    chatInputAppend(link);
    return true;
}

void chatApplyFontStyle(TTDrawContext* style, int fontId) {
    if (!style || (fontId != kChatFontItalic && fontId != kChatFontBold)) return;
    constexpr uint32_t kStyleBits = kTTItalic | kTTBold | kTTOutline | kTTDropShadow | kTTShadowBlur;
    // The chosen style replaces the old ones instead of adding to them: outlined bold text given
    // the italic font ends up italic only. Flags outside the style bits survive.
    style->flags = (style->flags & ~kStyleBits) | (fontId == kChatFontItalic ? kTTItalic : kTTBold);
    style->outlineWidth = style->shadowX = style->shadowY = style->shadowBlur = 0;
}

// ---- Drawing

namespace {

// One window's geometry for the current frame. It is also the context handed through
// chatPaneLayout to measureLine, so lines are wrapped to the same width they are drawn at.
struct Frame {
    int id = 0;
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
};

// Keeps the top three bytes and takes the window's last byte: 0x00ff0000 with a window colour
// ending in 80 gives 0x00ff0080, so the strip fades with its window.
uint32_t withAlpha(uint32_t rgb, uint32_t windowColour) { return (rgb & 0xffffff00u) | (windowColour & 0xffu); }

constexpr int kChatLineLengthLimit = 1023;
constexpr int kChatBaseFontSize = 12;  // the size the default text style is drawn at

// The lines' text style: the default one at the chat font size.
const SmfTextDefaults* lineAttribs() {
    // Static so that the returned pointer outlives the call. It is refilled every time, which lets
    // a changed font size through.
    static SmfTextDefaults attribs;
    attribs = smfDefaultAttribs;
    // A percentage of the base size in whole numbers: font size 15 gives 100 * 15 / 12 = 125.
    const int scale = 100 * chatFontSize() / kChatBaseFontSize;
    attribs.value[kSmfStackScale] = std::clamp(scale, kSmfMinScale, kSmfMaxScale);
    return &attribs;
}

float measureLine(ChatLine* line, void* context) {
    const auto* f = static_cast<const Frame*>(context);
    // The block is made at a line's first measurement and then kept with the line. Lines that
    // never came near the view have none, and drawPaneLines skips them.
    if (!line->layout.block) {
        line->layout.block = smfblock_Create();
        line->layout.block->maxLength = kChatLineLengthLimit;
    }
    // Must match the width given to smf_Display, or the text would wrap differently from its
    // measured height. The 26 units are the 10 left of the text and 16 kept free on the scroll
    // bar's side.
    const float width = std::max(1.0f, f->width - 26 * f->scale);
    return float(smf_ParseAndFormat(line->text.c_str(), line->layout.block, 0, 0, f->z, width, 10000, false, false,
                                    true, lineAttribs(), nullptr));
}

void drawPaneLines(const Frame& f, ChatWindow* w, ChatFilter* tab, ScrollBar* bar, float top, float height) {
    if (!tab || height <= 0) return;
    const float view = height;
    // Layout comes first because the scroll bar needs the new total height. While this window's
    // divider is dragged the view is pinned to the newest lines.
    chatPaneLayout(tab, view, f.scale, g_state.drag.window == f.id, &measureLine, const_cast<Frame*>(&f));
    float offset = tab->scrollOffset;
    CBox area;
    BuildCBox(&area, f.x, top, f.width, height);
    bar->offset = int(offset);
    doScrollBar(bar, int(view), int(tab->totalHeight), f.x + f.width - 8 * f.scale, top, f.z + 2, &area, nullptr,
                f.scale, f.scale);
    // The scroll bar works in whole pixels and may have moved the offset, so it is read back and
    // clamped before any line is placed.
    tab->scrollOffset = std::clamp(float(bar->offset), 0.0f, std::max(0.0f, tab->totalHeight - view));
    offset = tab->scrollOffset;
    float y = 0;
    for (ChatLine& line : tab->lines) {
        const float lineTop = top + y - offset;
        y += line.height;
        // Heights are added before this test, so skipped lines still push later ones down. A line
        // partly inside the pane is drawn.
        if (!line.layout.block || lineTop + line.height < top || lineTop > top + height) continue;
        smf_Display(line.layout.block, f.x + 10 * f.scale, lineTop, f.z + 1, f.width - 26 * f.scale, line.height,
                    false, false, lineAttribs(), nullptr);
    }
    (void)w;
}

void drawInputLine(const Frame& f, float labelWidth) {
    const float lineY = f.y + f.height - kChatInputHeight * f.scale;
    CBox box;
    BuildCBox(&box, f.x + labelWidth, lineY, f.width - labelWidth - 60 * f.scale, kChatInputHeight * f.scale);
    if (chatInputHasFocus())
        drawFramePlain(0, kFocusFrame, 1, 6, box.lx, box.ly, f.z + 3, CBoxWidth(&box), CBoxHeight(&box), f.scale);
    if (mouseClickHit(&box, 0)) chatInputFocus(true);
    else if (mouseDownAny(0) && !mouseCollision(&box)) chatInputFocus(false);
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    // Typing is handled before the text is printed, so this frame's keys already show. Enter is
    // remembered and acted on after printing. Without focus no typing is read.
    const bool enter = chatInputHasFocus() && chatInputTypeFrame();
    printTextRaw(box.lx + 6 * f.scale, box.hy - (chatFontSize() >= 17 ? 6 : 8) * f.scale, f.z + 4, f.scale, f.scale, 0,
                 chatInputText().c_str());
    if (enter) chatInputEnter();
}

float drawChannelLabel(const Frame& f) {
    chatChannelLabelReconcile();
    const std::string text = chatChannelLabelText();
    uint32_t colours[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    chatChannelLabelColours(colours);
    fontSet(&defaultFont);
    // Measured at normal size, so the 1.1 growth under the mouse does not shift the input line
    // that starts after the label.
    const float width = float(textWidthNoTranslate(text.c_str(), &defaultFont, f.scale, f.scale)) + 6 * f.scale;
    const float y = f.y + f.height - 8 * f.scale;
    CBox box;
    BuildCBox(&box, f.x + 10 * f.scale, y - 18 * f.scale, width, 20 * f.scale);
    const float grow = mouseCollision(&box) ? 1.1f : 1.0f;
    if (mouseClickHit(&box, kMouseButtonLeft)) contextMenu_displayAtMouse(chatInputChannelMenu());
    fontColor(colours[1], colours[0]);
    printTextRaw(f.x + 10 * f.scale, y, f.z + 4, f.scale * grow, f.scale * grow, 0, text.c_str());
    // Where the input line begins, counted from the window's left edge: text 50 wide at scale 1
    // returns 50 + 6 + 10 = 66.
    return width + 10 * f.scale;
}

void drawChannelButtons(const Frame& f) {
    float x = f.x + 13 * f.scale;
    const float y = f.y + f.height - 22 * f.scale;
    const int current = chatInputChannelType();
    for (const ChatChannelButton& b : chatChannelButtons(chatPlayerInLevelingPact())) {
        AtlasTex* icon = uiArt(b.type == current ? b.largeIcon : b.smallIcon);
        if (icon && drawSpriteButton(icon, x, y, f.z + 3, f.scale, f.scale, 0xffffffffu, 0xffffffffu, 0))
            chatChannelButtonClick(b.type);
        // Advances even when an icon is missing, so the remaining buttons keep their places.
        x += 12 * f.scale;
    }
    chatInputCheckLevelingPact(chatPlayerInLevelingPact());
}

void drawCentred(AtlasTex* t, float x, float y, float z, float s, uint32_t colour) {
    if (!t) return;
    display_sprite_ex(t, nullptr, x - t->width * s / 2, y - t->height * s / 2, z, s, s, colour, colour, colour, colour,
                      0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
}

// A chat tab dragged over a window without a bottom pane: the lower half is offered as a new
// bottom pane, and letting go there puts the tab into it.
void offerSplit(const Frame& f, ChatWindow* w, float area) {
    ChatFilter* tab = chatDraggedTab();
    if (!chatWindowOffersSplit(w, tab)) return;
    // The same half that chatWindowDropTabBelow sets as the divider, so the pane appears exactly
    // where the frame was offered.
    const float half = area / 2;
    CBox lower;
    BuildCBox(&lower, f.x, f.y + half, f.width, half);
    drawFramePlain(0, f.colour, 1, 10, f.x, f.y + half, f.z + 1, f.width, half, f.scale);
    if (!mouseCollision(&lower) || mouseIsDown(0)) return;
    chatWindowDropTabBelow(w, tab);
    uiHookCall<&UiHudHooks::dragClear>(uiHudHooks());
}

// The divider: pressed while strictly between 0 and 1 it follows the mouse until released.
void dragDivider(const Frame& f, ChatWindow* w, float area) {
    if (area <= 0) return;
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    const float lineY = f.y + area * (1 - w->divider);
    CBox handle;
    BuildCBox(&handle, f.x, lineY - 4 * f.scale, f.width - 12 * f.scale, 8 * f.scale);
    // Only a divider that can be dragged offers its handle: at 0 or 1 its line is the window's edge.
    const bool movable = w->divider > 0 && w->divider < 1;
    // A dragged divider stays lit even when the mouse outruns the handle, and a drag in another
    // window keeps this one dark.
    const bool over = g_state.drag.window == f.id || (g_state.drag.window < 0 && movable && mouseCollision(&handle));
    const float fade = chatDividerFadeStep(f.id, over, TIMESTEP / kTimestepsPerSecond);
    if (over) cursorSet(nullptr, kResizeCursor, 0, 10, 15);
    if (fade > 0) {
        // The fade becomes the alpha byte of a white tint: 0.5 gives 128, or 0xffffff80.
        const uint32_t tint = 0xffffff00u | uint32_t(std::lround(fade * 255));
        const float mid = f.x + (f.width - 12 * f.scale) / 2;
        drawCentred(uiArt("Chat_separator_handle.tga"), mid, lineY, f.z + 6, f.scale, tint);
        drawCentred(uiArt("Chat_separator_arrow_up.tga"), mid, lineY - 8 * f.scale, f.z + 6, f.scale, tint);
        drawCentred(uiArt("Chat_separator_arrow_down.tga"), mid, lineY + 8 * f.scale, f.z + 6, f.scale, tint);
    }
    if (g_state.drag.window < 0 && movable && mouseDownHit(&handle, 0)) {
        g_state.drag.window = f.id;
        g_state.drag.grab = float(my) - lineY;
    }
    if (g_state.drag.window != f.id) return;
    const float y = float(my) - g_state.drag.grab;
    // Undoes the lineY formula. While the button is held the share may reach 0 or 1, and the drag
    // goes on because it no longer depends on the handle being movable.
    w->divider = std::clamp(1 - (y - f.y) / area, 0.0f, 1.0f);
    if (!mouseIsDown(0)) {
        g_state.drag.window = -1;
        // The area is divided by the scale because the minimum pane height is in unscaled units.
        // Limits, merging and saving wait for the release, so the settings are not sent on every
        // frame of the drag.
        chatDividerRelease(w, w->divider, area / f.scale);
    }
}

WindowState* ws(int id) { return windowState(id); }

// A left or right click in a pane makes it the window's selected pane and its tab the current;
// a click on another window lying over the pane is that window's.
void selectClickedPane(ChatWindow* w, int pane, ChatFilter* tab, float x, float y, float width, float height) {
    if (height <= 0) return;
    CBox box;
    BuildCBox(&box, x, y, width, height);
    if (!mouseClickHitOnTop(&box, kMouseButtonLeft, w->windowId) &&
        !mouseClickHitOnTop(&box, kMouseButtonRight, w->windowId))
        return;
    // The pane becomes the selected one even if it has no tab to make current.
    w->selectedPane = pane;
    if (tab) chatFilterSelect(tab);
}

// The quick-chat button at the right end of the input line and the hide button beside it.
void drawPrimaryButtons(const Frame& f, const WindowState* state) {
    float rect[4];
    chatQuickChatButtonRect(rect);
    setWindowToolTip(rect[0], rect[1], rect[2], rect[3], "quickChatTip", nullptr, kPrimaryId);
    if (AtlasTex* icon = uiArt("quick_chat.tga")) {
        if (drawSpriteButton(icon, rect[0], rect[1], f.z + 4, f.scale, f.scale, 0xffffffffu, 0xffffffffu, true))
            cmdParseDefault("QuickChat");
        if (AtlasTex* detail = uiArt("quick_chat_detail.tga"))
            drawSpriteButton(detail, rect[0], rect[1], f.z + 5, f.scale, f.scale, 0xffffffffu, 0xffffffffu, false);
    }
    // The arrow points the way the window will change.
    const bool up = (g_state.hiddenPrimary != 0) != (state && state->tabsFlipped);
    if (AtlasTex* arrow = uiArt(up ? "Jelly_arrow_up.tga" : "Jelly_arrow_down.tga"))
        if (drawSpriteButton(arrow, f.x + f.width - 40 * f.scale, f.y + f.height - 22 * f.scale, f.z + 4, f.scale,
                             f.scale, 0xffffffffu, 0xffffffffu, true))
            cmdParseDefault("hideprimarychat");
}

}  // namespace

// Runs one frame of the current chat window. It settles drops, font changes and the current tab,
// then splits the height into panes, draws frames and tab strips, tidies empty panes, draws the
// primary window's input row and finally handles pane clicks and draws the lines. The order
// matters: the strips decide which tab each pane shows, and the channel label decides where the
// input line starts. The return value is 0 on every path.
int chatWindow() {
    Frame f;
    f.id = windowCurrent();
    ChatWindow* w = chatWindowById(f.id);
    if (!w) return 0;
    const bool primary = f.id == kPrimaryId;
    if (!entOwnPlayer()) {
        // Without a player the input line is not drawn, so it must not go on holding the focus.
        if (primary) chatInputFocus(false);
        return 0;
    }
    chatWelcomeOnce();
    chatMenusBuild();
    if (!windowGetDims(f.id, &f.x, &f.y, &f.z, &f.width, &f.height, &f.scale, &f.colour, &f.back)) return 0;
    if (!(f.scale > 0)) f.scale = 1;
    const bool open = isOpenOrOpening(f.id);

    CBox whole;
    BuildCBox(&whole, f.x, f.y, f.width, f.height);
    if (VTR_CALL_HOOK(g_hooks, dragging) && mouseCollision(&whole) && mouseUpAny(0)) chatWindowTakeDrop();

    const UiStepSlots& slots = uiStepSlots();
    chatFontSizeFollow(VTR_HOOK_INSTALLED(slots, globalScale) ? slots.globalScale() : 1.0f, chatOption("DefaultChatFontSize"));

    w->panesHidden = primary && g_state.hiddenPrimary != 0;
    ChatFilter* current = chatCurrentTab();
    if (!current) chatSelectAnyTab(nullptr);
    else if (chatWindowOfFilter(current) == w && (w->panesHidden || !open)) chatSelectAnyTab(current);
    if (!open) {
        // Remembering the mode while closed lets the check further down notice the frame in which
        // the window becomes fully open.
        w->lastMode = windowGetMode(f.id);
        return 0;
    }

    const float area = f.height - (primary ? kChatInputHeight * f.scale : 0);
    float bottomHeight = 0;
    // An area of 300 with a divider of 0.25 gives a bottom pane of 75 and a top pane of 225. Both
    // heights are taken before dragDivider runs, so a drag shows from the next frame.
    if (!w->panesHidden) bottomHeight = area * w->divider;
    const float topHeight = w->panesHidden ? 0 : area - bottomHeight;
    if (!w->panesHidden) dragDivider(f, w, area);

    // Two panes share one frame split at the divider.
    if (bottomHeight > 0)
        drawJoinedFrameEx(3, 10, f.x, f.y, f.z, f.scale, f.width, topHeight, f.height - topHeight, f.colour, f.back,
                          nullptr, nullptr, 0);
    else
        drawFramePlain(f.back, f.colour, 1, 10, f.x, f.y, f.z, f.width, f.height, f.scale);
    if (primary && !w->panesHidden) drawChannelButtons(f);

    const float strip = groupTabStripThickness() * f.scale;
    ChatWindow* currentWindow = chatWindowOfFilter(chatCurrentTab());
    auto stripColour = [&](UITabControl* pane) {
        // The strip turns green for the one pane that holds the current tab. The window is
        // compared first, so other windows keep their own colour.
        const bool holds = currentWindow == w && uiTabControlHasData(pane, chatCurrentTab());
        return holds ? withAlpha(kCurrentStrip, f.colour) : f.colour;
    };
    ChatFilter* topTab = nullptr;
    ChatFilter* bottomTab = nullptr;
    if (!w->panesHidden) {
        topTab = static_cast<ChatFilter*>(drawTabControl(w->top, f.x + 10 * f.scale, f.y, f.z + 2, f.width - 20 * f.scale,
                                                         strip, f.scale, f.colour, stripColour(w->top), 0));
        if (bottomHeight > 0)
            bottomTab = static_cast<ChatFilter*>(drawTabControl(w->bottom, f.x + 10 * f.scale, f.y + topHeight, f.z + 2,
                                                                f.width - 20 * f.scale, strip, f.scale, f.colour,
                                                                stripColour(w->bottom), 0));
    }
    offerSplit(f, w, area);
    // Runs after the strips and the split offer, since moving a tab away can leave a pane empty.
    chatWindowPaneUpkeep(w);

    if (!w->panesHidden && uiTabControlCount(w->top) == 0 && uiTabControlCount(w->bottom) == 0) {
        fontSet(&defaultFont);
        printTextEx(f.x + f.width / 2, f.y + area / 2, f.z + 3, f.scale, f.scale, 0, "NoTabsInWindow");
        if (chatAddTabButtonShown()) {
            // While a tab's options are open the button is drawn grey, and the test on flags keeps
            // a click on it from adding a tab.
            const int flags = chatTabOptionsEditedTab() ? kGenericGrey : 0;
            if (drawGenericButton(0, "AddTabButton", nullptr, nullptr, f.x + f.width / 2, f.y + area / 2 + 24 * f.scale,
                                  f.z + 3, 120 * f.scale, f.scale, flags) &&
                !flags)
                chatAddTabClicked(w);
        }
    }

    if (primary) {
        const float label = drawChannelLabel(f);
        drawPrimaryButtons(f, ws(f.id));
        drawInputLine(f, label);
    }
    // The first open window to get here spends the flag and leaves its lines undrawn for this
    // frame. The mark on each tab stays until its own pane is laid out.
    if (g_state.layoutFlag) {
        g_state.layoutFlag = false;
        return 0;
    }
    // Lines measured while the window was growing were wrapped to a passing width, so they are
    // measured again once it is fully open.
    if (w->lastMode != kWdwOpen && windowGetMode(f.id) == kWdwOpen) {
        if (topTab) topTab->layoutAgain = true;
        if (bottomTab) bottomTab->layoutAgain = true;
    }
    if (!w->panesHidden) {
        // Comes before the menu, so a right click has already made the clicked pane and its tab
        // the selected ones when the menu opens.
        selectClickedPane(w, 0, topTab ? topTab : paneTab(w->top), f.x, f.y + strip, f.width, topHeight - strip);
        if (bottomHeight > 0)
            selectClickedPane(w, 1, bottomTab ? bottomTab : paneTab(w->bottom), f.x, f.y + topHeight + strip, f.width,
                              bottomHeight - strip);
        // A right click in the panes opens the window's own menu.
        CBox panes;
        BuildCBox(&panes, f.x, f.y + strip, f.width, area - strip);
        if (ContextMenu* menu = chatWindowMenu(w->index);
            menu && mouseClickHitOnTop(&panes, kMouseButtonRight, w->windowId))
            contextMenu_displayAtMouseEx(menu, w);
        // The tab strip's thickness is taken off the pane. If that leaves no height, drawPaneLines
        // returns without doing anything.
        drawPaneLines(f, w, topTab ? topTab : paneTab(w->top), &w->topScroll, f.y + strip, topHeight - strip);
        if (bottomHeight > 0)
            drawPaneLines(f, w, bottomTab ? bottomTab : paneTab(w->bottom), &w->bottomScroll, f.y + topHeight + strip,
                          bottomHeight - strip);
    }
    w->lastMode = windowGetMode(f.id);
    return 0;
}

void chatWindowsResetForTests() {
    // Drops the drag, fades, hidden amount and welcome latch together with the installed hooks, so
    // a test must set its hooks again afterwards.
    g_state = WindowsState{};
    g_hooks = ChatWindowHooks{};
}
