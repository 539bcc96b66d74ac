// Our own client of the desktop's IBus input method over D-Bus: one input context for the game
// window, fed the keys while an edit box composes; its compositions, results and candidate
// lists come back as window events. A frame never waits on the bus: it is read without
// blocking, and a key whose answer is late goes back to the game as typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DBusMessage;

inline constexpr int kPlatImeCandidatesMax = 256;  // more of a table are dropped
inline constexpr int kPlatImeConnectMs = 500;      // each start-up call; later calls never block
inline constexpr uint32_t kPlatImeKeyLateMs = 250;  // a key not answered by then was not taken

// What the input method sent the context, read from one of its signals.
enum class PlatImeSignalKind { Nothing, Commit, Preedit, PreeditShown, PreeditHidden, Table, TableShown, TableHidden };

struct PlatImeCandidates {
    std::vector<std::string> entries;  // UTF-8
    int cursor = -1;                   // the highlighted entry; -1 none
    int pageStart = 0;                 // the first entry of the cursor's page
};

struct PlatImeSignal {
    PlatImeSignalKind kind = PlatImeSignalKind::Nothing;
    std::string text;  // Commit, Preedit: UTF-8
    bool visible = false;  // Preedit, Table: shown with this update
    PlatImeCandidates table;
};

// Reads an input-context signal; false (kind Nothing) for any other message or a malformed one.
bool platImeReadSignal(DBusMessage* message, PlatImeSignal* out);

// The bus address: IBUS_ADDRESS, else the desktop's address file for this display; empty
// when there is none.
std::string platImeBusAddress();
// The address out of an address file's text; empty when it names none.
std::string platImeAddressFromFile(const std::string& text);

// Connects and makes the context (at start-up, before the video system); false when no input
// method answers in time. While connected the desktop's other client is left off.
bool platImeConnect();
void platImeDisconnect();
bool platImeConnected();
// The edit box composes (the context has the focus and is fed the keys) or stops.
void platImeFocus(bool on);
bool platImeFocused();
// The caret in screen pixels: the input method opens its own windows there.
void platImeSetCursor(int x, int y, int width, int height);

// Hands the input method a key (an X key symbol, the evdev key code, X modifier bits); the
// serial to ask about, 0 when not sent.
uint32_t platImeSendKey(uint32_t keysym, uint32_t keycode, uint32_t state, bool release);
enum class PlatImeAnswer { Pending, Taken, NotTaken };
// Asked again until it is not Pending; late or lost answers are NotTaken.
PlatImeAnswer platImeKeyAnswer(uint32_t serial);

// Reads the bus without waiting and gives the signals that arrived, in order. A lost bus
// disconnects (keys then go to the game as typed).
void platImePoll(std::vector<PlatImeSignal>* signals);
// The table of the last Table signal.
const PlatImeCandidates& platImeCandidates();
