// Leaving the game: the quit window (to the login screen, the character select or the desktop),
// the tear-down of the game state back to the login screen, and the automatic login and server
// join of the way back to the character select. Main thread only.
#pragma once

inline constexpr int kQuitWindow = 20;
inline constexpr int kSmallTextWindow = 78;  // the small formatted-text window, closed on the way out
inline constexpr int kQuitKindDesktop = 0;
inline constexpr int kQuitKindLogin = 1;
inline constexpr int kQuitKindCharacterSelect = 2;
inline constexpr float kQuitButtonWidth = 190;
inline constexpr float kQuitButtonHeight = 30;
inline constexpr unsigned kQuitFrameBackground = 0x88;
inline constexpr int kQuitReloginRetries = 10;  // more tries while the account server still holds the old login
inline constexpr char kLoginSceneFile[] = "scenes/default_scene.txt";

// One of the window's three buttons: its centre's offset below the window's top (times the
// window's scale), colour, text scale (times the scale) and quit kind.
struct QuitButton {
    const char* key;
    float top;
    unsigned colour;
    float textScale;
    int kind;
};
inline constexpr QuitButton kQuitButtons[3] = {
    {"QuitToLogin", 23, 0xFFA500FFu, 1.3f, kQuitKindLogin},
    {"QuitToCharacterSelect", 58, 0xFF0000FFu, 1.1f, kQuitKindCharacterSelect},
    {"QuitToDesktop", 92, 0x990000FFu, 1.3f, kQuitKindDesktop},
};

// What the tear-down resets in the subsystems above the front end, each called once in the
// order of the tear-down; unset members do nothing.
struct QuitResetHooks {
    void (*editorLeave)() = nullptr;             // developer tools: the world editor, unasked
    void (*smallTextWindowClear)() = nullptr;    // chat: window 78's texts
    void (*chatReset)() = nullptr;               // chat: the chat windows' per-game state
    void (*emailClear)() = nullptr;              // chat: the e-mail window's lists
    void (*sceneChangedForSound)() = nullptr;    // sound: the flag its thread reads
    void (*soundStopAll)() = nullptr;            // sound: the old game's sounds stop at its next tick
    void (*groupEditReset)() = nullptr;          // chat: the team and league window's edit state
    void (*auctionFieldsClear)() = nullptr;      // economy: the auction window's text fields
    void (*missionSearchClear)() = nullptr;      // missions: the search lists
    void (*raidTablesClear)() = nullptr;         // bases and raids
};
// What a report of a missing member says is lost.
inline const char* standInLost(const QuitResetHooks*) { return "leaving the game goes without it"; }
void quitSetResetHooks(const QuitResetHooks& hooks);
const QuitResetHooks& quitResetHooks();

// The window's content: 1 when a click started a quit to the login screen or the character
// select, else 0.
int quitWindow();
// A click on a button of that kind: the window closes, the player's quit kind is stored and
// the quit goes to the map server (or acts at once without a link).
void quitChoose(int kind);

void quitToLogin();
// The way back to the character select: the remembered password kept across the tear-down,
// then loginAgainAndJoin.
void quitToCharacterSelect();
// Logs in with the account name and the remembered password (again at once while the account
// server still holds the old login, up to 10 more times) and joins the only server, or the one
// the account last played on. True when the server's character select (or queue) follows.
bool loginAgainAndJoin();

// The two-choice box of a character whose level the server disagrees with.
void dialogBadLocalCharacter();
// A refused map connection's reason on the login screen.
void quitLoginMessage(const char* text);

// The front end's installs of leaving the game into the tables of the subsystems below.
void quitInstall();

void quitResetForTests();
