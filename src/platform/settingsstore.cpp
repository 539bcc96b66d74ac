// The settings store: typed values under case-insensitive hierarchical keys, one text file per root.
//
// Every root is one file "<root name>.reg" in the user's settings folder ($XDG_CONFIG_HOME/vtr).
// The machine root is only ever read, like HKEY_LOCAL_MACHINE for an ordinary user: from the
// installation (game) folder when a file is there, so that an installation can ship its machine
// settings, else from the settings folder. The file is text, one line per key or value:
//
//   ; comment
//   ["SOFTWARE\\Quillan\\VtR"]
//   "CurrentVersion"=sz:"1.2.3"
//   "Locale"=dword:00000000
//   "Raw"=hex(3):01,ff
//
// Names and texts are quoted with the escapes \\ \" \n \r \t \0 and \xHH; a key's path is one
// quoted text whose parts are separated by '\'. Types: sz, expand_sz and multi_sz (quoted bytes),
// dword and qword (hexadecimal numbers), hex(N) (bytes of any type N).
//
// Writes go to "<file>.tmp", which is synced and renamed over the file, so a write torn by a crash
// leaves either the old or the new file. Writers of several processes take an flock on
// "<file>.lock" and re-read a file another process changed before applying their change to it.
// A damaged file keeps every line that can be read; before the first write replaces it, its text
// is copied to "<file>.bad" so that nothing of it is lost.
#include "platform/settingsstore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kRootNames[kSettingsRootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",
};
constexpr const char* kFileExtension = ".reg";
constexpr const char* kAppFolder = "vtr";
// Damaged lines named one by one in a report; the rest are counted.
constexpr int kReportedProblems = 10;

struct Value {
    std::string name;
    uint32_t type = kSettingsNone;
    std::string data;
};

struct Key {
    std::string path;  // as first written: the parent's path, '\', the part
    std::vector<Value> values;
};

// Folded path -> key. Folding keeps a parent in front of its children, as the writer needs.
using Tree = std::map<std::string, Key>;

struct Change {
    enum Kind { CreateKey, SetValue, DeleteValue } kind;
    std::string path;
    std::string name;
    uint32_t type = kSettingsNone;
    std::string data;
};

// What the loaded contents came from; a different answer from stat() means another load.
struct FileIdentity {
    std::string path;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};

    bool operator==(const FileIdentity& o) const {
        return path == o.path && exists == o.exists &&
               (!exists || (dev == o.dev && ino == o.ino && size == o.size &&
                            mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
                            ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec));
    }
};

struct RootState {
    bool loaded = false;
    FileIdentity identity;
    Tree tree;
    // The file exists but could not be read whole: writing would lose it, so writes are refused.
    bool unreadable = false;
    // The text of a damaged file, copied aside before a write replaces it.
    bool damaged = false;
    std::string damagedText;
    // Changes not yet saved (more than one only inside a batch).
    std::vector<Change> pending;
};

// Recursive: a batch holds it across the calls of its thread.
std::recursive_mutex g_mutex;
int g_batchDepth = 0;
RootState g_roots[kSettingsRootCount];
bool g_userFolderSet = false;
std::string g_userFolder;
bool g_gameFolderSet = false;
std::string g_gameFolder;
std::atomic<SettingsReportFn> g_report{nullptr};
std::atomic<SettingsReplaceHook> g_replaceHook{nullptr};

void report(const std::string& text) {
    if (SettingsReportFn fn = g_report.load()) fn(text.c_str());
    else std::fprintf(stderr, "%s\n", text.c_str());
}

char foldChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = foldChar(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
}

// A key path in its stored form: parts joined by '\' ("" for the root). One trailing separator
// is allowed; an empty or over-long part is not.
bool normalizePath(std::string_view in, std::string* out) {
    if (!in.empty() && in.back() == '\\') in.remove_suffix(1);
    out->clear();
    if (in.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t cut = in.find('\\', start);
        std::string_view part = in.substr(start, cut == std::string_view::npos ? in.npos : cut - start);
        if (part.empty() || part.size() > kSettingsMaxKeyPart) return false;
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    out->assign(in);
    return true;
}

Key& ensureKey(Tree& tree, const std::string& path) {
    Key* parent = &tree[std::string()];
    if (path.empty()) return *parent;
    size_t start = 0;
    while (true) {
        size_t cut = path.find('\\', start);
        size_t end = cut == std::string::npos ? path.size() : cut;
        auto [it, inserted] = tree.try_emplace(fold(std::string_view(path).substr(0, end)));
        if (inserted) {
            std::string part = path.substr(start, end - start);
            it->second.path = parent->path.empty() ? part : parent->path + "\\" + part;
        }
        parent = &it->second;
        if (cut == std::string::npos) return *parent;
        start = cut + 1;
    }
}

Value* findValue(Key& key, std::string_view name) {
    for (Value& v : key.values)
        if (equalNoCase(v.name, name)) return &v;
    return nullptr;
}

void putValue(Key& key, std::string name, uint32_t type, std::string data) {
    if (Value* v = findValue(key, name)) {
        v->type = type;
        v->data = std::move(data);
    } else {
        key.values.push_back(Value{std::move(name), type, std::move(data)});
    }
}

void applyChange(Tree& tree, const Change& c) {
    switch (c.kind) {
        case Change::CreateKey: ensureKey(tree, c.path); break;
        case Change::SetValue: putValue(ensureKey(tree, c.path), c.name, c.type, c.data); break;
        case Change::DeleteValue: {
            auto it = tree.find(fold(c.path));
            if (it == tree.end()) break;
            auto& values = it->second.values;
            for (auto v = values.begin(); v != values.end(); ++v)
                if (equalNoCase(v->name, c.name)) {
                    values.erase(v);
                    break;
                }
            break;
        }
    }
}

// ---- text form ----

void writeQuoted(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : bytes) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

uint64_t littleEndian(std::string_view bytes) {
    uint64_t v = 0;
    for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | uint8_t(bytes[i]);
    return v;
}

void writeValue(std::string& out, const Value& v) {
    char buf[32];
    writeQuoted(out, v.name);
    out += '=';
    if (v.type == kSettingsString || v.type == kSettingsExpandString ||
        v.type == kSettingsMultiString) {
        out += v.type == kSettingsString ? "sz:" : v.type == kSettingsExpandString ? "expand_sz:"
                                                                                   : "multi_sz:";
        writeQuoted(out, v.data);
    } else if (v.type == kSettingsDword && v.data.size() == 4) {
        std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(littleEndian(v.data)));
        out += buf;
    } else if (v.type == kSettingsQword && v.data.size() == 8) {
        std::snprintf(buf, sizeof buf, "qword:%016llx", (unsigned long long)littleEndian(v.data));
        out += buf;
    } else {
        std::snprintf(buf, sizeof buf, "hex(%u):", unsigned(v.type));
        out += buf;
        for (size_t i = 0; i < v.data.size(); ++i) {
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", unsigned(uint8_t(v.data[i])));
            out += buf;
        }
    }
    out += '\n';
}

std::string serialize(const Tree& tree, const char* rootName) {
    std::string out = "; vtr settings: ";
    out += rootName;
    out += "\n";
    for (const auto& [folded, key] : tree) {
        if (folded.empty() && key.values.empty()) continue;
        out += "\n[";
        writeQuoted(out, key.path);
        out += "]\n";
        for (const Value& v : key.values) writeValue(out, v);
    }
    return out;
}

// Reads one line of the text form; every method answers false with why in error.
class LineParser {
public:
    explicit LineParser(std::string_view line) : s_(line) {}

    void skipBlanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    bool atEnd() {
        skipBlanks();
        return i_ == s_.size();
    }
    bool take(char c) {
        skipBlanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    char peek() {
        skipBlanks();
        return i_ < s_.size() ? s_[i_] : '\0';
    }

    bool quoted(std::string* out) {
        out->clear();
        if (!take('"')) return fail("a quoted text was expected");
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (i_ >= s_.size()) break;
            char e = s_[i_++];
            switch (e) {
                case '\\': *out += '\\'; break;
                case '"': *out += '"'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case '0': *out += '\0'; break;
                case 'x': {
                    int hi = i_ < s_.size() ? hexDigit(s_[i_]) : -1;
                    int lo = i_ + 1 < s_.size() ? hexDigit(s_[i_ + 1]) : -1;
                    if (hi < 0 || lo < 0) return fail("\\x needs two hexadecimal digits");
                    *out += char(hi * 16 + lo);
                    i_ += 2;
                    break;
                }
                default: return fail("unknown escape in a quoted text");
            }
        }
        return fail("a quoted text is not closed");
    }

    // A type word: letters, digits, '_' and the parenthesised number of hex(N).
    std::string word() {
        skipBlanks();
        size_t start = i_;
        while (i_ < s_.size() && s_[i_] != ':' && s_[i_] != ' ' && s_[i_] != '\t') ++i_;
        return fold(s_.substr(start, i_ - start));
    }

    bool hexNumber(int maxDigits, uint64_t* out) {
        skipBlanks();
        int digits = 0;
        uint64_t v = 0;
        while (i_ < s_.size() && hexDigit(s_[i_]) >= 0) {
            if (++digits > maxDigits) return fail("the number has too many digits");
            v = v * 16 + uint64_t(hexDigit(s_[i_++]));
        }
        if (digits == 0) return fail("a hexadecimal number was expected");
        *out = v;
        return true;
    }

    bool hexBytes(std::string* out) {
        out->clear();
        if (atEnd()) return true;
        while (true) {
            uint64_t b;
            if (!hexNumber(2, &b)) return false;
            if (out->size() >= kSettingsMaxValueBytes) return fail("the value is too large");
            *out += char(b);
            if (!take(',')) return true;
        }
    }

    bool fail(const char* why) {
        if (!error_) error_ = why;
        return false;
    }
    const char* error() const { return error_ ? error_ : "unreadable line"; }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
    const char* error_ = nullptr;
};

bool parseTypeWord(const std::string& word, uint32_t* type, LineParser& p) {
    if (word == "sz") *type = kSettingsString;
    else if (word == "expand_sz") *type = kSettingsExpandString;
    else if (word == "multi_sz") *type = kSettingsMultiString;
    else if (word == "dword") *type = kSettingsDword;
    else if (word == "qword") *type = kSettingsQword;
    else if (word.size() > 5 && word.compare(0, 4, "hex(") == 0 && word.back() == ')') {
        uint64_t n = 0;
        for (size_t i = 4; i + 1 < word.size(); ++i) {
            if (word[i] < '0' || word[i] > '9' || (n = n * 10 + uint64_t(word[i] - '0')) > 0xFFFFFFFFu)
                return p.fail("bad type number in hex(N)");
        }
        *type = uint32_t(n);
    } else {
        return p.fail("unknown value type");
    }
    return true;
}

bool parseValueLine(LineParser& p, Value* v) {
    if (!p.quoted(&v->name)) return false;
    if (v->name.size() > kSettingsMaxValueName) return p.fail("the value name is too long");
    if (!p.take('=')) return p.fail("'=' was expected after the value name");
    std::string word = p.word();
    bool hexForm = word.compare(0, 4, "hex(") == 0;
    if (!parseTypeWord(word, &v->type, p)) return false;
    if (!p.take(':')) return p.fail("':' was expected after the value type");
    if (hexForm) {
        if (!p.hexBytes(&v->data)) return false;
    } else if (v->type == kSettingsDword || v->type == kSettingsQword) {
        int bytes = v->type == kSettingsDword ? 4 : 8;
        uint64_t n;
        if (!p.hexNumber(bytes * 2, &n)) return false;
        v->data.clear();
        for (int i = 0; i < bytes; ++i) v->data += char((n >> (8 * i)) & 0xFF);
    } else {
        if (!p.quoted(&v->data)) return false;
        if (v->data.size() > kSettingsMaxValueBytes) return p.fail("the value is too large");
    }
    if (!p.atEnd()) return p.fail("unexpected text after the value");
    return true;
}

// Fills tree from text; answers the damaged lines as "line N: why".
std::vector<std::string> parseText(std::string_view text, Tree* tree) {
    tree->clear();
    ensureKey(*tree, std::string());
    std::vector<std::string> problems;
    auto problem = [&](int line, const std::string& why) {
        problems.push_back("line " + std::to_string(line) + ": " + why);
    };
    Key* current = nullptr;
    bool afterBadKey = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == text.npos ? text.npos : nl - pos);
        pos = nl == text.npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineParser p(line);
        if (p.atEnd()) continue;
        char first = p.peek();
        if (first == ';' || first == '#') continue;
        if (first == '[') {
            p.take('[');
            std::string raw, path;
            if (p.quoted(&raw) && p.take(']') && p.atEnd()) {
                if (normalizePath(raw, &path)) {
                    current = &ensureKey(*tree, path);
                    afterBadKey = false;
                    continue;
                }
                p.fail("the key path has an empty or over-long part");
            } else {
                p.fail("a key line is [\"path\"]");
            }
            problem(lineNo, p.error());
            current = nullptr;
            afterBadKey = true;
        } else if (first == '"') {
            Value v;
            if (!parseValueLine(p, &v)) {
                problem(lineNo, p.error());
            } else if (!current) {
                problem(lineNo, afterBadKey ? "value of an unreadable key" : "value before any key");
            } else {
                if (findValue(*current, v.name))
                    problem(lineNo, "the value \"" + v.name + "\" is given again; the last is kept");
                putValue(*current, std::move(v.name), v.type, std::move(v.data));
            }
        } else {
            problem(lineNo, "neither a key nor a value");
        }
    }
    return problems;
}

// ---- files ----

std::string defaultUserFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + kAppFolder;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            base = found->pw_dir;
    }
    if (base.empty()) return std::string();
    return base + "/.config/" + kAppFolder;
}

std::string userFolder() { return g_userFolderSet ? g_userFolder : defaultUserFolder(); }

std::string filePath(SettingsRoot root) {
    std::string name = std::string(kRootNames[int(root)]) + kFileExtension;
    if (root == SettingsRoot::LocalMachine) {
        std::string game = g_gameFolderSet ? g_gameFolder + "/" + name : name;
        struct stat st;
        if (::stat(game.c_str(), &st) == 0) return game;
    }
    std::string folder = userFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

FileIdentity identityOf(const std::string& path, const struct stat* st) {
    FileIdentity id;
    id.path = path;
    if (st) {
        id.exists = true;
        id.dev = st->st_dev;
        id.ino = st->st_ino;
        id.size = st->st_size;
        id.mtime = st->st_mtim;
        id.ctime = st->st_ctim;
    }
    return id;
}

FileIdentity currentIdentity(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return identityOf(path, nullptr);
    return identityOf(path, &st);
}

void reportProblems(const std::string& path, const std::vector<std::string>& problems) {
    std::string text = "Settings file " + path + " is damaged; what could be read is kept:";
    for (size_t i = 0; i < problems.size() && i < size_t(kReportedProblems); ++i)
        text += "\n  " + problems[i];
    if (problems.size() > size_t(kReportedProblems))
        text += "\n  and " + std::to_string(problems.size() - kReportedProblems) + " more";
    report(text);
}

// Reads the root's file into its state: a missing file is an empty root.
void loadRoot(SettingsRoot root) {
    RootState& rs = g_roots[int(root)];
    std::string path = filePath(root);
    rs.loaded = true;
    rs.unreadable = false;
    rs.damaged = false;
    rs.damagedText.clear();
    rs.tree.clear();
    ensureKey(rs.tree, std::string());
    rs.identity = identityOf(path, nullptr);
    if (path.empty()) return;

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            rs.unreadable = true;
            rs.identity = currentIdentity(path);
            report("Settings file " + path + " cannot be read: " + std::strerror(errno));
        }
        return;
    }
    struct stat st;
    std::string text;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        rs.identity = identityOf(path, &st);
        if (size_t(st.st_size) > kSettingsMaxFileBytes) {
            ::close(fd);
            rs.unreadable = true;
            report("Settings file " + path + " is too large to be a settings file; it is ignored");
            return;
        }
        char buf[65536];
        while (true) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            text.append(buf, size_t(n));
            if (text.size() > kSettingsMaxFileBytes) break;
        }
    }
    int readErrno = errno;
    ::close(fd);
    if (!ok || text.size() > kSettingsMaxFileBytes) {
        rs.unreadable = true;
        report("Settings file " + path + " cannot be read: " + std::strerror(ok ? EFBIG : readErrno));
        return;
    }
    std::vector<std::string> problems = parseText(text, &rs.tree);
    if (!problems.empty()) {
        rs.damaged = true;
        rs.damagedText = std::move(text);
        reportProblems(path, problems);
    }
}

// Brings the root up to date with its file, unless a batch holds changes not yet saved.
RootState& currentRoot(SettingsRoot root) {
    RootState& rs = g_roots[int(root)];
    if (!rs.pending.empty()) return rs;
    if (!rs.loaded || !(rs.identity == currentIdentity(filePath(root)))) loadRoot(root);
    return rs;
}

bool makeFolders(const std::string& folder) {
    for (size_t cut = 1; cut <= folder.size(); ++cut) {
        if (cut != folder.size() && folder[cut] != '/') continue;
        std::string part = folder.substr(0, cut);
        struct stat st;
        if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Replaces path with bytes so that a crash leaves the old or the new contents; errno on failure.
int replaceFile(const std::string& path, const std::string& bytes, FileIdentity* identity) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        if (SettingsReplaceHook hook = g_replaceHook.load()) hook(temp.c_str());
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return err ? err : EIO;
    }
    // The rename itself must reach the disk too.
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Taken after the rename, which may change the times; the caller holds the write lock, so
    // no other writer can have replaced the file meanwhile.
    struct stat st;
    if (identity) *identity = ::stat(path.c_str(), &st) == 0 ? identityOf(path, &st) : FileIdentity();
    return 0;
}

// Holds the cross-process write lock of one root's file for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        // A file system without locks (some network mounts) still gets its saves, only
        // without protection against another process saving at the same moment.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Saves the root's pending changes; on failure they are dropped and the file is read again,
// so that what the store answers is what the file holds.
int commitRoot(SettingsRoot root) {
    RootState& rs = g_roots[int(root)];
    if (rs.pending.empty()) return kSettingsOk;
    std::vector<Change> changes = std::move(rs.pending);
    rs.pending.clear();
    std::string path = filePath(root);
    std::string why;
    int result = kSettingsIoError;
    do {
        if (path.empty()) {
            why = "there is no settings folder ($HOME is not set)";
            break;
        }
        std::string folder = path.substr(0, path.find_last_of('/'));
        if (!makeFolders(folder)) {
            why = std::string("the folder cannot be made: ") + std::strerror(errno);
            break;
        }
        FileLock lock(path);
        if (!lock.held()) {
            why = std::string("the lock cannot be taken: ") + std::strerror(errno);
            break;
        }
        if (!(rs.identity == currentIdentity(path))) {
            // Another process saved meanwhile: apply our changes to what it wrote.
            loadRoot(root);
            for (const Change& c : changes) applyChange(rs.tree, c);
        }
        if (rs.unreadable) {
            why = "the file could not be read, and writing would lose it";
            break;
        }
        if (rs.damaged) {
            std::string bad = path + ".bad";
            if (int err = replaceFile(bad, rs.damagedText, nullptr)) {
                why = "the damaged file cannot be kept in " + bad + ": " + std::strerror(err);
                break;
            }
            report("The damaged settings file " + path + " was kept as " + bad);
            rs.damaged = false;
            rs.damagedText.clear();
        }
        std::string text = serialize(rs.tree, kRootNames[int(root)]);
        if (text.size() > kSettingsMaxFileBytes) {
            why = "the settings would be too large";
            break;
        }
        if (int err = replaceFile(path, text, &rs.identity)) {
            why = std::strerror(err);
            break;
        }
        result = kSettingsOk;
    } while (false);
    if (result != kSettingsOk) {
        report("Settings file " + path + " cannot be saved: " + why);
        rs.loaded = false;
    }
    return result;
}

// Applies one change and saves it, or keeps it for the end of the batch.
int change(SettingsRoot root, Change c) {
    RootState& rs = currentRoot(root);
    if (rs.unreadable) return kSettingsIoError;
    applyChange(rs.tree, c);
    rs.pending.push_back(std::move(c));
    return g_batchDepth > 0 ? kSettingsOk : commitRoot(root);
}

bool validRoot(SettingsRoot root) { return int(root) >= 0 && int(root) < kSettingsRootCount; }

}  // namespace

struct SettingsKey {
    SettingsRoot root;
    std::string path;
    std::string folded;
    bool writable;
};

namespace {

Key* findKey(const SettingsKey* key) {
    Tree& tree = currentRoot(key->root).tree;
    auto it = tree.find(key->folded);
    return it == tree.end() ? nullptr : &it->second;
}

std::string_view nameOf(const char* name) { return name ? std::string_view(name) : std::string_view(); }

int copyOut(const std::string& data, void* out, uint32_t* size) {
    if (!out) {
        if (size) *size = uint32_t(data.size());
        return kSettingsOk;
    }
    if (!size) return kSettingsBadName;
    if (*size < data.size()) {
        *size = uint32_t(data.size());
        return kSettingsMoreData;
    }
    if (!data.empty()) std::memcpy(out, data.data(), data.size());
    *size = uint32_t(data.size());
    return kSettingsOk;
}

}  // namespace

const char* settingsRootName(SettingsRoot root) {
    return validRoot(root) ? kRootNames[int(root)] : "";
}

int settingsOpenKey(SettingsRoot root, const char* subkey, bool writable, SettingsKey** out) {
    if (!out) return kSettingsBadName;
    *out = nullptr;
    std::string path;
    if (!validRoot(root) || !normalizePath(nameOf(subkey), &path)) return kSettingsBadName;
    if (writable && root == SettingsRoot::LocalMachine) return kSettingsAccessDenied;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::string folded = fold(path);
    Tree& tree = currentRoot(root).tree;
    if (tree.find(folded) == tree.end()) return kSettingsNotFound;
    *out = new SettingsKey{root, path, folded, writable};
    return kSettingsOk;
}

int settingsCreateKey(SettingsRoot root, const char* subkey, SettingsKey** out) {
    if (!out) return kSettingsBadName;
    *out = nullptr;
    std::string path;
    if (!validRoot(root) || !normalizePath(nameOf(subkey), &path)) return kSettingsBadName;
    if (root == SettingsRoot::LocalMachine) return kSettingsAccessDenied;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::string folded = fold(path);
    Tree& tree = currentRoot(root).tree;
    if (tree.find(folded) == tree.end()) {
        if (int err = change(root, Change{Change::CreateKey, path, {}, kSettingsNone, {}})) return err;
    }
    *out = new SettingsKey{root, path, folded, true};
    return kSettingsOk;
}

void settingsCloseKey(SettingsKey* key) { delete key; }

int settingsGetValue(SettingsKey* key, const char* name, uint32_t* type, void* data,
                     uint32_t* size) {
    if (!key) return kSettingsBadName;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Key* k = findKey(key);
    Value* v = k ? findValue(*k, nameOf(name)) : nullptr;
    if (!v) return kSettingsNotFound;
    if (type) *type = v->type;
    return copyOut(v->data, data, size);
}

int settingsSetValue(SettingsKey* key, const char* name, uint32_t type, const void* data,
                     uint32_t size) {
    if (!key || (!data && size)) return kSettingsBadName;
    if (!key->writable) return kSettingsAccessDenied;
    std::string_view n = nameOf(name);
    if (n.size() > kSettingsMaxValueName || size > kSettingsMaxValueBytes) return kSettingsBadName;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return change(key->root, Change{Change::SetValue, key->path, std::string(n), type,
                                    std::string(static_cast<const char*>(data), size)});
}

int settingsDeleteValue(SettingsKey* key, const char* name) {
    if (!key) return kSettingsBadName;
    if (!key->writable) return kSettingsAccessDenied;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Key* k = findKey(key);
    if (!k || !findValue(*k, nameOf(name))) return kSettingsNotFound;
    return change(key->root,
                  Change{Change::DeleteValue, key->path, std::string(nameOf(name)), kSettingsNone, {}});
}

int settingsEnumValue(SettingsKey* key, uint32_t index, char* name, uint32_t* nameSize,
                      uint32_t* type, void* data, uint32_t* dataSize) {
    if (!key) return kSettingsBadName;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Key* k = findKey(key);
    if (!k) return kSettingsNotFound;
    if (index >= k->values.size()) return kSettingsNoMoreItems;
    const Value& v = k->values[index];
    if (name) {
        if (!nameSize) return kSettingsBadName;
        if (*nameSize < v.name.size() + 1) {
            *nameSize = uint32_t(v.name.size() + 1);
            return kSettingsMoreData;
        }
        std::memcpy(name, v.name.c_str(), v.name.size() + 1);
        *nameSize = uint32_t(v.name.size());
    }
    if (type) *type = v.type;
    return copyOut(v.data, data, dataSize);
}

int settingsFlushKey(SettingsKey* key) {
    if (!key) return kSettingsBadName;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return findKey(key) ? kSettingsOk : kSettingsNotFound;
}

void settingsBeginBatch() {
    g_mutex.lock();
    ++g_batchDepth;
}

void settingsEndBatch() {
    if (--g_batchDepth == 0) {
        for (int r = 0; r < kSettingsRootCount; ++r) commitRoot(SettingsRoot(r));
    }
    g_mutex.unlock();
}

void settingsSetReportCallback(SettingsReportFn fn) { g_report.store(fn); }

void settingsSetFolders(const char* user, const char* game) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_userFolderSet = user != nullptr;
    g_userFolder = user ? user : "";
    g_gameFolderSet = game != nullptr;
    g_gameFolder = game ? game : "";
    for (RootState& rs : g_roots) rs = RootState();
}

std::string settingsUserFolder() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return userFolder();
}

std::string settingsFilePath(SettingsRoot root) {
    if (!validRoot(root)) return std::string();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return filePath(root);
}

void settingsSetBeforeReplaceHook(SettingsReplaceHook hook) { g_replaceHook.store(hook); }

int settingsParseText(const char* text, size_t size, std::string* canonical) {
    Tree tree;
    std::vector<std::string> problems = parseText(std::string_view(text ? text : "", text ? size : 0), &tree);
    if (canonical) *canonical = serialize(tree, "check");
    return int(problems.size());
}
