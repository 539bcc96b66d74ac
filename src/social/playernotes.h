// Player notes and private chat logs: a star rating, a text and the character names seen for
// another player's global handle, kept per account in "playernotes.txt"; the private messages
// exchanged with a handle, appended to "<handle> private chatlog.txt" and read back into the
// note's history; and the player note window (98, "playernote") that shows one note. Both files
// live in the account's folder and only the player may read them; a log's name is made safe
// from the foreign handle. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPlayerNoteWindow = 98;
inline constexpr int kPlayerNoteLineMax = 1500;    // characters of a notes file line
inline constexpr int kPrivateLogLineMax = 1000;    // characters of a log line read back
inline constexpr int kPlayerNoteTextMax = 2048;    // the description editor's limit
inline constexpr int kPlayerNoteStars = 5;
inline constexpr float kPlayerNoteWaitTicks = 150;  // thirtieths of a second before giving up
// Private lines held back while their sender's handle is unknown: at most this many (the
// oldest go first, counted); one handle query per name while its lines wait.
inline constexpr int kPlayerNotePendingMax = 200;
inline constexpr const char* kPlayerNotesFile = "playernotes.txt";

struct PlayerNote {
    std::string globalName;
    int rating = 0;
    std::vector<std::string> localNames;  // in the order learnt
    std::string description;
    std::vector<std::string> history;  // the log's lines, each ending with its line feed
    bool historyChanged = false;
    std::string localNamesText;  // cached for the window, empty when it must be built again
    std::string historyText;
};

// The first frame of character select after a login: the account's notes. A missing file
// leaves no notes; a file that cannot be read keeps the notes out of reach of a save.
void playerNotesLoad();
// The editor's text into the current note, then the whole file (old or new, never a mix).
bool playerNotesSave();
// The note of a handle (isGlobal) or of a character name, in the window; a name whose handle
// is not known yet waits for the chat service's answer ("get_global_name").
void playerNoteOpen(bool isGlobal, const char* name);
// A character's handle learnt (an entity update, an answer to a handle query): kept, and the
// character's waiting private lines written to that handle's log.
void playerNoteLearnGlobalName(const char* name, const char* handle);
// One private message (or, with clear, the handle's log emptied) while "LogPrivateMessages" is
// on; name is a handle when isHandle (without "@").
void privateChatLogWrite(const char* name, const char* text, bool clear, bool isHandle, bool sentByMe);
const char* playerNoteGlobalOfLocal(const char* name);  // null when unknown
int playerNoteRatingOfLocal(const char* name);           // 0 when unknown
PlayerNote* playerNoteFind(const char* handle);
bool playerNoteExistsFor(const char* nameOrHandle, bool isHandle);
// The target menus' entry: "CMEditNoteString" or "CMAddNoteString", and the note opened.
const char* playerNoteTargetMenuText(void* data);
void playerNoteTargetMenuAction(void* data);

int playerNoteWindow();
PlayerNote* playerNoteCurrent();
bool playerNoteWaiting();  // the placeholder of a name whose handle is asked for
// The window's pieces: a star clicked (0..4), the log cleared, logging switched, the wait.
void playerNoteStarClicked(int star);
void playerNoteClearLog();
void playerNoteToggleLogging();
void playerNoteWaitStep(float ticks);
const std::string& playerNoteHistoryText(PlayerNote* note);
const std::string& playerNoteLocalNamesText(PlayerNote* note);
void playerNoteSetEditorText(const char* text);

// The files' text and paths.
std::string playerNotesText();  // the notes file as it is written
std::string playerNoteLine(const PlayerNote& note);  // one line of it
std::string playerNotesPath();  // "" without an account folder
std::string privateChatLogPath(const char* handle);
// The lines of a notes file text applied: the notes made (the invalid lines reported).
int playerNotesParse(const char* text, std::vector<PlayerNote*>* out);

int playerNotesPendingCount();
int playerNotesPendingDropped();
void playerNotesResetForTests();
