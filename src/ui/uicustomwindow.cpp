/*
 * Keeps the list of macro windows, moves it between ".window" text and memory, and draws each
 * window's rows. customWindowsLoad empties the list, collects and parses the files, then
 * customWindowsSetUp gives windows consecutive ids and fills the window manager's records for
 * them. From then on the manager owns position and size, and customWindowsSave reads them back
 * before it writes. Adding, editing, deleting and dragging rows all end in a save of the whole
 * list. A windowId of 0 marks a listed window that has no manager record. A load or clear frees
 * every window and button, so pointers must not be kept across one.
 */
#include "ui/uicustomwindow.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include <cmath>

#include "app/cmdparse.h"
#include "core/earray.h"
#include "core/estring.h"
#include "entity/tray.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/fileutil.h"
#include "platform/settingsstore.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"
#include "widgets/uiworldclick.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "protocol/playercmds.h"

// ---- The file form

namespace {

// The parser fills these records through byte offsets, so they hold plain char pointers and
// earrays. customWindowsParse copies them into CustomWindow objects, and customWindowsFileText
// builds them again for writing.
struct CwButtonText {
    char* name;
    char* command;
};

// x and y are fractions of the screen, while width and height are in pixels.
struct CwWindowText {
    char* name;
    float x, y, width, height;
    CwButtonText** buttons;
    int open;
};

struct CwFileText {
    CwWindowText** windows;
};

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// Both values stand on the keyword's own line and the line's end closes the record, as in: Button
// "Wave" "emote wave".
const ParseTableRow kButtonTable[] = {
    {"Name", kString | STRUCTPARAM, offsetof(CwButtonText, name), 0, nullptr, 0},
    {"Command", kString | STRUCTPARAM, offsetof(CwButtonText, command), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kWindowTable[] = {
    {"Name", kString | STRUCTPARAM, offsetof(CwWindowText, name), 0, nullptr, 0},
    {"X", TOK_F32, offsetof(CwWindowText, x), 0, nullptr, 0},
    {"Y", TOK_F32, offsetof(CwWindowText, y), 0, nullptr, 0},
    {"WD", TOK_F32, offsetof(CwWindowText, width), 0, nullptr, 0},
    {"HT", TOK_F32, offsetof(CwWindowText, height), 0, nullptr, 0},
    // Buttons and dividers share one list and keep their order; a divider is a button without
    // a command, and is written back as one.
    {"Button", kList, offsetof(CwWindowText, buttons), sizeof(CwButtonText), kButtonTable, 0},
    {"TextDivider", kList | REDUNDANTNAME, offsetof(CwWindowText, buttons), sizeof(CwButtonText), kButtonTable, 0},
    {"Open", TOK_INT, offsetof(CwWindowText, open), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kFileTable[] = {
    {"Window", kList, offsetof(CwFileText, windows), sizeof(CwWindowText), kWindowTable, 0},
    {},
};

// ---- State

struct State {
    // Owned here and released only by customWindowsClear. The objects are allocated singly, so
    // their addresses hold while the vector grows; menus, the edit request and drags rely on that.
    std::vector<CustomWindow*> windows;
    // Built by the first load and kept through later clears and reloads.
    ContextMenu* buttonMenu = nullptr;
    CustomWindowHooks hooks;
    // Loads repeat on every file change, so this keeps the folder callback from being registered
    // more than once.
    bool callbackSet = false;
};

State& st() {
    static State s;
    return s;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kRowStep = 24;
constexpr float kButtonHeight = 20;
constexpr char kMacroIcon[] = "Macro_Button_01";

// Does not take the window out of the list; the caller has to drop the pointer itself.
void freeWindow(CustomWindow* w) {
    for (CustomWindowButton* b : w->buttons) delete b;
    delete w;
}

// Never below 1, because customWindowsSave divides by it.
int screenWidth() {
    int w = 0, h = 0;
    windowScreenSize(&w, &h);
    return std::max(w, 1);
}
int screenHeight() {
    int w = 0, h = 0;
    windowScreenSize(&w, &h);
    return std::max(h, 1);
}

// Compares addresses and never reads through button, so it can be asked about a pointer whose
// button may already be deleted. index is written only on a hit.
CustomWindow* windowHolding(const CustomWindowButton* button, int* index) {
    for (CustomWindow* w : st().windows)
        for (size_t i = 0; i < w->buttons.size(); ++i)
            if (w->buttons[i] == button) {
                if (index) *index = int(i);
                return w;
            }
    return nullptr;
}

// The bare file name of a window's file: what passes between players never leaves the folder.
std::string bareFileName(const std::string& fileName) {
    // Both separators count on every platform: "customwindows/my.window" and "..\my.window" both
    // give "my.window".
    const size_t slash = fileName.find_last_of("/\\");
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A name ending in a slash leaves an empty base. This, the dot names, names over 255 bytes and
    // names with a colon (a drive or stream on Windows) all become the default name.
    if (base.empty() || base == "." || base == ".." || base.size() > 255 || base.find(':') != std::string::npos)
        return "custom.window";
    return base;
}

// ---- Editing

struct EditRequest {
    CustomWindowButton* button;
    bool command;  // else the name
};
// One request at a time: opening another edit overwrites it. customWindowsClear resets it, after
// which an answer finds no button.
EditRequest s_edit;

void editAnswered(void*) {
    const char* text = dialogGetEntryText();
    // The button may have been deleted while the dialog was open, so it is looked up again before
    // being written to. An empty answer for the command turns the row into a divider, since
    // divider() tests only for an empty command.
    if (!text || !windowHolding(s_edit.button, nullptr)) return;
    (s_edit.command ? s_edit.button->command : s_edit.button->name) = text;
    customWindowsSave();
}

void openEdit(CustomWindowButton* button, bool command) {
    // The menu holds a raw button pointer, which may have outlived its button by the time an entry
    // is picked.
    if (!windowHolding(button, nullptr)) return;
    s_edit = {button, command};
    dialogSetEditText(command ? button->command.c_str() : button->name.c_str());
    dialogStd(DIALOG_TEXT_ENTRY, 0, 0, command ? "Edit Command" : "Edit Name", nullptr, &editAnswered, nullptr,
              nullptr, 0, nullptr, nullptr, 0, 0, kCustomWindowEditLength, nullptr);
}

void menuEditName(void* data) { openEdit(static_cast<CustomWindowButton*>(data), false); }
void menuEditCommand(void* data) { openEdit(static_cast<CustomWindowButton*>(data), true); }
void menuDelete(void* data) { customWindowDeleteButton(static_cast<CustomWindowButton*>(data)); }

void buildButtonMenu() {
    if (st().buttonMenu) return;
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addCode(m, &contextMenu_alwaysAvailable, nullptr, &menuEditName, nullptr, "Edit &Name", nullptr);
    contextMenu_addCode(m, &contextMenu_alwaysAvailable, nullptr, &menuEditCommand, nullptr, "Edit &Command", nullptr);
    contextMenu_addCode(m, &contextMenu_alwaysAvailable, nullptr, &menuDelete, nullptr, "Delete", nullptr);
    contextMenu_setLiteralTexts(m);
    st().buttonMenu = m;
}

// The collapsed button of a window: the toggle is called directly, never through a command
// line built from the name (a name from another player's file may carry "$$").
void toggleFromChild(WindowState* w) {
    if (CustomWindow* cw = customWindowFind(w->id)) customWindowToggle(cw->name.c_str());
}

// Binds a window to one manager record. The id must be below kWdwStateCount; the caller checks
// this and also updates the custom window count.
void setUpOne(CustomWindow* cw, int id) {
    WindowState* w = windowState(id);
    cw->windowId = id;
    w->id = id;
    w->drawFunction = &customWindowDraw;
    // Sizes lose their fraction and are raised to the minimum: 200.7 becomes 200, and a missing or
    // zero width becomes 30.
    w->base.width = std::max(int(cw->width), kCustomWindowMinSize);
    w->base.height = std::max(int(cw->height), kCustomWindowMinSize);
    w->base.scale = 1.0f;
    w->base.resizeMode = kWdwResizeBoth;
    w->minWidth = w->minHeight = kCustomWindowMinSize;
    w->maxWidth = w->maxHeight = 10000;
    w->base.startState = kWdwStartOpen;
    w->base.colour = kWhite;
    w->base.backColour = kWdwDefaultBack;
    // The manager's mode is open even for a collapsed window. The collapsed state lives in
    // cw->open alone, which customWindowDraw and customWindowCollapsedChrome read.
    w->base.mode = kWdwOpen;
    w->frameSize = 13;
    w->saved = 0;
    // Turns fractions into pixels: x = 0.5 on a screen 1920 wide gives 960. customWindowsSave does
    // the reverse.
    windowSetPos(id, cw->x * float(screenWidth()), cw->y * float(screenHeight()));
    // Copied only after base is filled in, so the collapsed form starts with the same scale, size
    // and colours.
    w->collapsed = w->base;
    w->childCount = 0;
    windowInitChildButton(0, w, 0, cw->name.c_str(), nullptr);
    w->children[0].action = &toggleFromChild;
    w->childCount = 1;
}

}  // namespace

// ---- The list

void customWindowSetHooks(const CustomWindowHooks& hooks) { st().hooks = hooks; }
const CustomWindowHooks& customWindowHooks() { return st().hooks; }
const std::vector<CustomWindow*>& customWindowList() { return st().windows; }

// Detaches the manager's records before freeing the windows, so no record keeps a draw function
// for a window that is gone.
void customWindowsClear() {
    for (int id = kCustomWindowFirstId; id < kWdwStateCount; ++id) {
        WindowState* w = windowState(id);
        if (!w) continue;
        w->drawFunction = nullptr;
        w->id = 0;
    }
    windowSetCustomCount(0);
    s_edit = {};  // an open edit dialog's button goes with its window
    for (CustomWindow* w : st().windows) freeWindow(w);
    st().windows.clear();
}

// Appends to out without clearing it. Windows read before an error are still appended when the
// result is false, so the caller decides whether to keep them. Null or empty text is refused
// outright.
bool customWindowsParse(const char* text, const char* fileName, std::vector<CustomWindow*>* out) {
    if (!text || !*text) return false;
    CwFileText file{};
    const bool ok = ParserReadText(text, kFileTable, &file);
    for (int i = 0; i < eaSize(&file.windows); ++i) {
        const CwWindowText* t = file.windows[i];
        auto* w = new CustomWindow;
        w->name = t->name ? t->name : "";
        w->fileName = fileName ? fileName : kCustomWindowDefaultFile;
        // The text can yield NaN or infinity, and converting those to int in setUpOne would be
        // undefined. A bad position becomes 0.5; a bad size becomes 0 and is later raised to the
        // minimum.
        w->x = std::isfinite(t->x) ? t->x : 0.5f;
        w->y = std::isfinite(t->y) ? t->y : 0.5f;
        w->width = std::isfinite(t->width) ? t->width : 0;
        w->height = std::isfinite(t->height) ? t->height : 0;
        w->open = t->open ? 1 : 0;
        for (int j = 0; j < eaSize(&t->buttons); ++j) {
            const CwButtonText* b = t->buttons[j];
            // A missing command becomes an empty string, which is what marks a divider.
            w->buttons.push_back(new CustomWindowButton{b->name ? b->name : "", b->command ? b->command : ""});
        }
        out->push_back(w);
    }
    // All texts have been copied into std::string by now, so the parser's memory can go.
    StructClearFields(kFileTable, &file);
    return ok;
}

// Ids follow list order without gaps: the first window gets 128, the second 129. The manager must
// have been cleared of earlier custom windows first, as customWindowsLoad does.
void customWindowsSetUp() {
    int count = 0;
    for (CustomWindow* cw : st().windows) {
        const int id = kCustomWindowFirstId + count;
        if (id >= kWdwStateCount) {
            // The window stays in the list and is still written on save, with the position and
            // size it was read with.
            cw->windowId = 0;  // more than the ids hold: not set up
            continue;
        }
        setUpOne(cw, id);
        ++count;
    }
    windowSetCustomCount(count);
}

namespace {

struct Found {
    std::string fileName;  // as the windows keep it
    std::string path;      // where it is read from
    bool userFolder;
};
// collect is a plain function pointer with no argument of its own to carry the result, so the map
// reaches it here. It points at a local of customWindowsLoad and is valid only during the scans.
std::map<std::string, Found>* s_found;
// Tells collect which scan is running: false for the game's data folders, true for the per-user
// folder.
bool s_scanUser;

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which bytes above 127 would be
    // where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int collect(const char* folder, FileScanData* data) {
    if (data->attributes & 0x10) return kFileScanDescend;
    const std::string name = data->name;
    // ".window" is seven characters long. The length test comes first so the pointer arithmetic
    // cannot start before the name.
    if (name.size() < 7 || strcasecmp(name.c_str() + name.size() - 7, ".window") != 0) return 0;
    const std::string base = bareFileName(name);
    // fileName loses any subfolder the scan found, since saving writes to the one folder; path
    // keeps the real place to read from.
    Found f{std::string(kCustomWindowFolder) + "/" + base, std::string(folder) + "/" + name, s_scanUser};
    // Keys ignore case and the first file found is kept, except that a user file replaces it: the
    // user's "My.window" takes the place of the game's "my.window".
    auto [at, added] = s_found->emplace(lower(base), f);
    if (!added && s_scanUser) at->second = f;
    return 0;
}

// A file that cannot be opened gives an empty string, which customWindowsParse refuses, and so the
// whole load fails.
std::string readWhole(const Found& f) {
    std::string text;
    if (f.userFolder) {
        FILE* in = std::fopen(f.path.c_str(), "rb");
        if (!in) return text;
        char buf[4096];
        size_t n = 0;
        // Reading stops once 1 MiB (1,048,576 bytes) is held; anything after that is left out.
        constexpr size_t kMaxBytes = 1u << 20;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0 && text.size() < kMaxBytes) text.append(buf, n);
        std::fclose(in);
        return text;
    }
    int length = 0;
    if (void* data = fileAlloc(f.path.c_str(), &length)) {
        text.assign(static_cast<const char*>(data), size_t(std::max(length, 0)));
        free(data);
    }
    return text;
}

void fileChangedCallback(const char* path, int) { customWindowsFileChanged(path); }

}  // namespace

// All or nothing: one file that fails to parse empties the whole list and returns false. Finding
// no files at all is a success with an empty list.
bool customWindowsLoad() {
    customWindowsClear();
    buildButtonMenu();
    std::map<std::string, Found> found;
    s_found = &found;
    s_scanUser = false;
    fileScanAllDataDirs(kCustomWindowFolder, &collect);
    const std::string user = settingsUserFolder();
    if (!user.empty()) {
        const std::string folder = user + "/" + kCustomWindowFolder;
        // With an error code passed in, a folder that does not exist gives an empty loop instead
        // of an exception.
        std::error_code error;
        s_scanUser = true;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (!entry.is_regular_file(error)) continue;
            FileScanData data{};
            std::snprintf(data.name, sizeof data.name, "%s", entry.path().filename().c_str());
            collect(folder.c_str(), &data);
        }
    }
    s_found = nullptr;
    bool ok = true;
    // The map is sorted by lower-case file name, so that order, then the order within each file,
    // decides which window gets which id.
    for (const auto& [key, f] : found) {
        const std::string text = readWhole(f);
        if (!customWindowsParse(text.c_str(), f.fileName.c_str(), &st().windows)) ok = false;
    }
    if (!ok) {
        customWindowsClear();
        return false;
    }
    customWindowsSetUp();
    // Not registered while the login menu is current; a later successful load outside it does so.
    if (!st().callbackSet && !menuIsCurrent(MENU_LOGIN)) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "*.window", &fileChangedCallback);
        st().callbackSet = true;
    }
    return true;
}

// ---- Saving

bool customWindowFilePath(const std::string& fileName, std::string* out) {
    // Without a per-user folder there is nowhere to write: returns false and leaves out untouched.
    const std::string user = settingsUserFolder();
    if (user.empty()) return false;
    *out = user + "/" + kCustomWindowFolder + "/" + bareFileName(fileName);
    return true;
}

std::string customWindowsFileText(const std::vector<const CustomWindow*>& windows) {
    // Records that point at the windows' own texts: the writer only reads them.
    std::vector<CwWindowText> texts(windows.size());
    // Sized once, with each inner vector resized before addresses are taken from it. The earrays
    // point into these vectors, so growing one later would leave them dangling.
    std::vector<std::vector<CwButtonText>> buttons(windows.size());
    CwFileText file{};
    for (size_t i = 0; i < windows.size(); ++i) {
        const CustomWindow* w = windows[i];
        CwWindowText& t = texts[i];
        t = CwWindowText{};
        t.name = const_cast<char*>(w->name.c_str());
        t.x = w->x;
        t.y = w->y;
        t.width = w->width;
        t.height = w->height;
        t.open = w->open;
        buttons[i].resize(w->buttons.size());
        for (size_t j = 0; j < w->buttons.size(); ++j) {
            buttons[i][j].name = const_cast<char*>(w->buttons[j]->name.c_str());
            buttons[i][j].command = const_cast<char*>(w->buttons[j]->command.c_str());
            eaPush(&t.buttons, &buttons[i][j]);
        }
        eaPush(&file.windows, &t);
    }
    char* text = nullptr;
    ParserWriteTextString(&text, kFileTable, &file);
    std::string out = text ? text : "";
    estrDestroy(&text);
    // Frees only the pointer arrays. StructClearFields must not be used here, because the strings
    // belong to the windows and the records to the vectors.
    for (CwWindowText& t : texts) eaDestroy(&t.buttons);
    eaDestroy(&file.windows);
    return out;
}

namespace {

// Replaces the file whole, so a crash or a full disk leaves the old file or the new one.
bool writeWhole(const std::string& path, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return windowFileReplace(path, text);
}

}  // namespace

// Refreshes positions and sizes from the manager, then writes one file per group. A failed file is
// reported and the rest are still written. An empty list writes nothing.
bool customWindowsSave() {
    const float sw = float(screenWidth()), sh = float(screenHeight());
    for (CustomWindow* cw : st().windows) {
        // Windows without a manager record keep the values they already have.
        if (!cw->windowId) continue;
        float ax = 0, ay = 0;
        windowGetAnchoredPos(cw->windowId, &ax, &ay);
        // Stored as a fraction so the window keeps its relative place at another resolution: 960
        // of 1920 is saved as 0.5.
        cw->x = ax / sw;
        cw->y = ay / sh;
        const WindowState* w = windowState(cw->windowId);
        cw->width = float(w->base.width);
        cw->height = float(w->base.height);
    }
    // Grouped by file (case ignored), in list order.
    std::vector<std::pair<std::string, std::vector<const CustomWindow*>>> groups;
    for (const CustomWindow* cw : st().windows) {
        // Each file is replaced whole, so windows sharing a file must be written together, or the
        // last write would drop the others. "customwindows/A.window" and "a.window" form one
        // group.
        const std::string key = lower(bareFileName(cw->fileName));
        auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (at == groups.end()) {
            groups.push_back({key, {}});
            at = groups.end() - 1;
        }
        at->second.push_back(cw);
    }
    bool ok = true;
    for (const auto& [key, windows] : groups) {
        std::string path;
        // The group's first window decides the spelling of the file name on disk.
        if (!customWindowFilePath(windows.front()->fileName, &path) ||
            !writeWhole(path, customWindowsFileText(windows))) {
            Errorf("Could not write custom window file %s", path.c_str());
            ok = false;
        }
    }
    return ok;
}

// ---- Operations

CustomWindow* customWindowCreate(const char* name) {
    auto* cw = new CustomWindow;
    cw->name = name ? name : "";
    cw->fileName = kCustomWindowDefaultFile;
    cw->x = cw->y = 0.5f;
    cw->width = 200;
    cw->height = 100;
    st().windows.push_back(cw);
    // Takes the id after the last one in use. When none is left, the window is listed with id 0
    // and is not drawn. Nothing is saved here; the console service set in customWindowsInstall
    // does that.
    const int id = kCustomWindowFirstId + windowCustomCount();
    if (id < kWdwStateCount) {
        setUpOne(cw, id);
        windowSetCustomCount(windowCustomCount() + 1);
    }
    return cw;
}

// Flips every window of that name, ignoring case, and does not save.
void customWindowToggle(const char* name) {
    if (!name) return;
    for (CustomWindow* cw : st().windows)
        if (strcasecmp(cw->name.c_str(), name) == 0) cw->open = !cw->open;
}

CustomWindow* customWindowFind(int windowId) {
    // Without this, an id of 0 would match a window that was never set up.
    if (windowId < kCustomWindowFirstId) return nullptr;
    for (CustomWindow* cw : st().windows)
        if (cw->windowId == windowId) return cw;
    return nullptr;
}

int customWindowIsOpen(int windowId) {
    const CustomWindow* cw = customWindowFind(windowId);
    return cw ? cw->open : -1;
}

// A null name or command gets a placeholder, but an empty command is kept and makes a divider.
void customWindowAddButton(CustomWindow* window, const char* name, const char* command,
                           const CustomWindowButton* before) {
    if (!window) return;
    auto* b = new CustomWindowButton{name ? name : "Edit Me", command ? command : "nop"};
    auto at = std::find(window->buttons.begin(), window->buttons.end(), before);
    // A null before appends, and so does one that is not in this window, since find then returns
    // the end.
    window->buttons.insert(before ? at : window->buttons.end(), b);
    customWindowsSave();
}

void customWindowDeleteButton(CustomWindowButton* button) {
    // A null pointer or one that no window holds is ignored.
    int index = 0;
    CustomWindow* cw = windowHolding(button, &index);
    if (!cw) return;
    cw->buttons.erase(cw->buttons.begin() + index);
    delete button;
    customWindowsSave();
}

// path serves only for the wait and the log line; every window is reloaded, whichever file
// changed.
void customWindowsFileChanged(const char* path) {
    fileWaitForExclusiveAccess(path);
    conPrintf("ERRORLOG FILERELOAD: %s\n", path ? path : "");
    customWindowsLoad();
}

// ---- Drawing

namespace {

// True only for a live drag of a macro that carries an object; otherwise out is left as it was.
bool draggedMacro(TrayObj** out) {
    TrayDrag drag{};
    const WorldClickHooks& h = worldClickHooks();
    if (!VTR_HOOK_INSTALLED(h, dragging) || !h.dragging(&drag) || drag.type != kTrayMacro || !drag.object) return false;
    *out = static_cast<TrayObj*>(drag.object);
    return true;
}

void dropMacro(CustomWindow* cw, const TrayObj* macro, const CustomWindowButton* before) {
    // The texts are copied into the new button before dragEnd is called, so macro is not read once
    // the drag is over.
    customWindowAddButton(cw, macro->shortName, macro->command, before);
    VTR_CALL_HOOK(worldClickHooks(), dragEnd);
}

// The reverse of a drop: the button becomes a tray macro and leaves the window. b must be in
// cw->buttons, as the erase does not check the search result.
void liftMacro(CustomWindow* cw, CustomWindowButton* b) {
    TrayObj macro{};
    macro.type = kTrayMacro;
    macro.scale = 1.0f;
    // The macro's texts are fixed arrays, so longer ones are cut to fit. The macro itself is a
    // local, so the hook must copy whatever it wants to keep.
    std::snprintf(macro.command, sizeof macro.command, "%s", b->command.c_str());
    std::snprintf(macro.shortName, sizeof macro.shortName, "%s", b->name.c_str());
    std::snprintf(macro.iconName, sizeof macro.iconName, "%s", kMacroIcon);
    VTR_CALL_HOOK(customWindowHooks(), macroDragStart, &macro);
    cw->buttons.erase(std::find(cw->buttons.begin(), cw->buttons.end(), b));
    delete b;
    customWindowsSave();
}

}  // namespace

// Rows are drawn and tested first, and the changes they ask for are only noted. They are applied
// after the loop, and the clicked command runs last of all.
int customWindowDraw() {
    const int id = windowCurrent();
    CustomWindow* cw = customWindowFind(id);
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!cw || !windowGetDims(id, &x, &y, &z, &w, &h, &s, &colour, &back) || !cw->open) return 0;
    drawFramePlain(back, colour, 3, 10, x, y, z, w, h, s);
    UIBox clip;
    uiBoxSet(&clip, x + 3 * s, y + 3 * s, w - 6 * s, h - 6 * s);
    // Must be matched by the pop below on every path, so there can be no return in between.
    clipperPush(&clip);

    TrayObj* macro = nullptr;
    const bool dragging = draggedMacro(&macro);
    // rowY is a row's centre, not its top.
    float rowY = y + 15 * s - float(cw->scrollOffset);
    const float rowW = w - 30 * s;
    CustomWindowButton* lift = nullptr;
    CustomWindowButton* dropBefore = nullptr;
    bool droppedOnRow = false;
    // A command may change the list (a reload, an edit): rows are walked over a copy.
    const std::vector<CustomWindowButton*> rows = cw->buttons;
    // A copy of the text, because the command may reload the windows and free both the button and
    // cw. Nothing may use cw after it runs.
    std::string run;
    for (CustomWindowButton* b : rows) {
        if (b->divider()) {
            uiTextPrint(kUiFontDefault, x + w / 2, rowY, z + 1, s, s, kUiPrintCentre, kWhite, kWhite, b->name.c_str());
        } else if (drawStdButton(x + w / 2, rowY, z + 1, rowW, kButtonHeight * s, colour, b->name.c_str(), s, 0) ==
                   kStdButtonClicked) {
            run = b->command;
        }
        CBox row;
        // Hit boxes are a full step high and meet without gaps. At scale 1 with y = 100 and no
        // scroll, the first row is centred on 115 and covers 103 to 127, the second 127 to 151.
        BuildCBox(&row, x + 10 * s, rowY - kRowStep * s / 2, w - 20 * s, kRowStep * s);
        if (mouseClickHit(&row, kMouseButtonRight)) contextMenu_displayAtMouseEx(st().buttonMenu, b);
        if (dragging && mouseUpHit(&row, kMouseButtonLeft)) {
            dropBefore = b;
            droppedOnRow = true;
        } else if (!dragging && !lift && mouseDragHit(&row)) {
            lift = b;
        }
        rowY += kRowStep * s;
    }
    const bool newCommand = drawStdButton(x + w / 2, rowY, z + 1, rowW, kButtonHeight * s, colour, "New Command", s,
                                          0) == kStdButtonClicked;
    // Adds the scroll offset back so the height does not change while scrolling. Three rows at
    // scale 1 give 15 + 3 * 24 + 12 = 99, with the New Command row included.
    const float content = rowY + kRowStep * s / 2 + float(cw->scrollOffset) - y;
    clipperPop();

    CBox whole;
    BuildCBox(&whole, x, y, w, h);
    // A drop inside the window but on no row appends the macro; a drop on a row inserts it before
    // that row.
    if (dragging && !droppedOnRow && mouseUpHit(&whole, kMouseButtonLeft)) {
        dropMacro(cw, macro, nullptr);
    } else if (droppedOnRow) {
        dropMacro(cw, macro, dropBefore);
    } else if (lift) {
        liftMacro(cw, lift);
    }
    if (newCommand) customWindowAddButton(cw, "Edit Me", "nop", nullptr);

    cw->scrollBar.windowId = id;
    doScrollBar(&cw->scrollBar, int(h), int(content), x + w, y, z, nullptr, nullptr, s, s);
    // Takes effect on the next frame, as this frame's rows are already drawn.
    cw->scrollOffset = cw->scrollBar.offset;
    // The command text runs as it stands: never a format, whatever it holds.
    if (!run.empty()) cmdParse(run.c_str(), 0, 0);
    return 0;
}

// Also gives -1 for an id that is no custom window. Otherwise 1 means the button reported some
// mouse result this frame and 0 means none.
int customWindowCollapsedChrome(int windowId) {
    CustomWindow* cw = customWindowFind(windowId);
    WindowState* w = windowState(windowId);
    if (!cw || !w || cw->open) return -1;
    const float s = w->base.scale;
    // Leaves 10 units, times the scale, on each side of the name.
    const float width = uiTextWidth(kUiFontDefault, s, cw->name.c_str()) + 20 * s;
    const float height = kButtonHeight * s;
    const float left = float(w->collapsed.x), top = float(w->collapsed.y);
    const int result = drawStdButtonTopLeft(float(windowContentDepth(w)), w->base.colour, s, left, top, width, height,
                                            cw->name.c_str(), 0);
    if (result == kStdButtonClicked) {
        cw->open = 1;
        customWindowsSave();
    }
    return result != 0 ? 1 : 0;
}

// ---- Installs

void customWindowsInstall() {
    // Starts from the hooks already set and changes three fields, so those installed by other code
    // survive. The player services below are treated the same way.
    WindowHooks hooks = windowHooks();
    hooks.customWindowsReload = [] { customWindowsLoad(); };
    hooks.customWindowsSave = [] { customWindowsSave(); };
    hooks.customWindowCollapsed = &customWindowCollapsedChrome;
    windowSetHooks(hooks);

    PlayerCmdServices player = commPlayerCmdServices();
    player.customWindowCreate = [](const char* name) {
        customWindowCreate(name);
        customWindowsSave();
    };
    player.customWindowToggle = &customWindowToggle;
    commSetPlayerCmdServices(player);
}

// Forgets the callback flag so the next load registers again; the button menu is kept.
void customWindowsResetForTests() {
    customWindowsClear();
    st().hooks = CustomWindowHooks{};
    st().callbackSet = false;
}
