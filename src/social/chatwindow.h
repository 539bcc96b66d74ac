// The five chat windows (ids 4 and 38 to 41): panes of tabs split by a draggable divider, the
// lazily laid-out lines of each pane's selected tab, and the primary window's input line,
// channel buttons, quick-chat and hide buttons. Main thread only.
#pragma once

#include <cstdint>

struct ChatFilter;
struct TTDrawContext;
struct ChatLine;
struct ChatWindow;

inline constexpr float kChatInputHeight = 25;     // the input line's share of window 4
inline constexpr float kChatHiddenKeep = 28;      // what a hidden primary window keeps
inline constexpr float kChatMinPane = 26;         // the least height of either pane
inline constexpr int kChatMaxTabs = 20;

// The draw function of every chat window (the window manager names the window).
int chatWindow();

// ---- What the drawing decides, apart from the drawing

// The pane's lines laid out lazily: a line is measured only when it was not yet or the tab asks
// for a new layout, and only near the view [scroll, scroll + view]; the rest keep their height.
// The total grows by one spacing unit. A pane scrolled to the end follows its new lines; toEnd
// (a divider drag) scrolls to the end. The tab's layout and new-text flags are cleared.
using ChatMeasureFn = float (*)(ChatLine* line, void* context);
void chatPaneLayout(ChatFilter* tab, float viewHeight, float spacing, bool toEnd, ChatMeasureFn measure,
                    void* context);

// A released divider: at 0 or 1 the panes merge into the top pane, else each keeps at least
// kChatMinPane of the area (given in reference units). The settings are sent.
void chatDividerRelease(ChatWindow* window, float divider, float areaUnits);
// An empty top pane takes the bottom pane's tabs; an empty bottom pane closes. Sends the settings
// when it changed something; returns whether it did.
bool chatWindowPaneUpkeep(ChatWindow* window);
// A dragged tab dropped into the offered lower half of a window without a bottom pane.
void chatWindowDropTabBelow(ChatWindow* window, ChatFilter* tab);

// A chat tab carried by the interface's drag (from any chat window's strip), or null.
ChatFilter* chatDraggedTab();
// Whether a window offers its lower half to a dragged tab: it has no bottom pane (divider 0) and
// does not show that tab already.
bool chatWindowOffersSplit(const ChatWindow* window, const ChatFilter* tab);

// The divider handle's look per window: it fades in while the mouse is over the divider line (or
// drags it) and out otherwise, the fade changing by the frame time in seconds.
enum class ChatDividerLook { Hidden, Appearing, Shown, Fading };
float chatDividerFadeStep(int windowId, bool over, float seconds);  // the new fade, 0..1
ChatDividerLook chatDividerLook(int windowId);

// Re-reads the chat font size when the interface scale or the font size option changed since the
// last call (every window lays its lines out again then); returns whether it did.
bool chatFontSizeFollow(float uiScale, int fontOption);

// "hideprimarychat": window 4's text hidden or shown again (window 4 must be open).
void chatHidePrimaryText();
int chatHiddenPrimary();
void chatSetHiddenPrimary(int amount);
// Window layouts reset: a hidden primary window grows back first.
void chatWindowUpdateDims();

// The quick-chat button's square (x, y, width, height in screen units), or with window 4 closed
// the point at half the screen width and a third of its height (width and height 0).
void chatQuickChatButtonRect(float out[4]);
bool chatQuickChatBlocked();

// Whether the empty-window button "AddTabButton" is offered (fewer than 20 tabs).
bool chatAddTabButtonShown();
// Its click: a tab with an empty name, its options open for the window.
void chatAddTabClicked(ChatWindow* window);

// The welcome lines and status commands, once after each entry into the game.
void chatWelcomeOnce();
void chatWelcomeReset();  // back at the login screen


// Every window lays its lines out again on the next frame.
void chatFlagWindowsLayout();
bool chatWindowsLayoutFlagged();

// A drop onto a chat window: what the cursor carries, as a text link for the input line. The
// owner of the drag (the trays) installs it; it ends the drag and puts a tray power back.
struct ChatWindowHooks {
    bool (*takeDroppedLink)(char* out, int size) = nullptr;
    bool (*dragging)() = nullptr;
};
void chatSetWindowHooks(const ChatWindowHooks& hooks);
const ChatWindowHooks& chatWindowHooks();
// The drop over a window: the link goes to the input line. Returns whether one did.
bool chatWindowTakeDrop();

// The chat fonts' fixed style (the font layer's override): font 17 italic alone, font 14 bold
// alone, their outline and shadow bytes cleared; other fonts are left alone.
inline constexpr int kChatFontItalic = 17, kChatFontBold = 14;
void chatApplyFontStyle(TTDrawContext* style, int fontId);

void chatWindowsResetForTests();
