// The console window: the output ring, the input line with history, editing, paste and
// completion, the resize grip and the drawing onto the debug text list.
#include "app/console.h"

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "file/conprint.h"
#include "file/regreader.h"
#include "system/appname.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs a text console over the game window, driven once a frame by conProcess. It checks access,
// handles the toggle key, then resizes, feeds the buffered key and character records into the
// input line, and draws. Finished lines leave through execute to cmdParseDefault, while output
// comes in through conAddLine, either directly or by way of printLine, which conInit registers as
// the line printer. All of this shares the g_con record, which the helpers use without a null
// check, so conInit has to run first. Completion state lives beside it in g_prefix, g_matchIndex
// and g_completing and must last from one Tab to the next.
constexpr int kGraveKey = 41;
constexpr int kKanjiKey = 148;
constexpr int kBackspaceKey = 14;
constexpr int kHomeKey = 199;
constexpr int kEndKey = 207;
// Typing sets the blink counter to this value, so the kBlinkBit test shows the cursor at once.
// After that it alternates, eight frames on and eight off.
constexpr int kBlinkOnText = 8;
constexpr int kBlinkBit = 8;
constexpr int kLinePitch = 10;
constexpr int kTextX = 8;
constexpr int kFirstLineY = 32;
constexpr int kHeaderRows = 7;  // rows the output leaves free
constexpr uint32_t kBackground = 0x3F3F3F64;  // 63, 63, 63, alpha 100
constexpr uint32_t kOutputColour = 0xFFFF80FF;
constexpr uint32_t kInputColour = 0x00FF00FF;
constexpr uint32_t kKnownColour = 0xFFFF00FF;
constexpr uint32_t kPlainColour = 0xFFFFFFFF;
constexpr const char* kBlock = "\x01";

// The same string takes, tests and releases the focus, so the three calls in conEnterMode have to
// agree on it.
const char kFocusOwner[] = "console.cpp conEnterMode";

ConsoleState* g_con;
bool g_open;
// Completion: the word as the player typed it, the last match and whether the previous key
// was a Tab.
char g_prefix[kConLineSize];
int g_matchIndex;
bool g_completing;

// Lines held, from 0 to 399. One slot stays free, because head equal to tail means empty. With
// head 5 and tail 4 the difference is -1, and adding 400 gives 399.
int ringCount() {
    int d = g_con->tail - g_con->head;
    return d < 0 ? d + kConLines : d;
}

void printLine(const char* line) {
    if (g_open && g_con) {
        conAddLine(line);
        return;
    }
    // An empty line goes to the chat as "." instead of as empty text.
    svcChat().systemMessage(*line ? line : ".", kConPrintfChatType);
}

int length() { return int(std::strlen(g_con->input)); }

// Inserts at the cursor and moves it on. A line of 255 characters takes no more and the character
// is dropped.
void insertChar(char c) {
    int n = length();
    if (n >= kConLineSize - 1) return;
    char* in = g_con->input;
    // The extra 1 moves the terminator along with the tail of the line.
    std::memmove(in + g_con->cursor + 1, in + g_con->cursor, size_t(n - g_con->cursor + 1));
    in[g_con->cursor++] = c;
}

// Closes the gap, terminator included, and leaves the cursor to the caller: Backspace steps it
// back first, Delete keeps it. A position outside the text does nothing.
void eraseAt(int at) {
    int n = length();
    if (at < 0 || at >= n) return;
    std::memmove(g_con->input + at, g_con->input + at + 1, size_t(n - at));
}

// The text must not point into the input line itself, since it is formatted straight into it. That
// is why replaceWord builds its result in a local buffer.
void setInput(const char* text) {
    bufPrintf(g_con->input, kConLineSize, "%s", text ? text : "");
    g_con->cursor = length();
}

void trimTrailingBlanks() {
    int n = length();
    while (n > 0 && g_con->input[n - 1] == ' ') g_con->input[--n] = '\0';
    g_con->cursor = std::min(g_con->cursor, n);
}

void endCompletion() {
    g_matchIndex = 0;
    g_prefix[0] = '\0';
    g_completing = false;
}

void execute() {
    ConsoleState& c = *g_con;
    bufPrintf(c.lastExecuted, kConLineSize, "%s", c.input);
    if (c.history) recentListAdd(c.history, c.input);
    // The line is cleared before the command runs, so a command that reaches the console finds an
    // empty input line. The history position goes to the entry count, so the next Up recalls the
    // newest entry.
    c.cursor = 0;
    c.scrollBack = 0;
    c.historyPosition = c.history ? c.history->count : 0;
    c.input[0] = '\0';
    // A separate copy, because a command that pastes can run execute again and overwrite
    // lastExecuted. One leading slash is dropped: "/bind" runs as "bind".
    std::string line = c.lastExecuted;
    cmdParseDefault(line[0] == '/' ? line.c_str() + 1 : line.c_str());
}

// Replaces the line from the word on by text, then a blank with the cursor after it.
void replaceWord(int wordStart, const char* text) {
    char line[kConLineSize];
    bufPrintf(line, sizeof line, "%.*s%s", wordStart, g_con->input, text);
    setInput(line);
}

// Tab first accepts the suggestion on show, and only without one, or with the cursor past its end,
// steps through the names. With "bi" typed and "bind" suggested, the cursor at 2 is before 4, so
// the line becomes "bind " with the cursor at 5.
void complete(bool backwards) {
    ConsoleState& c = *g_con;
    // The previous Tab left a blank after the name. Unless it goes, conWordStart would place the
    // word after that blank and the next match would be appended instead of replacing the name.
    if (g_completing) trimTrailingBlanks();
    int ws = conWordStart(c.input);
    // Kept through a run of Tabs, so later searches still use what the player typed and not the
    // name filled in.
    if (!g_prefix[0]) bufPrintf(g_prefix, sizeof g_prefix, "%s", c.input + ws);
    char match[kConLineSize] = "";
    if (!c.suggestion[0] || c.cursor >= ws + int(std::strlen(c.suggestion))) {
        cmdCompletionSetPosition(g_matchIndex);
        g_matchIndex = cmdCompletion(g_prefix, match, sizeof match, backwards);
    }
    if (match[0]) {
        replaceWord(ws, match);
        insertChar(' ');
        c.suggestion[0] = '\0';
    } else if (c.suggestion[0]) {
        replaceWord(ws, c.suggestion);
        c.suggestion[0] = '\0';
        trimTrailingBlanks();
        c.cursor = length();
        insertChar(' ');
    }
    g_completing = true;
}

void paste() {
    const char* text = winPasteFromClipboard();
    if (!text) return;
    std::string copy(text);  // running a line may paste again and reuse the buffer
    for (char ch : copy) {
        // A "\r\n" pair runs the line once: "\r" executes it and "\n" then finds the input empty.
        // Text after the last line break runs too, through the test below the loop.
        if (ch == '\r' || ch == '\n') {
            if (g_con->input[0]) execute();
            continue;
        }
        if (g_con->cursor < kConCursorMax) insertChar(ch);
    }
    if (g_con->input[0]) execute();
}

void keyRecord(const InpTextRecord& r) {
    ConsoleState& c = *g_con;
    const bool ctrl = r.modifiers & kInpModCtrl;
    switch (r.code) {
        case INP_UP:
        case INP_DOWN: {
            int count = c.history ? c.history->count : 0;
            // With three entries held, position 3 is the empty new line. Up goes to 2, the newest,
            // and stops at 0; Down from 2 returns to the empty line.
            c.historyPosition = std::clamp(c.historyPosition + (r.code == INP_UP ? -1 : 1), 0, count);
            setInput(c.historyPosition < count ? c.history->entries[c.historyPosition] : "");
            g_prefix[0] = '\0';
            c.suggestion[0] = '\0';
            break;
        }
        case kBackspaceKey:
            if (c.cursor > 0) eraseAt(--c.cursor);
            break;
        case INP_DELETE:
            if (!ctrl) eraseAt(c.cursor);
            break;
        case INP_RETURN:
        case INP_NUMPADENTER:
            if (c.input[0]) execute();
            break;
        case INP_LEFT:
            if (ctrl) {
                while (c.cursor > 0 && c.input[c.cursor - 1] == ' ') --c.cursor;
                while (c.cursor > 0 && c.input[c.cursor - 1] != ' ') --c.cursor;
            } else if (c.cursor > 0) {
                --c.cursor;
            }
            break;
        case INP_RIGHT:
            if (ctrl) {
                while (c.input[c.cursor] && c.input[c.cursor] != ' ') ++c.cursor;
                while (c.input[c.cursor] == ' ') ++c.cursor;
            } else if (c.input[c.cursor]) {
                ++c.cursor;
            }
            break;
        case kHomeKey: c.cursor = 0; break;
        case kEndKey: c.cursor = length(); break;
        case INP_V:
            if (ctrl) paste();
            break;
        case INP_ESCAPE:
            c.input[0] = '\0';
            c.suggestion[0] = '\0';
            c.cursor = 0;
            break;
        case INP_TAB:
            complete(r.modifiers & kInpModShift);
            // Returns past endCompletion, which would forget the prefix and ring position that the
            // next Tab needs.
            return;
        default: break;
    }
    endCompletion();
}

// Adds one typed character and renews the suggestion. While the typing matches the proposed name
// that name stays; a differing character starts a new search from position 0.
void charRecord(int ch) {
    ConsoleState& c = *g_con;
    if (ch < 32 || ch == '`' || c.cursor >= kConCursorMax) return;
    g_completing = false;
    int ws = conWordStart(c.input);
    int offset = c.cursor - ws;
    bool followsSuggestion = c.suggestion[0] && offset >= 0 && offset < int(std::strlen(c.suggestion)) &&
                             c.suggestion[offset] == ch;
    if (followsSuggestion) {
        // The typed character takes the place of the one shown.
        if (c.input[c.cursor]) eraseAt(c.cursor);
    } else {
        g_matchIndex = 0;
    }
    insertChar(char(ch));
    // Found again because the new character may itself end a word, as a blank or "+" does. A
    // cursor before the last word means an earlier part is being edited, and the suggestion is
    // left alone.
    ws = conWordStart(c.input);
    if (c.cursor < ws) return;
    bufPrintf(g_prefix, sizeof g_prefix, "%.*s", c.cursor - ws, c.input + ws);
    if (!followsSuggestion) {
        cmdCompletionSetPosition(0);
        char match[kConLineSize];
        cmdCompletion(g_prefix, match, sizeof match, false);
        bufPrintf(c.suggestion, kConLineSize, "%s", match);
    }
}

void handleText() {
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        if (r->type == kInpTextWide) continue;
        g_con->blink = kBlinkOnText;
        if (r->type == kInpTextKey) keyRecord(*r);
        else charRecord(r->code);
    }
}

// Lower edge of the console in pixels, two thirds of the scaled height: a 900 pixel window at
// fraction 0.5 gives 300. A fraction outside 0 to 1, such as the initial 0, counts as full scale.
int bottomEdge(int windowHeight) {
    float f = g_con->heightFraction;
    float scale = f > 0 && f < 1 ? f : 1.0f;
    return int(float(windowHeight) * scale * 2 / 3);
}

void resize(int windowHeight) {
    int x = 0, y = 0;
    inpMousePos(&x, &y);
    bool leftDown = inpLevel(INP_LBUTTON) > 0;
    if (std::abs(y - bottomEdge(windowHeight)) <= kConResizeGrip) {
        if (leftDown) g_con->dragging = true;
        else svcWidgets().setCursor(kConResizeCursor, 10, 15);
    }
    // The inverse of bottomEdge: y 300 in a 900 pixel window gives 450 / 900 = 0.5. The dragging
    // flag keeps the resize going when the mouse outruns the grip, until the button is released.
    if (g_con->dragging && leftDown && windowHeight > 0) g_con->heightFraction = float(y) * 1.5f / float(windowHeight);
    if (!leftDown) g_con->dragging = false;
}

void copyRing() {
    std::string all;
    for (int i = g_con->head; i != g_con->tail; i = (i + 1) % kConLines) {
        all += g_con->lines[i];
        all += '\n';
    }
    winCopyToClipboard(all.c_str());
}

void text(const char* s, int x, int y, uint32_t rgba, float sx = 1, float sy = 1) {
    svcGraphics().debugTextAdd(s, x, y, rgba, sx, sy);
}

int widthOf(const std::string& s) { return svcGraphics().debugTextWidth(s.c_str()); }

// The proposed name, with the characters the player typed standing in its first places and
// an "_" put in where one was typed that the name lacks.
std::string shownSuggestion(int ws) {
    std::string s = g_con->suggestion;
    std::string typed(g_con->input + ws, size_t(std::max(0, g_con->cursor - ws)));
    // Typing "m_a" against "map" shows "m_ap": the underscore is inserted at place 1 and the rest
    // of the name moves right. Other characters overwrite, so the player's upper or lower case is
    // what shows.
    for (size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == '_' && (i >= s.size() || s[i] != '_')) s.insert(i, 1, '_');
        else if (i < s.size()) s[i] = typed[i];
    }
    return s;
}

void draw(int windowWidth, int windowHeight) {
    ConsoleState& c = *g_con;
    c.columns = windowWidth / 8;
    float f = c.heightFraction;
    int h = f > 0 && f < 1 ? int(float(windowHeight) * f) : windowHeight;
    // A height of 600 gives 60 * 2 / 3 = 40 rows, which matches the 400 pixels of bottomEdge.
    c.rows = (h / kLinePitch) * 2 / 3;

    if (inpLevel(INP_PRIOR)) ++c.scrollBack;
    if (inpLevel(INP_NEXT)) --c.scrollBack;
    if (inpLevel(kHomeKey)) c.scrollBack = kConScrollMax;
    if (inpLevel(kEndKey)) c.scrollBack = 0;
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    if (int notches = inpLevel(INP_MOUSEWHEEL); notches && my < bottomEdge(windowHeight)) {
        c.scrollBack += kConWheelLines * notches;
        svcGraphics().consoleUsedWheel();
    }
    int shown = std::max(0, c.rows - kHeaderRows);
    // Clamped after all the scroll keys and the wheel, so each may overshoot. Home simply asks for
    // 400 and ends at the oldest full page.
    c.scrollBack = std::clamp(c.scrollBack, 0, std::max(0, ringCount() - shown));

    if (inpEdge(INP_C) && (inpLevel(INP_LCONTROL) || inpLevel(INP_RCONTROL))) copyRing();

    text(kBlock, 0, 0, kBackground, float(c.columns * 22), float(c.rows * 10));
    int count = ringCount();
    int newest = count - 1 - c.scrollBack;
    int first = std::max(0, newest - shown + 1);
    for (int i = first, y = kFirstLineY; i <= newest; ++i, y += kLinePitch)
        text(c.lines[(c.head + i) % kConLines], kTextX, y, kOutputColour);

    const int inputY = c.rows * kLinePitch - 20;
    if (c.suggestion[0]) {
        int ws = conWordStart(c.input);
        std::string before(c.input, size_t(ws));
        std::string s = shownSuggestion(ws);
        // Drawn before the input line, which then covers it in its own colour. The offset of 16 is
        // the text margin plus room for the ">" prompt.
        text(s.c_str(), 16 + widthOf(before), inputY, cmdIsKnownName(c.suggestion) ? kKnownColour : kPlainColour);
    }
    std::string line = std::string(">") + c.input;
    text(line.c_str(), kTextX, inputY, kInputColour);
    if (++c.blink & kBlinkBit) text("_", widthOf(std::string(c.input, size_t(c.cursor))) + 16, inputY, kInputColour);
}

}  // namespace

void conInit() {
    // The zeroed record is already a valid empty ring, and a second call keeps the existing record
    // and history.
    if (!g_con) g_con = static_cast<ConsoleState*>(std::calloc(1, sizeof(ConsoleState)));
    if (!g_con->history) g_con->history = recentListCreate(appShortName(), kConHistoryName, kConHistoryEntries, kConLineSize);
    g_con->historyPosition = g_con->history ? g_con->history->count : 0;
    g_con->columns = 80;
    g_con->rows = 30;
    conSetLinePrinter(&printLine);
}

void conAddLine(const char* line) {
    if (!g_con) return;
    // Frees a slot before writing. Without this, tail would catch up with head and a full ring
    // would read as empty.
    if (ringCount() >= kConLines - 1) g_con->head = (g_con->head + 1) % kConLines;
    bufPrintf(g_con->lines[g_con->tail], kConLineSize, "%s", line ? line : "");
    g_con->tail = (g_con->tail + 1) % kConLines;
}

void conProcess() {
    if (!g_con) return;
    // Checked on each frame, not just on opening, so a console left open closes and gives up its
    // focus once the level falls to 0, except during demo playback.
    if (accessLevel() <= 0 && !svcShell().demoPlaying()) {
        if (g_open) conEnterMode(false);
        return;
    }
    if (inpEdge(kGraveKey) || inpEdge(kKanjiKey)) conEnterMode(!g_open);
    if (!g_open) return;
    int width = 0, height = 0;
    windowGetSize(&width, &height);
    resize(height);
    handleText();
    draw(width, height);
}

int conEnterMode(bool open) {
    const WidgetServices& widgets = svcWidgets();
    if (open) {
        // The open flag is set only after the focus is granted, so a refusal leaves it as it was.
        if (!widgets.takeFocus(kFocusOwner, true)) return 0;
        g_open = true;
        return 1;
    }
    // Focus that has passed to another owner is left alone; closing still succeeds.
    if (widgets.holdsFocus(kFocusOwner)) widgets.releaseFocus(kFocusOwner);
    g_open = false;
    return 1;
}

bool conIsOpen() { return g_open; }

RecentList* conGetHistory() { return g_con ? g_con->history : nullptr; }

const ConsoleState* conState() { return g_con; }

// Scans back from the end of the line, not from the cursor. In "a$$bi" the second "$" at index 2
// has a "$" before it, so the word starts at 3. A single "$" or "-" belongs to the word.
int conWordStart(const char* line) {
    int n = int(std::strlen(line));
    for (int i = n - 1; i >= 0; --i) {
        char ch = line[i];
        if (ch == ' ' || ch == '\t' || ch == '+') return i + 1;
        if (i > 0 && ((ch == '$' && line[i - 1] == '$') || (ch == '-' && line[i - 1] == '-'))) return i + 1;
    }
    return 0;
}

void conResetForTests() {
    if (g_con) {
        // The history goes before the record that holds its only pointer here.
        recentListDestroy(g_con->history);
        std::free(g_con);
        g_con = nullptr;
    }
    g_open = false;
    endCompletion();
    conSetLinePrinter(nullptr);
}
