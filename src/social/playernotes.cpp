// Player notes, private chat logs and the player note window.
#include "social/playernotes.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/stringutil.h"
#include "core/stuffbuff.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/fileops.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "platform/safename.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattypes.h"
#include "social/petition.h"
#include "social/socialhooks.h"
#include "system/textutil.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitabcontrol.h"

namespace {

// Keeps notes on players by handle, with a table from character names to handles beside them, and
// logs private messages to one file per handle. A message whose handle is known goes straight into
// the note and its file; otherwise privateChatLogWrite holds the line and asks for the handle, and
// playerNoteLearnGlobalName files the held lines once it is told. playerNoteWindow shows the
// current note, or waits on a placeholder until the same table knows the name. Everything shares
// g, and playerNotesLoad replaces the whole note table, so a PlayerNote pointer must not be kept
// across a load.
constexpr int kTableSize = 24;
constexpr uint32_t kWhite = 0xffffffffu, kDimStar = 0xffffff44u;
constexpr const char* kLogOption = "LogPrivateMessages";

// kUnreadable is what makes playerNotesSave refuse, so that a file whose content was not taken in
// is not overwritten; a later successful load lifts it.
enum LoadState { kNotLoaded, kLoaded, kUnreadable };

struct Pending {
    std::string name;  // the character name
    // The finished log line, time stamp and line feed included, so a line filed late still shows
    // when the message came.
    std::string line;
};

struct NotesState {
    StashTable notes = nullptr;        // global name -> PlayerNote*
    StashTable globalNames = nullptr;  // character name -> std::string* (the handle)
    std::vector<Pending> pending;
    // A name stays here while its lines are waiting, so several messages from one character lead
    // to a single query.
    std::vector<std::string> queried;  // names whose handle was asked for
    int dropped = 0;
    LoadState loaded = kNotLoaded;
    std::string loadedFolder;
    // Borrowed: null, the placeholder, or a note owned by the notes table. It has to be reset
    // whenever that table's notes are destroyed.
    PlayerNote* current = nullptr;
    PlayerNote placeholder;
    bool waiting = false;
    float waited = 0;
    UIEdit* editor = nullptr;
    UITabControl* tabs = nullptr;
    SMFBlock* historyBlock = nullptr;
    ScrollBar historyScroll{};
    bool saveNeeded = false;
};
NotesState g;

// ---- Small pieces

std::string accountFolder() {
    char folder[4096];
    const SocialAccountHooks& h = socialAccountHooks();
    if (!VTR_HOOK_INSTALLED(h, folder) || !h.folder(folder, sizeof folder)) return {};
    return folder;
}

bool logging() { return chatOption(kLogOption) != 0; }

void setLogging(bool on) {
    VTR_CALL_HOOK(chatSettingsHooks(), optionSet, kLogOption, on ? 1 : 0);
}

void logFailure(const char* key) {
    // Logging goes off with the first failure, so a full disk gives one message instead of one for
    // every line that follows.
    setLogging(false);
    addSystemChatMsg(localizedPrintf(key), kChatError, 0);
}

std::string escaped(const std::string& text) { return escapeString(text.c_str()); }

std::string unescaped(const char* text) {
    // The buffer has the length of the escaped text plus the terminator, so this relies on
    // unescaping not making a text longer. text must not be null.
    std::vector<char> out(std::strlen(text) + 1);
    unescapeString(out.data(), text, nullptr);
    return out.data();
}

// The tables hold plain pointers to values they own. Whoever destroys a table has to pass the
// function that matches its values, or they leak.
void destroyNote(void* value) { delete static_cast<PlayerNote*>(value); }
void destroyName(void* value) { delete static_cast<std::string*>(value); }

StashTable newNotesTable() { return stashTableCreateWithStringKeys(kTableSize, kStashCreateCopyKeys, __FILE__, __LINE__); }

void tablesOnce() {
    if (!g.notes) g.notes = newNotesTable();
    if (!g.globalNames) g.globalNames = newNotesTable();
}

PlayerNote* noteOf(const char* handle) {
    if (!g.notes || !handle || !*handle) return nullptr;
    return static_cast<PlayerNote*>(stashFindPointerReturn(g.notes, handle));
}

// Call this only after noteOf found nothing: the result of the add is not looked at, and a refused
// duplicate would be a note that no table owns.
PlayerNote* noteCreate(const char* handle) {
    tablesOnce();
    auto* n = new PlayerNote{};
    n->globalName = handle;
    stashAddPointer(g.notes, handle, n, false);
    return n;
}

bool hasName(const PlayerNote* n, const char* name) {
    for (const std::string& l : n->localNames)
        if (nocase::equal(l.c_str(), name)) return true;
    return false;
}

// The handle of a player in view by that character name; one without a handle has none.
const char* handleInView(const char* name) {
    const char* handle = entFindByPlayerName(name);
    return handle && *handle ? handle : nullptr;
}

// The whole file, or false when it cannot be read (missing counts as unreadable here).
bool readFile(const std::string& path, std::string* out) {
    int64_t size = 0;
    const int fd = fioOpenRead(path.c_str(), FioHint::Sequential, &size);
    if (fd < 0) return false;
    out->assign(size_t(std::max<int64_t>(size, 0)), '\0');
    const int64_t got = size > 0 ? fioRead(fd, out->data(), size_t(size)) : 0;
    fioClose(fd);
    if (got < 0) return false;
    // Trims the buffer to what was really read, so a short read leaves no zero bytes at the end.
    // An empty file is a success with empty text.
    out->resize(size_t(got));
    return true;
}

// A last line without a line feed is still passed on, and a final line feed adds no extra line.
// Empty lines in between are passed too: "a", a blank line and "b" make three calls.
template <class Fn>
void forEachLine(const std::string& text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        fn(line);
        start = end + 1;
    }
}

void readHistory(PlayerNote* n) {
    std::string text;
    if (!readFile(privateChatLogPath(n->globalName.c_str()), &text)) return;
    forEachLine(text, [n](const std::string& line) {
        // forEachLine removed the line feed; it is put back so that lines from the file look like
        // those added to the history while running.
        n->history.push_back(chatCutText(line.c_str(), kPrivateLogLineMax) + "\n");
    });
    n->historyChanged = true;
}

// The log of a handle opened for appending (the folder made on a first failure); -1 when it
// cannot be.
int openLog(const char* handle, bool truncate) {
    const std::string path = privateChatLogPath(handle);
    if (path.empty()) return -1;
    // Truncating creates the file anew and leaves out the append flag; otherwise an existing log
    // is kept and each write goes to its end.
    const unsigned access = kFioWrite | (truncate ? 0u : kFioAppend);
    const FioCreate how = truncate ? FioCreate::CreateAlways : FioCreate::OpenAlways;
    int fd = fioOpen(path.c_str(), access, how, FioHint::Sequential);
    if (fd < 0 && fsMakePrivateDirs(accountFolder().c_str())) fd = fioOpen(path.c_str(), access, how, FioHint::Sequential);
    if (fd >= 0) fioSetPrivate(fd);
    return fd;
}

// One line into an open log: false, with logging off, when it did not all go.
bool writeLine(int fd, const std::string& line) {
    // A short write counts as a failure. The descriptor stays open either way, and closing it is
    // the caller's task.
    if (fioWrite(fd, line.data(), line.size()) == int64_t(line.size())) return true;
    logFailure("ChatLogHardDiskFull");
    return false;
}

void forgetQuery(const std::string& name) {
    std::erase_if(g.queried, [&](const std::string& q) { return nocase::equal(q.c_str(), name.c_str()); });
}

bool queried(const char* name) {
    for (const std::string& q : g.queried)
        if (nocase::equal(q.c_str(), name)) return true;
    return false;
}

bool anyPending(const std::string& name) {
    for (const Pending& p : g.pending)
        if (nocase::equal(p.name.c_str(), name.c_str())) return true;
    return false;
}

void holdBack(const char* name, const std::string& line) {
    if (int(g.pending.size()) >= kPlayerNotePendingMax) {
        // Copied, because the erase below destroys the entry that holds the name.
        const std::string oldest = g.pending.front().name;
        g.pending.erase(g.pending.begin());
        ++g.dropped;
        // The query mark goes with the name's last waiting line. If it stayed, a later message
        // from that character would be held without the handle being asked for again.
        if (!anyPending(oldest)) forgetQuery(oldest);
    }
    g.pending.push_back({name, line});
    if (queried(name)) return;
    g.queried.push_back(name);
    cmdParseDefault(("get_global_silent " + chatQuotedArg(name)).c_str());
}

std::string editorText() {
    std::string out;
    if (g.editor) uiEditGetUTF8Text(g.editor, &out);
    return out;
}

void editorLoad(const PlayerNote* n) {
    if (!g.editor) {
        g.editor = uiEditCreateSimple();
        uiEditSetLimit(g.editor, kEditLimitChars, kPlayerNoteTextMax);
    }
    uiEditSetUTF8Text(g.editor, n ? n->description.c_str() : "");
}

// The placeholder is not in the notes table, so ratings, editor text and log clearing must not be
// applied to it.
bool isReal(const PlayerNote* n) { return n && n != &g.placeholder; }

void drawStar(int i, float x, float y, float z, float scale, int rating) {
    AtlasTex* star = uiArt("MissionPicker_icon_star_16x16.tga");
    if (!star) return;
    const float s = 1.1f * scale;
    // Position and click area use the normal size, so a star under the mouse grows without moving
    // its neighbours or its own hit box. With an image 16 wide at scale 1, star 2 starts at x +
    // 35.2 and is drawn at 1.32 instead of 1.1.
    const float sx = x + float(i) * float(star->width) * s;
    CBox box;
    BuildCBox(&box, sx, y, float(star->width) * s, float(star->height) * s);
    const bool over = mouseCollision(&box);
    const float grow = over ? s * 1.2f : s;
    const uint32_t colour = i < rating ? kWhite : kDimStar;
    display_sprite_ex(star, nullptr, sx, y, z, grow, grow, colour, colour, colour, colour, 0, 0, 1, 1, 0, 0, nullptr, 1,
                      0, 0);
    if (mouseClickHit(&box, kMouseButtonLeft)) playerNoteStarClicked(i);
}

// g.current must not be null; playerNoteWindow checks this and also keeps the placeholder from
// getting here.
void drawInfoTab(float x, float y, float z, float width, float height, float scale) {
    PlayerNote* n = g.current;
    fontSet(&defaultFont);
    fontColor(kWhite, kWhite);
    float row = y + 20 * scale;
    printTextEx(x, row, z, scale, scale, 0, "PlayerNoteGlobalName");
    printTextRaw(x + 120 * scale, row, z, scale, scale, 0, n->globalName.c_str());
    row += 24 * scale;
    printTextEx(x, row, z, scale, scale, 0, "PlayerNoteRating");
    for (int i = 0; i < kPlayerNoteStars; ++i) drawStar(i, x + 120 * scale, row - 14 * scale, z, scale, n->rating);
    row += 24 * scale;
    printTextEx(x, row, z, scale, scale, 0, "PlayerNoteLocalName");
    printTextRaw(x + 120 * scale, row, z, scale, scale, 0, playerNoteLocalNamesText(n).c_str());
    row += 24 * scale;
    printTextEx(x, row, z, scale, scale, 0, "PlayerNoteDescription");
    row += 6 * scale;
    petitionTextField(g.editor, x, row, z, width, std::max(30 * scale, y + height - row), scale);
    // Typing in the edit box is not reported to this code, so a drawn info tab counts as a
    // possible edit. The save itself happens once, when the window is found closed.
    g.saveNeeded = true;
}

void drawHistoryTab(float x, float y, float z, float width, float height, float scale) {
    PlayerNote* n = g.current;
    const std::string& text = playerNoteHistoryText(n);
    if (!g.historyBlock) g.historyBlock = smfblock_Create();
    // The lowest 40 units are kept for the two buttons and are not part of the scrolled view.
    const float view = height - 40 * scale;
    const float full = float(smf_ParseAndFormat(text.c_str(), g.historyBlock, x, y, z, width - 16 * scale, 10000, false,
                                                false, false, &smfDefaultAttribs, nullptr));
    CBox area;
    BuildCBox(&area, x, y, width, view);
    doScrollBar(&g.historyScroll, int(view), int(full), x + width - 8 * scale, y, z + 2, &area, nullptr, scale, scale);
    // The text is moved up by the scroll offset: with an offset of 50 it starts 50 units above the
    // top of the view.
    smf_Display(g.historyBlock, x, y - float(g.historyScroll.offset), z + 1, width - 16 * scale, view, false, false,
                &smfDefaultAttribs, nullptr);
    const float by = y + height - 15 * scale;
    const bool none = n->history.empty();
    // The grey flag is for the drawing; the second test makes a click do nothing when there is no
    // history to clear.
    if (drawGenericButton(0, "ClearChatlog", nullptr, nullptr, x + width / 4, by, z + 1, 120 * scale, scale,
                          none ? kGenericGrey : 0) &&
        !none)
        playerNoteClearLog();
    if (drawGenericButton(0, logging() ? "DisableAllPrivateLogging" : "EnableAllPrivateLogging", nullptr, nullptr,
                          x + 3 * width / 4, by, z + 1, 160 * scale, scale, 0))
        playerNoteToggleLogging();
}

}  // namespace

// ---- Files

std::string playerNotesPath() {
    const std::string folder = accountFolder();
    return folder.empty() ? std::string() : folder + "/" + kPlayerNotesFile;
}

std::string privateChatLogPath(const char* handle) {
    const std::string folder = accountFolder();
    if (folder.empty() || !handle || !*handle) return {};
    // Handles compare without case: one file per handle, its name safe whatever the handle holds.
    std::string lower = handle;
    for (char& c : lower) c = char(nocase::fold(static_cast<unsigned char>(c)));
    return folder + "/" + safeNameFor(lower.c_str()) + " private chatlog.txt";
}

// The caller owns the notes added to out. A bad line is reported and skipped, and the lines after
// it are still read.
int playerNotesParse(const char* text, std::vector<PlayerNote*>* out) {
    int made = 0;
    forEachLine(text ? text : "", [&](const std::string& line) {
        std::vector<char> copy(line.begin(), line.end());
        copy.push_back('\0');
        char* words[5] = {};
        // There are five slots for the four expected words, so that a line with a word too many
        // does not count as four and is refused. The words point into copy, which has to live
        // until the note is filled.
        const int n = line.size() <= size_t(kPlayerNoteLineMax) ? tokenizeLine(copy.data(), words, 5, nullptr) : 0;
        const std::string global = n == 4 ? unescaped(words[0]) : std::string();
        if (global.empty()) {
            addSystemChatMsg(localizedPrintf("InvalidPlayerNote"), kChatError, 0);
            return;
        }
        auto* note = new PlayerNote{};
        note->globalName = global;
        // Text that is no number gives 0, a negative rating gives 0, and one above the number of
        // stars is lowered to it.
        note->rating = int(std::clamp(std::strtol(words[1], nullptr, 10), 0L, long(kPlayerNoteStars)));
        std::string names = words[2];
        // Names are split first and unescaped afterwards, the reverse of playerNoteLine.
        // "Ann,,Cid" gives two names because the empty piece is dropped, and an empty field makes
        // one pass that adds nothing.
        for (size_t start = 0; start <= names.size();) {
            size_t comma = names.find(',', start);
            if (comma == std::string::npos) comma = names.size();
            const std::string name = unescaped(names.substr(start, comma - start).c_str());
            if (!name.empty()) note->localNames.push_back(name);
            start = comma + 1;
        }
        note->description = unescaped(words[3]);
        out->push_back(note);
        ++made;
    });
    return made;
}

// The four quoted words must keep the order playerNotesParse expects. Handle Bob, rating 3 and the
// names Ann and Cid give "Bob" "3" "Ann,Cid" and then the description.
std::string playerNoteLine(const PlayerNote& n) {
    std::string names;
    for (const std::string& l : n.localNames) names += (names.empty() ? "" : ",") + escaped(l);
    return "\"" + escaped(n.globalName) + "\" \"" + std::to_string(n.rating) + "\" \"" + names + "\" \"" +
           escaped(n.description) + "\"\n";
}

std::string playerNotesText() {
    std::string text;
    if (!g.notes) return text;
    StashTableIterator it;
    stashGetIterator(g.notes, &it);
    StashElement e = nullptr;
    while (stashGetNextElement(&it, &e)) text += playerNoteLine(*static_cast<const PlayerNote*>(stashElementGetValue(e)));
    return text;
}

void playerNotesLoad() {
    const std::string folder = accountFolder();
    if (folder.empty()) return;
    tablesOnce();
    const std::string path = playerNotesPath();
    std::string text;
    bool exists = fsIsRegularFile(path.c_str());
    // A path with nothing at it means no notes yet, which loads as an empty table. Anything else
    // found there goes on to readFile, whose failure blocks saving.
    if (!exists) {
        FsInfo info{};
        if (fsStat(path.c_str(), &info)) exists = true;  // something that is no file stands there
        else fsMakePrivateDirs(folder.c_str());
    }
    if (exists && !readFile(path, &text)) {
        // Unreadable: nothing of it is lost, and no save may replace it until a load succeeds.
        if (g.loadedFolder != folder) stashTableClearEx(g.notes, &destroyNote);
        // The table may just have been cleared because its notes belonged to another account's
        // folder, and current could point to one of them. Notes of the same folder stay in memory.
        g.current = nullptr;
        g.loaded = kUnreadable;
        g.loadedFolder = folder;
        return;
    }
    std::vector<PlayerNote*> parsed;
    playerNotesParse(text.c_str(), &parsed);
    // The new notes replace the old only once the whole file was read.
    StashTable fresh = newNotesTable();
    for (PlayerNote* n : parsed) {
        // The first line for a handle wins. A later one is deleted here because the table did not
        // take it, and its history is not read.
        if (!stashAddPointer(fresh, n->globalName.c_str(), n, false)) {
            delete n;
            continue;
        }
        readHistory(n);
    }
    g.current = nullptr;
    g.waiting = false;
    stashTableDestroyEx(g.notes, &destroyNote);
    g.notes = fresh;
    g.loaded = kLoaded;
    g.loadedFolder = folder;
    StashTableIterator it;
    stashGetIterator(g.notes, &it);
    StashElement e = nullptr;
    // This runs after g.notes has been switched, since learning a name looks up the note there and
    // may move waiting lines into it. It adds no notes, so the iterator stays valid.
    while (stashGetNextElement(&it, &e)) {
        const auto* n = static_cast<const PlayerNote*>(stashElementGetValue(e));
        for (const std::string& l : n->localNames) playerNoteLearnGlobalName(l.c_str(), n->globalName.c_str());
    }
}

bool playerNotesSave() {
    // Done before the checks, so the typed text reaches the note in memory even when the file
    // cannot be written. The editor must still hold this note's text at this point.
    if (isReal(g.current)) g.current->description = editorText();
    if (g.loaded == kUnreadable) return false;
    const std::string folder = accountFolder();
    if (folder.empty() || !fsMakePrivateDirs(folder.c_str())) return false;
    const std::string text = playerNotesText();
    return fileWriteReplacingPrivate(playerNotesPath().c_str(), text.data(), text.size());
}

// ---- Names and logs

const char* playerNoteGlobalOfLocal(const char* name) {
    if (!g.globalNames || !name || !*name) return nullptr;
    const auto* h = static_cast<const std::string*>(stashFindPointerReturn(g.globalNames, name));
    return h ? h->c_str() : nullptr;
}

// 0 stands both for a character without a known note and for a note without a rating.
int playerNoteRatingOfLocal(const char* name) {
    const PlayerNote* n = noteOf(playerNoteGlobalOfLocal(name));
    return n ? n->rating : 0;
}

PlayerNote* playerNoteFind(const char* handle) { return noteOf(handle); }

bool playerNoteExistsFor(const char* text, bool isHandle) {
    return noteOf(isHandle ? text : playerNoteGlobalOfLocal(text)) != nullptr;
}

void playerNoteLearnGlobalName(const char* name, const char* handle) {
    if (!name || !*name || !handle || !*handle) return;
    tablesOnce();
    // The first handle learned for a name stays; a later call does not change the entry.
    if (!stashFindPointerReturn(g.globalNames, name)) stashAddPointer(g.globalNames, name, new std::string(handle), false);
    PlayerNote* note = noteOf(handle);
    int fd = -1;
    // The log is opened for the first matching line and tried only once. When opening or writing
    // fails, the remaining lines still leave the queue and go into the note's history, if there is
    // a note.
    bool opened = false;
    // The character's waiting lines, oldest first, so that the log keeps their order.
    for (size_t i = 0; i < g.pending.size();) {
        if (!nocase::equal(g.pending[i].name.c_str(), name)) {
            ++i;
            continue;
        }
        const std::string line = g.pending[i].line;
        // i is not advanced after an erase because the next entry moves into its place. With Ann,
        // Bob, Ann waiting, learning Ann removes both of hers and leaves Bob.
        g.pending.erase(g.pending.begin() + long(i));
        if (note) {
            note->history.push_back(line);
            note->historyChanged = true;
        }
        if (!opened && logging()) {
            opened = true;
            fd = openLog(handle, false);
            if (fd < 0) logFailure("CouldNotOpenPrivateChatLog");
        }
        if (fd >= 0 && !writeLine(fd, line)) {
            fioClose(fd);
            fd = -1;
        }
    }
    if (fd >= 0) fioClose(fd);
    forgetQuery(name);
}

// The handle is looked for in the name table first and then among the players in view. Once it is
// known, a missing note is created, so a first message is enough to start one.
void privateChatLogWrite(const char* name, const char* text, bool clear, bool isHandle, bool sentByMe) {
    if (!logging() || !name || !*name) return;
    std::string who = name;
    if (!isHandle) {
        const char* h = playerNoteGlobalOfLocal(name);
        if (!h) h = handleInView(name);
        if (h) {
            who = h;
            isHandle = true;
        }
    }
    PlayerNote* note = noteOf(who.c_str());
    if (isHandle && !note) note = noteCreate(who.c_str());
    const std::string stamp = chatTimeStamp(chatLocalTime());
    const std::string body = text ? text : "";
    if (!note) {
        // A held line carries the character name, while a line filed at once carries the handle.
        // Both have the same form, with "-->" before the name for messages sent by this player.
        holdBack(name, stamp + " " + (sentByMe ? "-->" : "") + who + ": " + body + "\n");
        return;
    }
    const int fd = openLog(who.c_str(), clear);
    if (fd < 0) {
        logFailure("CouldNotOpenPrivateChatLog");
        return;
    }
    // With clear set, opening the log has already emptied it and text is not used. Otherwise the
    // line goes into the history before the file, so a failed write does not lose it from the
    // window.
    if (!clear) {
        const std::string line = stamp + (sentByMe ? " -->" : " ") + who + ": " + body + "\n";
        note->history.push_back(line);
        note->historyChanged = true;
        writeLine(fd, line);
    }
    fioClose(fd);
}

// ---- The window

void playerNoteOpen(bool isGlobal, const char* name) {
    if (!name || !*name) return;
    windowSetMode(kPlayerNoteWindow, kWdwGrowing);
    // Copied first, so that a name stored in the placeholder or in a note survives the changes
    // below.
    const std::string asked = name;
    const char* known = isGlobal ? asked.c_str() : playerNoteGlobalOfLocal(asked.c_str());
    if (!known) {
        g.current = &g.placeholder;
        g.placeholder = PlayerNote{};
        g.placeholder.localNames.push_back(asked);
        // playerNoteWaitStep takes over from here: it looks for the answer to the command below
        // and opens the real note when the name is known.
        g.waiting = true;
        g.waited = 0;
        cmdParseDefault(("get_global_name " + chatQuotedArg(asked.c_str())).c_str());
        return;
    }
    const std::string handle = known;
    // Has to come before current changes: the save copies the editor's text into the current note,
    // and after the switch it would land in the wrong one.
    playerNotesSave();
    PlayerNote* n = noteOf(handle.c_str());
    if (!n) n = noteCreate(handle.c_str());
    if (!isGlobal && !hasName(n, asked.c_str())) {
        n->localNames.push_back(asked);
        // Empties the cached display text so that playerNoteLocalNamesText builds it again with
        // the new name.
        n->localNamesText.clear();
    }
    g.current = n;
    g.waiting = false;
    editorLoad(n);
}

PlayerNote* playerNoteCurrent() { return g.current; }
bool playerNoteWaiting() { return g.waiting; }

void playerNoteWaitStep(float ticks) {
    if (!g.waiting || g.placeholder.localNames.empty()) return;
    const std::string name = g.placeholder.localNames.front();
    if (playerNoteGlobalOfLocal(name.c_str())) return playerNoteOpen(false, name.c_str());
    g.waited += ticks;
    // When no handle arrives in time, the character name itself is used as the handle. That opens
    // a real note under it and ends the waiting.
    if (g.waited > kPlayerNoteWaitTicks) {
        g.waited = 0;
        playerNoteOpen(true, name.c_str());
    }
}

void playerNoteStarClicked(int star) {
    if (!isReal(g.current) || star < 0 || star >= kPlayerNoteStars) return;
    // A click gives star + 1, so star 2 sets 3. Clicking the first star at rating 1 takes the
    // rating back to 0; at rating 3 the same click sets 1.
    g.current->rating = (star == 0 && g.current->rating == 1) ? 0 : star + 1;
}

void playerNoteClearLog() {
    if (!isReal(g.current)) return;
    g.current->history.clear();
    g.current->historyText.clear();
    g.current->historyChanged = true;
    privateChatLogWrite(g.current->globalName.c_str(), "", true, true, false);
}

void playerNoteToggleLogging() { setLogging(!logging()); }

// Built once and then reused, so code that changes localNames has to empty localNamesText as well.
// n must not be null.
const std::string& playerNoteLocalNamesText(PlayerNote* n) {
    if (n->localNamesText.empty()) {
        for (const std::string& l : n->localNames) n->localNamesText += (n->localNamesText.empty() ? "" : ", ") + l;
    }
    return n->localNamesText;
}

// Rebuilt when flagged or empty. Code that adds to history must set historyChanged, or the window
// goes on showing the older text.
const std::string& playerNoteHistoryText(PlayerNote* n) {
    if (n->historyChanged || n->historyText.empty()) {
        n->historyText.clear();
        // Another player's words are shown as text: no tag or link of theirs is live.
        for (const std::string& l : n->history) n->historyText += strEscapeMarkup(l) + "<br>";
        if (n->history.empty()) n->historyText = strEscapeMarkup(localizedPrintf("NoPrivateMessages"));
        n->historyChanged = false;
    }
    return n->historyText;
}

// Changes only the edit box; the text reaches the current note with the next playerNotesSave.
void playerNoteSetEditorText(const char* text) {
    if (!g.editor) editorLoad(nullptr);
    uiEditSetUTF8Text(g.editor, text ? text : "");
}

const char* playerNoteTargetMenuText(void*) {
    const SocialTargetView t = socialTargetView();
    // The target's handle is tried first and its character name second, so a note is found even
    // when only one of them is known.
    const bool has = (t.handle && noteOf(t.handle)) || (t.name && playerNoteExistsFor(t.name, false));
    return has ? "CMEditNoteString" : "CMAddNoteString";
}

void playerNoteTargetMenuAction(void*) {
    const SocialTargetView t = socialTargetView();
    if (t.name) return playerNoteOpen(false, t.name);
    addSystemChatMsg(localizedPrintf("NoTargetError"), kChatError, 0);
}

int playerNoteWindow() {
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    const int mode = windowGetMode(kPlayerNoteWindow);
    if (mode != kWdwOpen && mode != kWdwGrowing) {
        if (g.editor) uiEditReturnFocus(g.editor);
        // saveNeeded limits this to one save per closing, although the function goes on being
        // called while the window is closed.
        if (g.saveNeeded) {
            playerNotesSave();
            g.saveNeeded = false;
        }
        return 0;
    }
    if (!g.current || !windowGetDims(kPlayerNoteWindow, &x, &y, &z, &width, &height, &scale, &colour, &back)) return 0;
    if (!(scale > 0)) scale = 1;
    drawFramePlain(back, colour, 1, 10, x, y, z, width, height, scale);
    if (!g.tabs) {
        g.tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
        // The tab data are plain markers that are compared further down and not used as addresses.
        // Anything other than 2 shows the info tab.
        uiTabControlAdd(g.tabs, "PlayerInfo", reinterpret_cast<void*>(1));
        uiTabControlAdd(g.tabs, "PrivateHistory", reinterpret_cast<void*>(2));
    }
    const float inner = x + 10 * scale, innerWidth = width - 20 * scale;
    // Returning here keeps the placeholder away from the tabs, which edit and clear the current
    // note. The wait advances only while this window is drawn.
    if (g.waiting) {
        fontSet(&defaultFont);
        fontColor(kWhite, kWhite);
        printTextEx(x + width / 2, y + height / 2, z + 1, scale, scale, kPrintCenterX, "FetchingNoteInfo");
        playerNoteWaitStep(TIMESTEP);
        return 0;
    }
    void* tab = drawTabControl(g.tabs, inner, y, z + 2, innerWidth, 20 * scale, scale, colour, colour, 0);
    const float top = y + 28 * scale, area = height - 36 * scale;
    if (tab == reinterpret_cast<void*>(2)) drawHistoryTab(inner, top, z + 1, innerWidth, area, scale);
    else drawInfoTab(inner, top, z + 1, innerWidth, area, scale);
    return 0;
}

int playerNotesPendingCount() { return int(g.pending.size()); }
int playerNotesPendingDropped() { return g.dropped; }

// What g owns is destroyed before its pointers are cleared. current is only borrowed, so it is set
// to null without a delete.
void playerNotesResetForTests() {
    if (g.notes) stashTableDestroyEx(g.notes, &destroyNote);
    if (g.globalNames) stashTableDestroyEx(g.globalNames, &destroyName);
    if (g.editor) uiEditDestroy(g.editor);
    if (g.tabs) uiTabControlDestroy(g.tabs);
    if (g.historyBlock) smfblock_Destroy(g.historyBlock);
    g.notes = g.globalNames = nullptr;
    g.editor = nullptr;
    g.tabs = nullptr;
    g.historyBlock = nullptr;
    g.pending.clear();
    g.queried.clear();
    g.dropped = 0;
    g.loaded = kNotLoaded;
    g.loadedFolder.clear();
    g.current = nullptr;
    g.placeholder = PlayerNote{};
    g.waiting = false;
    g.waited = 0;
    g.historyScroll = ScrollBar{};
    g.saveNeeded = false;
}
