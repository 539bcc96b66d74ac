// Directory monitor: watches the data folders with their whole subtrees and hands their change
// notices out one at a time, without ever waiting, to the folder cache on the main thread.
#include "file/dirmonitor.h"

#include "core/nocase.h"
#include "platform/dirwatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kNoticeHeaderBytes = 12;

struct Notice {
    DirWatchAction action;
    std::string name;
};

// Notices queue in pending, oldest first, and used counts their bytes against room, which is fixed
// when the folder is added. While overflowed is set, pending is empty and further notices are
// dropped.
struct Folder : DirMonFolder {
    int tree = 0;
    std::size_t room = 0;
    std::size_t used = 0;
    bool overflowed = false;
    std::deque<Notice> pending;
    std::string current;   // the name handed out last
};

// Owns the Folder objects. lock guards the list and the folders' queues; the two settings are
// atomic, so changing them does not wait for a read in progress.
struct Monitor {
    // Folders are added from the main thread and, once, from the render thread, while the
    // main thread hands notices out.
    std::mutex lock;
    std::vector<Folder*> folders;
    std::atomic<int> waitMs{0};
    std::atomic<int> bufferSize{kDirMonDefaultBufferSize};
};

Monitor& monitor() {
    static Monitor m;
    return m;
}

// Rounds header plus name up to a multiple of four: a 7-byte name takes 12 + 7 = 19, so 20 bytes.
std::size_t noticeBytes(const std::string& name) { return (kNoticeHeaderBytes + name.size() + 3) & ~std::size_t(3); }

Folder* folderOfTree(Monitor& m, int tree) {
    for (Folder* f : m.folders)
        if (f->tree == tree) return f;
    return nullptr;
}

// Passed to dirWatchRead while dirMonCheckDirs holds the lock, so it takes none itself. A notice
// whose tree is not in the list is dropped.
void receive(const DirWatchNotice* notice, void* user) {
    Monitor& m = *static_cast<Monitor*>(user);
    Folder* f = folderOfTree(m, notice->tree);
    if (!f) return;
    if (notice->action == DirWatchAction::Overflow) {
        f->overflowed = true;
    } else if (!f->overflowed) {
        std::size_t bytes = noticeBytes(notice->name);
        if (f->used + bytes > f->room) {
            f->overflowed = true;
        } else {
            f->used += bytes;
            f->pending.push_back({notice->action, notice->name});
            return;
        }
    }
    // A batch that did not fit is lost whole, as the system loses it.
    f->pending.clear();
    f->used = 0;
}

void destroyFolder(Folder* f) {
    if (f->tree) dirWatchRemoveTree(f->tree);
    std::free(f->userData);
    delete f;
}

}  // namespace

int dirMonAddDirectory(const char* path, void* userData) {
    if (!path || std::strlen(path) >= sizeof(DirMonFolder::path)) {
        std::free(userData);
        return 0;
    }
    auto* f = new Folder();
    std::memcpy(f->path, path, std::strlen(path) + 1);
    f->userData = userData;
    f->name = "";
    Monitor& m = monitor();
    f->room = std::size_t(m.bufferSize.load());
    f->tree = dirWatchAddTree(path);
    if (!f->tree) {
        destroyFolder(f);
        return 0;
    }
    // Only a folder whose watch has started joins the list, so no listed folder has tree 0, and
    // the lock is not held while the watch is set up.
    std::lock_guard<std::mutex> guard(m.lock);
    m.folders.push_back(f);
    return 1;
}

// The watch is read only when no folder has a notice or an overflow left, so a folder's room
// limits one batch. One call can report an overflow and also return a notice of another folder, so
// a caller has to look at both.
DirMonFolder* dirMonCheckDirs(DirMonFolder** overflow) {
    if (overflow) *overflow = nullptr;
    Monitor& m = monitor();
    std::lock_guard<std::mutex> guard(m.lock);
    bool waiting = false;
    for (Folder* f : m.folders) waiting = waiting || !f->pending.empty() || f->overflowed;
    if (!waiting) dirWatchRead(m.waitMs.load(), &receive, &m);
    for (Folder* f : m.folders) {
        if (!f->overflowed) continue;
        // Cleared as it is reported, one folder per call; a second overflowed folder waits for the
        // next call.
        f->overflowed = false;
        f->name = "";
        if (overflow) *overflow = f;
        break;
    }
    for (Folder* f : m.folders) {
        if (f->pending.empty()) continue;
        Notice notice = std::move(f->pending.front());
        f->pending.pop_front();
        f->used = f->pending.empty() ? 0 : f->used - noticeBytes(notice.name);
        f->removal = notice.action == DirWatchAction::Removed || notice.action == DirWatchAction::RenamedOld;
        f->addition = notice.action == DirWatchAction::Added || notice.action == DirWatchAction::RenamedNew;
        f->current = std::move(notice.name);
        // name points into current, which keeps the text alive after the notice has left the
        // queue.
        f->name = f->current.c_str();
        return f;
    }
    return nullptr;
}

void dirMonRemoveFolder(const char* path) {
    if (!path) return;
    Monitor& m = monitor();
    Folder* gone = nullptr;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        for (std::size_t i = 0; i < m.folders.size(); ++i) {
            if (!nocase::equal(m.folders[i]->path, path)) continue;
            gone = m.folders[i];
            // The last folder takes its place.
            m.folders[i] = m.folders.back();
            m.folders.pop_back();
            break;
        }
    }
    // The watch is ended and the memory freed outside the lock; a pointer handed out earlier for
    // this folder is invalid from here on.
    if (gone) destroyFolder(gone);
}

int dirMonSetWaitTime(int milliseconds) { return monitor().waitMs.exchange(milliseconds < 0 ? 0 : milliseconds); }

void dirMonSetBufferSize(int bytes) { monitor().bufferSize.store(bytes > 0 ? bytes : kDirMonDefaultBufferSize); }

bool dirMonIsWatching() {
    Monitor& m = monitor();
    std::lock_guard<std::mutex> guard(m.lock);
    return !m.folders.empty();
}
