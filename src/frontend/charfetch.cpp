// The developer character fetch tool.
#include "frontend/charfetch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "file/regreader.h"
#include "font/smf.h"
#include "font/smfutil.h"
#include "frontend/login.h"
#include "platform/spawn.h"
#include "system/appname.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uidialog.h"
#include "widgets/uistdbutton.h"

namespace {

constexpr int kAccountMax = 31;
constexpr int kPathMax = 1024;

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Fails on a read error or when the file is larger than kCharFetchFileMax. On failure after
// opening, out may hold the part read so far, so callers must check the result before using it.
bool readWhole(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char buf[4096];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before appending, so out does not grow past the limit; a file of exactly that
        // size still passes.
        if (out->size() + n > kCharFetchFileMax) {
            ok = false;
            break;
        }
        out->append(buf, n);
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Creates every missing folder of path (0700).
void makeFolders(const std::string& path) {
    // Walks the prefixes in order, so parents come before children: "/a/b/" tries /a, /a/b and
    // /a/b/. Results are ignored because mkdir simply fails on folders that exist.
    for (size_t at = 1; at <= path.size(); ++at)
        if (at == path.size() || path[at] == '/') ::mkdir(path.substr(0, at).c_str(), 0700);
}

// The tool's exit code; -1 when it could not be started.
int runTool(const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the wait below; the null entry ends the list.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const int pid = processSpawn(argv.data(), ProcessSpawnOptions{});
    int code = -1;
    if (!pid || !processWait(pid, &code)) return -1;
    return code;
}

std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
    return out;
}

// True for an empty string, so callers test for that themselves. isalnum is asked about ASCII
// only, and the zero check is needed because strchr also finds the terminator of extra.
bool allowedChars(const std::string& s, const char* extra) {
    return std::all_of(s.begin(), s.end(), [&](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x80 && std::isalnum(u)) || (c && std::strchr(extra, c));
    });
}

// The panel's state.
struct Panel {
    bool shown = false;
    bool sourcesRead = false;
    bool filesRead = false;
    std::vector<std::string> sources;
    std::vector<std::string> files;
    // Borrowed pointers into the strings above, which the combo boxes reach through the address of
    // these vectors. Changing sources or files means rebuilding them.
    std::vector<const char*> sourceItems, fileItems;
    ComboBox sourceBox, fileBox;
    SMFBlock* name = nullptr;
    CharFetchTools tools;
    bool toolsRead = false;
    std::string folder;
};
Panel g;

std::string readSetting(RegReader* reader, const char* name) {
    char buf[kPathMax] = {};
    return regReaderGetString(reader, name, buf, sizeof buf) ? std::string(buf) : std::string();
}

void okDialog(const std::string& text) {
    dialogStd(DIALOG_OK, 0, 0, text.c_str(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

std::string accountText() {
    SMFBlock* a = loginAccountField();
    return a ? smfDecodeEntities(a->text) : std::string();
}

// Replacing the list frees the strings the old item pointers refer to, so the pointers and the box
// are rebuilt in the same call. The box starts afresh, losing its selection.
void refreshFiles() {
    g.files = charFetchCachedFiles(g.folder);
    g.fileItems.clear();
    for (const std::string& f : g.files) g.fileItems.push_back(f.c_str());
    g.fileBox = ComboBox{};
    comboboxInit(&g.fileBox, 166, 245, 20, 312, 20, 200, &g.fileItems, 0);
    g.filesRead = true;
}

}  // namespace

const char* charFetchTreeWord(const char* workingFolder) {
    if (!workingFolder) return "";
    if (std::strstr(workingFolder, "fix")) return "fix";
    if (std::strstr(workingFolder, "future")) return "future";
    return "";
}

// Returns true only with all three settings present; a registry key that can't be opened leaves
// them empty.
bool charFetchReadTools(CharFetchTools* out, const char* workingFolder) {
    *out = CharFetchTools{};
    RegReader* reader = createRegReader();
    if (regReaderOpenf(reader, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillan\\%s\\debug", appShortName())) {
        out->fetchScript = readSetting(reader, "CharFetchScript");
        out->cacheRoot = readSetting(reader, "CharCacheFolder");
        const std::string word = charFetchTreeWord(workingFolder);
        // A query tool named for the working tree wins, and the plain setting is the fallback: for
        // a folder with "future" in its path, CharQueryTool_future is tried before CharQueryTool.
        if (!word.empty()) out->queryTool = readSetting(reader, ("CharQueryTool_" + word).c_str());
        if (out->queryTool.empty()) out->queryTool = readSetting(reader, "CharQueryTool");
    }
    regReaderClose(reader);
    return !out->fetchScript.empty() && !out->queryTool.empty() && !out->cacheRoot.empty();
}

bool charFetchAvailable(const CharFetchTools& tools, int accessLevel) {
    return accessLevel > 0 && fileExists(tools.fetchScript) && fileExists(tools.queryTool) && !tools.cacheRoot.empty();
}

// An unusable user name becomes "default", so it can't add path parts of its own. "/cache//" and
// "dev1" give "/cache/dev1/"; callers rely on the closing slash when they append a file name.
std::string charFetchUserFolder(const std::string& cacheRoot, const char* userName) {
    std::string user = userName && *userName ? userName : "default";
    if (!charFetchAccountAllowed(user)) user = "default";
    std::string root = cacheRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root + "/" + user + "/";
}

// One source a line. Overlong lines are dropped rather than cut, and the empty piece between CR
// and LF is skipped: a line "a" ended by CR LF and then "b" gives just those two entries.
std::vector<std::string> charFetchParseSources(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size() && int(out.size()) < kCharFetchSourcesMax) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start && end - start <= size_t(kCharFetchSourceChars)) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// An unreadable file gives the single entry kCharFetchNoSources, whereas an empty file gives an
// empty list.
std::vector<std::string> charFetchLoadSources(const std::string& path) {
    std::string text;
    if (!readWhole(path, &text)) return {kCharFetchNoSources};
    return charFetchParseSources(text);
}

// Names end up both in a file name and as tool arguments. Refusing slashes and ".." keeps the file
// in its folder, and refusing a leading '-' keeps a tool from taking the name for an option.
bool charFetchNameAllowed(const std::string& name) {
    return !name.empty() && name.size() <= size_t(kCharFetchSourceChars) && name[0] != '-' && name[0] != '.' &&
           name.find("..") == std::string::npos && allowedChars(name, " _-.':");
}

// Stricter than the rule for characters: no spaces, quotes or colons, and 31 characters at most.
// Also applied to the user's folder name.
bool charFetchAccountAllowed(const std::string& name) {
    return !name.empty() && name.size() <= size_t(kAccountMax) && name[0] != '-' && name[0] != '.' &&
           allowedChars(name, "_-.");
}

std::string charFetchFileName(const std::string& source, const std::string& character) {
    std::string name = source + "_" + character + ".char";
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }), name.end());
    return name;
}

// Replaces everything from the first quote after AuthName to the end of that quote's line:
// AuthName "old" becomes AuthName "new". Without the key or a quote it returns false and leaves
// the text alone.
bool charFetchRewriteAuth(std::string* text, const std::string& account) {
    const size_t key = text->find("AuthName");
    if (key == std::string::npos) return false;
    const size_t quote = text->find('"', key);
    if (quote == std::string::npos) return false;
    size_t end = text->find_first_of("\r\n", quote);
    if (end == std::string::npos) end = text->size();
    // Quoted and escaped, so that no account text can end the value and start another field.
    std::string value = "\"";
    for (char c : account) {
        if (c == '"' || c == '\\') value += '\\';
        value += c;
    }
    value += '"';
    text->replace(quote, end - quote, value);
    return true;
}

std::string charFetchButtonText(const std::string& source, const std::string& character, const char* dbAddress,
                                const std::string& account, bool* enabled) {
    *enabled = !source.empty() && !account.empty() && !character.empty() && character != kCharFetchNameHint;
    if (!*enabled) return "Fetch Character";
    char buf[512];
    std::snprintf(buf, sizeof buf, "Fetch '%s' from '%s' and Put to %s as %s's", character.c_str(), source.c_str(),
                  dbAddress ? dbAddress : "", account.c_str());
    return buf;
}

std::vector<std::string> charFetchCachedFiles(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // The name must be longer than the ending, so a file called just ".char" is left out.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".char") == 0) out.push_back(name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Both names are checked before they form a path or an argument. The script gets the path as its
// second argument, and charFetchPut then reads that file.
std::string charFetchFetch(const CharFetchTools& tools, const std::string& folder, const std::string& source,
                           const std::string& character, const std::string& account, const char* dbAddress) {
    if (!charFetchNameAllowed(source) || !charFetchNameAllowed(character)) return kCharFetchFailed;
    const std::string path = folder + charFetchFileName(source, character);
    if (runTool({tools.fetchScript, source, path, character}) != 0) return kCharFetchFailed;
    return charFetchPut(tools, path, account, dbAddress);
}

// Works on a temporary copy with the account swapped in, so the cached file stays unchanged and
// can be put again for another account. The returned text is meant for the user, on success and on
// failure alike.
std::string charFetchPut(const CharFetchTools& tools, const std::string& path, const std::string& account,
                         const char* dbAddress) {
    char buf[kPathMax + 256];
    if (!dbAddress || !*dbAddress) return "no dbserver address specified to connect to.";
    std::string text;
    if (!readWhole(path, &text)) {
        std::snprintf(buf, sizeof buf, "Failed to open file %s", path.c_str());
        return buf;
    }
    if (!charFetchAccountAllowed(account) || !charFetchRewriteAuth(&text, account)) {
        std::string out = "Get failed. " + text + ", file=" + path;
        return out;
    }
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored in favour of /tmp. mkstemp overwrites the X's in place, so the
    // name needs a writable, terminated buffer.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/vtrXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());  // 0600, a name nobody could guess beforehand
    bool written = fd >= 0;
    // A write may take only part of the data, so the loop goes on from where it stopped; an
    // interrupted one is tried again, and a return of 0 counts as failure.
    for (size_t at = 0; written && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        at += written ? size_t(n) : 0;
    }
    // close comes first in the condition so that the descriptor is closed even after a failed
    // write, and its own error counts too.
    if (fd >= 0) written = ::close(fd) == 0 && written;
    const std::vector<std::string> args = {tools.queryTool, "-db", dbAddress, "-putcharacter", name.data()};
    const int code = written ? runTool(args) : -1;
    // runTool has waited for the tool, so the copy is no longer needed. It is removed before the
    // exit code is looked at, so that a failed put removes it as well.
    if (fd >= 0) ::unlink(name.data());
    if (code != 0) return "Failed to execute put " + joined(args);
    const size_t slash = path.find_last_of('/');
    std::snprintf(buf, sizeof buf, "%s added to %s under auth %s", path.c_str() + (slash == std::string::npos ? 0 : slash + 1),
                  dbAddress, account.c_str());
    return buf;
}

void charFetchPanel() {
    // The tools run programs of the developer's machine: only developer access (which only a
    // developer build's access file grants) shows the panel.
    if (devAccessLevel() <= 0) return;
    // Read once, even when the read fails, so changed settings show only after a reset or a new
    // run.
    if (!g.toolsRead) {
        char cwd[kPathMax] = {};
        if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
        charFetchReadTools(&g.tools, cwd);
        g.toolsRead = true;
    }
    if (!charFetchAvailable(g.tools, devAccessLevel())) return;
    if (drawStdButton(100, 115, 20, 180, 30, 0xFFFF00FFu, g.shown ? "Disable CharFetch Menu" : "Enable CharFetch Menu", 1,
                      0) == kStdButtonClicked)
        g.shown = !g.shown;
    if (!g.shown) return;
    if (g.folder.empty()) {
        char user[256] = {};
        processUserName(user, sizeof user);
        g.folder = charFetchUserFolder(g.tools.cacheRoot, user);
        makeFolders(g.folder);
    }
    if (!g.sourcesRead) {
        g.sources = charFetchLoadSources(g.tools.cacheRoot + "/src_shards.txt");
        for (const std::string& s : g.sources) g.sourceItems.push_back(s.c_str());
        comboboxInit(&g.sourceBox, 10, 135, 20, 300, 20, 300, &g.sourceItems, 0);
        g.sourcesRead = true;
    }
    if (!g.name) {
        g.name = smfblock_Create();
        g.name->interactMode = 3;
        g.name->inputMode = 1;
        g.name->maxLength = kCharFetchNameMax;
        g.name->text = kCharFetchNameHint;
    }
    if (!g.filesRead) refreshFiles();
    comboboxDisplay(&g.sourceBox);
    smf_Display(g.name, 20, 173, 20, 312, 30, false, false, &smfDefaultAttribs, nullptr);
    const int pick = g.sourceBox.current;
    // Guards against an empty list or no selection; the source is then empty, which disables the
    // button.
    const std::string source = pick >= 0 && pick < int(g.sources.size()) ? g.sources[size_t(pick)] : "";
    const std::string character = smfDecodeEntities(g.name->text);
    const std::string account = accountText();
    bool enabled = false;
    const std::string label = charFetchButtonText(source, character, g_gameVars.db, account, &enabled);
    if (drawStdButton(260, 215, 20, 500, 30, 0x00DEFFFFu, label.c_str(), 1, enabled ? 0 : kStdButtonDimmed) ==
            kStdButtonClicked &&
        enabled) {
        const std::string result = charFetchFetch(g.tools, g.folder, source, character, account, g_gameVars.db);
        okDialog(result);
        refreshFiles();
    }
    if (g.files.empty()) return;
    comboboxDisplay(&g.fileBox);
    const int f = g.fileBox.current;
    const bool putEnabled = f >= 0 && f < int(g.files.size()) && !account.empty();
    if (drawStdButton(166, 275, 20, 312, 30, 0x00DEFFFFu, "Put Existing Character", 1, putEnabled ? 0 : kStdButtonDimmed) ==
            kStdButtonClicked &&
        putEnabled)
        okDialog(charFetchPut(g.tools, g.folder + g.files[size_t(f)], account, g_gameVars.db));
}

void charFetchResetForTests() {
    // The block goes before the panel is overwritten, since the pointer to it is lost then. The
    // cleared flags make the next panel call read tools, sources and files again.
    if (g.name) smfblock_Destroy(g.name);
    g = Panel{};
}
