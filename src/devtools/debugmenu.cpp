// The debug menu's tree, its two sources, the open-state memory, the "Debug Commands" profile
// and the menu commands.
#include "devtools/debugmenu.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "app/cmdparse.h"
#include "app/console.h"
#include "app/input.h"
#include "app/keybind.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "devtools/entdebugtext.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "platform/settingsstore.h"
#include "system/sysinfo.h"
#include "system/timing.h"
#include "textparser/cmdoldparse.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/structops.h"

namespace {

constexpr size_t kDebugMenuFileMax = 1 << 20;  // a developer's file; more is cut

// ---- The menu file

struct MenuFileEntry {
    // Filled by the parser through the tables below. A null name marks an "AddCommand:" line, and
    // a missing or empty command marks a menu.
    char* name;
    char* command;
    MenuFileEntry** children;  // EArray
    int open;
};
struct MenuFile {
    MenuFileEntry** entries;
};

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kEntries = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// Declared ahead because a menu may contain menus, so its table refers to itself and to the two
// tables defined after it.
extern const ParseTableRow ParseMenuEntry[];
extern const ParseTableRow ParseCommandEntry[];
extern const ParseTableRow ParseAddCommandEntry[];

// The three keywords land in one list in file order.
#define DEBUG_MENU_ENTRY_ROWS(T, field)                                                                          \
    {"Menu", kEntries, offsetof(T, field), sizeof(MenuFileEntry), ParseMenuEntry, 0},                            \
    {"Command:", kEntries | REDUNDANTNAME, offsetof(T, field), sizeof(MenuFileEntry), ParseCommandEntry, 0},     \
    {"AddCommand:", kEntries | REDUNDANTNAME, offsetof(T, field), sizeof(MenuFileEntry), ParseAddCommandEntry, 0}

const ParseTableRow ParseMenuEntry[] = {
    {"Name", kString | STRUCTPARAM, offsetof(MenuFileEntry, name), 0, nullptr, 0},
    {"Open:", TOK_INT, offsetof(MenuFileEntry, open), 0, nullptr, 0},
    // Never written in a menu: it gives the list's first table every field of the record.
    {"CommandText", kString, offsetof(MenuFileEntry, command), 0, nullptr, 0},
    DEBUG_MENU_ENTRY_ROWS(MenuFileEntry, children),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
// The entry ends at the line break, so name and command must stand on the keyword's own line.
const ParseTableRow ParseCommandEntry[] = {
    {"Name", kString | STRUCTPARAM, offsetof(MenuFileEntry, name), 0, nullptr, 0},
    {"Command", kString | STRUCTPARAM, offsetof(MenuFileEntry, command), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
// There is no name row here, so the name stays null; addFileEntries recognises the line by that.
const ParseTableRow ParseAddCommandEntry[] = {
    {"Command", kString | STRUCTPARAM, offsetof(MenuFileEntry, command), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseMenuFile[] = {
    DEBUG_MENU_ENTRY_ROWS(MenuFile, entries),
    {},
};

// ---- State

enum MenuCmd {
    kCmdUp = 1,
    kCmdDown,
    kCmdPageUp,
    kCmdPageDown,
    kCmdSelect,
    kCmdOpen,
    kCmdClose,
    kCmdCloseParent,
    kCmdExit,
    kCmdCopy,
    kCmdBind,
    kCmdMacro,
    kCmdCustomWindow,
};

struct Args {
    int held[4];
    int close, mouse;
};
// The command table points into this, so parsing a command line stores its arguments here before
// the handler looks at them. The held values stay between commands, and debugMenuAutoRepeat polls
// them.
Args g_args;

CmdParam pInt(int* v) { return {CMDTYPE_INT, v, 0}; }

Cmd g_menuCmds[] = {
    {0, "debugmenu_up", kCmdUp, {pInt(&g_args.held[0])}},
    {0, "debugmenu_down", kCmdDown, {pInt(&g_args.held[1])}},
    {0, "debugmenu_pageup", kCmdPageUp, {pInt(&g_args.held[2])}},
    {0, "debugmenu_pagedown", kCmdPageDown, {pInt(&g_args.held[3])}},
    {0, "debugmenu_select", kCmdSelect, {pInt(&g_args.close), pInt(&g_args.mouse)}},
    {0, "debugmenu_open", kCmdOpen, {}},
    {0, "debugmenu_close", kCmdClose, {}},
    {0, "debugmenu_closeparent", kCmdCloseParent, {}},
    {0, "debugmenu_exit", kCmdExit, {}},
    {0, "debugmenu_copy", kCmdCopy, {}},
    {0, "debugmenu_bind", kCmdBind, {}},
    {0, "debugmenu_macro", kCmdMacro, {}},
    {0, "debugmenu_customwindow", kCmdCustomWindow, {}},
    {},
};

// The two numbers after debugmenu_select are close and mouse. Enter runs the item and closes the
// menu, space runs it and keeps the menu; the left and right buttons do the same for the row under
// the pointer.
constexpr struct {
    const char* key;
    const char* command;
} kBindings[] = {
    {"up", "+debugmenu_up"},
    {"down", "+debugmenu_down"},
    {"pageup", "+debugmenu_pageup"},
    {"pagedown", "+debugmenu_pagedown"},
    {"right", "debugmenu_open"},
    {"left", "debugmenu_close"},
    {"enter", "debugmenu_select 1 0"},
    {"space", "debugmenu_select 0 0"},
    {"esc", "debugmenu_exit"},
    {"m", "debugmenu_exit"},
    {"lbutton", "debugmenu_select 1 1"},
    {"mbutton", "debugmenu_closeparent"},
    {"rbutton", "debugmenu_select 0 1"},
    {"ctrl+c", "debugmenu_copy"},
    {"ctrl+x", "debugmenu_copy"},
    {"ctrl+b", "debugmenu_bind"},
    {"ctrl+m", "debugmenu_macro"},
    {"ctrl+w", "debugmenu_customwindow"},
};

struct Menu {
    bool initialised = false;
    DebugMenuState state{};
    // Lives for the process (the key-binding stack may hold it to the end).
    KeyBindProfile* profile = nullptr;
    // Whether our profile is on the key-binding stack. push and pop test it, so repeated calls
    // cannot stack the profile twice or remove it twice.
    bool pushed = false;
    CmdList list{};
    // Open or closed by path key. It outlives the trees, which is how a newly received menu comes
    // back unfolded as it was left.
    std::unordered_map<std::string, bool> openStates;
    MenuFile file{};
    uint32_t (*clock)() = nullptr;
};
Menu& menu() {
    static Menu m;
    return m;
}

uint32_t defaultClock() { return uint32_t(timerMsecsSince2000()); }

// Joins two strings, cut to kDebugMenuTextMax characters in all, and always terminates; out needs
// one byte more than that. The first string has priority and the second gets the room left. The
// copies use memcpy, so out must not overlap either input.
void copyCut(char* out, const char* a, const char* b = "") {
    const size_t na = std::min(std::strlen(a), size_t(kDebugMenuTextMax));
    std::memcpy(out, a, na);
    const size_t nb = std::min(std::strlen(b), size_t(kDebugMenuTextMax) - na);
    std::memcpy(out + na, b, nb);
    out[na + nb] = 0;
}

void push() {
    Menu& m = menu();
    if (m.pushed) return;
    keybind_pushProfile(m.profile);
    m.pushed = true;
}
void pop() {
    Menu& m = menu();
    if (!m.pushed) return;
    keybind_popProfile(m.profile);
    m.pushed = false;
}

// Gives the keys back at once but keeps the tree. While closingTime is nonzero, commands are
// swallowed and debugMenuLoad may replace the menu; the tree is freed in debugMenuClose.
void startClosing(int time) {
    pop();
    menu().state.closingTime = time;
}

// Items with the same path share one entry, so the last one changed decides for both.
void storeOpen(DebugMenuItem* item) {
    menu().openStates[debugMenuStateKey(item)] = (item->flags & kDebugMenuItemOpen) != 0;
}

void flash(DebugMenuItem* item) {
    item->flags |= kDebugMenuItemFlashing;
    item->flashTime = debugMenuNowMs();
}

void setOpen(DebugMenuItem* item, bool open) {
    if (open) item->flags |= kDebugMenuItemOpen;
    else item->flags &= ~kDebugMenuItemOpen;
    storeOpen(item);
    flash(item);
}

bool isOpenGroup(const DebugMenuItem* item) {
    return debugMenuIsGroup(item) && (item->flags & kDebugMenuItemOpen);
}

// The row of an item, counted as debugMenuItemAtRow counts; -1 when it is not shown.
int rowOf(const DebugMenuItem* root, const DebugMenuItem* item) {
    int row = 0;
    struct Walk {
        static bool go(const DebugMenuItem* at, const DebugMenuItem* want, int* row) {
            if (at == want) return true;
            ++*row;
            // The contents of a closed group have no rows, so the walk neither counts nor searches
            // them.
            if (!isOpenGroup(at)) return false;
            for (const DebugMenuItem* c = at->firstChild; c; c = c->nextSibling)
                if (go(c, want, row)) return true;
            return false;
        }
    };
    return root && Walk::go(root, item, &row) ? row : -1;
}

DebugMenuItem* selectedItem() {
    DebugMenuState& s = menu().state;
    return debugMenuItemAtRow(s.root, s.selected);
}

// Moves up from the row until it shows an item (past the end: the last row).
void settleSelection() {
    DebugMenuState& s = menu().state;
    // A page up near the top can leave a negative row, which becomes 0 first. The walk down then
    // ends at the last shown row: 12 in a menu of 10 rows becomes 9. Without a tree the result is
    // 0.
    s.selected = std::max(0, s.selected);
    while (s.selected > 0 && !debugMenuItemAtRow(s.root, s.selected)) --s.selected;
    s.keyboardMoved = true;
}

// Inverts the panel's layout: y 22 is the first visible row, and each kDebugMenuRowHeight below it
// is one row more. The result may lie outside the menu, so the caller checks it.
int mouseRow(int my) { return (my - 22) / kDebugMenuRowHeight + menu().state.firstVisible; }

// ---- Reading the server's tree

struct Reader {
    Packet* packet;
    bool broken = false;

    // Covers both damage found here and errors flagged by the packet stream. It is asked after
    // reads, before their values are used to build items.
    bool failed() const { return broken || packet->stream.errorFlags != 0; }

    // One list of items under parent; false when the message is damaged.
    bool readList(DebugMenuItem* parent, int depth) {
        // The prefixes hold until the next prefix record of the same list. Being local, they do
        // not reach into nested lists, which start with empty ones.
        std::string displayPrefix, commandPrefix;
        for (;;) {
            const uint32_t start = pktReadBitPosition(packet);
            // A 1 bit announces a record and a 0 bit ends the list. A read that failed also stops
            // the loop, but then the result is false.
            if (!pktGetBits(packet, 1) || failed()) return !failed();
            const bool group = pktGetBits(packet, 1) != 0;
            const bool open = pktGetBits(packet, 1) != 0;
            // An open item that is not a group would mean nothing, so that pair of bits marks a
            // prefix record. After the prefixes "Go to " and "goto ", an item "A" with command "a"
            // becomes "Go to A" with "goto a".
            if (open && !group) {
                displayPrefix = pktGetString(packet);
                commandPrefix = pktGetString(packet);
                if (failed()) return false;
                continue;
            }
            DebugMenuItem* item = readItemBody(parent, group, open, displayPrefix, commandPrefix, depth);
            if (!item) return false;
            // Counted from the record's first bit, so a group's size includes everything nested in
            // it.
            item->packetBits = int(pktReadBitPosition(packet) - start);
        }
    }

    // Reads one item after its three leading bits, in the fixed order rollover, display text, then
    // children or command. On damage, a nested item returns null, since its parent already owns
    // what was made. The root has no parent, so it is returned for debugMenuReadTree to free.
    DebugMenuItem* readItemBody(DebugMenuItem* parent, bool group, bool open, const std::string& displayPrefix,
                                const std::string& commandPrefix, int depth) {
        std::string rollover;
        const bool hasRollover = pktGetBits(packet, 1) != 0;
        if (hasRollover) rollover = pktGetString(packet);
        std::string display = displayPrefix + pktGetString(packet);
        if (failed()) return nullptr;
        DebugMenuItem* item = nullptr;
        if (group) {
            item = debugmenu_ItemCreate(parent, display.c_str(), nullptr, open);
            if (hasRollover) item->rolloverText = strdup(rollover.c_str());
            // Nesting beyond what any menu needs is damage: the whole message is refused.
            if (depth >= kDebugMenuDepthMax) {
                broken = true;
                return parent ? nullptr : item;
            }
            if (!readList(item, depth + 1)) return parent ? nullptr : item;
        } else {
            const std::string command = commandPrefix + pktGetString(packet);
            if (failed()) return nullptr;
            item = debugmenu_ItemCreate(parent, display.c_str(), command.c_str(), open);
            if (hasRollover) item->rolloverText = strdup(rollover.c_str());
        }
        return item;
    }
};

void addFileEntries(DebugMenuItem* parent, MenuFileEntry* const* entries) {
    // The item that following "AddCommand:" lines extend. It is local, so such a line cannot reach
    // a command in another menu.
    DebugMenuItem* previous = nullptr;
    for (int i = 0; i < eaSize(&entries); ++i) {
        const MenuFileEntry* e = entries[i];
        if (!e->name) {
            // "AddCommand:" lines extend the command made just before in the same list.
            if (e->command && previous && previous->commandText[0]) {
                // copyCut cannot read from the buffer it writes, so the old text goes through a
                // copy. "heal 10" extended by "say hi" becomes two lines, "heal 10" and "say hi";
                // text beyond the limit is cut.
                char joined[kDebugMenuTextMax + 1];
                copyCut(joined, previous->commandText, "\n");
                copyCut(previous->commandText, joined, e->command);
            }
            continue;
        }
        if (e->command && *e->command) {
            previous = debugmenu_ItemCreate(parent, e->name, e->command, 0);
        } else {
            // A menu also becomes previous. Its command text is empty, so an "AddCommand:" right
            // after a menu is ignored and does not extend the command before it.
            previous = debugmenu_ItemCreate(parent, e->name, nullptr, e->open);
            addFileEntries(previous, e->children);
        }
    }
}

}  // namespace

// ---- Items

bool debugMenuIsGroup(const DebugMenuItem* item) { return item->firstChild || !item->commandText[0]; }

// Text before "$$" is the stable part used for the state key, and text after it is what the player
// sees. "Spawn$$^2Spawn now" is shown as "^2Spawn now"; without the mark the whole text serves for
// both.
const char* debugMenuShownText(const DebugMenuItem* item) {
    const char* split = std::strstr(item->displayText, "$$");
    return split ? split + 2 : item->displayText;
}

// Runs from the item up to the root: "Spawn" in "Local" in "Main" gives "Spawn::Local::Main".
// Dropping the part after "$$" lets the visible text change without losing the remembered state.
std::string debugMenuStateKey(const DebugMenuItem* item) {
    std::string key;
    for (const DebugMenuItem* at = item; at; at = at->parent) {
        if (at != item) key += "::";
        const char* split = std::strstr(at->displayText, "$$");
        key.append(at->displayText, split ? size_t(split - at->displayText) : std::strlen(at->displayText));
    }
    return key;
}

DebugMenuItem* debugmenu_ItemCreate(DebugMenuItem* parent, const char* displayText, const char* commandText,
                                    int open) {
    debugMenuInitKeybinds();
    auto* item = new DebugMenuItem{};
    copyCut(item->displayText, displayText ? displayText : "");
    // Passing a command, even an empty one, makes the open argument ignored.
    if (commandText) copyCut(item->commandText, commandText);
    else if (open) item->flags |= kDebugMenuItemOpen;
    // The parent must be linked before the state lookup below, because the key is built by walking
    // up the parents.
    item->parent = parent;
    if (parent) {
        if (parent->lastChild) parent->lastChild->nextSibling = item;
        else parent->firstChild = item;
        parent->lastChild = item;
    }
    Menu& m = menu();
    if (m.state.keepState) {
        // A remembered state wins over the one asked for, so a group the player closed stays
        // closed even if the server or the file says open.
        auto it = m.openStates.find(debugMenuStateKey(item));
        if (it != m.openStates.end()) {
            if (it->second) item->flags |= kDebugMenuItemOpen;
            else item->flags &= ~kDebugMenuItemOpen;
        }
    }
    return item;
}

// Frees the item with everything under it, but does not unlink it from its parent or siblings.
// Freeing an item inside a tree that lives on would leave pointers to it behind.
void debugMenuItemFree(DebugMenuItem* item) {
    if (!item) return;
    for (DebugMenuItem* c = item->firstChild; c;) {
        // Taken before the child is freed, since the link lives in the child.
        DebugMenuItem* next = c->nextSibling;
        debugMenuItemFree(c);
        c = next;
    }
    // The rollover text comes from strdup, so it goes back through free and not delete.
    std::free(item->rolloverText);
    delete item;
}

// Counts the item itself plus the rows an open group shows under it: a closed group is 1, an open
// one with two commands is 3, and null is 0.
int debugMenuVisibleCount(const DebugMenuItem* item) {
    if (!item) return 0;
    int n = 1;
    if (isOpenGroup(item))
        for (const DebugMenuItem* c = item->firstChild; c; c = c->nextSibling) n += debugMenuVisibleCount(c);
    return n;
}

// Skips whole subtrees by their row count. Say the root holds A, open with two commands, and then
// B. Row 4 becomes 3 after the root, A takes 3 rows and leaves 0, so the answer is B.
DebugMenuItem* debugMenuItemAtRow(DebugMenuItem* root, int row) {
    if (!root || row < 0) return nullptr;
    if (row == 0) return root;
    --row;
    if (!isOpenGroup(root)) return nullptr;
    for (DebugMenuItem* c = root->firstChild; c; c = c->nextSibling) {
        const int n = debugMenuVisibleCount(c);
        if (row < n) return debugMenuItemAtRow(c, row);
        row -= n;
    }
    return nullptr;
}

// ---- State and profile

void debugMenuInitKeybinds() {
    Menu& m = menu();
    // The other entry points call this first, so it must be cheap and harmless when repeated. Only
    // the first call after start or a test reset sets anything up.
    if (m.initialised) return;
    m.initialised = true;
    m.state = DebugMenuState{};
    m.state.warpRow = -1;
    m.state.keepState = true;
    m.state.motd = true;
    // A clock set before the first use is kept.
    if (!m.clock) m.clock = &defaultClock;
    cmdOldInitTable(g_menuCmds);
    m.list.entries[0].table = g_menuCmds;
    if (!m.profile) {
        m.profile = new KeyBindProfile{};
        m.profile->name = kDebugMenuProfileName;
        // What the menu does not know falls through to the game's profile.
        m.profile->flags = kKeyBindTrickle;
        m.profile->handler = &debugMenuHandleCommand;
        for (const auto& b : kBindings) keybind_setFromString(b.command, m.profile, b.key, false, 0);
    }
    m.openStates.reserve(kDebugMenuStateRoom);
}

DebugMenuState& debugMenuState() {
    debugMenuInitKeybinds();
    return menu().state;
}

KeyBindProfile* debugMenuProfile() {
    debugMenuInitKeybinds();
    return menu().profile;
}

void debugMenuSetClock(uint32_t (*nowMs)()) { menu().clock = nowMs ? nowMs : &defaultClock; }
uint32_t debugMenuNowMs() { return menu().clock ? menu().clock() : defaultClock(); }

std::string debugMenuFilePath() {
    const std::string folder = settingsUserFolder();
    // Without a user folder the bare file name is used, which the stream resolves against the
    // working directory.
    return folder.empty() ? std::string(kDebugMenuFileName) : folder + "/" + kDebugMenuFileName;
}

void debugMenuReloadFile(bool force) {
    debugMenuInitKeybinds();
    Menu& m = menu();
    if (m.state.fileLoaded && !force) return;
    // Cleared before the file is opened, so a forced reload of a file that has since gone leaves
    // no old entries.
    StructClearAndZero(ParseMenuFile, &m.file, sizeof m.file);
    // Set before the open is tried, so a missing file is not looked for again until a reload is
    // forced. New entries show up when debugMenuLoad next builds a tree, not in a menu already
    // open.
    m.state.fileLoaded = true;
    const std::string path = debugMenuFilePath();
    // The file lives outside the game's data folders: read whole, then parsed as text.
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text past 1048576 bytes is dropped before parsing, which may cut an entry in the middle.
    if (text.size() > kDebugMenuFileMax) text.resize(kDebugMenuFileMax);
    ParserReadText(text.c_str(), ParseMenuFile, &m.file);
}

DebugMenuItem* debugMenuReadTree(Packet* packet) {
    debugMenuInitKeybinds();
    Reader r{packet};
    const uint32_t start = pktReadBitPosition(packet);
    if (!pktGetBits(packet, 1) || r.failed()) return nullptr;
    const bool group = pktGetBits(packet, 1) != 0;
    const bool open = pktGetBits(packet, 1) != 0;
    DebugMenuItem* root = nullptr;
    // A prefix record cannot be the root, so that bit pair gives no tree.
    if (!(open && !group)) root = r.readItemBody(nullptr, group, open, "", "", 0);
    // A damaged message can still hand back a partly built root. It is freed here with all its
    // children, so the caller gets a whole tree or null.
    if (root && r.failed()) {
        debugMenuItemFree(root);
        root = nullptr;
    }
    if (root) root->packetBits = int(pktReadBitPosition(packet) - start);
    return root;
}

void debugMenuLoad(Packet* packet) {
    debugMenuInitKeybinds();
    Menu& m = menu();
    DebugMenuState& s = m.state;
    // A menu in use is not replaced, and the packet is left unread. One that is already closing
    // gives way to the new tree.
    if (s.root && s.closingTime == 0) return;
    debugMenuClose();
    DebugMenuItem* root = debugMenuReadTree(packet);
    // Read even when the tree failed, which keeps the reads in message order. The text is used
    // only if the stream has no error by then.
    std::string motd = pktGetString(packet);
    if (!root) return;
    // The server sends the menu whatever the player's level; its commands are for developers.
    if (accessLevel() < kAccessLevelDeveloper) {
        debugMenuItemFree(root);
        return;
    }
    s.root = root;
    s.motdText = packet->stream.errorFlags ? std::string() : motd;
    debugMenuReloadFile(false);
    DebugMenuItem* local = debugmenu_ItemCreate(root, "Local", nullptr, 0);
    const std::string reload = "Reload ^2" + debugMenuFilePath();
    debugmenu_ItemCreate(local, reload.c_str(), "reloadentdebugfilemenus", 0);
    // The file's entries are copied into the tree, so a later reload can clear the file's list
    // without touching an open menu.
    addFileEntries(local, m.file.entries);
    cmdParseDefault("-mouse_look");
    debugMenuOpen();
}

void debugMenuOpen() {
    debugMenuInitKeybinds();
    DebugMenuState& s = menu().state;
    const int count = debugMenuVisibleCount(s.root);
    // The selection survives from the last menu, but the new tree may have fewer rows. With no
    // tree the count is 0 and both positions become 0.
    s.selected = std::clamp(s.selected, 0, std::max(0, count - 1));
    s.firstVisible = std::clamp(s.firstVisible, 0, std::max(0, count - 1));
    s.closingTime = 0;
    s.keyboardMoved = true;
    if (s.root) s.root->flags |= kDebugMenuItemOpen;
    push();
    s.openingTime = 1;
    // Restarts the animation time, so the opening is not measured from the last frame of an
    // earlier menu.
    s.lastAnimationMs = debugMenuNowMs();
}

void debugMenuClose() {
    debugMenuInitKeybinds();
    DebugMenuState& s = menu().state;
    // The profile leaves the key-binding stack first, so menu keys stop before the tree they act
    // on is freed.
    pop();
    debugMenuItemFree(s.root);
    s.root = nullptr;
    s.closingTime = 0;
    s.openingTime = 0;
}

bool debugMenuIsActive() {
    debugMenuInitKeybinds();
    return menu().state.root != nullptr || entDebugMouseOverControl;
}

// ---- Commands

int debugMenuHandleCommand(const char* line, int, int) {
    debugMenuInitKeybinds();
    Menu& m = menu();
    DebugMenuState& s = m.state;
    // While the console is open the profile rests: typing there must not drive the menu.
    if (conIsOpen()) return 0;
    // While the menu slides in or out its commands count as handled but do nothing, so a key
    // pressed then does not act on a moving menu.
    if (s.openingTime || s.closingTime) return 1;
    CmdContext context{};
    context.accessLevel = accessLevel();
    Cmd* row = cmdOldExecute(&context, &m.list, line);
    if (!row) {
        // An unknown command returns 0 and is left to others. A known one that could not run,
        // through bad arguments for example, is ours: its message is printed and it counts as
        // handled.
        if (!context.found) return 0;
        if (context.message[0]) conPrintf("%s\n", context.message);
        return 1;
    }
    const uint32_t now = debugMenuNowMs();
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    switch (row->id) {
        case kCmdUp:
        case kCmdPageUp:
        case kCmdDown:
        case kCmdPageDown: {
            const int index = row->id - kCmdUp;
            // The held value is the command's argument. Zero moves nothing, and
            // debugMenuAutoRepeat sees the same zero and stops repeating.
            if (!g_args.held[index]) break;
            s.held[index] = 1;
            s.lastRepeatMs = now;
            // The first step is made here at once; the longer first delay then has to pass before
            // debugMenuAutoRepeat takes over.
            s.repeatDelay = kDebugMenuRepeatFirstMs;
            const bool page = row->id == kCmdPageUp || row->id == kCmdPageDown;
            const bool up = row->id == kCmdUp || row->id == kCmdPageUp;
            s.selected += (up ? -1 : 1) * (page ? kDebugMenuPageRows : 1);
            settleSelection();
            break;
        }
        case kCmdSelect: {
            const bool close = g_args.close != 0;
            if (g_args.mouse) {
                // A click on one of the on-screen controls belongs to that control, not to the row
                // behind it.
                if (entDebugMouseOverControl) break;
                if (mx > kDebugMenuPanelWidth && my >= 0) {
                    startClosing(kDebugMenuCloseHoldMs);
                    break;
                }
                const int r = mouseRow(my);
                // Clicks above or below the shown rows are ignored and leave the selection where
                // it was.
                if (r < 0 || r >= debugMenuVisibleCount(s.root)) break;
                s.selected = r;
            }
            DebugMenuItem* item = selectedItem();
            if (!item) break;
            // A group only folds or unfolds; the close argument does not matter for it.
            if (debugMenuIsGroup(item)) {
                setOpen(item, !(item->flags & kDebugMenuItemOpen));
                break;
            }
            // The commands run with the menu's profile off the stack, so it is not in their way if
            // they work with key bindings.
            pop();
            entDebugRunCommands(item->commandText);
            push();
            flash(item);
            if (close) startClosing(1);
            else ++item->executeCount;
            break;
        }
        case kCmdOpen: {
            DebugMenuItem* item = selectedItem();
            if (item && debugMenuIsGroup(item)) {
                // An open group's first child is on the row just below, so stepping in is a move
                // of one row. A closed group is opened first and keeps the selection.
                if (item->flags & kDebugMenuItemOpen) ++s.selected;
                else setOpen(item, true);
            }
            s.keyboardMoved = true;
            break;
        }
        case kCmdClose: {
            DebugMenuItem* item = selectedItem();
            if (item && isOpenGroup(item)) {
                setOpen(item, false);
            } else if (item && item->parent) {
                int before = 0;
                for (DebugMenuItem* c = item->parent->firstChild; c && c != item; c = c->nextSibling)
                    before += debugMenuVisibleCount(c);
                // Goes up to the parent by the rows between them. With the parent on row 1 and an
                // earlier sibling showing 3 rows, the item is on row 5, and 5 - (1 + 3) is 1.
                s.selected -= 1 + before;
            }
            s.keyboardMoved = true;
            break;
        }
        case kCmdCloseParent: {
            if (mx >= kDebugMenuPanelWidth) break;
            DebugMenuItem* item = selectedItem();
            if (!item) break;
            // An open group closes itself; a command or a closed group closes the group around it.
            // The selection moves to the parent first, as the selected row is about to disappear.
            if (!(item->flags & kDebugMenuItemOpen) && item->parent) {
                item = item->parent;
                s.selected = rowOf(s.root, item);
            }
            setOpen(item, false);
            s.keyboardMoved = true;
            s.warpRow = s.selected;
            break;
        }
        case kCmdExit:
            // Without a tree there is nothing to close, and a closing time set then would swallow
            // later commands.
            if (s.root) startClosing(kDebugMenuCloseHoldMs);
            break;
        case kCmdCopy:
            if (DebugMenuItem* item = selectedItem(); item && item->commandText[0]) winCopyToClipboard(item->commandText);
            break;
        case kCmdBind:
            // A bind writes the player's own bindings: developers only.
            if (accessLevel() < kAccessLevelDeveloper) {
                conPrintf("Binding menu commands needs developer access.\n");
                break;
            }
            // Only arms the mode. The key itself arrives as typed text, and debugMenuSearchAndBind
            // makes the bind with it.
            s.bindMode = true;
            break;
        case kCmdMacro:
            if (DebugMenuItem* item = selectedItem(); item && !debugMenuIsGroup(item)) {
                pop();
                cmdParsef("macro \"%s\" \"%s\"", item->displayText, item->commandText);
                push();
            }
            break;
        case kCmdCustomWindow: selectedItem(); break;
        default: break;
    }
    return 1;
}

void debugMenuAutoRepeat(uint32_t nowMs) {
    DebugMenuState& s = menu().state;
    for (int i = 0; i < 4; ++i) s.held[i] = g_args.held[i] ? 1 : 0;
    // Opposite keys held together cancel out, while a line key and a page key add up.
    const int step = (s.held[1] - s.held[0]) + kDebugMenuPageRows * (s.held[3] - s.held[2]);
    if (!(s.held[0] | s.held[1] | s.held[2] | s.held[3])) return;
    if (int64_t(nowMs) - int64_t(s.lastRepeatMs) <= s.repeatDelay) return;
    s.lastRepeatMs += uint32_t(s.repeatDelay);
    int moves = 1;
    // Catches up after a slow frame. Suppose the last repeat was at 1000, the delay is 400, the
    // period 50 and now is 1520. The first move brings the time to 1400, and the 120 left give two
    // more, so three moves are made and the time ends at 1500. The spare 20 count towards the next
    // one.
    const uint32_t further = (nowMs - s.lastRepeatMs) / kDebugMenuRepeatMs;
    moves += int(further);
    s.lastRepeatMs += further * kDebugMenuRepeatMs;
    s.repeatDelay = kDebugMenuRepeatMs;
    s.selected += moves * step;
    settleSelection();
}

void debugMenuSearchAndBind(uint32_t nowMs) {
    Menu& m = menu();
    DebugMenuState& s = m.state;
    // Typing after a pause starts a new search. The unsigned difference stays right when the
    // millisecond counter wraps.
    if (nowMs - s.lastKeyMs > kDebugMenuSearchMs) s.search[0] = 0;
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        s.lastKeyMs = nowMs;
        // Only printable ASCII, 32 to 126, joins the search. Other records still restart the pause
        // timer.
        if (r->type != kInpTextChar || r->code < 32 || r->code >= 127) continue;
        const size_t n = std::strlen(s.search);
        if (n < size_t(kDebugMenuSearchMax)) {
            s.search[n] = char(r->code);
            s.search[n + 1] = 0;
        }
        if (s.bindMode) {
            // The first printable key ends the mode, whether or not a bind can be made, so a later
            // search does not bind by accident.
            s.bindMode = false;
            std::string key;
            if (r->modifiers & kInpModAlt) key += "alt+";
            if (r->modifiers & kInpModCtrl) key += "ctrl+";
            if (r->modifiers & kInpModShift) key += "shift+";
            key += char(r->code);
            DebugMenuItem* item = selectedItem();
            // The access level is asked again because the key may come long after the mode was
            // armed.
            if (item && item->commandText[0] && accessLevel() >= kAccessLevelDeveloper) {
                pop();
                keybind_bindf(key.c_str(), item->commandText, true);
                push();
            }
        }
    }
    if (!s.search[0] || !s.root) return;
    // Only shown rows are searched, from the top, so items in closed groups are not found. This
    // runs on each call while the search text lasts, which holds the selection on the first match
    // until the pause clears it.
    const int count = debugMenuVisibleCount(s.root);
    for (int row = 0; row < count; ++row) {
        DebugMenuItem* item = debugMenuItemAtRow(s.root, row);
        if (item && nocase::startsWith(debugMenuShownText(item), s.search)) {
            s.selected = row;
            break;
        }
    }
}

void debugMenuResetForTests() {
    Menu& m = menu();
    if (m.initialised) {
        // Closing takes the profile off the key-binding stack, which must happen before the
        // profile is deleted below. The test on initialised matters too, as debugMenuClose would
        // otherwise set everything up just to tear it down.
        debugMenuClose();
        StructClearAndZero(ParseMenuFile, &m.file, sizeof m.file);
    }
    m.openStates.clear();
    if (m.profile) {
        keybindClearProfile(m.profile);
        delete m.profile;
        m.profile = nullptr;
    }
    m.initialised = false;
    g_args = Args{};
    m.clock = nullptr;
}
