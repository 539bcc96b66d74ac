// Command dispatch: pieces of a line down the key-profile stack, the game handler with its
// forwarding of unknown commands to the map server, access levels and developer access,
// "config.txt", name completion, the command listings and the server's command names.
#include "app/cmdparse.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/console.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/strtable.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/regreader.h"
#include "system/blowfish.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kSeparator = "$$";
constexpr const char* kWordBreaks = " \t\n,";

bool g_fromCommandLine = false;
uint32_t g_commandTime = 0;

int gameProfileHandler(const char* line, int, int) { return cmdGameHandle(line); }

// The end of the piece that starts at start: the first "$$" with an even number of double
// quotes between the two, or npos.
size_t pieceEnd(const std::string& line, size_t start) {
    size_t at = line.find(kSeparator, start);
    while (at != std::string::npos && std::count(line.begin() + long(start), line.begin() + long(at), '"') % 2)
        at = line.find(kSeparator, at + 2);
    return at;
}

// The row the line's first word names, prefix characters skipped; null when none.
Cmd* rowOfLine(CmdList* list, const char* line) {
    while (*line && std::strchr(kWordBreaks, *line)) ++line;
    size_t n = std::strcspn(line, kWordBreaks);
    std::string word(line, n);
    size_t skip = word.rfind("++", 0) == 0 ? 2 : (!word.empty() && std::strchr("+-&|", word[0])) ? 1 : 0;
    word.erase(0, skip);
    if (word.empty()) return nullptr;
    return cmdOldLookup(list, word.c_str(), nullptr, nullptr);
}

// A reserved row asked for by an untrusted caller: it answers like an unknown command and is
// not forwarded, so the map server never sees where the client was told to connect.
bool refusedReserved(CmdList* list, const char* line, CmdContext* c) {
    Cmd* row = rowOfLine(list, line);
    if (!row || !cmdIsCommandLineOnly(row) || cmdCallerTrusted()) return false;
    if (c) std::snprintf(c->message, sizeof c->message, "%s", localizedPrintf("UnknownCommandString", line));
    return true;
}

struct FlagScope {
    bool* flag;
    bool old;
    FlagScope(bool* f, bool value) : flag(f), old(*f) { *f = value; }
    ~FlagScope() { *flag = old; }
};

}  // namespace

// ---- Running lines ----

int cmdParse(const char* line, int x, int y) {
    if (!line) return 1;
    const std::string text(line);
    int result = 1;
    size_t start = 0;
    for (;;) {
        size_t end = pieceEnd(text, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (strCmpIgnoreUnderscore(piece.c_str(), "bind_save") == 0) {
            keybind_saveFile(nullptr, false);
        } else {
            int count = 0;
            KeyBindProfile* const* stack = keybindStack(&count);
            for (int i = count - 1; i >= 0; --i) {
                KeyBindProfile* profile = stack[i];
                if (!profile->handler) profile->handler = &gameProfileHandler;
                int handled = profile->handler(piece.c_str(), x, y);
                if (!handled) result = 0;
                if (handled || !(profile->flags & kKeyBindTrickle)) break;
            }
        }
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return result;
}

int cmdParseDefault(const char* line) {
    int x = 0, y = 0;
    inpMousePos(&x, &y);
    return cmdParse(line, x, y);
}

int cmdParsef(const char* format, ...) {
    char line[kCmdParsefSize];
    va_list args;
    va_start(args, format);
    bufPrintfArgs(line, sizeof line, format, args);
    va_end(args);
    return cmdParseDefault(line);
}

int cmdGameHandle(const char* line) {
    CmdList* list = cmdGameList();
    CmdContext c{};
    c.accessLevel = accessLevel();
    if (refusedReserved(list, line, &c)) {
        conPrintf("%s", c.message);
        return 0;
    }
    int* firstPerson = cmdFirstPersonFlag();
    int firstBefore = firstPerson ? *firstPerson : 0;
    Cmd* row = cmdOldExecute(&c, list, line);
    if (firstPerson && *firstPerson != firstBefore) svcConnections().sendThird(*firstPerson);
    if (c.message[0]) {
        if (!row && !c.found && svcConnections().mapLinkConnected())
            svcConnections().sendCmdString(line);
        else
            conPrintf("%s", c.message);
        return 0;
    }
    if (!row) return 0;
    if (row->id == 0 || row->id > kGameCmdMaxId) return 1;
    if (CmdGameIdHandler handler = cmdGameHandler(row->id)) {
        c.line = line;
        handler(row, &c);
        c.line = nullptr;
    }
    return 1;
}

int cmdParseCommandLine(const char* line, int x, int y) {
    FlagScope scope(&g_fromCommandLine, true);
    return cmdParse(line, x, y);
}

int cmdParseRestricted(const char* line, const int* allowedIds, int count) {
    if (!line) return 1;
    CmdList* list = cmdGameList();
    const std::string text(line);
    int result = 1;
    size_t start = 0;
    for (;;) {
        size_t end = pieceEnd(text, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        Cmd* row = rowOfLine(list, piece.c_str());
        bool allowed = row && row->id != 0 && allowedIds && std::find(allowedIds, allowedIds + count, row->id) != allowedIds + count;
        Cmd* ran = nullptr;
        if (allowed) {
            CmdContext c{};  // access level 0 whoever the player is
            ran = cmdOldExecute(&c, list, piece.c_str());
            if (ran == row && row->id <= kGameCmdMaxId) {
                if (CmdGameIdHandler handler = cmdGameHandler(row->id)) {
                    c.line = piece.c_str();
                    handler(row, &c);
                }
            }
        }
        if (!ran) result = 0;
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return result;
}

bool cmdIsCommandLineOnly(const Cmd* row) {
    static const char* const kReserved[] = {"auth", "db", "cs", "project", "exitlaunch"};
    if (!row || !row->name) return false;
    for (const char* name : kReserved)
        if (strCmpIgnoreUnderscore(row->name, name) == 0) return true;
    return false;
}

bool cmdCallerTrusted() { return g_fromCommandLine || accessLevel() >= kAccessLevelDeveloper; }

bool cmdPlayerFileNameSafe(const char* name) {
    if (!name || !*name) return false;
    if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    // ".." as a whole path component, with either separator.
    for (const char* p = name; *p;) {
        size_t n = std::strcspn(p, "/\\");
        if (n == 2 && p[0] == '.' && p[1] == '.') return false;
        p += n;
        if (*p) ++p;
    }
    return true;
}

namespace {
std::string g_playerFolder;
}  // namespace

const char* cmdPlayerFolder() {
    if (g_playerFolder.empty()) {
        char folder[kCmdSettingTextSize];
        getExecutableDir(folder, sizeof folder);
        return g_playerFolder.assign(folder).c_str();
    }
    return g_playerFolder.c_str();
}

void cmdSetPlayerFolder(const char* path) { g_playerFolder = path ? path : ""; }

bool cmdResolvePlayerFile(const char* name, char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = '\0';
    if (!name || !*name) return false;
    if (cmdPlayerFileNameSafe(name)) return bufPrintf(out, size, "%s/%s", cmdPlayerFolder(), name) < size;
    if (!cmdCallerTrusted()) return false;
    return bufPrintf(out, size, "%s", name) < size;
}

void cmdSetCommandTime(uint32_t time) { g_commandTime = time; }
uint32_t cmdCommandTime() { return g_commandTime; }

// ---- Access levels ----

int accessLevel() {
    const EntityServices& entities = svcEntities();
    int own = entities.playerExists() ? entities.playerAccessLevel() : g_startupAccessLevel;
    return std::max(devAccessLevel(), own);
}

// ---- Developer access ----

namespace {

struct DevAccessState {
    bool accepted;
    int level;
    char name[kDevAccessNameSize];
    uint32_t nextLookup;
    bool looked;  // nextLookup is valid
    bool enabled;
    DevAccessSecrets secrets;
};
DevAccessState g_dev;

#if defined(VTR_DEVELOPER_BUILD) && defined(VTR_DEV_ACCESS_KEY) && defined(VTR_DEV_ACCESS_TOKEN)
// Developer builds bring their own key (32 hex digits) and token from the build's settings.
void enableBuildSecrets() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* hex = VTR_DEV_ACCESS_KEY;
    const char* token = VTR_DEV_ACCESS_TOKEN;
    if (std::strlen(hex) != 2 * kDevAccessKeyBytes || std::strlen(token) != kDevAccessTokenLength) return;
    DevAccessSecrets s{};
    for (int i = 0; i < kDevAccessKeyBytes; ++i) {
        char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        s.key[i] = uint8_t(std::strtoul(pair, nullptr, 16));
    }
    std::memcpy(s.token, token, kDevAccessTokenLength + 1);
    devAccessEnableFile(&s);
}
#else
void enableBuildSecrets() {}
#endif

}  // namespace

bool devAccessCheck(const uint8_t* data, size_t size, const DevAccessSecrets* secrets, int* level, char* name,
                    int nameSize) {
    if (!data || !secrets || size < size_t(kDevAccessBlockBytes)) return false;
    uint8_t block[kDevAccessBlockBytes + 1];
    std::memcpy(block, data, kDevAccessBlockBytes);
    block[kDevAccessBlockBytes] = 0;
    BlowfishKey key;
    if (!blowfishInit(kDevAccessKeyBytes, &key, secrets->key)) return false;
    blowfishDecrypt(kDevAccessBlockBytes, block, &key);
    // At most four words are looked at; exactly three make a grant.
    char* text = reinterpret_cast<char*>(block);
    const char* words[4];
    int count = 0;
    char* save = nullptr;
    for (char* w = strtok_r(text, " \t\r\n", &save); w && count < 4; w = strtok_r(nullptr, " \t\r\n", &save))
        words[count++] = w;
    if (count != 3 || !nocase::equal(words[0], secrets->token)) return false;
    if (level) *level = std::atoi(words[1]);
    if (name && nameSize > 0) bufPrintf(name, nameSize, "%s", words[2]);
    return true;
}

void devAccessEnableFile(const DevAccessSecrets* secrets) {
    g_dev.enabled = secrets != nullptr;
    if (secrets) g_dev.secrets = *secrets;
}

int devAccessLevel() {
    enableBuildSecrets();
    if (g_dev.accepted) return g_dev.level;
    if (!g_dev.enabled) return 0;
    uint32_t now = timerCpuSeconds();
    if (g_dev.looked && now < g_dev.nextLookup) return 0;
    if (FILE* f = std::fopen(kDevAccessFile, "rb")) {
        std::vector<uint8_t> bytes(kDevAccessBlockBytes);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        int level = 0;
        char name[kDevAccessNameSize] = "";
        if (devAccessCheck(bytes.data(), got, &g_dev.secrets, &level, name, sizeof name)) {
            g_dev.accepted = true;
            g_dev.level = level;
            std::memcpy(g_dev.name, name, sizeof name);
        }
    }
    g_dev.looked = true;
    g_dev.nextLookup = now + kDevAccessRetrySeconds;
    return g_dev.accepted ? g_dev.level : 0;
}

const char* devAccessName() { return g_dev.name; }

void devAccessResetForTests() { g_dev = DevAccessState{}; }

// ---- config.txt ----

void configTextExecute(const char* text) {
    if (!text) return;
    CmdList* list = cmdGameList();
    char line[kConfigLineMax + 1];
    // Read as text: a file saved on Windows has CR LF line ends.
    std::string lines(text);
    lines.resize(strCrLfToLf(lines.data(), lines.size()));
    const char* p = lines.c_str();
    while (*p) {
        // Lines as a 1000-byte line reader hands them out: a longer one comes in pieces.
        size_t n = 0;
        while (p[n] && n < size_t(kConfigLineMax) && (n == 0 || p[n - 1] != '\n')) ++n;
        std::memcpy(line, p, n);
        line[n] = '\0';
        p += n;
        CmdContext c{};
        c.accessLevel = accessLevel();
        if (refusedReserved(list, line, &c)) continue;
        Cmd* row = cmdOldParse(nullptr, list, line, &c, true, false);
        if (row && row->id == kCmdIdBind) keybind_bindf(g_cmdArgs.text1, g_cmdArgs.text2, false);
    }
}

void configFileExecute() {
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(kConfigFileName, &length));
    if (!text) return;
    configTextExecute(text);
    std::free(text);
}

// ---- Completion ----

namespace {

int g_completionPosition = 0;
std::vector<std::string> g_serverNames;

struct Candidate {
    const char* text;
    const Cmd* row;  // table rows are compared without underscores and checked for access
};

void addTable(std::vector<Candidate>& ring, const Cmd* table) {
    for (const Cmd* row = table; row && row->name; ++row) ring.push_back({row->name, row});
}

std::vector<Candidate> completionRing(std::vector<std::string>& words) {
    if (RecentList* history = conGetHistory()) {
        for (int i = history->count - 1; i >= 0; --i) {
            const char* entry = history->entries[i];
            std::string word(entry, std::strcspn(entry, " \t"));
            if (word.empty()) continue;
            bool seen = false;
            for (const std::string& w : words) seen = seen || nocase::equal(w.c_str(), word.c_str());
            if (!seen) words.push_back(word);
        }
    }
    std::vector<Candidate> ring;
    ring.push_back({"", nullptr});  // 0: nothing chosen
    for (const std::string& w : words) ring.push_back({w.c_str(), nullptr});
    addTable(ring, g_gameCmdTable);
    for (const std::string& name : g_serverNames) ring.push_back({name.c_str(), nullptr});
    addTable(ring, cmdControlTable());
    addTable(ring, cmdControlDebugTable());
    return ring;
}

bool matches(const Candidate& c, const std::string& prefix, int level) {
    if (c.row) {
        if ((c.row->flags & CMDF_HIDDEN) || c.row->accessLevel > level) return false;
        return nocase::startsWith(strStripUnderscores(c.text), prefix.c_str());
    }
    return nocase::startsWith(c.text, prefix.c_str());
}

}  // namespace

int cmdCompletion(const char* typed, char* out, int size, bool backwards) {
    if (!out || size <= 0) return 0;
    std::vector<std::string> words;
    std::vector<Candidate> ring = completionRing(words);
    const int last = int(ring.size()) - 1;
    std::string prefix = strStripUnderscores(typed ? typed : "");
    const int level = accessLevel();
    int start = g_completionPosition;
    if (start < 0 || start > last) start = 0;
    for (int step = 1; step <= last; ++step) {
        // Positions 1..last, wrapping at both ends; position 0 stands before the first and
        // after the last.
        int i = backwards ? (start == 0 ? last + 1 : start) - step : start + step;
        if (i < 1) i += last;
        if (i > last) i -= last;
        if (i == start) break;
        if (matches(ring[size_t(i)], prefix, level)) {
            bufPrintf(out, size, "%s", ring[size_t(i)].text);
            g_completionPosition = i;
            return i;
        }
    }
    bufPrintf(out, size, "%s", ring[size_t(start)].text);
    return start;
}

void cmdCompletionSetPosition(int position) { g_completionPosition = position; }
void cmdServerNamesClear() { g_serverNames.clear(); }

void cmdServerNamesAdd(const char* name) {
    if (!name || !*name || cmdIsKnownName(name)) return;
    g_serverNames.emplace_back(name);
}

bool cmdIsKnownName(const char* name) {
    if (!name) return false;
    for (const std::string& known : g_serverNames)
        if (nocase::equal(known.c_str(), name)) return true;
    return false;
}

// ---- Listings ----

void cmdLevelCommandsList(const Cmd* table, int level, const char* filter, bool header, bool usage) {
    if (!table) return;
    if (header) conPrintf("\n%s\n", localizedPrintf("LevelCommands", level));
    int width = 0;
    for (const Cmd* row = table; row->name; ++row) width = std::max(width, int(std::strlen(row->name)));
    std::string wanted = filter && *filter ? strStripUnderscores(filter) : "";
    for (const Cmd* row = table; row->name; ++row) {
        if (row->accessLevel > level || !row->help || (row->flags & CMDF_HIDDEN)) continue;
        if (usage && row->useCount <= 0) continue;
        if (!wanted.empty()) {
            std::string name = strStripUnderscores(row->name);
            std::string lowerName = name, lowerWanted = wanted;
            for (char& ch : lowerName) ch = char(nocase::fold(uint8_t(ch)));
            for (char& ch : lowerWanted) ch = char(nocase::fold(uint8_t(ch)));
            if (lowerName.find(lowerWanted) == std::string::npos) continue;
        }
        std::string shown = cmdMsgTranslate(row->name);
        std::string help = msHasMessage(cmdMsgStore(), row->name) ? cmdMsgHelp(row->name) : row->help;
        std::string line;
        char cell[kCmdMaxNameLength + 32];
        if (level >= 1)
            bufPrintf(cell, sizeof cell, "%d %-*.*s ", row->accessLevel, width, width, shown.c_str());
        else
            bufPrintf(cell, sizeof cell, "%-*s", width + 10, shown.c_str());
        line = cell;
        if (usage) {
            line += " -- ";
            line += localizedPrintf("UsesString", row->useCount);
        } else {
            // Continuation lines of a help text stand under its first line.
            std::string indent(size_t(width + 3), ' ');
            for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += indent.size() + 1)
                help.insert(at + 1, indent);
            line += help;
        }
        conPrintf("%s\n", line.c_str());
    }
}
