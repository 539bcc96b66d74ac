// The map select window and the door commands its rows run.

#include "hud/mapselect.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdutil.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "ui/sprite.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uistdbutton.h"

namespace {

// Shows the list of destinations the server sends and runs the door command of the row that is
// clicked. A list arrives whole, or as a start packet followed by packets that add rows; either
// way the text goes through mapSelectSetText and the window lays it out at its next drawing. A
// click reaches mapSelectRunLink, which checks the line before the command parser gets it; the
// command's handler then closes the window and sends the choice. The state lives in ms(), and
// mapSelectInstall must connect the handlers first.
constexpr int kCmdEnterDoor = 265;
constexpr int kCmdEnterDoorVolume = 266;
constexpr int kCmdEnterBaseFromSgid = 267;
// The commands a link may run, handed to cmdParseRestricted. A further door command needs an entry
// here, its form in mapSelectDoorLineAllowed and a handler in mapSelectInstall.
const int kDoorCommandIds[] = {kCmdEnterDoor, kCmdEnterDoorVolume, kCmdEnterBaseFromSgid};
constexpr size_t kDoorWordMax = 1000;

constexpr char kHeadStart[] = "<font face=computer outline=0 color=#32ff5d><b><span align=center><scale 1.8>";
constexpr char kHeadEnd[] =
    "</scale><br><br></span><table><tr><td><font face=computer outline=0 color=#22ff4d><b><linkbg #88888844>"
    "<linkhoverbg #578836><linkhover #a7ff6c><link #52ff7d><b><table>";
constexpr char kTailClose[] = "</table></linkhover></linkhoverbg></linkbg></font></td></tr></table></b></font>";

// text outlives the list it was built from: clearList empties head, body, tail and ids but leaves
// text alone. doorPos counts only while hasPosition is set.
struct MapSelectState {
    bool hasPosition = false;
    Vec3 doorPos{};
    bool picture = false;
    bool pictureNamed = false;
    bool emblem = false;
    char pictureName[kMapSelectPictureSize] = {};
    SMFBlock* block = nullptr;
    SmfTextDefaults defaults{};
    std::string text;  // what the view shows
    bool textChanged = false;
    float lastWidth = 0;
    std::string head, body, tail;
    std::vector<int> ids;
};
MapSelectState& ms() {
    static MapSelectState s;
    return s;
}

void copyText(char* out, size_t size, const char* text) {
    // Truncated at a whole character: the name is a texture name, ASCII in practice.
    std::snprintf(out, size, "%s", text ? text : "");
}

struct Header {
    bool hasPosition;
    Vec3 position;
    bool picture, pictureNamed, emblem;
    std::string pictureName;
};

// Reads the fields in wire order and stores nothing, so a receiver can test the error flags after
// its last field and drop a damaged packet before the header reaches the state.
Header readHeader(Packet* p) {
    Header h{};
    h.hasPosition = pktGetBits(p, 1) != 0;
    if (h.hasPosition)
        for (float& v : h.position) v = pktGetF32(p);
    h.picture = pktGetBits(p, 1) != 0;
    if (h.picture) {
        h.pictureNamed = pktGetBits(p, 1) != 0;
        if (h.pictureNamed) h.pictureName = pktGetString(p);
    }
    h.emblem = pktGetBits(p, 1) != 0;
    return h;
}

// With keepPosition the header's position is taken; without it the stored one stays, as for added
// rows. A position with a NaN or infinity counts as none: a NaN distance never exceeds the reach,
// so walking away would not close the window.
void storeHeader(const Header& h, bool keepPosition) {
    MapSelectState& s = ms();
    if (keepPosition) {
        s.hasPosition = h.hasPosition && std::isfinite(h.position[0]) && std::isfinite(h.position[1]) &&
                        std::isfinite(h.position[2]);
        if (s.hasPosition) copyVec3(s.doorPos, h.position);
    }
    s.picture = h.picture;
    s.pictureNamed = h.pictureNamed;
    s.emblem = h.emblem;
    copyText(s.pictureName, sizeof s.pictureName, h.picture ? h.pictureName.c_str() : "");
    if (!s.block) s.block = smfblock_Create();
}

void buildHeadAndTail(const std::string& title) {
    MapSelectState& s = ms();
    s.head = std::string(kHeadStart) + title + kHeadEnd;
    // The cancel row is an ordinary door link. Its line has five words and passes
    // mapSelectDoorLineAllowed, then runEnterDoor closes the window and, because the last word is
    // "-1", sends nothing.
    s.tail = std::string("<p><a href='cmd:enterdoor 0 0 0 -1'><tr><td align=center valign=center>") +
             localizedPrintf("CancelString") + "</td></tr></a>" + kTailClose;
}

void clearList() {
    MapSelectState& s = ms();
    s.head.clear();
    s.body.clear();
    s.tail.clear();
    s.ids.clear();
}

void closeWindow() {
    windowSetMode(kWdwMapSelect, kWdwShrinking);
    clearList();
}

// ---- Argument checks of the door lines

std::vector<std::string> words(const char* line) {
    // The line enterdoor 1 2 3 "Old Mill" gives five words, the last without its quotes. A quote
    // in the middle of a word stays part of it, and isDoorWord then refuses the word.
    std::vector<std::string> out;
    const char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string w;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') w += *p++;
            if (*p != '"') return {};  // an unclosed quote
            ++p;
        } else {
            while (*p && *p != ' ' && *p != '\t') w += *p++;
        }
        out.push_back(w);
    }
    return out;
}

bool isNumber(const std::string& w) {
    if (w.empty()) return false;
    char* end = nullptr;
    // strtod sets errno but does not clear it, so an older error would refuse a good number.
    // "1e999" fails by errno, "12x" by end and "nan" by isfinite.
    errno = 0;
    const double v = std::strtod(w.c_str(), &end);
    return end && *end == 0 && errno == 0 && std::isfinite(v);
}

bool isInteger(const std::string& w) {
    if (w.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(w.c_str(), &end, 10);
    return end && *end == 0 && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
}

// A destination word: printable, no command separators or quotes.
bool isDoorWord(const std::string& w) {
    if (w.empty() || w.size() > kDoorWordMax) return false;
    return std::all_of(w.begin(), w.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast, and UTF-8
        // names would be refused as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7f && c != '"' && c != '$' && c != ';';
    });
}

}  // namespace

bool mapSelectDoorLineAllowed(const char* line) {
    // These tests cover the whole line, quoted parts included, before it is split. Below, the word
    // counts must match exactly, so extra words refuse the line; an unclosed quote leaves no words
    // at all.
    if (!line || std::strstr(line, "$$") || std::strchr(line, '\n') || std::strchr(line, '\r')) return false;
    const std::vector<std::string> w = words(line);
    if (w.empty()) return false;
    if (strcasecmp(w[0].c_str(), "enterdoor") == 0)
        return w.size() == 5 && isNumber(w[1]) && isNumber(w[2]) && isNumber(w[3]) && isDoorWord(w[4]);
    if (strcasecmp(w[0].c_str(), "enterdoorvolume") == 0) return w.size() == 2 && isDoorWord(w[1]);
    if (strcasecmp(w[0].c_str(), "enter_base_from_sgid") == 0)
        return w.size() == 3 && isInteger(w[1]) && isDoorWord(w[2]);
    return false;
}

int mapSelectRunLink(const char* href) {
    if (!href || strncasecmp(href, "cmd:", 4) != 0) return 0;
    const char* line = href + 4;
    if (!mapSelectDoorLineAllowed(line)) return 0;
    return cmdParseRestricted(line, kDoorCommandIds, int(std::size(kDoorCommandIds)));
}

// ---- Server commands

void receiveMapXferList(Packet* packet, int) {
    const Header h = readHeader(packet);
    const std::string text = pktGetString(packet);
    if (packet->stream.errorFlags) return;
    storeHeader(h, true);
    mapSelectOpen();
    mapSelectSetText(text.c_str());
    // The text has already been handed over, so the parts can go. A row appended later starts a
    // new list and does not join this text.
    clearList();
}

void receiveMapXferListInit(Packet* packet, int) {
    // Cleared before reading, so the old rows and ids are gone even when the packet turns out
    // damaged; the shown text then stays as it was.
    clearList();
    const Header h = readHeader(packet);
    const std::string title = pktGetString(packet);
    if (packet->stream.errorFlags) return;
    storeHeader(h, true);
    buildHeadAndTail(title);
    mapSelectOpen();
    MapSelectState& s = ms();
    if (!s.head.empty() && !s.tail.empty()) mapSelectSetText((s.head + s.tail).c_str());
}

void receiveMapXferListAppend(Packet* packet, int) {
    const Header h = readHeader(packet);
    const int id = int(pktGetBitsAuto(packet));
    const std::string title = pktGetString(packet);
    const std::string row = pktGetString(packet);
    if (packet->stream.errorFlags) return;
    storeHeader(h, false);
    MapSelectState& s = ms();
    mapSelectOpen();
    buildHeadAndTail(title);
    // Rows with id 0 are added without a check. A repeated id is dropped after the title has been
    // rebuilt, so a changed title shows only with the next new row.
    if (id != 0 && std::find(s.ids.begin(), s.ids.end(), id) != s.ids.end()) return;
    s.body += row;
    if (id != 0) s.ids.push_back(id);
    mapSelectSetText((s.head + "\n" + s.body + "\n" + s.tail).c_str());
}

void mapSelectClose(Packet*, int) { closeWindow(); }
void mapSelectEnterDoor() { closeWindow(); }
void mapSelectOpen() { windowSetMode(kWdwMapSelect, kWdwGrowing); }
// False while the window is still growing or shrinking, so runEnterBase ignores a choice made
// then.
bool mapSelectIsOpen() { return windowGetMode(kWdwMapSelect) == kWdwOpen; }

void mapSelectSetText(const char* text) {
    MapSelectState& s = ms();
    s.text.assign(text ? text : "");
    s.textChanged = true;
}

const std::string& mapSelectText() { return ms().text; }
const char* mapSelectPictureName() { return ms().pictureName; }
bool mapSelectHasDoorPosition() { return ms().hasPosition; }

// ---- The window

int mapSelectWindow() {
    MapSelectState& s = ms();
    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwMapSelect, &x, &y, &z, &w, &h, &sc, &colour, &back)) return 0;
    const Entity* me = entOwnPlayer();
    // Both sides are squared, which saves a root. Without a door position or an own entity the
    // window has no distance limit.
    if (s.hasPosition && me && distance3Squared(me->mat[3], s.doorPos) > kMapSelectReachSquared) {
        closeWindow();
        return 0;
    }
    // The list reads on an opaque frame whatever the player's window colours.
    drawFrame(10, 3, x, y, z, w, h, sc, colour, (back & 0xffffff00u) | 0xffu, kFrameModeNormal);
    UIBox clip{x + 3 * sc, y + 3 * sc, w - 6 * sc, h - 6 * sc};
    clipperPush(&clip);
    AtlasTex* picture = nullptr;
    float pictureScale = sc;
    if (!s.picture && s.emblem && me && me->supergroup && me->supergroup->emblem[0]) {
        const char* emblem = me->supergroup->emblem;
        // "!star" loads "star.tga", and "star" loads "emblem_star.tga".
        const std::string name = emblem[0] == '!' ? std::string(emblem + 1) + ".tga" : "emblem_" + std::string(emblem) + ".tga";
        picture = uiArt(name.c_str());
        pictureScale = 6 * sc;
    } else if (s.picture && s.pictureName[0]) {
        picture = uiArt(s.pictureName);
    }
    if (picture)
        displaySpriteClipped(picture, x + w / 2 - float(picture->width) * pictureScale / 2,
                             y + h / 2 - float(picture->height) * pictureScale / 2, z + 1, pictureScale, pictureScale,
                             0xffffff22u);
    clipperPop();

    const float textW = w - 11 * sc;
    const float textH = s.picture ? h - (50 * sc + 16) : h - (20 * sc + 6);
    const bool relayout = textW != s.lastWidth;
    s.lastWidth = textW;
    if (!s.block) s.block = smfblock_Create();
    // The view's text: the interface's face at 100 x s percent.
    s.defaults = smfDefaultAttribs;
    // Only the copy in the state is changed, never the shared defaults. A window scale of 1.25
    // becomes 125.
    s.defaults.value[kSmfStackFace] = intptr_t(&defaultFont);
    s.defaults.value[kSmfStackScale] = intptr_t(100 * sc);
    smf_SetText(s.block, s.text.c_str(), x + 5 * sc, y + 5 * sc, z + 2, textW, textH, s.textChanged, relayout,
                &s.defaults, &mapSelectRunLink, nullptr, true);
    s.textChanged = false;

    // Only the picture layout has this button, and textH above leaves room for it. It closes the
    // window directly, without running a door command.
    if (s.picture) {
        const int skin = entGetUISkin(me);
        const uint32_t buttonColour = skin == 2 ? 0x4e4e4effu : skin == 1 ? 0xff2222ffu : 0x2a77ffffu;
        if (drawStdButton(x + w / 2, y + h - 30 * sc, z + 20, 100 * sc, 30 * sc, buttonColour, "CancelString", sc, 0) ==
            kStdButtonClicked)
            closeWindow();
    }
    return 0;
}

namespace {

bool notCancel(const char* word) { return std::strcmp(word, "-1") != 0; }

void runEnterDoor(Cmd*, CmdContext*) {
    // The window closes for a cancel as well; "-1" only keeps the request from being sent.
    mapSelectEnterDoor();
    if (notCancel(g_cmdArgs.text1)) dooranim_SendEnterDoor(g_cmdArgs.vec, g_cmdArgs.text1);
}

void runEnterDoorVolume(Cmd*, CmdContext*) {
    mapSelectEnterDoor();
    if (notCancel(g_cmdArgs.text1)) dooranim_SendEnterDoor(nullptr, g_cmdArgs.text1);
}

void runEnterBase(Cmd*, CmdContext*) {
    // Has to come before mapSelectEnterDoor, which sets the window to shrinking and would make
    // this test fail every time.
    if (!mapSelectIsOpen()) return;
    mapSelectEnterDoor();
    if (notCancel(g_cmdArgs.text1)) dooranim_SendEnterBaseChoice(g_cmdArgs.text1, g_cmdArgs.int1);
}

}  // namespace

void mapSelectInstall() {
    commSetGameCmdHandler(SERVER_MAP_XFER_LIST, &receiveMapXferList);
    commSetGameCmdHandler(SERVER_MAP_XFER_LIST_INIT, &receiveMapXferListInit);
    commSetGameCmdHandler(SERVER_MAP_XFER_LIST_APPEND, &receiveMapXferListAppend);
    commSetGameCmdHandler(SERVER_MAP_XFER_LIST_CLOSE, &mapSelectClose);
    cmdGameSetHandler(kCmdEnterDoor, &runEnterDoor);
    cmdGameSetHandler(kCmdEnterDoorVolume, &runEnterDoorVolume);
    cmdGameSetHandler(kCmdEnterBaseFromSgid, &runEnterBase);
    windowSetDrawFunction(kWdwMapSelect, &mapSelectWindow);
    // The door commands of the player's command table close this window and choose a base only
    // while it is open, as the handlers above do.
    PlayerCmdServices player = commPlayerCmdServices();
    // The services are read, two members replaced and the set written back, so the members set
    // elsewhere are kept.
    player.closeDoorChoice = &mapSelectEnterDoor;
    player.doorChoiceBaseMode = &mapSelectIsOpen;
    commSetPlayerCmdServices(player);
}

void mapSelectResetForTests() {
    MapSelectState& s = ms();
    if (s.block) smfblock_Destroy(s.block);
    s = MapSelectState{};
}
