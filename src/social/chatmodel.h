// The live chat model: the tabs (each a named selection of chat types and user channels with its
// stored lines), the joined and reserved user channels with their members, the five chat windows
// with a top and a bottom pane of tabs, and the current and previous tab. Tabs and channels point
// at each other both ways; a tab may wait for a channel by name until the join arrives. Main
// thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "widgets/uiscrollbar.h"

struct ChatChannel;
struct ContextMenu;
struct UITabControl;

inline constexpr int kChatTabNameCompare = 18;  // tab names match over this many characters
inline constexpr int kChatTabMaxLines = 1000;
inline constexpr int kChatWindowCount = 5;
inline constexpr uint32_t kChatTabLabelSelected = 0xffffffffu;
inline constexpr uint32_t kChatTabLabelNewText = 0xddddddffu;
inline constexpr uint32_t kChatTabLabelQuiet = 0x777777ffu;
inline constexpr uint32_t kChatHelpTabLabel = 0xff8800ffu;

// One stored line of a tab; routing adds what it needs to show and lay the line out.
struct SMFBlock;
// A line's laid-out text, owned by the one stored copy; a copied line lays itself out anew.
struct ChatLineBlock {
    SMFBlock* block = nullptr;
    ChatLineBlock() = default;
    ChatLineBlock(const ChatLineBlock&) {}
    ChatLineBlock& operator=(const ChatLineBlock& other);
    ~ChatLineBlock();
};

struct ChatLine {
    int type = 0;
    std::string text;  // formatted text
    bool laidOut = false;  // written by the chat window
    float height = 0;      // laid-out height in pixels
    ChatLineBlock layout{};
};

// A tab's lines, oldest first, in a ring: once a tab is full, a new line takes the oldest one's
// place and reuses its text buffer rather than freeing one and allocating another. The deque-like
// calls the chat code uses; a growing ring keeps each line's layout.
class ChatLineRing {
public:
    template <typename Ring, typename Line>
    class Iter {
    public:
        Iter(Ring* ring, size_t at) : ring_(ring), at_(at) {}
        Line& operator*() const { return (*ring_)[at_]; }
        Line* operator->() const { return &(*ring_)[at_]; }
        Iter& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iter& other) const { return at_ == other.at_; }
        bool operator!=(const Iter& other) const { return at_ != other.at_; }

    private:
        Ring* ring_;
        size_t at_;
    };
    using iterator = Iter<ChatLineRing, ChatLine>;
    using const_iterator = Iter<const ChatLineRing, const ChatLine>;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    ChatLine& operator[](size_t i) { return slots_[slot(i)]; }
    const ChatLine& operator[](size_t i) const { return slots_[slot(i)]; }
    ChatLine& front() { return (*this)[0]; }
    const ChatLine& front() const { return (*this)[0]; }
    ChatLine& back() { return (*this)[count_ - 1]; }
    const ChatLine& back() const { return (*this)[count_ - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    void clear();
    void pop_front();
    // Adds the line; the oldest leaves while more than limit are kept, and at the limit the new
    // line is written over the oldest.
    void pushKeeping(const ChatLine& line, size_t limit);

private:
    size_t slot(size_t i) const {
        const size_t at = head_ + i;
        return at < slots_.size() ? at : at - slots_.size();
    }
    void grow(size_t most);
    void pushBounded(const ChatLine& line, size_t most);

    std::vector<ChatLine> slots_;
    size_t head_ = 0, count_ = 0;
};

enum ChatDefaultKind : int { kChatDefaultNone = 0, kChatDefaultType = 1, kChatDefaultChannel = 2 };

struct ChatFilter {
    std::string name;
    std::vector<ChatChannel*> channels;  // attach order
    uint32_t typeMask[2] = {0, 0};
    int defaultKind = kChatDefaultNone;
    ChatChannel* defaultChannel = nullptr;
    int defaultType = 0;
    std::vector<std::string> pendingNames;  // channels shown but not joined yet
    bool hasPendingDefault = false;
    std::string pendingDefault;
    ChatLineRing lines;  // oldest first
    bool layoutAgain = false;
    float scrollOffset = 0;
    float totalHeight = 0;
    bool newText = false;
};

struct ChatChannelUser {
    std::string handle;
    int mode = 0;  // 1 may join, 2 may send, 4 operator, 8 administrator
    int dbId = 0;
};

struct ChatChannel {
    std::string name;
    std::vector<ChatFilter*> tabs;  // the tabs that show it
    std::vector<ChatChannelUser*> members;
    uint32_t colour = 0, colour2 = 0;
    int mode = 0;  // the channel's default rights
    int slot = -1; // settings slot 0..14, -1 none
    bool reserved = false;
    ChatChannelUser self;  // the player's own membership
};

struct ChatWindow {
    UITabControl* top = nullptr;
    UITabControl* bottom = nullptr;
    ScrollBar topScroll{}, bottomScroll{};
    ContextMenu* channelMenu = nullptr;  // filled by the chat context menus
    float divider = 0;  // the bottom pane's share of the height
    int lastMode = 0;
    int index = 0;
    int windowId = 0;
    int selectedPane = 0;  // 0 top, 1 bottom
    bool panesHidden = false;
};

// What the model tells the parts of chat built on it (settings, channel members, tab options,
// input, window layout). Each member does nothing until its owner installs it.
enum ChatTabMenuAction : int {
    kChatTabMenuEdit = 0,
    kChatTabMenuDelete,
    kChatTabMenuClear,
    kChatTabMenuMoveBottom,
    kChatTabMenuMoveTop,
};
struct ChatModelHooks {
    void (*sendSettings)() = nullptr;       // the chat settings to the server
    void (*sendSelectedTabs)() = nullptr;   // client command 40
    // The colours of the settings slot named so (case-insensitive); false when none is.
    bool (*settingsSlotColors)(const char* name, uint32_t* colour, uint32_t* colour2) = nullptr;
    void (*channelMembersRefresh)() = nullptr;
    void (*channelMembersChanged)(ChatChannel* channel) = nullptr;
    // The channel members tab's shown channel, and that the given member is its selection.
    ChatChannel* (*channelMembersShown)() = nullptr;
    void (*channelMembersShow)(ChatChannel* channel) = nullptr;
    void (*channelMembersForgetUser)(ChatChannelUser* user) = nullptr;
    void (*tabOptionsRemoveChannel)(ChatChannel* channel) = nullptr;
    void (*tabOptionsCancel)() = nullptr;   // closes the tab options when open
    void (*createInputLine)() = nullptr;
    void (*clearInputChannel)() = nullptr;  // the current input channel name
    void (*clearWindowTabs)() = nullptr;    // the windows' lines of every tab
    void (*flagWindowsLayout)() = nullptr;
    void (*tabMenuAction)(int action) = nullptr;  // a ChatTabMenuAction
};
void chatSetModelHooks(const ChatModelHooks& hooks);
// The tab whose context menu was opened last (the subject of a ChatTabMenuAction), or null.
ChatFilter* chatTabMenuSubject();
const ChatModelHooks& chatModelHooks();

// ---- Tabs
ChatFilter* chatFilterCreate(const char* name);
// Takes the tab out of every window and channel first, so nothing keeps pointing at it.
void chatFilterDestroy(ChatFilter* tab);
ChatFilter* chatFilterFindByName(const char* name);
const std::vector<ChatFilter*>& chatFilters();
bool chatFilterHasChannel(const ChatFilter* tab, const ChatChannel* channel);
void chatFilterAttachChannel(ChatFilter* tab, ChatChannel* channel);
void chatFilterDetachChannel(ChatChannel* channel, ChatFilter* tab);
void chatFilterDetachChannels(ChatFilter* tab, bool leaveSoleChannels);
void chatFilterAddPendingName(ChatFilter* tab, const char* name, bool isDefault);
void chatFilterRename(ChatFilter* tab, const char* name);
// Appends a line; past kChatTabMaxLines the oldest leaves.
void chatFilterAddLine(ChatFilter* tab, const ChatLine& line);
void chatFilterSelect(ChatFilter* tab);
void chatSelectAnyTab(ChatFilter* preferred);
ChatFilter* chatCurrentTab();
ChatFilter* chatPreviousTab();

// ---- Channels
ChatChannel* chatChannelCreate(const char* name, bool reserved);  // null without a player
ChatChannel* chatJoinedChannelFind(const char* name);
ChatChannel* chatReservedChannelFind(const char* name);
const std::vector<ChatChannel*>& chatJoinedChannels();
const std::vector<ChatChannel*>& chatReservedChannels();
// A reserved channel becomes joined (the chat server confirmed the join).
void chatChannelMarkJoined(ChatChannel* channel);
// Detaches it from every tab that still shows it, then frees it.
void chatChannelDestroy(ChatChannel* channel);
void chatChannelAttachToTabs(ChatChannel* channel, const char* name);
void chatChannelsToPending(bool destroyAll);
ChatChannelUser* chatChannelFindUser(ChatChannel* channel, const char* handle);
ChatChannelUser* chatChannelFindUserById(ChatChannel* channel, int dbId);
void chatChannelUserSet(ChatChannel* channel, const char* handle, int dbId, int mode);
void chatChannelUserRemove(const char* handle, ChatChannel* channel);

// ---- Windows (index 0 is window id 4, indices 1..4 are ids 38..41)
int chatWindowIndexFromId(int windowId);  // -1 for any other id
int chatWindowIdFromIndex(int index);     // -1 outside 0..4
void chatWindowInit(int index);
ChatWindow* chatWindowByIndex(int index);
ChatWindow* chatWindowById(int windowId);
void chatWindowAddFilter(ChatWindow* window, ChatFilter* tab, bool bottom);
void chatWindowRemoveFilter(ChatFilter* tab, ChatWindow* window);
ChatWindow* chatWindowOfFilter(const ChatFilter* tab);
bool chatFilterInAnyWindow(const ChatFilter* tab);
void chatWindowClearPanes(ChatWindow* window);
void chatWindowMergePanes(int windowId);
// The tab's entry goes to the window's other pane.
void chatWindowMoveFilter(ChatFilter* tab, bool toBottom);
void chatWindowOpen(ChatWindow* window);
// The label colour of a tab in a pane.
uint32_t chatTabLabelColour(const ChatFilter* tab, bool selected);

// ---- Life cycle
void chatInit();
void chatReset();
