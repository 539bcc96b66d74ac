// Finding files by names whose letter case may differ from the disk's: the game compares names
// without regard to case, this system does not.
#include "platform/caseresolve.h"

#include "platform/fs.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Folders listed at most; past it every listing is dropped and made afresh when needed.
constexpr std::size_t kMaxListings = 4096;

struct Listing {
    dev_t device;
    ino_t inode;
    timespec changed;
    std::multimap<std::string, std::string> byFolded;   // folded name -> names on disk, in byte order
};

struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, Listing> folders;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::string fold(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
    return out;
}

bool exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The entry of folder that equals name without regard to case, spelt as the disk spells it.
bool findFolded(const std::string& folder, const std::string& name, std::string& found) {
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.folders.find(folder);
    if (it == c.folders.end() || it->second.device != st.st_dev || it->second.inode != st.st_ino ||
        !sameTime(it->second.changed, st.st_mtim)) {
        if (c.folders.size() >= kMaxListings) c.folders.clear();
        Listing listing{st.st_dev, st.st_ino, st.st_mtim, {}};
        if (FsDir* dir = fsDirOpen(folder.c_str())) {
            FsDirEntry e;
            while (fsDirNext(dir, &e)) listing.byFolded.emplace(fold(e.name), e.name);
            fsDirClose(dir);
        }
        it = c.folders.insert_or_assign(folder, std::move(listing)).first;
    }
    auto range = it->second.byFolded.equal_range(fold(name));
    if (range.first == range.second) return false;
    found = range.first->second;
    for (auto i = range.first; i != range.second; ++i)
        if (i->second < found) found = i->second;
    return true;
}

bool copyOut(const std::string& text, char* buf, std::size_t size) {
    if (text.size() >= size) {
        if (size) buf[0] = '\0';
        return false;
    }
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

bool caseResolvePath(const char* path, char* buf, std::size_t size) {
    if (!path || !*path) {
        copyOut("", buf, size);
        return false;
    }
    std::string whole = path;
    if (exists(whole)) return copyOut(whole, buf, size);

    std::string out = whole[0] == '/' ? "/" : "";
    bool found = true;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos) end = whole.size();
        std::string part = whole.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        std::string folder = out.empty() ? "." : out;
        if (!out.empty() && out.back() != '/') out += '/';
        std::string spelt;
        if (!found || part == "." || part == ".." || exists(out + part)) {
            out += part;
        } else if (findFolded(folder, part, spelt)) {
            out += spelt;
        } else {
            out += part;
            found = false;
        }
    }
    if (whole.back() == '/' && out.back() != '/') out += '/';
    if (!copyOut(out, buf, size)) return false;
    return found;
}

void caseResolveForget() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.folders.clear();
}
