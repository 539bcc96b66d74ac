// The window layout file and the server's copy of the layout: both carry the twelve-field head
// of each saved window's state.
#include <fcntl.h>
#include "core/standin.h"
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "file/fileops.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "platform/settingsstore.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"

namespace {

constexpr int kRevision = 2;
// The name and nine values, as windowsLayoutText writes them and parseLine expects them.
constexpr int kWordsPerRecord = 10;
// Received sizes beyond any screen are a damaged record, not a layout.
constexpr int32_t kReceivedSizeMax = 8192;

// Counts states that were read whole and then turned down by windowReceive; short reads aren't
// counted.
int g_ignoredReceives = 0;

void chatLine(const char* text, int type) {
    VTR_CALL_HOOK(svcChat(), systemMessage, text, type);
}

void chatKey(const char* key, const char* arg, int type) {
    char line[1200];
    if (arg) std::snprintf(line, sizeof line, "%s %s", key, arg);
    else std::snprintf(line, sizeof line, "%s", key);
    chatLine(line, type);
}

int optionGet(const char* name) {
    const WindowHooks& h = windowHooks();
    return VTR_CALL_HOOK(h, optionGet, name);
}

bool caseStartsWith(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (std::tolower((unsigned char)*text) != std::tolower((unsigned char)*prefix)) return false;
    return true;
}

bool parseInt(const std::string& word, int32_t* out) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // The whole word must be a number within 32 bits: "12a" fails on the leftover character and an
    // empty word because nothing was read. errno is cleared above since strtoll sets it on
    // overflow but doesn't reset it.
    if (end == word.c_str() || *end || errno || v < INT32_MIN || v > INT32_MAX) return false;
    *out = int32_t(v);
    return true;
}

bool parseHex(const std::string& word, uint32_t* out) {
    errno = 0;
    char* end = nullptr;
    // strtoull would accept a minus sign and wrap the value round, so it is refused beforehand.
    if (word.empty() || word[0] == '-') return false;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 16);
    if (end == word.c_str() || *end || errno || v > 0xffffffffull) return false;
    *out = uint32_t(v);
    return true;
}

// A float word; "nan" and "inf" parse (the scale step turns them into 1).
bool parseFloat(const std::string& word, float* out) {
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end) return false;
    *out = v;
    return true;
}

// One line of the file, with the name already turned into a window id.
struct LayoutRecord {
    int id;
    int32_t x, y, width, height;
    float scale;
    uint32_t colour, backColour;
    int32_t attached, mode;
};

struct ParsedLayout {
    int revision = 0;
    // Tells a file that states revision 0 from one that states none.
    bool sawRevision = false;
    std::vector<LayoutRecord> records;
    int invalidLines = 0;
};

const WindowNameEntry* firstTableRow(const char* name) {
    int count = 0;
    const WindowNameEntry* t = windowNameTable(&count);
    // Names match without regard to case, and the first matching row wins.
    for (int i = 0; i < count; ++i)
        if (strcasecmp(t[i].name, name) == 0) return &t[i];
    return nullptr;
}

void parseLine(const std::string& line, ParsedLayout* out) {
    std::vector<std::string> words;
    size_t i = 0;
    // Reads up to eleven words, one more than a record has, so a line that is too long isn't
    // mistaken for a record.
    while (i < line.size() && words.size() <= kWordsPerRecord) {
        while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
        if (i >= line.size()) break;
        const size_t start = i;
        while (i < line.size() && !std::isspace((unsigned char)line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
    if (words.empty()) return;
    if (words.size() == kWordsPerRecord) {
        const WindowNameEntry* row = firstTableRow(words[0].c_str());
        // A name that is unknown, or whose window has no definition flags, is passed over in
        // silence. A known name with a bad value falls through to the invalid count and the chat
        // message below.
        if (!row || !windowDefFlags(row->id)) return;  // not ours to read back
        LayoutRecord r{};
        r.id = row->id;
        if (parseInt(words[1], &r.x) && parseInt(words[2], &r.y) && parseInt(words[3], &r.width) &&
            parseInt(words[4], &r.height) && parseFloat(words[5], &r.scale) && parseHex(words[6], &r.colour) &&
            parseHex(words[7], &r.backColour) && parseInt(words[8], &r.attached) && parseInt(words[9], &r.mode)) {
            out->records.push_back(r);
            return;
        }
    } else if (caseStartsWith(words[0].c_str(), "Revision")) {
        int32_t revision = 0;
        if (words.size() >= 2 && parseInt(words[1], &revision)) {
            out->revision = revision;
            out->sawRevision = true;
            return;
        }
    }
    ++out->invalidLines;
    chatKey("InvalidWdW", nullptr, 15);
}

// The revision a record was read under matters for the tray: lines are applied in file order.
struct OrderedRecord {
    LayoutRecord record;
    int revisionAtLine;
};

void applyRecord(const LayoutRecord& r, int revision) {
    WindowState* w = windowState(r.id);
    if (!w) return;
    int32_t y = r.y;
    // Layouts before revision 1 have the tray's y moved down by its height as read from the file:
    // y 500 and height 50 give 550.
    if (r.id == kWdwTray && revision < 1) y += r.height;
    int32_t width = r.width, height = r.height;
    // The limits count only when all four are set; a single 0 leaves the size as it was read.
    if (w->minWidth && w->minHeight && w->maxWidth && w->maxHeight) {
        width = std::clamp(width, int32_t(w->minWidth), int32_t(w->maxWidth));
        height = std::clamp(height, int32_t(w->minHeight), int32_t(w->maxHeight));
    }
    w->base.width = width;
    w->base.height = height;
    w->base.x = r.x;
    w->base.y = y;
    windowSetScale(r.id, r.scale);
    // The back colour word is written but never read back: the reset's stays.
    w->base.colour = r.colour;
    w->base.attached = r.attached;
    const WindowNameEntry* row = nullptr;
    int count = 0;
    const WindowNameEntry* t = windowNameTable(&count);
    for (int i = 0; i < count && !row; ++i)
        if (t[i].id == r.id && t[i].openable) row = &t[i];
    // The saved mode is used only for a window with an openable row in the name table and only
    // within the range from growing to closed. Otherwise the mode left by the reset stays.
    if (row && r.mode >= kWdwGrowing && r.mode <= kWdwClosed) windowSetMode(r.id, r.mode);
}

bool bareName(const char* name) {
    // Accepts a plain file name only: no separators, no drive colon, no "." or "..", at most 255
    // characters. The path is therefore always a file directly in the user's settings folder.
    if (!name || !*name || std::strlen(name) > 255) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

}  // namespace

// ---- Wire

bool windowSendAllowed() {
    // The layout isn't sent in edit mode or while the login menu is the current one.
    if (uiHookCall<&UiBaseHooks::editMode>(uiBaseHooks()) != 0) return false;
    return !menuIsCurrent(MENU_LOGIN);
}

void wdwbase_SendFields(Packet* packet, const WindowState* w, int id) {
    const WdwBase& b = w->base;
    // The order and widths must match wdwbase_Receive, which starts after the id. A field added on
    // one side alone would shift all that follow it.
    pktSendBitsPack(packet, 1, uint32_t(id));
    pktSendBitsPack(packet, 1, uint32_t(b.x));
    pktSendBitsPack(packet, 1, uint32_t(b.y));
    // A transient window is reported as closed whatever it is doing, so it doesn't come back open
    // from the stored state.
    pktSendBitsPack(packet, 1, uint32_t(b.startState == kWdwStartTransient ? kWdwClosed : b.mode));
    pktSendBitsPack(packet, 1, uint32_t(b.attached));
    pktSendBitsPack(packet, 1, b.colour);
    pktSendBitsPack(packet, 1, b.backColour);
    pktSendBits(packet, 1, b.maximised ? 1 : 0);
    // Windows of fixed size leave width and height out, with the chat window as the exception. The
    // bit tells the reader whether the two follow.
    const bool hasSize = b.resizeMode != kWdwFixed || id == kWdwChat;
    pktSendBits(packet, 1, hasSize ? 1 : 0);
    if (hasSize) {
        pktSendBitsPack(packet, 1, uint32_t(b.width));
        pktSendBitsPack(packet, 1, uint32_t(b.height));
    }
    pktSendOptionalF32(packet, b.scale);
}

void wdwbase_Send(Packet* packet, int id, const WindowState* w, bool differs) {
    pktSendBitsPack(packet, 1, uint32_t(CLIENTINP_WINDOW));
    // A set bit means the window is unchanged and only its id follows; a clear bit announces the
    // full fields.
    pktSendBits(packet, 1, differs ? 0 : 1);
    if (differs) wdwbase_SendFields(packet, w, id);
    else pktSendBitsPack(packet, 1, uint32_t(id));
}

void wdwbase_Receive(Packet* packet, WdwBase* out, int* hasSize) {
    WdwBase b{};
    b.x = int32_t(pktGetBitsPack(packet, 1));
    b.y = int32_t(pktGetBitsPack(packet, 1));
    b.mode = int32_t(pktGetBitsPack(packet, 1));
    b.attached = int32_t(pktGetBitsPack(packet, 1));
    b.colour = pktGetBitsPack(packet, 1);
    b.backColour = pktGetBitsPack(packet, 1);
    b.maximised = int32_t(pktGetBits(packet, 1));
    const int sized = int(pktGetBits(packet, 1));
    if (sized == 1) {
        // The limit is applied while the value is still unsigned, so a negative size, which
        // arrives as a huge number, also ends at 8192 rather than below zero.
        b.width = int32_t(std::min<uint32_t>(pktGetBitsPack(packet, 1), kReceivedSizeMax));
        b.height = int32_t(std::min<uint32_t>(pktGetBitsPack(packet, 1), kReceivedSizeMax));
    }
    const float scale = pktGetOptionalF32(packet);
    // A scale of zero, infinity or nan becomes 1.
    b.scale = std::isfinite(scale) && scale != 0.0f ? scale : 1.0f;
    *out = b;
    if (hasSize) *hasSize = sized == 1;
}

void windowSendState(int id) {
    const WindowState* w = windowState(id);
    if (!w || !windowSendAllowed()) return;
    Packet* packet = commInputPacket();
    if (!packet) return;
    wdwbase_Send(packet, id, w, windowIsChanged(id));
}

void windowsSendChanged() {
    // Custom windows take the ids directly after the built-in ones, so one loop covers both.
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id)
        if (windowIsChanged(id)) windowSendState(id);
}

void windowReceive(Packet* packet, int id, bool keep) {
    WdwBase b{};
    int hasSize = 0;
    // The fields are read before any decision, so a state that is turned down still leaves the
    // stream at the item after it.
    wdwbase_Receive(packet, &b, &hasSize);
    WindowState* w = windowState(id);
    // A short read leaves the window as it was.
    if (packet->stream.errorFlags != 0) return;
    if (!keep || id < 0 || id >= kWdwBuiltinCount || !w || b.mode < kWdwGrowing || b.mode > kWdwClosed) {
        ++g_ignoredReceives;
        return;
    }
    if (b.colour == 0) b.colour = 0xFFFFFFFFu;
    if (b.backColour == 0) b.backColour = kWdwDefaultBack;
    if (hasSize) {
        // These two aren't on the wire and arrive as 0, so the window's own values are carried
        // over the full replacement.
        const int32_t startState = w->base.startState, resizeMode = w->base.resizeMode;
        w->base = b;
        w->base.startState = startState;
        w->base.resizeMode = resizeMode;
    } else {
        // Without a size the fields are copied one by one, and the window keeps its present width
        // and height.
        w->base.scale = b.scale;
        w->base.mode = b.mode;
        w->base.x = b.x;
        w->base.y = b.y;
        w->base.attached = b.attached;
        w->base.colour = b.colour;
        w->base.maximised = b.maximised;
        w->base.backColour = b.backColour;
    }
    windowClampSize(w);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    // A window that starts in the top eighth of the screen gets its tabs below at once, without
    // the fade that windowCheckFlip starts: on a screen 800 high that is a y under 100.
    if (w->base.y < sh / 8) w->tabsFlipped = 1;
    if (!w->maximisable) w->base.maximised = 0;
}

int windowReceiveIgnored() { return g_ignoredReceives; }

void windowReceiveColours() {
    const WindowState* status = windowState(kWdwStatus);
    // The status window's colours stand for all built-in windows. If either is 0, no window is
    // changed.
    if (!status->base.colour || !status->base.backColour) return;
    for (int id = 0; id < kWdwBuiltinCount; ++id) {
        WindowState* w = windowState(id);
        w->base.colour = status->base.colour;
        w->base.backColour = status->base.backColour;
    }
    // The "window_color" command starts from the colours the server kept.
    int32_t* current = g_gameVars.windowColor;
    // Splits the colour from its top byte down: 0x3366CCFF gives 51, 102 and 204. The fourth value
    // is the alpha of the back colour, not of the colour itself.
    current[0] = int32_t(status->base.colour >> 24);
    current[1] = int32_t(status->base.colour >> 16 & 0xffu);
    current[2] = int32_t(status->base.colour >> 8 & 0xffu);
    current[3] = int32_t(status->base.backColour & 0xffu);
}

// ---- File

bool windowsLayoutPath(const char* name, std::string* out) {
    const char* file = name ? name : kWdwFileName;
    if (!bareName(file)) return false;
    const std::string folder = settingsUserFolder();
    if (folder.empty()) return false;
    *out = folder + "/" + file;
    return true;
}

std::string windowsLayoutText() {
    // Comes first because a record is read under the revision stated above it.
    std::string text = "Revision 2\n";
    int count = 0;
    const WindowDef* defs = windowDefTable(&count);
    for (int i = 0; i < count; ++i) {
        const int id = defs[i].id;
        const char* name = windowName(id);
        // Unchanged windows are left out. Loading resets all windows before it applies the
        // records, so a missing line means the defaults.
        if (!name || !windowIsChanged(id)) continue;
        const WdwBase& b = windowState(id)->base;
        char line[256];
        std::snprintf(line, sizeof line, "%s %i %i %i %i %f %x %x %i %i\n", name, b.x, b.y, b.width, b.height,
                      double(b.scale), b.colour, b.backColour, b.attached, b.mode);
        text += line;
    }
    return text;
}

bool windowsLayoutApply(const char* text, size_t size) {
    // Parse everything first: a file that proves nothing leaves the layout as it is.
    ParsedLayout parsed;
    std::vector<OrderedRecord> ordered;
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        // Characters beyond kWdwLineMax are dropped. The carriage return of a Windows line ending
        // is taken off next, and a zero byte ends the line early.
        std::string line(text + pos, std::min<size_t>(end - pos, kWdwLineMax));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
        // parseLine doesn't say whether it stored a record, so the count before and after tells.
        const size_t before = parsed.records.size();
        parseLine(line, &parsed);
        if (parsed.records.size() > before) ordered.push_back({parsed.records.back(), parsed.revision});
        pos = end + 1;
    }
    // One revision line or one usable record is enough to go on. With neither, the function
    // returns before the reset.
    if (!parsed.sawRevision && ordered.empty()) return false;
    windowResetDefaults();
    for (const OrderedRecord& r : ordered) applyRecord(r.record, r.revisionAtLine);
    const int option = optionGet("MapOptionRevision");
    if (parsed.revision < 1) {
        if (option >= 2) windowsInitFromDefs();
    } else if (parsed.revision == 1 && option >= 3) {
        WindowState* insp = windowState(kWdwInspiration);
        // Layouts of revision 1 have this window moved right and down by its own scaled size: x 20
        // with width 100 at scale 1.5 becomes 170.
        insp->base.x += int32_t(float(insp->base.width) * insp->base.scale);
        insp->base.y += int32_t(float(insp->base.height) * insp->base.scale);
    }
    if (parsed.revision < 2 && option >= 3 && VTR_HOOK_INSTALLED(windowHooks(), inspirationKeepAnchor))
        windowHooks().inspirationKeepAnchor();
    return true;
}

bool windowFileReplace(const std::string& path, const std::string& text) {
    // The old file stays whole until the new one is complete on disk; temporary files of saves
    // that were killed are swept first.
    return fileWriteReplacing(path.c_str(), text.data(), text.size());
}

bool windowsSave(const char* name) {
    std::string path;
    if (!windowsLayoutPath(name, &path)) {
        chatKey("UnableWdwSave", name, 15);
        return false;
    }
    const bool ok = windowFileReplace(path, windowsLayoutText());
    if (!ok) {
        chatKey("UnableWdwSave", path.c_str(), 15);
        return false;
    }
    chatKey("WdwSaved", path.c_str(), 3);
    return true;
}

bool windowsLoad(const char* name) {
    std::string path;
    if (!windowsLayoutPath(name, &path)) {
        // Without a name the default file is meant, and its absence isn't reported. A default file
        // that opens but can't be applied is still reported further down.
        if (name) chatKey("CantReadWdw", name, 15);
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (name) chatKey("CantReadWdw", name, 15);
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n = 0;
    // A layout is small; anything past a few hundred lines of a thousand characters is not one.
    constexpr size_t kMaxLayoutBytes = 1u << 20;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < kMaxLayoutBytes) text.append(buf, n);
    std::fclose(f);
    // Reading stops at the size limit, and what was read up to there is still applied.
    if (!windowsLayoutApply(text.data(), text.size())) {
        chatKey("CantReadWdw", name ? name : path.c_str(), 15);
        return false;
    }
    // Follows the apply, so the states sent are those of the new layout.
    windowsSendChanged();
    chatKey("WdwLoaded", path.c_str(), 3);
    return true;
}
