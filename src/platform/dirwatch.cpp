// Change notices for whole folder trees, for the directory monitor: one system notice queue for
// the process, a watch on every folder of each tree, read without waiting.
#include "platform/dirwatch.h"

#include "platform/fs.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::size_t kReadBufferSize = 64 * 1024;

struct WatchOwner {
    int tree;
    std::string relative;   // the watched folder inside its tree; "" for the tree's own folder
};

struct State {
    std::mutex lock;
    int fd = -1;
    int nextTree = 1;
    std::map<int, std::string> trees;   // id -> folder
    std::unordered_map<int, std::vector<WatchOwner>> owners;   // watch descriptor -> owners
};

State& state() {
    static State s;
    return s;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "/" + b;
}

bool isDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

void emit(DirWatchCallback callback, void* user, int tree, DirWatchAction action, bool isDirectory,
          const std::string& name, int& count) {
    if (!callback) return;
    DirWatchNotice notice{tree, action, isDirectory, name.c_str()};
    callback(&notice, user);
    ++count;
}

void addOwner(State& s, int wd, int tree, const std::string& relative) {
    std::vector<WatchOwner>& list = s.owners[wd];
    for (WatchOwner& o : list) {
        if (o.tree == tree) {
            o.relative = relative;
            return;
        }
    }
    list.push_back({tree, relative});
}

// Watches folder (relative inside tree) and every folder below it. With a callback, every
// entry found is also reported as added: it may have been made before the watch existed.
bool watchFolder(State& s, int tree, const std::string& folder, const std::string& relative,
                 DirWatchCallback callback, void* user, int& count) {
    int wd = inotify_add_watch(s.fd, folder.c_str(), kWatchMask);
    if (wd < 0) return false;
    addOwner(s, wd, tree, relative);
    FsDir* dir = fsDirOpen(folder.c_str());
    if (!dir) return true;
    std::vector<std::string> folders;
    FsDirEntry e;
    while (fsDirNext(dir, &e)) {
        if (isDot(e.name)) continue;
        bool isDirectory = e.hasInfo && e.info.isDirectory;
        if (isDirectory) folders.emplace_back(e.name);
        emit(callback, user, tree, DirWatchAction::Added, isDirectory, join(relative, e.name), count);
    }
    fsDirClose(dir);
    for (const std::string& name : folders)
        watchFolder(s, tree, folder + "/" + name, join(relative, name), callback, user, count);
    return true;
}

void dropOwner(State& s, int wd, int tree) {
    auto it = s.owners.find(wd);
    if (it == s.owners.end()) return;
    std::vector<WatchOwner>& list = it->second;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].tree == tree) {
            list.erase(list.begin() + long(i));
            break;
        }
    }
    if (list.empty()) {
        s.owners.erase(it);
        inotify_rm_watch(s.fd, wd);
    }
}

// Forgets the watches of a folder of tree and of everything below it.
void dropSubtree(State& s, int tree, const std::string& relative) {
    std::vector<int> gone;
    for (const auto& [wd, list] : s.owners) {
        for (const WatchOwner& o : list) {
            if (o.tree != tree) continue;
            const std::string& r = o.relative;
            if (r == relative || (r.size() > relative.size() && r.compare(0, relative.size(), relative) == 0 &&
                                  r[relative.size()] == '/'))
                gone.push_back(wd);
        }
    }
    for (int wd : gone) dropOwner(s, wd, tree);
}

void handleEvent(State& s, const inotify_event* ev, DirWatchCallback callback, void* user, int& count) {
    if (ev->mask & IN_Q_OVERFLOW) {
        for (const auto& [tree, folder] : s.trees) {
            emit(callback, user, tree, DirWatchAction::Overflow, false, std::string(), count);
            // Folders made while notices were lost are not watched yet.
            int none = 0;
            watchFolder(s, tree, folder, std::string(), nullptr, nullptr, none);
        }
        return;
    }
    auto it = s.owners.find(ev->wd);
    if (it == s.owners.end()) return;
    if (ev->mask & IN_IGNORED) {
        s.owners.erase(it);
        return;
    }
    if (!ev->len || !ev->name[0]) return;   // about the watched folder itself
    bool isDirectory = ev->mask & IN_ISDIR;
    // A copy: watching a new folder may change the owner lists.
    std::vector<WatchOwner> list = it->second;
    for (const WatchOwner& o : list) {
        auto tree = s.trees.find(o.tree);
        if (tree == s.trees.end()) continue;
        std::string name = join(o.relative, ev->name);
        std::string disk = tree->second + "/" + name;
        if (ev->mask & IN_CREATE) {
            emit(callback, user, o.tree, DirWatchAction::Added, isDirectory, name, count);
            if (isDirectory) watchFolder(s, o.tree, disk, name, callback, user, count);
        } else if (ev->mask & IN_DELETE) {
            emit(callback, user, o.tree, DirWatchAction::Removed, isDirectory, name, count);
        } else if (ev->mask & IN_MOVED_FROM) {
            emit(callback, user, o.tree, DirWatchAction::RenamedOld, isDirectory, name, count);
            if (isDirectory) dropSubtree(s, o.tree, name);
        } else if (ev->mask & IN_MOVED_TO) {
            emit(callback, user, o.tree, DirWatchAction::RenamedNew, isDirectory, name, count);
            if (isDirectory) watchFolder(s, o.tree, disk, name, callback, user, count);
        } else if (ev->mask & (IN_MODIFY | IN_ATTRIB)) {
            emit(callback, user, o.tree, DirWatchAction::Modified, isDirectory, name, count);
        }
    }
}

}  // namespace

int dirWatchAddTree(const char* path) {
    if (!path || !*path) return 0;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.fd < 0) s.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s.fd < 0) return 0;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    int tree = s.nextTree++;
    int none = 0;
    s.trees[tree] = folder;
    if (!watchFolder(s, tree, folder, std::string(), nullptr, nullptr, none)) {
        s.trees.erase(tree);
        return 0;
    }
    return tree;
}

void dirWatchRemoveTree(int tree) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.trees.erase(tree)) return;
    std::vector<int> wds;
    for (const auto& [wd, list] : s.owners) {
        for (const WatchOwner& o : list)
            if (o.tree == tree) wds.push_back(wd);
    }
    for (int wd : wds) dropOwner(s, wd, tree);
}

int dirWatchRead(int waitMs, DirWatchCallback callback, void* user) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.fd < 0) return 0;
    if (waitMs > 0) {
        pollfd p{s.fd, POLLIN, 0};
        while (poll(&p, 1, waitMs) < 0 && errno == EINTR) {
        }
    }
    int count = 0;
    alignas(inotify_event) static char buffer[kReadBufferSize];
    for (;;) {
        ssize_t got = read(s.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            handleEvent(s, ev, callback, user, count);
            at += ssize_t(sizeof(inotify_event) + ev->len);
        }
    }
    return count;
}
