// The character slot cache and its file.
#include "frontend/slotcache.h"

#include "core/earray.h"
#include "core/tokenize.h"
#include "file/fileops.h"
#include "frontend/serverlist.h"
#include "platform/fs.h"
#include "platform/settingsstore.h"
#include "protocol/dbclient.h"
#include "protocol/loginfields.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSlotNone = 2000000000;

bool hasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// A quote inside a quoted word would end it: it is written as %22. A '%' that would read as
// one of the two escapes is written as %25; every other '%' stays, so that lines written
// before keep their bytes.
bool escapeAhead(const std::string& text, size_t i) {
    return i + 2 < text.size() && text[i + 1] == '2' && (text[i + 2] == '2' || text[i + 2] == '5');
}

std::string escapeWord(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') out += "%22";
        else if (text[i] == '%' && escapeAhead(text, i)) out += "%25";
        else out += text[i];
    }
    return out;
}

std::string unescapeWord(const char* word) {
    std::string text = word;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && escapeAhead(text, i)) {
            out += text[i + 2] == '2' ? '"' : '%';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The file's lines as a reader with a line buffer of 1000 characters sees them: a longer line
// comes in pieces.
template <class Fn>
void forEachLine(const std::string& text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end + 1;
        for (size_t p = start; p < stop; p += kSlotCacheLineChars - 1)
            fn(text.substr(p, std::min<size_t>(kSlotCacheLineChars - 1, stop - p)));
        start = stop;
    }
}

bool makeFolders(const std::string& path) { return fsMakePrivateDirs(path.c_str()); }

bool readFile(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    out->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
    std::fclose(f);
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

SlotCache g_cache;

}  // namespace

bool slotNameIsEmpty(const std::string& name) { return strcasecmp(name.c_str(), kDbEmptySlotName) == 0; }

bool SlotRoster::filled(int i) const { return i >= 0 && i < int(names.size()) && !slotNameIsEmpty(names[size_t(i)]); }

int SlotRoster::indexOf(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

void SlotCache::add(const std::string& acc, const std::string& srv, const std::string& character, int slot) {
    if (slotNameIsEmpty(character) || hasControl(acc) || hasControl(srv) || hasControl(character)) return;
    for (SlotCacheEntry& e : entries_) {
        if (e.character == character && e.account == acc && e.server == srv) {
            e.slot = slot;
            return;
        }
    }
    entries_.push_back({acc, srv, character, slot});
}

const SlotCacheEntry* SlotCache::find(const std::string& character) const {
    for (const SlotCacheEntry& e : entries_)
        if (current(e) && e.character == character) return &e;
    return nullptr;
}

int SlotCache::firstFreeSlot() const {
    const int limit = int(roster.names.size());
    int slot = 0;
    for (bool taken = true; taken && slot < limit;) {
        taken = false;
        for (const SlotCacheEntry& e : entries_) {
            if (current(e) && e.slot == slot) {
                ++slot;
                taken = true;
                break;
            }
        }
    }
    return slot;
}

void SlotCache::readText(const std::string& text) {
    entries_.clear();
    forEachLine(text, [this](std::string line) {
        char* words[5] = {};
        if (tokenizeLine(line.data(), words, 5, nullptr) != 4) return;
        add(unescapeWord(words[0]), unescapeWord(words[1]), unescapeWord(words[2]), std::atoi(words[3]));
    });
}

int SlotCache::settle() {
    bool remembered = false;
    int inherited = 0;
    for (size_t i = entries_.size(); i-- > 0;) {
        if (current(entries_[i]) && roster.indexOf(entries_[i].character) < 0) {
            if (!remembered) inherited = entries_[i].slot;  // the last removed: the first met going back
            remembered = true;
            entries_.erase(entries_.begin() + long(i));
        }
    }
    for (size_t i = 0; i < roster.names.size(); ++i) {
        if (!roster.filled(int(i)) || find(roster.names[i])) continue;
        int slot;
        if (remembered) {
            slot = inherited;
            remembered = false;
        } else {
            slot = firstFreeSlot();
        }
        add(account, server, roster.names[i], slot);
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!current(entries_[i])) continue;
        if (entries_[i].slot >= kSlotCacheMaxSlot) entries_[i].slot = firstFreeSlot();
        for (size_t k = i + 1; k < entries_.size(); ++k)
            if (current(entries_[k]) && entries_[k].slot == entries_[i].slot) entries_[k].slot = firstFreeSlot();
    }
    int best = kSlotNone, chosen = -1;
    for (const SlotCacheEntry& e : entries_) {
        if (current(e) && e.slot < best) {
            best = e.slot;
            chosen = roster.indexOf(e.character);
        }
    }
    return chosen;
}

std::string SlotCache::writeText() {
    std::string text;
    for (size_t i = entries_.size(); i-- > 0;) {
        const SlotCacheEntry& e = entries_[i];
        if (current(e) && roster.indexOf(e.character) < 0) {
            entries_.erase(entries_.begin() + long(i));
            continue;
        }
        text += '"' + escapeWord(e.account) + "\" \"" + escapeWord(e.server) + "\" \"" + escapeWord(e.character) +
                "\" \"" + std::to_string(e.slot) + "\"\n";
    }
    return text;
}

int SlotCache::displayIndex(int j) {
    for (size_t i = entries_.size(); i-- > 0;) {
        if (!current(entries_[i]) || entries_[i].slot != j) continue;
        const int index = roster.indexOf(entries_[i].character);
        if (index >= 0) return index;
        entries_.erase(entries_.begin() + long(i));
    }
    if (j < 0 || j >= int(roster.names.size())) return -1;
    const SlotCacheEntry* own = find(roster.names[size_t(j)]);
    if (own && own->slot != j) return -1;
    return j;
}

void SlotCache::drop(int a, int b, const std::string& dragged) {
    SlotCacheEntry* A = nullptr;
    SlotCacheEntry* B = nullptr;
    for (SlotCacheEntry& e : entries_) {
        if (!current(e)) continue;
        if (e.slot == a && !A) A = &e;
        if (e.slot == b && !B) B = &e;
    }
    auto nameAt = [this](int i) { return roster.filled(i) ? roster.names[size_t(i)] : std::string(); };
    if (A && B) {
        std::swap(A->slot, B->slot);
    } else if (B) {
        const std::string other = nameAt(a), bName = B->character;
        B->slot = a;
        if (!other.empty() && other != bName) add(account, server, other, b);
    } else if (A) {
        const std::string other = nameAt(b), aName = A->character;
        A->slot = b;
        if (!other.empty() && !find(other) && other != aName) add(account, server, other, a);
    } else {
        add(account, server, dragged, b);
        const std::string other = nameAt(b);
        if (!other.empty() && other != dragged) add(account, server, other, a);
    }
}

void SlotCache::remove(const std::string& character) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (current(entries_[i]) && entries_[i].character == character) {
            entries_.erase(entries_.begin() + long(i));
            return;
        }
    }
}

// ---- The front end's cache

SlotCache& slotCache() { return g_cache; }

bool accountFolderNameOk(const char* name) {
    if (!name || !*name || *name == '.') return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7F) return false;
    return true;
}

bool exeDirFilePath(char* buffer, int size) {
    if (!buffer || size <= 0) return false;
    buffer[0] = 0;
    const char* name = loginFields()->accountName;
    const std::string root = settingsUserFolder();
    if (root.empty() || !accountFolderNameOk(name)) return false;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const std::string path = root + "/accounts/" + lower;
    if (int(path.size()) >= size) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

std::string slotCacheFilePath() {
    char folder[4096];
    if (!exeDirFilePath(folder, sizeof folder)) return {};
    return std::string(folder) + "/" + kSlotCacheFileName;
}

namespace {

// The cache's view of who and where, from the login and the character server's list.
void refreshContext() {
    g_cache.account = loginFields()->accountName;
    g_cache.server = loginServerDisplayName();
    g_cache.roster.names.clear();
    DbCharacterList& list = dbState()->list;
    for (int i = 0; i < eaSize(&list.slots); ++i) g_cache.roster.names.push_back(list.slots[i]->name);
}

}  // namespace

namespace {

// Set by a load that read the file for a list just arrived; the character select's first frame
// then finds the cache settled already.
bool g_loadedForList = false;

bool loadFile() {
    if (!loginServerDisplayName()[0]) return false;
    refreshContext();
    const std::string path = slotCacheFilePath();
    if (path.empty()) return false;
    std::string text;
    if (!readFile(path, &text)) {
        if (!makeFolders(folderOf(path)) || !readFile(path, &text)) return false;
    }
    g_cache.readText(text);
    const int chosen = g_cache.settle();
    // The details of the chosen one are asked for by the character select's first frame: this
    // runs inside the list's dispatch, where no wait may start.
    if (chosen >= 0) dbState()->list.selectedSlot = chosen;
    playerSlotFileSave();
    return true;
}

}  // namespace

void playerSlotFileLoad() { g_loadedForList = loadFile(); }

void playerSlotFileLoadUnlessFresh() {
    if (!g_loadedForList) loadFile();
    g_loadedForList = false;
}

void playerSlotFileSave() {
    if (loginFields()->dontSaveName || !loginServerDisplayName()[0]) return;
    refreshContext();
    const std::string path = slotCacheFilePath();
    if (path.empty() || !makeFolders(folderOf(path))) return;
    const std::string text = g_cache.writeText();
    fileWriteReplacing(path.c_str(), text.data(), text.size());
}

int slotCacheDisplayIndex(int j) {
    refreshContext();
    return g_cache.displayIndex(j);
}

std::vector<int> slotCacheDisplayIndices(int count) {
    refreshContext();
    std::vector<int> out;
    out.reserve(size_t(std::max(count, 0)));
    for (int j = 0; j < count; ++j) out.push_back(g_cache.displayIndex(j));
    return out;
}

void slotCacheDrop(int a, int b, const char* dragged) {
    refreshContext();
    g_cache.drop(a, b, dragged ? dragged : "");
    playerSlotFileSave();
}

void slotCacheRemove(const char* character) {
    refreshContext();
    g_cache.remove(character ? character : "");
}

void slotCacheResetForTests() {
    g_cache = SlotCache{};
    g_loadedForList = false;
}
