// Finding files by names whose letter case may differ from the disk's: the game compares names
// without regard to case, this system does not.
#include "platform/caseresolve.h"

#include "platform/fs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Folders listed at most; past it every listing is dropped and made afresh when needed.
constexpr std::size_t kMaxListings = 4096;
// Case variants tried at most for one path.
constexpr int kMaxTries = 256;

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

// The entries of folder that equal name without regard to case, in byte order.
std::vector<std::string> findFolded(const std::string& folder, const std::string& name) {
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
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
    std::vector<std::string> found;
    auto range = it->second.byFolded.equal_range(fold(name));
    for (auto i = range.first; i != range.second; ++i) found.push_back(i->second);
    std::sort(found.begin(), found.end());
    return found;
}

std::string join(const std::string& prefix, const std::string& part) {
    if (prefix.empty()) return part;
    return prefix.back() == '/' ? prefix + part : prefix + "/" + part;
}

// Tries the case variants of each component in turn: one folder may hold "Texts" and "texts"
// and only one of them the rest of the path. tries bounds the search.
bool resolveFrom(const std::vector<std::string>& parts, std::size_t i, const std::string& out, int& tries,
                 std::string& result) {
    if (i == parts.size()) {
        result = out;
        return true;
    }
    if (--tries < 0) return false;
    const std::string& part = parts[i];
    if (part == "." || part == "..") return resolveFrom(parts, i + 1, join(out, part), tries, result);
    std::string folder = out.empty() ? "." : out;
    std::vector<std::string> candidates;
    if (exists(join(out, part))) candidates.push_back(part);
    for (std::string& name : findFolded(folder, part))
        if (name != part) candidates.push_back(std::move(name));
    for (const std::string& name : candidates)
        if (resolveFrom(parts, i + 1, join(out, name), tries, result)) return true;
    return false;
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

    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= whole.size();) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos) end = whole.size();
        if (end > at) parts.push_back(whole.substr(at, end - at));
        at = end + 1;
    }
    std::string root = whole[0] == '/' ? "/" : "";
    std::string out;
    int tries = kMaxTries;
    bool found = resolveFrom(parts, 0, root, tries, out);
    if (!found) {
        // Where a new file goes: each existing folder as spelt, the rest as written.
        out = root;
        bool existing = true;
        for (const std::string& part : parts) {
            std::string next = join(out, part);
            if (existing && part != "." && part != ".." && !exists(next)) {
                std::vector<std::string> spelt = findFolded(out.empty() ? "." : out, part);
                if (spelt.empty()) existing = false;
                else next = join(out, spelt.front());
            }
            out = next;
        }
    }
    if (whole.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
    if (!copyOut(out, buf, size)) return false;
    return found;
}

void caseResolveForget() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.folders.clear();
}
