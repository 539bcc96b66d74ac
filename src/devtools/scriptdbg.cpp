// The script debugger's client: its reader, its console lines and its window.
#include "devtools/scriptdbg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmddebug.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "core/nocase.h"
#include "devtools/debugmenu.h"
#include "devtools/editstate.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugtext.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "renderer/debugprim.h"
#include "system/timing.h"

namespace {

// The game table's rows "scriptdebug" and "scriptvartop".
constexpr int kCmdScriptDebug = 281, kCmdScriptVarTop = 282;
// The layout in pixels, with y counted up from the window's bottom. The script list fills x 0 to
// 350, the selected script's panel starts where it ends and runs to 730, and panel text is inset
// by 20 on both sides, 370 to 710.
constexpr int kRowWidth = 350, kRowHeight = 20;
constexpr int kPanelLeft = 350, kPanelRight = 730;
constexpr int kPanelText = 370, kPanelTextRight = 710;
// The top byte is the alpha, 0x88 being a little over half. It is ORed onto the band colours, so
// those must leave their top byte zero.
constexpr uint32_t kBandAlpha = 0x88000000u;
constexpr uint32_t kPanelBand = 0x004400, kLuaBand = 0x008800;
// The panel treats these variable names specially. The three state names are left out of the paged
// list, the first two feeding a row of their own, and the two prefixes are cut off and replaced by
// a readable label.
constexpr const char* kStateVar = "__State";
constexpr const char* kStateStartedVar = "__StateStarted";
constexpr const char* kStateEntryVar = "__StateEntry";
constexpr const char* kTimerPrefix = "__Timer_";
constexpr const char* kSignalPrefix = "__Signal_";

// All the client knows between messages. The selection belongs to the client: a message's own
// selected field decides whether pairs follow but is not stored here.
struct State {
    bool on = false;
    bool showVars = false;
    int selected = 0;
    // Refreshed once at the start of each displayScriptDebugInfo call, so all times drawn in a
    // frame are measured against the same instant.
    uint32_t now = 0;
    std::vector<ScriptDebugScript> scripts;
    std::vector<ScriptDebugPair> signals;
    std::vector<ScriptDebugPair> vars;
};
State g_state;
uint32_t (*g_clock)() = nullptr;

bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

// Longer text is cut to 99 characters and null becomes an empty string. The array is taken by
// reference so that sizeof gives its full size, not a pointer's.
void copyText(char (&out)[kScriptTextMax + 1], const char* text) {
    std::snprintf(out, sizeof out, "%s", text ? text : "");
}

// A count within its cap, else the rest of the commands cannot be read in step.
bool readCount(Packet* p, int max, int* out) {
    const uint32_t n = pktGetBitsPack(p, 1);
    // Compared as unsigned, so a count with its top bit set is refused as too large instead of
    // becoming a negative size.
    if (failed(p) || n > uint32_t(max)) {
        gcmdStopReading(p, "script debug info");
        return false;
    }
    *out = int(n);
    return true;
}

// Reads a count, then a name and a value for each pair. On false the vector may be partly filled,
// so the caller must discard it.
bool readPairs(Packet* p, std::vector<ScriptDebugPair>* out) {
    int n = 0;
    if (!readCount(p, kScriptDebugPairsMax, &n)) return false;
    out->assign(size_t(n), ScriptDebugPair{});
    for (ScriptDebugPair& pair : *out) {
        copyText(pair.name, pktGetString(p));
        copyText(pair.value, pktGetString(p));
        if (failed(p)) return false;
    }
    return true;
}

// Puts names with a leading underscore first, then sorts by bytes. Plain strcmp would not do that:
// '_' is 95 and 'A' is 65, so "Alpha" would come before "__State". Equal names compare false both
// ways, as std::sort requires.
bool underscoreFirst(const ScriptDebugPair& a, const ScriptDebugPair& b) {
    const bool ua = a.name[0] == '_', ub = b.name[0] == '_';
    if (ua != ub) return ua;
    return std::strcmp(a.name, b.name) < 0;
}

// Searches the complete list, not just the page shown, and ignores case. The pointer is valid
// until the next message replaces the variables.
const ScriptDebugPair* findVar(const char* name) {
    for (const ScriptDebugPair& v : g_state.vars)
        if (nocase::equal(v.name, name)) return &v;
    return nullptr;
}

// Null when the id is not in the list, as when a script has left the list while still being
// selected. The pointer is valid until the list is replaced or cleared.
ScriptDebugScript* findScript(int id) {
    for (ScriptDebugScript& s : g_state.scripts)
        if (s.id == id) return &s;
    return nullptr;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void band(int bottom, int height, uint32_t rgb) {
    drawFilledBoxColor(float(kPanelLeft), float(bottom), float(kPanelRight), float(bottom + height), kBandAlpha | rgb);
}

// Formats a console line with one or two numbers and runs it on the client. A format with a single
// placeholder ignores b, as printf ignores surplus arguments.
void runLine(const char* format, int a, int b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, format, a, b);
    entDebugRunCommands(line);
}

// The name, id, type and running time of a script, centred in a 20-pixel row.
void scriptRow(const ScriptDebugScript& s, int x, int bottom) {
    const int colour = s.paused ? 1 : 2;
    char text[32];
    // The columns start at offsets 5, 210, 240 and 280, and the last is 70 wide, so a row ends at
    // offset 350, the list's full width.
    entDebugPrintAligned(s.name, x + 5, bottom, 200, kRowHeight, 1.2f, 12, colour, kEntDebugAlignCenterY);
    std::snprintf(text, sizeof text, "%d", s.id);
    entDebugPrintAligned(text, x + 210, bottom, 30, kRowHeight, 1.2f, 12, colour, kEntDebugAlignCenterY);
    entDebugPrintAligned(scriptDebugTypeCode(s.type), x + 240, bottom, 40, kRowHeight, 1.2f, 12, colour,
                         kEntDebugAlignCenterY);
    entDebugPrintAligned(scriptDebugTimeText(s, 0).c_str(), x + 280, bottom, 70, kRowHeight, 1.2f, 12, colour,
                         kEntDebugAlignCenterY);
}

// Paints a row as three strips of 3, 5 and 12 pixels, 20 in all, with the colours chosen from the
// four combinations of hovered and selected.
void rowBackground(int bottom, bool hovered, bool selected) {
    struct Bands {
        uint32_t low, middle, high;
    };
    const Bands b = hovered && selected ? Bands{0xaa5500, 0x662200, 0xff8855}
                    : hovered           ? Bands{0xaaaa00, 0x555500, 0xffff55}
                    : selected          ? Bands{0xaa0000, 0x550000, 0xff5555}
                                        : Bands{0x0000aa, 0x000055, 0x5555ff};
    const float y = float(bottom);
    drawFilledBoxColor(0, y, kRowWidth, y + 3, kBandAlpha | b.low);
    drawFilledBoxColor(0, y + 3, kRowWidth, y + 8, kBandAlpha | b.middle);
    drawFilledBoxColor(0, y + 8, kRowWidth, y + 20, kBandAlpha | b.high);
}

// Hit testing counts y down from the top while drawing counts it up from the bottom. With H = 600
// and the mouse at my = 45, 45 / 20 gives row 2, which is drawn from 600 - 20 - 40 = 540 to 560,
// that is 40 to 60 pixels below the top.
void scriptList(int H) {
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);  // y down
    const int count = int(g_state.scripts.size());
    int hovered = -1;
    // The upper bound on my also keeps the index in range: hovered stays below count, and an empty
    // list can have no hovered row.
    if (mx <= kRowWidth && my >= 0 && my < kRowHeight * count) {
        hovered = my / kRowHeight;
        // Taken before the flag goes up: the interface refuses clicks while it is raised.
        const bool click = svcWidgets().takeLeftClick();
        entDebugMouseOverControl = true;
        if (click) {
            // Clicking the selected script again passes 0, which clears the selection.
            const int id = g_state.scripts[size_t(hovered)].id;
            scriptDebugSelect(id == g_state.selected ? 0 : id);
        }
    }
    for (int i = 0; i < count; ++i) {
        const ScriptDebugScript& s = g_state.scripts[size_t(i)];
        const int bottom = H - kRowHeight - kRowHeight * i;
        rowBackground(bottom, i == hovered, s.id == g_state.selected);
        scriptRow(s, 0, bottom);
    }
}

// Paging goes through the console: the button's line ends up in scriptDebugVarTop, which changes
// the client's varTop without asking the server.
void moreButton(int bottom, int id, int top) {
    char line[64];
    std::snprintf(line, sizeof line, "scriptvartop %i %i", id, top);
    entDebugButton(340, 20, bottom, kPanelText, true, "^2[more]", 1.2f, line, nullptr);
}

void rightText(const char* text, int bottom) {
    entDebugPrintAligned(text, kPanelText, bottom, kPanelTextRight - kPanelText, kRowHeight, 1.2f, 12, 0,
                         kEntDebugAlignCenterY | kEntDebugAlignRight);
}

void leftText(const char* text, int bottom) {
    entDebugPrintAligned(text, kPanelText, bottom, kPanelTextRight - kPanelText, kRowHeight, 1.2f, 12, 0,
                         kEntDebugAlignCenterY);
}

// Lays the panel out downwards. The running value top is lowered by a section's height before that
// section is drawn at it, so an absent section takes no space and any new one must lower top in
// the same way.
void selectedPanel(ScriptDebugScript& s, int H) {
    band(H - 30, 30, kPanelBand);
    scriptRow(s, kPanelText, H - 25);
    band(H - 60, 30, kPanelBand);
    char line[64];
    // The line carries the state wanted, not the present one: a paused script sends 0 to resume
    // and a running one sends 1.
    std::snprintf(line, sizeof line, "scriptpause %i %i", s.id, s.paused ? 0 : 1);
    entDebugButton(100, 22, H - 56, 360, true, s.paused ? "Play" : "Pause", 1.2f, line, nullptr);
    std::snprintf(line, sizeof line, "scriptreset %i", s.id);
    entDebugButton(100, 22, H - 56, 480, true, "Reset", 1.2f, line, nullptr);
    // The server shows the variables of the script it has selected: the line carries only the flag.
    std::snprintf(line, sizeof line, "scriptshowvars %i", g_state.showVars ? 0 : 1);
    entDebugButton(100, 22, H - 56, 600, true, g_state.showVars ? "Hide Vars" : "Show Vars", 1.2f, line, nullptr);

    int top = H - 60;
    // Two signal buttons share a 30-pixel row, at x 370 and 540. Three signals make two rows, and
    // the right half of the second stays empty.
    for (size_t i = 0; i < g_state.signals.size(); i += 2) {
        top -= 30;
        band(top, 30, kPanelBand);
        for (size_t k = i; k < std::min(i + 2, g_state.signals.size()); ++k) {
            const ScriptDebugPair& signal = g_state.signals[k];
            // The button gets no console line, so its return value reports the press. The signal's
            // value is what gets sent; its name is just the caption.
            if (entDebugButton(150, 22, top + 4, k == i ? 370 : 540, true, signal.name, 1.2f, nullptr, nullptr))
                scriptDebugSendSignal(s.id, signal.value);
        }
    }
    // Large enough for the longest label used here plus a name or value of 99 characters.
    char text[160];
    if (s.luaMemoryKB > 0) {
        top -= kRowHeight;
        band(top, kRowHeight, kLuaBand);
        leftText("^5Lua Memory Usage:", top);
        std::snprintf(text, sizeof text, "^5%d%s", s.luaMemoryKB, " KB");
        rightText(text, top);
    }
    // Looked up by name because the state may lie outside the page shown and the loop below skips
    // it.
    if (const ScriptDebugPair* state = findVar(kStateVar)) {
        top -= kRowHeight;
        band(top, kRowHeight, kPanelBand);
        std::snprintf(text, sizeof text, "^5State: %s", state->value);
        leftText(text, top);
        // The stored text is a decimal mark on the script's own elapsed time. With 100 seconds
        // elapsed and a mark of "40", the row reads 00:01:00, the time since the state began.
        if (const ScriptDebugPair* started = findVar(kStateStartedVar)) {
            std::snprintf(text, sizeof text, "^5%s",
                          scriptDebugTimeText(s, uint32_t(std::strtoul(started->value, nullptr, 10))).c_str());
            rightText(text, top);
        }
    }
    // The way back to the previous page. The clamp covers a varTop smaller than a page: from 10 it
    // leads to 0, not to -10.
    if (s.varTop > 0) {
        top -= kRowHeight;
        moreButton(top, s.id, std::max(0, s.varTop - kScriptVarPage));
    }
    const int count = int(g_state.vars.size());
    // Indices refer to the sorted list. State variables skipped below still use up places on the
    // page, so a page can show fewer than 20 rows.
    for (int i = std::max(0, s.varTop); i < std::min(count, s.varTop + kScriptVarPage); ++i) {
        const ScriptDebugPair& v = g_state.vars[size_t(i)];
        if (nocase::equal(v.name, kStateVar) || nocase::equal(v.name, kStateStartedVar) ||
            nocase::equal(v.name, kStateEntryVar))
            continue;
        top -= kRowHeight;
        band(top, kRowHeight, kPanelBand);
        if (startsWith(v.name, kTimerPrefix)) {
            std::snprintf(text, sizeof text, "^%iTimer: %s", 5, v.name + std::strlen(kTimerPrefix));
            leftText(text, top);
            // Text that is not a number reads as 0, and the row then shows the script's whole
            // running time.
            const uint32_t at = uint32_t(std::strtoul(v.value, nullptr, 10));
            rightText(scriptDebugTimeText(s, at).c_str(), top);
        } else if (startsWith(v.name, kSignalPrefix)) {
            std::snprintf(text, sizeof text, "^%iSignal: %s", 5, v.name + std::strlen(kSignalPrefix));
            leftText(text, top);
            rightText(v.value, top);
        } else {
            std::snprintf(text, sizeof text, "^3%s", v.name);
            leftText(text, top);
            rightText(v.value, top);
        }
    }
    // Offered when entries remain past this page: with 40 variables it appears at varTop 0 (20 <
    // 40) but not at 20 (40 < 40 fails).
    if (s.varTop + kScriptVarPage < count) {
        top -= kRowHeight;
        moreButton(top, s.id, s.varTop + kScriptVarPage);
    }
}

}  // namespace

void scriptDebugReceive(Packet* packet) {
    int n = 0;
    if (!readCount(packet, kScriptDebugScriptsMax, &n)) return;
    std::vector<ScriptDebugScript> scripts(size_t(n), ScriptDebugScript{});
    for (size_t i = 0; i < scripts.size(); ++i) {
        ScriptDebugScript& s = scripts[i];
        // The stream carries no field markers here, so the reads must keep this order. Everything
        // goes into local lists first, which lets each failed read return without disturbing what
        // the window shows.
        copyText(s.name, pktGetString(packet));
        s.type = int(pktGetBitsPack(packet, 1));
        s.startTime = pktGetBitsPack(packet, 1);
        s.pauseTime = pktGetBitsPack(packet, 1);
        s.paused = int(pktGetBitsPack(packet, 1));
        s.id = int(pktGetBitsPack(packet, 1));
        s.luaMemoryKB = int(pktGetBitsPack(packet, 1));
        // The page shown is the client's own: a record kept in place keeps it.
        if (i < g_state.scripts.size()) s.varTop = g_state.scripts[i].varTop;
        if (failed(packet)) return;
    }
    const bool showVars = pktGetBits(packet, 1) != 0;
    const int selected = int(pktGetBitsPack(packet, 1));
    if (failed(packet)) return;
    std::vector<ScriptDebugPair> signals, vars;
    // Pairs are present in the message only when its selected field is nonzero, signals before
    // variables.
    if (selected && (!readPairs(packet, &signals) || !readPairs(packet, &vars))) return;
    g_state.scripts = std::move(scripts);
    g_state.showVars = showVars;
    // Without a selection only the list changes.
    if (!selected) return;
    // Sorted before being stored, since varTop and scriptDebugVarAt both count in this order.
    std::sort(vars.begin(), vars.end(), underscoreFirst);
    g_state.signals = std::move(signals);
    g_state.vars = std::move(vars);
}

void scriptDebugServerToggle(int on) {
    g_state.on = on != 0;
    if (g_state.on) {
        entDebugRunCommands("scriptdebugserver 1 0");
        return;
    }
    entDebugRunCommands("scriptdebugserver 0 0");
    g_state.scripts.clear();
    g_state.selected = 0;
}

// An id not in the list is ignored. Negative positions become 0; a position past the end shows no
// variables, just the button leading back.
void scriptDebugVarTop(int id, int top) {
    if (ScriptDebugScript* s = findScript(id)) s->varTop = std::max(0, top);
}

void scriptDebugSelect(int id) {
    if (!g_state.on) return;
    g_state.selected = id;
    runLine("scriptdebugserver 1 %i", id);
}

void scriptDebugSendSignal(int id, const char* value) {
    if (accessLevel() < kAccessLevelDeveloper) return;
    // The quoted copy is a temporary that lives until the end of this statement, so its c_str() is
    // valid for the whole call.
    gcmdSendServerLine("scriptsignal %i \"%s\"", id, gcmdQuotedArg(value).c_str());
}

// A paused script is measured up to its pause time, so its clock stands still. Started at 1000
// with the clock at 4725, 3725 seconds have elapsed and s = 0 gives 01:02:05. A mark of 4000 lies
// 275 seconds ahead and gives 00:04:35.
std::string scriptDebugTimeText(const ScriptDebugScript& script, uint32_t s) {
    // Signed 64-bit: a start after the end (clocks apart) or a mark ahead of the elapsed time
    // reads as its distance, not as a wrapped 32-bit count or a negative field.
    const int64_t end = script.paused ? int64_t(script.pauseTime) : int64_t(g_state.now);
    const int64_t elapsed = end - int64_t(script.startTime);
    const uint64_t t = uint64_t(elapsed >= int64_t(s) ? elapsed - int64_t(s) : int64_t(s) - elapsed);
    char text[48];
    // Two digits are a minimum, not a limit: 360000 seconds print as 100:00:00.
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(t / 3600),
                  static_cast<unsigned long long>(t / 60 % 60), static_cast<unsigned long long>(t % 60));
    return text;
}

const char* scriptDebugTypeCode(int type) {
    static const char* const kCodes[] = {"MI", "EN", "LO", "ZE", "ET"};
    return type >= 0 && type < 5 ? kCodes[type] : "??";
}

void displayScriptDebugInfo() {
    // Read before the early return, so scriptDebugTimeText has a current time even while the
    // window is hidden.
    g_state.now = g_clock ? g_clock() : timerServerSecondsSince2000();
    if (!g_state.on || editState().isEditing || entDebugMouseOverControl || debugMenuState().root) return;
    int W = 0, H = 0;
    windowGetSize(&W, &H);
    // Drawn before the panel because a click in the list changes the selection, which the lines
    // below then use in the same frame.
    scriptList(H);
    if (g_state.selected)
        if (ScriptDebugScript* s = findScript(g_state.selected)) selectedPanel(*s, H);
    char text[64];
    std::snprintf(text, sizeof text, "^2Number of scripts running: ^2%i\n", int(g_state.scripts.size()));
    entDebugPrintColoredText(text, 355, 2, 1, 10, -1, 0, 255, nullptr);
}

bool scriptDebugOn() { return g_state.on; }
bool scriptDebugShowVars() { return g_state.showVars; }
int scriptDebugSelected() { return g_state.selected; }
int scriptDebugScriptCount() { return int(g_state.scripts.size()); }
// The pointer reaches into the stored list and stops being valid when a message replaces it or the
// debugger is switched off.
ScriptDebugScript* scriptDebugScriptAt(int index) {
    return index >= 0 && index < scriptDebugScriptCount() ? &g_state.scripts[size_t(index)] : nullptr;
}
int scriptDebugSignalCount() { return int(g_state.signals.size()); }
const ScriptDebugPair* scriptDebugSignalAt(int index) {
    return index >= 0 && index < scriptDebugSignalCount() ? &g_state.signals[size_t(index)] : nullptr;
}
int scriptDebugVarCount() { return int(g_state.vars.size()); }
const ScriptDebugPair* scriptDebugVarAt(int index) {
    return index >= 0 && index < scriptDebugVarCount() ? &g_state.vars[size_t(index)] : nullptr;
}

void scriptDebugSetClock(uint32_t (*now)()) { g_clock = now; }
void scriptDebugResetForTests() {
    g_state = State{};
    g_clock = nullptr;
}

void scriptDebugInstall() {
    entDebugSteps().scriptDebugInfo = &displayScriptDebugInfo;
    commSetGameCmdHandler(SERVER_SCRIPT_DEBUGINFO, [](Packet* packet, int) { scriptDebugReceive(packet); });
    // Takes the present set of services, changes one entry and stores the set again, so the
    // entries installed elsewhere are kept.
    DevCmdServices dev = devCmdServices();
    // Both commands arrive through this one entry and are told apart by id; the on/off command
    // uses just its first number.
    dev.scriptDebug = [](int id, int a, int b) {
        if (id == kCmdScriptDebug)
            scriptDebugServerToggle(a);
        else if (id == kCmdScriptVarTop)
            scriptDebugVarTop(a, b);
    };
    devCmdSetServices(dev);
}
