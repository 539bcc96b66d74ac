// The "Mission Generator" window, mass production and the map server's check of new maps.
#include "devtools/mapgenwin.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmdparse.h"
#include "app/winmsg.h"
#include "core/tokenize.h"
#include "devtools/editfiles.h"
#include "devtools/editstate.h"
#include "devtools/mapgen.h"
#include "devtools/tkmenu.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileops.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"

namespace {

// Runs the generator's menu window, a mass production loop and the handling of the map server's
// answers. The frame driver builds or frees the window, then sends a newly written map for
// checking and lets production make the next one. The server's answer arrives separately: it
// deletes or renames the written map and clears the flag that holds production back. These steps
// share one window state and the generator's own state, so only one produced map is in flight at a
// time. Menu handlers change settings or start production; the making itself happens on later
// frames.
constexpr const char* kCheckOffText = "Don't automatically mapcheckstats new maps (Click to Change)";
constexpr const char* kCheckOnText = "Automatically mapcheckstats new maps (Click to Change)";
constexpr const char* kVillainText = "Making Umbrath maps (Click to Change)";
constexpr const char* kHeroText = "Making Vantara maps (Click to Change)";
constexpr const char* kStartText = "Start Mass Production";
constexpr const char* kDoneEntryText = "Done";
constexpr const char* kCheckStatsText = "mapcheckstats";

// Outlives the window: closing it frees only the menu, while the production counters and settings
// stay here.
MapGenWindowState g_w;
MapGenWindowHooks g_hooks;
int g_show = 0;
int* g_lastShow = &g_show;                // the switch "Done" clears
// Menu entries carry an index into this list. The strings are copies because the rule records are
// read again for each map.
std::vector<std::string> g_ruleNames;     // a copy per rule entry, by the entry's data

const char* chooseFolder(const char* start) {
    return g_hooks.chooseFolder ? g_hooks.chooseFolder(start) : winChooseFolderDialog();
}
bool enterText(const char* prompt, char* value, size_t size) {
    return g_hooks.enterText ? g_hooks.enterText(prompt, value, size) : winEnterTextDialog(prompt, value, size);
}
void makeMap(const char* rule) {
    if (g_hooks.makeMap)
        g_hooks.makeMap(rule);
    else
        mapGenMakeMap(rule);
}
void alert(const char* text) {
    if (g_hooks.alert)
        g_hooks.alert(text);
    else
        winMsgAlert(text);
}

std::string workingDirLabel() { return "Working Directory: " + mapGenState().workingDir + " (Click to Change)"; }

std::string batchLabel() {
    char text[96];
    // The second argument supplies the plural and the space: 1 gives "Produce 1 map at a time", 3
    // gives "Produce 3 maps at a time".
    std::snprintf(text, sizeof text, "Produce %d map%sat a time (Click to Change)", g_w.perBatch,
                  g_w.perBatch == 1 ? " " : "s ");
    return text;
}

// Entries are added by a plain placeholder and then named: a label or a rule name holding '/'
// would otherwise be split into submenus.
MenuEntry* addEntry(const std::string& path, const std::string& label, MenuCallback callback, int data) {
    MenuEntry* e = menuAddItem(g_w.window, path.c_str(), callback, data);
    if (e) e->name = label;
    return e;
}

// A count typed into a dialog: digits after optional blanks, above 0, held to kMapGenCountMax.
bool askCount(const char* prompt, int* out) {
    // On any failure the caller's value is left untouched. "12abc" gives 12, "abc" and "-3" are
    // refused, and "5000000" is held to 1000000.
    char answer[64] = "";
    if (!enterText(prompt, answer, sizeof answer)) return false;
    char* end = nullptr;
    // strtol sets errno only when it fails, so an old ERANGE left here would turn a good answer
    // into the maximum.
    errno = 0;
    const long n = std::strtol(answer, &end, 10);
    // A number too far below zero comes back as LONG_MIN and is refused here, so the ERANGE case
    // below can only be a number that is too large.
    if (end == answer || n <= 0) return false;
    *out = int(std::min<long>(errno == ERANGE ? kMapGenCountMax : n, kMapGenCountMax));
    return true;
}

// Only sets the counters; productionStep makes the maps on later frames. A count of 3 gives left 3
// and attempts 6: a valid map uses up one of each, a failed one only an attempt, so a rule ends
// after 3 valid maps or 6 checks.
void startProduction(int ruleIndex, int count, bool single) {
    g_w.ruleIndex = ruleIndex;
    g_w.producing = true;
    g_w.singleRule = single;
    g_w.perRule = g_w.left = count;
    g_w.attempts = 2 * count;
    // Every map is checked while producing.
    g_w.savedCheckStatsOff = g_w.checkStatsOff;
    g_w.checkStatsOff = false;
}

void buildWindow() {
    MapGenState& s = mapGenState();
    g_w.window = menuCreate(kMapGenWindowX, kMapGenWindowY, kMapGenWindowWidth, kMapGenWindowHeight, kMapGenWindowTitle);
    g_w.window->root->isOpen = true;
    // Must come before the loop below, which makes one entry for each loaded rule.
    mapGenLoadRules();
    s.workingDir = mapGenWorkingDirFor(editState().currentMapName);
    addEntry("#dir", workingDirLabel(), &mapGenChooseWorkingDir, 0);
    addEntry("#check", g_w.checkStatsOff ? kCheckOffText : kCheckOnText, &mapGenToggleCheckStats, 0);
    addEntry("#villains", s.villains ? kVillainText : kHeroText, &mapGenToggleVillains, 0);
    addEntry("#mapcheckstats", kCheckStatsText, &mapGenCheckStatsItem, 0);
    addEntry("#batch", batchLabel(), &mapGenSetBatchSize, 0);
    addEntry("#start", kStartText, &mapGenStartMassProduction, 0);
    addEntry("#done", kDoneEntryText, &mapGenDoneItem, 0);
    // Indexes start again from 0 with each new window, so names from an earlier window must go
    // first.
    g_ruleNames.clear();
    for (const MapGenRule* rule : s.rules) {
        const int index = int(g_ruleNames.size());
        g_ruleNames.emplace_back(rule->name);
        // The slash is wanted here: it puts every rule under one "#rules" submenu.
        addEntry("#rules/#" + std::to_string(index), mapGenReadableName(rule->name), &mapGenGenerateEntry, index);
    }
    // Renamed only after the last rule is added, because the entries above reach the submenu
    // through its placeholder name.
    if (MenuEntry* rules = menuFindByName(g_w.window->root, "#rules")) {
        rules->name = kMapGenRulesMenu;
        rules->isOpen = true;
    }
}

// The null pointer is what tells mapGenUpdate to build a new window when the switch comes on
// again.
void freeWindow() {
    menuFree(g_w.window);
    g_w.window = nullptr;
}

// Sends a freshly written and loaded map for checking, once the editor shows it loaded.
void automaticCheck() {
    MapGenState& s = mapGenState();
    // With checking off, the path is forgotten along with the mark. A check started by hand later
    // then finds no written map to delete or rename, and only its result is kept.
    if (g_w.checkStatsOff) {
        s.mapWritten = false;
        s.lastWrittenPath.clear();
        return;
    }
    if (!s.mapWritten || s.lastWrittenPath.empty()) return;
    const EditState& e = editState();
    const char* path = s.lastWrittenPath.c_str();
    // Returning here leaves mapWritten set, so the same map is looked at again on the next frame.
    if (!mapGenShowsWrittenMap(e.currentMapName, s.lastWrittenPath) || e.waitingForServer || strstri(path, "valid"))
        return;
    cmdParseDefault(g_w.producing ? "mapcheckstats 0" : "mapcheckstats 1");
    // Clearing the mark stops the command from being sent every frame. The path stays, since the
    // answer's handler needs it, and checkPending holds production until that answer comes.
    s.mapWritten = false;
    g_w.checkPending = true;
}

// Makes at most one map per call, and none while the last one still waits to be sent or answered.
void productionStep() {
    MapGenState& s = mapGenState();
    if (!g_w.producing || s.mapWritten || g_w.checkPending) return;
    bool advanced = false;
    // Either limit ends the rule: enough valid maps, or twice that many checks. The counters are
    // then refilled for the next rule.
    if (g_w.left <= 0 || g_w.attempts <= 0) {
        ++g_w.ruleIndex;
        g_w.left = g_w.perRule;
        g_w.attempts = 2 * g_w.perRule;
        advanced = true;
    }
    // Past the last rule (the rules file may also have lost some since the start).
    if (g_w.ruleIndex >= int(s.rules.size()) || (advanced && g_w.singleRule)) {
        g_w.producing = g_w.singleRule = false;
        alert(kMapGenDoneText);
        // Gives back the check setting that startProduction overrode.
        g_w.checkStatsOff = g_w.savedCheckStatsOff;
        return;
    }
    // The rules are read again for each map: the name, not the record, is carried over.
    const std::string name = s.rules[size_t(g_w.ruleIndex)]->name;
    makeMap(name.c_str());
}

void removeMap(const std::string& path) {
    // The path is empty when the answer belongs to a check with no written map behind it.
    if (path.empty()) return;
    if (fileForceRemove(path.c_str()) != 0) conPrintf("Couldn't delete %s\n", path.c_str());
}

// A folder the disk knows as it is: the file layer's disk forms, or a path from the system's
// root (map names are game paths without a leading '/').
bool diskPath(const std::string& path) { return path[0] == '/' || fileIsAbsolutePath(path.c_str()); }

}  // namespace

int& mapGenShowSwitch() { return g_show; }
const MapGenWindowState& mapGenWindowState() { return g_w; }
MapGenWindowHooks& mapGenWindowHooks() { return g_hooks; }

// For example "CaveLarge15" becomes "^2Cave Large^415": the 5 gets no mark of its own because a
// digit stands before it. A null name gives just "^2".
std::string mapGenReadableName(const char* name) {
    std::string out = "^2";
    for (size_t i = 0; name && name[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (i > 0 && c >= 'A' && c <= 'Z') out += ' ';
        if (i > 0 && std::isdigit(c) && !std::isdigit(static_cast<unsigned char>(name[i - 1]))) out += "^4";
        out += char(c);
    }
    if (out.size() > kMapGenReadableMax) out.resize(kMapGenReadableMax);
    return out;
}

// With the root "/data", "maps\a\b.txt" becomes "/data/maps/a/b.txt" and gives "/data/maps/a". An
// empty or null name gives the root itself.
std::string mapGenWorkingDirFor(const char* mapName) {
    std::string path = mapName ? mapName : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    const MapGenEnvironment& env = mapGenEnvironment();
    const char* rootText = VTR_CALL_HOOK(env, dataRoot);
    const std::string root = rootText ? rootText : "";
    const std::string prefix = root.empty() ? std::string() : root + "/";
    // The root is put in front only of a game path that does not already start with it; a disk
    // path stays as it is.
    if (!prefix.empty() && !(path.size() && diskPath(path)) &&
        strncasecmp(path.c_str(), prefix.c_str(), prefix.size()) != 0)
        path = prefix + path;
    const size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos || slash == 0 ? root : path.substr(0, slash);
    // Happens when there is no data root and the name has no folder, so the current directory is
    // used.
    if (folder.empty()) return ".";
    if (diskPath(folder)) return folder;
    // A game path: the maps are written where the data folders keep it.
    char disk[kFileDiskPathSize];
    const char* found = fileLocateWrite(folder.c_str(), disk, sizeof disk);
    // When no disk place is found, the game path itself is returned.
    return found ? std::string(found) : folder;
}

bool mapGenShowsWrittenMap(const char* mapName, const std::string& path) {
    if (!mapName || !mapName[0] || path.empty()) return false;
    if (strstri(mapName, path.c_str())) return true;
    // The editor names the map as a game path; the file was written at its disk path.
    const size_t n = std::strlen(mapName), m = path.size();
    // The slash test makes the match start at a folder boundary. For "a/b.txt" (7) and
    // "/d/a/b.txt" (10) it looks at index 2 and compares from index 3; without it "b.txt" would
    // match "/d/ab.txt".
    return n < m && path[m - n - 1] == '/' && strcasecmp(path.c_str() + (m - n), mapName) == 0;
}

std::string mapGenValidName(const std::string& path, bool villains) {
    const size_t slash = path.rfind('/');
    // The folder keeps its slash so that the parts join directly; a path without one is all file
    // name.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + (villains ? "Valid_V" : "Valid") + file;
}

// Nothing is set up until the switch is first turned on. After that the check and production steps
// run whether or not the window is open, which lets a run continue once it is closed.
void mapGenUpdate(int* show) {
    if (!show) return;
    g_lastShow = show;
    if (!g_w.initialised) {
        if (!*show) return;
        mapGenBuildSetsFromLibrary();
        g_w.initialised = true;
        g_w.perBatch = 1;
    }
    // While this returns true the window, the checks and production all wait.
    if (mapGenProcessPieces()) return;
    if (*show && !g_w.window)
        buildWindow();
    else if (!*show && g_w.window)
        freeWindow();
    automaticCheck();
    productionStep();
}

void mapGenChooseWorkingDir(MenuEntry* entry, const MenuClick*) {
    MapGenState& s = mapGenState();
    const char* chosen = chooseFolder(s.workingDir.c_str());
    // Without a chosen folder the old one stays.
    if (!chosen) return;
    std::string dir = chosen;
    // "C:\maps\" is kept as "C:/maps". The loop below stops at one character, so "/" survives as
    // the root.
    std::replace(dir.begin(), dir.end(), '\\', '/');
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    s.workingDir = dir;
    if (entry) entry->name = workingDirLabel();
}

void mapGenToggleCheckStats(MenuEntry* entry, const MenuClick*) {
    g_w.checkStatsOff = !g_w.checkStatsOff;
    if (entry) entry->name = g_w.checkStatsOff ? kCheckOffText : kCheckOnText;
}

void mapGenToggleVillains(MenuEntry* entry, const MenuClick*) {
    MapGenState& s = mapGenState();
    s.villains = !s.villains;
    if (entry) entry->name = s.villains ? kVillainText : kHeroText;
}

void mapGenCheckStatsItem(MenuEntry*, const MenuClick*) {
    cmdParseDefault("mapcheckstats 1");
    // Sets the manual flag and not checkPending, so this check does not hold back production.
    mapGenState().manualCheckPending = true;
}

// A run already going keeps the count it was started with, which is stored apart in perRule.
void mapGenSetBatchSize(MenuEntry* entry, const MenuClick*) {
    int n = 0;
    if (!askCount("How many maps to make at a time?", &n)) return;
    g_w.perBatch = n;
    if (entry) entry->name = batchLabel();
}

void mapGenStartMassProduction(MenuEntry*, const MenuClick*) {
    int n = 0;
    if (!askCount("How many of each mapset to make?", &n)) return;
    startProduction(0, n, false);
}

void mapGenDoneItem(MenuEntry*, const MenuClick*) {
    // Only the switch is cleared; the window is freed by the next mapGenUpdate and not inside its
    // own entry's handler.
    if (g_lastShow) *g_lastShow = 0;
}

void mapGenGenerateEntry(MenuEntry* entry, const MenuClick*) {
    if (!entry || entry->data < 0 || size_t(entry->data) >= g_ruleNames.size()) return;
    const std::string& name = g_ruleNames[size_t(entry->data)];
    // A single map is made at once, without counters or a closing alert; whether it gets checked
    // follows the window's setting.
    if (g_w.perBatch == 1) {
        makeMap(name.c_str());
        return;
    }
    // The rule is searched by name because the list may have been read again since the entry was
    // made, which can move its index. A name no longer there starts nothing.
    const std::vector<MapGenRule*>& rules = mapGenState().rules;
    for (size_t i = 0; i < rules.size(); ++i)
        if (name == rules[i]->name) {
            startProduction(int(i), g_w.perBatch, true);
            return;
        }
}

void mapGenReceiveValidation(Packet* packet) {
    const uint32_t result = pktGetBitsPack(packet, 1);
    // Tested before anything changes: an unreadable answer taken as "not valid" would delete the
    // map.
    if (bsGetErrorFlags(&packet->stream) != kBsErrorNone) {
        conPrintf("A damaged map check answer was ignored\n");
        return;
    }
    MapGenState& s = mapGenState();
    const bool valid = result == 1;
    s.lastValidation = valid;
    g_w.checkPending = false;
    s.manualCheckPending = false;
    // Every answer costs an attempt, valid or not; only a valid one lowers the maps left.
    if (g_w.producing) g_w.attempts = std::max(0, g_w.attempts - 1);
    const std::string path = s.lastWrittenPath;
    if (!valid) {
        removeMap(path);
        return;
    }
    if (g_w.producing) g_w.left = std::max(0, g_w.left - 1);
    if (path.empty()) return;  // a check started by hand: only the result is kept
    EditState& e = editState();
    // The save goes by the editor's own name for the map when it shows the written one.
    const std::string shown = e.currentMapName;
    const std::string name = mapGenValidName(mapGenShowsWrittenMap(e.currentMapName, path) ? shown : path, s.villains);
    bool saved = false;
    // The name and its ending zero must fit the editor's buffer. A cut name would save the map
    // under the wrong one, so a long name counts as not saved.
    if (name.size() < sizeof e.currentMapName) {
        std::snprintf(e.currentMapName, sizeof e.currentMapName, "%s", name.c_str());
        saved = editSaveClient();
    }
    // The temporary map is the only copy until the valid one is on its way.
    if (saved)
        removeMap(path);
    else
        conPrintf("The valid map was not saved as %s; %s is kept\n", name.c_str(), path.c_str());
    s.lastValidation = false;
}

void mapGenWindowResetForTests() {
    // Must come before the state is replaced, since g_w holds the pointer the menu is freed by.
    if (g_w.window) freeWindow();
    g_w = MapGenWindowState{};
    g_hooks = MapGenWindowHooks{};
    g_show = 0;
    g_lastShow = &g_show;
    g_ruleNames.clear();
}

// Production needs both hooks: the frame step makes and sends maps, and the command handler clears
// the wait after each answer.
void mapGenWindowInstall() {
    editUpdateSlots().missionGenerator = [] { mapGenUpdate(&mapGenShowSwitch()); };
    commSetGameCmdHandler(SERVER_MAP_GENERATION, [](Packet* packet, int) { mapGenReceiveValidation(packet); });
}
